#pragma once
// The player's weapons and the weapons table, as statics for the whole run.
// The list is the scenes' to fill and empty (a weapon built at the weaponry
// joins it when its job ends); the table is filled once (from the home record
// or the packaged file) and never replaced. The default pistols the unit
// factory gives unarmed soldiers are never in the list. Main thread only; no
// lock.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"

class Building;
class Weapon;

class WeaponManager {
public:
    static constexpr const char* kPackagedTableFile = "json/weapons.j";

    // The player's weapons in record order (not owned here).
    static std::vector<Weapon*> weapons;
    // Null until first filled.
    static rapidjson::Document weaponsInfo;

    // The table; read from the packaged file on first use when the home
    // record has not filled it. A missing or broken file gives an empty table.
    static rapidjson::Document& getWeaponsInfo();
    // The type's entry, or the null value when the table has none.
    static const rapidjson::Value& getWeaponInfo(const std::string& type);
    // The home record's "weaponsInfo" text; taken only while no table is
    // loaded (or only the empty stand-in of a broken packaged file). Answers
    // whether it was taken.
    static bool setWeaponsInfoText(const std::string& jsonText);
    // A whole number of the type's entry at a level ("cost", "time",
    // "weaponry_level_required"); 0 when the table does not say.
    static int getLevelValue(const std::string& type, int level, const char* key);
    // The "energy" a soldier with this weapon costs to deploy; 0 when the
    // type or the member is missing.
    static int getEnergyForWeapon(const std::string& type);

    // The first weapon of `weapons` with the id, or none.
    static Weapon* getWeaponById(int id);
    // The weapons of `weapons` with the type, in list order.
    static std::vector<Weapon*> getWeaponsByType(const std::string& type);
    // The kinds of soldier the game offers as one pick (the attack's unit
    // bar, the troop boxes), as (unit type, weapon type): the male and the
    // female with a pistol, then in the table's order every weapon whose
    // first level needs a weaponry of at most kMaxOfferedWeaponryLevel and
    // that exactly one unit type may carry.
    static constexpr int kMaxOfferedWeaponryLevel = 500;
    static std::vector<std::pair<std::string, std::string>> offeredSoldierKinds();

    // Frees the table (the application's exit); a later lookup reads the
    // packaged file again.
    static void releaseWeaponsInfo();

    // ---- Building weapons (WeaponJobs.cpp) ----------------------------------
    // No weapon build runs at the weaponry ("just_one_weapon_can_build_upgrade"
    // otherwise); a hire at the office does not count. The weapon is not
    // looked at.
    static bool isUserAllowedToBuildWeapon(Weapon* weapon);
    // Builds the new weapon at the weaponry: the one-build rule, the level-1
    // money price (the buy-missing-money offer, which runs the build again,
    // when it is short), the build job on the weaponry (no scaffold, no
    // device notification) and the request; the reply gives the weapon its
    // id. done runs when the job ends: built true when it ran its course,
    // false when it was cancelled (half the price back, no weapon). Answers
    // whether the job started.
    static bool buildWeapon(Weapon* weapon, Building* weaponry, std::function<void(bool built)> done);
    // Built weapons of this scene that a later home record has not listed
    // yet: they stay alive here.
    static inline std::vector<eng::RefPtr<eng::Ref>> builtWeapons;

    // Empties the list and forgets the table (a new process; tests).
    static void reset();

private:
    static bool fallbackFailed_;
};
