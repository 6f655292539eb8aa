// Hiring soldiers at the office and training them at the gym: both are jobs
// that cost money, are reported to the server and end on their own.

#include <algorithm>
#include <string>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/KindLooks.h"
#include "base/ReplyCheck.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/LocalNotification.h"

namespace {

// The target has to be a unit: a job that works on the building itself has the building as its
// target and does not count.
bool isUnitJobAt(const Job* job, Building* host) {
    return job->parent == host && job->target && job->target->isUnit();
}

// Products in double precision, rounded, then held as floats again.
float roundedFactor(const rapidjson::Value& reply, const char* key, const rapidjson::Value& level,
                    const char* factorKey) {
    // The reply must be a JSON object, since FindMember asserts on anything else. A missing factor
    // or table value counts as 0 and makes the result 0.
    const auto it = reply.FindMember(key);
    const double value = it != reply.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
    const rapidjson::Value& factor = KindLooks::member(level, factorKey);
    const double times = factor.IsNumber() ? factor.GetDouble() : 0;
    // A reply factor of 1.2 with a table value of 200 gives 240.
    return static_cast<float>(HHelper::round(static_cast<float>(value * times)));
}

// The reply may come after the job ended (a short hire) or after another
// job took the same host: only the job itself takes the server's id.
Job* runningJob(int clientJid, IGameObj* target) {
    Job* job = JobManager::getJobByClientJid(clientJid);
    return job && job->target == target ? job : nullptr;
}

// A trained soldier is as strong as the table's health of its new level
// times its own factor, as the factory and the home record make it; the
// factor is what its total health was over the old level's.
void growHealth(Unit* unit) {
    // Expects the unit's level to be raised already: the entry one below is the old level. With
    // table health 100 then 150, a soldier of 120 has factor 1.2 and grows to 180.
    const rapidjson::Value& upgrades = KindLooks::member(UnitManager::getUnitInfo(unit->type), "upgrades");
    const rapidjson::Value& before = KindLooks::member(upgrades, std::to_string(unit->level - 1).c_str());
    const rapidjson::Value& after = KindLooks::member(upgrades, std::to_string(unit->level).c_str());
    const rapidjson::Value& oldHealth = KindLooks::member(before, "health");
    const rapidjson::Value& newHealth = KindLooks::member(after, "health");
    // Leaves the health as it is when either level has no number, and keeps the division below
    // from a zero divisor. A hire going from 0 to 1 stops here when the table has no "0" entry.
    if (!oldHealth.IsNumber() || !newHealth.IsNumber() || oldHealth.GetDouble() <= 0) return;
    const double factor = unit->GetTotalHealth() / oldHealth.GetDouble();
    // Has to be read before the setters below change the values it compares.
    const bool full = unit->GetCurrentHealth() >= unit->GetTotalHealth();
    const float total =
        static_cast<float>(HHelper::round(static_cast<float>(factor * newHealth.GetDouble())));
    // Wounds keep their size in points, not their share: 90 of 120 is 30 missing, so after growing
    // to 180 the soldier stands at 150.
    const float wounds = unit->GetTotalHealth() - unit->GetCurrentHealth();
    unit->SetTotalHealth(total);
    unit->SetCurrentHealth(full ? total : total - wounds);
}

}  // namespace

// Shows the message itself, so the caller only has to give up.
bool UnitManager::isUserAllowedToBuildUnit(Unit*) {
    Building* office = StructureManager::getOffice();
    for (const Job* job : JobManager::getActiveJobsByStructure(office)) {
        if (isUnitJobAt(job, office)) {
            EventManager::showError(Lang::getString("just_can_build_one_unit"));
            return false;
        }
    }
    return true;
}

// All refusals come before the money is taken; from there on the hire goes through. A refusal
// returns false without running done.
bool UnitManager::buildUnit(Unit* unit, Building* office, std::function<void()> done) {
    if (!unit || !office) return false;
    const rapidjson::Value& entry = getUnitInfo(unit->type);
    if (!isUserAllowedToBuildUnit(unit)) return false;
    // Priced as level 1, whatever level the unit object carries.
    const int cost = FundManager::getCostForUnitUpgrade(&entry, 1);
    if (!FundManager::deductMoney(cost)) {
        // The soldier is in no list yet, so this strong reference keeps it alive while the offer
        // is open. The office is held weakly and the retry is dropped if it has gone.
        const eng::RefPtr<Unit> keep(unit);
        const eng::WeakRef<Building> host(office);
        // Asks for the gap only: a cost of 500 with funds of 320 offers 180. The retry runs the
        // whole hire again, one-hire rule included, and takes done along.
        EventManager::onBuyMissingMoney(cost - FundManager::funds, [keep, host, done] {
            if (Building* office = host.get()) buildUnit(keep.get(), office, done);
        });
        // This call started no job, even if the offer later leads to a hire.
        return false;
    }

    const float seconds = static_cast<float>(JobManager::getTimeForUnitUpgrade(&entry, 1));
    const int clientJid = JobManager::getNewJid();
    // The job's callbacks hold the soldier weakly: when it is gone they skip it but still run
    // done.
    const eng::WeakRef<Unit> weak(unit);
    Job* job = new Job(
        clientJid, unit, seconds, seconds, Job::emptyData(), "UnitManager::buildUnitFinalize",
        [weak, done] {
            if (Unit* hired = weak.get()) {
                hired->onBuildComplete();
                // The server's soldier is at level 1 once hired; left at 0,
                // its first training would be priced as a hire here and as
                // level 2 there.
                if (hired->level < 1) {
                    hired->level = 1;
                    // Needs the level set first, because it takes the level below the current one
                    // as the old one.
                    growHealth(hired);
                }
            }
            if (done) done();
        },
        [weak, done] {
            if (Unit* hired = weak.get()) hired->onBuildCancelled();
            if (done) done();
        });
    // isUnitJobAt and isBeingHired both match on the parent; without it the running hire would not
    // be noticed at the office.
    job->parent = office;
    JobManager::addJob(job);
    office->setJob(job);
    office->hideConstruction();

    // The same unit could be passed twice, so both lists are checked first. `units` holds bare
    // pointers; the entry in hiredUnits is what keeps the soldier alive.
    if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
    if (std::none_of(hiredUnits.begin(), hiredUnits.end(),
                     [unit](const eng::RefPtr<eng::Ref>& held) { return held.get() == unit; }))
        hiredUnits.emplace_back(unit);

    LocalNotification::show(Lang::getString("unit_hired"), static_cast<int>(job->remainingSeconds),
                            clientJid);

    Building* headquarters = StructureManager::getOffice();
    const std::string request =
        "ns=StructureManager&m=execCommandOnStructure&op=buildUnit&clientjid=" + std::to_string(clientJid) +
        "&unitType=" + HHelper::urlEncode(unit->type) +
        "&structureId=" + std::to_string(headquarters ? headquarters->getId() : 0);
    const std::string type = unit->type;
    // By now the money is spent and the job runs. A failed reply undoes nothing here but hands
    // over to onConsistencyFailed.
    Comm::get(request, [weak, clientJid, type](rapidjson::Document* reply) {
        if (!replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        Unit* hired = weak.get();
        if (!hired) return;
        int jid = 0;
        int unitId = 0;
        if (!StructureManager::readIdMember(*reply, "jid", jid) ||
            !StructureManager::readIdMember(*reply, "unitid", unitId)) {
            // Without its id the soldier can never be armed or trained.
            EventManager::onConsistencyFailed();
            return;
        }
        // Only a job still running takes the server's number; the id, name and stats below are set
        // even when a short hire has already ended.
        if (Job* job = runningJob(clientJid, hired)) job->jid = static_cast<unsigned>(jid);
        hired->setId(unitId);
        const auto name = reply->FindMember("name");
        if (name != reply->MemberEnd() && name->value.IsString()) hired->title = name->value.GetString();
        // Always the level-1 values, since the reply can come while the soldier's own level is
        // still 0.
        const rapidjson::Value& level1 =
            KindLooks::member(KindLooks::member(getUnitInfo(type), "upgrades"), "1");
        hired->setSoldierStats(roundedFactor(*reply, "health", level1, "health"),
                               roundedFactor(*reply, "shootingAccuracy", level1, "shooting_accuracy"));
        hired->speed = roundedFactor(*reply, "speed", level1, "speed");
    });
    return true;
}

// Two signs are checked because either can end first: a short hire may finish before the reply
// brings the id, and the id may arrive long before the job ends.
bool UnitManager::isBeingHired(Unit* unit) {
    if (!unit) return false;
    if (unit->getId() == -1) return true;
    for (const Job* job : JobManager::jobs)
        if (job->target == unit && job->parent == StructureManager::getOffice()) return true;
    return false;
}

bool UnitManager::isUserAllowedToUpgradeUnit(Unit*) {
    Building* gym = StructureManager::getGym();
    const std::vector<Job*> jobs = JobManager::getActiveJobsByStructure(gym);
    // Tested before the gym's own job, so this message wins when both apply.
    if (std::any_of(jobs.begin(), jobs.end(), [gym](const Job* job) { return isUnitJobAt(job, gym); })) {
        EventManager::showError(Lang::getString("just_can_upgrade_one_unit"));
        return false;
    }
    if (std::any_of(jobs.begin(), jobs.end(), [gym](const Job* job) { return job->target == gym; })) {
        EventManager::showError(Lang::getString("unit_cant_update_gym_update"));
        return false;
    }
    return true;
}

// The gym has to exist before its jobs and level are looked at, and the money comes last, so
// nothing can refuse once it is taken.
bool UnitManager::upgradeUnit(Unit* unit) {
    if (!unit) return false;
    const rapidjson::Value& entry = getUnitInfo(unit->type);
    Building* gym = StructureManager::getGym();
    if (!gym) {
        EventManager::showError(Lang::getString("should_build_gym"));
        return false;
    }
    // Its id comes with the hire's reply and the server trains only a
    // soldier it has finished hiring.
    if (isBeingHired(unit)) {
        EventManager::showError(Lang::getString("unit_still_hiring"));
        return false;
    }
    if (!isUserAllowedToUpgradeUnit(unit)) return false;
    // A type missing from the table has maximum 0, so its soldiers are refused here as well.
    if (unit->level >= getMaxLevel(unit->type)) {
        EventManager::showError(Lang::getString("unit_latest_level"));
        return false;
    }
    // A level 2 soldier reads the "3" entry for the needed level, the price and the time.
    const int next = unit->level + 1;
    const std::string nextKey = std::to_string(next);
    const int need = KindLooks::intMember(
        KindLooks::member(KindLooks::member(entry, "upgrades"), nextKey.c_str()), "office_level");
    // The table's "office_level" is held against the gym's level; an equal level is enough.
    if (gym->level < need) {
        EventManager::showError(HHelper::ReplaceStringPieceBy(Lang::getString("gym_level_x_required"),
                                                              "%XXX%", std::to_string(need)));
        return false;
    }
    const int cost = FundManager::getCostForUnitUpgrade(&entry, next);
    if (!FundManager::deductMoney(cost)) {
        // Only the soldier is kept for the retry; the gym is looked up afresh there and all checks
        // run again.
        const eng::RefPtr<Unit> keep(unit);
        EventManager::onBuyMissingMoney(cost - FundManager::funds, [keep] { upgradeUnit(keep.get()); });
        return false;
    }

    const float seconds = static_cast<float>(JobManager::getTimeForUnitUpgrade(&entry, next));
    const int clientJid = JobManager::getNewJid();
    const eng::WeakRef<Unit> weak(unit);
    const eng::WeakRef<Building> weakGym(gym);
    Job* job = new Job(
        clientJid, unit, seconds, seconds, Job::emptyData(), "UnitManager::upgradeStatic",
        [weak, weakGym] {
            if (Unit* trained = weak.get()) {
                // Comes before growHealth, which reads the unit's level as the new one.
                trained->onUpgradeComplete();
                growHealth(trained);
            }
            // Done even when the soldier is gone, or the gym would stay marked as under
            // construction.
            if (Building* host = weakGym.get()) host->setUnderConstruction(false);
        },
        [weak, weakGym] {
            if (Unit* trained = weak.get()) trained->onUpgradeCancelled();
            if (Building* host = weakGym.get()) host->setUnderConstruction(false);
        });
    job->parent = gym;
    JobManager::addJob(job);
    gym->setJob(job);
    // Unlike a hire, the job is set on the soldier too: the management page reads it there to show
    // the training stamp in place of the upgrade button.
    unit->setJob(job);
    gym->hideConstruction();

    LocalNotification::show(Lang::getString("unit_upgraded"), static_cast<int>(job->remainingSeconds),
                            clientJid);
    const std::string request = "ns=UnitManager&m=upgradeUnit&clientjid=" + std::to_string(clientJid) +
                                "&unitId=" + std::to_string(unit->getId());
    Comm::get(request, [weak, clientJid](rapidjson::Document* reply) {
        if (!replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        int jid = 0;
        // The training goes on without a server number when the reply has none; unlike a hire,
        // nothing else depends on this reply.
        if (!StructureManager::readIdMember(*reply, "jid", jid)) return;
        if (Job* job = runningJob(clientJid, weak.get())) job->jid = static_cast<unsigned>(jid);
    });
    return true;
}
