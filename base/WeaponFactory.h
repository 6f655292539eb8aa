#pragma once
// Makes every weapon of the game from its JSON record: the player's weapons
// from the home record, a weapon being built at the weaponry, the weapons of
// an enemy's soldiers, and the pistol of a soldier who has none.
//
// The factory reads the record and the type's figures from the weapons table
// (dps and shooting speed of the record's level, the type's range). The
// weapon kinds live in a higher folder and register a maker for their type at
// start-up; a type nobody registered is logged and built like a type the game
// does not know: a plain Weapon typed "unknown".

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "base/KindRegistry.h"

class SceneManager;
class Weapon;

// A weapon record as the factory read it, figures looked up.
struct WeaponRecord {
    std::string type;
    int id = 0;
    // 0 while the weapon is being built: its figures then come from the
    // table's entry "0".
    int level = 0;
    float dps = 0;
    float shootingSpeed = 0;
    float range = 0;
};

class WeaponFactory {
public:
    // Builds the kind's object (which sets its own bullet speed), not yet
    // inited; none when it cannot.
    using KindMaker = std::function<Weapon*(SceneManager* scene, const WeaponRecord& record)>;

    // A new weapon, inited, not in the player's list; the caller owns the one
    // reference. Never none: a broken record still gives a weapon.
    static Weapon* newWeapon(SceneManager* scene, const rapidjson::Value& record);

    // Reads "type", "id" and "level" and looks the figures up. Missing
    // numbers read as 0, a missing type as "".
    static WeaponRecord readRecord(const rapidjson::Value& record);

    // The kind of a record "type"; a later registration replaces the earlier.
    static void registerKind(const std::string& type, KindMaker maker);
    // Forgets every registered kind (a new process has none).
    static void resetKinds();

    // The types the game has a kind for.
    static bool isKnownType(const std::string& type);

private:
    static KindRegistry<KindMaker>& kinds();
};
