#pragma once
// The stand-in server's chat: one store of messages for the global channel,
// every gang's channel and every coffeeshop's, the gangs and coffeeshops the
// accounts belong to, and what each account's ping still has to push.
//
// Players found and join gangs and coffeeshops (ClanRoutes.h,
// CoffeeshopRoutes.h); a new account is in neither. Tests, and the runner's
// other devices, move accounts with `placeInGang` and `placeInCoffeeshop`.
//
// Routes, behind requireEnvelope:
//   ClanManager.getCurrentClan          -> {"success", "hasClan", "clan": {"id", "title",
//                                           "desc", "isAdmin", "isPrivate", "warReady",
//                                           "members": [{"id", "title", "level", "respect",
//                                           "banned"}]}} (served by GangRoutes.h)
//   ClanManager.leaveClan               -> {"success"}: a member leaves his gang; the
//                                           leader's lead passes to the next member
//   ClanManager.getMessages             -> {"success", "messages"}: the last 50 global
//                                           messages and the last 50 of the account's gang
//   ClanManager.sendMessage msg, scope  -> {"success"}; scope "global", or "clan" for a
//                                           gang member; a blank text is refused
//   ClanManager.reportChat id           -> {"success"}; the message must exist, be readable
//                                           by the reporter and not be the reporter's own
//   ClanManager.troopRequest / moneyRequest / oilRequest msg
//                                       -> {"success", "accept", "val", "id"}: a gang member's
//                                           request, one per kRequestIntervalSeconds, posted
//                                           in the gang's channel as a "donate", "donate_money"
//                                           or "donate_oil" message asking for "val"
//   ClanManager.sendTroop unit_id, msg_id -> {"success", "done"}: a member of the request's
//                                           gang other than the requester gives one soldier
//                                           for 100 money; its energy is clamped to what the
//                                           request still lacks, and a full request (or too
//                                           little money) is refused with "done" false
//   ClanManager.sendBroadcastMessage clanId, msg -> {"success", "done"}: the gang's admin
//                                           posts a "broadcast" message to the gang
//   ClanManager.setWarState ready, clanId -> {"success", "done"}: the admin sets war readiness
//   ClanManager.kick user_id / banUser userId -> {"success"}: the admin removes, or bans
//                                           (a second ban lifts it), another member
//                                           Each of these four refuses ("success" false) a
//                                           member who is not the admin, or names another gang
//   CoffeeshopManager.getMessages coffeeshop_id -> {"success", "messages"} of that
//                                           coffeeshop, for its members; id 0: none chosen,
//                                           no messages
//   CoffeeshopManager.sendMessage msg, coffeeshop_id -> {"success"}, for its members
//   ping (devserver/PingRoute.h)        -> adds "messages": what arrived in the
//                                           account's channels since it last fetched
//                                           or pinged them (its own messages
//                                           included, as the live server does), and
//                                           "donationUpdates": ids of messages
//                                           withdrawn since
//
// Every message gets one id from one counter, so ids grow in the order of
// arrival across channels; replies list messages oldest first.

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace devserver {

class DevServer;
struct AccountBook;
struct DevRequest;

struct StoredChatMessage {
    int id = 0;
    std::string scope;  // "global", "clan", "coffeeshop"
    int gangId = 0;
    int coffeeshopId = 0;
    int userId = 0;
    std::string user;      // the account's user name (for checks, never sent)
    std::string username;  // the display name shown
    std::string msg;
    std::string date;
    std::int64_t time = 0;
    std::string type = "msg";
    std::string rank;
    // A request's bar: what it asks of the gang and what it has so far.
    int currentEnergy = 0;
    int maxEnergy = 0;
    // Taken down: its text reads null from then on.
    bool withdrawn = false;
};

struct StoredGang {
    int id = 0;
    std::string title;
    std::string description;
    bool isPrivate = false;
    bool warReady = false;
    // Member user names; the value says whether the member leads the gang.
    std::map<std::string, bool> members;
    // Members the gang's admin has banned (a second ban lifts it).
    std::set<std::string> banned;
};

// A player-made chat room. Its owner is a member like the others, and the
// only one who may kick or edit.
struct StoredCoffeeshop {
    static constexpr int kCapacity = 20;

    int id = 0;
    std::string title;
    std::string description;
    std::string owner;
    int capacity = kCapacity;
    std::set<std::string> members;
};

struct ChatMember {
    int gangId = 0;
    // Every coffeeshop the account has joined (its own among them).
    std::set<int> coffeeshopIds;
    // The newest message id already given to the account, per channel
    // ("global", "clan:<id>", "coffeeshop:<id>").
    std::map<std::string, int> delivered;
    // Withdrawn message ids its next ping reports.
    std::vector<int> pendingUpdates;
    // Seconds of the account's last accepted request to its gang.
    std::int64_t lastRequestTime = 0;
    // Soldiers the gang donated to the account, as (donor, unit id).
    std::vector<std::pair<std::string, int>> receivedTroops;
};

struct ChatBook {
    static constexpr int kRequestIntervalSeconds = 1200;
    static constexpr int kTroopRequestEnergy = 10;
    static constexpr int kResourceRequestAmount = 500;
    static constexpr int kDonationFee = 100;
    // Every soldier of the stand-in's homes carries a pistol.
    static constexpr int kDonatedTroopEnergy = 1;
    static constexpr std::size_t kFetchLimit = 50;

    std::vector<StoredChatMessage> messages;
    std::map<int, StoredGang> gangs;
    std::map<int, StoredCoffeeshop> coffeeshops;
    std::map<std::string, ChatMember> members;
    // Reports as (reporter user name, message id).
    std::vector<std::pair<std::string, int>> reports;
    int nextMessageId = 1;
    int nextGangId = 1;
    int nextCoffeeshopId = 1;

    // The account's chat state; a new account is in no gang and no
    // coffeeshop.
    ChatMember& member(const std::string& user);
    // The gang of that id, made (titled "Gang <id>") when there is none.
    StoredGang& gang(int id);
    // The gang or coffeeshop of that id, or none.
    StoredGang* findGang(int id);
    StoredCoffeeshop* findCoffeeshop(int id);
    const StoredChatMessage* find(int id) const;
    StoredChatMessage* find(int id);
};

// Moves the account to gang `gangId` (0: no gang), as a member or leader.
void placeInGang(ChatBook& book, const std::string& user, int gangId, bool leader = false);
// Makes the account a member of coffeeshop `coffeeshopId`, made (titled
// "Coffeeshop <id>", ownerless) when there is none; 0 takes it out of all.
void placeInCoffeeshop(ChatBook& book, const std::string& user, int coffeeshopId);
// The server's date text ("YYYY-MM-DD HH:MM:SS", UTC) of a moment.
std::string dateText(double nowSeconds);
// Withdraws a message (a request filled, a message taken down): its text
// becomes null for later fetches and every account's next ping lists its id.
void withdrawMessage(ChatBook& book, int id);

// The chat answers, under the state lock (the routes take it). `user` is
// the request's "u". A request this area does not serve answers failure.
std::string answerChatRequest(ChatBook& chat, AccountBook& accounts, const DevRequest& request,
                              double nowSeconds);

// A request as another device of `user` would send it, answered at once
// without the network and without an envelope (tests and the runner play
// a second player with it). The body is "ns=...&m=..." with form-encoded
// values; the ping ("ns=ping") included.
std::string answerAs(DevServer& server, const std::string& user, const std::string& body);

// The chat's half of the ping reply (see above); sets both arrays whole.
void addChatPushes(ChatBook& book, const std::string& user, rapidjson::Document& reply);

// Installs the routes above (the ping aside: PingRoute installs it).
void installChatRoutes(DevServer& server);

}  // namespace devserver
