#pragma once
// The scripted session the runner plays. `quick` plays the short version
// that CTest runs.

#include <vector>

#include "app/Runner.h"

namespace app {

std::vector<SessionStep> buildSession(bool quick);

}  // namespace app
