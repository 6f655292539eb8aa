/*
 * Keeps the chat of the global, clan and coffeeshop channels in one message list and answers
 * fetching, sending and reporting. A channel is a text key made by channelOf, and each member
 * holds a cursor per key: fetchReply and addChatPushes both move it, so a ping brings what came
 * after the last fetch or ping. Message ids grow with each post, and the cursors depend on that
 * order. The placing functions keep the member's own record and the group's member list in step,
 * and answerAs runs a request for a named user through the same answer functions.
 */
#include "devserver/ChatRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ClanRoutes.h"
#include "devserver/CoffeeshopRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GangRoutes.h"
#include "devserver/JsonReply.h"
#include "devserver/PingRoute.h"
#include "devserver/RankingRoutes.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";

// The reason goes to the log and not to the client, which sees a plain {"success": false} for
// whichever check failed.
std::string failure(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// These keys index ChatMember::delivered, so they must be spelled exactly as in answerChatRequest:
// gang 7 is "clan:7". A different spelling would start a second cursor and deliver messages twice.
std::string channelOf(const StoredChatMessage& message) {
    if (message.scope == "clan") return "clan:" + std::to_string(message.gangId);
    if (message.scope == "coffeeshop") return "coffeeshop:" + std::to_string(message.coffeeshopId);
    return "global";
}

bool canRead(const ChatMember& member, const StoredChatMessage& message) {
    if (message.scope == "global") return true;
    // Gang id 0 means no gang, so it is ruled out first; two zeros must not count as a shared
    // gang.
    if (message.scope == "clan") return member.gangId != 0 && member.gangId == message.gangId;
    if (message.scope == "coffeeshop") return member.coffeeshopIds.count(message.coffeeshopId) != 0;
    return false;
}

// Only blanks (or nothing): the game never sends one, a forged request may.
bool isBlank(const std::string& text) {
    // Holds for an empty text as well, since all_of is true on an empty range. Only the space
    // character counts; a tab or a line break makes the text non-blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

rapidjson::Value messageJson(const StoredChatMessage& message,
                             rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value out(rapidjson::kObjectType);
    // Copies the text into the document's allocator, so the reply does not depend on the message
    // staying in the book.
    const auto text = [&](const std::string& value) { return rapidjson::Value(value.c_str(), allocator); };
    out.AddMember("msg_id", message.id, allocator);
    out.AddMember("user_id", message.userId, allocator);
    out.AddMember("username", text(message.username), allocator);
    // A withdrawn message keeps its entry and id but is sent with a null msg, so its text no
    // longer leaves the server.
    if (message.withdrawn)
        out.AddMember("msg", rapidjson::Value(rapidjson::kNullType), allocator);
    else
        out.AddMember("msg", text(message.msg), allocator);
    out.AddMember("date", text(message.date), allocator);
    out.AddMember("time", static_cast<std::int64_t>(message.time), allocator);
    out.AddMember("type", text(message.type), allocator);
    out.AddMember("scope", text(message.scope), allocator);
    out.AddMember("currentEnergy", message.currentEnergy, allocator);
    out.AddMember("maxEnergy", message.maxEnergy, allocator);
    out.AddMember("cost", message.maxEnergy, allocator);
    out.AddMember("donation_per_click", 0, allocator);
    out.AddMember("rank", text(message.rank), allocator);
    if (message.scope == "coffeeshop") out.AddMember("coffeeshop_id", message.coffeeshopId, allocator);
    return out;
}

// The last `limit` messages of the channels `wanted` selects, oldest first;
// the account's cursor of each channel moves to the newest one there is,
// so its next pings bring only what comes after.
template <class Wanted>
rapidjson::Document fetchReply(ChatBook& book, ChatMember& member, Wanted wanted,
                               const std::vector<std::string>& channels) {
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    std::map<std::string, std::vector<const StoredChatMessage*>> byChannel;
    // Grouped by channel first because the limit applies to each channel: a busy global chat
    // cannot push the clan's messages out of the reply.
    for (const StoredChatMessage& message : book.messages)
        if (wanted(message)) byChannel[channelOf(message)].push_back(&message);
    std::vector<const StoredChatMessage*> picked;
    for (auto& [channel, list] : byChannel) {
        // Skips the oldest surplus: a list 3 longer than kFetchLimit starts at index 3. The sizes
        // are compared first because the unsigned subtraction would wrap on a shorter list.
        const std::size_t from =
            list.size() > ChatBook::kFetchLimit ? list.size() - ChatBook::kFetchLimit : 0;
        picked.insert(picked.end(), list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
    }
    // The groups were joined in order of their channel keys, so sorting by id puts the messages
    // back in the order they were posted.
    std::sort(picked.begin(), picked.end(), [](auto* a, auto* b) { return a->id < b->id; });
    rapidjson::Value messages(rapidjson::kArrayType);
    for (const StoredChatMessage* message : picked)
        messages.PushBack(messageJson(*message, allocator), allocator);
    reply.AddMember("messages", messages, allocator);
    // The highest id given out so far, in whichever channel. Later posts get a larger one, so this
    // value suits each cursor, even for a channel with no messages. Older messages cut by the
    // limit are also passed over by later pings.
    const int newest = book.nextMessageId - 1;
    for (const std::string& channel : channels) member.delivered[channel] = newest;
    return reply;
}

std::string post(ChatBook& book, AccountBook& accounts, const DevRequest& request, double nowSeconds,
                 const std::string& scope, int gangId, int coffeeshopId) {
    const std::string user = request.form.get("u");
    const std::string text = request.form.get("msg");
    // Checked before an id is taken, so a refused message uses up no number.
    if (isBlank(text)) return failure(request, "blank message");
    const Account* account = accounts.find(user);
    StoredChatMessage message;
    message.id = book.nextMessageId++;
    message.scope = scope;
    message.gangId = gangId;
    message.coffeeshopId = coffeeshopId;
    message.user = user;
    message.userId = account ? account->userId : 0;
    // Name and user id are copied as they are now; a later change to the account does not alter
    // messages already posted. Without an account or a name, the user name stands in and keeps the
    // line attributable.
    message.username = account && !account->name.empty() ? account->name : user;
    message.msg = text;
    message.date = dateText(nowSeconds);
    message.time = static_cast<std::int64_t>(std::floor(nowSeconds));
    // The member map stores whether the user leads the gang, so this reads the role at posting
    // time. Other scopes leave the rank as it was.
    if (scope == "clan") message.rank = book.gang(gangId).members[user] ? "leader" : "member";
    book.messages.push_back(std::move(message));
    return successReply(true);
}

std::string report(ChatBook& book, const ChatMember& member, const DevRequest& request) {
    const std::string user = request.form.get("u");
    const long long id = request.form.getInt("id", 0);
    const StoredChatMessage* message = book.find(static_cast<int>(id));
    if (!message) return failure(request, "no such message");
    // The client chooses the id, so the same rule as for delivery applies: a message the reporter
    // could not have received cannot be reported.
    if (!canRead(member, *message)) return failure(request, "message of a channel the reporter cannot read");
    if (message->user == user) return failure(request, "own message");
    book.reports.emplace_back(user, message->id);
    return successReply(true);
}

}  // namespace

// The server's date text of a message, in UTC, from the engine clock.
std::string dateText(double nowSeconds) {
    // Floor rather than a plain cast, so that a time before 1970 rounds down as well; post()
    // rounds the numeric time the same way and the two fields agree.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(nowSeconds));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// The chat half of a ping: what arrived in the account's channels since the
// cursor of each, and the ids withdrawn since the last ping.
void addChatPushes(ChatBook& book, const std::string& user, rapidjson::Document& reply) {
    ChatMember& member = book.member(user);
    auto& allocator = reply.GetAllocator();
    rapidjson::Value messages(rapidjson::kArrayType);
    for (const StoredChatMessage& message : book.messages) {
        if (!canRead(member, message)) continue;
        // A channel seen for the first time gets a cursor of 0, so an account that has not fetched
        // yet receives the stored messages of that channel on its first ping.
        int& delivered = member.delivered[channelOf(message)];
        if (message.id <= delivered) continue;
        // Moves the cursor while walking, which works because messages are appended in id order.
        // With the cursor at 4 and messages 3, 5 and 6, this sends 5 and 6 and leaves it at 6.
        delivered = message.id;
        messages.PushBack(messageJson(message, allocator), allocator);
    }
    rapidjson::Value updates(rapidjson::kArrayType);
    for (int id : member.pendingUpdates) updates.PushBack(id, allocator);
    // Each withdrawn id is handed out once; a reply that gets lost is not repeated.
    member.pendingUpdates.clear();
    // AddMember does not replace an existing key, so any earlier value is removed first; otherwise
    // the object would hold the name twice.
    reply.RemoveMember("messages");
    reply.RemoveMember("donationUpdates");
    reply.AddMember("messages", messages, allocator);
    reply.AddMember("donationUpdates", updates, allocator);
}

ChatMember& ChatBook::member(const std::string& user) {
    // A new account belongs to no gang and no coffeeshop until it joins or
    // founds one.
    return members[user];
}

// Creates the gang when the id is new, so use findGang to ask whether one exists. An id of 0 marks
// a fresh entry.
StoredGang& ChatBook::gang(int id) {
    StoredGang& gang = gangs[id];
    if (gang.id == 0) {
        gang.id = id;
        gang.title = "Gang " + std::to_string(id);
        // Keeps the next number above ids chosen by callers: with nextGangId at 3, asking for gang
        // 7 raises it to 8, so a newly founded gang cannot land on an existing one.
        nextGangId = std::max(nextGangId, id + 1);
    }
    return gang;
}

StoredGang* ChatBook::findGang(int id) {
    const auto found = gangs.find(id);
    return found == gangs.end() ? nullptr : &found->second;
}

StoredCoffeeshop* ChatBook::findCoffeeshop(int id) {
    const auto found = coffeeshops.find(id);
    return found == coffeeshops.end() ? nullptr : &found->second;
}

const StoredChatMessage* ChatBook::find(int id) const {
    // Searches from the front, so the cost grows with the number of messages; null when no message
    // has the id.
    for (const StoredChatMessage& message : messages)
        if (message.id == id) return &message;
    return nullptr;
}

StoredChatMessage* ChatBook::find(int id) {
    // Shares the search of the const overload. Casting the const away is sound because this object
    // itself is not const.
    return const_cast<StoredChatMessage*>(static_cast<const ChatBook&>(*this).find(id));
}

void placeInGang(ChatBook& book, const std::string& user, int gangId, bool leader) {
    ChatMember& member = book.member(user);
    // A member has one gang at a time, so the old list is cleaned before the new id is set.
    // Placing a user in the same gang again just rewrites the leader flag, and gangId 0 only
    // leaves.
    if (member.gangId != 0) book.gang(member.gangId).members.erase(user);
    member.gangId = gangId;
    if (gangId != 0) book.gang(gangId).members[user] = leader;
}

void placeInCoffeeshop(ChatBook& book, const std::string& user, int coffeeshopId) {
    ChatMember& member = book.member(user);
    if (coffeeshopId == 0) {
        // Unlike gangs, coffeeshops can be several at once, and id 0 means leaving them all. The
        // ids are read here to clean the shops' own lists, so the member's set may be cleared only
        // afterwards.
        for (int id : member.coffeeshopIds)
            if (StoredCoffeeshop* left = book.findCoffeeshop(id)) left->members.erase(user);
        member.coffeeshopIds.clear();
        return;
    }
    StoredCoffeeshop& coffeeshop = book.coffeeshops[coffeeshopId];
    if (coffeeshop.id == 0) {
        coffeeshop.id = coffeeshopId;
        coffeeshop.title = "Coffeeshop " + std::to_string(coffeeshopId);
        book.nextCoffeeshopId = std::max(book.nextCoffeeshopId, coffeeshopId + 1);
    }
    // Both sides are sets, so joining twice changes nothing. The member's set decides who may read
    // and post, so updating just the shop's list would not let the user in.
    coffeeshop.members.insert(user);
    member.coffeeshopIds.insert(coffeeshopId);
}

void withdrawMessage(ChatBook& book, int id) {
    for (StoredChatMessage& message : book.messages)
        if (message.id == id) message.withdrawn = true;
    // The id is queued for each account in the book, whether or not it could read the message.
    // Accounts that have already received the text learn of the withdrawal on their next ping; a
    // later fetch shows the null msg.
    for (auto& [user, member] : book.members) member.pendingUpdates.push_back(id);
}

std::string answerChatRequest(ChatBook& chat, AccountBook& accounts, const DevRequest& request,
                              double nowSeconds) {
    const std::string user = request.form.get("u");
    ChatMember& member = chat.member(user);
    if (request.ns == "ClanManager" && request.m == "getMessages") {
        // Read from the member record, not from the request, so a client cannot ask for another
        // gang's messages.
        const int gangId = member.gangId;
        std::vector<std::string> channels{"global"};
        if (gangId != 0) channels.push_back("clan:" + std::to_string(gangId));
        return jsonText(fetchReply(
            chat, member,
            [&](const StoredChatMessage& m) {
                // Must select the same channels as the list above: a channel selected but not
                // listed would be sent again by the next ping, and one listed but not selected
                // would be marked as delivered unseen.
                return m.scope == "global" || (m.scope == "clan" && gangId != 0 && m.gangId == gangId);
            },
            channels));
    }
    if (request.ns == "ClanManager" && request.m == "sendMessage") {
        const std::string scope = request.form.get("scope");
        if (scope == "global") return post(chat, accounts, request, nowSeconds, "global", 0, 0);
        if (scope != "clan") return failure(request, "unknown scope");
        if (member.gangId == 0) return failure(request, "not in a gang");
        return post(chat, accounts, request, nowSeconds, "clan", member.gangId, 0);
    }
    if (request.ns == "ClanManager" && request.m == "reportChat") return report(chat, member, request);
    if (request.ns == "CoffeeshopManager") {
        // A missing id becomes -1, which is kept apart from 0: fetching with 0 succeeds with an
        // empty list and moves no cursor, while -1 fails the membership test.
        const int coffeeshopId = static_cast<int>(request.form.getInt("coffeeshop_id", -1));
        if (request.m == "getMessages") {
            if (coffeeshopId == 0)
                return jsonText(fetchReply(chat, member, [](const StoredChatMessage&) { return false; }, {}));
            if (!member.coffeeshopIds.count(coffeeshopId))
                return failure(request, "not a member of that coffeeshop");
            return jsonText(fetchReply(chat, member,
                                       [&](const StoredChatMessage& m) {
                                           return m.scope == "coffeeshop" && m.coffeeshopId == coffeeshopId;
                                       },
                                       {"coffeeshop:" + std::to_string(coffeeshopId)}));
        }
        if (request.m == "sendMessage") {
            // Id 0 is accepted for fetching but not for posting, since there is no channel to put
            // the message in.
            if (coffeeshopId <= 0 || !member.coffeeshopIds.count(coffeeshopId))
                return failure(request, "not a member of that coffeeshop");
            return post(chat, accounts, request, nowSeconds, "coffeeshop", 0, coffeeshopId);
        }
    }
    return failure(request, "not a chat request");
}

std::string answerAs(DevServer& server, const std::string& user, const std::string& body) {
    DevRequest request;
    // The user name is encoded, so a "&" or "=" in it cannot split the body into extra fields.
    request.body = body + "&u=" + formEncode(user);
    request.form = FormFields::parse(request.body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    const double now = eng::Clock::nowSecondsPrecise();
    // Takes the lock itself and holds it through the answer, just as the routed handlers do.
    auto state = server.lockState();
    if (request.ns == "ping" && request.m.empty()) return answerPing(state, user, now);
    if (isGangRequestRoute(request)) return answerGangRequest(state, request, now);
    if (isClanRoute(request)) return answerClanRequest(state, request);
    if (isCoffeeshopRoute(request)) return answerCoffeeshopRequest(state, request);
    if (isRankingRoute(request)) return answerRankingRequest(state, request);
    // Whatever no test above claims ends in the chat answers, which refuse a request they do not
    // know.
    return answerChatRequest(state.get<ChatBook>(), state.get<AccountBook>(), request, now);
}

void installChatRoutes(DevServer& server) {
    // One handler serves both namespaces, because answerChatRequest tells the requests apart by ns
    // and m. A chat method added there must also be registered below to be reachable by route.
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerChatRequest(state.get<ChatBook>(), state.get<AccountBook>(), request,
                                 eng::Clock::nowSecondsPrecise());
    });
    for (const char* m : {"getMessages", "sendMessage", "reportChat"})
        server.route("ClanManager", m, handler);
    for (const char* m : {"getMessages", "sendMessage"}) server.route("CoffeeshopManager", m, handler);
}

}  // namespace devserver
