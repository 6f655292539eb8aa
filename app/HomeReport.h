#pragma once
// The home as the runner prints it once it has loaded: resources, buildings
// by type with their levels, the player's soldiers, and the jobs still
// running. Every list is in a fixed order (types by name, units and jobs in
// the game's own list order), so two runs print the same lines.

#include <string>
#include <vector>

namespace app {

std::vector<std::string> describeHome();

}  // namespace app
