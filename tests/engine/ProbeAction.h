#pragma once
// A timed action that does nothing to its node but write down every start,
// advance and stop it gets, so tests can see that each start is matched by
// exactly one stop, whatever a callback tears down on the way.

#include <string>
#include <utility>
#include <vector>

#include "engine/ActionsInterval.h"
#include "engine/Node.h"

namespace eng {
namespace probes {

// Every hook of the probes that share it, in order.
struct HookLog {
    std::vector<std::string> events;
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }
    int starts(const std::string& name) const { return count("start " + name); }
    int updates(const std::string& name) const { return count("update " + name); }
    int stops(const std::string& name) const { return count("stop " + name); }
};

class Probe : public IntervalAction {
public:
    static Probe* create(HookLog* log, std::string name, double seconds) {
        auto* p = new Probe();
        p->initInterval(seconds);
        p->log_ = log;
        p->name_ = std::move(name);
        p->autorelease();
        return p;
    }
    Probe* clone() const override { return create(log_, name_, durationSeconds()); }
    void start(Node* target) override {
        IntervalAction::start(target);
        log_->events.push_back("start " + name_);
    }
    void update(float t) override {
        lastT = t;
        log_->events.push_back("update " + name_);
    }
    void stop() override {
        log_->events.push_back("stop " + name_);
        IntervalAction::stop();
    }

    // The progress of the latest advance; -1 before the first.
    float lastT = -1;

private:
    HookLog* log_ = nullptr;
    std::string name_;
};

// A named child of `parent`, owned by it.
inline Node* addNode(Node* parent, const std::string& name = "") {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n);
    return n;
}

}  // namespace probes
}  // namespace eng
