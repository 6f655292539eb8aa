// Easing curves against their closed forms, and the wrappers that apply them.

#include <gtest/gtest.h>

#include <functional>

#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

// The name becomes the suffix of the generated test's name, so it must be unique in the table and
// use just letters, digits or underscores. A std::function lets a row hold either a plain curve
// function or a lambda that fixes the rate or period.
struct CurveCase {
    const char* name;
    std::function<float(float)> curve;
    // Values at t = 0, 0.25, 0.5 and 1, worked out by hand from the formula.
    float at[4];
};

class EasingCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurves, MatchTheClosedFormAtTheTablePoints) {
    const float ts[4] = {0, 0.25f, 0.5f, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(GetParam().curve(ts[i]), GetParam().at[i], 1e-6) << "t = " << ts[i];
    }
    EXPECT_EQ(GetParam().curve(1), 1.0f);  // actions land exactly on their end values
}

// Rate curves are powers of t: in uses t^rate and out uses t^(1/rate), so at 0.25 with rate 2 they
// give 0.0625 and 0.5. CircleIn is 1 - sqrt(1 - t^2), which at 0.5 gives 1 - 0.8660254 =
// 0.1339746.
const CurveCase kCurves[] = {
    {"InRate2", [](float t) { return easing::in(t, 2); }, {0, 0.0625f, 0.25f, 1}},
    {"InRate3", [](float t) { return easing::in(t, 3); }, {0, 0.015625f, 0.125f, 1}},
    {"OutRate2", [](float t) { return easing::out(t, 2); }, {0, 0.5f, 0.70710678f, 1}},
    {"CircleIn", easing::circleIn, {0, 0.03175416f, 0.13397460f, 1}},
    {"CircleOut", easing::circleOut, {0, 0.66143783f, 0.86602540f, 1}},
    // s = 1.70158, u = t - 1: u^2 ((s + 1) u + s) + 1 overshoots past 1.
    {"BackOut", easing::backOut, {0, 0.81740969f, 1.0876975f, 1}},
    // 2^(-10 t) sin((t - p/4) 2 pi / p) + 1 with p = 0.3; 0.25 gives sin(7 pi / 6).
    {"ElasticOutDefaultPeriod",
     [](float t) { return easing::elasticOut(t); },
     {0, 0.91161165f, 1.015625f, 1}},
    {"ElasticOutPeriodHalf",
     [](float t) { return easing::elasticOut(t, 0.5f); },
     {0, 1.17677670f, 0.96875f, 1}},
};

INSTANTIATE_TEST_SUITE_P(Table, EasingCurves, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// Steps of 0.25 s put the 1 s actions at t = 0.5 after two frames. The scale then goes past its
// target: 1 + 2 x 1.0876975 = 3.1754 against 3, so an eased progress above 1 must reach the inner
// action unclamped.
TEST(EaseWrappers, FeedTheInnerActionAnEasedProgress) {
    testing::Harness h(testing::Harness::kDefaultFrame, 0.25);
    Node* n = Node::create();
    h.pushEmptyScene()->addChild(n);
    n->runAction(EaseIn::create(MoveTo::create(1.0, Vec2{100, 0}), 2));
    n->runAction(EaseBackOut::create(ScaleTo::create(1.0, 3.0f)));
    h.stepFrames(2);
    EXPECT_FLOAT_EQ(n->positionX(), 25);                           // 100 x 0.5^2
    EXPECT_NEAR(n->scale(), 1 + 2 * easing::backOut(0.5f), 1e-5);  // past half-way
    // Frames three and four bring the time to exactly 1 s. The end values are compared exactly,
    // and both finished actions must have left the node.
    h.stepFrames(2);
    EXPECT_EQ(n->position(), (Vec2{100, 0}));
    EXPECT_EQ(n->scale(), 3.0f);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST(EaseWrappers, CloneCopiesTheCurveAndTheInnerAction) {
    testing::Harness h(testing::Harness::kDefaultFrame, 0.25);
    Node* n = Node::create();
    h.pushEmptyScene()->addChild(n);
    RefPtr<Action> original = EaseOut::create(MoveBy::create(1.0, Vec2{0, 16}), 2);
    RefPtr<Action> copy = original->clone();
    EXPECT_DOUBLE_EQ(copy->durationSeconds(), 1.0);
    n->runAction(copy.get());
    h.stepFrames(1);
    EXPECT_FLOAT_EQ(n->positionY(), 8);  // 16 x sqrt(0.25)
    // Only the copy ran, so an inner action shared with the original would show up here as
    // started.
    EXPECT_FALSE(original->isStarted());
}

// The factories return null for a null inner action instead of a wrapper with nothing to drive.
TEST(EaseWrappers, NoInnerActionGivesNone) {
    testing::Harness h;
    EXPECT_EQ(EaseCircleOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr, 0.4f), nullptr);
}

}  // namespace
}  // namespace eng
