#pragma once
// The runner's gangs and coffeeshops: a new player is in no gang, so he
// founds his first from the gangs page before the gang's chat; later he
// leaves it, founds another, a second account finds it by
// search and joins, the player promotes and then kicks him from the gang
// pane's member list and reads the rankings; then he founds his coffeeshop
// from the chat's coffeeshop room and edits it from its detail page.

#include <vector>

#include "app/Runner.h"

namespace app {

// The stand-in server gives the player's account a cafe, as if he had
// built it on another device; the next load of the home shows it.
SessionStep cafeBuiltElsewhereStep();
void addFirstGangSteps(std::vector<SessionStep>& steps);
void addGangSteps(std::vector<SessionStep>& steps);
void addCoffeeshopSteps(std::vector<SessionStep>& steps);

}  // namespace app
