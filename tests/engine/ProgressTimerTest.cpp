// Progress timers: what a bar and a radial timer show at 0, 50 and 100 per
// cent, for the midpoints and change rates the game uses.

#include "engine/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/AssetSizes.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// Sets a percentage on bar and radial timers and checks the part of the picture that shows: as a
// rectangle, an outline, a fraction, swept degrees and single probe points. Pictures are given
// fixed sizes by name, so each expected value can be worked out from the midpoint, the change rate
// and the percentage. Points are in the timer's own space, with y growing upwards. Tests reuse one
// timer across their cases, so a percentage must fully replace the one before.
constexpr float kW = 200, kH = 20;

class ProgressTimerTest : public ::testing::Test {
protected:
    // The sizes must be defined before a test creates a sprite, because the timer takes its own
    // size from the sprite.
    void SetUp() override {
        AssetSizes::define("bars/full.png", Size(kW, kH));
        AssetSizes::define("icons/ring.png", Size(60, 60));
        baseline_ = LiveObjects::total();
    }
    // Cached textures count as live objects, so the cache is emptied before the comparison with
    // the baseline.
    void TearDown() override {
        TextureCache::clear();
        EXPECT_EQ(harness_.liveNow(), baseline_);
        AssetSizes::reset();
        MissingAssets::clear();
    }
    static ProgressTimer* makeTimer(const char* picture, ProgressTimer::Kind kind) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::create(picture));
        timer->setKind(kind);
        return timer;
    }

    Harness harness_;
    std::size_t baseline_ = 0;
};

// The edges come from float shares of the size, so they are compared with a small tolerance
// instead of exactly.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

TEST_F(ProgressTimerTest, TakesItsSpritesSize) {
    ProgressTimer* timer = makeTimer("bars/full.png", ProgressTimer::Kind::Bar);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->contentSize(), Size(kW, kH));
    EXPECT_EQ(timer->sprite()->pictureName(), "bars/full.png");
    EXPECT_TRUE(timer->children().empty()) << "the sprite is held, not a child";
    EXPECT_EQ(timer->percentage(), 0);

    LogCapture log;
    // A timer cannot exist without a sprite: null gives null and a log line, so callers have to
    // check the result.
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("needs a sprite"));
}

// The HUD, job and loading bars: midpoint (0, 0), change rate (1, 0), so the
// bar fills from its left edge and always shows its full height.
TEST_F(ProgressTimerTest, BarFillingFromTheLeftAtZeroHalfAndFull) {
    struct Case {
        float percent;
        Rect visible;
        bool showsQuarter, showsThreeQuarters;
        float fraction;
    };
    // The probes stand at x = 50 and x = 150 on the 200 wide bar. At 50 per cent the edge is at x
    // = 100, between them, so the first is shown and the second is not.
    const Case cases[] = {
        {0, Rect(0, 0, 0, kH), false, false, 0},
        {50, Rect(0, 0, kW / 2, kH), true, false, 0.5f},
        {100, Rect(0, 0, kW, kH), true, true, 1},
    };
    ProgressTimer* bar = makeTimer("bars/full.png", ProgressTimer::Kind::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " %");
        bar->setPercentage(c.percent);
        expectRect(bar->visibleRect(), c.visible);
        EXPECT_EQ(bar->showsPoint({kW / 4, kH / 2}), c.showsQuarter);
        EXPECT_EQ(bar->showsPoint({kW * 3 / 4, kH / 2}), c.showsThreeQuarters);
        EXPECT_NEAR(bar->visibleFraction(), c.fraction, 1e-5);
        // The sweep belongs to the radial kind; a bar reports 0 whatever its percentage.
        EXPECT_EQ(bar->sweptDegrees(), 0);
    }
}

TEST_F(ProgressTimerTest, BarGrowsFromItsMidpointAlongChangingAxes) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        Rect atHalf;
    };
    // On each axis the visible share is 1 - rate + rate x percent, and the hidden rest is split by
    // the midpoint. A rate of 0.5 at half gives 1 - 0.5 + 0.25 = 0.75, so 150 of 200. From the
    // centre, half is hidden and the midpoint puts half of that on the left, so the rectangle
    // starts at x = 50.
    const Case cases[] = {
        {"fills from the right edge", {1, 0}, {1, 0}, Rect(kW / 2, 0, kW / 2, kH)},
        {"fills from the bottom", {0, 0}, {0, 1}, Rect(0, 0, kW, kH / 2)},
        {"grows from the centre both ways", {0.5f, 0.5f}, {1, 1}, Rect(kW / 4, kH / 4, kW / 2, kH / 2)},
        {"a half rate starts half full", {0, 0}, {0.5f, 0}, Rect(0, 0, kW * 0.75f, kH)},
    };
    ProgressTimer* bar = makeTimer("bars/full.png", ProgressTimer::Kind::Bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(50);
        expectRect(bar->visibleRect(), c.atHalf);
        bar->setPercentage(100);
        // At 100 the share is 1 on both axes, so midpoint and rate no longer matter and the whole
        // picture shows.
        expectRect(bar->visibleRect(), Rect(0, 0, kW, kH));
    }
}

// The dynamite's fuse ring: midpoint (0.5, 0.5), swept clockwise from the top.
TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTheTopAtZeroHalfAndFull) {
    struct Case {
        float percent;
        float degrees;
        bool topRight, bottomRight, bottomLeft, topLeft;
        float fraction;
    };
    // The four probes are the middles of the quarters of the 60 x 60 picture, at 45, 135, 225 and
    // 315 degrees clockwise from the top. A sweep of 90 degrees has passed only the first, one of
    // 180 the first two.
    const Case cases[] = {
        {0, 0, false, false, false, false, 0},
        {25, 90, true, false, false, false, 0.25f},
        {50, 180, true, true, false, false, 0.5f},
        {100, 360, true, true, true, true, 1},
    };
    ProgressTimer* ring = makeTimer("icons/ring.png", ProgressTimer::Kind::Radial);
    ring->setMidpoint({0.5f, 0.5f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " %");
        ring->setPercentage(c.percent);
        EXPECT_FLOAT_EQ(ring->sweptDegrees(), c.degrees);
        EXPECT_EQ(ring->showsPoint({45, 45}), c.topRight);
        EXPECT_EQ(ring->showsPoint({45, 15}), c.bottomRight);
        EXPECT_EQ(ring->showsPoint({15, 15}), c.bottomLeft);
        EXPECT_EQ(ring->showsPoint({15, 45}), c.topLeft);
        EXPECT_NEAR(ring->visibleFraction(), c.fraction, 1e-5);
    }
    // Just past the top on the right shows from the first per cent; just
    // left of it only at the very end.
    ring->setPercentage(1);
    // The point is 1 right of and 29 above the centre, about 2 degrees into the turn, and 1 per
    // cent sweeps 3.6.
    EXPECT_TRUE(ring->showsPoint({31, 59}));
    EXPECT_FALSE(ring->showsPoint({29, 59}));
    ring->setPercentage(99);
    // This one lies at about 358 degrees, while 99 per cent reaches only 356.4.
    EXPECT_FALSE(ring->showsPoint({29, 59}));
}

TEST_F(ProgressTimerTest, RadialOutlineFollowsTheHandRoundTheCorners) {
    ProgressTimer* ring = makeTimer("bars/full.png", ProgressTimer::Kind::Radial);
    ring->setMidpoint({0.5f, 0.5f});
    ring->setPercentage(50);
    // The order matters: the centre, the top middle where the sweep starts, the corners the hand
    // has passed, then the point where the hand meets the edge.
    const std::vector<Vec2> expected{{kW / 2, kH / 2}, {kW / 2, kH}, {kW, kH}, {kW, 0}, {kW / 2, 0}};
    const std::vector<Vec2> outline = ring->visibleOutline();
    ASSERT_EQ(outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(outline[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(outline[i].y, expected[i].y, 1e-3) << i;
    }
    // On a wide picture an eighth of a turn meets the top edge, not a corner.
    ring->setPercentage(12.5f);
    ASSERT_EQ(ring->visibleOutline().size(), 3u);
    // At 45 degrees the hand goes as far right as it goes up. The top is 10 above the centre, so
    // it is met at x = 100 + 10, well before the corner at 200.
    EXPECT_NEAR(ring->visibleOutline()[2].x, kW / 2 + kH / 2, 1e-3);
    EXPECT_NEAR(ring->visibleOutline()[2].y, kH, 1e-3);
    ring->setPercentage(0);
    // Nothing swept gives no points at all, not a flat shape of no area, so callers must accept an
    // empty outline.
    EXPECT_TRUE(ring->visibleOutline().empty());
}

TEST_F(ProgressTimerTest, PercentageIsClampedToZeroToHundred) {
    ProgressTimer* ring = makeTimer("icons/ring.png", ProgressTimer::Kind::Radial);
    struct Case {
        float given, read;
    };
    // NaN compares false with everything, so a plain pair of range checks could let it through; it
    // has to read as 0.
    const Case cases[] = {{-5, 0},    {0, 0},         {37.5f, 37.5f},
                          {100, 100}, {103.33f, 100}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        ring->setPercentage(c.given);
        EXPECT_EQ(ring->percentage(), c.read) << c.given;
    }
    // The fuse grows by 3.33 every 0.1 s while below 100.
    float fuse = 0;
    ring->setPercentage(0);
    // 30 steps reach about 99.9, still below 100, so a 31st is made and overshoots to about 103.2.
    // The timer must take that as a full ring.
    while (fuse < 100) {
        fuse += 3.33f;
        ring->setPercentage(fuse);
    }
    EXPECT_EQ(ring->percentage(), 100);
    EXPECT_TRUE(ring->showsPoint({15, 45}));
}

}  // namespace
}  // namespace eng
