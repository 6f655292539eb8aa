/*
 * Keeps each player's base on the server: buildings, jobs, stored money and oil, and the gem
 * purchases that go with them. A request enters through a route, takes the state lock, and reaches
 * answerBaseRequest, which finds or creates the account, settles what has come due and then hands
 * over to one handler. Handlers make their checks before they change the account, so a refusal
 * leaves the balances and lists as settling left them. A build or upgrade only takes the oil and
 * stores a job; the level rises later in completeJob, reached from settleJobs when time is up or
 * from finishJob when gems pay.
 */
#include "devserver/BaseRoutes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "devserver/ArmyRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";
// Stored in the job when a building is placed and compared again in cancelJob, where it decides
// that the building is removed. A changed text would make jobs stored under the old one cancel
// without taking their building away.
constexpr const char* kBuildOp = "buildStructureFinalize";
constexpr const char* kUpgradeOp = "upgradeStatic";

// Where the starting office stands: the middle of the 42 x 42 map for a 6 x 6
// footprint.
constexpr float kStartOfficeTile = 18;
constexpr const char* kStartSoldierTitle = "Rookie";
constexpr int kStartSoldierAge = 21;

// One shared null with static lifetime, so that member can return a reference even when it finds
// nothing.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

// A failed lookup gives the shared null, and a lookup on that null gives it again, so calls can be
// nested without a check at each step. The reference points into the object passed in and is good
// only as long as that document lives.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

// A number of the table as the game reads it: whole part, held to the int
// range; anything else 0.
int asInt(const rapidjson::Value& value) {
    // A JSON integer outside the int range is not IsInt and goes on through the double path, where
    // it is held to the limits. 2.9 becomes 2, -2.9 becomes -2, and the string "12" becomes 0
    // because only JSON numbers count.
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNumber()) return 0;
    const double d = value.GetDouble();
    // NaN has to go before the range tests: it compares false with both limits and would reach the
    // cast, which is undefined for a value int cannot hold.
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// Levels are keys written as text, so level 3 of a type is read at table[type]["upgrades"]["3"].
// An unknown type or level gives the null value, which the readers built on this turn into 0.
const rapidjson::Value& levelEntry(const rapidjson::Value& table, const std::string& type, int level) {
    return member(member(member(table, type.c_str()), "upgrades"), std::to_string(level).c_str());
}

// The coordinate text of a request ("12", "12.5"); the starting value when it
// is not a number, so a garbled move cannot throw a building off the map.
bool parseTile(const std::string& text, float& out) {
    if (text.empty()) return false;
    std::istringstream in(text);
    float value = 0;
    in >> value;
    // Reading must have consumed the whole text: "12" and "12.5" pass, while "12abc" or "12 " stop
    // before the end and are refused. On a refusal `out` keeps the value the caller gave it.
    if (in.fail() || !in.eof() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Without an office the level is 0, so any table requirement of 1 or more fails.
int officeLevel(const BaseAccount& account) {
    const BaseBuilding* office = account.office();
    return office ? office->level : 0;
}

// Settling has dropped the ended jobs: any building job left is still
// counting down. Unit and weapon jobs run beside it.
bool hasRunningBuildingJob(const BaseAccount& account) {
    // A structureId above 0 marks a building job. The answer is right only after settleJobs has
    // run for the same moment, since the end time is not looked at here.
    return std::any_of(account.jobs.begin(), account.jobs.end(),
                       [](const BaseJob& job) { return job.structureId > 0; });
}

// Money or oil added the way the game's clamped add does it: only what fits
// under the capacity, never lowering a balance that is already above it.
void addClamped(int& balance, long long& total, int amount, int capacity) {
    // With a capacity of 1000, adding 300 to 900 accepts 100, and adding 300 to 1200 accepts
    // nothing and leaves 1200. The running total grows by the accepted part only. The room is
    // worked out in long long so that the subtraction cannot overflow.
    if (amount <= 0) return;
    const long long room = std::max<long long>(0, static_cast<long long>(capacity) - balance);
    const long long accepted = std::min<long long>(amount, room);
    balance += static_cast<int>(accepted);
    total += accepted;
}

// The reason goes to the log only; the game receives a plain success=false. Handlers return this
// directly, so it must come before any change to the account.
std::string failure(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, eng::Log::outside(request.name()) + " refused: " + why);
    return successReply(false);
}

std::string user(const DevRequest& request) {
    return request.form.get("u");
}

// A table already set in the book is used as it is; otherwise the packaged one is taken once and
// kept there. Callers dereference the result without a test, which holds for the packaged table
// because packagedTable gives an empty object, not null, on failure.
std::shared_ptr<const rapidjson::Document> tableOf(BaseBook& book) {
    if (!book.table) book.table = packagedStructureTable();
    return book.table;
}

// The job's target one level up; a building also earns the player the
// experience of the level it reached, and a small business counts its
// production from the job's end.
void completeJob(BaseAccount& account, const rapidjson::Value& table, const BaseJob& job) {
    // The ids decide the kind of job: a unit first, then a weapon, and a building when neither is
    // set. A target that is no longer in the account is passed over quietly. The job itself stays
    // in the list, so the caller must erase it or it would complete again.
    if (job.unitId > 0) {
        if (BaseUnit* unit = account.findUnit(job.unitId)) {
            // A new soldier, or one at full health, is at full health at the
            // new level too; a wounded one keeps its wounds.
            const bool full = unit->level == 0 || unit->currentHealth >= totalHealthOf(*unit);
            // The level has to rise between the two totalHealthOf calls, the first measuring the
            // old level and the second the new one. If full health goes from 100 to 120, a soldier
            // at 100 comes out at 120 and one at 80 stays at 80.
            ++unit->level;
            if (full) unit->currentHealth = totalHealthOf(*unit);
        }
        return;
    }
    if (job.weaponId > 0) {
        if (BaseWeapon* weapon = account.findWeapon(job.weaponId)) ++weapon->level;
        return;
    }
    BaseBuilding* building = account.findBuilding(job.structureId);
    if (!building) return;
    ++building->level;
    // Read after the level went up, so the experience is that of the level just reached. A
    // negative table value adds nothing, and the sum is made in long long and held to the int
    // range.
    const long long gained = tableLevelValue(table, building->type, building->level, "experience");
    account.experience =
        static_cast<int>(std::clamp<long long>(account.experience + std::max(0LL, gained), 0, INT_MAX));
    building->lastReleaseAtSeconds = job.endsAtSeconds();
}

// Keeps the fraction that tableLevelValue would cut off: a rate of 0.5 per second would read there
// as 0. A missing or non-numeric value is 0.
double tableLevelNumber(const rapidjson::Value& table, const std::string& type, int level, const char* key) {
    const rapidjson::Value& value = member(levelEntry(table, type, level), key);
    return value.IsNumber() ? value.GetDouble() : 0;
}

// The window of remaining time a gem price may have been read at: the game
// shows the price when it asks, and its clock and the server's differ by
// the time a request takes.
constexpr int kGemPriceWindowSeconds = 60;

// Erasing shifts the later jobs, so pointers, references and iterators into account.jobs are no
// longer good after this call. Callers therefore work on a copy of the job.
void eraseJob(BaseAccount& account, unsigned jid) {
    account.jobs.erase(std::remove_if(account.jobs.begin(), account.jobs.end(),
                                      [jid](const BaseJob& job) { return job.jid == jid; }),
                       account.jobs.end());
}

// ---- handlers -------------------------------------------------------------

std::string buildStructure(const DevRequest& request, BaseAccount& account, const rapidjson::Value& table,
                           double nowSeconds) {
    const std::string type = request.form.get("structureType");
    if (!member(table, type.c_str()).IsObject()) return failure(request, "unknown structure type");
    if (!request.form.has("clientjid")) return failure(request, "no clientjid");
    const BaseBuilding* office = account.office();
    if (!office || request.form.getInt("structureId", -1) != office->id)
        return failure(request, "structureId is not the office");
    float x = 0;
    float y = 0;
    if (!parseTile(request.form.get("x"), x) || !parseTile(request.form.get("y"), y))
        return failure(request, "bad tile");
    // One building job at a time for the whole base, shared by new buildings and upgrades.
    if (hasRunningBuildingJob(account)) return failure(request, "a building job runs");
    const int needOffice = tableLevelValue(table, type, 1, "office_level");
    if (needOffice > office->level) return failure(request, "office level too low");
    // The allowance is listed per office level. A level missing from the list reads as 0, which
    // refuses the type altogether.
    const int allowed = asInt(
        member(member(member(table, type.c_str()), "number_allowed"), std::to_string(office->level).c_str()));
    // Buildings still under construction are already in the list and count against the allowance.
    const auto owned = std::count_if(account.buildings.begin(), account.buildings.end(),
                                     [&type](const BaseBuilding& b) { return b.type == type; });
    if (owned >= allowed) return failure(request, "number allowed reached");
    const int cost = tableLevelValue(table, type, 1, "cost");
    if (cost < 0 || account.oil < cost) return failure(request, "not enough oil");

    // Every check has passed; from here on nothing fails, so the oil, the building and the job
    // change together.
    account.oil -= cost;
    BaseBuilding building;
    building.id = account.nextStructureId++;
    building.type = type;
    // Level 0 means not finished. completeJob raises it to 1, and until then releaseFunds refuses
    // the building.
    building.level = 0;
    building.x = x;
    building.y = y;
    // This may move the vector's storage, after which the `office` pointer taken above must not be
    // used. The local `building` stays usable for the job and the reply.
    account.buildings.push_back(building);

    BaseJob job;
    job.jid = account.nextJid++;
    job.clientJid = static_cast<int>(request.form.getInt("clientjid"));
    job.structureId = building.id;
    job.op = kBuildOp;
    job.startedAtSeconds = nowSeconds;
    // A missing time reads as 0 and a negative one is held at 0. Even then the job is only stored
    // here, and the level rises when a later settling or finishJob completes it.
    job.totalSeconds = std::max(0, tableLevelValue(table, type, 1, "time"));
    job.cost = cost;
    account.jobs.push_back(job);

    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    // Both ids travel as strings holding integers, as the live server sends them.
    reply.AddMember("jid", rapidjson::Value(std::to_string(job.jid).c_str(), allocator), allocator);
    reply.AddMember("structureid", rapidjson::Value(std::to_string(building.id).c_str(), allocator),
                    allocator);
    return jsonText(reply);
}

std::string changeLocation(const DevRequest& request, BaseAccount& account) {
    BaseBuilding* building = account.findBuilding(static_cast<int>(request.form.getInt("structureId", -1)));
    if (!building) return failure(request, "unknown structure");
    float x = 0;
    float y = 0;
    if (!parseTile(request.form.get("x"), x) || !parseTile(request.form.get("y"), y))
        return failure(request, "bad tile");
    // The map check works on whole tiles, so 12.5 parses but is refused here instead of being cut
    // to 12 without notice.
    if (x != std::floor(x) || y != std::floor(y)) return failure(request, "not a whole tile");
    if (!fitsOnMap(account, building->type, static_cast<int>(x), static_cast<int>(y), building->id))
        return failure(request, "off the map or over another building");
    building->x = x;
    building->y = y;
    return successReply(true);
}

std::string upgradeStructure(const DevRequest& request, BaseAccount& account, const rapidjson::Value& table,
                             double nowSeconds) {
    if (!request.form.has("clientjid")) return failure(request, "no clientjid");
    BaseBuilding* building = account.findBuilding(static_cast<int>(request.form.getInt("structureId", -1)));
    if (!building) return failure(request, "unknown structure");
    // Besides keeping to one job at a time, this refuses an upgrade of a building that is still
    // being built, since its own build job is running.
    if (hasRunningBuildingJob(account)) return failure(request, "a building job runs");
    // A type the table does not know has a top level of 0, so it stops here before any level data
    // is read.
    if (building->level >= tableMaxLevel(table, building->type)) return failure(request, "at the top level");
    const int next = building->level + 1;
    // The office alone also needs player experience. The stored points are first turned into a
    // player level, which is what the table's requirement is compared with.
    if (building->type == "office" && playerLevelForExperience(account.experience) <
                                          tableLevelValue(table, building->type, next, "experience_required"))
        return failure(request, "not enough experience");
    if (tableLevelValue(table, building->type, next, "office_level") > officeLevel(account))
        return failure(request, "office level too low");
    const int cost = tableLevelValue(table, building->type, next, "cost");
    if (cost < 0 || account.oil < cost) return failure(request, "not enough oil");

    // The level stays as it is while the job runs, so capacities and production go on at the old
    // level and a cancel has no level to put back.
    account.oil -= cost;
    BaseJob job;
    job.jid = account.nextJid++;
    job.clientJid = static_cast<int>(request.form.getInt("clientjid"));
    job.structureId = building->id;
    job.op = kUpgradeOp;
    job.startedAtSeconds = nowSeconds;
    job.totalSeconds = std::max(0, tableLevelValue(table, building->type, next, "time"));
    job.cost = cost;
    account.jobs.push_back(job);

    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("jid", rapidjson::Value(std::to_string(job.jid).c_str(), allocator), allocator);
    return jsonText(reply);
}

// The job a cancel names: by its server id, or by the client id while the
// game had not heard the server id yet (it sends jid 0 then).
BaseJob* jobForCancel(BaseAccount& account, long long clientJid, long long jid) {
    // A positive jid decides alone, even when the client id would match another job. With jid 0,
    // or with none sent and read as -1, the first job with the client id is taken.
    for (BaseJob& job : account.jobs) {
        if (jid > 0 ? job.jid == static_cast<unsigned>(jid) : job.clientJid == clientJid) return &job;
    }
    return nullptr;
}

std::string cancelJob(const DevRequest& request, BaseAccount& account, const rapidjson::Value& table) {
    BaseJob* found =
        jobForCancel(account, request.form.getInt("clientjid", -1), request.form.getInt("jid", -1));
    if (!found) return failure(request, "no such job");
    // Copied because eraseJob shifts the list under `found`, while the refund and the removals
    // below still need the job's fields.
    const BaseJob job = *found;
    eraseJob(account, job.jid);
    // Half the price back, rounded toward zero, within the storage: money for
    // a soldier or a weapon, oil for a building.
    if (job.unitId > 0 || job.weaponId > 0) {
        // A price of 151 gives back 75. The capacity limit can reduce that further, and what does
        // not fit is lost.
        addClamped(account.money, account.totalMoney, job.cost / 2, moneyCapacity(account, table));
    } else {
        addClamped(account.oil, account.totalOil, job.cost / 2, oilCapacity(account, table));
    }
    // A hire or a weapon build that never ended leaves nothing behind.
    if (job.op == "buildUnitFinalize") {
        account.units.erase(std::remove_if(account.units.begin(), account.units.end(),
                                           [&job](const BaseUnit& u) { return u.id == job.unitId; }),
                            account.units.end());
    }
    if (job.op == "buildWeaponFinalize") {
        account.weapons.erase(std::remove_if(account.weapons.begin(), account.weapons.end(),
                                             [&job](const BaseWeapon& w) { return w.id == job.weaponId; }),
                              account.weapons.end());
    }
    // Only a first build removes its building. A cancelled upgrade matches none of these cases and
    // leaves the building standing at its present level.
    if (job.op == kBuildOp) {
        account.buildings.erase(
            std::remove_if(account.buildings.begin(), account.buildings.end(),
                           [&job](const BaseBuilding& b) { return b.id == job.structureId; }),
            account.buildings.end());
    }
    return successReply(true);
}

std::string finishJob(const DevRequest& request, BaseAccount& account, const rapidjson::Value& table,
                      double nowSeconds) {
    const long long clientJid = request.form.getInt("clientjid", -1);
    const long long gems = request.form.getInt("gemAmount", -1);
    // Looks up by client id alone. Jobs whose time was up have been settled before this point, so
    // finishing one of those ends in "no such job".
    auto it = std::find_if(account.jobs.begin(), account.jobs.end(),
                           [clientJid](const BaseJob& job) { return job.clientJid == clientJid; });
    if (it == account.jobs.end()) return failure(request, "no such job");
    // Bounding the amount by the gems the account holds also makes the later cast to int exact.
    if (gems < 0 || gems > account.gems) return failure(request, "bad gem amount");
    // The cheapest price within the window around the remaining time: the
    // greedy blocks make the price drop at their edges, so the lowest of the
    // window is what a fair game may have shown.
    const int remaining = static_cast<int>(std::max(0.0, it->endsAtSeconds() - nowSeconds));
    // With 21590 seconds left the exact price is 120 gems, but 21600 seconds lies inside the
    // window and costs 110, so 110 is enough. With 60 seconds or less left the window reaches 0
    // and the price is 0.
    int price = INT_MAX;
    for (int s = std::max(0, remaining - kGemPriceWindowSeconds); s <= remaining + kGemPriceWindowSeconds;
         ++s)
        price = std::min(price, gemsForSeconds(s));
    if (gems < price) return failure(request, "gem amount below the price");
    // The amount sent is charged, not the lowest price found, so a game that showed a higher price
    // pays what it showed.
    account.gems -= static_cast<int>(gems);
    // completeJob gets a copy, and the job is erased by its jid afterwards; leaving it in the list
    // would let the next settling raise the level a second time.
    const BaseJob job = *it;
    completeJob(account, table, job);
    eraseJob(account, job.jid);
    return successReply(true);
}

// Money or oil bought with gems: one gem per started 1000, the whole amount
// credited even above the storage, as the game credits it.
std::string buyMissing(const DevRequest& request, BaseAccount& account) {
    const long long amount = request.form.getInt("amount", -1);
    if (amount <= 0 || amount > INT_MAX) return failure(request, "bad amount");
    // Rounds up: 1 and 1000 cost one gem, 1001 costs two. With the amount held to INT_MAX above,
    // the gem count fits an int.
    const long long gems = (amount + 999) / 1000;
    if (gems > account.gems) return failure(request, "not enough gems");
    account.gems -= static_cast<int>(gems);
    // Both references follow the same test and must stay paired, or one resource would be credited
    // while the other's total grows.
    int& balance = request.m == "buyMissingOil" ? account.oil : account.money;
    long long& total = request.m == "buyMissingOil" ? account.totalOil : account.totalMoney;
    // The storage capacity is left out on purpose here, and only the int limit holds the balance;
    // a later addClamped will not lower it.
    balance = static_cast<int>(std::min<long long>(INT_MAX, balance + amount));
    total += amount;
    return successReply(true);
}

// A small business's takings: no more than it made since its last
// collection (at its rate, up to its limit), given to the player within the
// storage; a claim beyond that is refused. One unit of slack under the limit
// covers the game's clock running a tick ahead of the server's.
std::string releaseFunds(const DevRequest& request, BaseAccount& account, const rapidjson::Value& table,
                         double nowSeconds) {
    BaseBuilding* building = account.findBuilding(static_cast<int>(request.form.getInt("structureId", -1)));
    if (!building) return failure(request, "unknown structure");
    // The type sent must agree with the stored building, so a claim made for the wrong building is
    // refused before any amount is looked at.
    if (building->type != request.form.get("structureType"))
        return failure(request, "structureType does not match");
    const std::string resource = businessResource(building->type);
    if (resource.empty()) return failure(request, "not a small business");
    if (building->level < 1) return failure(request, "not built yet");
    const long long amount = request.form.getInt("fund", -1);
    if (amount < 0) return failure(request, "bad fund");
    const double rate = tableLevelNumber(table, building->type, building->level, "moneyRate");
    const double limit = tableLevelNumber(table, building->type, building->level, "moneyLimit");
    // Held at 0 when the production clock lies ahead of now, so that time never counts as negative
    // production.
    const double elapsed = std::max(0.0, nowSeconds - building->lastReleaseAtSeconds);
    if (static_cast<double>(amount) > std::min(limit, rate * elapsed + 1))
        return failure(request, "more than the business made");
    // Without the one unit of slack allowed in the check above. A claim that used the slack is
    // larger than this, and `kept` is then held at 0.
    const double made = std::min(limit, rate * elapsed);
    // What did not fit into the player's storage stays in the business, as
    // in the game: the production clock keeps the time that made it, so the
    // next collection and the home record's time since the last one count
    // it again.
    const double kept = std::max(0.0, made - static_cast<double>(amount));
    // At 2 per second with a limit of 500, 100 seconds make 200. Claiming 150 keeps 50, so the
    // clock is set 25 seconds back and the next count starts at 50. Time spent beyond the limit is
    // dropped, because `made` is already capped. A rate of 0 skips the division and restarts the
    // clock at now.
    building->lastReleaseAtSeconds = rate > 0 ? nowSeconds - kept / rate : nowSeconds;
    if (resource == "oil") {
        addClamped(account.oil, account.totalOil, static_cast<int>(amount), oilCapacity(account, table));
    } else {
        addClamped(account.money, account.totalMoney, static_cast<int>(amount),
                   moneyCapacity(account, table));
    }
    return successReply(true);
}

}  // namespace

// ---- accounts ---------------------------------------------------------------

std::string businessResource(const std::string& type) {
    if (type == "oil_pump") return "oil";
    if (type == "gasstation" || type == "circus" || type == "hotel" || type == "restaurant") return "fund";
    return std::string();
}

// The pointer leads into the vector and is good only until a building is added or removed. The
// other finders work the same way and also give null when nothing matches.
BaseBuilding* BaseAccount::findBuilding(int id) {
    for (BaseBuilding& building : buildings)
        if (building.id == id) return &building;
    return nullptr;
}

const BaseBuilding* BaseAccount::findBuilding(int id) const {
    for (const BaseBuilding& building : buildings)
        if (building.id == id) return &building;
    return nullptr;
}

BaseJob* BaseAccount::findJobByClientJid(int clientJid) {
    for (BaseJob& job : jobs)
        if (job.clientJid == clientJid) return &job;
    return nullptr;
}

const BaseBuilding* BaseAccount::office() const {
    for (const BaseBuilding& building : buildings)
        if (building.type == "office") return &building;
    return nullptr;
}

BaseUnit* BaseAccount::findUnit(int id) {
    for (BaseUnit& unit : units)
        if (unit.id == id) return &unit;
    return nullptr;
}

BaseWeapon* BaseAccount::findWeapon(int id) {
    for (BaseWeapon& weapon : weapons)
        if (weapon.id == id) return &weapon;
    return nullptr;
}

// Creates the account on first use, so callers that must not create one ask hasAccount first. A
// new base gets its ids from the account's own counters, which later buildings, weapons and
// soldiers continue.
BaseAccount& BaseBook::account(const std::string& user) {
    auto it = accounts.find(user);
    if (it != accounts.end()) return it->second;
    BaseAccount& fresh = accounts[user];
    BaseBuilding office;
    office.id = fresh.nextStructureId++;
    office.type = "office";
    office.level = 1;
    office.x = kStartOfficeTile;
    office.y = kStartOfficeTile;
    fresh.buildings.push_back(office);

    // The pistol is made before the soldier because the soldier carries it by id.
    BaseWeapon pistol;
    pistol.id = fresh.nextWeaponId++;
    pistol.type = "pistol";
    fresh.weapons.push_back(pistol);
    BaseUnit soldier;
    soldier.id = fresh.nextUnitId++;
    soldier.type = "male";
    soldier.title = kStartSoldierTitle;
    soldier.age = kStartSoldierAge;
    // If the units table could not be read this is 0, as for any missing table value.
    soldier.currentHealth = tableLevelValue(*packagedUnitTable(), soldier.type, soldier.level, "health");
    soldier.weapons.push_back(pistol.id);
    fresh.units.push_back(soldier);

    BaseMessage welcome;
    welcome.type = "system";
    welcome.title = "Welcome to the neighbourhood";
    welcome.msg = "Your office stands; build around it and hire your crew at the gym.";
    fresh.messages.push_back(welcome);
    return fresh;
}

bool BaseBook::hasAccount(const std::string& user) const {
    return accounts.count(user) != 0;
}

// ---- table ------------------------------------------------------------------

std::shared_ptr<const rapidjson::Document> parseStructureTable(const std::string& jsonText) {
    auto doc = std::make_shared<rapidjson::Document>();
    std::string problem;
    if (!eng::parseJson(*doc, jsonText, &problem)) {
        eng::Log::error(kTag, "structure table is not JSON: " + problem);
        return nullptr;
    }
    if (!doc->IsObject()) {
        eng::Log::error(kTag, "structure table is not a JSON object");
        return nullptr;
    }
    return doc;
}

const std::string& packagedText(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, std::string> texts;
    // The lock covers the file read too, so each file is read once even when several threads ask
    // together. The returned reference outlives the lock: map nodes do not move, and no entry is
    // ever removed or changed.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(file);
    if (it != texts.end()) return it->second;
    const std::string path = std::string(DV_RESOURCE_DIR) + "/" + file;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in) eng::Log::error(kTag, "cannot read the packaged file " + path);
    // A file that could not be read is kept as well, with whatever text was read, so it is not
    // tried again while the process runs.
    return texts.emplace(file, text.str()).first->second;
}

namespace {

// A packaged table as a document; an empty object when it cannot be read.
std::shared_ptr<const rapidjson::Document> packagedTable(const std::string& file) {
    std::shared_ptr<const rapidjson::Document> table = parseStructureTable(packagedText(file));
    if (table) return table;
    auto empty = std::make_shared<rapidjson::Document>();
    empty->SetObject();
    return empty;
}

}  // namespace

std::shared_ptr<const rapidjson::Document> packagedStructureTable() {
    static std::once_flag once;
    static std::shared_ptr<const rapidjson::Document> table;
    // Parsed on the first call and then shared as a const document. An empty table after a failed
    // read is kept in the same way.
    std::call_once(once, [] { table = packagedTable("json/structures.j"); });
    return table;
}

std::shared_ptr<const rapidjson::Document> packagedUnitTable() {
    static std::once_flag once;
    static std::shared_ptr<const rapidjson::Document> table;
    std::call_once(once, [] { table = packagedTable("json/units.j"); });
    return table;
}

int playerLevelForExperience(int experience) {
    // The game's table: 0, 20, 50, 120, 250, 400, 650, 950, 1300, then each
    // step 100 x (index - 4) above the last, up to index 40.
    static const std::vector<int> thresholds = [] {
        std::vector<int> t = {0, 20, 50, 120, 250, 400, 650, 950, 1300};
        for (int i = 9; i <= 40; ++i) t.push_back(t.back() + 100 * (i - 4));
        return t;
    }();
    // The level is the index of the first threshold still above the experience: 0 to 19 give 1, 20
    // to 49 give 2. The lower bound of 1 covers negative input, and anything past the last
    // threshold stays at 40.
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        if (experience < thresholds[i]) return std::max(1, static_cast<int>(i));
    return static_cast<int>(thresholds.size()) - 1;
}

std::pair<int, int> footprintOf(const std::string& type) {
    static const std::map<std::string, std::pair<int, int>> sizes = {
        {"office", {6, 6}},         {"weaponry", {5, 5}},   {"bank", {4, 4}},        {"oil_storage", {4, 4}},
        {"weapon_storage", {4, 4}}, {"gym", {4, 4}},        {"hospital", {4, 4}},    {"cafe", {4, 4}},
        {"hotel", {4, 4}},          {"restaurant", {4, 4}}, {"circus", {3, 3}},      {"gasstation", {3, 3}},
        {"oil_pump", {3, 3}},       {"turret", {3, 3}},     {"watch_tower", {3, 3}}, {"canon", {3, 3}},
        {"rocketLauncher", {3, 3}}, {"electro", {3, 3}},    {"barrel", {2, 2}},      {"dynamite", {2, 2}},
        {"road", {2, 2}},           {"fountain", {2, 2}},   {"tree1", {2, 2}},       {"tree2", {2, 2}},
        {"monument_ww2", {3, 2}},   {"bridge", {1, 1}},
    };
    // A type not listed counts as 3 x 3. The first number is the width along x and the second the
    // height along y, which matters for the 3 x 2 monument.
    const auto it = sizes.find(type);
    return it == sizes.end() ? std::pair<int, int>(3, 3) : it->second;
}

int gemsForSeconds(int seconds) {
    // Takes the largest blocks first and rounds only the rest up to started three minutes. 100000
    // seconds are 1 day, 3 hours and 2800 seconds, so 400 + 60 + 16 = 476 gems. The price is not
    // steady: 21599 seconds cost 120 and 21600 cost 110, which finishJob allows for.
    if (seconds <= 0) return 0;
    float rest = static_cast<float>(seconds);
    const int days = static_cast<int>(std::floor(rest / 86400.0f));
    rest -= 86400.0f * static_cast<float>(days);
    const int quarters = static_cast<int>(std::floor(rest / 21600.0f));
    rest -= 21600.0f * static_cast<float>(quarters);
    const int hours = static_cast<int>(std::floor(rest / 3600.0f));
    rest -= 3600.0f * static_cast<float>(hours);
    const int threeMinutes = static_cast<int>(std::ceil(rest / 180.0f));
    return 400 * days + 110 * quarters + 20 * hours + threeMinutes;
}

bool fitsOnMap(const BaseAccount& account, const std::string& type, int x, int y, int ignoredId) {
    constexpr int kGrid = 42;
    const auto [w, h] = footprintOf(type);
    // On the grid, and off its first row and column, as the game's grid
    // places buildings.
    if (x < 1 || y < 1 || x + w > kGrid || y + h > kGrid) return false;
    for (const BaseBuilding& other : account.buildings) {
        // A building being moved must not collide with its own old place, or a shift by one tile
        // would be refused.
        if (other.id == ignoredId) continue;
        const auto [ow, oh] = footprintOf(other.type);
        const int ox = static_cast<int>(other.x);
        const int oy = static_cast<int>(other.y);
        // Strict comparisons let buildings touch. The 6 x 6 office at 18 covers tiles 18 to 23, so
        // a neighbour may start at 24, and one 3 wide may start at 15.
        if (x < ox + ow && ox < x + w && y < oy + oh && oy < y + h) return false;
    }
    return true;
}

const rapidjson::Value& tableMember(const rapidjson::Value& object, const char* name) {
    return member(object, name);
}

int tableLevelValue(const rapidjson::Value& table, const std::string& type, int level, const char* key) {
    return asInt(member(levelEntry(table, type, level), key));
}

int tableMaxLevel(const rapidjson::Value& table, const std::string& type) {
    return asInt(member(member(table, type.c_str()), "maxLevel"));
}

// Adds up the storage of all buildings at their present levels, so a storage being upgraded counts
// with its old level until the job completes. Buildings without the field add 0.
int moneyCapacity(const BaseAccount& account, const rapidjson::Value& table) {
    long long sum = 0;
    for (const BaseBuilding& b : account.buildings)
        sum += tableLevelValue(table, b.type, b.level, "fundStorage");
    return static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

int oilCapacity(const BaseAccount& account, const rapidjson::Value& table) {
    long long sum = 0;
    for (const BaseBuilding& b : account.buildings)
        sum += tableLevelValue(table, b.type, b.level, "oilStorage");
    return static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

void settleJobs(BaseAccount& account, const rapidjson::Value& table, double nowSeconds) {
    // In start order, so that the level a building reaches never depends on
    // how the list happens to be kept.
    std::vector<BaseJob> due;
    // Due jobs are copied out first because eraseJob changes account.jobs, which must not happen
    // while it is being walked. The grace lets a job count as ended relative to a slightly shifted
    // clock.
    for (const BaseJob& job : account.jobs)
        if (job.endsAtSeconds() <= nowSeconds + kSettleGraceSeconds) due.push_back(job);
    for (const BaseJob& job : due) {
        completeJob(account, table, job);
        eraseJob(account, job.jid);
    }
    // Healings come after the jobs, so they see the levels just reached.
    settleHealings(account, table, nowSeconds);
}

std::string answerBaseRequest(BaseBook& book, const DevRequest& request, double nowSeconds) {
    const std::shared_ptr<const rapidjson::Document> table = tableOf(book);
    BaseAccount& account = book.account(user(request));
    // Must run before any handler: the checks for a running job, the costs and the capacities all
    // assume that ended jobs are gone and their levels applied. The same `nowSeconds` is passed
    // on, so settling and handling agree on the time.
    settleJobs(account, *table, nowSeconds);
    if (request.ns == "StructureManager" && request.m == "execCommandOnStructure") {
        const std::string op = request.form.get("op");
        if (op == "buildStructure") return buildStructure(request, account, *table, nowSeconds);
        if (op == "changeLocation") return changeLocation(request, account);
        if (op == "releaseFunds") return releaseFunds(request, account, *table, nowSeconds);
        if (isArmyOp(op)) return answerArmyRequest(account, *table, request, nowSeconds);
        return failure(request, "unknown op");
    }
    if (request.ns == "StructureManager" && request.m == "upgradeStructure")
        return upgradeStructure(request, account, *table, nowSeconds);
    if (request.ns == "JobManager" && request.m == "cancelJob") return cancelJob(request, account, *table);
    if (request.ns == "JobManager" && request.m == "finishJob")
        return finishJob(request, account, *table, nowSeconds);
    if (request.ns == "UserManager" && (request.m == "buyMissingAmount" || request.m == "buyMissingOil"))
        return buyMissing(request, account);
    if ((request.ns == "UnitManager" && request.m == "upgradeUnit") ||
        (request.ns == "WeaponManager" && request.m == "assignWeaponToUnit"))
        return answerArmyRequest(account, *table, request, nowSeconds);
    return failure(request, "not a base request");
}

rapidjson::Document basePingReply(BaseBook& book, const std::string& user, double nowSeconds) {
    rapidjson::Document reply = emptyPingReply();
    // Asked before account(), which would otherwise create a base for a player who only pings.
    if (!book.hasAccount(user)) return reply;
    BaseAccount& account = book.account(user);
    settleJobs(account, *tableOf(book), nowSeconds);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("fund", account.money, allocator);
    reply.AddMember("oil", account.oil, allocator);
    return reply;
}

void installBaseRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // The lock is held until the answer is complete, so checking and charging cannot mix with
        // another request. The same handler serves all the routes below and sorts them out in
        // answerBaseRequest, so a new route needs a branch there as well, or it is refused.
        auto state = s.lockState();
        return answerBaseRequest(state.get<BaseBook>(), request, eng::Clock::nowSecondsPrecise());
    });
    server.route("StructureManager", "execCommandOnStructure", handler);
    server.route("StructureManager", "upgradeStructure", handler);
    server.route("JobManager", "cancelJob", handler);
    server.route("JobManager", "finishJob", handler);
    server.route("UserManager", "buyMissingAmount", handler);
    server.route("UserManager", "buyMissingOil", handler);
    server.route("UnitManager", "upgradeUnit", handler);
    server.route("WeaponManager", "assignWeaponToUnit", handler);
    // The ping reports the money and oil of an account this area keeps; an
    // account it has never seen gets no amounts at all, which the game reads
    // as "unknown", never as 0.
    server.route("ping", requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     return jsonText(basePingReply(state.get<BaseBook>(), user(request),
                                                   eng::Clock::nowSecondsPrecise()));
                 }));
}

}  // namespace devserver
