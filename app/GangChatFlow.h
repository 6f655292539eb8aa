#pragma once
// The runner's gang chat: a second account joins the player's gang, writes
// in the gang and the global channel, and the player answers in both from
// the chat page, opened with the HUD's chat button.

#include <vector>

#include "app/Runner.h"

namespace app {

void addGangChatSteps(std::vector<SessionStep>& steps);

}  // namespace app
