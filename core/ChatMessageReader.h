#pragma once
// One chat message object of a server reply (the ping's pushes and the chat
// fetches share the shape) read into a plain record, apart from whatever the
// record then feeds, so the reader can be fuzzed on its own.
//
// A message whose "msg" is null, missing or not a string has nothing to
// show and reads as none. A missing or mistyped member of a shown message
// becomes its default, with a log line naming the member and the message's
// position, never a text (chat texts and names are other players' words).
// Every text read is made valid UTF-8.

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

// The values in the order of the chat record.
struct ChatMessageFields {
    int msgId = 0;
    int userId = 0;
    std::string username;
    std::string date;
    std::int64_t time = 0;
    std::string msg;
    std::string type;
    std::string scope;
    int currentEnergy = 0;
    int maxEnergy = 0;
    int cost = 0;
    int donationPerClick = 0;
    std::string rank;
    int coffeeshopId = 0;
};

// "donate", "donate_oil" and "donate_money": the requests with a progress.
bool isChatDonationType(const std::string& type);

// `context` starts every log line ("ping reply", "chat reply"); `where` is
// the element's position ("messages[3]"). Coffeeshop chats carry no
// donation requests, so their energies, cost and per-tap amount stay 0
// whatever the type says; other scopes read them for the donation types
// only. A global or gang message without a rank is a plain member's.
std::optional<ChatMessageFields> readChatMessage(const rapidjson::Value& element, const std::string& context,
                                                 const std::string& where);
