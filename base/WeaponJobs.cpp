// Building weapons at the weaponry: one job at a time, paid in money and
// reported to the server.

#include <string>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/ReplyCheck.h"
#include "base/StructureManager.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"

// Goes through the weaponry's active jobs and refuses at the first one whose target is a Weapon;
// jobs with another kind of target do not block. The error is shown here, so a caller only has to
// stop.
bool WeaponManager::isUserAllowedToBuildWeapon(Weapon*) {
    Building* weaponry = StructureManager::getWeaponry();
    for (const Job* job : JobManager::getActiveJobsByStructure(weaponry)) {
        if (job->parent == weaponry && dynamic_cast<const Weapon*>(job->target)) {
            EventManager::showError(Lang::getString("just_one_weapon_can_build_upgrade"));
            return false;
        }
    }
    return true;
}

bool WeaponManager::buildWeapon(Weapon* weapon, Building* weaponry, std::function<void(bool built)> done) {
    if (!weapon || !weaponry) return false;
    if (!isUserAllowedToBuildWeapon(weapon)) return false;
    const int cost = getLevelValue(weapon->type, 1, "cost");
    // The player may answer the money offer after this call has returned, so the offer holds the
    // weapon by a strong reference. The building is held weakly: if it is gone by then, nothing is
    // built and done does not run.
    const eng::RefPtr<Weapon> keep(weapon);
    const eng::WeakRef<Building> host(weaponry);
    if (!FundManager::deductMoney(cost)) {
        // With a price of 500 and funds of 300 the offer is for 200. Accepting it runs the whole
        // function again, one-build rule included, because another weapon job may have started
        // meanwhile. The false below therefore means "not started yet" in this case.
        EventManager::onBuyMissingMoney(cost - FundManager::funds, [keep, host, done] {
            if (Building* weaponry = host.get()) buildWeapon(keep.get(), weaponry, done);
        });
        return false;
    }

    const float seconds = static_cast<float>(getLevelValue(weapon->type, 1, "time"));
    const int clientJid = JobManager::getNewJid();
    // The job holds the weapon until it ends: it is in no list while built.
    Job* job = new Job(
        clientJid, weapon, seconds, seconds, Job::emptyData(), "WeaponManager::buildWeaponFinalize",
        [keep, done] {
            keep->onBuildComplete();
            if (done) done(true);
        },
        [keep, done] {
            // Half the price comes back and there is no weapon: the build
            // never happened, so the done function must not hand it out.
            keep->onBuildCancelled();
            if (done) done(false);
        });
    job->parent = weaponry;
    JobManager::addJob(job);
    weaponry->setJob(job);
    weaponry->hideConstruction();

    Building* hostWeaponry = StructureManager::getWeaponry();
    const std::string request =
        "ns=StructureManager&m=execCommandOnStructure&op=buildWeapon&clientjid=" + std::to_string(clientJid) +
        "&weaponType=" + HHelper::urlEncode(weapon->type) +
        "&structureId=" + std::to_string(hostWeaponry ? hostWeaponry->getId() : 0);
    // Weak, so that a request still under way does not keep a cancelled weapon alive.
    const eng::WeakRef<Weapon> weak(weapon);
    Comm::get(request, [weak, clientJid](rapidjson::Document* reply) {
        if (!replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        int jid = 0;
        int weaponId = 0;
        // Both ids are read before either is stored, so a reply with only one of them changes
        // neither the job nor the weapon.
        if (!StructureManager::readIdMember(*reply, "jid", jid) ||
            !StructureManager::readIdMember(*reply, "weaponid", weaponId)) {
            EventManager::onConsistencyFailed();
            return;
        }
        Weapon* built = weak.get();
        if (!built) return;
        Job* job = JobManager::getJobByClientJid(clientJid);
        // The job may have ended before the reply came. The weapon still takes its server id
        // below, since it may already be in the player's list.
        if (job && job->target == built) job->jid = static_cast<unsigned>(jid);
        built->setId(weaponId);
    });
    return true;
}
