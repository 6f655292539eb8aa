#pragma once
// The stand-in server's current gang, leaving it, the admin's tools, gang
// requests and troop donations (the routes are
// listed in ChatRoutes.h, whose store of gangs and messages they use). A
// donation takes its fee from the donor's money in the base area.

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

// True when `request` is one of the routes here.
bool isGangRequestRoute(const DevRequest& request);
// Answers one of them under the state lock.
std::string answerGangRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds);
// Installs the routes.
void installGangRoutes(DevServer& server);

}  // namespace devserver
