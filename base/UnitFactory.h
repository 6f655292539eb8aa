#pragma once
// Makes every unit of the game from its JSON record: the player's soldiers
// (from the home record and when hired), the townsfolk of the home village
// and the units of the attack and visit scenes.
//
// The factory reads the record and works out the stats (a soldier's health,
// accuracy and speed are the record's factors times the units table's values
// for its level) and the soldier's weapons. The classes of the townsfolk,
// soldier and robot kinds live in a higher folder, so each registers a maker
// for its type at start-up; a type whose kind nobody registered is logged and
// built like a type the game does not know: a plain Unit typed "unknown".

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "base/KindRegistry.h"
#include "engine/Types.h"

namespace eng::ui {
class Widget;
}

class SceneManager;
class Unit;
class Weapon;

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
    // The record's "weapons", in order ("car": none); the factory looks
    // them up in the player's weapons.
    std::vector<int> weaponIds;
};

class UnitFactory {
public:
    // Builds the kind's object from the worked-out record (the kind's own
    // start values and health included), not yet inited and without its
    // weapons; none when it cannot.
    using KindMaker = std::function<Unit*(SceneManager* scene, const UnitRecord& record)>;

    // A new unit, inited, neither attached to the scene nor in the player's
    // list; the caller owns the one reference. A soldier other than the car
    // carries the player's weapons the record names, or a pistol of its own
    // when it names none that exists. None for a "stealing_suit_soldier"
    // record (it stands for no unit) or when a kind's maker fails: every
    // caller skips a record that gives none.
    static Unit* newUnit(SceneManager* scene, const rapidjson::Value& record);
    // A heal or freeze robot of an attack, numbered like every unit; none
    // for any other type.
    static Unit* newRobot(SceneManager* scene, const rapidjson::Value& record);

    // Reads the record and works out the stats for its type.
    static UnitRecord readRecord(const rapidjson::Value& record);
    // The kind for a record "type"; a later registration replaces the earlier.
    static void registerKind(const std::string& type, KindMaker maker);
    // Forgets every registered kind (a new process has none).
    static void resetKinds();

    // ---- Unit boxes (the layout kBoxLayout) ---------------------------------
    static constexpr const char* kBoxLayout = "unit_hospital_box.json";
    static constexpr const char* kBoxIcon = "imgUnitIcon";
    static constexpr const char* kBoxBack = "imgBox";
    static constexpr const char* kBoxFrame = "Image_21";
    // A soldier's health bar never shows less than this, so a dying soldier
    // still has a visible sliver.
    static constexpr float kLowestHealthPercent = 10;
    // Each answers a new box (pooled, the caller adds it somewhere) or none
    // when the layout cannot be read. Price and time carry black outlines;
    // with hideCost the price, time and their icons are hidden.
    // The box of a unit type: the type's picture, no name, no health bar.
    static eng::ui::Widget* CreateItem(const std::string& type, bool hideCost, int cost, int seconds);
    // The box of one soldier: its gender's picture with its weapon, its
    // title, its health in percent (yellow below 70, red below 30). None for
    // no unit.
    static eng::ui::Widget* CreateItem(Unit* unit, bool hideCost, int cost, int seconds);
    // The box of a unit type with a weapon: the type's box whose icon is the
    // frame iconFrameName(type, weapon). The last argument is not used.
    static eng::ui::Widget* CreateItemByWeapon(const std::string& type, const std::string& weapon,
                                               bool hideCost, int cost, int unused = 0);
    // weapon + "_" + unit type + "_icon.png", e.g. "rifle_male_icon.png".
    static std::string iconFrameName(const std::string& type, const std::string& weapon);

    // The unit types the game has a kind for (robots apart).
    static bool isKnownType(const std::string& type);
    static bool isRobotType(const std::string& type);

private:
    static KindRegistry<KindMaker>& kinds();
    // The soldier's weapons: the player's weapons with the record's ids, in
    // order, skipping ids that name none; when that leaves none, a new
    // level-1 pistol with id -1 that is in no list and dies with the soldier.
    static void arm(SceneManager* scene, Unit* soldier, const UnitRecord& record);
    // Number and init: the last steps of every made unit.
    static Unit* finish(Unit* unit);
};
