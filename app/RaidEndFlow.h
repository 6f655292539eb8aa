#pragma once
// The runner's raid to its end: the digest of every battle tick is taken
// from the raid's first tick, the player surrenders once the soldiers have
// fought a while, reads the result page and goes home from it; then the
// raid's replay is watched at 1x and at 4x, and both must give the raid's
// own digest tick for tick.

#include <vector>

#include "app/Runner.h"

namespace app {

// Before the raid opens: the digest of its ticks starts with it.
void addRaidDigestStart(std::vector<SessionStep>& steps);
// After the soldiers have fought: the end, the result page, the replays.
void addRaidEndSteps(std::vector<SessionStep>& steps);

}  // namespace app
