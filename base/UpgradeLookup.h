#pragma once
// Reads one number of a game-data type entry at a level: the entry's
// "upgrades", the member named by the level in decimal ("1" for the first
// level), then the named key. Buildings, units and weapons all keep their
// per-level costs and times this way, and every such read goes through here
// so that a missing piece always means 0, as the server's tables intend.

#include <rapidjson/document.h>

class UpgradeLookup {
public:
    // 0 when the entry, "upgrades", the level or the key is missing (null
    // counts as missing). A number that is not a whole int (a float, or one
    // beyond the int range) is truncated toward zero and held to the int
    // range; a value of another type is logged and reads as 0.
    static int intAt(const rapidjson::Value* typeEntry, int level, const char* key);
    // A table number as an int, truncated toward zero and held to the int
    // range (NaN reads as 0): a table may hold 1e30, and converting that
    // straight to an int is undefined. Not a number: 0.
    static int clampedInt(const rapidjson::Value& number);
    // The level entry itself, or none when it is missing or not an object.
    static const rapidjson::Value* levelEntry(const rapidjson::Value* typeEntry, int level);
};
