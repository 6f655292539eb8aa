/*
 * Empties the shared lists first, then halts the units of the given world; with a null world only
 * the lists are emptied.
 */
#include "base/SceneTearDown.h"

#include "base/JobManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/SceneManager.h"
#include "engine/Sprite.h"

void emptySceneLists(SceneManager* world) {
    HHelper::ClearAll();
    EventManager::clearAll();
    StructureManager::cleanUp();
    UnitManager::units.clear();
    WeaponManager::weapons.clear();
    JobManager::cleanUp();
    if (!world) return;
    // Walks a snapshot, so a change to the list during Stop() leaves the loop intact.
    for (Unit* unit : world->units.snapshot()) {
        unit->Stop();
        if (eng::Sprite* sprite = unit->getSprite()) sprite->stopAllActions();
    }
}
