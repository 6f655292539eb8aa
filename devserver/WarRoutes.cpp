/*
 * Runs the wars between gangs: it shows the current war, lists gangs that can be challenged and
 * takes a member's raid through its three requests. A raid must go through setupHome, startAttack
 * and finishAttack in that order; the pending raid in the battle book carries the mode and war id
 * from one step to the next. A finished raid is appended to its war's attack list, and stars and
 * used attacks are counted from that list whenever they are needed. The functions here take no
 * lock themselves, so the installed handler holds the state lock around each answer.
 */
#include "devserver/WarRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using Allocator = rapidjson::Document::AllocatorType;

std::string refused(const DevRequest& request, const std::string& why) {
    return refusedReply(request.name(), why);
}

rapidjson::Value text(const std::string& value, Allocator& a) {
    return jsonString(value, a);
}

// Accounts are kept by user name, so finding one by number means a walk through all of them. The
// pointer leads into the book and is good only while that account stays there; null means no such
// id.
const std::string* userNameOf(AccountBook& accounts, int userId) {
    for (const auto& [name, account] : accounts.accounts)
        if (account.userId == userId) return &account.username;
    return nullptr;
}

int gangOf(ChatBook& chat, const std::string& user) {
    return chat.member(user).gangId;
}

// Rows follow the gang's present members. The attacks of someone who has left no longer appear in
// a row, though warStarsOf still counts them for the gang he fought for.
rapidjson::Value membersOf(const StoredWar& war, ChatBook& chat, AccountBook& accounts, int gang,
                           Allocator& a) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& [user, leader] : chat.gang(gang).members) {
        const Account* account = accounts.find(user);
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", account ? account->userId : 0, a);
        row.AddMember("title", text(account ? account->name : user, a), a);
        const StoredWar::Attack* against = nullptr;
        std::vector<const StoredWar::Attack*> own;
        for (const StoredWar::Attack& attack : war.attacks) {
            // Keeps the best attack made on this member. The strict comparison lets the earlier
            // one stand on a tie: with 2, 3 and 3 stars the second attack is shown.
            if (attack.target == user && (!against || attack.stars > against->stars)) against = &attack;
            // Pointers into the war's list, in the order fought; they hold because nothing is
            // added to the list while the rows are built.
            if (attack.attacker == user) own.push_back(&attack);
        }
        const auto nameOf = [&](const std::string& who) {
            const Account* other = accounts.find(who);
            return other ? other->name : who;
        };
        const auto idOf = [&](const std::string& who) {
            const Account* other = accounts.find(who);
            return other ? other->userId : 0;
        };
        row.AddMember("attacked_by_id", against ? idOf(against->attacker) : 0, a);
        row.AddMember("attacked_by_title", text(against ? nameOf(against->attacker) : "", a), a);
        row.AddMember("attacked_by_stars", against ? against->stars : 0, a);
        // Every row has the same members however often the player has attacked: slots are numbered
        // from 1, and an unused one gets id 0, an empty title and 0 stars.
        for (int k = 0; k < WarBook::kAttacksPerMember; ++k) {
            const StoredWar::Attack* attack =
                k < static_cast<int>(own.size()) ? own[static_cast<std::size_t>(k)] : nullptr;
            const std::string prefix = "attack_" + std::to_string(k + 1) + "_";
            rapidjson::Value id(attack ? idOf(attack->target) : 0);
            rapidjson::Value title = text(attack ? nameOf(attack->target) : "", a);
            rapidjson::Value stars(attack ? attack->stars : 0);
            row.AddMember(text(prefix + "id", a), id, a);
            row.AddMember(text(prefix + "title", a), title, a);
            row.AddMember(text(prefix + "stars", a), stars, a);
        }
        list.PushBack(row, a);
    }
    return list;
}

std::string answerCurrentWar(ChatBook& chat, AccountBook& accounts, WarBook& wars, const std::string& user,
                             std::int64_t now) {
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    const int home = gangOf(chat, user);
    StoredWar* war = wars.latestOf(home);
    // A gang that never fought, or a caller without one, gets zeros and empty lists, and no titles
    // or rewards.
    if (!war) {
        reply.AddMember("available", false, a);
        reply.AddMember("war_id", 0, a);
        reply.AddMember("start_time", 0, a);
        reply.AddMember("home", rapidjson::Value(rapidjson::kArrayType), a);
        reply.AddMember("away", rapidjson::Value(rapidjson::kArrayType), a);
        return jsonText(reply);
    }
    // Home and away are seen from the caller's side, whichever gang declared the war. Members of
    // the two gangs therefore read the same war with the sides swapped.
    const int away = war->gangA == home ? war->gangB : war->gangA;
    const bool running = war->runningAt(now);
    // Present sizes, so the star totals below move when members join or leave. With 5 members at
    // home and 4 away, home can win 12 stars and away 15.
    const int homeMembers = static_cast<int>(chat.gang(home).members.size());
    const int awayMembers = static_cast<int>(chat.gang(away).members.size());
    // A finished war is still sent in full with "available" false, so its result can be read until
    // the gang's next war replaces it.
    reply.AddMember("available", running, a);
    reply.AddMember("war_id", war->id, a);
    reply.AddMember("reward_win", war->rewardWin, a);
    reply.AddMember("reward_lose", war->rewardLose, a);
    reply.AddMember("home_clan_title", text(chat.gang(home).title, a), a);
    reply.AddMember("away_clan_title", text(chat.gang(away).title, a), a);
    reply.AddMember("home_stars", warStarsOf(*war, home), a);
    reply.AddMember("away_stars", warStarsOf(*war, away), a);
    // Three stars for each member of the other gang.
    reply.AddMember("home_total_stars", 3 * awayMembers, a);
    reply.AddMember("away_total_stars", 3 * homeMembers, a);
    reply.AddMember("home", membersOf(*war, chat, accounts, home, a), a);
    reply.AddMember("away", membersOf(*war, chat, accounts, away, a), a);
    // Just one of the two times is sent: the finish while the war runs, the start once it is over.
    if (running)
        reply.AddMember("finish_time", static_cast<int64_t>(war->finishTime), a);
    else
        reply.AddMember("start_time", static_cast<int64_t>(war->startTime), a);
    return jsonText(reply);
}

// Lists the gangs that answerCreateWar would accept as opponents at this moment. The caller's own
// state is not looked at, so someone who is no admin sees the list too.
std::string answerReadyClans(ChatBook& chat, BaseBook& bases, WarBook& wars, const std::string& user,
                             std::int64_t now) {
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    rapidjson::Value list(rapidjson::kArrayType);
    const int home = gangOf(chat, user);
    for (auto& [id, gang] : chat.gangs) {
        // Leaves out the caller's own gang, gangs not ready for war and gangs without members;
        // those still fighting drop out just below.
        if (id == home || !gang.warReady || gang.members.empty()) continue;
        const StoredWar* war = wars.latestOf(id);
        if (war && war->runningAt(now)) continue;
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", id, a);
        row.AddMember("title", text(gang.title, a), a);
        row.AddMember("member_count", static_cast<int>(gang.members.size()), a);
        // The gang's respect is the sum over its members; one without a base adds nothing.
        int respect = 0;
        for (const auto& [member, leader] : gang.members)
            if (bases.hasAccount(member)) respect += bases.account(member).respect;
        row.AddMember("respect", respect, a);
        list.PushBack(row, a);
    }
    reply.AddMember("clans", list, a);
    return jsonText(reply);
}

// Counts attacks entered in the war's list, so a raid counts only once finishAttack has recorded
// it.
int attacksUsed(const StoredWar& war, const std::string& user) {
    return static_cast<int>(
        std::count_if(war.attacks.begin(), war.attacks.end(),
                      [&](const StoredWar::Attack& attack) { return attack.attacker == user; }));
}

}  // namespace

// Walks the wars in rising id order, so the last match is the newest, running or not. Callers must
// test runningAt themselves and expect null for a gang that has had no war.
StoredWar* WarBook::latestOf(int gangId) {
    StoredWar* latest = nullptr;
    for (auto& [id, war] : wars)
        if (war.involves(gangId)) latest = &war;
    return latest;
}

// Returns the new war's id, or 0 with nothing changed when the gangs are the same, one does not
// exist or one is still fighting. Readiness and the caller's rights are left to answerCreateWar.
int declareWar(WarBook& wars, ChatBook& chat, int gangA, int gangB, std::int64_t now, std::int64_t seconds) {
    if (gangA == gangB || !chat.gangs.count(gangA) || !chat.gangs.count(gangB)) return 0;
    for (int gang : {gangA, gangB}) {
        const StoredWar* war = wars.latestOf(gang);
        if (war && war->runningAt(now)) return 0;
    }
    StoredWar war;
    // Ids must keep rising: latestOf and the war log both take the highest id for the newest war.
    war.id = wars.nextWarId++;
    war.gangA = gangA;
    war.gangB = gangB;
    war.startTime = now;
    // A war declared at 1000 for 3600 seconds gets the finish time 4600. The rewards are copied in
    // as well, so each war carries its own.
    war.finishTime = now + seconds;
    war.rewardWin = WarBook::kRewardWin;
    war.rewardLose = WarBook::kRewardLose;
    wars.wars[war.id] = war;
    return war.id;
}

// Only the best attack on each target counts, so repeating a raid adds just the improvement.
// Attacks of 1 and 3 stars on one player and 2 on another give 3 + 2 = 5, not 6.
int warStarsOf(const StoredWar& war, int gang) {
    std::map<std::string, int> best;
    for (const StoredWar::Attack& attack : war.attacks)
        if (attack.gangId == gang) best[attack.target] = std::max(best[attack.target], attack.stars);
    int stars = 0;
    for (const auto& [target, value] : best) stars += value;
    return stars;
}

std::string answerWarRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    ChatBook& chat = state.get<ChatBook>();
    AccountBook& accounts = state.get<AccountBook>();
    WarBook& wars = state.get<WarBook>();
    BattleBook& battles = state.get<BattleBook>();
    const std::string user = request.form.get("u");
    const auto now = static_cast<std::int64_t>(nowSeconds);
    // The two views are answered before the war is looked up, as they also serve callers whose
    // gang has none.
    if (request.m == "getCurrentWar") return answerCurrentWar(chat, accounts, wars, user, now);
    if (request.m == "getReadyClans") return answerReadyClans(chat, state.get<BaseBook>(), wars, user, now);

    const int home = gangOf(chat, user);
    StoredWar* war = wars.latestOf(home);
    if (request.m == "setupHome") {
        if (!war || !war->runningAt(now)) return refused(request, "no war under way");
        const std::string* target = userNameOf(accounts, static_cast<int>(request.form.getInt("id", -1)));
        const int away = war->gangA == home ? war->gangB : war->gangA;
        // Requiring the other gang also rules out the caller himself and his own comrades.
        if (!target || gangOf(chat, *target) != away)
            return refused(request, "not a member of the other gang");
        if (attacksUsed(*war, user) >= WarBook::kAttacksPerMember)
            return refused(request, "both attacks used");
        // The mode and the war's id go along with the raid; startAttack and finishAttack later
        // compare against them.
        return setUpRaid(accounts, state.get<BaseBook>(), battles, user, *target, "war", war->id, nowSeconds);
    }
    if (request.m == "startAttack") {
        // Pending raids are kept by attacker, so a player has at most one, and it may belong to
        // another kind of raid; hence the test of the mode.
        const auto it = battles.pending.find(user);
        if (it == battles.pending.end() || it->second.mode != "war")
            return refused(request, "no war raid set up");
        if (it->second.started) return refused(request, "the raid has started already");
        if (request.form.getInt("enemyId", -1) != it->second.enemyId)
            return refused(request, "another enemy");
        // Time passes between set-up and start, so the war may have ended or a new one begun. The
        // stored war id catches the second case, which runningAt alone would let through.
        if (!war || war->id != it->second.modeId || !war->runningAt(now))
            return refused(request, "the war is over");
        // From here a second startAttack for the same raid is refused.
        it->second.started = true;
        return successReply(true);
    }
    if (request.m == "finishAttack") {
        FinishedRaid finished;
        std::string why;
        // On success `finished` holds the raid, its score and its log id; on failure `why` holds
        // the reason that is sent to the log.
        if (!finishRaid(battles, request, "war", finished, why)) return refused(request, why);
        // A result that comes after the war ended still is the raid's log,
        // but counts for no war.
        const auto found = wars.wars.find(finished.raid.modeId);
        // The war is found by the id stored with the raid, not by the caller's latest war. The
        // braces fill the attack by position: attacker, target, stars, log id, gang, destruction,
        // time; a change to the order of the fields must be made here too.
        if (found != wars.wars.end() && found->second.runningAt(now))
            found->second.attacks.push_back({user, finished.raid.victim, finished.score.stars, finished.logId,
                                             home, finished.score.percent, now});
        return loggedReply(finished.logId);
    }
    return refused(request, "unknown war request");
}

// These names must match the ones tested in answerWarRequest. The remaining WarManager methods are
// installed by installWarLogRoutes, so a server needs both calls to answer all of them.
void installWarRoutes(DevServer& server) {
    for (const char* method : {"getCurrentWar", "getReadyClans", "setupHome", "startAttack", "finishAttack"})
        server.route("WarManager", method, requireEnvelope([](const DevRequest& request, DevServer& s) {
                         auto state = s.lockState();
                         return answerWarRequest(state, request, eng::Clock::nowSecondsPrecise());
                     }));
}

}  // namespace devserver
