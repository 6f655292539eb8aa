/*
 * Builds the ping's JSON document in stages under a single hold of the state lock, so that the
 * base, chat and queued-push parts all describe the same moment.
 */
#include "devserver/PingRoute.h"

#include <rapidjson/document.h>

#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/PeripheryRoutes.h"
#include "engine/Clock.h"

namespace devserver {

std::string answerPing(SharedState::Lock& state, const std::string& user, double nowSeconds) {
    rapidjson::Document reply = basePingReply(state.get<BaseBook>(), user, nowSeconds);
    // The chat sets its two arrays whole; the queued pushes append after it.
    addChatPushes(state.get<ChatBook>(), user, reply);
    drainPushes(state.get<PeripheryBook>(), user, reply);
    return jsonText(reply);
}

void installPingRoute(DevServer& server) {
    server.route("ping", requireEnvelope([](const DevRequest& request, DevServer& s) {
                     // The lock is not recursive and stays held until the reply text is built, so
                     // nothing called from answerPing may lock the state again.
                     auto state = s.lockState();
                     return answerPing(state, request.form.get("u"), eng::Clock::nowSecondsPrecise());
                 }));
}

}  // namespace devserver
