/*
 * Runs per-frame updates and keyed timers from step(), and keeps targets retained while they have
 * entries. The two vectors own the entries and fix their order, while timerIndex_ and targets_
 * hold raw pointers into them for lookup by key and by target. Removal takes an entry out of the
 * lookups at once but only marks it dead in its vector; compact() frees it outside the walk. That
 * lets callbacks schedule, replace and unschedule freely while step() is iterating.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionManager.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

struct Scheduler::Timer {
    Ref* target = nullptr;
    // The target as a node, when it is one: only nodes can be paused.
    const Node* node = nullptr;
    std::string key;
    // Shared so a firing keeps its callback alive while the callback replaces
    // or unschedules its own timer.
    std::shared_ptr<Callback> callback;
    double interval = 0;
    unsigned repeat = 0;
    // Firings so far, the current one included once its callback runs.
    unsigned fired = 0;
    // Starts at minus the delay, so the first firing comes at delay + interval.
    double accumulated = 0;
    // Grows when the timer is replaced in place, so a firing loop can tell.
    unsigned generation = 0;
    bool dead = false;
    // True from being added or replaced inside a step until that step ends; step() skips the entry
    // meanwhile.
    bool pending = false;
};

struct Scheduler::Update {
    Ref* target = nullptr;
    const Node* node = nullptr;
    int priority = 0;
    // Registration number that breaks priority ties, needed because std::sort is not stable.
    std::uint64_t order = 0;
    std::shared_ptr<Callback> callback;
    bool dead = false;
    bool pending = false;
};

// Everything one target has scheduled. The record exists exactly as long as the scheduler's
// reference on the target.
struct Scheduler::TargetRecord {
    std::vector<Timer*> timers;
    Update* update = nullptr;
    // Live timers plus the update: two timers and an update make 3, and the third removal gives up
    // the target.
    unsigned entries = 0;
};

namespace {

// Turns NaN, infinities and negatives into 0, so a bad interval means at most one firing per step
// and a bad delay means no delay.
double sanitizedSeconds(double seconds) {
    return (std::isfinite(seconds) && seconds > 0) ? seconds : 0.0;
}

}  // namespace

// Mixes the pointer hash into the key hash, so the same key under many targets spreads over the
// table.
std::size_t Scheduler::KeyHash::operator()(const std::pair<const Ref*, std::string>& k) const {
    std::size_t h = std::hash<const void*>()(k.first);
    return h ^ (std::hash<std::string>()(k.second) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    clear();
}

// Retains the target only when its first entry creates the record; dropTargetEntry() gives that
// one reference back with the last entry.
Scheduler::TargetRecord& Scheduler::recordFor(Ref* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) return *it->second;
    if (target) target->retain();
    auto inserted = targets_.emplace(target, std::make_unique<TargetRecord>());
    return *inserted.first->second;
}

// Call once per removed entry, after unlinking it from the record, since the record may be freed
// here.
void Scheduler::dropTargetEntry(const Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (--it->second->entries > 0) return;
    targets_.erase(it);
    // Through the pool: the target may be running the callback that got us here.
    if (target) const_cast<Ref*>(target)->autorelease();
}

void Scheduler::schedule(Ref* target, const std::string& key, Callback callback, double intervalSeconds,
                         unsigned repeat, double delaySeconds) {
    ENG_ASSERT_MAIN_THREAD();
    if (!callback) {
        Log::warn("scheduler", "schedule \"" + key + "\": no callback");
        return;
    }
    double interval = sanitizedSeconds(intervalSeconds);
    double delay = sanitizedSeconds(delaySeconds);
    auto found = timerIndex_.find({target, key});
    if (found != timerIndex_.end()) {
        // Replaced in place: same position in the timer order, fresh time.
        Timer* t = found->second;
        t->callback = std::make_shared<Callback>(std::move(callback));
        t->interval = interval;
        t->repeat = repeat;
        t->fired = 0;
        t->accumulated = -delay;
        // A replacement made during a step waits for the next one, even if the walk has not
        // reached this position yet.
        markPending(t->pending);
        ++t->generation;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    // The cast yields null for a null target too, so engine-wide timers are never treated as
    // paused.
    timer->node = dynamic_cast<const Node*>(target);
    timer->key = key;
    timer->callback = std::make_shared<Callback>(std::move(callback));
    timer->interval = interval;
    timer->repeat = repeat;
    timer->accumulated = -delay;
    markPending(timer->pending);
    TargetRecord& record = recordFor(target);
    record.timers.push_back(timer.get());
    ++record.entries;
    // The raw pointer stays valid when timers_ grows, because the vector moves the unique_ptr and
    // not the Timer.
    timerIndex_.emplace(std::make_pair(static_cast<const Ref*>(target), key), timer.get());
    timers_.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(Ref* target, const std::string& key, Callback callback, double delaySeconds) {
    // With interval 0 and repeat 0 the timer fires in the first step that completes the delay,
    // receives that step's dt and is then removed.
    schedule(target, key, std::move(callback), 0, 0, delaySeconds);
}

// Unlinks the timer but leaves the object allocated, since step() may still be holding it. The
// dead check makes a second call harmless to the entry count. The index entry goes at once, so the
// same key can be scheduled again immediately, as a new timer at the end of the order.
void Scheduler::removeTimer(Timer* timer) {
    if (timer->dead) return;
    timer->dead = true;
    timer->callback.reset();
    hasDead_ = true;
    timerIndex_.erase({timer->target, timer->key});
    auto record = targets_.find(timer->target);
    if (record != targets_.end()) {
        auto& list = record->second->timers;
        list.erase(std::remove(list.begin(), list.end(), timer), list.end());
    }
    dropTargetEntry(timer->target);
}

void Scheduler::removeUpdate(Update* update) {
    if (update->dead) return;
    update->dead = true;
    update->callback.reset();
    hasDead_ = true;
    auto record = targets_.find(update->target);
    // Cleared before the record can be dropped, so hasUpdate() is false at once and a new
    // registration creates a fresh Update.
    if (record != targets_.end() && record->second->update == update) record->second->update = nullptr;
    dropTargetEntry(update->target);
}

void Scheduler::unschedule(const Ref* target, const std::string& key) {
    ENG_ASSERT_MAIN_THREAD();
    auto found = timerIndex_.find({target, key});
    if (found != timerIndex_.end()) removeTimer(found->second);
}

void Scheduler::unscheduleAll(const Ref* target) {
    ENG_ASSERT_MAIN_THREAD();
    auto record = targets_.find(target);
    if (record == targets_.end()) return;
    // Copied: removing the last entry erases the record.
    std::vector<Timer*> timers = record->second->timers;
    Update* update = record->second->update;
    for (Timer* t : timers) removeTimer(t);
    if (update) removeUpdate(update);
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return timerIndex_.count({target, key}) != 0;
}

// Re-registering swaps the callback without marking the entry pending, so inside a step the new
// callback still runs if its turn has not come. A changed priority takes effect at the next step's
// sort.
void Scheduler::scheduleUpdate(Ref* target, int priority, Callback callback) {
    ENG_ASSERT_MAIN_THREAD();
    if (!callback) {
        Log::warn("scheduler", "scheduleUpdate: no callback");
        return;
    }
    auto existing = targets_.find(target);
    if (existing != targets_.end() && existing->second->update) {
        Update* u = existing->second->update;
        u->callback = std::make_shared<Callback>(std::move(callback));
        if (u->priority != priority) {
            u->priority = priority;
            updatesNeedSort_ = true;
        }
        return;
    }
    auto update = std::make_unique<Update>();
    update->target = target;
    update->node = dynamic_cast<const Node*>(target);
    update->priority = priority;
    update->order = nextUpdateOrder_++;
    update->callback = std::make_shared<Callback>(std::move(callback));
    markPending(update->pending);
    TargetRecord& record = recordFor(target);
    record.update = update.get();
    ++record.entries;
    updates_.push_back(std::move(update));
    updatesNeedSort_ = true;
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    ENG_ASSERT_MAIN_THREAD();
    auto record = targets_.find(target);
    if (record != targets_.end() && record->second->update) removeUpdate(record->second->update);
}

bool Scheduler::hasUpdate(const Ref* target) const {
    auto record = targets_.find(target);
    return record != targets_.end() && record->second->update != nullptr;
}

void Scheduler::attachActionManager(ActionManager* manager) {
    actionManager_ = manager;
    actionManagerAttached_ = manager != nullptr;
}

void Scheduler::detachActionManager() {
    actionManagerAttached_ = false;
}

void Scheduler::step(double dt) {
    ENG_ASSERT_MAIN_THREAD();
    if (stepping_) {
        Log::warn("scheduler", "step called from inside a step; ignored");
        return;
    }
    // Picks up entries that were unscheduled between steps.
    if (hasDead_) compact();
    if (updatesNeedSort_) {
        // Sorting happens only between steps, so indexes stay put while a
        // step walks the list.
        std::sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
            if (a->priority != b->priority) return a->priority < b->priority;
            return a->order < b->order;
        });
        updatesNeedSort_ = false;
    }
    // Set before the action manager runs: entries it schedules fall inside the counts taken below,
    // and only their pending mark keeps them out of this step.
    stepping_ = true;

    if (actionManagerAttached_ && actionManager_) actionManager_->step(dt);

    // Entries appended during the step sit past these counts and are pending.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        // Looked up by index each time, because a callback may append and reallocate the vector;
        // the Update itself does not move.
        Update* u = updates_[i].get();
        if (u->dead || u->pending || (u->node && u->node->isPaused())) continue;
        std::shared_ptr<Callback> callback = u->callback;
        (*callback)(dt);
    }

    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i].get();
        // A paused timer accumulates nothing, so it resumes where it stopped instead of catching
        // up.
        if (t->dead || t->pending || (t->node && t->node->isPaused())) continue;
        t->accumulated += dt;
        if (t->interval <= 0) {
            // A delay of 1 starts at -1; with steps of 0.25 the fourth one reaches 0 and fires.
            if (t->accumulated < -kEpsilon) continue;
            t->accumulated = 0;
        } else if (t->accumulated < t->interval - kEpsilon) {
            continue;
        }
        // Fires while a whole interval has built up, so a slow step catches up
        // and the count per simulated second is the same at any frame rate.
        for (;;) {
            const double firedDt = t->interval > 0 ? t->interval : dt;
            // With interval 0.5 and a step of 1.2 the time goes 1.2, 0.7, 0.2: two firings, and
            // 0.2 carries over to the next step.
            if (t->interval > 0) t->accumulated -= t->interval;
            // Decided before the callback and the increment: repeat 2 gives false, false, true for
            // fired 0, 1, 2, so three firings.
            const bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
            ++t->fired;
            const unsigned generation = t->generation;
            std::shared_ptr<Callback> callback = t->callback;
            (*callback)(firedDt);
            // Unscheduled or replaced by its own callback: stop here.
            if (t->dead || t->generation != generation) break;
            if (last) {
                // Only marks the timer dead, so t stays valid until compact() below.
                removeTimer(t);
                break;
            }
            if (t->interval <= 0 || t->accumulated < t->interval - kEpsilon) break;
        }
    }

    stepping_ = false;
    // Must come before compact(), which may free the entries these pointers lead into.
    for (bool* flag : pendingFlags_) *flag = false;
    pendingFlags_.clear();
    if (hasDead_) compact();
}

// Does nothing between steps, so such entries can run in the very next step. The flag test keeps
// an entry replaced twice in one step from being listed twice.
void Scheduler::markPending(bool& flag) {
    if (!stepping_ || flag) return;
    flag = true;
    // Entries are freed only by compact(), after the flags are cleared.
    pendingFlags_.push_back(&flag);
}

// Frees dead entries and keeps the order of the rest. It shifts indexes, so it must not run while
// step() is walking the vectors.
void Scheduler::compact() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->dead; }),
                   updates_.end());
    hasDead_ = false;
}

std::size_t Scheduler::timerCount() const {
    return timerIndex_.size();
}

std::size_t Scheduler::updateCount() const {
    // Dead updates stay in the vector until compact(), so its size alone would count too many.
    return static_cast<std::size_t>(
        std::count_if(updates_.begin(), updates_.end(), [](const auto& u) { return !u->dead; }));
}

void Scheduler::clear() {
    for (auto& t : timers_) removeTimer(t.get());
    for (auto& u : updates_) removeUpdate(u.get());
    // Called from a callback, this leaves the entries dead in place and the end of the step frees
    // them.
    if (!stepping_) compact();
}

}  // namespace eng
