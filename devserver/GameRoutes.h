#pragma once
// The one place where the game's request handlers join the stand-in server.
// Each game area writes its handlers in its own file here (for example
// "BaseRoutes.cpp" with `installBaseRoutes`) and adds one call to
// `installGameRoutes`; see docs/devserver.md.

namespace devserver {

class DevServer;

// Installs every game area's handlers, in a fixed order (a later route for
// the same "ns.m" replaces an earlier one).
void installGameRoutes(DevServer& server);

}  // namespace devserver
