/*
 * Answers a player's army requests: hiring and upgrading soldiers, building and assigning weapons,
 * and healing the wounded. answerArmyRequest picks the handler, which makes its checks first and
 * takes money or gems only after the last of them, so a refusal costs the player nothing. Hires,
 * upgrades and weapon builds are appended to the account's jobs with their start and length.
 * Healing uses no jobs: each hospital has a queue in which only the front soldier has an end time,
 * and settleHealings moves those queues forward to the time it is given.
 */
#include "devserver/ArmyRoutes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
// These names are stored in the jobs and searched for by jobRuns and isBeingHired. A job stored
// under another name would escape the one-at-a-time checks.
constexpr const char* kHireOp = "buildUnitFinalize";
constexpr const char* kUnitUpgradeOp = "upgradeStatic";
constexpr const char* kWeaponOp = "buildWeaponFinalize";
// The window of remaining time a gem price may have been read at. Narrower
// than the base jobs' minute: a healing lasts less than one, and a minute's
// window would let any healing go for nothing.
constexpr int kGemPriceWindowSeconds = 5;

const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    return tableMember(object, name);
}

// Anything but a finite number counts as 0. In allowedAt that means none allowed, so the count
// checks of buildUnit and buildWeapon refuse even the first one.
double number(const rapidjson::Value& value) {
    return value.IsNumber() && std::isfinite(value.GetDouble()) ? value.GetDouble() : 0;
}

// The levels are keys of a JSON object and hence text: level 3 is looked up as "3" under the
// type's "number_allowed".
int allowedAt(const rapidjson::Value& table, const std::string& type, int level) {
    return static_cast<int>(
        number(member(member(member(table, type.c_str()), "number_allowed"), std::to_string(level).c_str())));
}

// The table is parsed on the first call and shared from then on. If the file cannot be parsed or
// holds no object, an empty object takes its place, so lookups still have an object to work on.
std::shared_ptr<const rapidjson::Document> weaponsTable() {
    static const std::shared_ptr<const rapidjson::Document> table = [] {
        auto doc = std::make_shared<rapidjson::Document>();
        if (!eng::parseJson(*doc, packagedText("json/weapons.j")) || !doc->IsObject()) doc->SetObject();
        return std::shared_ptr<const rapidjson::Document>(doc);
    }();
    return table;
}

// The game's rounding: a fraction above one half goes up, one half down.
int gameRound(double x) {
    // 2.5 gives 2 and 2.51 gives 3, whereas std::round would make 3 of both. Costs and healths
    // have to use this rounding to agree with the game's.
    const double floor = std::floor(x);
    return static_cast<int>(x - floor > 0.5 ? floor + 1 : floor);
}

std::string refuse(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// Adds money only up to the account's capacity; the rest is lost. With a capacity of 1000 and 950
// held, a credit of 80 adds 50, and totalMoney also grows by 50. An account already above its
// capacity has room 0 and keeps what it has.
void credit(BaseAccount& account, const rapidjson::Value& structures, int amount) {
    if (amount <= 0) return;
    const long long room =
        std::max<long long>(0, static_cast<long long>(moneyCapacity(account, structures)) - account.money);
    const long long taken = std::min<long long>(amount, room);
    account.money += static_cast<int>(taken);
    account.totalMoney += taken;
}

// Buildings at level 0 are passed over, so a caller that gets a pointer knows the building has at
// least level 1. Null means there is none.
BaseBuilding* firstOfType(BaseAccount& account, const char* type) {
    for (BaseBuilding& building : account.buildings)
        if (building.type == type && building.level > 0) return &building;
    return nullptr;
}

// The op alone does not decide: the job must also carry a unit id or a weapon id, as forUnit asks,
// so a job of the same op that works on something else does not block the request.
bool jobRuns(const BaseAccount& account, const char* op, bool forUnit) {
    return std::any_of(account.jobs.begin(), account.jobs.end(), [op, forUnit](const BaseJob& job) {
        return job.op == op && (forUnit ? job.unitId > 0 : job.weaponId > 0);
    });
}

bool isBeingHired(const BaseAccount& account, int unitId) {
    return std::any_of(account.jobs.begin(), account.jobs.end(),
                       [unitId](const BaseJob& job) { return job.op == kHireOp && job.unitId == unitId; });
}

// Uses up the account's next job id but does not store the job. The caller fills in the target,
// the parent building and the cost and then appends it, so call this only after the last check
// that can refuse. A negative length becomes 0.
BaseJob newJob(BaseAccount& account, const DevRequest& request, const char* op, double nowSeconds,
               int seconds) {
    BaseJob job;
    job.jid = account.nextJid++;
    job.clientJid = static_cast<int>(request.form.getInt("clientjid"));
    job.op = op;
    job.startedAtSeconds = nowSeconds;
    job.totalSeconds = std::max(0, seconds);
    return job;
}

// The ids go out as JSON strings, 7 as "7". The names are referenced, not copied, so they must
// outlive the reply; string literals do.
std::string idsReply(std::initializer_list<std::pair<const char*, long long>> ids) {
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    for (const auto& [name, value] : ids)
        reply.AddMember(rapidjson::StringRef(name), rapidjson::Value(std::to_string(value).c_str(), a), a);
    return jsonText(reply);
}

// ---- hiring, training, weapons ----------------------------------------------

std::string buildUnit(const DevRequest& request, BaseAccount& account, double nowSeconds) {
    const rapidjson::Value& units = *packagedUnitTable();
    const std::string type = request.form.get("unitType");
    if (!member(units, type.c_str()).IsObject()) return refuse(request, "unknown unit type");
    if (!request.form.has("clientjid")) return refuse(request, "no clientjid");
    const BaseBuilding* office = account.office();
    // A request without structureId reads as -1 and is refused unless that is the office's id.
    if (!office || request.form.getInt("structureId", -1) != office->id)
        return refuse(request, "structureId is not the office");
    if (jobRuns(account, kHireOp, true)) return refuse(request, "a hire runs");
    if (tableLevelValue(units, type, 1, "office_level") > office->level)
        return refuse(request, "office level too low");
    // Recruits still being hired count too, because they join account.units as soon as the hire
    // starts. With 4 allowed and 4 owned, the next hire is refused.
    const auto owned = std::count_if(account.units.begin(), account.units.end(),
                                     [&type](const BaseUnit& u) { return u.type == type; });
    if (owned >= allowedAt(units, type, office->level)) return refuse(request, "number allowed reached");
    const int cost = tableLevelValue(units, type, 1, "cost");
    // Subtracting a negative cost would add money, so it is refused along with a cost the player
    // cannot pay.
    if (cost < 0 || account.money < cost) return refuse(request, "not enough money");

    account.money -= cost;
    BaseUnit unit;
    unit.id = account.nextUnitId++;
    unit.type = type;
    unit.title = "Recruit " + std::to_string(unit.id);
    // Level 0 marks a soldier who is not yet in service. Upgrading, arming and healing all refuse
    // a unit below level 1.
    unit.level = 0;
    account.units.push_back(unit);

    BaseJob job = newJob(account, request, kHireOp, nowSeconds, tableLevelValue(units, type, 1, "time"));
    job.unitId = unit.id;
    // The office goes into parentStructure, not structureId. A job's structureId names a building
    // that is itself being worked on, as the gym check in upgradeUnit relies on.
    job.parentStructure = office->id;
    job.cost = cost;
    account.jobs.push_back(job);

    rapidjson::Document reply(rapidjson::kObjectType);
    auto& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("jid", rapidjson::Value(std::to_string(job.jid).c_str(), a), a);
    reply.AddMember("unitid", rapidjson::Value(std::to_string(unit.id).c_str(), a), a);
    reply.AddMember("name", rapidjson::Value(unit.title.c_str(), a), a);
    // These three are the soldier's own factors, not finished values: totalHealthOf multiplies
    // healthFactor by the table's health to get the points.
    reply.AddMember("health", unit.healthFactor, a);
    reply.AddMember("shootingAccuracy", unit.accuracyFactor, a);
    reply.AddMember("speed", unit.speedFactor, a);
    return jsonText(reply);
}

// Takes the money and starts the job, but leaves the soldier's level as it is. Only one unit
// upgrade can run at a time, and the gym must not be under work itself.
std::string upgradeUnit(const DevRequest& request, BaseAccount& account, const rapidjson::Value& structures,
                        double nowSeconds) {
    const rapidjson::Value& units = *packagedUnitTable();
    if (!request.form.has("clientjid")) return refuse(request, "no clientjid");
    BaseUnit* unit = account.findUnit(static_cast<int>(request.form.getInt("unitId", -1)));
    if (!unit) return refuse(request, "unknown unit");
    if (unit->level < 1 || isBeingHired(account, unit->id))
        return refuse(request, "the soldier is still being hired");
    const BaseBuilding* gym = firstOfType(account, "gym");
    if (!gym) return refuse(request, "no gym");
    if (jobRuns(account, kUnitUpgradeOp, true)) return refuse(request, "a unit upgrade runs");
    // Running unit upgrades keep the gym in parentStructure, so this finds only jobs on the gym
    // building itself.
    if (std::any_of(account.jobs.begin(), account.jobs.end(),
                    [gym](const BaseJob& job) { return job.structureId == gym->id; }))
        return refuse(request, "the gym is being built or upgraded");
    if (unit->level >= tableMaxLevel(units, unit->type)) return refuse(request, "at the top level");
    // Requirement, cost and time are those of the level to be reached: a soldier at level 2 pays
    // the level 3 price. The check against the top level comes first, so the table is not asked
    // for a level past its end.
    const int next = unit->level + 1;
    // The column is called "office_level", but for upgrades it is held against the gym's level;
    // only hiring compares it with the office.
    if (tableLevelValue(units, unit->type, next, "office_level") > gym->level)
        return refuse(request, "gym level too low");
    const int cost = tableLevelValue(units, unit->type, next, "cost");
    if (cost < 0 || account.money < cost) return refuse(request, "not enough money");
    (void)structures;

    account.money -= cost;
    BaseJob job = newJob(account, request, kUnitUpgradeOp, nowSeconds,
                         tableLevelValue(units, unit->type, next, "time"));
    job.unitId = unit->id;
    job.parentStructure = gym->id;
    job.cost = cost;
    account.jobs.push_back(job);
    return idsReply({{"jid", job.jid}});
}

std::string buildWeapon(const DevRequest& request, BaseAccount& account, double nowSeconds) {
    const rapidjson::Value& weapons = *weaponsTable();
    const std::string type = request.form.get("weaponType");
    if (!member(weapons, type.c_str()).IsObject()) return refuse(request, "unknown weapon type");
    if (!request.form.has("clientjid")) return refuse(request, "no clientjid");
    const BaseBuilding* weaponry = firstOfType(account, "weaponry");
    if (!weaponry || request.form.getInt("structureId", -1) != weaponry->id)
        return refuse(request, "structureId is not the weaponry");
    if (jobRuns(account, kWeaponOp, false)) return refuse(request, "a weapon build runs");
    if (tableLevelValue(weapons, type, 1, "weaponry_level_required") > weaponry->level)
        return refuse(request, "weaponry level too low");
    // Only finished weapons are counted. One still being built cannot be missed, since a running
    // weapon build has already led to a refusal above.
    const auto owned = std::count_if(account.weapons.begin(), account.weapons.end(),
                                     [&type](const BaseWeapon& w) { return w.type == type && w.level > 0; });
    if (owned >= allowedAt(weapons, type, weaponry->level)) return refuse(request, "number allowed reached");
    const int cost = tableLevelValue(weapons, type, 1, "cost");
    if (cost < 0 || account.money < cost) return refuse(request, "not enough money");

    account.money -= cost;
    BaseWeapon weapon;
    weapon.id = account.nextWeaponId++;
    weapon.type = type;
    // The weapon exists at once, so the reply can carry its id, but at level 0 assignWeapon will
    // not hand it out.
    weapon.level = 0;
    account.weapons.push_back(weapon);
    BaseJob job = newJob(account, request, kWeaponOp, nowSeconds, tableLevelValue(weapons, type, 1, "time"));
    job.weaponId = weapon.id;
    job.parentStructure = weaponry->id;
    job.cost = cost;
    account.jobs.push_back(job);
    return idsReply({{"jid", job.jid}, {"weaponid", weapon.id}});
}

std::string assignWeapon(const DevRequest& request, BaseAccount& account) {
    BaseUnit* unit = account.findUnit(static_cast<int>(request.form.getInt("unitId", -1)));
    if (!unit) return refuse(request, "unknown unit");
    if (unit->level < 1 || isBeingHired(account, unit->id))
        return refuse(request, "the soldier is still being hired");
    // An id of -1 means "take the weapon away". The default is -2 so that a request lacking the
    // field is not mistaken for that.
    const long long weaponId = request.form.getInt("weaponId", -2);
    if (weaponId == -1) {
        unit->weapons.clear();
        return successReply(true);
    }
    const BaseWeapon* weapon = account.findWeapon(static_cast<int>(weaponId));
    if (!weapon || weapon->level < 1) return refuse(request, "no such built weapon");
    const rapidjson::Value& allowed = member(member(*weaponsTable(), weapon->type.c_str()), "allowed_units");
    // If the table has no list of allowed units for the weapon, no soldier fits.
    const bool fits =
        allowed.IsArray() && std::any_of(allowed.Begin(), allowed.End(), [unit](const rapidjson::Value& v) {
            return v.IsString() && unit->type == v.GetString();
        });
    if (!fits) return refuse(request, "the soldier cannot carry it");
    // A weapon has one carrier at a time. The soldier being armed is skipped, so giving him the
    // weapon he already holds succeeds. Looking at the front entry is enough because the
    // assignment below leaves a soldier with exactly one weapon.
    for (const BaseUnit& other : account.units)
        if (other.id != unit->id && !other.weapons.empty() && other.weapons.front() == weapon->id)
            return refuse(request, "another soldier carries it");
    unit->weapons = {weapon->id};
    return successReply(true);
}

// ---- healing ----------------------------------------------------------------

int missingOf(const BaseUnit& unit) {
    // A soldier whose health exceeds his total is missing 0, not a negative amount, and so counts
    // as not wounded.
    return std::max(0, totalHealthOf(unit) - unit.currentHealth);
}

int healingCost(const BaseUnit& unit) {
    // One unit of money per 20 missing points: 130 missing gives 6.5 and costs 6, 131 gives 6.55
    // and costs 7. With 10 or fewer missing, the healing is free.
    return gameRound(missingOf(unit) / 20.0);
}

int healingSeconds(BaseAccount& account, const BaseUnit& unit) {
    // Each 10 missing points take 1.5 seconds, on top of a fixed 30. With 200 missing that is 30 +
    // 30 = 60 seconds; a level 5 hospital takes off 25 percent, leaving 45.
    const int t = gameRound(static_cast<float>(missingOf(unit)) / 10 * 1.5f) + 30;
    int level = 0;
    // The first hospital in the list sets the discount, whichever one the soldier lies in. Without
    // a hospital the level stays 0 and the full time applies.
    for (const BaseBuilding& b : account.buildings)
        if (b.type == "hospital") {
            level = b.level;
            break;
        }
    return static_cast<int>(static_cast<float>(t) * (static_cast<float>(100 - 5 * level) / 100));
}

// Finds the hospital's queue or appends an empty one. Appending can move the other entries in
// memory, so a reference obtained earlier must not be used after another call. Entries that stay
// empty are removed by settleHealings.
BaseHealing& healingOf(BaseAccount& account, int hospitalId) {
    for (BaseHealing& healing : account.healings)
        if (healing.hospitalId == hospitalId) return healing;
    BaseHealing fresh;
    fresh.hospitalId = hospitalId;
    account.healings.push_back(fresh);
    return account.healings.back();
}

// Searches the queues of all hospitals, so a soldier cannot be treated in two at once.
bool isQueued(const BaseAccount& account, int unitId) {
    for (const BaseHealing& healing : account.healings)
        if (std::find(healing.queue.begin(), healing.queue.end(), unitId) != healing.queue.end()) return true;
    return false;
}

// Gives the front soldier an end time counted from fromSeconds; those behind him have none until
// they move up. A front id that matches no unit gets no time at all, so settling passes straight
// over it. On an empty queue the old end time stays, which is why readers must check the queue
// first.
void startFront(BaseAccount& account, BaseHealing& healing, double fromSeconds) {
    if (healing.queue.empty()) return;
    const BaseUnit* unit = account.findUnit(healing.queue.front());
    healing.endsAtSeconds = fromSeconds + (unit ? healingSeconds(account, *unit) : 0);
}

// Restores full health and takes the soldier off the queue, but does not start the next one. The
// caller must follow it with startFront unless it is emptying the queue.
void healFront(BaseAccount& account, BaseHealing& healing) {
    if (healing.queue.empty()) return;
    if (BaseUnit* unit = account.findUnit(healing.queue.front())) unit->currentHealth = totalHealthOf(*unit);
    healing.queue.erase(healing.queue.begin());
}

int remainingOf(const BaseHealing& healing, double nowSeconds) {
    return static_cast<int>(std::max(0.0, healing.endsAtSeconds - nowSeconds));
}

// Accepts the lowest price found within 5 seconds either side of the remaining time, since the
// client worked out its price at a slightly different moment. With 60 seconds left it tries 55 to
// 65; with 3 left it starts at 0 and goes up to 8.
bool gemsCover(long long gems, int remaining) {
    int price = INT_MAX;
    for (int s = std::max(0, remaining - kGemPriceWindowSeconds); s <= remaining + kGemPriceWindowSeconds;
         ++s)
        price = std::min(price, gemsForSeconds(s));
    return gems >= price;
}

std::string healingRequest(const DevRequest& request, BaseAccount& account,
                           const rapidjson::Value& structures, double nowSeconds) {
    const std::string op = request.form.get("op");
    const BaseBuilding* hospital =
        account.findBuilding(static_cast<int>(request.form.getInt("structureId", -1)));
    if (!hospital || hospital->type != "hospital" || hospital->level < 1)
        return refuse(request, "not a hospital");
    BaseHealing& healing = healingOf(account, hospital->id);

    // Only checks whether a soldier may be queued and returns the reason against it, or null if
    // there is none. The queueing itself happens further down, once the whole list has passed.
    auto queueOne = [&](int unitId) -> const char* {
        BaseUnit* unit = account.findUnit(unitId);
        if (!unit || unit->level < 1) return "unknown unit";
        if (missingOf(*unit) <= 0) return "not wounded";
        if (isQueued(account, unitId)) return "already queued";
        return nullptr;
    };
    if (op == "addToHealingQueue" || op == "addToHealingQueueAll") {
        std::vector<int> ids;
        if (op == "addToHealingQueue") {
            ids.push_back(static_cast<int>(request.form.getInt("unitId", -1)));
        } else {
            const std::string text = request.form.get("ids");
            std::size_t start = 0;
            // For "3,7" the first comma is at 1, so start moves to 2 and "7" is the last piece.
            // The loop also runs with start equal to the length, so that a trailing comma or an
            // empty list yields an empty piece and is refused.
            while (start <= text.size()) {
                const std::size_t comma = text.find(',', start);
                const std::string piece =
                    text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                char* end = nullptr;
                const long value = std::strtol(piece.c_str(), &end, 10);
                if (piece.empty() || *end != '\0' || value <= 0 || value > INT_MAX)
                    return refuse(request, "bad ids");
                ids.push_back(static_cast<int>(value));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        long long cost = 0;
        // The whole list is checked and added up before money is taken or anyone is queued, so one
        // unfit soldier refuses all of them.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const char* why = queueOne(ids[i])) return refuse(request, why);
            // isQueued cannot notice a repeat within the same request, because nothing has been
            // queued yet. Each id is therefore compared with those before it; otherwise "3,3"
            // would be charged and queued twice.
            if (std::find(ids.begin(), ids.begin() + static_cast<long>(i), ids[i]) !=
                ids.begin() + static_cast<long>(i))
                return refuse(request, "a unit named twice");
            cost += healingCost(*account.findUnit(ids[i]));
        }
        if (cost > account.money) return refuse(request, "not enough money");
        account.money -= static_cast<int>(cost);
        // Must be read before the insertion. If someone is already being treated, his end time has
        // to run on; starting the front again would throw away the time he has served.
        const bool wasIdle = healing.queue.empty();
        healing.queue.insert(healing.queue.end(), ids.begin(), ids.end());
        if (wasIdle) startFront(account, healing, nowSeconds);
        return successReply(true);
    }
    if (op == "removeFromHealingQueue") {
        const int unitId = static_cast<int>(request.form.getInt("unitId", -1));
        auto it = std::find(healing.queue.begin(), healing.queue.end(), unitId);
        if (it == healing.queue.end()) return refuse(request, "not queued here");
        // Noted before the erase, which makes the iterator invalid.
        const bool wasFront = it == healing.queue.begin();
        // The refund is worked out afresh from the points still missing. Healing restores health
        // in one step at the end, so leaving early gives nothing off. What exceeds the money
        // capacity is lost in credit.
        if (const BaseUnit* unit = account.findUnit(unitId)) credit(account, structures, healingCost(*unit));
        healing.queue.erase(std::remove(healing.queue.begin(), healing.queue.end(), unitId),
                            healing.queue.end());
        // If the front soldier left, the next one begins his full time now. If another left, the
        // front soldier's end time is untouched.
        if (wasFront) startFront(account, healing, nowSeconds);
        return successReply(true);
    }
    if (op == "healUsingGem" || op == "healAllUsingGem") {
        if (healing.queue.empty()) return refuse(request, "nothing is being healed");
        const long long gems = request.form.getInt("gemAmount", -1);
        if (gems < 0 || gems > account.gems) return refuse(request, "bad gem amount");
        int remaining = remainingOf(healing, nowSeconds);
        // The front soldier counts with the time he has left, the others with their full time,
        // hence the start at index 1. With 12 seconds left and 40 and 45 waiting, the price is
        // that of 97 seconds.
        if (op == "healAllUsingGem")
            for (std::size_t i = 1; i < healing.queue.size(); ++i)
                if (const BaseUnit* unit = account.findUnit(healing.queue[i]))
                    remaining += healingSeconds(account, *unit);
        if (!gemsCover(gems, remaining)) return refuse(request, "gem amount below the price");
        // The amount the client offered is charged, even where it lies above the accepted price.
        account.gems -= static_cast<int>(gems);
        if (op == "healUsingGem") {
            healFront(account, healing);
            // The next soldier starts from now, not from the time at which the healed one would
            // have finished.
            startFront(account, healing, nowSeconds);
        } else {
            while (!healing.queue.empty()) healFront(account, healing);
        }
        return successReply(true);
    }
    return refuse(request, "unknown op");
}

}  // namespace

int totalHealthOf(const BaseUnit& unit) {
    // A recruit at level 0 is given the health of level 1. With a factor of 1.25 and a table
    // health of 90 the product is 112.5, which gameRound takes down to 112.
    const int health = tableLevelValue(*packagedUnitTable(), unit.type, std::max(unit.level, 1), "health");
    return gameRound(static_cast<float>(unit.healthFactor * health));
}

// Must match the ops that answerArmyRequest and healingRequest handle; a new op needs adding in
// both places. The unit upgrade and the weapon assignment are missing on purpose of the test: they
// are recognised by namespace and method, not by op.
bool isArmyOp(const std::string& op) {
    return op == "buildUnit" || op == "buildWeapon" || op == "addToHealingQueue" ||
           op == "addToHealingQueueAll" || op == "removeFromHealingQueue" || op == "healUsingGem" ||
           op == "healAllUsingGem";
}

// Catches up on all the treatments that ended in the meantime, not just one. Each pass takes one
// soldier off the queue, so the loop ends at the latest when the queue is empty.
void settleHealings(BaseAccount& account, const rapidjson::Value&, double nowSeconds) {
    for (BaseHealing& healing : account.healings) {
        while (!healing.queue.empty() && healing.endsAtSeconds <= nowSeconds + kSettleGraceSeconds) {
            // Kept because startFront overwrites it. The next soldier starts when the last one
            // finished, not at nowSeconds: if the front ended at 100 and the next needs 40
            // seconds, at 150 both are healed, and a third has been under treatment since 140.
            const double endedAt = healing.endsAtSeconds;
            healFront(account, healing);
            startFront(account, healing, endedAt);
        }
    }
    // Drops the hospitals with nobody left; healingOf creates the entry again when needed. This
    // shifts the remaining entries, so no reference to a healing may be kept across this call.
    account.healings.erase(std::remove_if(account.healings.begin(), account.healings.end(),
                                          [](const BaseHealing& h) { return h.queue.empty(); }),
                           account.healings.end());
}

std::string answerArmyRequest(BaseAccount& account, const rapidjson::Value& structures,
                              const DevRequest& request, double nowSeconds) {
    // Two requests are known by namespace and method; the rest by the form's "op". Whatever
    // matches none of these goes to healingRequest, which refuses an op it does not know.
    if (request.ns == "UnitManager" && request.m == "upgradeUnit")
        return upgradeUnit(request, account, structures, nowSeconds);
    if (request.ns == "WeaponManager" && request.m == "assignWeaponToUnit")
        return assignWeapon(request, account);
    const std::string op = request.form.get("op");
    if (op == "buildUnit") return buildUnit(request, account, nowSeconds);
    if (op == "buildWeapon") return buildWeapon(request, account, nowSeconds);
    return healingRequest(request, account, structures, nowSeconds);
}

}  // namespace devserver
