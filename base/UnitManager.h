#pragma once
// The player's units, the units table and the running unit number, as
// statics for the whole run. The list is the scenes' to fill and empty; the
// table is filled once (from the home record or the packaged file) and never
// replaced. Main thread only; no lock.

#include <rapidjson/document.h>

#include <string>
#include <vector>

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

    // Empties the list, forgets the table and starts the numbering again, as
    // a new process would.
    static void reset();
    // Frees the table (the application's exit, tests); the game never
    // replaces it while it runs.
    static void resetUnitsInfo();

private:
    static bool fallbackFailed_;
};
