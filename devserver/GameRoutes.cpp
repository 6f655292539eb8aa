#include "devserver/GameRoutes.h"

#include "devserver/DevServer.h"

namespace devserver {

void installGameRoutes(DevServer& server) {
    // One call per game area goes here as the areas are built; until then
    // every request answers {"success": false} as unknown.
    (void)server;
}

}  // namespace devserver
