#pragma once
// The one "ping" route of the stand-in server. Several areas add to its
// reply, so no area installs a ping of its own:
//   the base area's "fund" and "oil" (basePingReply),
//   the chat's "messages" and "donationUpdates" (addChatPushes),
//   then every push the periphery queued for the user (drainPushes), appended
//   to those arrays and to "notifications" and "system_messages".

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;

// The ping reply of `user`, under the state lock.
std::string answerPing(SharedState::Lock& state, const std::string& user, double nowSeconds);

// Installs "ns=ping" with the reply above.
void installPingRoute(DevServer& server);

}  // namespace devserver
