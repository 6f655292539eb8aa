#pragma once
// The analytics plug-in: initialised at launch (no tracking id is passed), a
// session that starts at launch and stops in the background, and events of
// (category, action, label, value). The desktop has no analytics service, so
// the default implementation records what it was told. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void initialise() = 0;
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    virtual void logEvent(std::string_view category, std::string_view action, std::string_view label,
                          std::int64_t value) = 0;
};

class RecordingAnalytics final : public Analytics {
public:
    struct Event {
        std::string category;
        std::string action;
        std::string label;
        std::int64_t value = 0;
    };

    void initialise() override;
    void startSession() override;
    void stopSession() override;
    void logEvent(std::string_view category, std::string_view action, std::string_view label,
                  std::int64_t value) override;

    bool initialised() const { return initialised_; }
    bool sessionActive() const { return sessionActive_; }
    int sessionsStarted() const { return sessionsStarted_; }
    const std::vector<Event>& events() const { return events_; }
    // Every call in order: "initialise", "startSession", "stopSession",
    // "event main/login/<label>/<value>".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    bool initialised_ = false;
    bool sessionActive_ = false;
    int sessionsStarted_ = 0;
    std::vector<Event> events_;
    std::vector<std::string> calls_;
};

// The analytics the game talks to; a RecordingAnalytics until another is
// installed.
Analytics& activeAnalytics();
// Installs an implementation (tests, the runner); null installs a new
// RecordingAnalytics. Returns the previous one.
std::shared_ptr<Analytics> setActiveAnalytics(std::shared_ptr<Analytics> analytics);

}  // namespace host
