/*
 * Answers the four donation requests through one function. It works on the chat message that holds
 * the gang request and on the accounts of donor and requester, all in the shared state, so the
 * caller must hold the state lock. The checks come before the first balance changes, so a refused
 * or declined donation moves nothing.
 */
#include "devserver/DonationRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";

std::string refused(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// Keeps "success" true even when "done" is false; refused is for requests that are not valid at
// all. Without a reason nothing is logged.
std::string doneReply(const DevRequest& request, bool done, const char* why = nullptr) {
    if (why) eng::Log::info(kTag, request.name() + " declined: " + why);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("done", done, reply.GetAllocator());
    return jsonText(reply);
}

}  // namespace

std::string answerDonationRequest(SharedState::Lock& state, const DevRequest& request) {
    const bool money = request.m == "sendMoney" || request.m == "sendMoneyByAd";
    const bool byAd = request.m == "sendMoneyByAd" || request.m == "sendOilByAd";
    if (request.ns != "ClanManager" || (!money && request.m != "sendOil" && request.m != "sendOilByAd"))
        return refused(request, "not a donation");
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    StoredChatMessage* message = chat.find(static_cast<int>(request.form.getInt("msg_id", 0)));
    // The route decides the wanted type, so oil cannot fill a money request.
    if (!message || message->withdrawn || message->type != (money ? "donate_money" : "donate_oil"))
        return refused(request, "no such request");
    const ChatMember& donor = chat.member(user);
    // 0 is tested on its own, or a donor with gangId 0 would match a message that also has 0.
    if (donor.gangId == 0 || donor.gangId != message->gangId)
        return refused(request, "not the request's gang");
    if (message->user == user) return refused(request, "a player cannot fill his own request");
    const int lacking = message->maxEnergy - message->currentEnergy;
    if (lacking <= 0) return doneReply(request, false, "the request is full");
    const long long asked = request.form.getInt("amount", 0);
    // Clamped as long long, so a huge amount cannot overflow int, and a negative one becomes 0.
    // With 5000 wanted and 4200 filled, an offer of 2000 gives 800.
    const int amount = static_cast<int>(std::clamp<long long>(asked, 0, lacking));
    if (amount <= 0) return doneReply(request, false, "nothing given");
    BaseBook& bases = state.get<BaseBook>();
    BaseAccount& giver = bases.account(user);
    if (!byAd) {
        // Rounds up on the clamped amount: 800 or 1000 costs 1 gem, 1001 costs 2.
        const int gems = (amount + 999) / 1000;
        if (giver.gems < gems) return doneReply(request, false, "too few gems");
        giver.gems -= gems;
    }
    // The donor's fifth is added on top, not taken from the requester, and loses its remainder:
    // 800 returns 160, 4 returns 0.
    BaseAccount& asker = bases.account(message->user);
    (money ? asker.money : asker.oil) += amount;
    (money ? giver.money : giver.oil) += amount / 5;
    message->currentEnergy += amount;
    if (message->currentEnergy >= message->maxEnergy) withdrawMessage(chat, message->id);
    return doneReply(request, true);
}

void installDonationRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // Held through the whole answer, so the request cannot change between the checks and the
        // payment.
        auto state = s.lockState();
        return answerDonationRequest(state, request);
    });
    for (const char* m : {"sendMoney", "sendOil", "sendMoneyByAd", "sendOilByAd"})
        server.route("ClanManager", m, handler);
}

}  // namespace devserver
