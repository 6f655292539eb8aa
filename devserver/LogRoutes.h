#pragma once
// The stand-in server's profiles, private messages and the duel log of the
// home record: what happened between its accounts, as each of them reads
// it. The attack and defense logs are the settled raids' rows
// (RaidResult.h); the duel log comes from the duel book (DuelRoutes.h).
//
// Routes, every one behind requireEnvelope ("u" is the caller):
//   UserManager.getProfile          userId -> {"success", "name", "clan",
//       "level", "respect", "attacks_won", "defenses_won",
//       "available_troops", "achievements", "challenges"}; refused for an
//       unknown id
//   UserManager.sendPrivateMessage  userId, msg -> {"success", "done"}; done
//       false unless the caller's office is above level 4 and the trimmed
//       text has more than 9 bytes (at most kMaxPrivateMessageBytes);
//       refused for an unknown or own id. The message reaches the other
//       account's message log as type "user" with the sender.

#include <rapidjson/document.h>

#include <cstddef>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct AccountBook;
struct BaseBook;
struct ChatBook;
struct GemBook;

// A private message's limits: the sender's office must pass the level,
// the text fit the bytes.
constexpr std::size_t kMaxPrivateMessageBytes = 1200;
constexpr int kSenderOfficeLevel = 4;

// The home record text with its "duels" filled for `user`; the text as it
// was when it cannot be read.
std::string withLogs(const std::string& recordText, SharedState::Lock& state, const std::string& user,
                     long long nowSeconds);

std::string answerLogRequest(AccountBook& accounts, BaseBook& bases, ChatBook& chat, GemBook& gems,
                             const DevRequest& request, long long nowSeconds);

// The request another device of `user` sends with `body` ("ns=...&m=..."
// with form-encoded values), without the envelope.
DevRequest requestAs(const std::string& user, const std::string& body);

// A request of this area, or a raid's (UserManager.setupHomeForAttack,
// AttackManager.startAttack, AttackManager.finishAttack,
// UserManager.setupHomeForReplay), as another device of `user` sends it,
// answered at once (tests and the runner play the other player with it).
std::string answerLogAs(DevServer& server, const std::string& user, const std::string& body);

void installLogRoutes(DevServer& server);

}  // namespace devserver
