#pragma once
// Another player's base, as the attack and visit scenes rebuild it from the
// server's set-up reply ("setupHomeForAttack", "setupHomeForVisit",
// "setupHomeForReplay").
//
// Reading and building are apart: `read` turns the reply into a plain
// record and checks every member's type (it is the part fed with outside
// input, and has a fuzz target of its own); `build` puts the record into a
// world. The record points into the reply's document for the factory
// records, so both run inside the same reply callback.
//
// A reply whose "success" is not true, or that is no object, is refused: the
// scene then shows an error and leads home. A member that is missing or of
// another type reads as 0, "" or an empty list and is logged, so a broken
// base still loads what it can.
//
// What the built base holds, and who owns it: the scene owns one reference
// to every building, soldier, weapon and citizen through the lists of
// `BuiltBase`; the world holds its own reference to the citizens and the 42
// bridges (released when the world goes); a soldier holds its weapons.
// Nothing is ever deleted beside a retain.

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/Building.h"
#include "base/Unit.h"
#include "base/Weapon.h"
#include "combat/BattleRandom.h"
#include "engine/Ref.h"
#include "engine/Types.h"

class SceneManager;

struct VictimBaseRecord {
    int enemyId = 0;
    std::string name;
    std::string clan;
    int energy = 0;
    int respectWin1 = 0;
    int respectWin2 = 0;
    int respectWin3 = 0;
    int respectLose = 0;
    int funds = 0;
    int totalStorage = 0;
    int oil = 0;
    int totalOilStorage = 0;
    int respect = 0;
    int level = 0;
    // Factory records, in the reply's order; they point into the reply.
    std::vector<const rapidjson::Value*> structures;
    std::vector<const rapidjson::Value*> weapons;
    struct UnitEntry {
        const rapidjson::Value* record = nullptr;
        int level = 0;
        int currentHealth = 0;
    };
    std::vector<UnitEntry> units;
    // The buildings as the battle's seed reads them, in the same order.
    std::vector<BattleRandom::BuildingKey> buildingKeys;
};

struct BuiltBase {
    std::vector<eng::RefPtr<Building>> buildings;
    std::vector<eng::RefPtr<Unit>> soldiers;
    std::vector<eng::RefPtr<Weapon>> weapons;
    std::vector<eng::RefPtr<Unit>> citizens;
    // Townsfolk that found no free tile after every try (a full base).
    int citizensNotPlaced = 0;

    // Gives up every reference the scene holds (the world keeps its own).
    void clear();
};

class VictimBase {
public:
    static constexpr int kGridTiles = 42;
    static constexpr int kCitizens = 30;
    static constexpr int kDrawMax = 10000;
    // Random tiles tried before a placement falls back to scanning the grid
    // for the first free tile (on a full base a draw never ends otherwise).
    static constexpr int kMaxPlacementDraws = 200;

    // False when the reply is refused (see above); `why` says why.
    static bool read(const rapidjson::Value& reply, VictimBaseRecord& out, std::string& why);

    struct Options {
        // The tutorial raid's office keeps a fifth of its health.
        bool tutorial = false;
        // Attack: defenses fight (their under-construction flag is cleared)
        // and the attacker's soldiers and weapons are made. Visit: nothing
        // acts and nobody fights.
        bool battle = false;
    };
    // The buildings (team 1), roads and path map, 30 citizens, the 42
    // bridges of column 0 and, for a battle, the attacker's weapons and
    // soldiers (team 2, fighting, listed in UnitManager::units). Also lists
    // the buildings in StructureManager::buildings and the weapons in
    // WeaponManager::weapons, which the scene's clean-up empties.
    static void build(SceneManager* world, const VictimBaseRecord& record, const Options& options,
                      BuiltBase& into);

    // A random free tile for the unit (BattleRandom's draws), or after
    // kMaxPlacementDraws the first free tile row by row; false when the grid
    // has none.
    static bool freeTileFor(SceneManager* world, Unit* unit, eng::Vec2& tile);
};
