#pragma once
// Turns one building record (a member of the home record's building list, of
// an enemy's home, or the record the build shop makes up for a new building)
// into an object of the right kind, fully initialised but not yet on the map.
// The record's "type" decides the class (exact, case-sensitive); any other
// name gives a plain building of type "unknown". The caller places the object
// (Building::attach) and lists it.
//
// The defenses live in a higher folder: each registers a maker for its type
// at start-up. A defense type nobody registered is logged and built as an
// "unknown" building, like a name the game does not know.

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "base/KindRegistry.h"
#include "engine/Types.h"

class Building;
class SceneManager;

// A building record as the factory read it.
struct BuildingRecord {
    std::string type;
    int id = 0;
    int level = 0;
    eng::Vec2 tile;
    // Small businesses only: seconds since the money was last collected.
    int secondsSinceCollection = 0;
};

class BuildingFactory {
public:
    // Builds the kind's object, not yet inited.
    using KindMaker = std::function<Building*(SceneManager* scene, const BuildingRecord& record)>;

    // Reads "type", "id", "level", "loc_x", "loc_y" and, for the small
    // businesses, "last_fund_release_date_diff". A missing member or one of
    // another JSON form is logged and read as 0 ("" for the type, which then
    // makes an "unknown" building), so a broken record still yields an
    // object. The caller owns the one reference of the result.
    static Building* newBuilding(SceneManager* scene, const rapidjson::Value& record);

    // The kind of a record "type" that base does not build itself; a later
    // registration replaces the earlier.
    static void registerKind(const std::string& type, KindMaker maker);
    // Forgets every registered kind (a new process has none).
    static void resetKinds();
    // The types the defenses register; base builds none of them itself.
    static bool isDefenseType(const std::string& type);

private:
    static KindRegistry<KindMaker>& kinds();
};
