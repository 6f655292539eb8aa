/*
 * Shows the weaponry by its level, adds the build entry to its menu and keeps the badge in step
 * with whether a weapon can be built now. CheckAndShowNewItem works the badge out afresh from the
 * level, the table, the owned weapons and the running jobs, so it can be called at any time and in
 * any number. The constructor's listeners and the building's own event methods both call it.
 */
#include "base/Weaponry.h"

#include "base/BuildingLinks.h"
#include "base/KindLooks.h"
#include "base/WeaponManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"

namespace {
constexpr int kBadgeFontSize = 80;
// Weapon types whose first level asks for a weaponry above this are not
// offered anywhere (kept in the table for later).
constexpr int kHiddenRequirement = 500;
}  // namespace

Weaponry::Weaponry(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "weaponry", location) {
    // Captures this without holding it, so it may only go to the listeners that end with the
    // building.
    auto check = [this] { CheckAndShowNewItem(); };
    listenToJobFinishWhileAlive(check);
    listenWhileAlive(EventManager::SetupHomeComplete, check);
    listenWhileAlive(EventManager::OnJobStarted, check);
}

void Weaponry::updateSprite(bool) {
    size = eng::Vec2(5, 5);
    const int stage = KindLooks::stageOf(level);
    if (level < 1) {
        // Below level 1 the picture is named after the level itself; from level 1 on it goes by
        // stage, and the name keeps a literal %d for Building::updateSprite.
        Building::updateSprite("weaponry-" + std::to_string(level) + ".png", false);
    } else {
        Building::updateSprite("weaponry-" + std::to_string(stage) + "-%d.png", true);
    }
    const KindLooks::StageLook look = KindLooks::stageLook(stage);
    applyLooks(look.anchor, look.scale);
}

eng::Node* Weaponry::createMenu(bool readOnly) {
    eng::Node* menu = Building::createMenu(readOnly);
    if (readOnly || underConstruction) return menu;
    eng::MenuItem* entry = menuEntry("build_weapon.png", "build_weapon_pressed.png", true, [](Building* b) {
        b->deselect();
        // The cast holds because this entry is only ever added to a Weaponry's own menu.
        static_cast<Weaponry*>(b)->buildWeapon(0);
    });
    appendEntry(menu, entry);
    EventManager::Raise(EventManager::SelectWeaponry, new NodeNameArg(entry, ""), true);
    return menu;
}

void Weaponry::onUpgradeComplete() {
    Building::onUpgradeComplete();
    CheckAndShowNewItem();
}

void Weaponry::onUpgradeCancelled() {
    Building::onUpgradeCancelled();
    CheckAndShowNewItem();
}

void Weaponry::onBuildComplete() {
    Building::onBuildComplete();
    CheckAndShowNewItem();
}

void Weaponry::onBuildCancelled() {
    Building::onBuildCancelled();
    CheckAndShowNewItem();
}

void Weaponry::onBuildStarted() {
    Building::onBuildStarted();
    CheckAndShowNewItem();
}

void Weaponry::onUpgradeStart() {
    CheckAndShowNewItem();
}

bool Weaponry::buildWeapon(int) {
    return BuildingLinks::open(BuildingLinks::buildWeapon, "weapon page", this);
}

void Weaponry::onBuildWeaponComplete() {
    // WeaponryPage::build calls this when its job ends, whether the weapon was finished or
    // cancelled.
    setUnderConstruction(false);
}

void Weaponry::CheckAndShowNewItem() {
    // A weaponry still being built counts as level 1, so the badge already
    // tells what it will offer.
    const int weaponryLevel = level > 0 ? level : 1;
    const std::string levelKey = std::to_string(weaponryLevel);
    bool canBuild = false;
    const rapidjson::Value& table = WeaponManager::getWeaponsInfo();
    // One type with room is enough, so the loop stops at the first.
    for (auto it = table.MemberBegin(); it != table.MemberEnd() && !canBuild; ++it) {
        const int required = KindLooks::intMember(
            KindLooks::member(KindLooks::member(it->value, "upgrades"), "1"), "weaponry_level_required");
        if (required > kHiddenRequirement || required > weaponryLevel) continue;
        // The limit is stored under the weaponry level as text. At level 3 with "3": 2 in the
        // table and one such weapon owned, 1 < 2 shows the badge; a level that is not listed gives
        // 0 and never does.
        const int allowed =
            KindLooks::intMember(KindLooks::member(it->value, "number_allowed"), levelKey.c_str());
        canBuild = static_cast<int>(WeaponManager::getWeaponsByType(it->name.GetString()).size()) < allowed;
    }
    // A running job takes the badge away even when a type has room; the job events bring the check
    // back here once it ends.
    if (!canBuild || NoticeBadge::hasRunningJob(this, false)) {
        badge.remove(this);
        return;
    }
    NoticeBadge::Style style;
    if (level > 3) style.raise = 30;
    badge.create(this, Lang::getString("build"), kBadgeFontSize, style);
}
