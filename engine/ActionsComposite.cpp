/*
 * Builds actions out of other actions: played one after another, side by side, or looped without
 * end. A container is itself an action, so containers nest, and whoever runs one calls start, then
 * advance on each step, then stop. Inside advance, dt is passed down to the children and the time
 * a finished child did not use comes back as leftover, so no time is lost between children. Flags
 * record which children have been started, so each start is paired with one stop. Children's
 * callbacks may stop or restart the container itself, so advance compares runGeneration with the
 * value read on entry and gives up when it has changed.
 */
#include "engine/ActionsComposite.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"

namespace eng {
namespace {

template <class T>
T* pooled(T* action) {
    return static_cast<T*>(action->autorelease());
}

// Null entries are dropped silently, running ones with a warning, so the result may be shorter
// than the input or empty. A child holds a single target and elapsed time, so one that is already
// running elsewhere cannot be shared.
std::vector<RefPtr<Action>> collect(const std::vector<Action*>& actions, const char* kind) {
    std::vector<RefPtr<Action>> out;
    for (Action* a : actions) {
        if (!a) continue;
        if (a->isStarted()) {
            Log::warn("actions", std::string(kind) + ": a running action cannot be a child; skipped");
            continue;
        }
        out.emplace_back(a);
    }
    return out;
}

}  // namespace

// ---- Sequence -------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    std::vector<RefPtr<Action>> children = collect(actions, "sequence");
    if (children.empty()) {
        Log::warn("actions", "sequence: no actions");
        return nullptr;
    }
    auto* sequence = new Sequence();
    // Summed once, here. The sequence ends when its last child does, not by this total, but an
    // enclosing RepeatForever reads it to recognise a loop without length.
    double total = 0;
    for (auto& child : children) total += child->durationSeconds();
    sequence->setDurationSeconds(total);
    sequence->actions_ = std::move(children);
    return pooled(sequence);
}

Sequence* Sequence::clone() const {
    std::vector<Action*> copies;
    for (auto& child : actions_) copies.push_back(child->clone());
    return create(copies);
}

// Plays the reversed children from last to first. One child without a reverse makes the whole
// sequence irreversible.
Sequence* Sequence::reverse() const {
    std::vector<Action*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        Action* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::start(Node* target) {
    Action::start(target);
    current_ = 0;
    currentStarted_ = true;
    // Index 0 exists because create refuses an empty list.
    actions_[0]->start(target);
}

void Sequence::stop() {
    // Once the last child has finished, current_ equals the size and there is no child left to
    // stop.
    if (currentStarted_ && current_ < actions_.size()) {
        // Cleared before the child's stop hook runs, so a hook that stops this sequence again does
        // not stop the child twice.
        currentStarted_ = false;
        Action* child = actions_[current_].get();
        if (child->isStarted()) child->stop();
    }
    Action::stop();
}

// With children of 0.3 s and 0.5 s, a first step of 0.4 finishes the first with 0.1 left over; the
// second starts at once and advances by that 0.1, to progress 0.2.
bool Sequence::advance(double dt, double& leftover) {
    leftover = 0;
    const unsigned generation = runGeneration();
    double remaining = dt;
    while (current_ < actions_.size()) {
        Action* child = actions_[current_].get();
        if (!currentStarted_) {
            // Set before the call, so that if the child's start hook stops the sequence, stop
            // still reaches this child.
            currentStarted_ = true;
            child->start(target());
            if (runGeneration() != generation) return false;
        }
        double childLeftover = 0;
        const bool done = advanceChild(child, remaining, childLeftover);
        // A callback in the child stopped or restarted this sequence: what it
        // set up stands, and nothing of this step is left to hand on.
        if (runGeneration() != generation) return false;
        // A child that restarted itself is still started and not done, so it stays current.
        if (child->isStarted()) {
            if (!done) return false;
            currentStarted_ = false;
            child->stop();
            if (runGeneration() != generation) return false;
        } else {
            currentStarted_ = false;  // the child stopped itself
            // An instant child reports all of dt as leftover even when it stopped itself. The next
            // child still starts in this step, but with no time.
            childLeftover = 0;
        }
        ++current_;
        remaining = childLeftover;
    }
    leftover = remaining;
    return true;
}

// ---- Parallel -------------------------------------------------------------------

Parallel* Parallel::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Parallel* Parallel::create(const std::vector<Action*>& actions) {
    std::vector<RefPtr<Action>> children = collect(actions, "parallel");
    if (children.empty()) {
        Log::warn("actions", "parallel: no actions");
        return nullptr;
    }
    auto* parallel = new Parallel();
    double longest = 0;
    for (auto& child : children) longest = std::max(longest, child->durationSeconds());
    parallel->setDurationSeconds(longest);
    parallel->actions_ = std::move(children);
    parallel->running_.assign(parallel->actions_.size(), false);
    return pooled(parallel);
}

Parallel* Parallel::clone() const {
    std::vector<Action*> copies;
    for (auto& child : actions_) copies.push_back(child->clone());
    return create(copies);
}

Parallel* Parallel::reverse() const {
    std::vector<Action*> reversed;
    for (auto& child : actions_) {
        Action* r = child->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Parallel::start(Node* target) {
    Action::start(target);
    const unsigned generation = runGeneration();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        running_[i] = true;
        actions_[i]->start(target);
        // If a child's start hook stopped the group, the rest must stay unstarted; if it restarted
        // the group, the inner call has started them already.
        if (runGeneration() != generation) return;
    }
}

void Parallel::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        running_[i] = false;
        if (actions_[i]->isStarted()) actions_[i]->stop();
    }
    Action::stop();
}

// Each running child gets the full dt. With fresh children of 0.2 s and 0.5 s and a step of 0.6,
// the leftovers are 0.4 and 0.1, and the group hands on 0.1.
bool Parallel::advance(double dt, double& leftover) {
    leftover = 0;
    const unsigned generation = runGeneration();
    bool anyRunning = false;
    // The group ends with its longest child: what is left of dt after the
    // last child to finish is the smallest leftover of those finishing now.
    double smallestLeftover = dt;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Children that finished in an earlier step no longer count towards the leftover.
        if (!running_[i]) continue;
        Action* child = actions_[i].get();
        double childLeftover = 0;
        const bool done = advanceChild(child, dt, childLeftover);
        if (runGeneration() != generation) return false;
        if (child->isStarted()) {
            if (!done) {
                anyRunning = true;
                continue;
            }
            running_[i] = false;
            child->stop();
            if (runGeneration() != generation) return false;
        } else {
            running_[i] = false;
            childLeftover = 0;
        }
        smallestLeftover = std::min(smallestLeftover, childLeftover);
    }
    if (anyRunning) return false;
    leftover = smallestLeftover;
    return true;
}

// ---- RepeatForever ----------------------------------------------------------------

RepeatForever* RepeatForever::create(Action* action) {
    if (!action || action->isStarted()) {
        Log::warn("actions", "repeat: no action, or a running one");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->action_ = action;
    // Makes an enclosing sequence or parallel infinite too. As advance never returns true, a
    // sequence never gets past this child.
    repeat->setDurationSeconds(std::numeric_limits<double>::infinity());
    return pooled(repeat);
}

RepeatForever* RepeatForever::clone() const {
    return create(action_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    Action* r = action_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    innerStarted_ = true;
    action_->start(target);
}

void RepeatForever::stop() {
    if (innerStarted_) {
        innerStarted_ = false;
        if (action_->isStarted()) action_->stop();
    }
    Action::stop();
}

// With a child of 0.25 s and a step of 0.6, two loops finish, leaving 0.35 and then 0.1, and the
// third loop advances by 0.1.
bool RepeatForever::advance(double dt, double& leftover) {
    leftover = 0;
    const unsigned generation = runGeneration();
    double remaining = dt;
    for (;;) {
        if (!innerStarted_) {
            innerStarted_ = true;
            action_->start(target());
            if (runGeneration() != generation) return false;
        }
        double loopLeftover = 0;
        const bool done = advanceChild(action_.get(), remaining, loopLeftover);
        if (runGeneration() != generation) return false;
        if (action_->isStarted()) {
            if (!done) return false;
            innerStarted_ = false;
            action_->stop();
            if (runGeneration() != generation) return false;
        } else {
            // A child that stops itself does not end the repeat: it is started again below and
            // advances on the next step.
            innerStarted_ = false;
            loopLeftover = 0;
        }
        // The next loop starts now, at the end of this one, and takes what is
        // left of the step. A child with no length loops once per step, so a
        // loop of instant actions cannot spin.
        innerStarted_ = true;
        action_->start(target());
        if (runGeneration() != generation) return false;
        // The leftover test alone would not end a loop of instant actions, since they hand back
        // the whole dt each time.
        if (loopLeftover <= 0 || action_->durationSeconds() <= kEpsilon) return false;
        remaining = loopLeftover;
    }
}

}  // namespace eng
