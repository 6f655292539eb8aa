// The homing move of bullets and rockets, the shake of hit buildings and the
// random range they draw from.

#include "core/CustomActions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/SceneHelper.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

using eng::Vec2;

// A game object whose picture stands wherever the test puts it.
class FakeTarget : public IGameObj {
public:
    // The footprint becomes the object's size, whose y decides how far above the iso location the
    // aim point lies.
    explicit FakeTarget(Vec2 iso, Vec2 footprint = {1, 1}) : iso(iso) { size = footprint; }
    bool isFilled(Vec2) override { return false; }
    bool collide(IGameObj*, Vec2) override { return false; }
    bool collideAccurate(Vec2) override { return false; }
    bool collidePixelBased(Vec2) override { return false; }
    bool attach() override { return true; }
    std::string getIconAddress() override { return "fake.png"; }
    // Hands out the public field, so a test moves the target in mid-flight by writing to iso.
    Vec2 getIsoLocation() override { return iso; }

    Vec2 iso;
};

// A placed object whose iso location comes from its tile, as in play.
class PlacedTarget : public FakeTarget {
public:
    explicit PlacedTarget(Vec2 tile, Vec2 footprint) : FakeTarget(Vec2(), footprint) { location = tile; }
    // Goes back to the base class, which works from the tile in location; the iso field plays no
    // part for this target.
    Vec2 getIsoLocation() override { return IGameObj::getIsoLocation(); }
};

template <class T, class... Args>
eng::RefPtr<T> make(Args&&... args) {
    // A new object starts with one reference and the handle adds its own. Releasing the first
    // leaves the handle as its owner, so that dropping the handle gives the object up; without the
    // release it would leak.
    eng::RefPtr<T> handle(new T(std::forward<Args>(args)...));
    handle->release();
    return handle;
}

// The bullet starts at the origin of an empty scene and is moved purely by the actions a test runs
// on it and the frames it steps. The harness steps 60 frames a second here, so 30 frames are half
// of a one-second flight.
class CustomActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random sources are global: seeded here so shakes repeat from run to run, and given
        // back to the system in TearDown.
        eng::Random::useSeededSequences(2024);
        scene = harness.pushEmptyScene();
        bullet = eng::Node::create();
        scene->addChild(bullet);
    }
    void TearDown() override { eng::Random::useSystemSources(); }

    // A 1 x 1 target whose aim point is (300, 400): 22 units above its iso
    // location, 500 units from the origin.
    eng::RefPtr<FakeTarget> targetAimedAt(Vec2 aim) { return make<FakeTarget>(aim - Vec2(0, 22)); }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
    eng::Node* bullet = nullptr;
};

TEST_F(CustomActionsTest, TheAimIsHalfTheTargetsTileHeightAboveItsIsoLocation) {
    eng::RefPtr<PlacedTarget> target = make<PlacedTarget>(Vec2(10, 5), Vec2(2, 3));
    const Vec2 iso = SceneHelper::twoDToIso(Vec2(10, 5) * SceneHelper::kTileEdge);
    // The footprint is 3 deep, so the aim is 3 * 0.5 * 44 = 66 above the iso location. Its width
    // of 2 has no influence.
    EXPECT_EQ(MoveAction::aimPointOf(target.get()), Vec2(iso.x, iso.y + 3 * 0.5f * 44));
}

TEST_F(CustomActionsTest, AStillTargetIsReachedExactlyWhenTheDurationEnds) {
    eng::RefPtr<FakeTarget> target = targetAimedAt(Vec2(300, 400));
    MoveAction* move = MoveAction::create(1.0f, bullet, target.get());
    EXPECT_FLOAT_EQ(move->initialDuration(), 1.0f);
    // From the origin to (300, 400) is a 3-4-5 triangle, so the distance is exactly 500.
    EXPECT_FLOAT_EQ(move->initialDistance(), 500);
    bullet->runAction(move);

    harness.stepFrames(30);
    EXPECT_NEAR(bullet->positionX(), 150, 1e-3f);
    EXPECT_NEAR(bullet->positionY(), 200, 1e-3f);
    EXPECT_EQ(bullet->runningActionCount(), 1u);
    harness.stepFrames(30);
    // Compared exactly, unlike the half-way point: the flight must end on the aim itself and not
    // on a rounded sum of steps.
    EXPECT_EQ(bullet->position(), Vec2(300, 400));
    EXPECT_EQ(bullet->runningActionCount(), 0u);
}

TEST_F(CustomActionsTest, AMovedTargetRestartsTheFlightAtTheSameSpeed) {
    eng::RefPtr<FakeTarget> target = targetAimedAt(Vec2(300, 400));
    MoveAction* move = MoveAction::create(1.0f, bullet, target.get());
    bullet->runAction(move);
    harness.stepFrames(30);
    const Vec2 halfWay = bullet->position();

    // 250 units left to the new aim: half the first distance, half the time.
    target->iso = Vec2(150, 450) - Vec2(0, 22);
    // The step that notices the move just restarts the flight from where the bullet is, so the
    // position stays put for this one frame.
    harness.stepFrames(1);
    EXPECT_EQ(bullet->position(), halfWay);
    // From (150, 200) to (150, 450) is 250 units. At the first flight's 500 units a second that
    // takes 0.5 s.
    EXPECT_NEAR(move->durationSeconds(), 0.5, 1e-4);
    EXPECT_NEAR(move->aimPoint().x, 150, 1e-3f);
    EXPECT_NEAR(move->aimPoint().y, 450, 1e-3f);
    // The speed is still set by the first flight.
    EXPECT_FLOAT_EQ(move->initialDuration(), 1.0f);
    EXPECT_FLOAT_EQ(move->initialDistance(), 500);

    // The restart frame used up none of the new half second, so the full 30 frames are still
    // needed: after 29 the action runs, after the 30th it is done.
    harness.stepFrames(29);
    EXPECT_EQ(bullet->runningActionCount(), 1u);
    harness.stepFrames(1);
    EXPECT_EQ(bullet->position(), Vec2(150, 450));
    EXPECT_EQ(bullet->runningActionCount(), 0u);
}

TEST_F(CustomActionsTest, MovementFromElsewhereIsAddedToThePath) {
    eng::RefPtr<FakeTarget> target = targetAimedAt(Vec2(300, 400));
    bullet->runAction(MoveAction::create(1.0f, bullet, target.get()));
    harness.stepFrames(10);
    // A drift of the node between two steps, as a second move would give.
    bullet->setPosition(bullet->position() + Vec2(0, 60));
    harness.stepFrames(50);
    // The drift is kept and not steered away: the flight adds its own path to it, so the bullet
    // ends 60 above the aim, at 400 + 60. The target has not moved, so nothing restarts the flight
    // either.
    EXPECT_NEAR(bullet->positionX(), 300, 1e-3f);
    EXPECT_NEAR(bullet->positionY(), 460, 1e-3f);
}

TEST_F(CustomActionsTest, AFlightOutlivesItsTargetAndLandsWhereItWasLastSeen) {
    eng::RefPtr<FakeTarget> target = targetAimedAt(Vec2(300, 400));
    bullet->runAction(MoveAction::create(1.0f, bullet, target.get()));
    harness.stepFrames(20);
    // The test lets go of the target a third of the way in, after 20 of 60 frames. The remaining
    // steps must manage with the aim point already known.
    target.reset();
    harness.stepFrames(40);
    EXPECT_EQ(bullet->position(), Vec2(300, 400));
}

TEST_F(CustomActionsTest, AFlightFromItsOwnAimPointKeepsItsFirstDurationWhenTheTargetMoves) {
    eng::RefPtr<FakeTarget> target = targetAimedAt(Vec2(0, 0));
    MoveAction* move = MoveAction::create(0.8f, bullet, target.get());
    // The bullet already stands on the aim, so the first flight covers no distance and gives no
    // speed to work out a new duration from. The restart therefore uses the first duration of 0.8
    // s again.
    EXPECT_EQ(move->initialDistance(), 0);
    bullet->runAction(move);
    harness.stepFrames(1);
    target->iso = Vec2(100, 0) - Vec2(0, 22);
    harness.stepFrames(1);
    EXPECT_FLOAT_EQ(static_cast<float>(move->durationSeconds()), 0.8f);
    harness.stepSeconds(0.8);
    EXPECT_EQ(bullet->position(), Vec2(100, 0));
}

TEST_F(CustomActionsTest, AReinitialisationKeepsTheFirstNodeTargetAndSpeed) {
    eng::RefPtr<FakeTarget> first = targetAimedAt(Vec2(300, 400));
    eng::RefPtr<FakeTarget> other = targetAimedAt(Vec2(-50, -50));
    MoveAction* move = MoveAction::create(1.0f, bullet, first.get());
    // A second initialisation succeeds but changes the running duration alone. The node, the
    // target and the values that set the speed stay those of the first call.
    ASSERT_TRUE(move->initWithDuration(3.0f, eng::Node::create(), other.get()));
    EXPECT_EQ(move->aimPoint(), Vec2(300, 400));
    EXPECT_FLOAT_EQ(move->initialDuration(), 1.0f);
    EXPECT_DOUBLE_EQ(move->durationSeconds(), 3.0);

    // The copy takes the changed duration of 3 s together with the first target's aim.
    MoveAction* copy = move->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->durationSeconds(), 3.0);
    EXPECT_EQ(copy->aimPoint(), Vec2(300, 400));
    // A homing flight has no way back, so callers must expect null here.
    EXPECT_EQ(move->reverse(), nullptr);
}

TEST_F(CustomActionsTest, AShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
    bullet->setPosition(200, 100);
    bullet->runAction(ActionShake::actionWithDuration(0.2f, 10));
    std::vector<Vec2> offsets;
    // The limit of 100 steps keeps a shake that never ends from hanging the test; 0.2 s should
    // need about a dozen.
    while (bullet->runningActionCount() > 0 && offsets.size() < 100) {
        harness.stepFrames(1);
        offsets.push_back(bullet->position() - Vec2(200, 100));
    }
    // The last entry is taken off below, and at least one offset must remain for the checks to
    // mean anything.
    ASSERT_GE(offsets.size(), 2u);
    // The last step stops the shake, which puts the node back.
    EXPECT_EQ(offsets.back(), Vec2(0, 0));
    offsets.pop_back();
    bool moved = false;
    for (Vec2 d : offsets) {
        EXPECT_GE(d.x, -10);
        EXPECT_LT(d.x, 10);
        EXPECT_GE(d.y, -10);
        EXPECT_LT(d.y, 10);
        // A node that never moved would pass all the range checks, so at least one offset has to
        // differ from zero.
        moved = moved || d != Vec2(0, 0);
    }
    EXPECT_TRUE(moved);
}

TEST_F(CustomActionsTest, AShakeStoppedEarlyPutsTheNodeBack) {
    bullet->setPosition(50, 60);
    // Strength 8 along x and 0 along y, so the node may move sideways but must keep its height of
    // 60.
    ActionShake* shake = ActionShake::actionWithDuration(5.0f, 8, 0);
    bullet->runAction(shake);
    for (int i = 0; i < 5; ++i) {
        harness.stepFrames(1);
        // Each axis has its own strength.
        EXPECT_EQ(bullet->positionY(), 60);
    }
    // Five frames into a five-second shake the node is still displaced; stopping the action has to
    // restore the start, as the normal end does.
    bullet->stopAction(shake);
    EXPECT_EQ(bullet->position(), Vec2(50, 60));
}

TEST_F(CustomActionsTest, AShakeOfStrengthZeroLeavesTheNodeAlone) {
    bullet->setPosition(7, 9);
    bullet->runAction(ActionShake::actionWithDuration(0.1f, 0));
    // Eight frames run past the 0.1 s of the shake, so its end is covered as well as its steps.
    for (int i = 0; i < 8; ++i) {
        harness.stepFrames(1);
        EXPECT_EQ(bullet->position(), Vec2(7, 9));
    }
}

TEST_F(CustomActionsTest, ShakesDrawFromTheSeededCosmeticSourceOnly) {
    auto shakePath = [this] {
        // Each run starts from the origin, so the recorded positions are the offsets themselves
        // and two runs can be compared directly.
        bullet->setPosition(0, 0);
        bullet->runAction(ActionShake::actionWithDuration(0.1f, 10, 4));
        std::vector<Vec2> path;
        while (bullet->runningActionCount() > 0 && path.size() < 100) {
            harness.stepFrames(1);
            path.push_back(bullet->position());
        }
        return path;
    };
    eng::Random::useSeededSequences(7);
    const std::vector<Vec2> first = shakePath();
    // A shake is for show: drawing from the battle source would shift the numbers a battle gets.
    EXPECT_EQ(eng::Random::seedsDrawn(eng::RandomUse::Battle), 0u);
    // The same seed again must give the same path, step for step.
    eng::Random::useSeededSequences(7);
    EXPECT_EQ(shakePath(), first);

    ActionShake* copy = ActionShake::actionWithDuration(0.3f, 10, 4)->clone();
    // 0.3f widened to double is not the double 0.3, so the expected value goes through float as
    // well.
    EXPECT_DOUBLE_EQ(copy->durationSeconds(), static_cast<double>(0.3f));
    EXPECT_EQ(copy->strengthX(), 10);
    EXPECT_EQ(copy->strengthY(), 4);
    EXPECT_EQ(copy->reverse(), nullptr);
}

TEST_F(CustomActionsTest, TheRandomRangeIsHalfOpen) {
    // With equal ends the range holds no value below its upper end, so the end itself is returned.
    EXPECT_EQ(fgRangeRand(5, 5), 5);
    // The number of seeds runs on from earlier draws, so the check uses the difference.
    const std::uint64_t before = eng::Random::seedsDrawn(eng::RandomUse::Cosmetic);
    for (int i = 0; i < 200; ++i) {
        const float v = fgRangeRand(-3, 7);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 7);
    }
    // A fresh generator, and so one seed, per draw.
    EXPECT_EQ(eng::Random::seedsDrawn(eng::RandomUse::Cosmetic) - before, 200u);
}

}  // namespace
