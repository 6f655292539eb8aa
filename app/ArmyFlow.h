#pragma once
// The army at work on the second start: a gym, a weaponry, a hospital and
// a gas station set in place on both sides (as the soldiers are) and one
// soldier back wounded; the player hires a soldier at the office, builds a
// rifle, gives it to the new soldier on the unit page, trains it at the gym
// (each job finished with gems), collects the gas station's takings and
// heals the wounded soldier with gems; the server then holds the same army
// and money.

#include <string>
#include <vector>

#include "app/Runner.h"

namespace app {

void addArmyFlow(std::vector<SessionStep>& steps);
// The player's soldiers as the home holds them, one line each.
std::vector<std::string> describeArmy();

}  // namespace app
