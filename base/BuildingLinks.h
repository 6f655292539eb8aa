#pragma once
// The pages that the building kinds' menu entries open (hiring, the gangs,
// requests, weapons, healing), whose folders sit above base. Those folders
// fill these slots when they start; a page that cannot be opened is logged,
// so the buildings work, and are tested, on their own. (The player's units
// and weapons are UnitManager's and WeaponManager's; the gang and coffeeshop
// UserManager's.)
//
// Main thread only, like the buildings.

#include <functional>
#include <string>

class Building;

class BuildingLinks {
public:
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

    // Runs the page, or logs that it is not there. Answers whether it ran.
    static bool open(const Page& page, const char* what, Building* building);

    // Empties every slot (tests).
    static void reset();
};
