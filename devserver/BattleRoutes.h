#pragma once
// The stand-in server's side of raids, visits and replays.
//
// A raid's opponent is another account the server keeps (its base in the
// `BaseBook`, its name in the `AccountBook`), picked in user-name order and
// moved on by one for every set-up the attacker asks for, so "next" shows
// another base. The set-up answers a snapshot of that base (its buildings,
// money and oil at that moment) with the attacker's army; the snapshot is
// kept with the pending raid, and a finished raid stores it with the replay
// it is sent, so a replay's set-up returns the very base the raid was fought
// on (the battle's generator is seeded from it).
//
// Routes, every one behind requireEnvelope:
//   UserManager.setupHomeForAttack   [tutorial=yes] -> {"success", "victim",
//       "funds", "structures", "levelAndRespect", "weapons", "units"};
//       refused when no other account exists
//   AttackManager.startAttack        enemyId [revenge=1] -> {"success"};
//       refused unless it names the victim of the attacker's pending raid,
//       once, and revenge=1 comes exactly with a revenge raid
//   AttackManager.finishAttack       enemyId, destructionPercent, moneyGained,
//       oilGained, unitsStats, replayInfo (base64url, "." fill) ->
//       {"success", "logId", "stars", "destructionPercent", "moneyGained",
//       "oilGained", "respect"} as the server settled them; refused without a
//       started raid on that enemy or with a replay that does not decode to
//       a JSON list of at most kMaxReplayEvents objects, or with a revenge
//       flag that does not match the raid. The result is
//       checked and both accounts credited and logged (RaidResult.h).
//   UserManager.setupHomeForVisit    id -> the snapshot of that user's base
//       (no army); refused for an unknown id
//   UserManager.setupHomeForReplay   logid -> the stored snapshot with the
//       army and "replayInfo" (the list, plain JSON); refused for a log id
//       the attacker or the victim does not own

#include <rapidjson/document.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/RaidResult.h"

namespace devserver {

class DevServer;
struct AccountBook;
struct BaseBook;
struct DevRequest;

constexpr std::size_t kMaxReplayEvents = 180 * 60;
// An upload longer than this is refused before it is decoded.
constexpr std::size_t kMaxReplayUploadBytes = 2 * 1024 * 1024;

struct BattleBook {
    struct PendingRaid {
        std::string victim;
        int enemyId = 0;
        // The set-up reply's JSON text (the base and the army).
        std::string snapshot;
        bool started = false;
        // "" for a plain raid, else the variant that set it up ("revenge",
        // "challenge", "war", "duel"), whose own routes start and finish it.
        std::string mode;
        // The challenge, duel or defense log the raid belongs to.
        int modeId = 0;
    };
    struct StoredReplay {
        std::string attacker;
        std::string victim;
        std::string snapshot;
        // The decoded replay list's JSON text.
        std::string replayInfo;
        std::string mode;
    };
    // By attacker.
    std::map<std::string, PendingRaid> pending;
    // How many set-ups each attacker asked for: picks the next opponent.
    std::map<std::string, int> setups;
    std::map<int, StoredReplay> replays;
    int nextLogId = 1;
};

// The uploaded replay: base64url with "." fill into the JSON text it holds.
// False (and `why`) for a character outside the alphabet, a text past
// kMaxReplayUploadBytes, a decoded text that is not a JSON list of objects,
// or more than kMaxReplayEvents entries.
bool decodeUploadedReplay(std::string_view upload, std::string& json, std::string& why);

// The answers, under the state lock (the routes take it; tests call these).
std::string answerSetupForAttack(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                                 const DevRequest& request, double nowSeconds);
std::string answerStartAttack(BattleBook& battles, const DevRequest& request);
std::string answerFinishAttack(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                               const DevRequest& request, double nowSeconds);
std::string answerSetupForVisit(AccountBook& accounts, BaseBook& bases, const DevRequest& request,
                                double nowSeconds);
std::string answerSetupForReplay(BattleBook& battles, const DevRequest& request);
// A stored replay's set-up reply (its snapshot with "replayInfo"); "" when
// the stored texts cannot be read. The caller checks who may watch it.
std::string replaySetupOf(const BattleBook::StoredReplay& replay);

// A raid of `attacker` on `victim`'s base, for the variants: the snapshot
// with the attacker's army, kept as the attacker's pending raid of `mode`.
// The reply's text.
std::string setUpRaid(AccountBook& accounts, BaseBook& bases, BattleBook& battles,
                      const std::string& attacker, const std::string& victim, const std::string& mode,
                      int modeId, double nowSeconds);
// A raid its result ended: the raid as it was set up, what the client
// reported, the facts the server holds and the score they allow.
struct FinishedRaid {
    int logId = 0;
    BattleBook::PendingRaid raid;
    ReportedResult reported;
    RaidFacts facts;
    RaidScore score;
};

// Ends the attacker's started raid of `mode` ("" for a plain raid) with the
// result `request` reports (its enemyId must name the raid's victim, its
// replay must decode) and scores it by the checks every raid gets
// (scoreResult), storing the replay. False with `why` otherwise. Every
// variant's result goes through here, so none is scored on the client's
// word alone.
bool finishRaid(BattleBook& battles, const DevRequest& request, const std::string& mode,
                FinishedRaid& finished, std::string& why);

void installBattleRoutes(DevServer& server);

}  // namespace devserver
