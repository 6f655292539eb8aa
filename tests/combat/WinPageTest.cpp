// The victory and defeat page: what it shows for a win and a loss, the lost
// soldiers' tiles four to a row, the one return, and its replacement.

#include "combat/WinPage.h"

#include <gtest/gtest.h>

#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/WeaponFactory.h"
#include "combat/ISoldier.h"
#include "combat/support/RaidFlow.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/ScoreLabel.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInjection.h"

namespace {

// Over a raid's world, whose HUD carries the page.
class WinPageTest : public combattests::RaidFlow {
protected:
    void SetUp() override {
        RaidFlow::SetUp();
        raid = openRaid();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the world
        // unchecked.
        ASSERT_NE(raid, nullptr);
        world = raid->world;
        // The list is static and already received the home's own soldier; emptied, it holds just
        // those a test adds.
        UnitManager::units.clear();
    }
    // The page goes while its scene still stands, and the list is emptied before the references in
    // made are dropped.
    void TearDown() override {
        WinPage::DestroyPage();
        UnitManager::units.clear();
        made.clear();
        RaidFlow::TearDown();
    }
    // Needs a page on show: the container is null once the page is gone.
    static eng::Node* page() { return WinPage::GetContainer()->childByName("page"); }
    static std::string shown(const char* name) {
        auto* text = eng::ui::LayoutReader::findAs<eng::ui::Text>(page(), name);
        auto* label = dynamic_cast<eng::Label*>(HHelper::GetNodeByText(text));
        return label ? label->string() : "<none>";
    }
    // Gives -1 for a missing label, a figure no test here expects; the defeat's respect is -6.
    static int counted(const char* name) {
        auto* label = dynamic_cast<ScoreLabel*>(page()->childByName(name));
        return label ? label->getTarget() : -1;
    }
    // A soldier that fell in the battle.
    ISoldier* deployed(const std::string& weapon, int id, const char* unitType = "male") {
        std::string weapons = "[]";
        if (!weapon.empty()) {
            rapidjson::Document record;
            record.Parse(
                ("{\"type\": \"" + weapon + "\", \"id\": " + std::to_string(900 + id) + ", \"level\": 1}")
                    .c_str());
            // The soldier's record names its weapon only by id, 900 plus its own, so the weapon is
            // made and listed first: soldier 5 carries weapon 905.
            Weapon* w = WeaponFactory::newWeapon(world, record);
            madeWeapons.emplace_back(w);
            // Released only after madeWeapons took its reference; the other way round the weapon
            // could be freed at once.
            w->release();
            WeaponManager::weapons.push_back(w);
            weapons = "[" + std::to_string(900 + id) + "]";
        }
        rapidjson::Document record;
        record.Parse((std::string("{\"type\": \"") + unitType + "\", \"title\": \"S\", \"id\": " +
                      std::to_string(id) + ", \"level\": 1, \"health\": 1.0, \"weapons\": " + weapons + "}")
                         .c_str());
        auto* s = dynamic_cast<ISoldier*>(UnitFactory::newUnit(world, record));
        EXPECT_NE(s, nullptr);
        // ASSERT_NE can't be used in a function that returns a value, hence the check and the
        // early return.
        if (!s) return nullptr;
        made.emplace_back(s);
        s->release();
        s->deployed = true;
        UnitManager::units.push_back(s);
        return s;
    }
    // Zero health is what makes a deployed soldier count as lost; deployed() alone leaves him
    // alive.
    void lost(const std::string& weapon, int id, const char* unitType = "male") {
        if (ISoldier* s = deployed(weapon, id, unitType)) s->SetCurrentHealth(0);
    }
    ScoutScene* raid = nullptr;
    SceneManager* world = nullptr;
    std::vector<eng::RefPtr<Unit>> made;
    std::vector<eng::RefPtr<Weapon>> madeWeapons;
    // Raised by the callbacks given to Show, so it tells how often the return acted.
    int returns = 0;
};

TEST_F(WinPageTest, AWinShowsItsStarsAndCountsUpTheWinnings) {
    // After the world come the stars, money, oil, destruction in percent, respect and the return's
    // action.
    WinPage::Show(world, 2, 450, 300, 87.9f, 8, [this] { ++returns; });
    ASSERT_NE(WinPage::GetContainer(), nullptr);
    auto* result = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(page(), "_imgResult");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->pictureName(), "menu/victory.png");
    // The percentage is cut, not rounded: 87.9 would otherwise read 88.
    EXPECT_EQ(shown("_labelDestruction"), "87 %");
    EXPECT_NE(page()->childByName("star2"), nullptr);
    EXPECT_EQ(page()->childByName("star3"), nullptr);
    EXPECT_EQ(counted("_labelMoney"), 0) << "the count waits for the stars";
    harness.stepSeconds(8);
    EXPECT_EQ(counted("_labelMoney"), 450);
    EXPECT_EQ(counted("_labelOil"), 300);
    EXPECT_EQ(counted("_labelRespect"), 8);
}

TEST_F(WinPageTest, ADefeatShowsNoStarAndTheRespectLost) {
    WinPage::Show(world, 0, 0, 0, 12, -6, [this] { ++returns; });
    auto* result = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(page(), "_imgResult");
    EXPECT_EQ(result->pictureName(), "menu/defeat.png");
    EXPECT_EQ(page()->childByName("star1"), nullptr);
    harness.stepSeconds(8);
    EXPECT_EQ(counted("_labelMoney"), 0);
    // A loss is counted below zero, not clamped at it.
    EXPECT_EQ(counted("_labelRespect"), -6);
}

TEST_F(WinPageTest, LostSoldiersAreGroupedByKindFourToARow) {
    // Seven fallen soldiers of five kinds, and one deployed soldier alive.
    lost("rifle", 1);
    lost("rifle", 2);
    // With no weapon the soldier is grouped under the pistol, so this one becomes pistol_male.
    lost("", 3);
    lost("", 4, "female");
    lost("uzi", 5);
    lost("bazooka", 6);
    lost("rifle", 7);
    // Were the living counted too, the rifle tile would show 4 instead of 3.
    deployed("rifle", 8);
    WinPage::Show(world, 1, 0, 0, 50, 4, [] {});
    // Tiles stand in the order their kind first appears, 150 apart, and a new row starts 160
    // lower. The fifth kind, at index 4, wraps to column 0 of row 1: (-230, -600). Soldier 7 opens
    // no tile but raises the first one's count to 3.
    const struct {
        const char* kind;
        int count;
        eng::Vec2 at;
        // Listed in full because the names follow no single pattern: the uzi's has no "male" in
        // it.
        const char* icon;
    } tiles[] = {{"rifle_male", 3, {-230, -440}, "rifle_male_icon.png"},
                 {"pistol_male", 1, {-80, -440}, "pistol_male_icon.png"},
                 {"pistol_female", 1, {70, -440}, "pistol_female_icon.png"},
                 {"uzi_male", 1, {220, -440}, "uzi_icon.png"},
                 {"bazooka_male", 1, {-230, -600}, "bazooka_male_icon.png"}};
    for (const auto& t : tiles) {
        eng::Node* tile = page()->childByName(std::string("lost_") + t.kind);
        ASSERT_NE(tile, nullptr) << t.kind;
        EXPECT_EQ(tile->position(), t.at) << t.kind;
        auto* count = eng::ui::LayoutReader::findAs<eng::ui::Text>(tile, "_labelCount");
        EXPECT_EQ(count->string(), std::to_string(t.count)) << t.kind;
        auto* image = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(tile, "_img");
        EXPECT_EQ(image->pictureName(), t.icon);
    }
    int shownTiles = 0;
    // rfind from position 0 is a prefix test, and each match adds 1. The total rules out a sixth
    // tile, which the lookups by name would miss.
    for (eng::Node* child : page()->children()) shownTiles += child->name().rfind("lost_", 0) == 0;
    EXPECT_EQ(shownTiles, 5);
}

TEST_F(WinPageTest, TheReturnActsOnceAndANewPageReplacesTheOld) {
    WinPage::Show(world, 3, 1, 1, 100, 12, [this] { ++returns; });
    eng::Node* first = WinPage::GetContainer();
    harness.stepSeconds(3.5);
    eng::ui::Button* button = WinPage::GetReturnButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(eng::ui::tapWidget(button));
    // The second tap still lands on the button, yet the callback must not run again.
    EXPECT_TRUE(eng::ui::tapWidget(button));
    EXPECT_EQ(returns, 1);

    // The extra reference keeps the old container alive after it is replaced. Without it, reading
    // its parent would touch freed memory, and the new container might get the same address and
    // spoil the comparison.
    eng::RefPtr<eng::Node> kept(first);
    WinPage::Show(world, 0, 0, 0, 0, -6, [this] { ++returns; });
    EXPECT_NE(WinPage::GetContainer(), first);
    EXPECT_EQ(kept->parent(), nullptr);
    // Leaving the scene forgets the page.
    EventManager::Raise(EventManager::BeforeSceneChange, nullptr, true);
    // TearDown calls DestroyPage after this, so that call has to cope with a page already gone.
    EXPECT_EQ(WinPage::GetContainer(), nullptr);
    EXPECT_EQ(WinPage::GetReturnButton(), nullptr);
}

}  // namespace
