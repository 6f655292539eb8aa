#pragma once
// What the gang, coffeeshop and ranking answers share: a player as every
// list shows him (the id and name from the accounts area, the level and
// respect from the base area), the text rules, and the refusals.

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "devserver/SharedState.h"

namespace devserver {

struct DevRequest;

struct PlayerCard {
    int userId = 0;
    std::string title;
    int level = 1;
    int respect = 0;
};

// The card of `user`; a user without an account shows its user name, an
// account without a home level 1 and no respect.
PlayerCard playerCard(SharedState::Lock& state, const std::string& user);
// The user name of the account with that id, or "".
std::string userWithId(SharedState::Lock& state, long long userId);
// {"id", "title", "level", "respect"}.
rapidjson::Value cardJson(const PlayerCard& card, rapidjson::Document::AllocatorType& allocator);
// True when every code point of `text` counted (UTF-8 lead bytes) lies in
// [least, most].
bool lengthWithin(const std::string& text, std::size_t least, std::size_t most);
// The search rule of gangs and coffeeshops: the title holds `wanted`, ASCII
// letters matched without case; "" matches every title.
bool titleMatches(const std::string& title, const std::string& wanted);

// A request the server does not serve as sent: {"success": false}, logged.
std::string refusedReply(const DevRequest& request, const char* why);
// {"success": true, "done": done} and the given numbers.
std::string doneReply(bool done, std::initializer_list<std::pair<const char*, int>> numbers = {});
// A well-formed request turned down: doneReply(false, numbers), logged.
std::string declinedReply(const DevRequest& request, const char* why,
                          std::initializer_list<std::pair<const char*, int>> numbers = {});

}  // namespace devserver
