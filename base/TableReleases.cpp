/*
 * Registers one release per data table with AppDelegate; install itself frees nothing, since each
 * lambda only runs when called.
 */
#include "base/TableReleases.h"

#include "base/StructureManager.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "core/AppDelegate.h"

void TableReleases::install() {
    AppDelegate::addExitRelease([] { StructureManager::releaseStructuresInfo(); });
    AppDelegate::addExitRelease([] { UnitManager::resetUnitsInfo(); });
    AppDelegate::addExitRelease([] { WeaponManager::releaseWeaponsInfo(); });
}
