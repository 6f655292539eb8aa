#pragma once
// The runner's competitive play: the rival founds a second gang, which goes
// to war with the player's; the player opens the war page from the HUD and
// attacks the rival from its card; then opens the challenges page, enters
// the open challenge (paying its fee) and attacks its base. Each raid begins
// as the first deployment begins it, ends by the surrender button and
// returns home from the result page.

#include <string>
#include <vector>

#include "app/Runner.h"

namespace app {

void addCompeteSteps(std::vector<SessionStep>& steps, const std::string& rivalName);

}  // namespace app
