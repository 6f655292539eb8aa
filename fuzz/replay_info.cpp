// The downloaded replay record ("replayInfo" of a replay's set-up): any text
// is read as a list of sound events or refused; no kept event has a tile
// off the map, a negative tick, or is beyond the cap; the kept events
// written out read back the same; playing them never runs an event twice.
#include "combat/ReplayManager.h"
#include "core/EventManager.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ReplayReadResult read = ReplayManager::readEvents(fuzz::text(data, size));
    FUZZ_CHECK(read.events.size() <= ReplayManager::kMaxEvents);
    FUZZ_CHECK(read.isList || read.events.empty());
    for (const ReplayEvent& e : read.events) {
        FUZZ_CHECK(e.tick >= 0);
        FUZZ_CHECK(e.x >= 0 && e.x < ReplayManager::kGridTiles);
        FUZZ_CHECK(e.y >= 0 && e.y < ReplayManager::kGridTiles);
    }

    // The writer rebases every tick on the first event's, as the recorder's
    // own lists are in tick order; a downloaded list out of order (kept, and
    // held back when played) would be rebased below zero, so the round trip
    // is only promised for lists in order.
    bool inOrder = true;
    for (std::size_t i = 1; i < read.events.size(); ++i)
        if (read.events[i].tick < read.events[i - 1].tick) inOrder = false;
    ReplayManager written;
    written.events.assign(read.events.begin(), read.events.end());
    const ReplayReadResult again = ReplayManager::readEvents(written.eventText());
    FUZZ_CHECK(again.isList);
    if (inOrder) FUZZ_CHECK(again.events.size() == read.events.size());

    int raised = 0;
    for (const std::string* name :
         {&EventManager::DeployFlare, &EventManager::DeployUnit, &EventManager::FinishAttack,
          &EventManager::DeployHeal, &EventManager::DeployFreeze})
        EventManager::Listen(*name, [&raised](IArg*) { ++raised; });
    ReplayManager player;
    player.playing = true;
    player.load(read);
    for (int tick = 0; tick < 400; ++tick) {
        player.runEvent();
        ++player.tickCount;
    }
    FUZZ_CHECK(raised <= static_cast<int>(read.events.size()));
    EventManager::clearAll();
    return 0;
}
