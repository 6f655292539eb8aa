#pragma once
// The session's flows that meet the network's faults on the home: a build
// whose request is hung up, a gem finish whose first try stalls, a ping
// answered with a page that is not JSON and one answered with the
// maintenance notice (both through the error scene and back to the home).
// After each the game's money, oil, gems and buildings must equal the
// server's. (The server error, HTTP 500, is met by the session's own retry
// step, followed by the same check.)

#include <string>
#include <vector>

#include "app/Runner.h"

namespace app {

void addFaultFlows(std::vector<SessionStep>& steps);
// The check that ends each fault flow.
SessionStep baseAgreementStep(const std::string& after);

}  // namespace app
