/*
 * Hands BuildingLinks lambdas that open the army's pages; the cast to Office or Hospital makes a
 * building of another class, or a null one, open nothing.
 */
#include "base/ArmyPages.h"

#include "base/BuildingLinks.h"
#include "base/HirePage.h"
#include "base/Hospital.h"
#include "base/Office.h"
#include "base/UnitManagerPage.h"
#include "base/WeaponryPage.h"

void ArmyPages::install() {
    BuildingLinks::hire = [](Building* building) {
        if (auto* office = dynamic_cast<Office*>(building)) HirePage::show(office);
    };
    // The building plays no part here.
    BuildingLinks::buildWeapon = [](Building*) { WeaponryPage::show(0); };
    BuildingLinks::healingMenu = [](Building* building) {
        if (auto* hospital = dynamic_cast<Hospital*>(building)) hospital->openHealingPage();
    };
}

void ArmyPages::showUnitManager(SceneManager* world) {
    UnitManagerPage::show(world);
}
