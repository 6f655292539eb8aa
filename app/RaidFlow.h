#pragma once
// The runner's raid: the player attacks the rival's base from the attack
// button, starts the attack, drops soldiers from the unit bar by tapping
// the map, watches them walk and shoot (and the defenses answer), and goes
// home.

#include <vector>

#include "app/Runner.h"

namespace app {

void addRaidSteps(std::vector<SessionStep>& steps);

}  // namespace app
