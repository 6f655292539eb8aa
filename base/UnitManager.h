#pragma once
// The player's units, the units table and the running unit number, as
// statics for the whole run. The list is the scenes' to fill and empty; the
// table is filled once (from the home record or the packaged file) and never
// replaced. Main thread only; no lock.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

class Building;
class Unit;
class Weapon;

class UnitManager {
public:
    static constexpr const char* kPackagedTableFile = "json/units.j";

    // The player's units in record order (not owned here).
    static std::vector<Unit*> units;
    // Null until first filled.
    static rapidjson::Document unitsInfo;
    // Starts at 0 with the process and is reset only with it (reset): every
    // unit made takes the current value as its serial.
    static int index;

    // The table; read from the packaged file on first use when the home
    // record has not filled it. A missing or broken file gives an empty table.
    static rapidjson::Document& getUnitsInfo();
    // The type's entry, or the null value when the table has none.
    static const rapidjson::Value& getUnitInfo(const std::string& type);
    // The home record's table text; taken only while no table is loaded (or
    // only the empty stand-in of a broken packaged file). Answers whether it
    // was taken.
    static bool setUnitsInfoText(const std::string& jsonText);
    // The highest level of the type; 0 when the table does not say.
    static int getMaxLevel(const std::string& type);
    // How many units of the type an office of that level allows; 0 when the
    // table does not say.
    static int getNumberAllowed(const std::string& type, int officeLevel);

    // The first unit of `units` with the id, or none.
    static Unit* getUnitById(int id);
    // The units of `units` with the type, in list order.
    static std::vector<Unit*> getUnitsByType(const std::string& type);

    // The first of the player's weapons of the type that no soldier of
    // `units` carries as its first weapon (a second weapon counts as free);
    // none when all are in use.
    static Weapon* getFreeWeapon(const std::string& type);

    // ---- Hiring and upgrades (UnitJobs.cpp) --------------------------------
    // No hire runs at the office ("just_can_build_one_unit" otherwise). The
    // unit is not looked at.
    static bool isUserAllowedToBuildUnit(Unit* unit);
    // Hires the new soldier at the office: the one-hire rule, the level-1
    // price (the buy-missing-money offer, which runs the hire again, when it
    // is short), the hire job on the office, the soldier into `units` (kept
    // alive by `hiredUnits`), the device notification and the request. The
    // reply gives the soldier its id, name and stats. done runs when the job
    // ends either way. Answers whether the job started.
    static bool buildUnit(Unit* unit, Building* office, std::function<void()> done);
    // The gym is free: no unit upgrade runs there
    // ("just_can_upgrade_one_unit") and the gym itself is not being built
    // or upgraded ("unit_cant_update_gym_update").
    static bool isUserAllowedToUpgradeUnit(Unit* unit);
    // Trains the soldier one level up at the gym, after the gym, level and
    // money checks, as a job on the gym and the unit. Answers whether the
    // job started.
    static bool upgradeUnit(Unit* unit);
    // A soldier whose hire has not ended (it still has no id, or its hire
    // job runs) is no soldier yet: it cannot train or take weapons.
    static bool isBeingHired(Unit* unit);

    // The soldiers hired in this scene: nobody else holds them until a later
    // home record lists them.
    static inline std::vector<eng::RefPtr<eng::Ref>> hiredUnits;

    // Empties the list, forgets the table and starts the numbering again, as
    // a new process would.
    static void reset();
    // Frees the table (the application's exit, tests); the game never
    // replaces it while it runs.
    static void resetUnitsInfo();

private:
    static bool fallbackFailed_;
};
