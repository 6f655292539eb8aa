#pragma once
// The stand-in server's coffeeshops: player-made chat rooms that anyone may
// join up to their capacity. A player who has a cafe building may found one
// coffeeshop of his own; only its owner edits it or kicks its members. The
// rooms live in the chat's store (ChatRoutes.h), whose coffeeshop channel
// reads and posts by their membership.
//
// Routes, behind requireEnvelope (CoffeeshopManager):
//   getCoffeeshops keyword    -> {"success", "coffeeshops": [{"id", "title",
//                                 "members_count", "capacity"}]}: the rooms whose title
//                                 holds the keyword (ASCII letters without case; ""
//                                 matches all), by id, at most 50
//   getMyCoffeeshops keyword  -> the same of the rooms the player has joined, each with
//                                 "is_owner"
//   getCoffeeshopInfo id      -> {"success", "title", "desc", "is_member", "members":
//                                 [{"id", "title", "level", "respect"}]}
//   joinCoffeeshop coffeeshopId -> {"success", "done", "id"}: "id" 1 for a full room,
//                                 2 for a member already
//   leaveCoffeeshop coffeeshop_id -> {"success", "done"}: "done" false for a non-member
//                                 and for the owner, who keeps his room
//   kick user_id              -> {"success", "done"}: the owner takes a member out of his
//                                 own room; "done" false for anyone but an owner, and
//                                 for a player not in the room
//   createCoffeeshop title, desc -> {"success", "done", "error_id", "id"}: "error_id" 1
//                                 for a title outside 5 to 50 or a description outside
//                                 5 to 200 code points, 2 for a player who owns a room
//                                 already, 3 for one without a cafe building
//   editCoffeeshop title, desc -> {"success", "done", "error_id"}: the owner's own room;
//                                 "error_id" 1 as above, 2 for a player who owns none

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

constexpr std::size_t kCoffeeshopListLimit = 50;

bool isCoffeeshopRoute(const DevRequest& request);
std::string answerCoffeeshopRequest(SharedState::Lock& state, const DevRequest& request);
void installCoffeeshopRoutes(DevServer& server);

}  // namespace devserver
