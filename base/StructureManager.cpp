#include "base/StructureManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <set>
#include <utility>

#include "base/Building.h"
#include "base/GameDataTable.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/ReplyCheck.h"
#include "base/UpgradeLookup.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/LocalNotification.h"
#include "engine/Log.h"
#include "engine/Ref.h"

rapidjson::Document StructureManager::structuresInfo;
std::vector<Building*> StructureManager::buildings;
bool StructureManager::fallbackFailed_ = false;

namespace {

constexpr const char* kTag = "StructureManager";

const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

// The job of `clientJid` that still runs on `building`, or none. Client ids
// are not unique among all jobs (healing jobs all carry server id 1), so the target
// decides too.
Job* runningJobOf(Building* building, int clientJid) {
    for (Job* job : JobManager::jobs)
        if (job->clientJid == clientJid && job->target == building) return job;
    return nullptr;
}

// Tests the oil and pays it under the oil lock, with OilChanged raised inside
// it. When the oil is short the buy-missing-oil offer gets the gap and the
// retry, after the lock is released (its listener opens a window and may run
// the retry at once).
bool payOil(int cost, const EventManager::RetryCallback& retry) {
    if (cost < 0) {
        // A price below 0 would pay the player for building.
        eng::Log::error(kTag, "a negative oil price in the building table; it counts as 0");
        cost = 0;
    }
    int missing = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(OilManager::oilMutex);
        if (OilManager::oil < cost)
            missing = cost - OilManager::oil;
        else
            OilManager::oil -= cost;
    }
    // Listeners run once the lock is released.
    if (missing == 0) {
        EventManager::Raise(EventManager::OilChanged, new Int2Arg(OilManager::oil, OilManager::totalStorage));
        return true;
    }
    EventManager::onBuyMissingOil(missing, retry);
    return false;
}

std::string officeIdText() {
    Building* office = StructureManager::getOffice();
    if (!office) {
        // Every home has an office; without one the server refuses the
        // request and the consistency path reloads the home.
        eng::Log::error(kTag, "no office: the request names structure -1");
        return "-1";
    }
    return HHelper::toString(office->getId());
}

}  // namespace

// ---- Table -------------------------------------------------------------------

rapidjson::Document& StructureManager::getStructuresInfo() {
    GameDataTable::loadPackaged(structuresInfo, fallbackFailed_, kPackagedTableFile, "building table", kTag);
    return structuresInfo;
}

const rapidjson::Value& StructureManager::getStructureInfo(const std::string& type) {
    const rapidjson::Document& table = getStructuresInfo();
    const auto it = table.FindMember(type.c_str());
    if (it != table.MemberEnd()) return it->value;
    // Once per type: kinds read their entry every frame.
    static std::set<std::string> reported;
    if (reported.insert(type).second)
        eng::Log::error(kTag, "no entry in the building table for \"" + eng::Log::outside(type) + "\"");
    return nullValue();
}

bool StructureManager::setStructuresInfoText(const std::string& jsonText) {
    return GameDataTable::takeText(structuresInfo, fallbackFailed_, jsonText, "building table", kTag);
}

const rapidjson::Value& StructureManager::getLevelInfo(const std::string& type, int level) {
    const rapidjson::Value* entry = UpgradeLookup::levelEntry(&getStructureInfo(type), level);
    return entry ? *entry : nullValue();
}

int StructureManager::getLevelValue(const std::string& type, int level, const char* key) {
    return UpgradeLookup::intAt(&getStructureInfo(type), level, key);
}

const rapidjson::Document& StructureManager::packagedTable() {
    // Read once, whatever table the home record brought.
    static rapidjson::Document table;
    static bool standIn = false;
    GameDataTable::loadPackaged(table, standIn, kPackagedTableFile, "building table", kTag);
    return table;
}

int StructureManager::getCapacityValue(const std::string& type, int level, const char* key) {
    const rapidjson::Value* entry = UpgradeLookup::levelEntry(&getStructureInfo(type), level);
    if (entry && entry->IsObject()) {
        const auto it = entry->FindMember(key);
        if (it != entry->MemberEnd() && it->value.IsNumber())
            return UpgradeLookup::intAt(&getStructureInfo(type), level, key);
    }
    static std::set<std::string> reported;
    const std::string what = type + " level " + std::to_string(level) + " \"" + key + "\"";
    if (reported.insert(what).second)
        eng::Log::error(kTag, "the building table has no " + what + "; the packaged value serves");
    const rapidjson::Document& packaged = packagedTable();
    const auto typeEntry = packaged.FindMember(type.c_str());
    if (typeEntry == packaged.MemberEnd()) return 0;
    return UpgradeLookup::intAt(&typeEntry->value, level, key);
}

int StructureManager::getMaxLevel(const std::string& type) {
    const rapidjson::Value& entry = getStructureInfo(type);
    if (!entry.IsObject()) return 0;
    const auto it = entry.FindMember("maxLevel");
    if (it == entry.MemberEnd() || !it->value.IsNumber()) return 0;
    return UpgradeLookup::clampedInt(it->value);
}

// ---- Lookups -----------------------------------------------------------------

Building* StructureManager::getBuildingById(int id) {
    for (Building* building : buildings)
        if (building->getId() == id) return building;
    return nullptr;
}

std::vector<Building*> StructureManager::getBuildingsByType(const std::string& type) {
    std::vector<Building*> found;
    for (Building* building : buildings)
        if (building->type == type) found.push_back(building);
    return found;
}

namespace {
Building* firstOfType(const char* type) {
    for (Building* building : StructureManager::buildings)
        if (building->type == type) return building;
    return nullptr;
}
}  // namespace

Building* StructureManager::getOffice() {
    return firstOfType("office");
}
Building* StructureManager::getGym() {
    return firstOfType("gym");
}
Building* StructureManager::getWeaponry() {
    return firstOfType("weaponry");
}

void StructureManager::forgetBuilding(Building* building) {
    buildings.erase(std::remove(buildings.begin(), buildings.end(), building), buildings.end());
}

bool StructureManager::readIdMember(const rapidjson::Value& reply, const char* name, int& out) {
    if (!reply.IsObject()) return false;
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd()) return false;
    const rapidjson::Value& value = it->value;
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    if (!value.IsString()) return false;
    const std::string text = value.GetString();
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
    const int parsed = HHelper::stoi(text);
    // stoi holds an overflow at the limit; an id that large is not an id.
    if (parsed == INT_MAX || parsed == INT_MIN) return false;
    out = parsed;
    return true;
}

// ---- Rules -------------------------------------------------------------------

bool StructureManager::isUserAllowedToBuildStructure(Building*, bool showMessage) {
    // A copy, read without the lock: the tick and the rules run on the same
    // thread, and the list may change under a listener of the message.
    const std::vector<Job*> jobs = JobManager::jobs;
    const auto running = std::count_if(jobs.begin(), jobs.end(), [](const Job* job) {
        // A job at or below 0 only waits for its completion tick.
        return job->remainingSeconds > 0 && job->target && job->target->isBuilding();
    });
    if (running == 0) return true;
    if (showMessage) EventManager::showError(Lang::getString("just_can_build_upgrade_one_building"));
    return false;
}

bool StructureManager::buildStructure(Building* building) {
    if (!building) return false;
    if (!isUserAllowedToBuildStructure(building, true)) return false;
    const int cost = OilManager::getCostForStructureUpgrade(&getStructureInfo(building->type), 1);
    const eng::WeakRef<Building> weak(building);
    const auto retry = [weak] {
        if (Building* again = weak.get()) buildStructure(again);
    };
    if (!payOil(cost, retry)) return false;
    return _buildStructureForce(building, cost);
}

bool StructureManager::_buildStructureForce(Building* building, int /*cost*/) {
    Building* office = getOffice();
    building->onBuildStarted();

    const int seconds = UpgradeLookup::intAt(&getStructureInfo(building->type), 1, "time");
    const int clientJid = JobManager::getNewJid();
    const eng::WeakRef<Building> weak(building);
    Job* job = new Job(
        clientJid, building, static_cast<float>(seconds), static_cast<float>(seconds), Job::emptyData(),
        "StructureManager::buildStructureFinalize",
        [weak] {
            if (Building* target = weak.get()) target->onBuildComplete();
        },
        [weak] {
            // The hook also takes the building out of `buildings`: it never
            // came to be, and the shop must not count it.
            if (Building* target = weak.get()) target->onBuildCancelled();
        });
    job->parent = office;
    JobManager::addJob(job);
    building->setJob(job);

    // A retried build (after buying the missing oil) must not list it twice.
    if (std::find(buildings.begin(), buildings.end(), building) == buildings.end())
        buildings.push_back(building);

    LocalNotification::show(Lang::getString("build_completed"), seconds, clientJid);

    const eng::Vec2 tile = building->getLocation();
    const std::string request = "ns=StructureManager&m=execCommandOnStructure&op=buildStructure&clientjid=" +
                                HHelper::toString(clientJid) +
                                "&structureType=" + HHelper::urlEncode(building->type) +
                                "&structureId=" + officeIdText() + "&x=" + HHelper::toString(tile.x) +
                                "&y=" + HHelper::toString(tile.y);
    Comm::get(request, [weak, clientJid](rapidjson::Document* reply) {
        if (!replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        int jid = 0;
        int structureId = 0;
        const bool hasJid = readIdMember(*reply, "jid", jid);
        const bool hasId = readIdMember(*reply, "structureid", structureId);
        if (!hasJid || !hasId) {
            // Without its server id the building can never be moved or
            // upgraded: only a reload from the server mends that.
            eng::Log::error(kTag, "the build reply carries no usable \"jid\" or \"structureid\"");
            EventManager::onConsistencyFailed();
            return;
        }
        Building* target = weak.get();
        if (!target) return;
        // Only into the build job itself, while it runs: a short build may
        // have ended (and an upgrade begun) before the reply came.
        if (Job* job = runningJobOf(target, clientJid)) job->jid = static_cast<unsigned>(jid);
        target->setId(structureId);
    });
    return true;
}

bool StructureManager::upgradeStructure(Building* building) {
    if (!building) return false;
    if (!isUserAllowedToBuildStructure(building, true)) return false;
    const rapidjson::Value& entry = getStructureInfo(building->type);
    if (building->level >= getMaxLevel(building->type)) {
        EventManager::showError(Lang::getString("building_upgrade_to_latest_level"));
        return false;
    }
    const int next = building->level + 1;
    if (building->type == "office") {
        const int required = UpgradeLookup::intAt(&entry, next, "experience_required");
        if (UserManager::Level < required) {
            EventManager::showError(HHelper::ReplaceStringPieceBy(Lang::getString("experience_required"),
                                                                  "%XXX%", HHelper::toString(required)));
            EventManager::Raise(EventManager::MagnifyLevel);
            return false;
        }
    }
    // The office is held to this too: its next level needs the office level
    // the table names, which it always has.
    const Building* office = getOffice();
    const int officeLevel = office ? office->level : 0;
    const int requiredOffice = UpgradeLookup::intAt(&entry, next, "office_level");
    if (officeLevel < requiredOffice) {
        EventManager::showError(HHelper::ReplaceStringPieceBy(Lang::getString("office_level_x_required"),
                                                              "%XXX%", HHelper::toString(requiredOffice)));
        return false;
    }
    const int cost = OilManager::getCostForStructureUpgrade(&entry, next);
    const eng::WeakRef<Building> weak(building);
    const auto retry = [weak] {
        if (Building* again = weak.get()) upgradeStructure(again);
    };
    if (!payOil(cost, retry)) return false;
    return _upgradeStructureForce(building, cost);
}

bool StructureManager::_upgradeStructureForce(Building* building, int /*cost*/) {
    Building* office = getOffice();
    const int seconds = UpgradeLookup::intAt(&getStructureInfo(building->type), building->level + 1, "time");
    const int clientJid = JobManager::getNewJid();
    const eng::WeakRef<Building> weak(building);
    Job* job = new Job(
        clientJid, building, static_cast<float>(seconds), static_cast<float>(seconds), Job::emptyData(),
        "StructureManager::upgradeStructure",
        [weak] {
            if (Building* target = weak.get()) target->onUpgradeComplete();
        },
        [weak] {
            if (Building* target = weak.get()) target->onUpgradeCancelled();
        });
    job->parent = office;
    JobManager::addJob(job);
    building->setJob(job);

    LocalNotification::show(Lang::getString("upgrade_completed"), seconds, clientJid);

    const std::string request =
        "ns=StructureManager&m=upgradeStructure&clientjid=" + HHelper::toString(clientJid) +
        "&structureId=" + HHelper::toString(building->getId());
    Comm::get(request, [weak, clientJid](rapidjson::Document* reply) {
        if (!replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        int jid = 0;
        if (!readIdMember(*reply, "jid", jid)) {
            eng::Log::error(kTag, "the upgrade reply carries no usable \"jid\"");
            EventManager::onConsistencyFailed();
            return;
        }
        // The job may have ended (completed with gems, cancelled) before the
        // reply came; a job that is gone is never written to.
        Building* target = weak.get();
        if (!target) return;
        if (Job* running = runningJobOf(target, clientJid)) running->jid = static_cast<unsigned>(jid);
    });
    return true;
}

// ---- Life cycle ----------------------------------------------------------------

void StructureManager::cleanUp() {
    buildings.clear();
}

void StructureManager::releaseStructuresInfo() {
    rapidjson::Document().Swap(structuresInfo);
    fallbackFailed_ = false;
}

void StructureManager::reset() {
    buildings.clear();
    releaseStructuresInfo();
}
