/*
 * Guards the requests an office sends to the gang and handles the server's answer. beginRequest
 * must return true before a request goes out; it closes the gate by clearing requestReady, and
 * onRequestReply opens it again, so one request is under way at a time. An accepted request is
 * posted to the clan chat and starts the waiting interval.
 */
#include "base/Office.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Clock.h"
#include "engine/Node.h"

namespace {

// Only a JSON true passes; a missing reply, a missing key, 1 or "true" all count as false.
bool isTrue(const rapidjson::Value* reply, const char* key) {
    if (!reply || !reply->IsObject()) return false;
    const auto it = reply->FindMember(key);
    return it != reply->MemberEnd() && it->value.IsTrue();
}

// Takes numbers sent as integers or as strings. The reply must be an object, which the success
// test in onRequestReply has established.
int intMember(const rapidjson::Value& reply, const char* key) {
    const auto it = reply.FindMember(key);
    if (it == reply.MemberEnd()) return 0;
    if (it->value.IsInt()) return it->value.GetInt();
    if (it->value.IsString()) return HHelper::stoi(it->value.GetString());
    return 0;
}

// The dialog may have been closed by the player while the request was away;
// a window still on screen closes as if its close button were pressed.
void closeDialog(eng::Node* dialog) {
    if (!dialog || !dialog->parent()) return;
    if (auto* window = dynamic_cast<ModalLayer*>(dialog)) {
        window->close();
    } else {
        dialog->removeFromParent(true);
    }
}

}  // namespace

const char* Office::chatTypeOf(RequestKind kind) {
    switch (kind) {
        case RequestKind::Money:
            return "donate_money";
        case RequestKind::Oil:
            return "donate_oil";
        case RequestKind::Troops:
            break;
    }
    return "donate";
}

bool Office::beginRequest() {
    // The bound is inclusive: with an interval of 1200 and a last request at 5000, 6200 is still
    // refused and 6201 passes.
    if (eng::Clock::nowSeconds() - lastRequestTime <= requestInterval) {
        EventManager::showError(Lang::getString("last_troop_req_smaller_20_min"));
        return false;
    }
    if (!requestReady || UserManager::_clanId == 0) {
        EventManager::showError(Lang::getString("troop_request_please_wait"));
        return false;
    }
    requestReady = false;
    return true;
}

void Office::onRequestReply(RequestKind kind, const rapidjson::Value* reply, eng::Node* dialog,
                            const std::string& message) {
    // Comes before the early returns, so that a failed or refused request does not block the next
    // one.
    requestReady = true;
    if (!isTrue(reply, "success")) {
        EventManager::onConsistencyFailed();
        return;
    }
    if (!isTrue(reply, "accept")) {
        closeDialog(dialog);
        EventManager::showError(Lang::getString("troop_request_invalid"));
        return;
    }
    const int amount = intMember(*reply, "val");
    const int messageId = intMember(*reply, "id");
    const std::int64_t now = eng::Clock::nowSeconds();
    EventManager::Raise(
        EventManager::SendChatMessage,
        new ChatPackArg(messageId, UserManager::userId, Comm::name, message, HHelper::GetCurrentDateTime(),
                        now, chatTypeOf(kind), "clan", 0, amount, amount, 0,
                        UserManager::_isAdminOfClan ? "leader" : "member", 1, false, false));
    closeDialog(dialog);
    EventManager::showError(Lang::getString("request_received"));
    // Set only on acceptance; a refused request starts no waiting time.
    lastRequestTime = now;
}
