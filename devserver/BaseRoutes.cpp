#include "devserver/BaseRoutes.h"

#include "devserver/DevServer.h"

namespace devserver {

void installBaseRoutes(DevServer&) {}

}  // namespace devserver
