#pragma once
// The building tests' small world with what the game adds at start-up: the
// kinds of soldiers, townsfolk, weapons and defenses registered with the
// factories, and units and weapons tables of our own that the tests read
// exact figures from.

#include <rapidjson/document.h>

#include <string>

#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "base/support/BuildingWorld.h"
#include "combat/CombatKinds.h"

namespace combattests {

inline constexpr const char* kUnitsTable = R"({
  "male": {"maxLevel": 3, "number_allowed": {"1": 2, "2": 3},
           "upgrades": {"0": {"cost": 0, "time": 0, "health": 100, "shooting_accuracy": 40, "speed": 1.0,
                              "office_level": 1},
                        "1": {"cost": 75, "time": 60, "health": 100, "shooting_accuracy": 40, "speed": 1.0,
                              "office_level": 1},
                        "2": {"cost": 500, "time": 600, "health": 120, "shooting_accuracy": 50, "speed": 1.2,
                              "office_level": 2},
                        "3": {"cost": 900, "time": 900, "health": 150, "shooting_accuracy": 70, "speed": 1.1,
                              "office_level": 5}}},
  "female": {"maxLevel": 2, "number_allowed": {"1": 0, "2": 2},
             "upgrades": {"1": {"cost": 90, "time": 60, "health": 90, "shooting_accuracy": 60, "speed": 1.1,
                                "office_level": 2},
                          "2": {"cost": 600, "time": 600, "health": 110, "shooting_accuracy": 65, "speed": 1.2,
                                "office_level": 2}}}
})";

inline constexpr const char* kWeaponsTable = R"({
  "pistol": {"energy": 1, "range": 4, "allowed_units": ["male", "female"], "number_allowed": {"1": 0},
             "upgrades": {"0": {"dps": 11, "shooting_speed": 1.1},
                          "1": {"cost": 150, "time": 60, "dps": 12, "shooting_speed": 1.0,
                                "weaponry_level_required": 999}}},
  "rifle": {"energy": 2, "range": 6.5, "allowed_units": ["male"], "number_allowed": {"1": 2, "2": 4},
            "upgrades": {"0": {"dps": 30, "shooting_speed": 1.5},
                         "1": {"cost": 301, "time": 300, "dps": 30, "shooting_speed": 1.5,
                               "weaponry_level_required": 1}}},
  "uzi": {"range": 3, "upgrades": {"1": {"dps": 36, "shooting_speed": 0.3}}},
  "stealing_suit": {"energy": 6, "range": 1, "upgrades": {"1": {"dps": 400, "shooting_speed": 4}}},
  "bazooka": {"range": 7, "upgrades": {"1": {"dps": 80, "shooting_speed": 3}}},
  "shotgun": {"range": 2, "upgrades": {"1": {"dps": 45, "shooting_speed": 1.2}}},
  "grenade": {"range": 5, "upgrades": {"1": {"dps": 60, "shooting_speed": 2.5}}}
})";

// Whether the object is of the kind (the factories' answers in the tables).
template <class Kind, class Object>
bool is(Object* object) {
    return dynamic_cast<Kind*>(object) != nullptr;
}

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

class CombatWorld : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        // What the game's start-up does before the first home exists.
        CombatKinds::registerAll();
        ASSERT_TRUE(UnitManager::setUnitsInfoText(kUnitsTable));
        ASSERT_TRUE(WeaponManager::setWeaponsInfoText(kWeaponsTable));
    }
    void TearDown() override {
        UnitManager::units.clear();
        WeaponManager::weapons.clear();
        // In the home's order: the world goes first (with the townsfolk it
        // holds), then the units and weapons their owner made.
        kept.clear();
        JobManager::reset();
        if (world) world->release();
        world = nullptr;
        keptUnits.clear();
        keptWeapons.clear();
        BuildingWorld::TearDown();
    }

    // A unit made by the factory from a record; the test keeps it (none when
    // the record makes none).
    Unit* unit(const std::string& record) {
        Unit* made = UnitFactory::newUnit(world, parse(record));
        if (!made) return nullptr;
        keptUnits.emplace_back(made);
        made->release();
        return made;
    }
    // A weapon made by the factory and listed as the player's, as the home
    // record reader does.
    Weapon* ownWeapon(const std::string& type, int id, int level = 1) {
        Weapon* made = weapon(type, id, level);
        WeaponManager::weapons.push_back(made);
        return made;
    }
    Weapon* weapon(const std::string& type, int id, int level = 1) {
        Weapon* made = WeaponFactory::newWeapon(
            world, parse("{\"type\": \"" + type + "\", \"id\": " + std::to_string(id) +
                         ", \"level\": " + std::to_string(level) + "}"));
        keptWeapons.emplace_back(made);
        made->release();
        return made;
    }
    // A soldier record of the type and level carrying those weapon ids.
    static std::string soldierRecord(const std::string& type, int id, int level, const std::string& weapons,
                                     const std::string& title = "Rocco") {
        return "{\"type\": \"" + type + "\", \"title\": \"" + title + "\", \"id\": " + std::to_string(id) +
               ", \"level\": " + std::to_string(level) +
               ", \"loc_x\": 3, \"loc_y\": 4, \"age\": 30, \"health\": 1.0, \"shootingAccuracy\": 1.0, "
               "\"speed\": 1.0, \"weapons\": " +
               weapons + "}";
    }

    std::vector<eng::RefPtr<Unit>> keptUnits;
    std::vector<eng::RefPtr<Weapon>> keptWeapons;
};

}  // namespace combattests
