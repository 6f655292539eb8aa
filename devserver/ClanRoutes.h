#pragma once
// The stand-in server's gangs: finding, founding, joining and editing
// them, and making a member an admin. The gangs live in the chat's store
// (ChatRoutes.h), beside the player's own gang, leaving and the admin's
// tools of GangRoutes.h, so there is one model of a gang. A gang nobody is
// in any more is neither listed, shown nor joined.
//
// Routes, behind requireEnvelope (ClanManager):
//   getClans s              -> {"success", "clans": [{"id", "title", "members"}]}: the
//                               gangs whose title holds `s` (ASCII letters matched
//                               without case; "" matches every gang), by id, at most 50
//   getClanInfo id          -> {"success", "clan": {"title", "desc", "members": [...]}};
//                               an unknown gang is refused
//   joinClan clanId         -> {"success", "done", "id"}: refused ("done" false) with "id"
//                               1 for a full gang, 2 for a private one, 3 for a player the
//                               gang banned, 0 for a player already in a gang
//   createClan title, desc, private -> {"success"}: the founder leads the new gang;
//                               refused for a player in a gang, a blank title or
//                               description, a title above 30 or a description above
//                               500 code points
//   editClan title, desc, private -> {"success", "done"}: the same text checks; "done"
//                               false for a member who is not the gang's admin
//   promote user_id         -> {"success", "done"}: the admin makes another member an
//                               admin beside him; "done" false for anyone else

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

constexpr int kGangCapacity = 50;
constexpr std::size_t kGangSearchLimit = 50;
constexpr std::size_t kGangTitleMost = 30;
constexpr std::size_t kGangDescriptionMost = 500;

bool isClanRoute(const DevRequest& request);
// Answers one of the routes above under the state lock.
std::string answerClanRequest(SharedState::Lock& state, const DevRequest& request);
void installClanRoutes(DevServer& server);

}  // namespace devserver
