#pragma once
// Runs actions on nodes. All actions live in one list in the order they were
// run, across every target, and step in that order: two runs of the same
// session move things in the same order, whatever the addresses of the nodes.
//
// Changes during a step: an action run during a step first advances on the
// next step; an action stopped during a step is skipped for the rest of it.
// The manager holds one reference on each action it runs and one on each
// target that has actions; it drops them through the pool, so a callback that
// removes its own node (or stops its own action) leaves both alive until the
// frame step ends.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target at once. An action that is running
    // already is stopped first and starts over at the end of the run order.
    // A tag other than kNoTag replaces the action's tag.
    Action* run(Action* action, Node* target, int tag = -1);

    void stop(Action* action);
    // The first action of the target with the tag, in run order.
    void stopByTag(const Node* target, int tag);
    void stopAllByTag(const Node* target, int tag);
    void stopAll(const Node* target);

    Action* actionByTag(const Node* target, int tag) const;
    std::size_t countFor(const Node* target) const;
    std::size_t count() const;

    // Advances every action once. May be called by hand, several times per
    // frame, from a scheduler callback (battle scenes do); a call from inside
    // a running step is refused with a log line.
    void step(double dt);
    bool isStepping() const { return stepping_; }

    // Stops everything (each stop hook once) and forgets it (director reset).
    void clear();

private:
    struct Entry;
    struct TargetRecord {
        std::vector<Entry*> entries;  // run order
    };

    void finish(Entry* entry, bool callStop);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, TargetRecord> targets_;
    std::size_t live_ = 0;
    bool stepping_ = false;
    bool hasDead_ = false;
};

}  // namespace eng
