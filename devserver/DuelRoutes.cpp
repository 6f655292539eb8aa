/*
 * Answers the raids fought inside an accepted friendly duel and the revenge raids against a player
 * who raided the caller's base. A duel raid passes through answerDuelRequest three times:
 * setupHome prepares it, startAttack marks the caller's pending raid as started, and finishAttack
 * turns it into a log whose stars go to recordDuelAttack. The steps are tied together by the
 * pending raid stored under the caller's name, which counts only if its mode is "duel" and its
 * mode id is this duel. The route handlers take the state lock once and pass it down, so a whole
 * answer sees one consistent set of books.
 */
#include "devserver/DuelRoutes.h"

#include <rapidjson/document.h>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using Duel = FriendlyDuelBook::Duel;

std::string refused(const DevRequest& request, const std::string& why) {
    return refusedReply(request.name(), why);
}

bool isParty(const Duel& duel, const std::string& user) {
    return user == duel.inviter || user == duel.invited;
}

// The reference lets a caller read or set the side's id in place; 0 means that side has not
// attacked. Anyone but the inviter gets the invited side's id, so check isParty first.
int& attackIdOf(Duel& duel, const std::string& user) {
    return user == duel.inviter ? duel.inviterAttackId : duel.invitedAttackId;
}

// Either party may watch either raid: with attack ids 7 and 9 in one duel, both players get both
// replays.
std::string answerDuelReplay(SharedState::Lock& state, const DevRequest& request) {
    const std::string user = request.form.get("u");
    const int logId = static_cast<int>(request.form.getInt("logid", -1));
    BattleBook& battles = state.get<BattleBook>();
    const auto replay = battles.replays.find(logId);
    // An id of 0 must not reach the scan below, where it would match a duel in which a side has
    // not attacked yet.
    if (logId <= 0 || replay == battles.replays.end() || replay->second.mode != "duel")
        return refused(request, "no duel raid of that id");
    bool ours = false;
    for (const auto& [id, duel] : state.get<FriendlyDuelBook>().duels)
        ours =
            ours || (isParty(duel, user) && (duel.inviterAttackId == logId || duel.invitedAttackId == logId));
    if (!ours) return refused(request, "a raid of another duel");
    const std::string reply = replaySetupOf(replay->second);
    return reply.empty() ? refused(request, "the stored replay cannot be read") : reply;
}

}  // namespace

std::string answerDuelRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    // This request names a logid and no duelId, so it has to branch off before the duel lookup,
    // which would refuse it as unknown.
    if (request.m == "setupHomeForReplay") return answerDuelReplay(state, request);
    FriendlyDuelBook& book = state.get<FriendlyDuelBook>();
    BaseBook& bases = state.get<BaseBook>();
    BattleBook& battles = state.get<BattleBook>();
    const auto now = static_cast<long long>(nowSeconds);
    // Settling comes before the lookup so that a duel whose day has just ended is no longer
    // Running when its state is tested below.
    settleDuels(book, bases, now);
    const std::string user = request.form.get("u");
    // A missing or unreadable duelId becomes -1, which matches no duel because ids count up from
    // 1.
    const auto found = book.duels.find(static_cast<int>(request.form.getInt("duelId", -1)));
    if (found == book.duels.end()) return refused(request, "unknown duel");
    Duel& duel = found->second;
    if (!isParty(duel, user)) return refused(request, "not a side of the duel");
    if (request.m == "setupHome") {
        if (duel.state != FriendlyDuelBook::Running) return refused(request, "the duel is not under way");
        // The attack id is written when a raid finishes, not when it is set up, so an unfinished
        // raid does not trip this check.
        if (attackIdOf(duel, user) > 0) return refused(request, "already attacked");
        const std::string& other = user == duel.inviter ? duel.invited : duel.inviter;
        return setUpRaid(state.get<AccountBook>(), bases, battles, user, other, "duel", duel.id, nowSeconds);
    }
    // The iterator may be used below only after `ours` has been tested, since it can be the end of
    // the map.
    const auto pending = battles.pending.find(user);
    const bool ours = pending != battles.pending.end() && pending->second.mode == "duel" &&
                      pending->second.modeId == duel.id;
    if (request.m == "startAttack") {
        if (!ours) return refused(request, "no duel raid set up");
        if (pending->second.started) return refused(request, "the raid has started already");
        pending->second.started = true;
        return successReply(true);
    }
    // Neither this step nor startAttack looks at the duel's state. A raid that outlasts its duel
    // therefore still finishes and gets its log id, and recordDuelAttack decides whether it
    // counts.
    if (request.m == "finishAttack") {
        if (!ours) return refused(request, "no duel raid under way");
        FinishedRaid finished;
        std::string why;
        if (!finishRaid(battles, request, "duel", finished, why)) return refused(request, why);
        // A result after the duel's day still is the raid's log, but counts
        // for no duel.
        if (!recordDuelAttack(book, bases, user, duel.id, finished.logId, finished.score.stars, now))
            eng::Log::info("devserver", request.name() + ": the duel was over; the attack does not count");
        return loggedReply(finished.logId);
    }
    return refused(request, "unknown duel request");
}

// Two records are needed: the replay tells who attacked whom, and the defense row of the same log
// id holds the flag that says whether the revenge is still open.
std::string answerSetupForRevenge(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    BattleBook& battles = state.get<BattleBook>();
    BaseBook& bases = state.get<BaseBook>();
    const std::string user = request.form.get("u");
    const int logId = static_cast<int>(request.form.getInt("logid", -1));
    const auto it = battles.replays.find(logId);
    // Only a plain raid on the player's own base can be avenged.
    if (it == battles.replays.end() || it->second.victim != user || !it->second.mode.empty() ||
        !bases.hasAccount(user))
        return refused(request, "not a defense of the player");
    // Points into the account's own rows, so clearing the flag through it changes the stored log
    // and not a copy.
    FightLog* defense = nullptr;
    for (FightLog& row : bases.account(user).defenseLogs)
        if (row.logId == logId) defense = &row;
    if (!defense || !defense->hasRevenge) return refused(request, "already avenged");
    // The flag goes down at set-up, not at the end of the raid, so a second request for the same
    // log is refused as already avenged.
    defense->hasRevenge = false;
    return setUpRaid(state.get<AccountBook>(), bases, battles, user, it->second.attacker, "revenge", logId,
                     nowSeconds);
}

// The four duel methods share one handler that branches on the method name, so a new one has to be
// added both to this list and to answerDuelRequest.
void installDuelRoutes(DevServer& server) {
    for (const char* method : {"setupHome", "startAttack", "finishAttack", "setupHomeForReplay"})
        server.route("DuelManager", method, requireEnvelope([](const DevRequest& request, DevServer& s) {
                         auto state = s.lockState();
                         return answerDuelRequest(state, request, eng::Clock::nowSecondsPrecise());
                     }));
    server.route("UserManager", "setupHomeForRevenge",
                 requireEnvelope([](const DevRequest& request, DevServer& s) {
                     auto state = s.lockState();
                     return answerSetupForRevenge(state, request, eng::Clock::nowSecondsPrecise());
                 }));
}

}  // namespace devserver
