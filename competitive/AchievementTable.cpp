/*
 * Finds an achievement's texts and rewards in the parsed table. The readers go through member(),
 * which answers null for a null or non-object parent, so chained lookups need no checks between
 * steps.
 */
#include "competitive/AchievementTable.h"

#include "competitive/GemReplies.h"
#include "engine/Log.h"

namespace achievementtable {
namespace {

const rapidjson::Value* member(const rapidjson::Value* object, const std::string& name) {
    if (!object || !object->IsObject()) return nullptr;
    // StringRef points into name without copying it, which suffices because the key is needed just
    // for this search.
    auto it = object->FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), name.size())));
    return it == object->MemberEnd() ? nullptr : &it->value;
}

std::string text(const rapidjson::Value* value) {
    if (!value || !value->IsString()) return {};
    return std::string(value->GetString(), value->GetStringLength());
}

// Levels are string keys in the table: level 2 of an entry is the member "2" of its "items".
const rapidjson::Value* levelOf(const rapidjson::Value* entry, int level) {
    return member(member(entry, "items"), std::to_string(level));
}

}  // namespace

void parse(rapidjson::Document& table, std::string_view source) {
    if (parseOutsideJson(table, source) && table.IsObject()) return;
    eng::Log::error("achievements", "the achievements table is not a JSON object; no achievements");
    table.SetObject();
}

const rapidjson::Value* entry(const rapidjson::Value& table, const std::string& key) {
    const rapidjson::Value* found = member(&table, key);
    return found && found->IsObject() ? found : nullptr;
}

std::string title(const rapidjson::Value* entry, const std::string& langKey) {
    return text(member(entry, "title_" + langKey));
}

int reward(const rapidjson::Value* entry, int level) {
    // IsInt() turns away strings and fractions such as 5.5, so these also pay 0.
    const rapidjson::Value* value = member(levelOf(entry, level), "reward");
    return value && value->IsInt() && value->GetInt() > 0 ? value->GetInt() : 0;
}

std::string description(const rapidjson::Value* entry, int level, const std::string& langKey) {
    return text(member(levelOf(entry, level), "desc_" + langKey));
}

}  // namespace achievementtable
