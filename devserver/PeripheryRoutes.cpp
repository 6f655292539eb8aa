/*
 * Answers the small requests around the game: saved base layouts, feedback, login details, the
 * welcome gift and the check of a log id, and keeps a queue of pushes for each user. Routed
 * requests pass the envelope check and reach answerPeripheryRequest under the state lock, which
 * sends them on by namespace and method. Pushes take another path: queuePush collects them in the
 * book, and drainPushes later moves them into a reply that someone else is building. Both need the
 * book to themselves, as the routes do.
 */
#include "devserver/PeripheryRoutes.h"

#include <cstdlib>
#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
constexpr std::size_t kShortestFeedbackBytes = 10;

std::string failure(const DevRequest& request, const std::string& why) {
    eng::Log::warn(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// A whole decimal number, or false.
bool parseInt(const std::string& text, int& out) {
    // Nine characters at most keep the value inside an int, 999999999 being the largest. strtol
    // stops at the first character it cannot use, so "12x" fails the end check; a leading sign or
    // blank still passes, and callers must check the range. `out` is untouched on failure.
    if (text.empty() || text.size() > 9) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size()) return false;
    out = static_cast<int>(value);
    return true;
}

// `slot` is written even when it is out of range, so callers use it only after true.
bool slotOf(const DevRequest& request, int& slot) {
    return parseInt(request.form.get("id"), slot) && slot >= 1 && slot <= PeripheryBook::kSlots;
}

std::string reply(std::initializer_list<std::pair<const char*, bool>> flags, const char* intName = nullptr,
                  int intValue = 0) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    // StringRef stores just the pointers, which is enough because the document becomes text before
    // this returns. Without `intName` no number is added.
    for (const auto& [name, value] : flags) document.AddMember(rapidjson::StringRef(name), value, allocator);
    if (intName) document.AddMember(rapidjson::StringRef(intName), intValue, allocator);
    return jsonText(document);
}

std::string answerSaveMap(PeripheryBook& book, BaseBook& base, const DevRequest& request,
                          const std::string& user) {
    int slot = 0;
    if (!slotOf(request, slot)) return failure(request, "no such slot");
    // Copies the whole building list over whatever the slot held before, though loading reads back
    // only ids and positions.
    book.savedMaps[user][slot] = base.account(user).buildings;
    return successReply(true);
}

std::string answerLoadMap(PeripheryBook& book, BaseBook& base, const DevRequest& request,
                          const std::string& user) {
    int slot = 0;
    if (!slotOf(request, slot)) return failure(request, "no such slot");
    const auto saved = book.savedMaps[user].find(slot);
    // A valid slot with nothing saved is a success with "done" false; only a bad slot number is
    // refused.
    if (saved == book.savedMaps[user].end()) return reply({{"success", true}, {"done", false}});
    BaseAccount& account = base.account(user);
    // The buildings keep their ids: the running jobs still name them. A
    // building made after the save keeps its place.
    for (const BaseBuilding& stored : saved->second)
        if (BaseBuilding* building = account.findBuilding(stored.id)) {
            building->x = stored.x;
            building->y = stored.y;
        }
    return reply({{"success", true}, {"done", true}});
}

std::string answerFeedback(PeripheryBook& book, const DevRequest& request, const std::string& user) {
    const std::string message = request.form.get("msg");
    // Counts bytes of the text as sent, blanks included, so 9 bytes are refused and 10 accepted.
    if (message.size() < kShortestFeedbackBytes) return failure(request, "feedback too short");
    book.feedback.push_back({user, request.form.get("e"), message});
    return successReply(true);
}

std::string answerLoginInfo(PeripheryBook& book, AccountBook& accounts, const DevRequest& request,
                            const std::string& user) {
    const Account* account = accounts.find(request.form.get("username"));
    // The named account must exist, be the caller's own and match the password. One refusal covers
    // all three, and the null test has to come first.
    if (!account || account->username != user || account->password != request.form.get("password"))
        return failure(request, "the credentials are not the account's own");
    const std::string email = request.form.get("email");
    if (email.empty()) return failure(request, "no address");
    // The address is only noted in the book; no mail is sent from here.
    book.loginInfoSent[user].push_back(email);
    return successReply(true);
}

std::string answerFreeGem(PeripheryBook& book, AccountBook& accounts, BaseBook& base,
                          const std::string& user) {
    // A claimed gift or an unknown user gets "done" false and changes nothing.
    if (!giftWaiting(book, user) || !accounts.find(user)) return reply({{"success", true}, {"done", false}});
    const int gems = PeripheryBook::kWelcomeGiftGems;
    // The entry itself marks the gift as taken, whatever its amount, so the next request finds
    // giftWaiting false. Claim and payment happen under one lock, so two requests at once cannot
    // both be paid.
    book.claimedGifts[user] = gems;
    base.account(user).gems += gems;
    return reply({{"success", true}, {"done", true}}, "val", gems);
}

std::string answerValidateLog(PeripheryBook& book, AccountBook& accounts, const DevRequest& request,
                              const std::string& user) {
    const Account* account = accounts.find(user);
    if (!account || !account->isAdmin) return failure(request, "not an administrator");
    int id = 0;
    // An id that is not a number counts as an unknown log: the administrator gets "accept" false,
    // not a refusal.
    const bool known = parseInt(request.form.get("id"), id) && book.knownLogs.count(id) > 0;
    return reply({{"success", true}, {"accept", known}});
}

void addStrings(rapidjson::Document& reply, const char* name, const std::vector<std::string>& texts) {
    auto& allocator = reply.GetAllocator();
    // The array must already be in the reply, since RapidJSON's operator[] does not create
    // members; drainPushes adds it first. The reference stays good because the loop adds no
    // members to the reply itself.
    rapidjson::Value& array = reply[name];
    for (const std::string& text : texts) {
        rapidjson::Value element(rapidjson::kObjectType);
        element.AddMember("msg", rapidjson::Value(text.c_str(), allocator), allocator);
        array.PushBack(element, allocator);
    }
}

}  // namespace

bool giftWaiting(const PeripheryBook& book, const std::string& user) {
    return book.claimedGifts.find(user) == book.claimedGifts.end();
}

void queuePush(PeripheryBook& book, const std::string& user, const Pushes& push) {
    // Creates the user's queue on first use and appends to it afterwards, so pushes of one kind
    // keep the order in which they were queued until they are drained.
    Pushes& queued = book.pushes[user];
    queued.messages.insert(queued.messages.end(), push.messages.begin(), push.messages.end());
    queued.donationUpdates.insert(queued.donationUpdates.end(), push.donationUpdates.begin(),
                                  push.donationUpdates.end());
    queued.notifications.insert(queued.notifications.end(), push.notifications.begin(),
                                push.notifications.end());
    queued.systemMessages.insert(queued.systemMessages.end(), push.systemMessages.begin(),
                                 push.systemMessages.end());
}

void drainPushes(PeripheryBook& book, const std::string& user, rapidjson::Document& reply) {
    const auto it = book.pushes.find(user);
    if (it == book.pushes.end()) return;
    // The queue is taken out and erased before the reply is filled, so each push is handed over
    // once, and a message dropped below is not tried again.
    const Pushes push = std::move(it->second);
    book.pushes.erase(it);
    auto& allocator = reply.GetAllocator();
    // With anything queued, all four arrays are put in place, even the ones that stay empty;
    // arrays the reply already has are kept and added to. With no queue the reply is left as it
    // was.
    for (const char* name : {"messages", "donationUpdates", "notifications", "system_messages"})
        if (!reply.HasMember(name))
            reply.AddMember(rapidjson::StringRef(name), rapidjson::Value(rapidjson::kArrayType), allocator);
    for (const std::string& text : push.messages) {
        rapidjson::Document message;
        if (!eng::parseJson(message, text) || !message.IsObject()) {
            eng::Log::warn(kTag, "a queued chat message is not a JSON object; dropped");
            continue;
        }
        // A deep copy into the reply's allocator, because `message` and its memory end with this
        // turn of the loop.
        reply["messages"].PushBack(rapidjson::Value(message, allocator), allocator);
    }
    for (int id : push.donationUpdates) reply["donationUpdates"].PushBack(id, allocator);
    addStrings(reply, "notifications", push.notifications);
    for (const auto& [title, text] : push.systemMessages) {
        rapidjson::Value element(rapidjson::kObjectType);
        element.AddMember("title", rapidjson::Value(title.c_str(), allocator), allocator);
        element.AddMember("msg", rapidjson::Value(text.c_str(), allocator), allocator);
        reply["system_messages"].PushBack(element, allocator);
    }
}

std::string answerPeripheryRequest(PeripheryBook& book, AccountBook& accounts, BaseBook& base,
                                   const DevRequest& request) {
    const std::string user = request.form.get("u");
    // Both namespaces have validateLog as their one route, so the method is not looked at here. A
    // new route in either needs its own test before this one.
    if (request.ns == "AttackManager" || request.ns == "ChallengeManager")
        return answerValidateLog(book, accounts, request, user);
    if (request.m == "saveMap") return answerSaveMap(book, base, request, user);
    if (request.m == "loadMap") return answerLoadMap(book, base, request, user);
    if (request.m == "sendFeedback") return answerFeedback(book, request, user);
    // The spelling has to match the name registered in installPeripheryRoutes, or the request ends
    // in the refusal below.
    if (request.m == "requesLoginInfo") return answerLoginInfo(book, accounts, request, user);
    if (request.m == "getFreeGem") return answerFreeGem(book, accounts, base, user);
    return failure(request, "not a periphery request");
}

void installPeripheryRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerPeripheryRequest(state.get<PeripheryBook>(), state.get<AccountBook>(),
                                      state.get<BaseBook>(), request);
    });
    // A method added here also needs its branch in answerPeripheryRequest, since every route
    // shares the one handler.
    for (const char* method : {"saveMap", "loadMap", "sendFeedback", "requesLoginInfo", "getFreeGem"})
        server.route("UserManager", method, handler);
    server.route("AttackManager", "validateLog", handler);
    server.route("ChallengeManager", "validateLog", handler);
}

}  // namespace devserver
