#include "devserver/DuelRoutes.h"

#include <rapidjson/document.h>

#include <cstdlib>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {
namespace {

std::string refused(const DevRequest& request, const std::string& why) {
    return refusedReply(request.name(), why);
}

}  // namespace

int seedDuel(DuelBook& duels, const std::string& inviter, const std::string& invited, int prize) {
    StoredDuel duel;
    duel.id = duels.nextDuelId++;
    duel.inviter = inviter;
    duel.invited = invited;
    duel.prize = prize;
    duels.duels[duel.id] = duel;
    return duel.id;
}

std::string answerDuelRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    DuelBook& book = state.get<DuelBook>();
    BattleBook& battles = state.get<BattleBook>();
    const std::string user = request.form.get("u");
    const auto found = book.duels.find(static_cast<int>(request.form.getInt("duelId", -1)));
    if (found == book.duels.end()) return refused(request, "unknown duel");
    StoredDuel& duel = found->second;
    const bool side = user == duel.inviter || user == duel.invited;
    if (!side) return refused(request, "not a side of the duel");
    if (request.m == "setupHome") {
        if (duel.state != 2) return refused(request, "the duel is not under way");
        if (duel.results.count(user)) return refused(request, "already attacked");
        const std::string& other = user == duel.inviter ? duel.invited : duel.inviter;
        return setUpRaid(state.get<AccountBook>(), state.get<BaseBook>(), battles, user, other, "duel",
                         duel.id, nowSeconds);
    }
    const auto pending = battles.pending.find(user);
    const bool ours = pending != battles.pending.end() && pending->second.mode == "duel" &&
                      pending->second.modeId == duel.id;
    if (request.m == "startAttack") {
        if (!ours) return refused(request, "no duel raid set up");
        if (pending->second.started) return refused(request, "the raid has started already");
        pending->second.started = true;
        return successReply(true);
    }
    if (request.m == "finishAttack") {
        if (!ours) return refused(request, "no duel raid under way");
        int logId = 0;
        BattleBook::PendingRaid ended;
        std::string why;
        if (!finishRaid(battles, request, "duel", logId, ended, why)) return refused(request, why);
        double percent = std::strtod(request.form.get("destructionPercent", "0").c_str(), nullptr);
        if (!(percent >= 0 && percent <= 100)) percent = 0;
        duel.results[user] = percent;
        if (duel.results.size() == 2) {
            const double mine = duel.results[duel.inviter];
            const double theirs = duel.results[duel.invited];
            duel.state = mine > theirs ? 4 : mine < theirs ? 5 : 7;
        }
        return loggedReply(logId);
    }
    return refused(request, "unknown duel request");
}

std::string answerSetupForRevenge(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    BattleBook& battles = state.get<BattleBook>();
    DuelBook& duels = state.get<DuelBook>();
    const std::string user = request.form.get("u");
    const int logId = static_cast<int>(request.form.getInt("logid", -1));
    const auto it = battles.replays.find(logId);
    // Only a plain raid on the player's own base can be avenged.
    if (it == battles.replays.end() || it->second.victim != user || !it->second.mode.empty())
        return refused(request, "not a defense of the player");
    if (duels.avenged.count(logId)) return refused(request, "already avenged");
    duels.avenged.insert(logId);
    return setUpRaid(state.get<AccountBook>(), state.get<BaseBook>(), battles, user, it->second.attacker,
                     "revenge", logId, nowSeconds);
}

void installDuelRoutes(DevServer& server) {
    for (const char* method : {"setupHome", "startAttack", "finishAttack"})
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
