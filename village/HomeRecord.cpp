/*
 * Turns the JSON reply into a HomeRecord of plain values. Small readers fetch one member each and
 * fall back to a default, row builders combine them into entries, and forEachObject feeds the
 * builders from the lists. HomeRecord::read runs these section by section, and only when the reply
 * reports success. JSON values that must be kept whole pass a depth check first and are then
 * copied into the allocator the record owns.
 */
#include "village/HomeRecord.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace {

constexpr const char* kTag = "home";

// One shared null that lives as long as the program, so that member() can return a reference even
// when there is nothing to refer to.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

// The result points into the given object and is valid only as long as that is. A value that is
// not an object counts as having no members, because FindMember may only be called on objects.
// This lets lookups be chained: with "achievements" missing or a number, the inner lookup simply
// gives null.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

// The last argument names what is used instead. Callers leave this out for null, so a missing
// member and an explicit JSON null both pass without a log line.
void logWrongKind(const char* name, const char* kind, const char* taken) {
    eng::Log::warn(kTag,
                   std::string("home record: \"") + name + "\" is not " + kind + "; " + taken + " taken");
}

// Strict on purpose of the check: 1 and "true" both read as false, and nothing is logged for them.
bool isTrue(const rapidjson::Value& value) {
    return value.IsBool() && value.GetBool();
}

// IsInt holds only for whole numbers that fit 32 bits, so 3000000000, 1.5 and "7" are all logged
// and read as 0.
int intOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNull()) logWrongKind(name, "an int", "0");
    return 0;
}

// The 64-bit counterpart of intOf, used for times: 3000000000 is kept here, where intOf would give
// 0.
std::int64_t int64Of(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsInt64()) return value.GetInt64();
    if (!value.IsNull()) logWrongKind(name, "an integer", "0");
    return 0;
}

// The record's texts (names, titles, messages, tips) are shown as they are,
// so they are made valid UTF-8 here, where they leave the reply.
std::string shownText(const rapidjson::Value& text) {
    // The length is passed along because a JSON string may hold a zero byte, which would otherwise
    // end the text early.
    return eng::toValidUtf8(std::string_view(text.GetString(), text.GetStringLength()));
}

std::string stringOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsString()) return shownText(value);
    if (!value.IsNull()) logWrongKind(name, "a text", "\"\"");
    return std::string();
}

// Unlike stringOf, this copies the bytes unchanged and tells a missing text from an empty one: ""
// gives an empty string, a missing member gives no value.
std::optional<std::string> textOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (!value.IsNull()) logWrongKind(name, "a text", "nothing");
    return std::nullopt;
}

// The array at object.outer.inner ("structures"."structures"), or an empty one.
const rapidjson::Value& listOf(const rapidjson::Value& object, const char* outer, const char* inner) {
    // Static because a reference to it is returned. Callers can thus go through the result without
    // checking its type.
    static const rapidjson::Value emptyList(rapidjson::kArrayType);
    const rapidjson::Value& list = member(member(object, outer), inner);
    if (list.IsArray()) return list;
    if (!list.IsNull())
        eng::Log::warn(kTag, std::string("home record: \"") + outer + "\".\"" + inner + "\" is not a list");
    return emptyList;
}

// Calls read(entry) for every entry of the list that is an object; the
// others are logged once per list and dropped.
template <class Read>
void forEachObject(const rapidjson::Value& list, const char* name, Read read) {
    bool reported = false;
    // The list must be an array, since GetArray requires one; listOf guarantees that.
    for (const auto& entry : list.GetArray()) {
        if (entry.IsObject()) {
            read(entry);
        } else if (!reported) {
            reported = true;
            eng::Log::warn(
                kTag, std::string("home record: an entry of \"") + name + "\" is not an object; dropped");
        }
    }
}

// An attack row names the defender's respect, a defend row the attacker's;
// only a defend row may offer revenge.
HomeRecord::FightRow fightRowOf(const rapidjson::Value& row, bool defend) {
    // Each member is read on its own, so a bad one costs only its field and the row is still kept.
    HomeRecord::FightRow out;
    out.unread = isTrue(member(row, "new"));
    out.logId = intOf(row, "logId");
    out.enemyId = intOf(row, "enemy_id");
    out.stars = intOf(row, "stars");
    out.enemy = stringOf(row, "enemy");
    out.destruction = intOf(row, "destruction");
    out.fund = intOf(row, "fund");
    out.oil = intOf(row, "oil");
    out.timestamp = int64Of(row, "timestamp");
    out.otherRespect = intOf(row, defend ? "attacker_respect" : "defender_respect");
    out.respect = intOf(row, "respect");
    out.weapons = stringOf(row, "weapons");
    out.hasReplay = isTrue(member(row, "has_replay"));
    // For an attack row the flag stays false even if the row carries "has_revenge".
    out.hasRevenge = defend && isTrue(member(row, "has_revenge"));
    return out;
}

HomeRecord::DuelRow duelRowOf(const rapidjson::Value& row) {
    HomeRecord::DuelRow out;
    out.unread = isTrue(member(row, "new"));
    out.id = intOf(row, "id");
    out.userId = intOf(row, "user_id");
    out.gangId = intOf(row, "gang_id");
    out.userTitle = stringOf(row, "user_title");
    out.gangTitle = stringOf(row, "gang_title");
    out.prize = intOf(row, "prize");
    out.level = intOf(row, "level");
    out.respect = intOf(row, "respect");
    out.finishDate = int64Of(row, "finish_date");
    out.state = intOf(row, "state");
    out.pending = isTrue(member(row, "pending"));
    return out;
}

HomeRecord::MessageRow messageRowOf(const rapidjson::Value& row) {
    HomeRecord::MessageRow out;
    out.unread = isTrue(member(row, "new"));
    out.type = stringOf(row, "type");
    // The type has to be read before this test, which is exact: "User" would leave the sender
    // empty and the id 0.
    if (out.type == "user") {
        out.sender = stringOf(row, "sender");
        out.senderId = intOf(row, "senderid");
    }
    out.title = stringOf(row, "title");
    out.msg = stringOf(row, "msg");
    out.timestamp = int64Of(row, "timestamp");
    out.link = stringOf(row, "link");
    return out;
}

// Values deeper than this are not copied: no record the game reads nests
// more than a few levels, and copying is recursive, so a hostile record of
// thousands of nested lists would otherwise exhaust the stack.
constexpr int kMaxCopiedDepth = 32;

// The value itself is level 1 and its elements are level 2. With a limit of 32, 32 lists inside
// each other pass if the innermost is empty, while a number inside that one sits at level 33 and
// fails.
bool nestsWithin(const rapidjson::Value& value, int maxDepth) {
    // Walked with a list of its own rather than by recursion, for the same
    // reason.
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Taken by value, because pop_back destroys the element that a reference would point to.
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth) return false;
        if (current->IsArray()) {
            for (const auto& element : current->GetArray()) pending.emplace_back(&element, depth + 1);
        } else if (current->IsObject()) {
            // Only the values are followed; member names are strings and cannot nest.
            for (const auto& m : current->GetObject()) pending.emplace_back(&m.value, depth + 1);
        }
    }
    return true;
}

// A copy of the value that outlives the reply; null, logged, for one nested
// too deep to copy safely.
void copyInto(rapidjson::Value& out, const rapidjson::Value& value, const char* name,
              HomeRecord::Allocator& allocator) {
    // The check must come before CopyFrom, which recurses once per level.
    if (!nestsWithin(value, kMaxCopiedDepth)) {
        eng::Log::warn(kTag, std::string("home record: \"") + name + "\" nests too deep; dropped");
        // Null is also the sign by which keepEntry recognises a dropped record.
        out.SetNull();
        return;
    }
    // The copy's memory belongs to the allocator, so the allocator must outlive it.
    out.CopyFrom(value, allocator);
}

// The id and type come from the original value, so they are filled even when the copy was dropped.
// Health and level stay 0 here; the units' reader in HomeRecord::read sets them.
HomeRecord::ObjectEntry objectEntryOf(const rapidjson::Value& record, HomeRecord::Allocator& allocator) {
    HomeRecord::ObjectEntry out;
    copyInto(out.record, record, "record", allocator);
    out.id = intOf(record, "id");
    out.type = stringOf(record, "type");
    return out;
}

// A record that could not be copied (nested too deep) makes no object.
void keepEntry(std::vector<HomeRecord::ObjectEntry>& list, HomeRecord::ObjectEntry entry) {
    // Testing for an object is enough: forEachObject passes only objects on, so a copy of any
    // other type means that copyInto gave up.
    if (entry.record.IsObject()) list.push_back(std::move(entry));
}

HomeRecord::Healing healingOf(const rapidjson::Value& entry) {
    HomeRecord::Healing out;
    out.hospitalId = intOf(entry, "id");
    out.remainingSeconds = intOf(entry, "remainingSeconds");
    const rapidjson::Value& queue = member(entry, "queue");
    if (queue.IsArray()) {
        for (const auto& id : queue.GetArray()) {
            // Entries that are not ints are left out and the rest keep their order: [5, "x", 7]
            // becomes 5, 7, with one log line for each entry skipped.
            if (id.IsInt()) {
                out.queue.push_back(id.GetInt());
            } else {
                logWrongKind("queue", "a list of ints", "the ints of it");
            }
        }
    } else if (!queue.IsNull()) {
        logWrongKind("queue", "a list", "an empty queue");
    }
    return out;
}

HomeRecord::JobEntry jobOf(const rapidjson::Value& entry, HomeRecord::Allocator& allocator) {
    HomeRecord::JobEntry out;
    out.totalSeconds = intOf(entry, "total_seconds");
    out.remainingSeconds = intOf(entry, "remaining_seconds");
    out.parentStructure = intOf(entry, "parent_structure");
    out.structureId = intOf(entry, "structure_id");
    out.unitId = intOf(entry, "unit_id");
    out.weaponId = intOf(entry, "weapon_id");
    out.clientJid = intOf(entry, "client_jid");
    out.op = stringOf(entry, "op");
    // Missing params are copied as null, and so are params that nest too deep.
    copyInto(out.params, member(entry, "params"), "params", allocator);
    // The server sends the id as decimal text; a whole number is the same id.
    const rapidjson::Value& id = member(entry, "id");
    // Integers are tried first, because stringOf would log one as the wrong kind and return "".
    // Both 42 and "42" end as the text "42"; a missing id ends as "".
    if (id.IsInt64()) {
        out.id = std::to_string(id.GetInt64());
    } else {
        out.id = stringOf(entry, "id");
    }
    return out;
}

}  // namespace

// The allocator is made at once, so a new record can take copies straight away.
HomeRecord::HomeRecord() : allocator(std::make_unique<Allocator>()) {}
// Moving passes on the pointer and leaves the allocator itself where it is, so the copied JSON
// values still refer to valid memory. The record moved from has no allocator left and cannot take
// new copies.
HomeRecord::HomeRecord(HomeRecord&&) noexcept = default;
HomeRecord& HomeRecord::operator=(HomeRecord&&) noexcept = default;
HomeRecord::~HomeRecord() = default;

HomeRecord HomeRecord::read(const rapidjson::Value& reply) {
    HomeRecord out;
    out.success = isTrue(member(reply, "success"));
    if (!out.success) return out;
    // This reference stays good when the record is returned, as the allocator lives on the heap.
    Allocator& a = *out.allocator;

    const rapidjson::Value& funds = member(reply, "funds");
    // Logged here, once for the whole section: the reads below see no members in such a value and
    // return 0 silently.
    if (!funds.IsObject() && !funds.IsNull()) logWrongKind("funds", "an object", "nothing");
    out.funds.funds = intOf(funds, "funds");
    out.funds.totalStorage = intOf(funds, "total_storage");
    out.funds.totalFunds = intOf(funds, "total_funds");
    out.funds.oil = intOf(funds, "oil");
    out.funds.totalOilStorage = intOf(funds, "total_oil_storage");
    out.funds.totalOil = intOf(funds, "total_oil");
    out.funds.gems = intOf(funds, "gems");

    const rapidjson::Value& tips = member(reply, "tips");
    // Tips that are not strings are skipped without a log line, so there may be fewer than the
    // reply lists.
    if (tips.IsArray()) {
        for (const auto& tip : tips.GetArray())
            if (tip.IsString()) out.tips.push_back(shownText(tip));
    } else if (!tips.IsNull()) {
        logWrongKind("tips", "a list", "no tips");
    }

    const rapidjson::Value& levelAndRespect = member(reply, "levelAndRespect");
    out.levelAndRespect.respect = intOf(levelAndRespect, "respect");
    out.levelAndRespect.level = intOf(levelAndRespect, "level");
    out.levelAndRespect.fightsWin = intOf(levelAndRespect, "fights_win");

    // The second name is used only in log lines. The rows keep the order of the reply, in this
    // list and in those below.
    forEachObject(listOf(reply, "attacksLog", "log"), "attacksLog",
                  [&](const rapidjson::Value& row) { out.attacks.push_back(fightRowOf(row, false)); });
    forEachObject(listOf(reply, "defendsLog", "log"), "defendsLog",
                  [&](const rapidjson::Value& row) { out.defends.push_back(fightRowOf(row, true)); });
    forEachObject(listOf(reply, "duels", "duels"), "duels",
                  [&](const rapidjson::Value& row) { out.duels.push_back(duelRowOf(row)); });
    forEachObject(listOf(reply, "messages", "log"), "messages",
                  [&](const rapidjson::Value& row) { out.messages.push_back(messageRowOf(row)); });

    out.structuresInfo = textOf(reply, "structuresInfo");
    out.unitsInfo = textOf(reply, "unitsInfo");
    out.weaponsInfo = textOf(reply, "weaponsInfo");

    forEachObject(
        listOf(reply, "structures", "structures"), "structures",
        [&](const rapidjson::Value& record) { keepEntry(out.structures, objectEntryOf(record, a)); });
    out.lastSendTroopRequestTime = int64Of(reply, "lastSendTroopRequestTime");
    forEachObject(listOf(reply, "weapons", "weapons"), "weapons",
                  [&](const rapidjson::Value& record) { keepEntry(out.weapons, objectEntryOf(record, a)); });
    forEachObject(listOf(reply, "units", "units"), "units", [&](const rapidjson::Value& record) {
        // The entry is finished before it is stored, because keepEntry takes it over and may drop
        // it.
        ObjectEntry entry = objectEntryOf(record, a);
        // The health is a whole number in the record, kept as the float the
        // unit holds.
        entry.currentHealth = static_cast<float>(intOf(record, "currentHealth"));
        entry.level = intOf(record, "level");
        keepEntry(out.units, std::move(entry));
    });
    // The record's own spelling, kept on purpose: the server sends it so.
    forEachObject(listOf(reply, "hostpitalQueue", "healings"), "hostpitalQueue",
                  [&](const rapidjson::Value& entry) { out.healings.push_back(healingOf(entry)); });
    // A job is kept even when its params were dropped, unlike a structure, weapon or unit whose
    // record was.
    forEachObject(listOf(reply, "activeJobs", "jobs"), "activeJobs",
                  [&](const rapidjson::Value& entry) { out.jobs.push_back(jobOf(entry, a)); });
    // No type is checked here, so whatever the reply holds is kept, and null stands for a missing
    // value.
    copyInto(out.achievements, member(member(reply, "achievements"), "achievements"), "achievements", a);
    return out;
}

HomeRecord HomeRecord::readText(const char* text, std::size_t size) {
    rapidjson::Document reply;
    std::string error;
    if (!eng::parseJson(reply, std::string_view(text, size), &error)) {
        eng::Log::warn(kTag, "home record: not JSON: " + error);
        return HomeRecord();
    }
    // The parsed document is destroyed on return, so nothing in the result may point into it. A
    // new field that keeps a JSON value has to go through copyInto as well.
    return read(reply);
}
