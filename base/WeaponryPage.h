#pragma once
// The weaponry's page: a shop tab of weapon types (picture, price, build
// time, how many exist against how many the weaponry's level allows) and a
// weapon-manager tab that lists, per type, how many are owned, how many
// soldiers carry one and the limit. A tile's info button opens a small page
// of the weapon's figures. Building goes through WeaponManager::buildWeapon;
// this page only decides what may be tried and, when the job ends, hands the
// finished weapon to the player.

#include <string>

class Building;
class ModalLayer;

class WeaponryPage {
public:
    // Types whose first level asks for a weaponry above this are kept in the
    // table for later and shown nowhere.
    static constexpr int kHiddenRequirement = 500;

    // Opens the page on the tab (0 shop, 1 weapon manager). Without a
    // weaponry "buy_weaponry_please" shows and nothing opens (false).
    static bool show(int selectedTab);
    // The info page of a type at the weaponry's requirement.
    static ModalLayer* showInfo(const std::string& type);
    // Starts building one weapon of the type, as the build tile does.
    // Answers whether the build job started.
    static bool build(const std::string& type);

    // How many weapons of the type are the first weapon of some soldier.
    static int equippedCount(const std::string& type);
    // The type's title in the current language.
    static std::string titleOf(const std::string& type);
};
