/*
 * Drives a pan and zoom map layer with simulated touches, wheel turns and keys, then reads back
 * its scale, position and touch state. The fixture puts a new layer on an empty scene for each
 * test. Input goes through the dispatcher singleton, and the harness steps time by hand, so a test
 * can look at a throw or a snap-back before, during and after its run. Setting bounds also raises
 * the smallest scale, so tests that want a lower scale inside bounds must set the minimum again
 * afterwards. Tables of cases cover clamping, pinching and the wheel; single tests cover throws,
 * the back key and leaving the stage.
 */
#include "core/PanZoomLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/InputDispatcher.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

using eng::Rect;
using eng::Vec2;

// The home village's bounds.
const Rect kHomeBounds{-1750, -430, 3500, 2771};

// A scene's map layer that counts its back-key hook.
class TestMap : public PanZoomLayer {
public:
    void onBackKeyClicked() override { ++backKeyClicks; }
    int backKeyClicks = 0;
};

class PanZoomLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = harness.pushEmptyScene();
        // The raw pointer takes no reference of its own. Tests that detach the map call retain()
        // first and release() last, so that it outlives its removal from the scene.
        map = eng::makeObject<TestMap>();
        scene->addChild(map);
    }

    static eng::InputDispatcher& input() { return eng::InputDispatcher::instance(); }

    // The map point that sits under a screen point.
    Vec2 mapPointUnder(Vec2 screen) const { return map->worldToAnchorLocal(screen); }

    // A 1024 x 600 frame gives a 1024 x 600 design size.
    eng::testing::Harness harness{eng::Size(1024, 600)};
    eng::Scene* scene = nullptr;
    TestMap* map = nullptr;
};

// The tolerance is absolute and applies to each axis on its own, which leaves room for float
// rounding in sums such as 10 * 40.0f / 3.
void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(PanZoomLayerTest, StartsWithTheDefaultsAndTakesTouchesAllAtOnceOnStage) {
    EXPECT_EQ(map->anchor(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(map->GetMinScale(), 1.0f);
    EXPECT_FLOAT_EQ(map->GetMaxScale(), 2.5f);
    EXPECT_TRUE(map->isTouchEnabled());
    EXPECT_EQ(map->touchMode(), eng::Layer::TouchMode::AllAtOnce);
    EXPECT_TRUE(map->isMouseEnabled());
    EXPECT_TRUE(harness.director().scheduler().hasUpdate(map));
}

TEST_F(PanZoomLayerTest, BoundsRaiseTheSmallestScaleUntilTheyCoverTheScreen) {
    map->SetPanBoundsRect(kHomeBounds);
    // max(3500 / 1024, 2771 / 600)
    EXPECT_FLOAT_EQ(map->GetMinScale(), 2771.0f / 600.0f);
}

struct ClampCase {
    // Becomes the suffix of the generated test name, so gtest needs it to be unique within the
    // table and free of spaces and punctuation.
    const char* name;
    Rect bounds;
    float scale;
    Vec2 asked;
    Vec2 expected;
};

class PanBoundsTest : public PanZoomLayerTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PanBoundsTest, KeepsTheViewInsideTheScaledBounds) {
    const ClampCase& c = GetParam();
    map->SetPanBoundsRect(c.bounds);
    // Has to follow SetPanBoundsRect, which lifts the minimum to about 4.62 for the home bounds;
    // the cases use scales of 1 and 0.5.
    map->SetMinScale(0.1f);
    map->setScale(c.scale);
    map->setPosition(c.asked);
    expectNear(map->position(), c.expected);
}

// The allowed x runs from 1024 - right * scale to -left * scale, and y likewise with 600. For the
// home bounds at scale 1 that is 1024 - 1750 = -726 up to 1750, and 600 - 2341 = -1741 up to 430.
// At half scale the lowest y is 600 - 1170.5 = -570.5. For the narrow bounds the two limits cross,
// and the result is 1024 - 500 = 524 and 600 - 300 = 300.
INSTANTIATE_TEST_SUITE_P(
    Clamps, PanBoundsTest,
    ::testing::Values(
        ClampCase{"InsideStays", kHomeBounds, 1, {0, 0}, {0, 0}},
        ClampCase{"PastTheLeftAndBottomEdges", kHomeBounds, 1, {2000, 500}, {1750, 430}},
        ClampCase{"PastTheRightAndTopEdges", kHomeBounds, 1, {-800, -1800}, {-726, -1741}},
        // At half scale the bounds shrink about the layer origin.
        ClampCase{"ScaledBoundsShrink", kHomeBounds, 0.5f, {2000, -2000}, {875, -570.5f}},
        // Bounds narrower than the screen: the right and top edges win.
        ClampCase{"NarrowBoundsHoldTheRightAndTopEdges", Rect(0, 0, 500, 300), 1, {100, 100}, {524, 300}},
        ClampCase{"NoBoundsNoClamp", Rect(), 1, {5000, -5000}, {5000, -5000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanZoomLayerTest, AOneFingerDragPansByTheFingersMovesAndStopsAtTheBounds) {
    map->SetPanBoundsRect(kHomeBounds);
    map->SetMinScale(1.0f);
    map->setScale(1.0f);

    input().drag(0, Vec2(500, 300), Vec2(560, 260), 3);
    // Drag ends in a throw; let it land.
    harness.stepSeconds(1.0);
    // The three moves are (20, -13.33) each and add up to (60, -40). The throw adds ten times one
    // move, so the map lands at (260, -173.33), well inside the bounds.
    expectNear(map->position(), Vec2(60 + 10 * 20, -40 - 10 * 40.0f / 3));

    // Starting from x = 260, the drag reaches 1160 and its throw asks for 3000 more, so the left
    // edge has to stop it at 1750.
    input().drag(0, Vec2(100, 300), Vec2(1000, 300), 3);
    harness.stepSeconds(1.0);
    EXPECT_FLOAT_EQ(map->positionX(), 1750);
}

struct PinchCase {
    const char* name;
    float startScale;
    float spanFrom;  // finger distance when they go down
    float spanTo;    // after the move
    // May exceed the maximum by a tenth while the fingers are down; the minimum has no such slack.
    float whileTouching;
    float afterLifting;
};

class PinchTest : public PanZoomLayerTest, public ::testing::WithParamInterface<PinchCase> {};

// The new scale is the start scale times spanTo / spanFrom, then limited. From 2.0, a span of 200
// to 400 asks for 4.0 and is held at 2.75, while 400 to 100 asks for 0.5 and is held at 1.0.
TEST_P(PinchTest, ZoomsByTheSpanRatioWithinTheLimitsAndEasesBackWhenLifted) {
    const PinchCase& c = GetParam();
    map->SetMinScale(1.0f);
    map->SetMaxScale(2.5f);
    map->setScale(c.startScale);
    const Vec2 centre(512, 300);
    const Vec2 half(c.spanFrom / 2, 0), halfTo(c.spanTo / 2, 0);

    input().touchesDown({{0, centre - half}, {1, centre + half}});
    // Both fingers move in one event, so the layer sees a single change of span with the midpoint
    // fixed.
    input().touchesMove({{0, centre - halfTo}, {1, centre + halfTo}});
    EXPECT_FLOAT_EQ(map->scale(), c.whileTouching);

    input().touchesUp({{0, centre - halfTo}, {1, centre + halfTo}});
    harness.stepSeconds(PanZoomLayer::kSmoothSeconds);
    EXPECT_FLOAT_EQ(map->scale(), c.afterLifting);
    EXPECT_EQ(map->touchCount(), 0u);
    EXPECT_FALSE(map->IsTouching());
}

INSTANTIATE_TEST_SUITE_P(
    Pinches, PinchTest,
    ::testing::Values(PinchCase{"SpreadingDoubles", 1.0f, 200, 400, 2.0f, 2.0f},
                      PinchCase{"PastTheMaximumStopsATenthBeyond", 2.0f, 200, 400, 2.5f * 1.1f, 2.5f},
                      PinchCase{"SqueezingStopsAtTheMinimum", 2.0f, 400, 100, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanZoomLayerTest, TheSnapBackEasesOverSevenTenthsOfASecond) {
    map->setScale(2.0f);
    input().touchesDown({{0, Vec2(412, 300)}, {1, Vec2(612, 300)}});
    input().touchesMove({{0, Vec2(312, 300)}, {1, Vec2(712, 300)}});
    input().touchesUp({{0, Vec2(312, 300)}, {1, Vec2(712, 300)}});
    const float over = 2.5f * 1.1f;
    // Lifting the fingers only starts the ease: until a frame is stepped, the scale is still 2.75.
    EXPECT_FLOAT_EQ(map->scale(), over);

    harness.stepSeconds(0.35);
    EXPECT_LT(map->scale(), over);
    EXPECT_GT(map->scale(), 2.5f);
    harness.stepSeconds(0.35);
    EXPECT_FLOAT_EQ(map->scale(), 2.5f);
}

// The span grows from 200 to 300, hence 1.5. No bounds are set, so no clamp can shift the map
// point away from the fingers.
TEST_F(PanZoomLayerTest, APinchZoomsAboutTheFingersMidpointAndFollowsItsMove) {
    map->setPosition(Vec2(-100, -50));
    const Vec2 before = mapPointUnder(Vec2(400, 250));

    input().touchesDown({{0, Vec2(300, 250)}, {1, Vec2(500, 250)}});
    input().touchesMove({{0, Vec2(250, 250)}, {1, Vec2(550, 250)}});
    EXPECT_FLOAT_EQ(map->scale(), 1.5f);
    expectNear(mapPointUnder(Vec2(400, 250)), before);

    // Both fingers slide by (30, 20) at the same span: a pan, no zoom.
    input().touchesMove({{0, Vec2(280, 270)}, {1, Vec2(580, 270)}});
    EXPECT_FLOAT_EQ(map->scale(), 1.5f);
    expectNear(mapPointUnder(Vec2(430, 270)), before);
}

TEST_F(PanZoomLayerTest, FingersCloserThanTheThresholdPanInsteadOfZooming) {
    input().touchesDown({{0, Vec2(500, 300)}, {1, Vec2(505, 300)}});
    // The span goes from 5 to 7, which would zoom by 1.4 if it counted. The second finger moves by
    // 22 and the midpoint by 21, so the expected 20 can only be the first finger's move.
    input().touchesMove({{0, Vec2(520, 310)}, {1, Vec2(527, 310)}});
    EXPECT_FLOAT_EQ(map->scale(), 1.0f);
    expectNear(map->position(), Vec2(20, 10));  // the first finger's move
}

// The moves are 5 and then 8, so the map is at 13 on release. The throw uses the 5, not the 8, and
// adds 50 to reach 63. The stored fling delta is already back to zero before the throw has run a
// frame.
TEST_F(PanZoomLayerTest, AReleaseThrowsByTenTimesTheMoveBeforeTheLast) {
    input().touchDown(0, Vec2(500, 300));
    input().touchMove(0, Vec2(505, 300));
    input().touchMove(0, Vec2(513, 300));
    input().touchUp(0, Vec2(513, 300));
    expectNear(map->position(), Vec2(13, 0));
    EXPECT_EQ(map->GetFlingDelta(), Vec2(0, 0));

    harness.stepSeconds(PanZoomLayer::kSmoothSeconds);
    expectNear(map->position(), Vec2(63, 0));
}

// The remembered move survives a new touch down. The second gesture has one move of 3, so the move
// before it is still the 6.5 of the first drag, and the throw adds 65.
TEST_F(PanZoomLayerTest, ANewGestureThrowsWithTheLastMoveOfThePreviousOne) {
    input().drag(0, Vec2(500, 300), Vec2(513, 300), 2);  // moves of 6.5 then 6.5
    harness.stepSeconds(1.0);
    const Vec2 landed = map->position();

    input().touchDown(0, Vec2(500, 300));
    input().touchMove(0, Vec2(503, 300));
    input().touchUp(0, Vec2(503, 300));
    harness.stepSeconds(1.0);
    expectNear(map->position(), landed + Vec2(3, 0) + Vec2(65, 0));
}

// The throw is an eased move stepped by the frame: every run of the same
// gesture with the same frame step passes the same points.
TEST_F(PanZoomLayerTest, TheThrowFollowsTheEaseFrameByFrame) {
    auto throwPath = [&] {
        // Stops any leftover action and resets the position so that both runs start alike. The two
        // moves below also matter: with only one, the second run would throw with the last move of
        // the first.
        map->stopAllActions();
        map->setPosition(Vec2(0, 0));
        input().touchDown(0, Vec2(500, 300));
        input().touchMove(0, Vec2(505, 300));
        input().touchMove(0, Vec2(513, 300));
        input().touchUp(0, Vec2(513, 300));
        std::vector<float> xs;
        // 45 frames last 0.75 s, a little more than the 0.7 s ease, so the last sample is the
        // resting place.
        for (int frame = 0; frame < 45; ++frame) {
            harness.stepFrames(1);
            xs.push_back(map->positionX());
        }
        return xs;
    };
    const std::vector<float> first = throwPath();
    EXPECT_EQ(throwPath(), first);

    // Ease-in with rate 0.5: x(t) = 13 + 50 sqrt(t / 0.7).
    for (int frame : {0, 10, 20, 41}) {
        // Sample 0 is taken after one frame has passed, hence the + 1. Sample 41 falls at t = 0.7,
        // where the curve reaches 63.
        const double t = (frame + 1) / 60.0;
        EXPECT_NEAR(first[static_cast<std::size_t>(frame)], 13 + 50 * std::sqrt(t / 0.7), 1e-3) << frame;
    }
    EXPECT_FLOAT_EQ(first.back(), 63);
}

TEST_F(PanZoomLayerTest, AThrowStopsAtTheBounds) {
    map->SetPanBoundsRect(kHomeBounds);
    map->SetMinScale(1.0f);
    map->setScale(1.0f);
    // Only 50 short of the limit: the drag brings x to 1740 and the throw asks for 200 more, so it
    // is the throw that meets the edge.
    map->setPosition(Vec2(1700, 0));
    input().touchDown(0, Vec2(500, 300));
    input().touchMove(0, Vec2(520, 300));
    input().touchMove(0, Vec2(540, 300));
    input().touchUp(0, Vec2(540, 300));
    harness.stepSeconds(1.0);
    EXPECT_FLOAT_EQ(map->positionX(), 1750);
}

struct WheelCase {
    const char* name;
    float startScale;
    float scrollY;
    float expected;
};

class WheelTest : public PanZoomLayerTest, public ::testing::WithParamInterface<WheelCase> {};

// The scale changes by -scrollY / 55, added rather than multiplied: 11 takes 1.0 to 0.8. Unlike a
// pinch, the wheel gets no slack past the maximum, so 2.0 + 1.0 stops at 2.5 at once.
TEST_P(WheelTest, ChangesTheScaleByScrollOverTheFactorWithinTheLimits) {
    const WheelCase& c = GetParam();
    map->SetMinScale(0.5f);
    map->SetMaxScale(2.5f);
    map->setScale(c.startScale);
    input().wheel(Vec2(300, 200), c.scrollY);
    EXPECT_FLOAT_EQ(map->scale(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelTest,
                         ::testing::Values(WheelCase{"TowardsTheUserZoomsOut", 2.0f, 55, 1.0f},
                                           WheelCase{"AwayZoomsIn", 1.0f, -55, 2.0f},
                                           WheelCase{"OutStopsAtTheMinimum", 1.0f, 55, 0.5f},
                                           WheelCase{"InStopsAtTheMaximum", 2.0f, -55, 2.5f},
                                           WheelCase{"ASmallTurn", 1.0f, 11, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanZoomLayerTest, TheWheelZoomsAboutTheCursor) {
    map->SetMinScale(0.5f);
    map->setPosition(Vec2(-40, 30));
    const Vec2 cursor(300, 200);
    const Vec2 before = mapPointUnder(cursor);
    // Half of 55 and negative, so the scale rises by 0.5.
    input().wheel(cursor, -27.5f);
    EXPECT_FLOAT_EQ(map->scale(), 1.5f);
    expectNear(mapPointUnder(cursor), before);
}

TEST_F(PanZoomLayerTest, TheWheelIsIgnoredOnceTheMouseIsOff) {
    map->setMouseEnabled(false);
    input().wheel(Vec2(300, 200), -55);
    EXPECT_FLOAT_EQ(map->scale(), 1.0f);
    map->setMouseEnabled(true);
    // The same turn now zooms, which shows that the switch, not the event, kept the scale at 1.0
    // before.
    input().wheel(Vec2(300, 200), -55);
    EXPECT_FLOAT_EQ(map->scale(), 2.0f);
}

TEST_F(PanZoomLayerTest, TheBackKeyCallsTheHookOnReleaseOnly) {
    map->setKeyboardEnabled(true);
    input().keyPress(eng::KeyCode::Back);
    EXPECT_EQ(map->backKeyClicks, 0);
    input().keyRelease(eng::KeyCode::Back);
    EXPECT_EQ(map->backKeyClicks, 1);

    // A full press and release of another key must leave the count at one.
    input().keyPress(static_cast<eng::KeyCode>(7));
    input().keyRelease(static_cast<eng::KeyCode>(7));
    EXPECT_EQ(map->backKeyClicks, 1);
}

TEST_F(PanZoomLayerTest, TheBackKeyIsHeardOnlyWhileTheLayerIsOnStage) {
    map->retain();
    map->setKeyboardEnabled(true);
    map->removeFromParent();
    input().keyRelease(eng::KeyCode::Back);
    EXPECT_EQ(map->backKeyClicks, 0);

    // Keys are heard again without a second setKeyboardEnabled call, so that setting outlasts a
    // spell off stage.
    scene->addChild(map);
    input().keyRelease(eng::KeyCode::Back);
    EXPECT_EQ(map->backKeyClicks, 1);
    map->release();
}

TEST_F(PanZoomLayerTest, LeavingTheStageDropsListenersUpdateAndTouches) {
    map->setKeyboardEnabled(true);
    // The finger stays down while the layer is removed, so the layer itself has to forget it; no
    // touch up ever arrives.
    input().touchDown(0, Vec2(500, 300));
    EXPECT_EQ(map->touchCount(), 1u);
    EXPECT_EQ(input().listenerCount(), 2u);  // wheel and keys

    map->retain();
    map->removeFromParent();
    EXPECT_EQ(input().listenerCount(), 0u);
    EXPECT_EQ(map->touchCount(), 0u);
    // The mouse setting is itself cleared on leaving.
    EXPECT_FALSE(map->isMouseEnabled());
    EXPECT_FALSE(harness.director().scheduler().hasUpdate(map));
    map->release();
}

// A cancel must end the gesture as a lift does: the scale, held at 2.75 by the spread from 200 to
// 400, still eases back to 2.5.
TEST_F(PanZoomLayerTest, ACancelledPinchForgetsTheFingersAndEasesBack) {
    map->setScale(2.0f);
    input().touchesDown({{0, Vec2(412, 300)}, {1, Vec2(612, 300)}});
    input().touchesMove({{0, Vec2(312, 300)}, {1, Vec2(712, 300)}});
    input().cancelAllTouches();
    EXPECT_EQ(map->touchCount(), 0u);
    EXPECT_FALSE(map->IsTouching());
    harness.stepSeconds(PanZoomLayer::kSmoothSeconds);
    EXPECT_FLOAT_EQ(map->scale(), 2.5f);
}

}  // namespace
