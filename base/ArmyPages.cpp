#include "base/ArmyPages.h"

#include "base/BuildingLinks.h"
#include "base/HirePage.h"
#include "base/Office.h"
#include "base/UnitManagerPage.h"
#include "base/WeaponryPage.h"

void ArmyPages::install() {
    BuildingLinks::hire = [](Building* building) {
        if (auto* office = dynamic_cast<Office*>(building)) HirePage::show(office);
    };
    BuildingLinks::buildWeapon = [](Building*) { WeaponryPage::show(0); };
}

void ArmyPages::showUnitManager(SceneManager* world) {
    UnitManagerPage::show(world);
}
