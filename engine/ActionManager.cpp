#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"

namespace eng {

struct ActionManager::Entry {
    Action* action = nullptr;
    Node* target = nullptr;
    bool dead = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    clear();
}

Action* ActionManager::run(Action* action, Node* target, int tag) {
    ENG_ASSERT_MAIN_THREAD();
    if (!action || !target) {
        Log::warn("actions", "run: no action or no target");
        return action;
    }
    if (action->managerEntry_) {
        // Running a running action starts it over.
        stop(action);
    } else if (action->isStarted()) {
        Log::warn("actions", "run: the action is part of another running action");
        return action;
    }
    if (tag != Action::kNoTag) action->setTag(tag);
    auto entry = std::make_unique<Entry>();
    entry->action = action;
    entry->target = target;
    action->retain();
    TargetRecord& record = targets_[target];
    if (record.entries.empty()) target->retain();
    record.entries.push_back(entry.get());
    action->managerEntry_ = entry.get();
    entries_.push_back(std::move(entry));
    ++live_;
    action->start(target);
    return action;
}

void ActionManager::finish(Entry* entry, bool callStop) {
    if (entry->dead) return;
    entry->dead = true;
    hasDead_ = true;
    --live_;
    Action* action = entry->action;
    Node* target = entry->target;
    action->managerEntry_ = nullptr;
    bool lastOfTarget = false;
    auto record = targets_.find(target);
    if (record != targets_.end()) {
        auto& list = record->second.entries;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        if (list.empty()) {
            targets_.erase(record);
            lastOfTarget = true;
        }
    }
    // Forgotten before the hook runs, so a hook that stops actions of its own
    // target cannot reach this one again: each stop hook runs once.
    if (callStop && action->isStarted()) action->stop();
    // Through the pool: the action or its node may be the one whose callback
    // is running now; both stay alive until the frame step ends.
    action->autorelease();
    if (lastOfTarget) target->autorelease();
}

void ActionManager::stop(Action* action) {
    ENG_ASSERT_MAIN_THREAD();
    if (action && action->managerEntry_) finish(static_cast<Entry*>(action->managerEntry_), true);
}

void ActionManager::stopByTag(const Node* target, int tag) {
    ENG_ASSERT_MAIN_THREAD();
    auto record = targets_.find(target);
    if (record == targets_.end()) return;
    for (Entry* e : record->second.entries) {
        if (e->action->tag() == tag) {
            finish(e, true);
            return;
        }
    }
}

void ActionManager::stopAllByTag(const Node* target, int tag) {
    ENG_ASSERT_MAIN_THREAD();
    auto record = targets_.find(target);
    if (record == targets_.end()) return;
    std::vector<Entry*> list = record->second.entries;
    for (Entry* e : list) {
        if (e->action->tag() == tag) finish(e, true);
    }
}

void ActionManager::stopAll(const Node* target) {
    ENG_ASSERT_MAIN_THREAD();
    auto record = targets_.find(target);
    if (record == targets_.end()) return;
    std::vector<Entry*> list = record->second.entries;
    for (Entry* e : list) finish(e, true);
}

Action* ActionManager::actionByTag(const Node* target, int tag) const {
    auto record = targets_.find(target);
    if (record == targets_.end()) return nullptr;
    for (Entry* e : record->second.entries) {
        if (e->action->tag() == tag) return e->action;
    }
    return nullptr;
}

std::size_t ActionManager::countFor(const Node* target) const {
    auto record = targets_.find(target);
    return record == targets_.end() ? 0 : record->second.entries.size();
}

std::size_t ActionManager::count() const {
    return live_;
}

void ActionManager::step(double dt) {
    ENG_ASSERT_MAIN_THREAD();
    if (stepping_) {
        Log::warn("actions", "step called from inside a step; ignored");
        return;
    }
    if (hasDead_) compact();
    stepping_ = true;
    // Actions run during the step are appended past this count: they first
    // advance on the next step and get none of this step's time.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || e->target->isPaused()) continue;
        double leftover = 0;
        bool done = e->action->advance(dt, leftover);
        if (e->dead) continue;  // its own callback stopped it
        if (!e->action->isStarted()) {
            finish(e, false);  // it stopped itself and ran its own stop hook
        } else if (done) {
            finish(e, true);
        }
    }
    stepping_ = false;
    if (hasDead_) compact();
}

void ActionManager::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                   entries_.end());
    hasDead_ = false;
}

void ActionManager::clear() {
    // Stop hooks may run new actions; keep going until none is left, but not
    // for ever if a hook keeps starting more.
    for (int round = 0; round < 8 && live_ > 0; ++round) {
        std::vector<Entry*> live;
        for (auto& e : entries_) {
            if (!e->dead) live.push_back(e.get());
        }
        for (Entry* e : live) finish(e, true);
    }
    if (live_ > 0) Log::warn("actions", "clear: stop hooks keep starting actions");
    if (!stepping_) compact();
}

}  // namespace eng
