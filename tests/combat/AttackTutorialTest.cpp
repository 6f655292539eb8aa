// The guided first raid the home's tutorial leads into: its messages and
// arrows step by step, the chain's order, and nothing of it outside the
// tutorial.

#include <gtest/gtest.h>

#include <string>

#include "base/StructureManager.h"
#include "combat/support/RaidFlow.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/TutorialsBillboard.h"
#include "engine/Label.h"
#include "engine/ui/ImageView.h"

namespace {

class AttackTutorialTest : public combattests::RaidFlow {
protected:
    // The mode is set through a static call and would otherwise still be on for the next test.
    void TearDown() override {
        SceneManager::SetTutorialMode(false, "");
        RaidFlow::TearDown();
    }
    // The home's tutorial has reached its attack.
    ScoutScene* tutorialRaid() {
        // The reply and the mode have to be in place before openRaid, because the raid takes up
        // both while it opens.
        answerWith(combattests::roadedBase());
        SceneManager::SetTutorialMode(true, "attack_tutorial");
        ScoutScene* raid = openRaid();
        EXPECT_TRUE(ScoutScene::tutorialMode);
        return raid;
    }
    // The marker text keeps a missing billboard apart from one with empty text, and makes a failed
    // comparison readable.
    static std::string board(ScoutScene* raid) {
        TutorialsBillboard* b = raid->world->tutorialsBillboard;
        return b && b->getText() ? b->getText()->string() : "<none>";
    }
    // An arrow is attached to what it points at, so its parent tells the target. Null means that
    // no arrow is left or that it hangs on nothing.
    static eng::Node* arrowOn(ScoutScene* raid) {
        eng::Node* arrow = raid->world->tutorialArrowWatch.get();
        return arrow ? arrow->parent() : nullptr;
    }
};

// Follows the chain start button, blank area, flare button, office, free play, return button.
// Message and arrow are checked together after a step, since either could lag behind.
TEST_F(AttackTutorialTest, TheChainLeadsFromTheStartToTheFlareOnTheOffice) {
    ScoutScene* raid = tutorialRaid();
    ASSERT_NE(raid, nullptr);
    EXPECT_EQ(board(raid), Lang::getString("tut_push_start_Attack"));
    EXPECT_EQ(arrowOn(raid), raid->startButton);
    // A flare before the first soldier comes too early: the chain waits.
    EventManager::Raise(EventManager::SelectFlare);
    // The unchanged text shows that the early event did not move the chain on.
    EXPECT_EQ(board(raid), Lang::getString("tut_push_start_Attack"));

    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    EXPECT_EQ(board(raid), Lang::getString("tut_click_blank_area"));
    // No single widget is to be pressed here, so the arrow hangs on the raid scene itself.
    EXPECT_EQ(arrowOn(raid), raid);

    // What the first placement raises; the attack begins with it.
    raid->beginAttack();
    EventManager::Raise(EventManager::FirstUnitPlacement, nullptr, true);
    EXPECT_EQ(board(raid), Lang::getString("tut_push_flare"));
    EXPECT_EQ(arrowOn(raid), raid->flareButton);

    ASSERT_TRUE(eng::ui::tapWidget(raid->flareButton));
    EXPECT_EQ(board(raid), Lang::getString("tut_push_flare_on_office"));
    Building* office = StructureManager::getOffice();
    EXPECT_EQ(arrowOn(raid), office->getSprite());

    // One tile in from the office's own location on both axes, so that the tap lands on the
    // building and not on its corner.
    raid->onMapTap(office->getLocation() + eng::Vec2(1, 1), {});
    harness.stepFrames(1);
    EXPECT_EQ(raid->flareCost, 4);
    EXPECT_EQ(board(raid), Lang::getString("tut_enjoy_game"));
    EXPECT_EQ(arrowOn(raid), nullptr);

    raid->finishAttack();
    EXPECT_EQ(board(raid), Lang::getString("tut_goodluck"));
    EXPECT_EQ(arrowOn(raid), WinPage::GetReturnButton());
}

TEST_F(AttackTutorialTest, TheOfficeIsWeakerAndGoingHomeEndsTheTutorial) {
    ScoutScene* raid = tutorialRaid();
    ASSERT_NE(raid, nullptr);
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    // A fifth of the 1800 the table gives a level-2 office.
    EXPECT_FLOAT_EQ(office->GetTotalHealth(), 360);
    EXPECT_FLOAT_EQ(office->GetCurrentHealth(), 360);
    ASSERT_TRUE(eng::ui::tapWidget(raid->homeButton));
    // Both flags drop on the tap itself, before the home is back. The later check makes sure that
    // loading the home does not switch the mode on again.
    EXPECT_FALSE(SceneManager::GetTutorialMode());
    EXPECT_FALSE(ScoutScene::tutorialMode);
    ASSERT_TRUE(backHome());
    EXPECT_FALSE(SceneManager::GetTutorialMode());
}

// Goes through the main steps of the guided raid with the mode off. The billboard has to be null,
// not merely empty.
TEST_F(AttackTutorialTest, OutsideTheTutorialNoMessageOrArrowShows) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    EXPECT_FALSE(ScoutScene::tutorialMode);
    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    raid->beginAttack();
    EventManager::Raise(EventManager::FirstUnitPlacement, nullptr, true);
    ASSERT_TRUE(eng::ui::tapWidget(raid->flareButton));
    raid->finishAttack();
    EXPECT_EQ(raid->world->tutorialsBillboard, nullptr);
    EXPECT_EQ(arrowOn(raid), nullptr);
}

}  // namespace
