/*
 * Turns the server's JSON replies into plain structs for the social pages. Each reader first asks
 * replySucceeded and gives nullopt when it says no, so callers can tell a failed request from an
 * empty result; after that, missing or mistyped fields fall back to 0, false or empty text. Arrays
 * go through rowsOf, which applies a small per-element reader to each object.
 */
#include "social/SocialReplies.h"

#include "engine/Log.h"
#include "engine/TextMetrics.h"
#include "social/ChatReplies.h"

namespace social {

namespace {

constexpr const char* kTag = "social";

// The pointer leads into the reply and is valid only while that lives. The object check comes
// first because FindMember may only be called on an object.
const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

int intOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = memberOf(object, name);
    // IsInt rejects text, fractions and numbers beyond 32 bits, so "7", 7.5 and 3000000000 all
    // read as 0.
    return value && value->IsInt() ? value->GetInt() : 0;
}

bool boolOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = memberOf(object, name);
    return value && value->IsBool() && value->GetBool();
}

std::string textOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = memberOf(object, name);
    if (!value || !value->IsString()) return std::string();
    return eng::toValidUtf8(std::string(value->GetString(), value->GetStringLength()));
}

// The objects of the array `name` of `object`, each read by `read`.
template <class Row, class Read>
std::vector<Row> rowsOf(const rapidjson::Value& object, const char* name, Read read) {
    std::vector<Row> rows;
    const rapidjson::Value* array = memberOf(object, name);
    if (!array || !array->IsArray()) return rows;
    for (rapidjson::SizeType i = 0; i < array->Size(); ++i) {
        const rapidjson::Value& element = (*array)[i];
        // A bad element is skipped and the rest still read, so the result may be shorter than the
        // array.
        if (!element.IsObject()) {
            eng::Log::warn(kTag, std::string("reply: an element of \"") + name + "\" is not an object");
            continue;
        }
        rows.push_back(read(element));
    }
    return rows;
}

PlayerRow playerOf(const rapidjson::Value& element) {
    // Filled by position, so the order must follow PlayerRow's fields.
    return {intOf(element, "id"), textOf(element, "title"), intOf(element, "level"),
            intOf(element, "respect")};
}

std::vector<PlayerRow> playersOf(const rapidjson::Value& object) {
    return rowsOf<PlayerRow>(object, "members", playerOf);
}

const rapidjson::Value& objectOr(const rapidjson::Value& object, const char* name) {
    // Static, so the returned reference stays valid after the call; a reply without clan then
    // gives empty texts and no members.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const rapidjson::Value* value = memberOf(object, name);
    return value && value->IsObject() ? *value : kEmpty;
}

}  // namespace

std::optional<std::vector<GangRow>> readClanSearchReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    return rowsOf<GangRow>(*reply, "clans", [](const rapidjson::Value& e) {
        // Here members is a count, while in the clan info reply it is the array that playersOf
        // reads.
        return GangRow{intOf(e, "id"), textOf(e, "title"), intOf(e, "members")};
    });
}

std::optional<GangInfo> readClanInfoReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    const rapidjson::Value& clan = objectOr(*reply, "clan");
    return GangInfo{textOf(clan, "title"), textOf(clan, "desc"), playersOf(clan)};
}

std::optional<ActionReply> readActionReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    // done is separate from success: a reply that succeeded can still carry done false, and the
    // caller has to check both.
    return ActionReply{boolOf(*reply, "done"), intOf(*reply, "id"), intOf(*reply, "error_id")};
}

std::optional<Ranking> readRankingReply(const rapidjson::Value* reply, const char* fifthKey) {
    if (!replySucceeded(reply)) return std::nullopt;
    // One reader serves both arrays; fifthKey names the member that holds the level or the member
    // count. Without ranking_me the second list is empty, and RankingManager::FillList then leaves
    // out the spacer.
    const auto entry = [fifthKey](const rapidjson::Value& e) {
        return RankingEntry{intOf(e, "rank"),    intOf(e, "id"),     textOf(e, "title"),
                            intOf(e, "respect"), intOf(e, fifthKey), boolOf(e, "highlight")};
    };
    return Ranking{rowsOf<RankingEntry>(*reply, "ranking", entry),
                   rowsOf<RankingEntry>(*reply, "ranking_me", entry)};
}

std::optional<std::vector<CoffeeshopRow>> readCoffeeshopListReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    return rowsOf<CoffeeshopRow>(*reply, "coffeeshops", [](const rapidjson::Value& e) {
        return CoffeeshopRow{intOf(e, "id"), textOf(e, "title"), intOf(e, "members_count"),
                             intOf(e, "capacity"), boolOf(e, "is_owner")};
    });
}

std::optional<CoffeeshopInfo> readCoffeeshopInfoReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    return CoffeeshopInfo{textOf(*reply, "title"), textOf(*reply, "desc"), boolOf(*reply, "is_member"),
                          playersOf(*reply)};
}

}  // namespace social
