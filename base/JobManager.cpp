/*
 * Keeps the list of running jobs, counts them down and ends them. A job enters through addJob and
 * leaves through tick when its time is up, through cancelJob, or through removeJob; tick and
 * cancelJob run the job's action first, then raise the finish event, and retire it last. The gem
 * finish does not end a job itself but makes it due for tick. Confirmation windows hold weak
 * references and look again when they are answered. The list owns one reference to each job, given
 * up when the job is taken out.
 */
#include "base/JobManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/Office.h"
#include "base/UpgradeLookup.h"
#include "base/Weaponry.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IGameObj.h"
#include "core/Lang.h"
#include "core/LocalNotification.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace {
constexpr const char* kTag = "JobManager";

int wholeSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (seconds <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(seconds);
}

// The whole-second value a job's label shows: the rounding the server uses
// (HHelper::round), one up when that lies below the time.
int wholeSecondCeiling(float seconds) {
    // A time of 10.2 rounded to 10 lies below the time and becomes 11; 10.7 rounded to 11 stays
    // 11.
    const int rounded = HHelper::round(seconds);
    return static_cast<float>(rounded) < seconds ? rounded + 1 : rounded;
}

// Strict on purpose of the check: a null reply, one that is no object, a missing member and a
// non-boolean value such as 1 all count as false.
bool isTrue(const rapidjson::Document* reply, const char* member) {
    if (!reply || !reply->IsObject()) return false;
    const auto found = reply->FindMember(member);
    return found != reply->MemberEnd() && found->value.IsBool() && found->value.GetBool();
}

// The cancel and gem-finish replies are only checked: the local job has
// ended already, so a refusal can only mean the two sides disagree.
void checkReply(rapidjson::Document* reply) {
    if (!isTrue(reply, "success")) EventManager::onConsistencyFailed();
}

void sendFinishRequest(Job* job, int price) {
    Comm::get("ns=JobManager&m=finishJob&clientjid=" + HHelper::toString(job->clientJid) +
                  "&gemAmount=" + HHelper::toString(price),
              &checkReply);
    // The job ends on the next tick; the device must not announce it later.
    LocalNotification::cancel(job->clientJid);
}

// The job that `host` runs, when it is still that job and still listed.
Job* stillRunning(const eng::WeakRef<IGameObj>& host, const eng::WeakRef<Job>& job) {
    IGameObj* object = host.get();
    Job* current = job.get();
    // The host may live on with a newer job, so both being alive is not enough; the host must
    // still point at this very job. The result is not retained and is meant for immediate use.
    if (!object || !current || object->job != current || !JobManager::isRunning(current)) return nullptr;
    return current;
}

// Asks in the host's scene; answers false when no window could be shown.
bool ask(IGameObj* host, const std::string& title, const std::string& text, std::function<void()> onAccept) {
    // A hook that is set replaces the built-in window and is taken to have asked, so only the
    // built-in window can report failure.
    if (JobManager::askConfirmation) {
        JobManager::askConfirmation(host->sceneManager, title, text, std::move(onAccept));
        return true;
    }
    return ConfirmBox::create(host->sceneManager, title, text, std::move(onAccept), false) != nullptr;
}

// Runs for a finished and for a cancelled hire alike, after the unit had its own call. A host of
// another kind is at least taken out of its under-construction state.
void completeHire(Building* parent) {
    if (!parent) return;
    if (auto* office = dynamic_cast<Office*>(parent)) {
        office->onHireComplete();
        return;
    }
    eng::Log::warn(kTag, "a restored hire job's host is not an office");
    parent->setUnderConstruction(false);
}

void completeWeaponBuild(Building* parent) {
    if (!parent) return;
    if (auto* weaponry = dynamic_cast<Weaponry*>(parent)) {
        weaponry->onBuildWeaponComplete();
        return;
    }
    eng::Log::warn(kTag, "a restored weapon job's host is not a weaponry");
    parent->setUnderConstruction(false);
}
}  // namespace

// Answers true only to the call that really took the job out, which is how retire knows whether
// the list's reference is still to be released. The order of the other jobs is kept.
bool JobManager::unlist(Job* job) {
    std::lock_guard<std::recursive_mutex> lock(jobsMutex);
    const auto end = std::remove(jobs.begin(), jobs.end(), job);
    if (end == jobs.end()) return false;
    jobs.erase(end, jobs.end());
    return true;
}

// The release comes last because it may destroy the job. It is skipped when an action has already
// dropped the job through removeJob, so the list's reference is given up once. A caller that uses
// the job afterwards must hold its own reference.
void JobManager::retire(Job* job) {
    job->forgetHosts();
    job->removeProgressDisplay();
    if (unlist(job)) job->release();
}

// Counts up before answering, so the first id after reset is 1. The counter has its own mutex and
// never waits for the job list.
int JobManager::getNewJid() {
    std::lock_guard<std::mutex> lock(clientJidMutex);
    return ++clientJid;
}

// Nothing is retained here although retire and cleanUp release: on true the list has taken over
// the caller's reference, on false the caller still has it.
bool JobManager::addJob(Job* job) {
    if (!job) {
        eng::Log::warn(kTag, "no job to add");
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        if (std::find(jobs.begin(), jobs.end(), job) != jobs.end()) {
            eng::Log::warn(kTag, "job " + std::to_string(job->clientJid) + " is listed already");
            return false;
        }
        // Picks up a parent that was set after the job was constructed.
        job->watchHosts();
        jobs.push_back(job);
    }
    // Listeners run once the lock is released.
    EventManager::Raise(EventManager::OnJobStarted);
    return true;
}

// Drops the job silently: neither action runs, no finish event is raised, the server is not told
// and the local notification is not cancelled here.
bool JobManager::removeJob(Job* job) {
    if (!isRunning(job)) {
        eng::Log::warn(kTag, "remove: the job has ended already");
        return false;
    }
    retire(job);
    return true;
}

void JobManager::cancelJob(Job* job, bool notifyServer) {
    if (!isRunning(job)) {
        eng::Log::info(kTag, "cancel: the job has ended already; nothing to cancel");
        return;
    }
    // Held until the end: onCancel may drop the job itself.
    const eng::RefPtr<Job> keep(job);
    // Done before onCancel, which may release a host; retire can then tell that the host is gone.
    job->watchHosts();
    // Both ids are sent, as jid is still 0 while the reply to the creating request is outstanding.
    if (notifyServer)
        Comm::get("ns=JobManager&m=cancelJob&clientjid=" + HHelper::toString(job->clientJid) +
                      "&jid=" + std::to_string(job->jid),
                  &checkReply);
    LocalNotification::cancel(job->clientJid);
    job->showsProgress = false;
    // The job is still listed and its hosts still point at it while the action and the finish
    // listeners run; retire undoes both only afterwards.
    if (job->onCancel) job->onCancel();
    EventManager::jobFinish(job);
    retire(job);
}

// Jobs added during the walk are not in the snapshot and lose their first time on the next tick.
void JobManager::tick(float dt) {
    // Each job is held for the walk: an update action may end another job.
    const std::vector<eng::RefPtr<Job>> snapshot(jobs.begin(), jobs.end());
    Job* due = nullptr;
    for (const eng::RefPtr<Job>& held : snapshot) {
        Job* job = held.get();
        // An update action earlier in this walk may have ended this job.
        if (!isRunning(job)) continue;
        job->watchHosts();
        const float before = job->remainingSeconds;
        job->remainingSeconds = before - dt;
        // Limits updates to changes of the whole second: from 10.05 to 9.95 the value goes from 11
        // to 10 and the job updates, from 10.4 to 10.3 it stays 11.
        if (wholeSecondCeiling(before) != wholeSecondCeiling(job->remainingSeconds)) job->update();
        // The first due job in list order goes; the others stay due and go
        // one per tick, so two completions never share a frame.
        if (!due && job->remainingSeconds <= 0 && isRunning(job)) due = job;
    }
    // The job picked may have been ended since by the update action of a later one in the list.
    if (!due || !isRunning(due)) return;

    const eng::RefPtr<Job> keep(due);
    due->showsProgress = false;
    // The action may start a new job on the same host. retire runs after it and leaves that newer
    // job pointer alone.
    if (due->onFinish) due->onFinish();
    EventManager::jobFinish(due);
    retire(due);
}

// Finds work on the building itself as well as work it hosts for others; a job that matches both
// ways appears once. The pointers are not retained, so they hold only as long as the jobs stay
// listed.
std::vector<Job*> JobManager::getActiveJobsByStructure(Building* building) {
    std::vector<Job*> found;
    if (!building) return found;
    const IGameObj* object = building;
    for (Job* job : jobs)
        if (job->target == object || job->parent == building) found.push_back(job);
    return found;
}

// Answers null once the job has ended, so a caller holding only the id must test the result.
Job* JobManager::getJobByClientJid(int clientJid) {
    for (Job* job : jobs)
        if (job->clientJid == clientJid) return job;
    return nullptr;
}

// Compares addresses without reading the job, and answers false for null. An address can be reused
// by a later job, so code that waits keeps an eng::WeakRef instead of a bare pointer.
bool JobManager::isRunning(const Job* job) {
    return job && std::find(jobs.begin(), jobs.end(), job) != jobs.end();
}

int JobManager::getTimeForUnitUpgrade(const rapidjson::Value* unitEntry, int level) {
    return UpgradeLookup::intAt(unitEntry, level, "time");
}

void JobManager::askToCancelJob(IGameObj* host) {
    if (!host || !isRunning(host->job)) {
        eng::Log::info(kTag, "cancel asked for an object without a running job");
        return;
    }
    const eng::WeakRef<IGameObj> weakHost(host);
    const eng::WeakRef<Job> weakJob(host->job);
    // The window may be answered long after it opened: by then the job may
    // have completed, or another one may run on the building.
    const auto accept = [weakHost, weakJob] {
        Job* job = stillRunning(weakHost, weakJob);
        if (!job) {
            eng::Log::info(kTag, "the job ended before its cancel was accepted");
            return;
        }
        cancelJob(job, true);
    };
    // Opening the window does not pause the job: it keeps counting down and can complete before
    // the answer.
    if (!ask(host, Lang::getString("cancel_confirmation"), Lang::getString("cancel_job_confirm"), accept))
        eng::Log::warn(kTag, "no window to confirm the cancel; the job goes on");
}

void JobManager::finishJobUsingGem(IGameObj* host, bool confirmed) {
    if (!host || !isRunning(host->job)) {
        eng::Log::info(kTag, "gem finish asked for an object without a running job");
        return;
    }
    Job* job = host->job;
    const int price = GemManager::calculateGemRequiredForTime(wholeSeconds(job->remainingSeconds));
    if (confirmed) {
        sendFinishRequest(job, price);
        return;
    }
    const std::string text = HHelper::ReplaceStringPieceBy(Lang::getString("finish_job_using_gem"), "%XXX%",
                                                           HHelper::toString(price));
    const eng::WeakRef<IGameObj> weakHost(host);
    const eng::WeakRef<Job> weakJob(job);
    // The price stays the one the player was shown.
    const auto accept = [weakHost, weakJob, price] {
        // Looked up before the payment, so a job that ended while the window was open costs
        // nothing.
        Job* running = stillRunning(weakHost, weakJob);
        if (!running) {
            eng::Log::info(kTag, "the job ended before its gem finish was accepted");
            return;
        }
        // The test and the payment happen under gemsMutex, with the gem
        // listeners inside it.
        if (!GemManager::deductGem(price)) {
            EventManager::Raise(EventManager::NotEnoughGem);
            return;
        }
        // Zero makes the job due, and tick then completes it with the usual steps, after any due
        // job that stands before it in the list.
        running->remainingSeconds = 0;
        sendFinishRequest(running, price);
    };
    if (!ask(host, Lang::getString("are_you_sure"), text, accept))
        eng::Log::warn(kTag, "no window to confirm the gem finish; nothing is bought");
}

// Rebuilds the actions of a job from its saved record, since functions cannot be stored there. The
// ids tell the kind of target and the op text tells what was being done to it.
JobManager::JobActions JobManager::restoredJobActions(const RestoredJobKeys& keys) {
    const bool structureJob = keys.structureId > 0;
    const bool unitJob = keys.unitId > 0;
    const bool weaponJob = keys.weaponId > 0;
    const auto opHas = [&keys](const char* piece) { return keys.op.find(piece) != std::string::npos; };
    const bool buildsStructure = structureJob && opHas("buildStructureFinalize");
    // Structure and unit upgrades share this piece of text; only the id that is above 0 tells them
    // apart.
    const bool upgradesStructure = structureJob && opHas("upgradeStatic");
    const bool hiresUnit = unitJob && opHas("buildUnitFinalize");
    const bool upgradesUnit = unitJob && opHas("upgradeStatic");
    const bool buildsWeapon = weaponJob && opHas("buildWeaponFinalize");
    if (!buildsStructure && !upgradesStructure && !hiresUnit && !upgradesUnit && !buildsWeapon)
        eng::Log::warn(kTag,
                       "restored job \"" + keys.op + "\" names no known action; it ends without effect");

    // Weak: the record's objects are the scene's, and a restored job may
    // outlive one of them only through a broken record.
    const eng::WeakRef<IGameObj> target(keys.target);
    const eng::WeakRef<Building> parent(keys.parent);

    JobActions actions;
    // Captures the flags and the weak references by value, so the keys may be gone when the action
    // runs.
    actions.onFinish = [=] {
        if (buildsStructure && target) target->onBuildComplete();
        if (upgradesStructure && target) target->onUpgradeComplete();
        if (hiresUnit) {
            // Target and host are handled separately: if the unit is gone, the office is still
            // told that the hire is over.
            if (target) target->onBuildComplete();
            completeHire(parent.get());
        }
        if (upgradesUnit) {
            if (target) target->onUpgradeComplete();
            if (Building* host = parent.get()) host->setUnderConstruction(false);
        }
        if (buildsWeapon) {
            if (target) target->onBuildComplete();
            completeWeaponBuild(parent.get());
        }
    };
    // Mirrors onFinish: the target gets the cancelled call instead, while the host is released in
    // the same way because its work is over in both cases.
    actions.onCancel = [=] {
        if (buildsStructure && target) target->onBuildCancelled();
        if (upgradesStructure && target) target->onUpgradeCancelled();
        if (hiresUnit) {
            if (target) target->onBuildCancelled();
            completeHire(parent.get());
        }
        if (upgradesUnit) {
            if (target) target->onUpgradeCancelled();
            if (Building* host = parent.get()) host->setUnderConstruction(false);
        }
        if (buildsWeapon) {
            if (target) target->onBuildCancelled();
            completeWeaponBuild(parent.get());
        }
    };
    return actions;
}

void JobManager::cleanUp() {
    std::vector<Job*> ended;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        // Emptying the list first means that isRunning answers false for these jobs during the
        // teardown, and that the releases happen outside the lock. No action or finish event runs.
        ended.swap(jobs);
    }
    for (Job* job : ended) {
        job->forgetHosts();
        job->removeProgressDisplay();
        job->release();
    }
}

// Unlike cleanUp alone, which lets the ids go on counting, this also restarts the numbering and
// removes the confirmation hook.
void JobManager::reset() {
    cleanUp();
    {
        std::lock_guard<std::mutex> lock(clientJidMutex);
        clientJid = 0;
    }
    askConfirmation = nullptr;
}
