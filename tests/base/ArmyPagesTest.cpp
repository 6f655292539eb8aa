// The army's pages as the player meets them: the office's hire page, the
// weaponry's page and the unit management page, in a running scene.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ArmyPages.h"
#include "base/HirePage.h"
#include "base/Office.h"
#include "base/UnitManagerPage.h"
#include "base/WeaponryPage.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/ModalLayer.h"
#include "core/TileListPanel.h"
#include "engine/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInjection.h"
#include "support/ArmyWorld.h"

namespace {

using eng::ui::LayoutReader;

// Puts the shared army world into a running scene, with the pages installed and three events
// recorded. The tests find windows and boxes by searching the popup layer, so they depend on node
// names and not on the pages' internals.
class ArmyPagesTest : public armytests::ArmyWorld {
protected:
    // The base class goes first, because the harness and the three layers come from it. The pages
    // are installed once the layers hang in a scene that has run a frame.
    void SetUp() override {
        ArmyWorld::SetUp();
        eng::Scene* scene = harness.pushEmptyScene();
        for (eng::Layer* layer : {worldLayer, menu, popup}) scene->addChild(layer);
        harness.stepFrames(1);
        ArmyPages::install();
        // Names are appended in the order the events are raised, so raised.back() is the latest
        // one.
        for (const char* name : {SoldierHireStart, WeaponBuildStart, WeaponBuildComplete})
            EventManager::Listen(name, [this, name](IArg*) { raised.push_back(name); });
    }
    // The unit page keeps its cards, shown soldier and content in static members. They are reset
    // before the world they refer to is torn down, so that nothing carries over to the next test.
    void TearDown() override {
        UnitManagerPage::reset();
        ArmyWorld::TearDown();
    }

    // Every node of the tree under root (root included) for which the test
    // holds, in drawing-tree order.
    static void collect(eng::Node* root, const std::function<bool(eng::Node*)>& test,
                        std::vector<eng::Node*>& out) {
        // A parent is listed before its children, and siblings in child order; the tests that
        // compare lists or take boxes[0] rely on this.
        if (test(root)) out.push_back(root);
        for (eng::Node* child : root->children()) collect(child, test, out);
    }
    // Finds hidden nodes too, unlike openWindows, which counts visible windows only.
    std::vector<eng::Node*> named(const std::string& name) const {
        std::vector<eng::Node*> found;
        collect(
            popup, [&](eng::Node* n) { return n->name() == name; }, found);
        return found;
    }
    std::size_t openWindows() const {
        std::vector<eng::Node*> found;
        collect(
            popup, [](eng::Node* n) { return dynamic_cast<ModalLayer*>(n) && n->isVisible(); }, found);
        return found.size();
    }
    static eng::ui::Widget* asWidget(eng::Node* node) { return dynamic_cast<eng::ui::Widget*>(node); }

    static constexpr const char* SoldierHireStart = "SoldierHireStart";
    static constexpr const char* WeaponBuildStart = "WeaponBuildStart";
    static constexpr const char* WeaponBuildComplete = "WeaponBuildComplete";
    std::vector<std::string> raised;
};

TEST_F(ArmyPagesTest, TheHirePageShowsTheTypesTheOfficeAllowsAndHiresOnATap) {
    FundManager::setupFunds(1000, 5000, 1000);
    eng::Node* announced = nullptr;
    // Listens before the page opens, because the event is expected during the opening itself. It
    // should carry the box the player is to tap.
    EventManager::Listen(EventManager::ClickOnHireSoldier,
                         [&](IArg* arg) { announced = static_cast<NodeNameArg*>(arg)->node; });
    BuildingLinks::open(BuildingLinks::hire, "hire page", office);
    const std::vector<eng::Node*> boxes = named("unit_hospital_box");
    // "female" asks for a level-4 office.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(announced, boxes[0]);
    // The box sits in the scroll view's inner container, so the scroll view is its grandparent.
    auto* scroll = dynamic_cast<eng::ui::ScrollView*>(boxes[0]->parent()->parent());
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->innerContainerSize().height, 370);  // 190, raised to the view

    ASSERT_TRUE(eng::ui::tapWidget(asWidget(boxes[0])));
    harness.stepSeconds(1);
    EXPECT_EQ(openWindows(), 0u);
    // Comparing the whole list also proves that no other recorded event came with the start of the
    // hire.
    EXPECT_EQ(raised, std::vector<std::string>{SoldierHireStart});
    ASSERT_EQ(UnitManager::units.size(), 1u);
    EXPECT_EQ(UnitManager::units[0]->type, "male");
    // The hire costs 100 of the 1000.
    EXPECT_EQ(FundManager::funds, 900);
    // The recruit is in the army's list and in the list of those being hired as soon as the hire
    // starts.
    EXPECT_EQ(UnitManager::hiredUnits.size(), 1u);
}

TEST_F(ArmyPagesTest, AtItsAllowanceATypeRefusesAndThePageStays) {
    // Two men fill the allowance for "male" in this world, which the box shows as "2 / 2".
    soldier("male", 1);
    soldier("male", 2);
    BuildingLinks::open(BuildingLinks::hire, "hire page", office);
    const std::vector<eng::Node*> boxes = named("unit_hospital_box");
    ASSERT_EQ(boxes.size(), 1u);
    bool counted = false;
    for (eng::Node* child : boxes[0]->children())
        if (auto* label = dynamic_cast<eng::Label*>(child)) counted = counted || label->string() == "2 / 2";
    EXPECT_TRUE(counted);
    // The tap's own result is not checked. What counts is the toast, the window still open and no
    // job started.
    eng::ui::tapWidget(asWidget(boxes[0]));
    harness.stepSeconds(1);
    EXPECT_EQ(toasts.back(), Lang::getString("unit_limit_reached"));
    EXPECT_EQ(openWindows(), 1u);
    EXPECT_TRUE(JobManager::jobs.empty());
}

TEST_F(ArmyPagesTest, TheWeaponryPageLocksHidesAndBuilds) {
    FundManager::setupFunds(1000, 5000, 1000);
    BuildingLinks::open(BuildingLinks::buildWeapon, "weapon page", weaponry);
    // The laser's requirement (501) hides it from both tabs.
    std::vector<std::string> rows;
    for (eng::Node* owner : named("_labelTitle")) {
        if (auto* text = dynamic_cast<eng::ui::Text*>(owner)) rows.push_back(text->string());
    }
    // The comparison covers the order as well as the names, and a laser row in either tab would
    // break it.
    EXPECT_EQ(rows, (std::vector<std::string>{"Pistol fa", "Rifle fa", "Uzi fa"}));

    EXPECT_TRUE(WeaponryPage::build("rifle"));
    // The rifle costs 300 of the 1000.
    EXPECT_EQ(FundManager::funds, 700);
    // Runs just past the end of the building job, so that the weapon exists and the completion
    // event has been raised.
    runJobs(120.2f);
    ASSERT_EQ(WeaponManager::weapons.size(), 1u);
    EXPECT_EQ(WeaponManager::weapons[0]->type, "rifle");
    EXPECT_EQ(raised.back(), WeaponBuildComplete);
    // The weaponry must let go of its finished job.
    EXPECT_EQ(weaponry->job, nullptr);
}

TEST_F(ArmyPagesTest, OnlyAFirstWeaponCountsAsEquipped) {
    Unit* a = soldier("male", 1);
    Unit* b = soldier("male", 2);
    Weapon* rifle = weapon("rifle", 40);
    Weapon* second = weapon("rifle", 41);
    a->setWeapons({rifle});
    // The second rifle is carried, but behind a pistol. It therefore does not count as equipped,
    // and getFreeWeapon still hands it out.
    b->setWeapons({weapon("pistol", 42), second});
    EXPECT_EQ(WeaponryPage::equippedCount("rifle"), 1);
    EXPECT_EQ(UnitManager::getFreeWeapon("rifle"), second);
}

TEST_F(ArmyPagesTest, TheUnitPageOpensOnTheFirstUpgradableSoldierWithCardsInTwoRows) {
    Unit* first = soldier("male", 1, 3);    // top level
    Unit* second = soldier("male", 2, 1);   // gym level 2 allows level 2
    Unit* third = soldier("female", 3, 2);  // top level
    ArmyPages::showUnitManager(world);
    ASSERT_EQ(UnitManagerPage::cards.size(), 3u);
    EXPECT_EQ(UnitManagerPage::shown.get(), second);
    // Answers (-1, -1) for a soldier without a card, a place no card has, so a missing card fails
    // the comparison.
    auto cardAt = [](Unit* soldier) {
        for (const UnitManagerPage::Card& card : UnitManagerPage::cards)
            if (card.soldier.get() == soldier) return card.background->parent()->position();
        return eng::Vec2(-1, -1);
    };
    // The upgradable soldier comes first and the others keep their army order. Cards fill a column
    // from the top, then move right by 130: second at the top, first below him, third at the top
    // of the next column.
    EXPECT_EQ(cardAt(second), eng::Vec2(10, 162));
    EXPECT_EQ(cardAt(first), eng::Vec2(10, 10));
    EXPECT_EQ(cardAt(third), eng::Vec2(140, 162));
    EXPECT_FLOAT_EQ(UnitManagerPage::cardList->innerContainerSize().width, 780);  // 280, raised to the view
}

TEST_F(ArmyPagesTest, WeaponSlotsArmTheShownSoldierOnly) {
    Unit* man = soldier("male", 11);
    Unit* woman = soldier("female", 12);
    Weapon* rifle = weapon("rifle", 50);
    ArmyPages::showUnitManager(world);
    UnitManagerPage::showSoldier(man);
    // Drops the requests made so far, so the counts below cover only what the slots send.
    Comm::requestQueue.clear();

    // The male slots: pistol, rifle, laser.
    UnitManagerPage::tapSlot(1, "rifle", "Rifle fa", man);
    EXPECT_EQ(man->getWeapon(), rifle);
    EXPECT_EQ(sent(),
              std::vector<std::string>{"ns=WeaponManager&m=assignWeaponToUnit&unitId=11&weaponId=50"});
    EXPECT_EQ(UnitManagerPage::tickedWeaponSlot, 1);

    // The rifle slot again: it carries one, nothing happens.
    UnitManagerPage::tapSlot(1, "rifle", "Rifle fa", man);
    EXPECT_EQ(sent().size(), 1u);

    // The woman has two slots; the third still shows the man's laser, and a
    // tap on it must not arm anyone.
    UnitManagerPage::showSoldier(woman);
    // Taps the leftover slot as a player would. The direct call after it repeats the case with the
    // man as the slot's soldier while the woman is shown.
    if (auto* laser = dynamic_cast<eng::ui::Widget*>(
            LayoutReader::find(UnitManagerPage::content.get(), "_imgWeapon03")))
        eng::ui::tapWidget(laser);
    UnitManagerPage::tapSlot(2, "laser", "Laser fa", man);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(man->getWeapon(), rifle);

    // No free uzi: the toast names it and the tick stays.
    UnitManagerPage::tapSlot(1, "uzi", "Uzi fa", woman);
    EXPECT_EQ(toasts.back(),
              HHelper::ReplaceStringPieceBy(Lang::getString("have_no_selected_weapon"), "%XXX%", "Uzi fa"));
    EXPECT_EQ(sent().size(), 1u);

    // Back to the pistol when none is built: the list empties and the
    // request carries -1.
    UnitManagerPage::showSoldier(man);
    UnitManagerPage::tapSlot(0, "pistol", "Pistol fa", man);
    // The rifle is gone from the man although no pistol could replace it.
    EXPECT_EQ(man->getWeapon(), nullptr);
    EXPECT_EQ(sent().back(), "ns=WeaponManager&m=assignWeaponToUnit&unitId=11&weaponId=-1");
    EXPECT_EQ(UnitManagerPage::tickedWeaponSlot, 0);
}

TEST_F(ArmyPagesTest, ASoldierStillBeingHiredTakesNoWeapon) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* recruitInTraining = recruit("male");
    ASSERT_TRUE(UnitManager::buildUnit(recruitInTraining, office, nullptr));
    // A free rifle exists, so the refusal below can only come from the hire still running.
    weapon("rifle", 50);
    ArmyPages::showUnitManager(world);
    UnitManagerPage::showSoldier(recruitInTraining);
    Comm::requestQueue.clear();
    UnitManagerPage::tapSlot(1, "rifle", "Rifle fa", recruitInTraining);
    // An assertion, because the next line reads through the pointer.
    ASSERT_NE(recruitInTraining->getWeapon(), nullptr);
    EXPECT_EQ(recruitInTraining->getWeapon()->type, "pistol");  // the factory's own
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(toasts.back(), Lang::getString("unit_still_hiring"));
}

TEST_F(ArmyPagesTest, TheUpgradeButtonAsksThenTrainsAndClosesThePage) {
    FundManager::setupFunds(1000, 5000, 1000);
    Unit* man = soldier("male", 11);
    std::string asked;
    // Stands in for the confirmation dialog: it keeps the question's text and accepts at once, so
    // the training starts within tapUpgrade.
    JobManager::askConfirmation = [&](SceneManager*, const std::string&, const std::string& text,
                                      std::function<void()> accept) {
        asked = text;
        accept();
    };
    ArmyPages::showUnitManager(world);
    UnitManagerPage::tapUpgrade();
    // Only the price and the duration are looked for, so the wording around them is free to
    // change.
    EXPECT_NE(asked.find("300"), std::string::npos) << asked;
    EXPECT_NE(asked.find(Job::createLabel(120)), std::string::npos) << asked;
    ASSERT_NE(man->job, nullptr);
    harness.stepSeconds(1);
    EXPECT_EQ(openWindows(), 0u);

    // The man's training is still running when the page opens again, so the second upgrade is
    // turned down with a toast.
    ArmyPages::showUnitManager(world);
    UnitManagerPage::tapUpgrade();
    EXPECT_EQ(toasts.back(), Lang::getString("just_can_upgrade_one_unit"));
}

}  // namespace
