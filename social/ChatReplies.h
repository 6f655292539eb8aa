#pragma once
// Readers of the chat's and the gang's server replies, each turning a parsed
// reply into a plain record before anything is changed, so they can be
// fuzzed on their own and the page code only applies records.

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ChatMessageReader.h"

namespace social {

// True when the reply is an object whose "success" is true.
bool replySucceeded(const rapidjson::Value* reply);

// The messages of a successful chat fetch ("messages": an array), in array
// order, without the withdrawn ones (null "msg") and the malformed ones
// (logged). None when the reply failed or has no such array.
std::optional<std::vector<ChatMessageFields>> readChatFetchReply(const rapidjson::Value* reply);

// One member of the player's gang: numbers missing or of another type read
// as 0, a missing title as empty.
struct ClanMember {
    int id = 0;
    std::string title;
    int level = 0;
    int respect = 0;
    bool banned = false;
};

// The player's gang as "ns=ClanManager&m=getCurrentClan" answers it; id 0
// and the rest empty when "hasClan" is not true.
struct CurrentClan {
    int id = 0;
    std::string title;
    std::string description;
    bool isAdmin = false;
    bool isPrivate = false;
    bool warReady = false;
    // "clan"."members" in reply order, without the elements that are not
    // objects (logged); empty when the list is missing.
    std::vector<ClanMember> members;
};
// None when the reply failed, or says the player has a gang without a
// readable "clan" object with a non-zero int "id".
std::optional<CurrentClan> readCurrentClanReply(const rapidjson::Value* reply);

}  // namespace social

namespace social {

// The answer to a gang request (troops, money, oil): whether the server
// took it, the amount or energy it asks of the gang, and its message id.
struct RequestAnswer {
    bool accepted = false;
    int value = 0;
    int messageId = 0;
};
// None when the reply failed; an accepted answer without an int "val" of
// at least 1 and an int "id" of at least 1 is read as refused.
std::optional<RequestAnswer> readRequestReply(const rapidjson::Value* reply);

// A "done" answer (a donation, a broadcast): whether the server did it.
// None when the reply failed.
std::optional<bool> readDonationReply(const rapidjson::Value* reply);

}  // namespace social
