#include "devserver/GangRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";

std::string refuse(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// A well-formed request the server turns down: "success" true, `member` false.
std::string decline(const DevRequest& request, const char* member, const char* why) {
    eng::Log::info(kTag, request.name() + " declined: " + why);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember(rapidjson::StringRef(member), false, reply.GetAllocator());
    return jsonText(reply);
}

const char* requestType(const std::string& m) {
    if (m == "troopRequest") return "donate";
    if (m == "moneyRequest") return "donate_money";
    if (m == "oilRequest") return "donate_oil";
    return nullptr;
}

std::string postRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    ChatMember& member = chat.member(user);
    const std::string text = request.form.get("msg");
    if (member.gangId == 0) return decline(request, "accept", "not in a gang");
    if (text.empty() || text == " ") return decline(request, "accept", "no text");
    const auto now = static_cast<std::int64_t>(std::floor(nowSeconds));
    if (member.lastRequestTime != 0 && now - member.lastRequestTime <= ChatBook::kRequestIntervalSeconds)
        return decline(request, "accept", "too soon after the last request");
    const char* type = requestType(request.m);
    const int value =
        std::string(type) == "donate" ? ChatBook::kTroopRequestEnergy : ChatBook::kResourceRequestAmount;
    const Account* account = state.get<AccountBook>().find(user);
    StoredChatMessage message;
    message.id = chat.nextMessageId++;
    message.scope = "clan";
    message.gangId = member.gangId;
    message.user = user;
    message.userId = account ? account->userId : 0;
    message.username = account && !account->name.empty() ? account->name : user;
    message.msg = text;
    message.time = now;
    message.type = type;
    message.rank = chat.gang(member.gangId).members[user] ? "leader" : "member";
    message.maxEnergy = value;
    chat.messages.push_back(message);
    member.lastRequestTime = now;
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("accept", true, allocator);
    reply.AddMember("val", value, allocator);
    reply.AddMember("id", message.id, allocator);
    return jsonText(reply);
}

std::string donateTroop(SharedState::Lock& state, const DevRequest& request) {
    ChatBook& chat = state.get<ChatBook>();
    const std::string user = request.form.get("u");
    const ChatMember& donor = chat.member(user);
    const long long unitId = request.form.getInt("unit_id", 0);
    StoredChatMessage* message = chat.find(static_cast<int>(request.form.getInt("msg_id", 0)));
    if (!message || message->withdrawn || message->type != "donate")
        return refuse(request, "no such request");
    if (donor.gangId == 0 || donor.gangId != message->gangId)
        return refuse(request, "not the request's gang");
    if (message->user == user) return refuse(request, "a player cannot fill his own request");
    if (unitId <= 0) return decline(request, "done", "no soldier named");
    const int lacking = message->maxEnergy - message->currentEnergy;
    if (lacking <= 0) return decline(request, "done", "the request is full");
    BaseAccount& money = state.get<BaseBook>().account(user);
    if (money.money < ChatBook::kDonationFee) return decline(request, "done", "not enough money");
    money.money -= ChatBook::kDonationFee;
    message->currentEnergy += std::min(lacking, ChatBook::kDonatedTroopEnergy);
    chat.member(message->user).receivedTroops.emplace_back(user, static_cast<int>(unitId));
    if (message->currentEnergy >= message->maxEnergy) withdrawMessage(chat, message->id);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("done", true, reply.GetAllocator());
    return jsonText(reply);
}

}  // namespace

bool isGangRequestRoute(const DevRequest& request) {
    return request.ns == "ClanManager" && (requestType(request.m) || request.m == "sendTroop");
}

std::string answerGangRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    if (request.ns == "ClanManager" && requestType(request.m)) return postRequest(state, request, nowSeconds);
    if (request.ns == "ClanManager" && request.m == "sendTroop") return donateTroop(state, request);
    return refuse(request, "not a gang request");
}

void installGangRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerGangRequest(state, request, eng::Clock::nowSecondsPrecise());
    });
    for (const char* m : {"troopRequest", "moneyRequest", "oilRequest", "sendTroop"})
        server.route("ClanManager", m, handler);
}

}  // namespace devserver
