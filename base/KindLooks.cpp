/*
 * Turns levels, fill amounts and data table entries into the numbers that building kinds display.
 * The functions keep no state, and out-of-range or missing input gives a fixed fallback instead of
 * an error.
 */
#include "base/KindLooks.h"

#include "base/StructureManager.h"

#include <cmath>

int KindLooks::fillStep(int amount, int capacity) {
    if (capacity <= 0) return 2;
    // Without the cast, integer division would give 0 for a partly filled store; 300 of 1000 is 30
    // percent, so step 1.
    const double percent = static_cast<double>(amount) / capacity * 100;
    if (percent < 15) return 0;
    if (percent < 60) return 1;
    return 2;
}

int KindLooks::nextLevelValue(const std::string& type, int level, const char* key) {
    if (level >= StructureManager::getMaxLevel(type)) return 0;
    return StructureManager::getLevelValue(type, level + 1, key);
}

int KindLooks::stageOf(int level) {
    // Dividing by 2.0 keeps the half for ceil: levels 1 and 2 give stage 1, level 5 gives 3.
    return level <= 0 ? 0 : static_cast<int>(std::ceil(level / 2.0));
}

KindLooks::StageLook KindLooks::stageLook(int stage) {
    static const StageLook looks[6] = {{0.6f, {0.5f, -0.4f}},  {0.6f, {0.5f, -0.4f}},
                                       {0.7f, {0.5f, -0.25f}}, {0.9f, {0.5f, -0.15f}},
                                       {1.0f, {0.5f, -0.1f}},  {1.1f, {0.47f, -0.15f}}};
    if (stage < 0 || stage > 5) return {0.0f, {0.0f, 0.0f}};
    return looks[stage];
}

const rapidjson::Value& KindLooks::member(const rapidjson::Value& object, const char* key) {
    // Static because a reference to it is returned; nested lookups can run through it.
    static const rapidjson::Value none;
    if (!object.IsObject()) return none;
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() ? found->value : none;
}

int KindLooks::intMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value& value = member(object, key);
    return value.IsInt() ? value.GetInt() : 0;
}
