#pragma once
// Readers of the replies of the gang search and information, the
// rankings, the member list and the coffeeshops. Each turns a parsed reply
// into a plain record before a page changes anything, so they are fuzzed on
// their own (fuzz/social_replies.cpp) and the pages only apply records.
//
// Every reader answers none when the reply is not an object whose "success"
// is true. Inside a successful reply a missing member, or one of another
// type, reads as 0, false or "", and a list element that is not an object is
// skipped (logged). Texts come out as valid UTF-8.

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace social {

// A player as the gang and coffeeshop member lists show him.
struct PlayerRow {
    int id = 0;
    std::string title;
    int level = 0;
    int respect = 0;
};

// A row of the gang search ("clans": {"id", "title", "members"}).
struct GangRow {
    int id = 0;
    std::string title;
    int members = 0;
};
std::optional<std::vector<GangRow>> readClanSearchReply(const rapidjson::Value* reply);

// "clan": {"title", "desc", "members"} of the gang information.
struct GangInfo {
    std::string title;
    std::string description;
    std::vector<PlayerRow> members;
};
std::optional<GangInfo> readClanInfoReply(const rapidjson::Value* reply);

// What a request that the server may turn down answers: "done", and the
// refusal's code in "id" or "error_id" (0 when absent), or the new
// coffeeshop's "id".
struct ActionReply {
    bool done = false;
    int id = 0;
    int errorId = 0;
};
std::optional<ActionReply> readActionReply(const rapidjson::Value* reply);

// One leaderboard entry: "rank", "id", "title", "respect", the fifth value
// (a player's "level", a gang's "member_count") and "highlight".
struct RankingEntry {
    int rank = 0;
    int id = 0;
    std::string title;
    int respect = 0;
    int levelOrMembers = 0;
    bool highlight = false;
};
struct Ranking {
    std::vector<RankingEntry> top;   // "ranking"
    std::vector<RankingEntry> mine;  // "ranking_me"
};
// `fifthKey` is "level" or "member_count".
std::optional<Ranking> readRankingReply(const rapidjson::Value* reply, const char* fifthKey);

// A coffeeshop row ("coffeeshops": {"id", "title", "members_count",
// "capacity", "is_owner"}).
struct CoffeeshopRow {
    int id = 0;
    std::string title;
    int membersCount = 0;
    int capacity = 0;
    bool isOwner = false;
};
std::optional<std::vector<CoffeeshopRow>> readCoffeeshopListReply(const rapidjson::Value* reply);

// The coffeeshop detail: "title", "desc", "is_member", "members".
struct CoffeeshopInfo {
    std::string title;
    std::string description;
    bool isMember = false;
    std::vector<PlayerRow> members;
};
std::optional<CoffeeshopInfo> readCoffeeshopInfoReply(const rapidjson::Value* reply);

}  // namespace social
