/*
 * Puts error toasts into an empty scene and checks their look, their place, the text direction and
 * the times at which they rise, fade and leave the tree. Time passes only by hand and on two
 * clocks: harness steps run the actions, such as a rise or a fade, while tick ages the toasts. A
 * test moves both through advance, or just the harness when no toast should grow older. The
 * language key and the camera size are global, so the fixture sets or saves them before a test and
 * restores or releases them after it.
 */
#include "core/ImplicitError.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

// The mark is invisible but makes a bidirectional layout read the line from the right, even when
// it opens with digits or Latin letters.
const std::string kRightToLeftMark = "\xE2\x80\x8F";

class ImplicitErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // English keeps the mark out of the texts, so most checks can compare with the bare
        // string; the direction cases overwrite the key later.
        Lang::langKey = "en";
        scene = harness.pushEmptyScene();
        toasts = ImplicitError::create();
        scene->addChild(toasts);
    }
    void TearDown() override {
        // The camera size is static and outlives the fixture, so a size left over from one case
        // would move the toasts of later tests.
        SceneHelper::CAMERA_WIDTH = savedWidth;
        SceneHelper::CAMERA_HEIGHT = savedHeight;
        Lang::release();
    }

    // The owning scene's tick: frames for the actions, then the toast ages.
    // A quarter second is exact in binary, so lives end on a known tick.
    void advance(double seconds) {
        // The small tolerance keeps rounding in the sum from adding a tick: advance(1.0) runs
        // four, at done = 0, 0.25, 0.5 and 0.75.
        for (double done = 0; done < seconds - 1e-9; done += kTick) {
            // Frames run before the tick, so a fade that the tick starts has had no time yet when
            // advance returns. The fade checks below measure from that moment.
            harness.stepSeconds(kTick);
            toasts->tick(static_cast<float>(kTick));
        }
    }

    // Children stay in the order they were shown, so index 0 is the oldest toast still in the
    // tree, fading ones included.
    eng::Label* labelAt(std::size_t i) const { return static_cast<eng::Label*>(toasts->children().at(i)); }

    static constexpr double kTick = 0.25;
    // Read while the fixture is constructed, before the test body can change the size.
    const int savedWidth = SceneHelper::CAMERA_WIDTH;
    const int savedHeight = SceneHelper::CAMERA_HEIGHT;
    eng::testing::Harness harness;
    // Neither pointer owns anything: the harness pushes the scene, and the scene holds the toasts
    // as its child.
    eng::Scene* scene = nullptr;
    ImplicitError* toasts = nullptr;
};

TEST_F(ImplicitErrorTest, AToastIsARedCentredLineWithASoftShadow) {
    toasts->showError("cannot_put_here");
    ASSERT_EQ(toasts->childCount(), 1u);
    const eng::Label* label = labelAt(0);
    EXPECT_EQ(label->string(), "cannot_put_here");
    EXPECT_EQ(label->kind(), eng::Label::Kind::SystemFont);
    EXPECT_EQ(label->fontName(), Lang::TEXT_FONT);
    EXPECT_FLOAT_EQ(label->fontSize(), 26);
    EXPECT_EQ(label->dimensions(), eng::Size(700, 0));
    EXPECT_EQ(label->horizontalAlignment(), eng::TextHAlign::Center);
    EXPECT_EQ(label->verticalAlignment(), eng::TextVAlign::Top);
    EXPECT_EQ(label->color(), eng::Color3B(255, 0, 0));
    ASSERT_TRUE(label->hasShadow());
    EXPECT_EQ(label->shadowColor(), eng::Color4B(100, 100, 100, 100));
    EXPECT_EQ(label->shadowOffset(), eng::Vec2(1, -1));
    EXPECT_FLOAT_EQ(label->shadowBlur(), 10);
    EXPECT_FALSE(toasts->isTouchEnabled());
}

// A toast stands at half the width and 100 above half the height, with fractions dropped. A height
// of 575 gives 287.5 + 100 = 387.5, so y is 387; a width of 1023 gives x 511.
struct PlaceCase {
    const char* name;
    int width;
    int height;
    eng::Vec2 expected;
};

class ImplicitErrorPlaceTest : public ImplicitErrorTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImplicitErrorPlaceTest, StandsAboveTheMiddleInWholeUnits) {
    const PlaceCase& c = GetParam();
    // The size must be in place before showError, because the position is read back without a
    // frame in between.
    SceneHelper::CAMERA_WIDTH = c.width;
    SceneHelper::CAMERA_HEIGHT = c.height;
    toasts->showError("x");
    EXPECT_EQ(labelAt(0)->position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, ImplicitErrorPlaceTest,
                         ::testing::Values(PlaceCase{"DesignScreen", 1024, 600, {512, 400}},
                                           PlaceCase{"OddHeightRoundsDown", 1024, 575, {512, 387}},
                                           PlaceCase{"OddWidthRoundsDown", 1023, 601, {511, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The language alone decides about the mark: "42 gems" holds no right-to-left letter, yet gets it
// under fa and not under en.
struct DirectionCase {
    const char* language;
    const char* text;
    std::string shown;
};

class ImplicitErrorDirectionTest : public ImplicitErrorTest,
                                   public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(ImplicitErrorDirectionTest, RightToLeftTextsStartWithTheMark) {
    const DirectionCase& c = GetParam();
    Lang::langKey = c.language;
    toasts->showError(c.text);
    EXPECT_EQ(labelAt(0)->string(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Directions, ImplicitErrorDirectionTest,
                         ::testing::Values(DirectionCase{"fa", "42 gems", kRightToLeftMark + "42 gems"},
                                           DirectionCase{"fa", "", kRightToLeftMark},
                                           DirectionCase{"en", "42 gems", "42 gems"}),
                         [](const auto& info) {
                             // The index keeps the names apart, since fa occurs in more than one
                             // row and gtest wants unique names: fa_0, fa_1, en_2.
                             return std::string(info.param.language) + "_" + std::to_string(info.index);
                         });

TEST_F(ImplicitErrorTest, EarlierToastsRiseAndEachLeavesFiveAndAFifthSecondsAfterItCame) {
    toasts->showError("first");
    // A counted reference keeps the label readable after it has left the tree, when its parent is
    // expected to be null.
    eng::RefPtr<eng::Label> first(labelAt(0));
    advance(1.0);
    toasts->showError("second");
    eng::RefPtr<eng::Label> second(labelAt(1));

    advance(0.25);  // longer than a rise
    // The first toast was pushed up by 50, from 400 to 450, when the second took the starting
    // place.
    EXPECT_EQ(first->position(), eng::Vec2(512, 450));
    EXPECT_EQ(second->position(), eng::Vec2(512, 400));

    // The tick at 5 s ends the first toast's life; it fades for 0.2 s more.
    advance(3.75);
    // 1.0 + 0.25 + 3.75 makes 5 s. A toast leaves the live list when its fade begins, while its
    // label stays a child until the fade is over.
    EXPECT_EQ(toasts->liveToasts().size(), 1u);
    // Only the actions move here, so no toast ages. 0.18 s is still inside the 0.2 s fade, and
    // 0.03 s more is past its end.
    harness.stepSeconds(0.18);
    EXPECT_EQ(first->parent(), toasts);
    EXPECT_GT(first->opacity(), 0);
    harness.stepSeconds(0.03);
    EXPECT_EQ(first->parent(), nullptr);

    // The second, shown at 1 s, goes the same way from 6 s.
    advance(1.0);
    // The harness steps above did not count as age, so this tick time is exactly 6 s, five after
    // the second toast came.
    EXPECT_TRUE(toasts->liveToasts().empty());
    harness.stepSeconds(0.18);
    EXPECT_EQ(second->parent(), toasts);
    harness.stepSeconds(0.03);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(toasts->childCount(), 0u);
}

TEST_F(ImplicitErrorTest, AFadingToastDoesNotRiseWithTheOthers) {
    toasts->showError("old");
    eng::Label* old = labelAt(0);
    advance(2.0);
    toasts->showError("newer");
    eng::Label* newer = labelAt(1);
    advance(3.0);  // "old" is at 5 s and fading
    ASSERT_EQ(toasts->liveToasts().size(), 1u);
    ASSERT_EQ(old->parent(), toasts);
    const eng::Vec2 oldAt = old->position();

    // A new toast pushes up those in the live list, which "old" has left, although its label is
    // still in the tree.
    toasts->showError("newest");
    harness.stepSeconds(0.1);
    // Checked halfway through the fade. After the next step the fade is over and the label may be
    // gone, so "old" is not read again.
    EXPECT_EQ(old->position(), oldAt);
    harness.stepSeconds(0.1);
    EXPECT_EQ(newer->position(), eng::Vec2(512, 450));
}

// Toasts that come faster than a rise lasts (a burst of errors from one
// reply) still end up 50 points apart, each newer one below the older.
TEST_F(ImplicitErrorTest, ABurstOfToastsEndsEvenlySpaced) {
    toasts->showError("a");
    toasts->showError("b");
    harness.stepFrames(3);
    toasts->showError("c");
    harness.stepSeconds(0.5);
    // "a" is pushed up twice, 400 + 2 x 50 = 500, although "c" comes soon after its first push. A
    // second rise counted from a height reached midway would leave it short of that.
    EXPECT_EQ(labelAt(0)->position(), eng::Vec2(512, 500));
    EXPECT_EQ(labelAt(1)->position(), eng::Vec2(512, 450));
    EXPECT_EQ(labelAt(2)->position(), eng::Vec2(512, 400));
}

}  // namespace
