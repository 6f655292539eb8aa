#pragma once
// The runner's competitive play: the rival founds a second gang, ready for
// war; the player, his gang's admin, opens the war page from the HUD,
// invites the rival's gang from the ready tab and attacks the rival from its
// card; then reads the war log and the attack log and watches the war raid's
// replay from its row; then opens the challenges page, enters
// the open challenge (paying its fee) and attacks its base, then opens the
// challenge's attack log and watches that raid's replay. Each raid begins
// as the first deployment begins it, ends by the surrender button and
// returns home from the result page.

#include <string>
#include <vector>

#include "app/Runner.h"

namespace app {

void addCompeteSteps(std::vector<SessionStep>& steps, const std::string& rivalName);

}  // namespace app
