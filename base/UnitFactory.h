#pragma once
// Makes every unit of the game from its JSON record: the player's soldiers
// (from the home record and when hired), the townsfolk of the home village
// and the units of the attack and visit scenes.
//
// The factory reads the record and works out the stats (a soldier's health,
// accuracy and speed are the record's factors times the units table's values
// for its level). The classes of the townsfolk and soldier kinds live in a
// higher folder, so each registers a maker for its type here; a type whose
// kind is not registered is built as a plain Unit of that type, an unknown
// type as a plain Unit typed "unknown".

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Types.h"

class SceneManager;
class Unit;

// A unit record as the factory read it, stats worked out.
struct UnitRecord {
    std::string type;
    int id = 0;
    int level = 0;
    eng::Vec2 tile;
    // Only soldiers keep the record's title; everyone else gets "".
    std::string title;
    int age = 0;
    // "male" and "female": the record's factor times the table's value for
    // the level (health and accuracy rounded); "car": the record's values
    // (health and accuracy truncated); 0 for every other kind.
    float health = 0;
    float shootingAccuracy = 0;
    float speed = 0;
    // The record's "weapons", in order; the soldier kind turns them into its
    // weapons (a new level-1 pistol when there are none).
    std::vector<int> weaponIds;
};

class UnitFactory {
public:
    // Builds the kind's object from the worked-out record, not yet inited;
    // none when it cannot.
    using KindMaker = std::function<Unit*(SceneManager* scene, const UnitRecord& record)>;

    // A new unit, inited, neither attached to the scene nor in the player's
    // list; the caller owns the one reference. None only for a record type
    // that stands for no unit ("stealing_suit_soldier" with no kind
    // registered) or when a kind's maker fails.
    static Unit* newUnit(SceneManager* scene, const rapidjson::Value& record);

    // Reads the record and works out the stats for its type.
    static UnitRecord readRecord(const rapidjson::Value& record);

    // The kind for a record "type"; a later registration replaces the earlier.
    static void registerKind(const std::string& type, KindMaker maker);
    static void unregisterKind(const std::string& type);

private:
    static std::map<std::string, KindMaker>& makers();
};
