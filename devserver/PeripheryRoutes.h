#pragma once
// The stand-in server's side of the home's periphery: the saved home
// layouts, feedback, the log-in information by e-mail, the free gem gift,
// the administrators' replay checks, and the push queue the ping drains.
//
// Routes, behind requireEnvelope (the user is the envelope's "u"):
//   UserManager.saveMap  id (1..3)    -> {"success"}; the home's buildings into the slot
//   UserManager.loadMap  id (1..3)    -> {"success", "done"}; done when the slot holds
//       a layout, which then replaces the home's buildings (running jobs stay)
//   UserManager.sendFeedback  e, msg  -> {"success"}; a message of 10 bytes or more
//   UserManager.requesLoginInfo  email, username, password
//       -> {"success"} when the credentials are the account's own (the
//          server's misspelling of the method is kept)
//   UserManager.getFreeGem            -> {"success", "done", "val"}: the account's
//       waiting gift, once; "done" false when none waits
//   AttackManager.validateLog  id     -> {"success", "accept"}
//   ChallengeManager.validateLog  id  -> {"success", "accept"}: both refused
//       ("success" false) unless the account is an administrator; accept when
//       the id is a known log
//   ping (devserver/PingRoute.h)       adds every push queued for the user,
//       drained in order
//
// A push is queued by whoever stands for the other players (a test, the
// runner) with queuePush; the next ping of that user delivers it.

#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "devserver/BaseRoutes.h"

namespace devserver {

class DevServer;
struct AccountBook;
struct DevRequest;

struct Pushes {
    // Chat message objects as the ping sends them (JSON texts).
    std::vector<std::string> messages;
    std::vector<int> donationUpdates;
    std::vector<std::string> notifications;
    // Title and text.
    std::vector<std::pair<std::string, std::string>> systemMessages;
};

struct PeripheryBook {
    static constexpr int kSlots = 3;
    // The gems of the gift a new account finds waiting.
    static constexpr int kWelcomeGiftGems = 10;

    // User -> slot -> the saved buildings.
    std::map<std::string, std::map<int, std::vector<BaseBuilding>>> savedMaps;
    // User -> gift gems still waiting (a new account has its welcome gift).
    std::map<std::string, int> claimedGifts;
    struct Feedback {
        std::string user;
        std::string email;
        std::string message;
    };
    std::vector<Feedback> feedback;
    // Addresses the log-in information went to, by user.
    std::map<std::string, std::vector<std::string>> loginInfoSent;
    // Log ids the replay checks accept.
    std::set<int> knownLogs = {1, 7, 42};
    std::map<std::string, Pushes> pushes;
};

// Whether a gift still waits for the user (the log-in reply's "hasGift").
bool giftWaiting(const PeripheryBook& book, const std::string& user);
void queuePush(PeripheryBook& book, const std::string& user, const Pushes& push);
// Moves the user's queued pushes into the ping reply's four arrays.
void drainPushes(PeripheryBook& book, const std::string& user, rapidjson::Document& reply);

// The answer to one of the requests above (the ping aside), under the state
// lock; tests call it directly.
std::string answerPeripheryRequest(PeripheryBook& book, AccountBook& accounts, BaseBook& base,
                                   const DevRequest& request);

void installPeripheryRoutes(DevServer& server);

}  // namespace devserver
