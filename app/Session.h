#pragma once
// The scripted session the runner plays: a first start that signs up,
// answers the comic and the name dialog, reaches the home, sends a ping
// through the queue (and again past a failing endpoint), builds a building
// and upgrades it, meets the network's other faults (FaultFlows.h) and
// checks the game against the server after each; then a second start on the same writable folder that logs
// in with the stored account. `quick` finishes both jobs with gems and idles
// briefly; the full session waits for the build job and idles longer.

#include <vector>

#include "app/Runner.h"

namespace app {

std::vector<SessionStep> buildSession(bool quick);

}  // namespace app
