#pragma once
// The events the server link raises about the connection, written down by
// name in the order raised, for tests that script what the server answers.

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/IArg.h"

namespace linkevents {

// Listens for the connection's health, the maintenance notice (written
// "Maintenance <seconds>", "?" when the count is missing) and a failed
// consistency check, appending each to `events`. The listeners live until
// EventManager::clearAll, which the tests run before `events` goes.
inline void record(std::vector<std::string>& events) {
    std::vector<std::string>* out = &events;
    for (const std::string* event : {&EventManager::FineConnection, &EventManager::WeakConnection,
                                     &EventManager::ConnectionFailed, &EventManager::Passed5Seconds}) {
        EventManager::Listen(*event, [out, name = *event](IArg*) { out->push_back(name); });
    }
    EventManager::Listen(EventManager::Maintenance, [out](IArg* arg) {
        auto* seconds = dynamic_cast<Int1Arg*>(arg);
        out->push_back("Maintenance " + (seconds ? std::to_string(seconds->value) : std::string("?")));
    });
    EventManager::onConsistencyFailedListeners.push_back([out] { out->push_back("ConsistencyFailed"); });
}

}  // namespace linkevents
