#pragma once
// The stand-in server's friendly duels between two of its accounts.
//
// The inviter stakes a prize in gems (taken at once), the invited player
// accepts (staking the same), denies or blocks the inviter. An accepted duel
// runs for a day; each side may attack the other once (the duel raid's
// settlement in DuelRoutes.h reports it through recordDuelAttack), and once
// both attacked or the day is over the side with more stars takes both
// stakes (a draw gives each its own back). A denial, a block or an invitation left unanswered for a
// day gives the inviter the stake back.
//
// Routes, every one behind requireEnvelope ("u" is the caller):
//   DuelManager.createDuel  userId, prize -> {"success", "done", "error_id"};
//       done false with error_id 1 when a duel between the two waits or
//       runs, 2 when the invited player blocked the caller or the caller has
//       too few gems, 3 when the caller's office is level 5 or less, 4 when
//       the invited player takes no duels. Refused (success false) for an
//       unknown or own user id or a prize outside 20..100.
//   DuelManager.acceptDuel  duelId -> {"success", "done"}; only the invited
//       player, only while it waits, only with the gems for the prize.
//   DuelManager.rejectDuel  duelId -> {"success", "done"}; only the invited
//       player, only while it waits.
//   DuelManager.blockUser   userId -> {"success", "done"}; the invitations
//       of that user waiting for the caller become blocked, later ones are
//       refused.
//   DuelManager.getDuel     duelId -> the duel as the caller sees it ("my"
//       members are the caller's, states 4 and 5 from the caller's side);
//       refused for anyone but the two parties.

#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>

namespace devserver {

class DevServer;
struct AccountBook;
struct BaseBook;
struct ChatBook;
struct DevRequest;

struct FriendlyDuelBook {
    static constexpr int kMinPrize = 20;
    static constexpr int kMaxPrize = 100;
    static constexpr long long kDuelSeconds = 24 * 60 * 60;
    // The office level an inviter must pass.
    static constexpr int kInviterOfficeLevel = 5;

    enum State { Waiting = 1, Running = 2, Denied = 3, Won = 4, Lost = 5, Blocked = 6, Draw = 7 };

    struct Duel {
        int id = 0;
        std::string inviter;
        std::string invited;
        int prize = 0;
        // Won and Lost are the inviter's side.
        int state = Waiting;
        long long createdAt = 0;
        long long finishDate = 0;
        int inviterAttackId = 0;
        int invitedAttackId = 0;
        int inviterStars = 0;
        int invitedStars = 0;
    };

    std::map<int, Duel> duels;
    int nextId = 1;
    // Who each account blocked.
    std::map<std::string, std::set<std::string>> blocked;
};

// The duel's state as `user` sees it: Won and Lost swapped for the invited.
int duelStateFor(const FriendlyDuelBook::Duel& duel, const std::string& user);

// Ends what is due by `nowSeconds`: unanswered invitations past a day, duels
// whose day is over or whose both attacks are in. Stakes go back or to the
// winner in `bases`.
void settleDuels(FriendlyDuelBook& duels, BaseBook& bases, long long nowSeconds);

// The duel attack of `user` in duel `duelId` is stored as replay `logId`
// with `stars`. False when the user is no party to a running duel or has
// attacked in it already.
bool recordDuelAttack(FriendlyDuelBook& duels, BaseBook& bases, const std::string& user, int duelId, int logId,
                      int stars, long long nowSeconds);

// The home record's "duels" member ({"duels": [...]}) of `user`: every duel
// the account is a party to, newest first, "pending" while the other side
// has not answered the account's invitation.
rapidjson::Value duelLogOf(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases, ChatBook& chat,
                           const std::string& user, long long nowSeconds,
                           rapidjson::Document::AllocatorType& a);

// The answers above, under the state lock; failure for a request this area
// does not serve.
std::string answerFriendlyDuelRequest(FriendlyDuelBook& duels, AccountBook& accounts, BaseBook& bases, ChatBook& chat,
                              const DevRequest& request, long long nowSeconds);

// A duel request (these, or a duel raid's of DuelRoutes.h) as another device
// of `user` sends it, answered at once (tests and the runner play the other
// player with it).
std::string answerFriendlyDuelAs(DevServer& server, const std::string& user, const std::string& body);

void installFriendlyDuelRoutes(DevServer& server);

}  // namespace devserver
