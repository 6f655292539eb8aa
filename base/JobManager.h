#pragma once
// The running jobs of the scene, the client job ids, and the ways a job ends.
// The home and visit scenes call tick from their frame tick; it completes at
// most one finished job per tick, so the completion effects (level up,
// events, toasts) of two jobs never land in the same frame.
//
// A class of statics for the whole run, main thread only. jobsMutex guards
// the list while it changes; OnJobStarted is raised inside it (the mutex is
// recursive so a listener that adds a job cannot hang the game, though none
// should). tick and the lookups read the list without the lock.

#include <rapidjson/document.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Job.h"

class Building;
class IGameObj;
class SceneManager;

class JobManager {
public:
    // Shows a yes/no window in the scene and runs onAccept when the player
    // accepts. Empty (the game's case): the scene's ConfirmBox. Tests answer
    // the windows themselves through it.
    using ConfirmHook = std::function<void(SceneManager* scene, const std::string& title,
                                           const std::string& text, std::function<void()> onAccept)>;

    // The next client job id (the counter starts from the login reply's
    // "client_jid").
    static int getNewJid();

    // Appends the job and raises OnJobStarted; the list takes over the
    // creator's reference. A job that is listed already is not added twice
    // (logged). Returns true when it was added.
    static bool addJob(Job* job);
    // Drops a listed job without callbacks: out of the list, its progress
    // display out of the world, the target's and the parent's job pointer
    // cleared (when they still point at it), then destroyed. False (logged)
    // for a job that is not listed: it has ended already.
    static bool removeJob(Job* job);
    // Cancels a listed job: the request "ns=JobManager&m=cancelJob" when
    // notifyServer, the device notification cancelled, onCancel, the
    // job-finish listeners (a cancelled job counts as finished), then as
    // removeJob. A job that is not listed is left alone (logged).
    static void cancelJob(Job* job, bool notifyServer);
    // Counts every job down by dt; refreshes a job's display when its
    // whole-second value changes; completes the first due job in list order
    // (onFinish, the job-finish listeners, then as removeJob). Other due jobs
    // wait for the next ticks.
    static void tick(float dt);

    // The jobs whose target or parent is the building, in list order.
    static std::vector<Job*> getActiveJobsByStructure(Building* building);
    // The listed job with that client id, or none. Reply callbacks look
    // their job up by id instead of keeping its pointer: the job may have
    // ended before the reply came.
    static Job* getJobByClientJid(int clientJid);
    static bool isRunning(const Job* job);

    // "upgrades" -> level -> "time" of a unit data entry; 0 when missing.
    static int getTimeForUnitUpgrade(const rapidjson::Value* unitEntry, int level);

    // The cancel button of a building's menu: asks "cancel_confirmation" /
    // "cancel_job_confirm"; accepting cancels the host's job (refund by its
    // onCancel) only when that same job still runs.
    static void askToCancelJob(IGameObj* host);
    // Buying the rest of the host's job time with gems (the body of
    // Building::finishJobUsingGem). The price is that of the whole seconds
    // left. Not confirmed: asks "are_you_sure" / "finish_job_using_gem"; on
    // accept, when the same job still runs: too few gems raise NotEnoughGem
    // and change nothing; otherwise the gems are taken and the listeners told
    // inside gemsMutex, the time is set to 0 (the next tick completes the
    // job) and "ns=JobManager&m=finishJob" is sent. Confirmed (the caller
    // asked and pays itself): only the request is sent. Either way the
    // job's device notification is cancelled.
    static void finishJobUsingGem(IGameObj* host, bool confirmed);

    // What a job restored from the home record ends with, by the keys of its
    // record: the structure id, the op text, the target, the unit id, the
    // hosting building and the weapon id.
    struct RestoredJobKeys {
        int structureId = 0;
        std::string op;
        IGameObj* target = nullptr;
        int unitId = 0;
        Building* parent = nullptr;
        int weaponId = 0;
    };
    struct JobActions {
        Job::Action onFinish;
        Job::Action onCancel;
    };
    // The standard pair: for every line whose condition holds (in order,
    // several may), finish runs the target's build or upgrade completion and
    // the parent's hire or weapon completion (or its construction sign off),
    // cancel the matching cancellations. A target or parent released before
    // the job ends is skipped.
    static JobActions restoredJobActions(const RestoredJobKeys& keys);

    // Scene change: destroys every job without running a callback and
    // empties the list; targets and parents forget their jobs, displays
    // leave the world. Run before the scene's objects are released.
    static void cleanUp();
    // cleanUp, and the client job id back to 0 (tests).
    static void reset();

    static inline std::vector<Job*> jobs;
    static inline std::recursive_mutex jobsMutex;
    // The last client job id handed out.
    static inline int clientJid = 0;
    static inline std::mutex clientJidMutex;
    static inline ConfirmHook askConfirmation;

private:
    // Takes a listed job out of the list; false when it was not listed.
    static bool unlist(Job* job);
    // The common end of every way a job ends: the hosts forget it, its
    // display leaves the world, and the list's reference goes (which
    // destroys it unless a caller holds it for the rest of its walk).
    static void retire(Job* job);
};
