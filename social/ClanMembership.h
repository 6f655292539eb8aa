#pragma once
// The player's gang as the server knows it: one request that reads the
// current gang into UserManager's gang statics (SetUpClan), which announces
// it with JoinClan or LeaveClan. The gangs page fetches it when it is built
// and opened, and the gang pages after each change.

#include <rapidjson/document.h>

#include <optional>

#include "social/ChatReplies.h"

class ClanMembership {
public:
    ClanMembership() = delete;

    // "ns=ClanManager&m=getCurrentClan", its reply applied.
    static void FetchCurrentClan();
    // Writes a getCurrentClan reply to UserManager and answers what it read;
    // a failed or malformed reply goes to the consistency failure, changes
    // nothing and answers none.
    static std::optional<social::CurrentClan> Apply(const rapidjson::Value* reply);
};
