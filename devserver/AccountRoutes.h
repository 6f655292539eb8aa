#pragma once
// The stand-in server's accounts: sign-up, log-in, the display name and the
// binding of a Play Games id to an account.
//
// Routes:
//   signup                        -> {"success", "username", "password"}: a new account
//   login  u, p, lang, v, os, device, playgamesid ("hasGift" while the
//          welcome gift of PeripheryRoutes waits)
//       -> the whole log-in reply: "success", "token", "name", "clan", "lang",
//          the flags, "changeNameGem", "freeGemPerShare", "freeGemPerVideo",
//          "isDebug", "client_jid", "user_id", "server1".."server3" (this
//          server's own endpoints) and "multiplePlayGames"; a version below
//          `minimumVersion` answers {"success": false, "version_error": true},
//          bad credentials {"success": false}
//   UserManager.setName  name     -> {"success", "changed"}; the name must be 3-30 bytes;
//       a first name is free, a change free once and then "changeNameGem" gems
//   UserManager.updatePlayGamesId  id  -> {"success"}; binds id to the user "u"
//   UserManager.getAccountForAnotherPlayGamesId  id
//       -> {"success", "done", "username", "password"} of the account bound to id
//   UserManager.checkLoginInfo  username, password -> {"success"}: they match
// Sign-up and log-in are open; the others sit behind requireEnvelope.
//
// Passwords the stand-in makes contain "&", "=", "+", "%" and a blank, so a
// client that forgets to form-encode them cannot log in. Nothing here logs a
// password or a token.

#include <array>
#include <map>
#include <string>

namespace devserver {

class DevServer;
struct DevRequest;
struct SessionBook;
struct BaseBook;

struct Account {
    std::string username;
    std::string password;
    // The display name; empty until the player chose one (the game then
    // shows the comic and asks).
    std::string name;
    std::string clan;
    // The language the server chose for the account.
    std::string lang = "fa";
    int userId = 0;
    // The Play Games id this account was last logged in with, if any.
    std::string playGamesId;

    bool hasWar = true;
    bool hasChallenge = true;
    // The gang feature is on for every account (the gangs and chat pages).
    bool hasClan = true;
    bool enableReport = false;
    bool isAdmin = false;
    bool hasDuel = true;
    bool hasGift = false;
    bool canChangeNameFree = true;
    bool isDebug = false;
    int changeNameGem = 100;
    int freeGemPerShare = 5;
    int freeGemPerVideo = 3;
    // The last client job id the account is known to have used.
    int clientJid = 0;
};

// The accounts area's part of the server state.
struct AccountBook {
    // By user name.
    std::map<std::string, Account> accounts;
    // Play Games id -> the user name of the account it is bound to.
    std::map<std::string, std::string> accountByPlayGamesId;
    // Accounts made so far; numbers the next one.
    int signups = 0;
    // Log-ins of a lower client version get "version_error".
    double minimumVersion = 10.4;
    // The language the server chooses for a new account. Not the game's
    // default, so a new player's language visibly comes from the server.
    std::string newAccountLang = "en";

    // Makes and remembers a new account with a fresh user name and password.
    Account& createAccount();
    Account* find(const std::string& username);
};

// The answers, under the state lock (the routes take it; tests call these
// directly). Each returns the reply's JSON text.
std::string answerSignup(AccountBook& book);
// `endpoints` are the server's three endpoint URLs; `clientJidFloor` the
// highest client job id the base area still holds for the user.
std::string answerLogin(AccountBook& book, SessionBook& sessions, const DevRequest& request,
                        const std::array<std::string, 3>& endpoints, int clientJidFloor);
// `base` charges a paid name change; none makes every paid change refused.
std::string answerAccountRequest(AccountBook& book, const DevRequest& request, BaseBook* base = nullptr);

// Installs the routes above.
void installAccountRoutes(DevServer& server);

}  // namespace devserver
