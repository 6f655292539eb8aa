/*
 * Turns per-level table entries into plain ints: levelEntry walks from the type entry down to the
 * level's object, intAt finds the key in it, and toInt hands numbers on to clampedInt. A null
 * pointer or a wrong shape at one step ends the walk early, so callers of intAt need no checks of
 * their own.
 */
#include "base/UpgradeLookup.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace {
constexpr const char* kTag = "GameData";

int toInt(const rapidjson::Value& value, int level, const char* key) {
    if (value.IsNumber()) return UpgradeLookup::clampedInt(value);
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("level ") + std::to_string(level) + " \"" + key +
                                 "\" is not a number; read as 0");
    return 0;
}
}  // namespace

int UpgradeLookup::clampedInt(const rapidjson::Value& value) {
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNumber()) return 0;
    const double number = std::trunc(value.GetDouble());
    // NaN is tested before the limits because it fails both comparisons and would reach the cast.
    // The limits are compared as doubles, before converting: 2.9 becomes 2, -2.9 becomes -2 and
    // 1e30 becomes INT_MAX.
    if (std::isnan(number)) return 0;
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(number);
}

const rapidjson::Value* UpgradeLookup::levelEntry(const rapidjson::Value* typeEntry, int level) {
    if (!typeEntry || !typeEntry->IsObject()) return nullptr;
    const auto upgrades = typeEntry->FindMember("upgrades");
    if (upgrades == typeEntry->MemberEnd() || !upgrades->value.IsObject()) return nullptr;
    const std::string levelName = std::to_string(level);
    const auto entry = upgrades->value.FindMember(levelName.c_str());
    if (entry == upgrades->value.MemberEnd() || !entry->value.IsObject()) return nullptr;
    return &entry->value;
}

int UpgradeLookup::intAt(const rapidjson::Value* typeEntry, int level, const char* key) {
    const rapidjson::Value* entry = levelEntry(typeEntry, level);
    if (!entry || !key) return 0;
    const auto member = entry->FindMember(key);
    if (member == entry->MemberEnd()) return 0;
    return toInt(member->value, level, key);
}
