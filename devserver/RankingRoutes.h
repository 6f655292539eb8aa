#pragma once
// The stand-in server's leaderboards, computed on each request from the
// accounts' respect: players by their own respect, gangs by the sum of
// their members'. Equal respect ranks the older account (lower user id) or
// the older gang (lower id) first, so a ranking reads the same every time.
//
// Routes, behind requireEnvelope, without parameters:
//   UserManager.getRanking -> {"success", "ranking": the top kRankingTop players,
//                              "ranking_me": the player and kRankingAround on each side
//                              of him when he is below the top (else empty)}; entries
//                              {"rank", "id", "title", "respect", "level", "highlight"}
//   ClanManager.getRanking -> the same of gangs around the player's gang, entries
//                              {"rank", "id", "title", "respect", "member_count",
//                              "highlight"}; "ranking_me" is empty without a gang
// "highlight" marks the player's own entry (his gang's).

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

constexpr int kRankingTop = 20;
constexpr int kRankingAround = 2;

bool isRankingRoute(const DevRequest& request);
std::string answerRankingRequest(SharedState::Lock& state, const DevRequest& request);
void installRankingRoutes(DevServer& server);

}  // namespace devserver
