#pragma once
// The runner's duels and logs. Before the restart a rival account invites
// the player to a friendly duel and raids the player's base on the stand-in
// server; after it the player opens the logs page from the HUD, accepts the
// duel from its row on the duel page, opens the rival's profile from the
// defense row and watches the replay of the raid; then a gang mate asks the
// gang for oil and the player donates it with gems from the chat page.

#include <vector>

#include "app/Runner.h"

namespace app {

// Steps played before the first process ends.
void addDuelSetupSteps(std::vector<SessionStep>& steps);
// Steps played once the second start's home has loaded.
void addDuelFlow(std::vector<SessionStep>& steps);

}  // namespace app
