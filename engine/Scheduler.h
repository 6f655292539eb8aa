#pragma once
// Per-frame updates and timers, stepped once per frame by the director.
//
// Order within a step: the action manager (when attached), then per-frame
// updates by priority and then registration, then timers in the position
// each got when first scheduled. Entries added during a step first run on
// the next step; entries removed during a step are skipped for the rest of it.
//
// A timer fires while its accumulated time >= interval - 1e-6, subtracting
// the interval each time, so a long step fires it several times and the
// cadence never drifts with the frame rate. Each firing receives the interval
// as its dt. A timer with interval <= 0 fires at most once per step (after
// its delay) and receives the step's dt.
//
// The scheduler holds one reference on each target while the target has an
// entry; dropping it goes through the pool, so a callback that unschedules
// its own target leaves it alive until the frame step ends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Ref;
class Node;
class ActionManager;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    static constexpr double kEpsilon = 1e-6;

    using Callback = std::function<void(double dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Timers keyed by (target, key). The target may be null for engine-wide
    // timers; a Node target is skipped while it is paused. `repeat` counts the
    // firings after the first: 0 fires once. Scheduling an existing key
    // replaces it in place (it keeps its position) and restarts its time.
    void schedule(Ref* target, const std::string& key, Callback callback, double intervalSeconds,
                  unsigned repeat = kRepeatForever, double delaySeconds = 0);
    void scheduleOnce(Ref* target, const std::string& key, Callback callback, double delaySeconds);
    void unschedule(const Ref* target, const std::string& key);
    // Every timer of the target and its per-frame update.
    void unscheduleAll(const Ref* target);
    bool isScheduled(const Ref* target, const std::string& key) const;

    // One per-frame update per target; lower priority runs first, ties in
    // registration order. Registering again changes the callback and the
    // priority but keeps the registration order.
    void scheduleUpdate(Ref* target, int priority, Callback callback);
    void unscheduleUpdate(const Ref* target);
    bool hasUpdate(const Ref* target) const;

    // The action manager's step runs first in every scheduler step while
    // attached. Attaching and detaching are idempotent; scenes that step the
    // action manager by hand detach it.
    void attachActionManager(ActionManager* manager);
    void detachActionManager();
    bool isActionManagerAttached() const { return actionManagerAttached_; }

    void step(double dt);
    bool isStepping() const { return stepping_; }

    std::size_t timerCount() const;
    std::size_t updateCount() const;
    // Drops every entry without firing anything (director reset).
    void clear();

private:
    struct Timer;
    struct Update;
    struct TargetRecord;
    struct KeyHash {
        std::size_t operator()(const std::pair<const Ref*, std::string>& k) const;
    };

    TargetRecord& recordFor(Ref* target);
    void dropTargetEntry(const Ref* target);
    void removeTimer(Timer* timer);
    void removeUpdate(Update* update);
    void markPending(bool& flag);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    std::unordered_map<std::pair<const Ref*, std::string>, Timer*, KeyHash> timerIndex_;
    std::unordered_map<const Ref*, std::unique_ptr<TargetRecord>> targets_;
    // Flags of entries added or replaced during the running step.
    std::vector<bool*> pendingFlags_;
    std::uint64_t nextUpdateOrder_ = 0;
    bool updatesNeedSort_ = false;
    bool hasDead_ = false;
    bool stepping_ = false;

    ActionManager* actionManager_ = nullptr;
    bool actionManagerAttached_ = false;
};

}  // namespace eng
