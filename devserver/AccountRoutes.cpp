/*
 * Answers sign-up, log-in and the other account requests from an AccountBook and registers them as
 * server routes. A route takes the state lock, then hands the book and the request to an answer
 * function, which reads the form, changes the book and returns the reply's JSON text. Log-in also
 * draws on other areas: the base area gives the lowest client job id to go on from, the periphery
 * area says whether a gift waits, and the session book receives the new token. The UserManager
 * methods share one dispatcher, and only the name change can touch the base area's gems.
 */
#include "devserver/AccountRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/PeripheryRoutes.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";
// The live server's limits on a display name, in UTF-8 bytes.
constexpr std::size_t kMinNameBytes = 3;
constexpr std::size_t kMaxNameBytes = 30;

// The reason goes to the log alone. The client gets the same bare "success" false whatever went
// wrong, so a wrong password and an unknown user look alike to it.
std::string failure(const DevRequest& request, const std::string& why) {
    eng::Log::warn(kTag, eng::Log::outside(request.name()) + " refused: " + why);
    return successReply(false);
}

// The client's version text ("10.4"); false when it is not wholly a number.
bool parseVersion(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so for "10.4b" end sits before the "b"
    // and the text is refused. It also accepts "inf" and "nan"; a NaN compares false with
    // everything and would slip through the "below minimumVersion" test in answerLogin.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Name and value are both copied into the document's allocator, so the caller's strings may go
// away before the reply is written out.
void addString(rapidjson::Document& reply, const char* name, const std::string& value) {
    auto& allocator = reply.GetAllocator();
    reply.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(value.c_str(), allocator), allocator);
}

void addBool(rapidjson::Document& reply, const char* name, bool value) {
    auto& allocator = reply.GetAllocator();
    reply.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(value), allocator);
}

void addInt(rapidjson::Document& reply, const char* name, int value) {
    auto& allocator = reply.GetAllocator();
    reply.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(value), allocator);
}

// The first name of a new account is free and leaves the free change
// alone; a change after that is free once, then costs changeNameGem from
// the base area's gems. A name another account holds, or a change the
// player cannot pay, is answered "changed" false.
std::string answerSetName(AccountBook& book, BaseBook* base, const DevRequest& request) {
    Account* account = book.find(request.form.get("u"));
    if (!account) return failure(request, "unknown user");
    const std::string name = request.form.get("name");
    if (name.size() < kMinNameBytes || name.size() > kMaxNameBytes)
        return failure(request, "bad name length");
    rapidjson::Document reply(rapidjson::kObjectType);
    addBool(reply, "success", true);
    // Names are compared byte for byte, so a difference in case makes another name. The player's
    // own account is left out of the search, otherwise sending the present name again would count
    // as taken.
    const bool taken = std::any_of(book.accounts.begin(), book.accounts.end(), [&](const auto& entry) {
        return entry.second.name == name && entry.first != account->username;
    });
    bool changed = !taken;
    if (changed && !account->name.empty()) {
        // With the free change used up and changeNameGem at 100, a wallet of 250 gems is left with
        // 150, while one of 40 refuses the change and stays as it is. A free change has price 0
        // and so passes even without a wallet.
        const int price = account->canChangeNameFree ? 0 : account->changeNameGem;
        BaseAccount* wallet = base ? &base->account(account->username) : nullptr;
        if (price > 0 && (!wallet || wallet->gems < price)) {
            changed = false;
        } else {
            // The wallet can be null here only when there is nothing to pay, hence the check.
            if (wallet) wallet->gems -= price;
            account->canChangeNameFree = false;
        }
    }
    if (changed) account->name = name;
    addBool(reply, "changed", changed);
    return jsonText(reply);
}

std::string answerUpdatePlayGamesId(AccountBook& book, const DevRequest& request) {
    Account* account = book.find(request.form.get("u"));
    const std::string id = request.form.get("id");
    if (!account) return failure(request, "unknown user");
    if (id.empty()) return failure(request, "no Play Games id");
    // This replaces whatever binding the id had, whereas answerLogin leaves an existing binding
    // alone and merely reports the conflict.
    book.accountByPlayGamesId[id] = account->username;
    account->playGamesId = id;
    return successReply(true);
}

std::string answerAccountForPlayGamesId(AccountBook& book, const DevRequest& request) {
    // "success" is true even when nothing is bound to the id; "done" carries the result. A binding
    // to a user name that the book does not know counts as no binding.
    rapidjson::Document reply(rapidjson::kObjectType);
    addBool(reply, "success", true);
    const auto bound = book.accountByPlayGamesId.find(request.form.get("id"));
    const Account* account = bound == book.accountByPlayGamesId.end() ? nullptr : book.find(bound->second);
    addBool(reply, "done", account != nullptr);
    if (account) {
        addString(reply, "username", account->username);
        addString(reply, "password", account->password);
    }
    return jsonText(reply);
}

std::string answerCheckLoginInfo(AccountBook& book, const DevRequest& request) {
    const Account* account = book.find(request.form.get("username"));
    const bool matches = account && account->password == request.form.get("password");
    if (!matches) return failure(request, "the credentials do not match");
    return successReply(true);
}

// The last client job id the base area still holds for the user: a job that
// is still running must not get its id handed out again.
int clientJidFloor(const BaseBook& book, const std::string& user) {
    // A user without an entry in the base area holds no jobs and gets 0. Jobs with client ids 4
    // and 9 give 9.
    const auto it = book.accounts.find(user);
    if (it == book.accounts.end()) return 0;
    int highest = 0;
    for (const BaseJob& job : it->second.jobs) highest = std::max(highest, job.clientJid);
    return highest;
}

}  // namespace

Account& AccountBook::createAccount() {
    // One counter feeds the user name, the password and the user id, so they stay in step: the
    // first account is player1 with user id 1. Turning the counter back would produce a name
    // already in the map, and emplace would then hand back the old account.
    const int number = ++signups;
    Account account;
    account.username = "player" + std::to_string(number);
    // Numbered, so runs are repeatable. Every character a form body treats
    // specially is in it, so only a client that encodes it can log in.
    account.password = "pw" + std::to_string(number) + "&k=+ %2F/";
    account.userId = number;
    account.lang = newAccountLang;
    // The map's key is copied from the user name before the account itself is moved into place,
    // because a pair builds its first part first. Map entries do not move when others are added,
    // so the returned reference stays good.
    auto placed = accounts.emplace(account.username, std::move(account));
    return placed.first->second;
}

// Gives null for an unknown name. The pointer leads into the map, so changes through it are
// changes to the stored account.
Account* AccountBook::find(const std::string& username) {
    const auto it = accounts.find(username);
    return it == accounts.end() ? nullptr : &it->second;
}

std::string answerSignup(AccountBook& book) {
    const Account& account = book.createAccount();
    eng::Log::info(kTag, "signup made account " + eng::Log::outside(account.username));
    rapidjson::Document reply(rapidjson::kObjectType);
    addBool(reply, "success", true);
    addString(reply, "username", account.username);
    addString(reply, "password", account.password);
    return jsonText(reply);
}

std::string answerLogin(AccountBook& book, SessionBook& sessions, const DevRequest& request,
                        const std::array<std::string, 3>& endpoints, int clientJidFloor) {
    double version = 0;
    // The version is tested before the credentials, so an outdated client learns about its version
    // even when its password is wrong. Text that does not parse is treated like a version that is
    // too low. With the minimum at 10.4, "10.5" passes and "10.3" does not.
    if (!parseVersion(request.form.get("v"), version) || version < book.minimumVersion) {
        eng::Log::warn(kTag, "login refused: client version too old");
        rapidjson::Document reply(rapidjson::kObjectType);
        addBool(reply, "success", false);
        addBool(reply, "version_error", true);
        return jsonText(reply);
    }
    Account* account = book.find(request.form.get("u"));
    if (!account || account->password != request.form.get("p"))
        return failure(request, "unknown user or wrong password");

    // A Play Games id bound to another account makes the game ask which of
    // the two the player wants; an unbound one is bound to this account.
    bool multiplePlayGames = false;
    const std::string playGamesId = request.form.get("playgamesid");
    if (!playGamesId.empty()) {
        const auto bound = book.accountByPlayGamesId.find(playGamesId);
        if (bound == book.accountByPlayGamesId.end()) {
            book.accountByPlayGamesId[playGamesId] = account->username;
            account->playGamesId = playGamesId;
        } else {
            // In a conflict neither the map nor the account changes. The log-in still succeeds and
            // only the flag tells the client.
            multiplePlayGames = bound->second != account->username;
        }
    }
    // The stored id can only rise: 12 stored against a floor of 9 stays 12, while a floor of 15
    // lifts it to 15. The result goes out as "client_jid" below.
    account->clientJid = std::max(account->clientJid, clientJidFloor);

    // Issued after the version and credential checks, so a refused log-in leaves no session
    // behind.
    const std::string token = issueSessionToken(sessions, account->username);
    eng::Log::info(kTag, "login of " + eng::Log::outside(account->username));

    rapidjson::Document reply(rapidjson::kObjectType);
    addBool(reply, "success", true);
    addString(reply, "token", token);
    addString(reply, "name", account->name);
    addString(reply, "clan", account->clan);
    addString(reply, "lang", account->lang);
    addBool(reply, "hasWar", account->hasWar);
    addBool(reply, "hasChallenge", account->hasChallenge);
    addBool(reply, "hasClan", account->hasClan);
    addBool(reply, "enableReport", account->enableReport);
    addBool(reply, "isAdmin", account->isAdmin);
    addBool(reply, "hasDuel", account->hasDuel);
    addBool(reply, "hasGift", account->hasGift);
    addInt(reply, "changeNameGem", account->changeNameGem);
    addBool(reply, "canChangeNameFree", account->canChangeNameFree);
    addInt(reply, "freeGemPerShare", account->freeGemPerShare);
    addInt(reply, "freeGemPerVideo", account->freeGemPerVideo);
    addBool(reply, "isDebug", account->isDebug);
    addInt(reply, "client_jid", account->clientJid);
    addInt(reply, "user_id", account->userId);
    addString(reply, "server1", endpoints[0]);
    addString(reply, "server2", endpoints[1]);
    addString(reply, "server3", endpoints[2]);
    addBool(reply, "multiplePlayGames", multiplePlayGames);
    return jsonText(reply);
}

// Picks the answer by method name. Only setName uses base; the others work on the book alone.
std::string answerAccountRequest(AccountBook& book, const DevRequest& request, BaseBook* base) {
    if (request.m == "setName") return answerSetName(book, base, request);
    if (request.m == "updatePlayGamesId") return answerUpdatePlayGamesId(book, request);
    if (request.m == "getAccountForAnotherPlayGamesId") return answerAccountForPlayGamesId(book, request);
    if (request.m == "checkLoginInfo") return answerCheckLoginInfo(book, request);
    return failure(request, "not an account request");
}

void installAccountRoutes(DevServer& server) {
    // Open: a device without an account, and a log-in, have no session yet.
    server.route("signup", [](const DevRequest&, DevServer& s) {
        auto state = s.lockState();
        return answerSignup(state.get<AccountBook>());
    });
    server.route("login", [](const DevRequest& request, DevServer& s) {
        const std::array<std::string, 3> endpoints = s.endpointUrls();
        auto state = s.lockState();
        // The floor and the gift flag are worked out before the credentials are checked, because
        // answerLogin gets the floor as an argument and copies hasGift from the stored account
        // into its reply. The flag is therefore refreshed even when the log-in is then refused.
        const int floor = clientJidFloor(state.get<BaseBook>(), request.form.get("u"));
        if (Account* account = state.get<AccountBook>().find(request.form.get("u")))
            account->hasGift = giftWaiting(state.get<PeripheryBook>(), account->username);
        return answerLogin(state.get<AccountBook>(), state.get<SessionBook>(), request, endpoints, floor);
    });
    // All four names lead to the same handler, which tells them apart by request.m. A new method
    // needs its name here as well as a branch in answerAccountRequest.
    for (const char* method :
         {"setName", "updatePlayGamesId", "getAccountForAnotherPlayGamesId", "checkLoginInfo"}) {
        server.route("UserManager", method, requireEnvelope([](const DevRequest& request, DevServer& s) {
                         auto state = s.lockState();
                         return answerAccountRequest(state.get<AccountBook>(), request,
                                                     &state.get<BaseBook>());
                     }));
    }
}

}  // namespace devserver
