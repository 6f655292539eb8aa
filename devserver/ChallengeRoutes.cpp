/*
 * Answers the challenge requests from the shared state: answerChallengeRequest takes the
 * challenge, base, account and battle books out of one lock, seeds the challenges if that has not
 * happened yet, and branches on the method name. An attack takes three requests in order:
 * setupHome charges the fee and leaves a pending raid, startAttack marks it started, and
 * finishAttack has finishRaid score it and appends an Entry to the challenge. Rankings, rewards,
 * logs and the right to watch a replay are worked out from those entries on demand, so there is no
 * separate score table to keep in step.
 */
#include "devserver/ChallengeRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using Allocator = rapidjson::Document::AllocatorType;
constexpr std::int64_t kDaySeconds = 24 * 3600;

std::string refused(const DevRequest& request, const std::string& why) {
    return refusedReply(request.name(), why);
}

// Pass the allocator of the document the value will join: rapidjson moves values into their parent
// without copying the text again.
rapidjson::Value text(const std::string& value, Allocator& a) {
    return jsonString(value, a);
}

// A mission base: the starting home with the defenses and storage of the
// challenge.
void seedBase(BaseBook& bases, const std::string& name, int turrets) {
    // The reference writes straight into the book. Buildings are appended, so a second call for
    // the same name would add another set; the seeded flag in ChallengeBook::seed prevents that.
    BaseAccount& base = bases.account(name);
    base.money = 4000;
    base.oil = 2000;
    const int tiles[][2] = {{12, 12}, {26, 12}, {12, 26}, {28, 28}};
    // The four listed tiles cap the count: turrets = 2 fills (12, 12) and (26, 12), and asking for
    // 6 would still place 4.
    for (int i = 0; i < turrets && i < 4; ++i) {
        BaseBuilding turret;
        turret.id = base.nextStructureId++;
        turret.type = "turret";
        turret.level = 1;
        turret.x = static_cast<float>(tiles[i][0]);
        turret.y = static_cast<float>(tiles[i][1]);
        base.buildings.push_back(turret);
    }
    BaseBuilding bank;
    bank.id = base.nextStructureId++;
    bank.type = "bank";
    bank.level = 1;
    bank.x = 26;
    bank.y = 26;
    base.buildings.push_back(bank);
}

std::string secondsText(double seconds) {
    std::ostringstream out;
    // Rounds to the nearest whole second, halves upward for the positive times stored here: 89.5
    // gives "90 s". The ranking compares the unrounded value, so two rows may show the same time
    // and still not be tied.
    out << static_cast<int>(std::lround(seconds)) << " s";
    return out.str();
}

// Each player's best attack, best first (ties: the quicker, then the
// earlier).
std::vector<const StoredChallenge::Entry*> ranking(const StoredChallenge& challenge) {
    // Points into challenge.attacks, so the result must be used before another attack is appended:
    // a push_back may move the entries.
    std::map<std::string, const StoredChallenge::Entry*> best;
    for (const StoredChallenge::Entry& entry : challenge.attacks) {
        const StoredChallenge::Entry*& mine = best[entry.user];
        // A null pointer marks the player's first entry. Both comparisons are strict, so a full
        // tie keeps the attack stored first: after 70 % in 90 s, 70 % in 80 s takes over, and a
        // later 70 % in 80 s does not.
        if (!mine || entry.destruction > mine->destruction ||
            (entry.destruction == mine->destruction && entry.seconds < mine->seconds))
            mine = &entry;
    }
    std::vector<const StoredChallenge::Entry*> list;
    for (const auto& [user, entry] : best) list.push_back(entry);
    // The map yields players in name order, which says nothing about merit, so the list is sorted
    // here. 80 % in 120 s comes before 70 % in 60 s, because time counts only between equal
    // destruction.
    std::stable_sort(list.begin(), list.end(), [](const auto* x, const auto* y) {
        if (x->destruction != y->destruction) return x->destruction > y->destruction;
        if (x->seconds != y->seconds) return x->seconds < y->seconds;
        return x->logId < y->logId;
    });
    return list;
}

// The place counts from 1, and 0 means the player has no attack on this challenge. Callers must
// test for 0 before treating the result as a place.
int rankOf(const StoredChallenge& challenge, const std::string& user) {
    const auto list = ranking(challenge);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->user == user) return static_cast<int>(i) + 1;
    return 0;
}

int remainingOf(const StoredChallenge& challenge, std::int64_t now) {
    // Clamped at 0, so a challenge past its end reports no time left instead of a negative number.
    // The difference is taken in 64 bits before it is narrowed.
    return static_cast<int>(std::max<std::int64_t>(0, challenge.endsAt - now));
}

// Fills whichever object it is given: a list row for getChallenges, the reply itself for
// getChallenge. Both replies thus carry the same keys, and a field added here shows up in both.
void addSummary(rapidjson::Value& row, const StoredChallenge& challenge, const std::string& user,
                std::int64_t now, Allocator& a) {
    row.AddMember("id", challenge.id, a);
    row.AddMember("title", text(challenge.title, a), a);
    row.AddMember("reward1", text(challenge.reward1, a), a);
    row.AddMember("reward2", text(challenge.reward2, a), a);
    row.AddMember("reward3", text(challenge.reward3, a), a);
    row.AddMember("destruction", bestDestructionOf(challenge, user), a);
    row.AddMember("state", challenge.state, a);
    row.AddMember("remaining_time", remainingOf(challenge, now), a);
    row.AddMember("pic", challenge.pic, a);
    row.AddMember("reward_top", text(challenge.rewardTop, a), a);
}

rapidjson::Value rankingRow(const StoredChallenge::Entry& entry, int place, bool me, AccountBook& accounts,
                            const char* placeKey, Allocator& a) {
    // An entry can name a user the account book does not find; the row then shows user id 0 and
    // the raw user name, so the places below it stay right.
    const Account* account = accounts.find(entry.user);
    rapidjson::Value row(rapidjson::kObjectType);
    row.AddMember("user_id", account ? account->userId : 0, a);
    // StringRef keeps the pointer and does not copy the key, so placeKey must outlive the
    // document. The callers pass the literals "id" and "rank".
    row.AddMember(rapidjson::StringRef(placeKey), place, a);
    row.AddMember("title", text(account ? account->name : entry.user, a), a);
    row.AddMember("destruction", entry.destruction, a);
    row.AddMember("time2", text(secondsText(entry.seconds), a), a);
    row.AddMember("highlight", me, a);
    return row;
}

// A challenge raid's replay goes to its own attacker only: a mission base
// has no owner to watch it, and other players' attempts are theirs.
std::string answerChallengeReplay(const ChallengeBook& book, const BattleBook& battles,
                                  const DevRequest& request) {
    const std::string user = request.form.get("u");
    const int logId = static_cast<int>(request.form.getInt("logid", -1));
    const auto replay = battles.replays.find(logId);
    // The replay book is shared with other kinds of raid, so the stored mode is checked as well as
    // the id. A missing logid becomes -1 and is refused here.
    if (logId <= 0 || replay == battles.replays.end() || replay->second.mode != "challenge")
        return refused(request, "no challenge raid of that id");
    // Ownership is read from the challenge entries: the log id and the user must match in the same
    // entry, in whichever challenge it lies.
    bool own = false;
    for (const auto& [id, challenge] : book.challenges)
        for (const StoredChallenge::Entry& entry : challenge.attacks)
            own = own || (entry.logId == logId && entry.user == user);
    if (!own) return refused(request, "another player's challenge raid");
    const std::string reply = replaySetupOf(replay->second);
    return reply.empty() ? refused(request, "the stored replay cannot be read") : reply;
}

}  // namespace

void ChallengeBook::seed(BaseBook& bases, std::int64_t now) {
    // Called at the start of each challenge request, so the flag makes later calls free and keeps
    // the attacks already recorded from being overwritten.
    if (seeded) return;
    seeded = true;
    struct Seed {
        int id;
        const char* title;
        int state;
        int cost;
        int turrets;
        const char* top;
    };
    const Seed seeds[] = {{1, "Harbour Heist", 0, 500, 2, "Golden pistol"},
                          {2, "Old Mill", 1, 300, 1, ""},
                          {3, "Night Market", 2, 800, 3, ""}};
    for (const Seed& seed : seeds) {
        StoredChallenge challenge;
        challenge.id = seed.id;
        challenge.title = seed.title;
        challenge.reward1 = "500";
        challenge.reward2 = "250";
        challenge.reward3 = "100";
        challenge.rewardTop = seed.top;
        challenge.state = seed.state;
        // A finished challenge ends at the moment of seeding, so its remaining time is 0. The
        // other two get three days, 259200 s; the one in state 2 stays closed despite that, since
        // setupHome also tests the state.
        challenge.endsAt = seed.state == 1 ? now : now + 3 * kDaySeconds;
        challenge.pic = seed.id;
        challenge.cost = seed.cost;
        challenge.base = "#challenge-" + std::to_string(seed.id);
        seedBase(bases, challenge.base, seed.turrets);
        challenges[seed.id] = challenge;
    }
}

StoredChallenge* ChallengeBook::find(int id) {
    const auto it = challenges.find(id);
    return it == challenges.end() ? nullptr : &it->second;
}

int bestDestructionOf(const StoredChallenge& challenge, const std::string& user) {
    // Starting from 0 makes "no attack yet" and "an attack that destroyed nothing" look alike; use
    // rankOf where the two must be told apart.
    int best = 0;
    for (const StoredChallenge::Entry& entry : challenge.attacks)
        if (entry.user == user) best = std::max(best, entry.destruction);
    return best;
}

std::string answerChallengeRequest(SharedState::Lock& state, const DevRequest& request, double nowSeconds) {
    ChallengeBook& book = state.get<ChallengeBook>();
    BaseBook& bases = state.get<BaseBook>();
    AccountBook& accounts = state.get<AccountBook>();
    BattleBook& battles = state.get<BattleBook>();
    const auto now = static_cast<std::int64_t>(nowSeconds);
    // Must come before the branches below, which would otherwise find an empty book on the first
    // request.
    book.seed(bases, now);
    const std::string user = request.form.get("u");
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();

    if (request.m == "getChallenges") {
        reply.AddMember("success", true, a);
        rapidjson::Value list(rapidjson::kArrayType);
        for (const auto& [id, challenge] : book.challenges) {
            rapidjson::Value row(rapidjson::kObjectType);
            addSummary(row, challenge, user, now, a);
            list.PushBack(row, a);
        }
        reply.AddMember("challenges", list, a);
        return jsonText(reply);
    }
    if (request.m == "validateLog") {
        // Here "id" is an attack's log id, not a challenge id, which is why this branch stands
        // before the challenge lookup. An admin is accepted for another player's attack, but the
        // log id must still exist in some challenge.
        const int logId = static_cast<int>(request.form.getInt("id", -1));
        const Account* asker = accounts.find(user);
        bool accept = false;
        for (const auto& [id, challenge] : book.challenges)
            for (const StoredChallenge::Entry& entry : challenge.attacks)
                accept =
                    accept || (entry.logId == logId && (entry.user == user || (asker && asker->isAdmin)));
        reply.AddMember("success", true, a);
        reply.AddMember("accept", accept, a);
        return jsonText(reply);
    }

    if (request.m == "setupHomeForReplay") return answerChallengeReplay(book, battles, request);

    // The requests name the challenge under three different keys. The last one, "challenge_id",
    // serves getRanking and getAttacksLog, and also an unknown method, which is refused either
    // here or at the end.
    const char* idKey = request.m == "getChallenge" || request.m == "setupHome"     ? "id"
                        : request.m == "startAttack" || request.m == "finishAttack" ? "challengeid"
                                                                                    : "challenge_id";
    // A missing id becomes -1, which no seeded challenge uses, so it ends as an unknown challenge.
    StoredChallenge* challenge = book.find(static_cast<int>(request.form.getInt(idKey, -1)));
    if (!challenge) return refused(request, "unknown challenge");

    if (request.m == "getChallenge") {
        reply.AddMember("success", true, a);
        addSummary(reply, *challenge, user, now, a);
        int mine = 0, successful = 0, attackers = 0, successes = 0;
        for (const StoredChallenge::Entry& entry : challenge->attacks) {
            if (entry.user == user) {
                ++mine;
                // An attack counts as a success from 50 % destruction; the comparison adds 1 or 0.
                // With attacks of 49, 50 and 80 by this player, success_attacks is 2.
                successful += entry.destruction >= 50;
            }
            successes += entry.destruction >= 50;
        }
        // The ranking holds one entry per player, so its length is the number of different
        // attackers, while total_attacks counts repeats too.
        attackers = static_cast<int>(ranking(*challenge).size());
        const int rank = rankOf(*challenge, user);
        reply.AddMember("your_attacks", mine, a);
        reply.AddMember("success_attacks", successful, a);
        // The first three places get the matching reward text, so rank 2 gives "250" with the
        // seeded prizes. Rank 0, no attack yet, and rank 4 or lower give "0".
        reply.AddMember("your_reward",
                        text(rank >= 1 && rank <= 3 ? (rank == 1   ? challenge->reward1
                                                       : rank == 2 ? challenge->reward2
                                                                   : challenge->reward3)
                                                    : "0",
                             a),
                        a);
        reply.AddMember("rank", rank, a);
        reply.AddMember("cost", challenge->cost, a);
        reply.AddMember("total_units", 0, a);
        reply.AddMember("total_attackers", attackers, a);
        reply.AddMember("total_attacks", static_cast<int>(challenge->attacks.size()), a);
        reply.AddMember("total_success_attacks", successes, a);
        return jsonText(reply);
    }
    if (request.m == "getRanking") {
        reply.AddMember("success", true, a);
        const auto list = ranking(*challenge);
        rapidjson::Value top(rapidjson::kArrayType), me(rapidjson::kArrayType);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool mine = list[i]->user == user;
            // Index 9 is the last row of the top list. A player at index 12 goes into ranking_me
            // as place 13; one inside the top list is highlighted there and ranking_me stays
            // empty.
            if (i < ChallengeBook::kRankingSize)
                top.PushBack(rankingRow(*list[i], static_cast<int>(i) + 1, mine, accounts, "id", a), a);
            else if (mine)
                me.PushBack(rankingRow(*list[i], static_cast<int>(i) + 1, true, accounts, "rank", a), a);
        }
        reply.AddMember("ranking", top, a);
        reply.AddMember("ranking_me", me, a);
        return jsonText(reply);
    }
    if (request.m == "getAttacksLog") {
        reply.AddMember("success", true, a);
        rapidjson::Value logs(rapidjson::kArrayType);
        for (const StoredChallenge::Entry& entry : challenge->attacks) {
            if (entry.user != user) continue;
            rapidjson::Value row(rapidjson::kObjectType);
            row.AddMember("id", entry.logId, a);
            row.AddMember("destruction", entry.destruction, a);
            row.AddMember("time", text(secondsText(entry.seconds), a), a);
            row.AddMember("stars", entry.stars, a);
            row.AddMember("start_time", static_cast<int64_t>(entry.startTime), a);
            row.AddMember("has_replay", battles.replays.count(entry.logId) > 0, a);
            logs.PushBack(row, a);
        }
        reply.AddMember("logs", logs, a);
        return jsonText(reply);
    }
    if (request.m == "setupHome") {
        // Both tests are needed: the state keeps its seeded value in this code when the time runs
        // out, so an open challenge is closed by the clock.
        if (challenge->state != 0 || remainingOf(*challenge, now) <= 0) return refused(request, "not open");
        BaseAccount& player = bases.account(user);
        if (player.money < challenge->cost) return refused(request, "the fee is not there");
        // Taken after the refusals above, so a closed challenge or a short purse costs nothing.
        // Each set-up is charged again, even when the last one was not fought.
        player.money -= challenge->cost;
        const std::string snapshot = setUpRaid(accounts, bases, battles, user, challenge->base, "challenge",
                                               challenge->id, nowSeconds);
        // The snapshot arrives as text, so it is parsed again to add the player's best; the copy
        // kept with the pending raid does not get this field.
        rapidjson::Document base;
        if (!eng::parseJson(base, snapshot) || !base.IsObject())
            return refused(request, "the base cannot be read");
        base.AddMember("best_destruction", bestDestructionOf(*challenge, user), base.GetAllocator());
        return jsonText(base);
    }
    if (request.m == "startAttack") {
        const auto it = battles.pending.find(user);
        // An attacker has one pending raid whatever its kind, so the mode must match too: a duel
        // could carry the same number in modeId.
        if (it == battles.pending.end() || it->second.mode != "challenge" ||
            it->second.modeId != challenge->id)
            return refused(request, "no challenge raid set up");
        if (it->second.started) return refused(request, "the raid has started already");
        it->second.started = true;
        return successReply(true);
    }
    if (request.m == "finishAttack") {
        const auto it = battles.pending.find(user);
        // finishRaid is given the mode but not the challenge, so the id is compared first.
        // Otherwise a raid on challenge 1 could be entered under challenge 3.
        if (it == battles.pending.end() || it->second.modeId != challenge->id)
            return refused(request, "another challenge");
        FinishedRaid finished;
        std::string why;
        if (!finishRaid(battles, request, "challenge", finished, why)) return refused(request, why);
        const double seconds = std::strtod(request.form.get("time", "0").c_str(), nullptr);
        StoredChallenge::Entry entry;
        entry.logId = finished.logId;
        entry.user = user;
        entry.destruction = finished.score.percent;
        // The time decides ties, so it is held to 0 to 180 s: 95.5 stays, while 200, a negative
        // number or a NaN becomes 180, the slowest place in a tie.
        entry.seconds = seconds >= 0 && seconds <= 180 ? seconds : 180;
        entry.stars = finished.score.stars;
        entry.startTime = now;
        // Appended before the rank is asked for below, so the reply's rank already includes this
        // attack. A weaker repeat leaves the player's place as it was.
        challenge->attacks.push_back(entry);
        reply.AddMember("success", true, a);
        reply.AddMember("logId", finished.logId, a);
        reply.AddMember("msg_type", entry.destruction >= 100 ? 1 : 2, a);
        reply.AddMember("rank", rankOf(*challenge, user), a);
        return jsonText(reply);
    }
    return refused(request, "unknown challenge request");
}

void installChallengeRoutes(DevServer& server) {
    for (const char* method : {"getChallenges", "getChallenge", "getRanking", "getAttacksLog", "setupHome",
                               "startAttack", "finishAttack", "validateLog", "setupHomeForReplay"})
        server.route("ChallengeManager", method, requireEnvelope([](const DevRequest& request, DevServer& s) {
                         // The lock lives until the reply text is built, so the fee, the pending
                         // raid and the entries change together as other requests see them.
                         auto state = s.lockState();
                         return answerChallengeRequest(state, request, eng::Clock::nowSecondsPrecise());
                     }));
}

}  // namespace devserver
