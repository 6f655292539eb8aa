/*
 * Gives the headquarters its picture, menu entries, info row and storage gain, and decides what
 * the badge above it says. Job, clan and home setup events registered in the constructor, as well
 * as the build and upgrade callbacks, lead to CheckAndShowNewItem. That method works its answer
 * out afresh from the managers on each call, so repeated calls do no harm. The pages and request
 * windows are opened through BuildingLinks.
 */
#include "base/Office.h"

#include "base/BuildingLinks.h"
#include "base/FundManager.h"
#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/Log.h"

namespace {
constexpr int kBadgeFontSize = 60;
}  // namespace

Office::Office(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "office", location) {
    // The lambda holds a bare this, so its registrations must not outlast the office.
    auto check = [this] { CheckAndShowNewItem(); };
    listenToJobFinishWhileAlive(check);
    listenWhileAlive(EventManager::SetupHomeComplete, check);
    listenWhileAlive(EventManager::OnJobStarted, check);
    listenWhileAlive(EventManager::LeaveClan, check);
    listenWhileAlive(EventManager::JoinClan, check);
}

void Office::updateSprite(bool) {
    size = eng::Vec2(6, 6);
    Building::updateSprite("office-" + std::to_string(level) + ".png", false);
    applyLooks(eng::Vec2(0.5f, -0.14f), footprintScale() * 0.85f);
}

eng::Node* Office::createMenu(bool readOnly) {
    eng::Node* menu = Building::createMenu(readOnly);
    if (readOnly) return menu;
    if (!underConstruction) {
        eng::MenuItem* hireEntry = menuEntry("hire.png", "hire_pressed.png", true, [](Building* b) {
            // The entry is only ever created by an Office for itself, which is what makes the
            // static_cast below valid.
            b->deselect();
            static_cast<Office*>(b)->hire();
        });
        appendEntry(menu, hireEntry);
        EventManager::Raise(EventManager::SelectOffice, new NodeNameArg(hireEntry, ""), true);
    }
    if (UserManager::hasClan) {
        appendEntry(menu, menuEntry("icons3/clan.png", "icons3/clan_pressed.png", false, [](Building* b) {
                        b->deselect();
                        BuildingLinks::open(BuildingLinks::clansPage, "gang page", b);
                    }));
    }
    return menu;
}

void Office::onUpgradeComplete() {
    Building::onUpgradeComplete();
    // The base call comes first because level is read here as the level just reached. Only the
    // gain is added, since the total already holds the old capacity: 1000 before and 1500 now adds
    // 500.
    const int gained = StructureManager::getCapacityValue(type, level, "fundStorage") -
                       StructureManager::getCapacityValue(type, level - 1, "fundStorage");
    EventManager::onStorageChanged(FundManager::totalStorage + gained);
    CheckAndShowNewItem();
}

void Office::onUpgradeCancelled() {
    Building::onUpgradeCancelled();
    CheckAndShowNewItem();
}

void Office::onBuildComplete() {
    Building::onBuildComplete();
    CheckAndShowNewItem();
}

void Office::onBuildCancelled() {
    Building::onBuildCancelled();
    CheckAndShowNewItem();
}

void Office::onBuildStarted() {
    Building::onBuildStarted();
    CheckAndShowNewItem();
}

void Office::onUpgradeStart() {
    CheckAndShowNewItem();
}

Building::InfoItems Office::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    rows.emplace_back("fundStorage", Lang::getString("storage"), getFundStorage(),
                      KindLooks::nextLevelValue(type, level, "fundStorage"));
    return rows;
}

int Office::getFundStorage() {
    return StructureManager::getCapacityValue(type, level, "fundStorage");
}

void Office::hire() {
    BuildingLinks::open(BuildingLinks::hire, "hire page", this);
}

void Office::onHireComplete() {
    // The badge is not re-evaluated here; the job-finish listener from the constructor does that
    // after the job's onFinish has run.
    setUnderConstruction(false);
}

void Office::showTroopRequest() {
    BuildingLinks::open(BuildingLinks::troopRequest, "troop request window", this);
}

void Office::showMoneyRequest() {
    BuildingLinks::open(BuildingLinks::moneyRequest, "money request window", this);
}

void Office::showOilRequest() {
    BuildingLinks::open(BuildingLinks::oilRequest, "oil request window", this);
}

void Office::CheckAndShowNewItem() {
    Building* office = StructureManager::getOffice();
    // With no office registered the level counts as 0, so unit types that require level 1 or more
    // are not offered.
    const int officeLevel = office ? office->level : 0;
    const std::string levelKey = std::to_string(officeLevel);

    bool canHire = false;
    const rapidjson::Value& table = UnitManager::getUnitsInfo();
    for (auto it = table.MemberBegin(); it != table.MemberEnd() && !canHire; ++it) {
        const std::string unitType = it->name.GetString();
        // A missing table, level or key reads as 0, which means the unit type has no office level
        // requirement.
        const int required = KindLooks::intMember(
            KindLooks::member(KindLooks::member(it->value, "upgrades"), "1"), "office_level");
        const int allowed = UnitManager::getNumberAllowed(unitType, officeLevel);
        const int owned = static_cast<int>(UnitManager::getUnitsByType(unitType).size());
        // One hireable type is enough and ends the loop. With required 3, office level 4, allowed
        // 5 and owned 2 the type can be hired; with 5 owned it cannot.
        canHire = required <= officeLevel && owned < allowed;
    }
    // The gang hint has lower priority: it is considered only when there is nothing to hire.
    const bool noGang = !canHire && UserManager::_clanId == 0;

    // The office hosts every construction, so those jobs are ignored; otherwise building anything
    // would hide the badge. A hire or an upgrade of the office itself does hide it.
    if ((!canHire && !noGang) || NoticeBadge::hasRunningJob(this, true)) {
        badge.fadeOut();
        return;
    }
    NoticeBadge::Style style;
    style.width = 350;
    style.itemName = "itemHire";
    style.pictureName = "newItemSprite";
    style.labelName = "label";
    const std::string text = Lang::getString(canHire ? "hire" : "join_gang_please");
    // create answers false when the badge exists, perhaps faded out, so it is faded in instead.
    // The text is set afterwards because an existing badge may still carry the other message.
    if (!badge.create(this, text, kBadgeFontSize, style)) badge.fadeIn();
    badge.setText(text);
}
