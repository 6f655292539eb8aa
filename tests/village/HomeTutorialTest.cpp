// The home tutorial chain of a new player, driven by taps the way the
// player gives them: the first messages, the build shop, the defence tab,
// the turret, its accept button, its gem finish, the unit page from the
// HUD's button and its close button, and the arrow on the attack button.
// Beside it: the chain leaves other parts' listeners alone and takes its own
// away once their step has run.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "base/Building.h"
#include "base/JobManager.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TileListPanel.h"
#include "core/TutorialsBillboard.h"
#include "engine/Director.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/UiInjection.h"
#include "village/LoginManager.h"
#include "village/VillageScene.h"
#include "village/support/RunningHome.h"

namespace villagetests {
namespace {

class HomeTutorialTest : public RunningHome {
protected:
    void SetUp() override {
        RunningHome::SetUp();
        VillageScene::registerScene();
        startWith(homeRecord());
    }

    std::string boardText() const {
        eng::Label* text = world->tutorialsBillboard ? world->tutorialsBillboard->getText() : nullptr;
        return text ? text->string() : std::string();
    }
    eng::Node* arrowOn() const { return world->tutorialArrow ? world->tutorialArrow->parent() : nullptr; }
    void tapScreenCentre() {
        const eng::Size screen = eng::Director::instance().visibleSize();
        eng::InputDispatcher::instance().tap(3, eng::Vec2(screen.width / 2, screen.height / 2));
        harness.stepFrames(2);
    }
    // The shop's defence tab, once the shop has opened.
    TabItem* defenceTab() {
        ModalLayer* shop = home->shopWindow.get();
        if (!shop) return nullptr;
        for (eng::Node* child : shop->children())
            if (auto* tabs = dynamic_cast<TabView*>(child)) return tabs->GetTabItems()[1];
        return nullptr;
    }
};

TEST_F(HomeTutorialTest, ANewPlayerIsLedFromTheShopToTheAttackButton) {
    // What the achievements register for a finished building; the chain must
    // leave it in place.
    int othersHeard = 0;
    EventManager::Listen(EventManager::BuildingCreationComplete, [&](IArg*) { ++othersHeard; });

    home->SetupTutorialMode(true, VillageScene::kTutorialStartState);
    EXPECT_EQ(SceneManager::GetTutorialState(), "tut_start");
    EXPECT_EQ(boardText(), Lang::getString("tut_start01"));
    tapScreenCentre();
    tapScreenCentre();
    EXPECT_EQ(arrowOn(), nullptr) << "the arrow waits for the last text";
    tapScreenCentre();
    EXPECT_EQ(boardText(), Lang::getString("tut_please_push_on_shop"));
    EXPECT_EQ(SceneManager::GetTutorialState(), "defense_creation_tutorial");
    EXPECT_EQ(arrowOn(), home->shopButton);

    ASSERT_TRUE(eng::ui::tapWidget(home->shopButton));
    harness.stepSeconds(2);
    TabItem* tab = defenceTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(arrowOn(), tab) << "one arrow, on the defence tab";
    EXPECT_EQ(boardText(), Lang::getString("tut_tab_defenses"));

    ASSERT_TRUE(eng::ui::tapWidget(tab));
    harness.stepSeconds(1);
    eng::ui::Widget* turretTile = home->shopTiles["turret"].get();
    ASSERT_NE(turretTile, nullptr);
    EXPECT_EQ(arrowOn(), turretTile);
    EXPECT_EQ(boardText(), Lang::getString("tut_select_turret"));

    auto* ok =
        dynamic_cast<eng::ui::Widget*>(eng::ui::LayoutReader::find(turretTile, TileListPanel::kTileOkButton));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(ok));
    harness.stepFrames(2);
    auto* turret = dynamic_cast<Building*>(world->selectedObject);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->type, "turret");
    EXPECT_EQ(turret->getLocation(), eng::Vec2(21, 33)) << "the tutorial's own tile";
    EXPECT_EQ(boardText(), Lang::getString("tut_build_tick"));
    ASSERT_NE(turret->pendingOptionsMenu, nullptr);
    ASSERT_EQ(turret->pendingOptionsMenu->children().size(), 2u);
    EXPECT_FALSE(turret->pendingOptionsMenu->children()[0]->isVisible()) << "no way back in the tutorial";
    harness.stepSeconds(0.2);
    auto* accept = dynamic_cast<eng::MenuItem*>(turret->pendingOptionsMenu->children()[1]);
    EXPECT_EQ(arrowOn(), accept) << "the arrow shows the accept button";

    ASSERT_TRUE(eng::ui::tapMenuItem(accept));
    harness.stepFrames(3);
    EXPECT_EQ(arrowOn(), nullptr) << "accepting takes the arrow away";
    EXPECT_EQ(boardText(), Lang::getString("tut_use_gem"));

    JobManager::finishJobUsingGem(turret, false);
    harness.stepFrames(1);
    ASSERT_TRUE(answerBox(topWindow(), true));
    harness.stepSeconds(1);
    EXPECT_EQ(turret->level, 1);
    EXPECT_EQ(othersHeard, 1) << "the achievements' listener still hears the building";
    EXPECT_EQ(SceneManager::GetTutorialState(), "unit_manager_tutorial");
    EXPECT_EQ(arrowOn(), home->unitsButton);
    EXPECT_EQ(boardText(), Lang::getString("tut_select_unit_manager"));

    // A later building finishing does not show the step again.
    world->ShowTutorialMessage("something else", false, true, nullptr);
    EventManager::Raise(EventManager::BuildingCreationComplete, new IGameObjectArg(turret));
    EXPECT_EQ(boardText(), "something else");
    EXPECT_EQ(othersHeard, 2);

    // The unit page from the HUD's button: once its window is there it
    // raises its tutorial hook with its close button.
    ASSERT_TRUE(eng::ui::tapWidget(home->unitsButton));
    harness.stepFrames(2);
    ModalLayer* page = topWindow();
    ASSERT_NE(page, nullptr);
    auto* close = dynamic_cast<eng::MenuItem*>(page->findDescendant(ModalLayer::kCloseButtonName));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(boardText(), Lang::getString("tut_edit_unit_manager"));
    EXPECT_EQ(arrowOn(), close);
    harness.stepSeconds(2);
    ASSERT_TRUE(eng::ui::tapMenuItem(close));
    harness.stepSeconds(2);
    EXPECT_EQ(SceneManager::GetTutorialState(), "attack_tutorial");
    EXPECT_EQ(arrowOn(), home->attackButton);
    EXPECT_EQ(boardText(), Lang::getString("tut_go_attack"));
    EXPECT_FALSE(world->paused) << "the page's own resume ran too";
}

TEST_F(HomeTutorialTest, OnlyTheTurretAdvancesAndAPlayerWithANameNeverSeesTheChain) {
    EXPECT_FALSE(SceneManager::GetTutorialMode());
    EXPECT_EQ(world->tutorialsBillboard, nullptr) << "nothing shows without the flag";

    home->SetupTutorialMode(true, VillageScene::kTutorialStartState);
    for (int i = 0; i < 3; ++i) tapScreenCentre();
    ASSERT_EQ(SceneManager::GetTutorialState(), "defense_creation_tutorial");
    EventManager::Raise(EventManager::ShopTabFunctionDefense, new NodeNameArg(home->shopButton, ""), true);
    EventManager::Raise(EventManager::TabClickOnDefenseToSelectItem, new NodeNameArg(home->shopButton, ""),
                        true);
    EventManager::Raise(EventManager::afterClickOnTurretIcon, nullptr, true);
    ASSERT_EQ(boardText(), Lang::getString("tut_build_tick"));
    // Any other building completing before the turret's build starts
    // changes nothing.
    EventManager::Raise(EventManager::BuildingCreationComplete, nullptr);
    EXPECT_EQ(boardText(), Lang::getString("tut_build_tick"));
    EXPECT_EQ(SceneManager::GetTutorialState(), "defense_creation_tutorial");
}

TEST_F(HomeTutorialTest, AnAccountSwitchTurnsTheTutorialOff) {
    home->SetupTutorialMode(true, VillageScene::kTutorialStartState);
    ASSERT_TRUE(SceneManager::GetTutorialMode());
    rapidjson::Document reply;
    reply.Parse(R"({"success": true})");
    LoginManager::onCheckLoginInfoReply(home, "other", "secret", reply);
    EXPECT_FALSE(SceneManager::GetTutorialMode());
}

}  // namespace
}  // namespace villagetests
