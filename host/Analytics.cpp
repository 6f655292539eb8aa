/*
 * Holds the analytics object the process is using, and implements the recorder that fills the slot
 * when nothing else is installed. Each recorder method adds a line to one call list, so the order
 * of session changes and events can be read back, and events are also kept with their fields
 * apart. Callers get a reference and need no null check.
 */
#include "host/Analytics.h"

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace host {
namespace {

// The pointer is allocated once and never deleted, so code running during static destruction can
// still use it.
std::shared_ptr<Analytics>& activeSlot() {
    static auto* slot = new std::shared_ptr<Analytics>();
    return *slot;
}

}  // namespace

void RecordingAnalytics::initialise() {
    ENG_ASSERT_MAIN_THREAD();
    initialised_ = true;
    calls_.push_back("initialise");
}

void RecordingAnalytics::startSession() {
    ENG_ASSERT_MAIN_THREAD();
    // An early session is warned about but still counted and made active.
    if (!initialised_) eng::Log::warn("analytics", "session started before initialise");
    sessionActive_ = true;
    ++sessionsStarted_;
    calls_.push_back("startSession");
}

void RecordingAnalytics::stopSession() {
    ENG_ASSERT_MAIN_THREAD();
    sessionActive_ = false;
    calls_.push_back("stopSession");
}

void RecordingAnalytics::logEvent(std::string_view category, std::string_view action, std::string_view label,
                                  std::int64_t value) {
    ENG_ASSERT_MAIN_THREAD();
    events_.push_back(Event{std::string(category), std::string(action), std::string(label), value});
    calls_.push_back("event " + std::string(category) + "/" + std::string(action) + "/" + std::string(label) +
                     "/" + std::to_string(value));
}

Analytics& activeAnalytics() {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    if (!slot) slot = std::make_shared<RecordingAnalytics>();
    return *slot;
}

std::shared_ptr<Analytics> setActiveAnalytics(std::shared_ptr<Analytics> analytics) {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    std::shared_ptr<Analytics> previous = std::move(slot);
    slot = analytics ? std::move(analytics) : std::make_shared<RecordingAnalytics>();
    return previous;
}

}  // namespace host
