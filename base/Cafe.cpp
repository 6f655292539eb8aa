/*
 * Invites the player to open a coffeeshop as long as UserManager::_cafeId is not positive. The
 * listeners and the build and upgrade hooks all lead to CheckAndShowNewItem, which puts up a badge
 * while there is no shop and takes it down once there is one. The menu entry and openCoffeeshop
 * test the same id, so the offer ends everywhere together.
 */
#include "base/Cafe.h"

#include "base/BuildingLinks.h"
#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"

namespace {
constexpr int kBadgeFontSize = 80;
}

Cafe::Cafe(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "cafe", location) {
    // Captures the bare this pointer, so it may only go to listeners that end with the cafe, as
    // the calls below register them.
    auto check = [this] { CheckAndShowNewItem(); };
    listenToJobFinishWhileAlive(check);
    listenWhileAlive(EventManager::SetupHomeComplete, check, kListenerTag);
    listenWhileAlive(EventManager::OnJobStarted, check, kListenerTag);
    listenWhileAlive(EventManager::myCafeWasBuilt, check, kListenerTag);
}

void Cafe::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    Building::updateSprite("cafe-" + std::to_string(level) + ".png", false);
    const KindLooks::StageLook look = KindLooks::stageLook(KindLooks::stageOf(level));
    applyLooks(look.anchor, look.scale);
}

eng::Node* Cafe::createMenu(bool readOnly) {
    eng::Node* menu = Building::createMenu(readOnly);
    // No offer on a read-only menu, during construction, or once a coffeeshop exists.
    if (readOnly || underConstruction || UserManager::_cafeId >= 1) return menu;
    eng::MenuItem* entry = menuEntry("build_weapon.png", "build_weapon_pressed.png", true, [](Building* b) {
        b->deselect();
        // The cast holds because a Cafe adds this entry to its own menu.
        static_cast<Cafe*>(b)->openCoffeeshop();
    });
    appendEntry(menu, entry);
    // The tutorial hook of the weaponry's entry serves this one too.
    EventManager::Raise(EventManager::SelectWeaponry, new NodeNameArg(entry, ""), true);
    return menu;
}

void Cafe::onUpgradeComplete() {
    Building::onUpgradeComplete();
    CheckAndShowNewItem();
}

void Cafe::onUpgradeCancelled() {
    Building::onUpgradeCancelled();
    CheckAndShowNewItem();
}

void Cafe::onBuildComplete() {
    Building::onBuildComplete();
    CheckAndShowNewItem();
}

void Cafe::onBuildCancelled() {
    Building::onBuildCancelled();
    CheckAndShowNewItem();
}

void Cafe::onBuildStarted() {
    Building::onBuildStarted();
    CheckAndShowNewItem();
}

void Cafe::onUpgradeStart() {
    CheckAndShowNewItem();
}

Building::InfoItems Cafe::getInfoItems() {
    InfoItems rows;
    const rapidjson::Value& entry = StructureManager::getLevelInfo(type, level);
    // An entry without a capacity gives an empty list, and the pages then show no info rows.
    if (!entry.IsObject() || !entry.HasMember("capacity")) return rows;
    const int current = StructureManager::getLevelValue(type, level, "capacity");
    // At the highest level there is no next entry to read, so the current value is repeated and no
    // gain appears.
    const int next = level < StructureManager::getMaxLevel(type)
                         ? StructureManager::getLevelValue(type, level + 1, "capacity")
                         : current;
    rows.emplace_back("capacity", Lang::getString("capacity"), current, next);
    return rows;
}

bool Cafe::openCoffeeshop() {
    // Tested again here, because a menu built earlier may still be open when the shop comes into
    // being.
    if (UserManager::_cafeId > 0) return false;
    HHelper::ClearAll();
    EventManager::Raise(EventManager::OpenNewCafeCreationPage);
    return true;
}

void Cafe::onOpenCoffeeshopComplete() {
    setUnderConstruction(false);
}

void Cafe::CheckAndShowNewItem() {
    if (UserManager::_cafeId <= 0) {
        NoticeBadge::Style style;
        if (level > 3) style.raise = 30;
        badge.create(this, Lang::getString("build"), kBadgeFontSize, style);
        return;
    }
    // With no badge up there is nothing to fade out, and the check ends here.
    if (!badge.shown()) return;
    // The player has a coffeeshop now: the badge goes for good, and so do
    // the listeners that only served it.
    eng::WeakRef<Cafe> self(this);
    // The badge is removed only when the fade has ended. The cafe may be gone by then, hence the
    // weak reference.
    badge.fadeOutThen([self] {
        Cafe* cafe = self.get();
        if (!cafe) return;
        cafe->badge.remove(cafe);
        // The job-finish listener is not among these names, so it is not cleaned here.
        for (const std::string* name :
             {&EventManager::SetupHomeComplete, &EventManager::OnJobStarted, &EventManager::myCafeWasBuilt})
            EventManager::CleanByTag(*name, kListenerTag);
        // Follows the loop, since it concerns the listeners that were just removed.
        cafe->forgetRemovedListeners();
    });
}
