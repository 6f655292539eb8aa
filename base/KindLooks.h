#pragma once
// Small rules that several building kinds share: how full a store looks,
// the value of an info row at the next level, and the stage looks of the
// weaponry and the cafe.

#include <rapidjson/document.h>

#include <string>

#include "engine/Types.h"

class KindLooks {
public:
    // 0 below 15 %, 1 below 60 %, else 2; a store without capacity looks
    // full.
    static int fillStep(int amount, int capacity);
    // The key at level + 1, or 0 at the type's top level.
    static int nextLevelValue(const std::string& type, int level, const char* key);

    // Member lookups in the data tables of units and weapons: a missing
    // member (or a value that is not an object) reads as null, a missing or
    // non-integer number as 0, as the tables intend.
    static const rapidjson::Value& member(const rapidjson::Value& object, const char* key);
    static int intMember(const rapidjson::Value& object, const char* key);

    struct StageLook {
        float scale;
        eng::Vec2 anchor;
    };
    // ceil(level / 2), 0 for level 0.
    static int stageOf(int level);
    // Scale and anchor of a weaponry or cafe picture at that stage; a stage
    // above 5 has scale 0 and anchor (0, 0).
    static StageLook stageLook(int stage);
};
