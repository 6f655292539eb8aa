#pragma once
// Readers of the packaged achievements table ("json/achievements.j"): one
// member per achievement key, with "title_<lang>" and "items" "1".."3" each
// holding "reward" and "desc_<lang>". The table is data of the app, but it
// is still read as outside input: a member that is missing or of the wrong
// type reads as "" or 0, never as a crash.

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace achievementtable {

// The table from its text; an empty object (logged) when the text is not a
// JSON object.
void parse(rapidjson::Document& table, std::string_view text);
// The key's entry, or null.
const rapidjson::Value* entry(const rapidjson::Value& table, const std::string& key);
std::string title(const rapidjson::Value* entry, const std::string& langKey);
// Level 1..3; 0 for a missing or negative reward.
int reward(const rapidjson::Value* entry, int level);
std::string description(const rapidjson::Value* entry, int level, const std::string& langKey);

}  // namespace achievementtable
