// Buildings of a running home under the player's finger, through the
// engine's touch injection: a tap selects and shows the menu, a drag moves the
// building and tells the server, a drop on a taken tile blinks and snaps
// back, a move the server refuses goes back, and the menu's pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Building.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "village/support/RunningHome.h"

namespace {

using villagetests::homeRecord;
using villagetests::RunningHome;

class HomeTouchTest : public RunningHome {
protected:
    void SetUp() override {
        RunningHome::SetUp();
        startWith(homeRecord(R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20},
                                 {"type": "bank", "id": 2, "level": 1, "loc_x": 10, "loc_y": 10}])"));
        office = StructureManager::getBuildingById(1);
        bank = StructureManager::getBuildingById(2);
        ASSERT_NE(office, nullptr);
        ASSERT_NE(bank, nullptr);
    }
    // The middle of a tile on the screen.
    eng::Vec2 at(float x, float y) const { return screenPointOf(eng::Vec2(x + 0.5f, y + 0.5f)); }
    void tapTile(float x, float y) {
        eng::InputDispatcher::instance().tap(1, at(x, y));
        harness.stepFrames(1);
    }
    // A finger from one tile to another, in steps of a tile on each axis.
    void dragTiles(eng::Vec2 from, eng::Vec2 to) {
        eng::InputDispatcher& input = eng::InputDispatcher::instance();
        input.touchDown(2, at(from.x, from.y));
        const int steps = static_cast<int>(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)));
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            input.touchMove(2, at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        }
        input.touchUp(2, at(to.x, to.y));
        harness.stepSeconds(0.5);
    }
    int movesSent() const {
        int n = 0;
        for (const std::string& body : sentBodies()) n += body.find("op=changeLocation") != std::string::npos;
        return n;
    }

    Building* office = nullptr;
    Building* bank = nullptr;
};

TEST_F(HomeTouchTest, ATapSelectsTheBuildingAndShowsItsMenu) {
    tapTile(11, 11);
    EXPECT_EQ(world->selectedObject, bank);
    ASSERT_EQ(world->menuLayer->children().size(), 1u);
    // A bank of level 1 of 10 with a road-less map is inactive: info only.
    auto* menu = dynamic_cast<eng::Menu*>(world->menuLayer->children()[0]);
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->children().size(), 1u);
    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_TRUE(world->menuLayer->children().empty());
}

TEST_F(HomeTouchTest, ADragMovesTheSelectedBuildingAndTellsTheServer) {
    tapTile(11, 11);
    ASSERT_EQ(world->selectedObject, bank);
    dragTiles(eng::Vec2(11, 11), eng::Vec2(14, 11));
    EXPECT_EQ(bank->getLocation(), eng::Vec2(13, 10));
    EXPECT_TRUE(
        sent("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=2&x=13&y=10"));
    EXPECT_EQ(bank->serverLocation, eng::Vec2(13, 10));
}

TEST_F(HomeTouchTest, ADropOnATakenTileIsRefusedAndSnapsBack) {
    tapTile(11, 11);
    ASSERT_EQ(world->selectedObject, bank);
    // Onto the office's corner: red, not sent, back on deselection.
    dragTiles(eng::Vec2(11, 11), eng::Vec2(19, 19));
    EXPECT_TRUE(bank->faultShown);
    EXPECT_EQ(movesSent(), 0);
    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(bank->getLocation(), eng::Vec2(10, 10));
    EXPECT_FALSE(bank->faultShown);
}

TEST_F(HomeTouchTest, AMoveTheServerRefusesGoesBackToTheServersTile) {
    refuseMoves = true;
    std::vector<std::string>& shown = watchToasts();
    tapTile(11, 11);
    dragTiles(eng::Vec2(11, 11), eng::Vec2(14, 11));
    EXPECT_EQ(movesSent(), 1);
    EXPECT_EQ(bank->getLocation(), eng::Vec2(10, 10));
    EXPECT_EQ(shown.back(), Lang::getString("cannot_put_here"));
    // The grid agrees with the picture.
    const auto& cell = world->grid[10][10];
    EXPECT_NE(std::find(cell.begin(), cell.end(), bank), cell.end());
}

TEST_F(HomeTouchTest, TheInfoPageListsTheRowsAndTheUpgradePageTheNextLevel) {
    auto* page = dynamic_cast<ModalLayer*>(office->showInfo());
    ASSERT_NE(page, nullptr);
    const std::string title = office->title + " - " + Lang::getString("level") + " 2";
    EXPECT_EQ(page->getTitleLabel()->string(), title);
    std::vector<std::string> texts = textsOf(page);
    // Health, then the storage of level 2.
    const auto has = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has(Lang::getString("health") + " "));
    EXPECT_TRUE(has(Lang::getString("storage") + " "));
    EXPECT_TRUE(has(std::to_string(StructureManager::getLevelValue("office", 2, "fundStorage"))));
    page->close();

    auto* upgrade = dynamic_cast<ModalLayer*>(office->showUpgrade());
    ASSERT_NE(upgrade, nullptr);
    texts = textsOf(upgrade);
    const int health2 = StructureManager::getLevelValue("office", 2, "health");
    const int health3 = StructureManager::getLevelValue("office", 3, "health");
    EXPECT_TRUE(has(std::to_string(health2) + " + " + std::to_string(health3 - health2)));
    EXPECT_TRUE(has(std::to_string(StructureManager::getLevelValue("office", 3, "cost"))));
    EXPECT_TRUE(has(std::to_string(StructureManager::getLevelValue("office", 3, "experience"))));
    EXPECT_TRUE(has(Lang::getString("time") + " "));
}

TEST_F(HomeTouchTest, TheUpgradePagesButtonClosesThePageAndStartsTheUpgrade) {
    OilManager::oil = 5000;
    auto* page = dynamic_cast<ModalLayer*>(bank->showUpgrade());
    ASSERT_NE(page, nullptr);
    eng::MenuItem* button = nullptr;
    for (eng::Node* child : page->children())
        if (auto* menu = dynamic_cast<eng::Menu*>(child))
            if (auto* found = dynamic_cast<eng::MenuItem*>(menu->childByName("upgradeButton")))
                button = found;
    ASSERT_NE(button, nullptr);
    eng::WeakRef<ModalLayer> weak(page);
    harness.stepSeconds(1.6);
    ASSERT_TRUE(eng::ui::tapMenuItem(button));
    harness.stepSeconds(0.5);
    EXPECT_TRUE(weak.expired());
    ASSERT_NE(bank->job, nullptr);
    EXPECT_EQ(OilManager::oil, 5000 - StructureManager::getLevelValue("bank", 2, "cost"));
    EXPECT_TRUE(sent("ns=StructureManager&m=upgradeStructure"));
}

TEST_F(HomeTouchTest, AnOfficeUpgradeWaitsForTheExperienceOfTheSession) {
    // Level 3 needs player level 5; the record's 130 points are level 4.
    OilManager::oil = 5000;
    std::vector<std::string>& shown = watchToasts();
    EXPECT_FALSE(StructureManager::upgradeStructure(office));
    EXPECT_NE(shown.back().find("5"), std::string::npos) << shown.back();
    // Experience from play (a finished build) reaches the HUD, which keeps
    // the player's level: 130 + 270 = 400 points, level 6.
    EventManager::onLevelChangeListeners.notifyEach(270);
    EXPECT_GE(UserManager::Level, 5);
    EXPECT_TRUE(StructureManager::upgradeStructure(office));
}

}  // namespace
