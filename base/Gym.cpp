/*
 * Shows the gym and keeps its "upgrade" badge in step with the soldiers' levels. Job and home
 * events, as well as the building's own build and upgrade hooks, all lead to CheckAndShowNewItem,
 * which works the badge out afresh from the unit list. No result is stored between calls, so an
 * extra call does no harm.
 */
#include "base/Gym.h"

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/UpgradeLookup.h"
#include "core/EventManager.h"
#include "core/Lang.h"

namespace {
constexpr int kBadgeFontSize = 60;
}

Gym::Gym(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "gym", location) {
    auto check = [this] { CheckAndShowNewItem(); };
    listenToJobFinishWhileAlive(check);
    listenWhileAlive(EventManager::SetupHomeComplete, check);
    listenWhileAlive(EventManager::OnJobStarted, check);
}

void Gym::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    // Level 0 has one still picture; higher levels run a two-frame animation whose file name holds
    // a %d for the frame.
    if (level < 1) {
        Building::updateSprite("gym-0.png", false);
    } else {
        frameCount = 2;
        framePause = 1.6f;
        Building::updateSprite("gym-" + std::to_string(level) + "-%d.png", true);
    }
    applyLooks(eng::Vec2(0.5f, -0.22f), footprintScale() * 0.7f);
}

eng::Node* Gym::createMenu(bool readOnly) {
    eng::Node* menu = Building::createMenu(readOnly);
    if (readOnly) return menu;
    // The unit manager opens over the selection: no deselection here.
    appendEntry(menu, menuEntry("manage_units.png", "manage_units.png", true,
                                [](Building*) { EventManager::Raise(EventManager::OpenUnitManager); }));
    return menu;
}

void Gym::onUpgradeComplete() {
    Building::onUpgradeComplete();
    CheckAndShowNewItem();
}

void Gym::onUpgradeCancelled() {
    Building::onUpgradeCancelled();
    CheckAndShowNewItem();
}

void Gym::onBuildComplete() {
    Building::onBuildComplete();
    CheckAndShowNewItem();
}

void Gym::onBuildCancelled() {
    Building::onBuildCancelled();
    CheckAndShowNewItem();
}

void Gym::onBuildStarted() {
    Building::onBuildStarted();
    CheckAndShowNewItem();
}

void Gym::onUpgradeStart() {
    CheckAndShowNewItem();
}

// One trainable soldier is enough for the badge, so the scan stops at the first.
void Gym::CheckAndShowNewItem() {
    bool canTrain = false;
    for (Unit* unit : UnitManager::units) {
        if (!unit->isSoldier()) continue;
        if (unit->level >= UnitManager::getMaxLevel(unit->type)) continue;
        // The requirement is read from the row of the next level and compared with the gym's own
        // level: a level 2 soldier whose row 3 asks for 4 needs a level 4 gym.
        const int required =
            UpgradeLookup::intAt(&UnitManager::getUnitInfo(unit->type), unit->level + 1, "office_level");
        if (required <= level) {
            canTrain = true;
            break;
        }
    }
    if (!canTrain || NoticeBadge::hasRunningJob(this, false)) {
        badge.remove(this);
        return;
    }
    badge.create(this, Lang::getString("upgrade"), kBadgeFontSize, NoticeBadge::Style());
}
