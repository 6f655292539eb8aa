#pragma once
// What the building kinds ask of parts of the game that come later: the
// soldiers and weapons the player owns with their data tables, and the pages
// that the kinds' menu entries open. Those parts fill these slots when they
// start; an empty slot answers "nothing" (no units, no weapons) and a page
// that cannot be opened is logged, so the buildings work, and are tested, on
// their own. (The player's gang and coffeeshop are UserManager's.)
//
// Main thread only, like the buildings.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

class Building;

class BuildingLinks {
public:
    // What the notice badges need to know of one unit the player owns.
    struct UnitFacts {
        std::string type;
        int level = 0;
        bool soldier = false;
        float currentHealth = 0;
        float totalHealth = 0;
    };

    // ---- Units and weapons ------------------------------------------------
    // The player's units, in list order.
    static inline std::function<std::vector<UnitFacts>()> units;
    // The units and weapons data tables (one member per type, member order
    // kept), or none.
    static inline std::function<const rapidjson::Value*()> unitsTable;
    static inline std::function<const rapidjson::Value*()> weaponsTable;
    // How many weapons of the type the player has.
    static inline std::function<int(const std::string& type)> weaponCount;

    // ---- Pages the menu entries open -------------------------------------
    using Page = std::function<void(Building* building)>;
    // The office's hire page.
    static inline Page hire;
    // The gang pages.
    static inline Page clansPage;
    // The office's troop, money and oil request windows.
    static inline Page troopRequest;
    static inline Page moneyRequest;
    static inline Page oilRequest;
    // The weaponry's weapon page.
    static inline Page buildWeapon;
    // The hospital's healing menu.
    static inline Page healingMenu;

    // Answers of the slots, with the "nothing" defaults.
    static std::vector<UnitFacts> getUnits();
    static const rapidjson::Value* getUnitsTable();
    static const rapidjson::Value* getWeaponsTable();
    static int getWeaponCount(const std::string& type);
    // Runs the page, or logs that it is not there. Answers whether it ran.
    static bool open(const Page& page, const char* what, Building* building);

    // Empties every slot (tests).
    static void reset();
};
