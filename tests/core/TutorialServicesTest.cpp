// The tutorial flag and step name, the pointer arrow and the message board,
// run in a live scene so that taps, fades and the arrow's bobbing step as in
// play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "core/TutorialsBillboard.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using windows_test::WindowsScene;

class TutorialServicesTest : public WindowsScene {
protected:
    void SetUp() override {
        // The base scene is set up first. The tutorial mode and step are static and outlive a
        // test, so they are reset here and again in TearDown.
        WindowsScene::SetUp();
        SceneManager::_tutorialMode = false;
        SceneManager::_tutorialState.clear();
        cacheFrame(TutorialsBillboard::kBackdropFrame, eng::Size(64, 32));
        cacheFrame(TutorialsBillboard::kBoardFrame, eng::Size(400, 200));
        cacheFrame(SceneManager::kTutorialCharacterFrame, eng::Size(100, 300));
        cacheFrame(SceneManager::kTutorialArrowFrame, eng::Size(40, 60));
    }

    void TearDown() override {
        SceneManager::_tutorialMode = false;
        SceneManager::_tutorialState.clear();
        WindowsScene::TearDown();
    }

    // The size of 200 by 80 is what the arrow's expected position is worked out from. The world
    // layer holds the node, so the returned pointer is good only while the node stays there.
    eng::Node* target() {
        eng::Node* node = eng::Node::create();
        node->setContentSize(eng::Size(200, 80));
        worldLayer->addChild(node);
        return node;
    }

    // Null until the first message is shown, since the world makes the board on demand.
    TutorialsBillboard* board() const { return world->tutorialsBillboard; }
};

TEST_F(TutorialServicesTest, ModeAndStateFollowTheirSetters) {
    struct Case {
        bool mode;
        std::string state;
        std::string expectedState;
    };
    // An empty step name keeps the step the tutorial is on.
    const std::vector<Case> cases = {
        {true, "start", "start"}, {true, "", "start"}, {false, "", "start"}, {false, "next", "next"}};
    // The cases share one static state and must run in this order: the second and third expect
    // "start" only because the first one set it.
    for (const Case& c : cases) {
        SceneManager::SetTutorialMode(c.mode, c.state);
        EXPECT_EQ(SceneManager::GetTutorialMode(), c.mode);
        EXPECT_EQ(SceneManager::GetTutorialState(), c.expectedState);
    }
    // Set directly, an empty name does clear the step, unlike an empty name passed to
    // SetTutorialMode.
    SceneManager::SetTutorialState("");
    EXPECT_EQ(SceneManager::GetTutorialState(), "");
}

TEST_F(TutorialServicesTest, EveryServiceDoesNothingWhileTheFlagIsOff) {
    eng::Node* node = target();
    bool called = false;
    world->ShowTutorialPointerArrow(node, eng::Vec2(), true, 1, 0);
    world->ShowTutorialMessage("hello", false, true, [&called] { called = true; });
    world->ShowTutorialMessages({"a", "b"}, false, true, [&called] { called = true; });
    EXPECT_EQ(world->tutorialArrow, nullptr);
    EXPECT_EQ(node->childCount(), 0u);
    EXPECT_EQ(board(), nullptr);
    EXPECT_EQ(popupsOpened().size(), 0u);
    // The callbacks are dropped, not run early, so code that waits for one to continue would wait
    // forever while the flag is off.
    EXPECT_FALSE(called);
}

TEST_F(TutorialServicesTest, TheArrowHangsOverTheTopEdgeAndBobs) {
    SceneManager::SetTutorialMode(true, "");
    eng::Node* node = target();
    world->ShowTutorialPointerArrow(node, eng::Vec2(5, -10), false, 1.5f, 30);
    eng::Node* holder = world->tutorialArrow;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), node);
    // The middle of the top edge of the 200 by 80 node is (100, 80); adding the offset (5, -10)
    // gives (105, 70).
    EXPECT_EQ(holder->position(), eng::Vec2(105, 70));
    EXPECT_FLOAT_EQ(holder->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(holder->rotation(), 30);
    ASSERT_EQ(holder->childCount(), 1u);
    // The holder carries position, scale and rotation while its child does the bobbing, so the
    // movement does not disturb the placement checked above.
    eng::Node* arrow = holder->children()[0];
    // Taken before any time passes, because the bobbing swings around this point.
    const eng::Vec2 rest = arrow->position();

    // The first quarter second goes 20 down from rest. After that each quarter second covers the
    // full 40 between the two ends, so the three checks see -20, +20 and -20.
    harness.stepSeconds(0.25);
    EXPECT_NEAR(arrow->position().y, rest.y - 20, 1e-3);
    harness.stepSeconds(0.25);
    EXPECT_NEAR(arrow->position().y, rest.y + 20, 1e-3);
    harness.stepSeconds(0.25);
    EXPECT_NEAR(arrow->position().y, rest.y - 20, 1e-3);
}

TEST_F(TutorialServicesTest, ASecondArrowReplacesTheFirst) {
    SceneManager::SetTutorialMode(true, "");
    eng::Node* first = target();
    eng::Node* second = target();
    // Both values of the flag must leave just one arrow. Each pass ends by hiding the arrow, so
    // the next starts with none.
    for (const bool hideOld : {false, true}) {
        SCOPED_TRACE(hideOld ? "hideOld" : "keepOld");
        world->ShowTutorialPointerArrow(first, eng::Vec2(), hideOld, 1, 0);
        world->ShowTutorialPointerArrow(second, eng::Vec2(), hideOld, 1, 0);
        EXPECT_EQ(first->childCount(), 0u) << "one arrow at a time";
        EXPECT_EQ(second->childCount(), 1u);
        world->hideTutorialPointerArrow();
        EXPECT_EQ(world->tutorialArrow, nullptr);
        EXPECT_EQ(second->childCount(), 0u);
    }
}

TEST_F(TutorialServicesTest, AnArrowGoesWithTheNodeItPointsAt) {
    SceneManager::SetTutorialMode(true, "");
    eng::Node* node = target();
    world->ShowTutorialPointerArrow(node, eng::Vec2(), true, 1, 0);
    // A weak reference watches the arrow without owning it; a counting handle would keep it alive
    // and the case under test would never occur.
    eng::WeakRef<eng::Node> arrow(world->tutorialArrow);
    // The window holding the node closes and the frame ends: both are freed
    // while the world still names the arrow. Hiding must only forget it.
    node->removeFromParent(true);
    harness.stepFrames(1);
    // Confirms that the arrow is really gone, so the hide call below does run with a freed arrow.
    EXPECT_EQ(arrow.get(), nullptr);
    world->hideTutorialPointerArrow();
    EXPECT_EQ(world->tutorialArrow, nullptr);
}

TEST_F(TutorialServicesTest, OneMessageCallsBackAtOnceAndNoTapDismissesIt) {
    SceneManager::SetTutorialMode(true, "");
    int calls = 0;
    world->ShowTutorialMessage("build a turret", true, true, [&calls] { ++calls; });
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->parent(), popupLayer);
    EXPECT_EQ(board()->localZ(), SceneManager::kTutorialBoardZ);
    // No frame has been stepped yet, so the callback ran inside ShowTutorialMessage and did not
    // wait for the entrance to finish.
    EXPECT_EQ(calls, 1);
    ASSERT_NE(board()->getText(), nullptr);
    EXPECT_EQ(board()->getText()->string(), "build a turret");
    EXPECT_EQ(board()->getCharacter()->pictureName(), SceneManager::kTutorialCharacterFrame);
    EXPECT_FALSE(board()->getBackdrop()->isTouchEnabled());
    EXPECT_FALSE(board()->getBackdrop()->swallowsTouches());

    eng::Node* root = board()->getRoot();
    EXPECT_EQ(root->opacity(), 0);
    // Long enough for the whole entrance: the root fades in, the board comes forward to depth 0
    // and the character turns upright.
    harness.stepSeconds(2.5);
    EXPECT_EQ(root->opacity(), 255);
    EXPECT_NEAR(board()->getBoard()->positionZ(), 0, 1e-3);
    EXPECT_NEAR(board()->getCharacter()->rotation3D().x, 0, 1e-3);

    EXPECT_FALSE(eng::ui::tapWidget(board()->getBackdrop()));
    // Longer than the 1.2 seconds in which the other tests see a fade completed, so a dismissal
    // started by the tap would show by now.
    harness.stepSeconds(1.5);
    EXPECT_EQ(board()->getRoot(), root);

    // The next message replaces it; the board is made only once.
    TutorialsBillboard* first = board();
    world->ShowTutorialMessage("now upgrade it", false, false, nullptr);
    EXPECT_EQ(board(), first);
    EXPECT_NE(board()->getRoot(), nullptr);
    // The old message's root is removed at once, with no fade, so the two never lie on top of each
    // other.
    EXPECT_EQ(board()->childCount(), 1u);
    EXPECT_EQ(popupsOpened().size(), 1u);
}

TEST_F(TutorialServicesTest, TheBoardIsMirroredOnTheRightAndTheTextReadsTheRightWay) {
    SceneManager::SetTutorialMode(true, "");
    const float screenWidth = static_cast<float>(SceneHelper::CAMERA_WIDTH);
    struct Case {
        bool leftSide;
        float sign;
        float characterX;
        float boardX;
    };
    // Positions are read straight after each call, before a frame is stepped, so these are the
    // starting values of the entrance. The second case also replaces a message that is still on
    // show.
    for (const Case& c : {Case{true, 1, 50, 100}, Case{false, -1, screenWidth - 50, screenWidth - 100}}) {
        world->ShowTutorialMessage("x", false, c.leftSide, nullptr);
        TutorialsBillboard* b = board();
        EXPECT_FLOAT_EQ(b->getCharacter()->scaleX(), c.sign * 0.8f);
        EXPECT_FLOAT_EQ(b->getBoard()->scaleX(), c.sign * 0.8f);
        // The text is a child of the board and inherits its mirroring, so it is flipped once more:
        // on the right, -0.8 times -1 gives +0.8, and the letters read normally.
        EXPECT_FLOAT_EQ(b->getText()->scaleX(), c.sign);
        EXPECT_FLOAT_EQ(b->getCharacter()->position().x, c.characterX);
        EXPECT_FLOAT_EQ(b->getBoard()->position().x, c.boardX);
        EXPECT_FLOAT_EQ(b->getBoard()->position().y, 350);
        EXPECT_EQ(b->getText()->parent(), b->getBoard());
        EXPECT_FLOAT_EQ(b->getBoard()->positionZ(), -1000);
    }
}

TEST_F(TutorialServicesTest, PagesAdvanceByTapsAndCallBackWhenTheLastShows) {
    SceneManager::SetTutorialMode(true, "");
    int calls = 0;
    world->ShowTutorialMessages({"one", "two", "three"}, false, true, [&calls] { ++calls; });
    ASSERT_NE(board(), nullptr);
    // This pointer is used for every tap below, so turning a page must change the text and keep
    // the same backdrop.
    eng::ui::ImageView* backdrop = board()->getBackdrop();
    EXPECT_TRUE(backdrop->isTouchEnabled());
    // The backdrop listens for taps but lets them through, so what lies under it can still react
    // to the same touch.
    EXPECT_FALSE(backdrop->swallowsTouches());
    EXPECT_EQ(board()->getText()->string(), "one");
    EXPECT_EQ(calls, 0);

    EXPECT_TRUE(eng::ui::tapWidget(backdrop));
    EXPECT_EQ(board()->getText()->string(), "two");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(eng::ui::tapWidget(backdrop));
    EXPECT_EQ(board()->getText()->string(), "three");
    // The callback comes when the last page appears, not when it is dismissed; the count must
    // still be 1 after the closing tap.
    EXPECT_EQ(calls, 1);

    // A tap past the last page fades the message and then removes it.
    EXPECT_TRUE(eng::ui::tapWidget(backdrop));
    EXPECT_NE(board()->getRoot(), nullptr);
    harness.stepSeconds(1.2);
    EXPECT_EQ(board()->getRoot(), nullptr);
    EXPECT_EQ(board()->childCount(), 0u);
    EXPECT_EQ(calls, 1);
}

TEST_F(TutorialServicesTest, ASinglePageCallsBackAtOnceAndATapClosesIt) {
    SceneManager::SetTutorialMode(true, "");
    int calls = 0;
    world->ShowTutorialMessages({"only"}, false, true, [&calls] { ++calls; });
    // A single page is also the last one, so the callback is due as soon as it shows. Unlike
    // ShowTutorialMessage, the message can still be tapped away.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(eng::ui::tapWidget(board()->getBackdrop()));
    harness.stepSeconds(1.2);
    EXPECT_EQ(board()->getRoot(), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(TutorialServicesTest, FadingAndClosing) {
    SceneManager::SetTutorialMode(true, "");
    world->ShowTutorialMessage("fade", false, true, nullptr);
    eng::Node* root = board()->getRoot();
    harness.stepSeconds(0.6);
    board()->FadeOutMessage(false);
    harness.stepSeconds(1.2);
    // With false, the fade leaves the message in place at opacity 0, so the same root is still
    // there and has to be closed separately.
    EXPECT_EQ(board()->getRoot(), root);
    EXPECT_EQ(root->opacity(), 0);

    board()->CloseMessage();
    // No time is stepped between the call and this check: closing removes the message at once,
    // without a fade.
    EXPECT_EQ(board()->getRoot(), nullptr);
    EXPECT_EQ(board()->childCount(), 0u);
    // Nothing on show: both are harmless.
    board()->CloseMessage();
    board()->FadeOutMessage(true);
}

TEST_F(TutorialServicesTest, AMessageShownDuringAFadeIsNotClosedByIt) {
    SceneManager::SetTutorialMode(true, "");
    world->ShowTutorialMessage("old", false, true, nullptr);
    // With true, this fade would remove the message at its end, and it is still running when the
    // next message arrives.
    board()->FadeOutMessage(true);
    harness.stepSeconds(0.5);
    world->ShowTutorialMessage("new", false, true, nullptr);
    // Together with the half second before, this runs well past the end of the old fade, so a
    // removal left over from it would have taken the new message away.
    harness.stepSeconds(1.5);
    ASSERT_NE(board()->getRoot(), nullptr);
    EXPECT_EQ(board()->getText()->string(), "new");
}

}  // namespace
