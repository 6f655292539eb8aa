/*
 * Keeps friendly duels from invitation to payout and moves the gems staked on them. createDuel
 * takes the inviter's stake and acceptDuel the same from the invited player; each later change out
 * of Waiting or Running hands the held gems back or to the winner through giveGems. No timer ends
 * a duel: settleDuels does it on demand, so it has to run before a duel's state is relied on.
 * Ended duels stay in the book, where duelLogOf and getDuel still report them. The functions that
 * take the books expect the caller to hold the state lock.
 */
#include "devserver/FriendlyDuelRoutes.h"

#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/DuelRoutes.h"
#include "devserver/FormFields.h"
#include "devserver/JsonReply.h"
#include "devserver/LogRoutes.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace devserver {

namespace {

constexpr const char* kTag = "devserver";
using Allocator = rapidjson::Document::AllocatorType;
using Duel = FriendlyDuelBook::Duel;

// Answers success false, for requests that make no sense for the caller. A request that is well
// formed but stopped by a duel rule gets doneReply(false) instead, with success true.
std::string refused(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

// error_id is written only when done is false. Accepting and rejecting give no reason of their own
// and so send 0.
std::string doneReply(bool done, int errorId = 0) {
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("done", done, a);
    if (!done) reply.AddMember("error_id", errorId, a);
    return jsonText(reply);
}

// Requests name the other player by number, while duels store user names, so this walks the
// accounts to get from one to the other. The result points into the book; it is null if no account
// has the id.
const Account* accountOfId(AccountBook& accounts, long long userId) {
    for (const auto& [name, account] : accounts.accounts)
        if (account.userId == userId) return &account;
    return nullptr;
}

bool isParty(const Duel& duel, const std::string& user) {
    return duel.inviter == user || duel.invited == user;
}

// These are the two states in which gems are held: one stake while Waiting, both while Running.
bool isOpen(const Duel& duel) {
    return duel.state == FriendlyDuelBook::Waiting || duel.state == FriendlyDuelBook::Running;
}

// A player without a base has nowhere to keep gems, so the amount is dropped in that case.
void giveGems(BaseBook& bases, const std::string& user, int gems) {
    if (bases.hasAccount(user)) bases.account(user).gems += gems;
}

// Expects a Running duel, since it pays out two stakes without checking that both were taken. With
// a prize of 50 the winner gets 100, and in a draw each side gets its 50 back. A side that did not
// attack has 0 stars, so a 0 star attack against no attack is a draw.
void finish(Duel& duel, BaseBook& bases) {
    if (duel.inviterStars > duel.invitedStars) {
        duel.state = FriendlyDuelBook::Won;
        giveGems(bases, duel.inviter, 2 * duel.prize);
    } else if (duel.inviterStars < duel.invitedStars) {
        duel.state = FriendlyDuelBook::Lost;
        giveGems(bases, duel.invited, 2 * duel.prize);
    } else {
        duel.state = FriendlyDuelBook::Draw;
        giveGems(bases, duel.inviter, duel.prize);
        giveGems(bases, duel.invited, duel.prize);
    }
}

// Gives 0 without a base or an office, which answerCreate then treats as a level too low to
// invite.
int officeLevelOf(BaseBook& bases, const std::string& user) {
    if (!bases.hasAccount(user)) return 0;
    const BaseBuilding* office = bases.account(user).office();
    return office ? office->level : 0;
}

// A gang id of 0 stands for no gang. A member whose gang is not in the book gets an empty title
// too, although gangIdOf still returns the id.
std::string gangTitleOf(ChatBook& chat, const std::string& user) {
    const auto member = chat.members.find(user);
    if (member == chat.members.end() || member->second.gangId == 0) return "";
    const auto gang = chat.gangs.find(member->second.gangId);
    return gang == chat.gangs.end() ? "" : gang->second.title;
}

int gangIdOf(ChatBook& chat, const std::string& user) {
    const auto member = chat.members.find(user);
    return member == chat.members.end() ? 0 : member->second.gangId;
}

// The stake is taken only after the last check, so no early return has to give gems back. The
// order of the checks also decides which error_id the player sees when several apply.
std::string answerCreate(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases,
                         const DevRequest& request, long long now) {
    const std::string user = request.form.get("u");
    const Account* target = accountOfId(accounts, request.form.getInt("userId", -1));
    if (!target || target->username == user) return refused(request, "no such opponent");
    const long long prize = request.form.getInt("prize", -1);
    // A missing prize arrives as -1 and fails here. The upper bound also makes the later casts to
    // int exact.
    if (prize < FriendlyDuelBook::kMinPrize || prize > FriendlyDuelBook::kMaxPrize)
        return refused(request, "prize out of range");
    // The two names differ by now, so a match is a duel between exactly these players, whichever
    // of them sent the invitation.
    for (const auto& [id, duel] : duels.duels)
        if (isOpen(duel) && isParty(duel, user) && isParty(duel, target->username))
            return doneReply(false, 1);
    // Looking up the target creates an empty set for an account that has blocked nobody, which
    // means the same as no entry.
    if (duels.blocked[target->username].count(user)) return doneReply(false, 2);
    // Level 5 is still refused and 6 is the first to pass. Passing also proves that the caller has
    // a base, which the gem check below relies on.
    if (officeLevelOf(bases, user) <= FriendlyDuelBook::kInviterOfficeLevel) return doneReply(false, 3);
    if (!target->hasDuel) return doneReply(false, 4);
    BaseAccount& inviter = bases.account(user);
    if (inviter.gems < prize) return doneReply(false, 2);
    inviter.gems -= static_cast<int>(prize);
    Duel duel;
    // Ids only grow, so the map's order is the order of creation; duelLogOf depends on this to
    // list the newest first.
    duel.id = duels.nextId++;
    duel.inviter = user;
    duel.invited = target->username;
    duel.prize = static_cast<int>(prize);
    duel.createdAt = now;
    // While the duel waits, this is the moment the invitation lapses; accepting replaces it with
    // the end of the duel.
    duel.finishDate = now + FriendlyDuelBook::kDuelSeconds;
    duels.duels[duel.id] = duel;
    return doneReply(true);
}

// The duel the invited caller answers; none (and a log line) otherwise.
Duel* waitingFor(FriendlyDuelBook& duels, const DevRequest& request) {
    // The state is left to the callers, so that an invitation already answered gives done false,
    // while a stranger's or unknown duel is refused.
    const auto it = duels.duels.find(static_cast<int>(request.form.getInt("duelId", -1)));
    if (it == duels.duels.end() || it->second.invited != request.form.get("u")) return nullptr;
    return &it->second;
}

// The request has been settled before it gets here, so an invitation older than a day is already
// Denied and cannot be accepted.
std::string answerAccept(FriendlyDuelBook& duels, BaseBook& bases, const DevRequest& request, long long now) {
    Duel* duel = waitingFor(duels, request);
    if (!duel) return refused(request, "not the invited player's duel");
    if (duel->state != FriendlyDuelBook::Waiting) return doneReply(false);
    BaseAccount& invited = bases.account(duel->invited);
    // With too few gems the invitation keeps waiting, and the player can try again until it
    // lapses.
    if (invited.gems < duel->prize) return doneReply(false);
    invited.gems -= duel->prize;
    duel->state = FriendlyDuelBook::Running;
    // The day starts anew at acceptance: invited at 1000 and accepted at 50000, the duel ends at
    // 50000 + 86400 = 136400.
    duel->finishDate = now + FriendlyDuelBook::kDuelSeconds;
    return doneReply(true);
}

std::string answerReject(FriendlyDuelBook& duels, BaseBook& bases, const DevRequest& request) {
    Duel* duel = waitingFor(duels, request);
    if (!duel) return refused(request, "not the invited player's duel");
    if (duel->state != FriendlyDuelBook::Waiting) return doneReply(false);
    // Only the inviter has paid at this point, so one stake goes back. The new state keeps
    // settleDuels from returning it a second time.
    duel->state = FriendlyDuelBook::Denied;
    giveGems(bases, duel->inviter, duel->prize);
    return doneReply(true);
}

// A block works in one direction: it stops invitations from the other player to the caller. The
// caller's own invitations to that player and a duel already running are left as they are.
std::string answerBlock(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases,
                        const DevRequest& request) {
    const std::string user = request.form.get("u");
    const Account* other = accountOfId(accounts, request.form.getInt("userId", -1));
    if (!other || other->username == user) return refused(request, "no such player");
    duels.blocked[user].insert(other->username);
    // Each invitation that is closed returns its own stake, in the same step that takes it out of
    // Waiting.
    for (auto& [id, duel] : duels.duels)
        if (duel.state == FriendlyDuelBook::Waiting && duel.inviter == other->username &&
            duel.invited == user) {
            duel.state = FriendlyDuelBook::Blocked;
            giveGems(bases, duel.inviter, duel.prize);
        }
    return doneReply(true);
}

std::string answerGet(FriendlyDuelBook& duels, AccountBook& accounts, ChatBook& chat,
                      const DevRequest& request) {
    const std::string user = request.form.get("u");
    const auto it = duels.duels.find(static_cast<int>(request.form.getInt("duelId", -1)));
    if (it == duels.duels.end() || !isParty(it->second, user)) return refused(request, "not a party");
    const Duel& duel = it->second;
    // The book stores sides as inviter and invited, and the reply wants "my" and "enemy"; this
    // flag picks the right field for each pair below.
    const bool inviter = duel.inviter == user;
    const std::string& other = inviter ? duel.invited : duel.inviter;
    const Account* me = accounts.find(user);
    const Account* them = accounts.find(other);
    rapidjson::Document reply(rapidjson::kObjectType);
    Allocator& a = reply.GetAllocator();
    // Passing the allocator makes rapidjson copy the characters. That is needed for the gang
    // titles, which are temporaries gone before the reply is written out.
    auto text = [&a](const std::string& value) { return rapidjson::Value(value.c_str(), a); };
    reply.AddMember("success", true, a);
    // An account that cannot be found shows up as id 0 with an empty title, so an old duel can
    // still be displayed.
    reply.AddMember("myId", me ? me->userId : 0, a);
    reply.AddMember("myTitle", text(me ? me->name : ""), a);
    reply.AddMember("enemyId", them ? them->userId : 0, a);
    reply.AddMember("enemyTitle", text(them ? them->name : ""), a);
    reply.AddMember("homeStars", inviter ? duel.inviterStars : duel.invitedStars, a);
    reply.AddMember("enemyStars", inviter ? duel.invitedStars : duel.inviterStars, a);
    reply.AddMember("homeTotalStars", 3, a);
    reply.AddMember("enemyTotalStars", 3, a);
    // The reply's own spelling.
    reply.AddMember("myGnagId", gangIdOf(chat, user), a);
    reply.AddMember("myGangTitle", text(gangTitleOf(chat, user)), a);
    reply.AddMember("enemyGangId", gangIdOf(chat, other), a);
    reply.AddMember("enemyGangTitle", text(gangTitleOf(chat, other)), a);
    reply.AddMember("state", duelStateFor(duel, user), a);
    reply.AddMember("finish_date", static_cast<int64_t>(duel.finishDate), a);
    reply.AddMember("myAttackId", inviter ? duel.inviterAttackId : duel.invitedAttackId, a);
    reply.AddMember("enemyAttackId", inviter ? duel.invitedAttackId : duel.inviterAttackId, a);
    reply.AddMember("prize", duel.prize, a);
    return jsonText(reply);
}

}  // namespace

// The stored result is the inviter's, so a duel stored as Won (4) reads as Lost (5) for the
// invited player. The other states look the same from both sides.
int duelStateFor(const FriendlyDuelBook::Duel& duel, const std::string& user) {
    if (duel.invited != user) return duel.state;
    if (duel.state == FriendlyDuelBook::Won) return FriendlyDuelBook::Lost;
    if (duel.state == FriendlyDuelBook::Lost) return FriendlyDuelBook::Won;
    return duel.state;
}

// Calling this repeatedly is harmless: whatever it ends moves to a state that neither branch
// matches, so no stake is paid twice.
void settleDuels(FriendlyDuelBook& duels, BaseBook& bases, long long nowSeconds) {
    for (auto& [id, duel] : duels.duels) {
        // The deadline itself already counts as late: an invitation made at 1000 is denied from
        // 87400 on.
        if (duel.state == FriendlyDuelBook::Waiting &&
            nowSeconds >= duel.createdAt + FriendlyDuelBook::kDuelSeconds) {
            duel.state = FriendlyDuelBook::Denied;
            giveGems(bases, duel.inviter, duel.prize);
        } else if (duel.state == FriendlyDuelBook::Running &&
                   (nowSeconds >= duel.finishDate ||
                    (duel.inviterAttackId > 0 && duel.invitedAttackId > 0))) {
            // Reached by time with one attack or none, or at once when both attack ids are set;
            // finish compares whatever stars are there.
            finish(duel, bases);
        }
    }
}

// Settles twice on purpose. The first call closes duels whose day is over, so a late attack is
// turned away; the second pays out at once if this was the second attack. `logId` must be above 0,
// because 0 marks a side that has not attacked.
bool recordDuelAttack(FriendlyDuelBook& duels, BaseBook& bases, const std::string& user, int duelId,
                      int logId, int stars, long long nowSeconds) {
    settleDuels(duels, bases, nowSeconds);
    const auto it = duels.duels.find(duelId);
    if (it == duels.duels.end() || it->second.state != FriendlyDuelBook::Running ||
        !isParty(it->second, user))
        return false;
    Duel& duel = it->second;
    int& attackId = duel.inviter == user ? duel.inviterAttackId : duel.invitedAttackId;
    // The first result stands; a later one for the same side changes neither its stars nor its log
    // id.
    if (attackId > 0) return false;
    attackId = logId;
    (duel.inviter == user ? duel.inviterStars : duel.invitedStars) = stars;
    // Id and stars must both be stored before this call, since it may compare the stars and pay
    // the winner.
    settleDuels(duels, bases, nowSeconds);
    return true;
}

// The returned value lives in the allocator passed in, so that has to be the one of the document
// it is added to.
rapidjson::Value duelLogOf(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases, ChatBook& chat,
                           const std::string& user, long long nowSeconds, Allocator& a) {
    settleDuels(duels, bases, nowSeconds);
    rapidjson::Value list(rapidjson::kArrayType);
    // Walks the ids from high to low, which puts the newest duel first. Ended duels are listed as
    // well.
    for (auto it = duels.duels.rbegin(); it != duels.duels.rend(); ++it) {
        const Duel& duel = it->second;
        if (!isParty(duel, user)) continue;
        const std::string& other = duel.inviter == user ? duel.invited : duel.inviter;
        const Account* them = accounts.find(other);
        rapidjson::Value row(rapidjson::kObjectType);
        row.AddMember("id", duel.id, a);
        row.AddMember("user_id", them ? them->userId : 0, a);
        row.AddMember("gang_id", gangIdOf(chat, other), a);
        row.AddMember("user_title", rapidjson::Value(them ? them->name.c_str() : "", a), a);
        row.AddMember("gang_title", rapidjson::Value(gangTitleOf(chat, other).c_str(), a), a);
        row.AddMember("prize", duel.prize, a);
        // The level is not taken from a stored field but worked out from experience; an opponent
        // without a base counts as having 0.
        const int experience = bases.hasAccount(other) ? bases.account(other).experience : 0;
        row.AddMember("level", playerLevelForExperience(experience), a);
        row.AddMember("respect", bases.hasAccount(other) ? bases.account(other).respect : 0, a);
        row.AddMember("finish_date", static_cast<int64_t>(duel.finishDate), a);
        row.AddMember("state", duelStateFor(duel, user), a);
        // At most one of "pending" and "new" is true, depending on who sent the invitation. Both
        // are false once the duel has left Waiting.
        row.AddMember("pending", duel.state == FriendlyDuelBook::Waiting && duel.inviter == user, a);
        row.AddMember("new", duel.state == FriendlyDuelBook::Waiting && duel.invited == user, a);
        // PushBack moves the row and leaves it null, so each turn of the loop builds a fresh one.
        list.PushBack(row, a);
    }
    rapidjson::Value member(rapidjson::kObjectType);
    member.AddMember("duels", list, a);
    return member;
}

// Settles before it branches, so the answers below can trust that a Waiting or Running duel is not
// past its time.
std::string answerFriendlyDuelRequest(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases,
                                      ChatBook& chat, const DevRequest& request, long long nowSeconds) {
    if (request.ns != "DuelManager") return refused(request, "not a duel request");
    settleDuels(duels, bases, nowSeconds);
    if (request.m == "createDuel") return answerCreate(duels, accounts, bases, request, nowSeconds);
    if (request.m == "acceptDuel") return answerAccept(duels, bases, request, nowSeconds);
    if (request.m == "rejectDuel") return answerReject(duels, bases, request);
    if (request.m == "blockUser") return answerBlock(duels, accounts, bases, request);
    if (request.m == "getDuel") return answerGet(duels, accounts, chat, request);
    return refused(request, "unknown duel request");
}

// Builds the request itself and calls the answers directly, without the routes and their envelope
// check. It takes the state lock on its own.
std::string answerFriendlyDuelAs(DevServer& server, const std::string& user, const std::string& body) {
    const DevRequest request = requestAs(user, body);
    auto state = server.lockState();
    // These four belong to the duel raids and need the lock itself and a precise time; the list
    // has to match the methods installDuelRoutes registers.
    if (request.m == "setupHome" || request.m == "startAttack" || request.m == "finishAttack" ||
        request.m == "setupHomeForReplay")
        return answerDuelRequest(state, request, eng::Clock::nowSecondsPrecise());
    return answerFriendlyDuelRequest(state.get<FriendlyDuelBook>(), state.get<AccountBook>(),
                                     state.get<BaseBook>(), state.get<ChatBook>(), request,
                                     static_cast<long long>(eng::Clock::nowSeconds()));
}

// All five methods share one handler, which leaves the choice to answerFriendlyDuelRequest. They
// sit in the same DuelManager namespace as the raid methods, so the names in the two lists must
// stay distinct.
void installFriendlyDuelRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        auto state = s.lockState();
        return answerFriendlyDuelRequest(state.get<FriendlyDuelBook>(), state.get<AccountBook>(),
                                         state.get<BaseBook>(), state.get<ChatBook>(), request,
                                         static_cast<long long>(eng::Clock::nowSeconds()));
    });
    for (const char* m : {"createDuel", "acceptDuel", "rejectDuel", "blockUser", "getDuel"})
        server.route("DuelManager", m, handler);
}

}  // namespace devserver
