/*
 * Checks the shared behaviour of game objects through small test kinds: default values, health and
 * destruction, placement, and the freeze and heal tints. Health changes go through
 * SetCurrentHealth or Hit, and reaching zero destroys the object and plays its animation once.
 * Placement moves the nodes in the attached list, while scale and tints act on the sprite. The
 * tints are timed engine actions, so those tests step the harness to chosen moments and read the
 * sprite's colour there.
 */
#include "core/IGameObj.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/SceneHelper.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"
#include "support/FakeWorldObjects.h"

namespace {

using fakes::FakeObject;

// Counts destruction animations and, on demand, fails in them, the way a kind
// whose picture is missing might.
class Destructible : public FakeObject {
public:
    // The count goes up before the throw, so an animation that fails is still counted as started.
    void PlayDestructionAnimation() override {
        ++animations;
        if (throwInAnimation) throw std::runtime_error("no ruin picture");
    }
    int animations = 0;
    bool throwInAnimation = false;
};

// A kind that reports its own total, to see that the base reads it virtually.
class CappedAtFifty : public FakeObject {
public:
    float GetTotalHealth() override { return 50; }
};

// Each test gets an object with a real sprite. The sprite is entered twice, as the picture that
// takes tints and scale and as an attached node that follows the location.
class GameObjTest : public ::testing::Test {
protected:
    void SetUp() override {
        sprite = eng::Sprite::create();
        // The fixture takes its own reference, so the sprite outlives the frame steps that empty
        // the pool and can still be read at the end of a test.
        sprite->retain();
        obj = fakes::make<Destructible>();
        obj->sprite = sprite;
        obj->attached.push_back(sprite);
    }
    void TearDown() override {
        // The object points at the sprite, so it goes first, while the sprite is still alive.
        obj.reset();
        sprite->release();
    }

    // Gives null when no action with this tag is running, which the tests use to see that a tint
    // has ended or never began.
    eng::Action* tint(int tag) const { return sprite->actionByTag(tag); }

    // Members are destroyed in reverse order, so the engine declared first outlasts the object
    // declared after it.
    eng::testing::Harness harness;
    eng::Sprite* sprite = nullptr;
    eng::RefPtr<Destructible> obj;
};

// ---- Defaults and plain fields ---------------------------------------------

TEST_F(GameObjTest, StartsWithFullHealthTeamZeroAndTheBaseAnchor) {
    auto fresh = fakes::make<FakeObject>(eng::Vec2{2, 3}, 17);
    EXPECT_FLOAT_EQ(fresh->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(fresh->GetTotalHealth(), 100);
    EXPECT_EQ(fresh->GetTeamId(), 0);
    // The anchor is the middle of the bottom edge, so a picture stands on its point instead of
    // being centred on it.
    EXPECT_EQ(fresh->getAnchorPoint(), (eng::Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(fresh->getScale(), 1);
    EXPECT_EQ(fresh->getId(), 17);
    EXPECT_FALSE(fresh->destroyed);
    EXPECT_FALSE(fresh->blocksTile);
    EXPECT_FALSE(fresh->GetFreeze());
    EXPECT_FALSE(fresh->GetHealBlinkState());
    EXPECT_EQ(fresh->job, nullptr);
    EXPECT_EQ(fresh->getSprite(), nullptr);
    EXPECT_EQ(fresh->getLocation(), (eng::Vec2{0, 0}));
}

TEST_F(GameObjTest, TheBaseTakesNoTouchAndRefusesTheSelection) {
    // The handlers answer false to say that they did not take the touch. A kind that wants touches
    // has to override them.
    const IGameObj::Touches none;
    EXPECT_FALSE(obj->onTouchBegan(none, {1, 1}));
    EXPECT_FALSE(obj->onTouchMove(none, {1, 1}, {2, 2}));
    EXPECT_FALSE(obj->onTouchMoveFinished(none, {2, 2}));
    EXPECT_FALSE(obj->onTouchEnd(none, {2, 2}, false));
    EXPECT_FALSE(obj->onSelect());
    EXPECT_FALSE(obj->onDeselect());
    EXPECT_EQ(obj->createMenu(false), nullptr);
    EXPECT_EQ(obj->getUpgradeJob(), nullptr);
    EXPECT_FALSE(obj->isBuilding() || obj->isGround() || obj->isUnit() || obj->isSoldier() ||
                 obj->isBridge());
    EXPECT_EQ(obj->getBuildingType(), "");
}

TEST_F(GameObjTest, TeamIsStoredWithoutItsSign) {
    // INT_MIN has no positive counterpart in an int, so plain negation would overflow. It is
    // stored as INT_MAX instead.
    const struct { int given, stored; } cases[] = {{-2, 2}, {3, 3}, {0, 0}, {INT_MIN, INT_MAX}};
    for (const auto& c : cases) {
        obj->SetTeamId(c.given);
        EXPECT_EQ(obj->GetTeamId(), c.stored) << c.given;
    }
}

// ---- Health ----------------------------------------------------------------

TEST_F(GameObjTest, CurrentHealthIsCappedByTheTotalAndDestroysAtZero) {
    // Not-a-number fails every ordinary comparison, so a plain clamp could let it through and
    // leave an object that never dies. Here it counts as zero and destroys the object.
    const struct {
        float given, expected;
        bool destroyed;
    } cases[] = {
        {150, 100, false}, {100, 100, false}, {42.5f, 42.5f, false},
        {0, 0, true},      {-5, 0, true},     {std::nanf(""), 0, true},
    };
    for (const auto& c : cases) {
        // Each row needs a new object, because a destroyed one ignores later changes.
        auto target = fakes::make<Destructible>();
        target->SetCurrentHealth(c.given);
        EXPECT_FLOAT_EQ(target->GetCurrentHealth(), c.expected) << c.given;
        EXPECT_EQ(target->destroyed, c.destroyed) << c.given;
        EXPECT_EQ(target->animations, c.destroyed ? 1 : 0) << c.given;
    }
}

TEST_F(GameObjTest, HitsWearHealthDownAndADestroyedObjectIgnoresThem) {
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        obj->Hit(30);
        seen.push_back(obj->GetCurrentHealth());
    }
    // The fourth hit would lead to -20 and stops at 0, which destroys the object. The fifth finds
    // it destroyed and changes nothing, so the animation count stays at one.
    EXPECT_EQ(seen, (std::vector<float>{70, 40, 10, 0, 0}));
    EXPECT_TRUE(obj->destroyed);
    EXPECT_EQ(obj->animations, 1);
}

TEST_F(GameObjTest, DestructRunsOnceAndFreezesTheTotal) {
    obj->Destruct();
    obj->Destruct();
    EXPECT_EQ(obj->animations, 1);
    obj->SetTotalHealth(200);
    EXPECT_FLOAT_EQ(obj->GetTotalHealth(), 100);
}

TEST_F(GameObjTest, ANegativeTotalBecomesZeroWithoutTouchingTheCurrent) {
    obj->SetTotalHealth(-10);
    EXPECT_FLOAT_EQ(obj->GetTotalHealth(), 0);
    // Lowering the total does not pull the current value down with it, so for a while the current
    // can be above the total. The cap is applied when the current health is set.
    EXPECT_FLOAT_EQ(obj->GetCurrentHealth(), 100);
}

TEST_F(GameObjTest, HealthReadsTheKindsOwnTotal) {
    auto capped = fakes::make<CappedAtFifty>();
    // The base must ask the overridden GetTotalHealth and not its own stored 100, or the result
    // would be 80.
    capped->SetCurrentHealth(80);
    EXPECT_FLOAT_EQ(capped->GetCurrentHealth(), 50);
}

TEST_F(GameObjTest, AFailingDestructionAnimationIsDroppedWithALogLine) {
    eng::LogCapture log;
    obj->throwInAnimation = true;
    // The exception must not leave Hit: the object has to end up destroyed with zero health even
    // when its picture fails.
    obj->Hit(500);
    EXPECT_TRUE(obj->destroyed);
    EXPECT_FLOAT_EQ(obj->GetCurrentHealth(), 0);
    EXPECT_TRUE(log.contains("no ruin picture"));
    obj->throwInAnimation = false;
    // The animation no longer throws, so a retry would now succeed and raise the count to two. It
    // stays at one because a failed animation is not tried again.
    obj->Hit(10);  // nothing left to take
    EXPECT_EQ(obj->animations, 1);
}

// ---- Placement in the picture ----------------------------------------------

TEST_F(GameObjTest, SetLocationMovesEveryAttachedNodeToTheIsoPoint) {
    eng::Node* extra = eng::Node::create();
    extra->retain();
    // Empty slots may stand in the middle of the list, so the loop has to step over them and still
    // reach the node behind.
    obj->attached.push_back(nullptr);  // a slot a kind has not filled yet
    obj->attached.push_back(extra);
    obj->setAnchorPoint({0.3f, 0.1f});

    obj->setLocation({10, 4});

    // A location is in tiles of 42 units: (10, 4) becomes (420, 168) before it is turned into the
    // slanted view.
    const eng::Vec2 expected = SceneHelper::twoDToIso({420, 168});
    EXPECT_EQ(obj->getIsoLocation(), expected);
    EXPECT_EQ(sprite->position(), expected);
    EXPECT_EQ(extra->position(), expected);
    // The object's anchor reaches the sprite along with the position, otherwise the picture would
    // stand beside its tile.
    EXPECT_EQ(sprite->anchor(), (eng::Vec2{0.3f, 0.1f}));
    extra->release();
}

TEST_F(GameObjTest, SetScaleScalesTheSpriteAndKeepsTheAnchor) {
    obj->setAnchorPoint({0.5f, 0.2f});
    obj->setScale(0.48f);
    EXPECT_FLOAT_EQ(obj->getScale(), 0.48f);
    EXPECT_FLOAT_EQ(sprite->scale(), 0.48f);
    EXPECT_EQ(sprite->anchor(), (eng::Vec2{0.5f, 0.2f}));
}

TEST_F(GameObjTest, GetSetIsACopy) {
    // Callers may change the returned list freely, but nodes added to it never become part of the
    // object.
    std::vector<eng::Node*> copy = obj->getSet();
    copy.clear();
    EXPECT_EQ(obj->getSet().size(), 1u);
}

// ---- Tints -------------------------------------------------------------------

TEST_F(GameObjTest, FreezingTwiceStartsOneBlueBlink) {
    obj->SetFreeze(3);
    harness.stepSeconds(0.2);
    // The blink turns blue over 0.4 seconds and back over the next 0.4. Had this call restarted
    // it, the sprite would be only halfway to blue at the check below.
    obj->SetFreeze(3);  // only the time; the blink keeps its phase
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    harness.stepSeconds(0.2);
    EXPECT_EQ(sprite->color(), (eng::Color3B{40, 155, 185}));
    harness.stepSeconds(0.4);
    EXPECT_EQ(sprite->color(), eng::Color3B::white());
    // The sprite is white after one full cycle, but the action is still there, because the blink
    // repeats until the freeze ends.
    EXPECT_NE(tint(IGameObj::kFreezeTintTag), nullptr);
    EXPECT_FLOAT_EQ(obj->freezeTime, 3);
}

TEST_F(GameObjTest, TheFreezeRunsOutOnTheThirdSecondWithAOneSecondThaw) {
    obj->SetFreeze(3);
    obj->tickFreeze(1);
    obj->tickFreeze(1);
    EXPECT_TRUE(obj->GetFreeze());
    harness.stepSeconds(0.4);  // blue
    // Three seconds less three ticks leaves zero, and that is the tick that ends the freeze, not
    // the one after it.
    obj->tickFreeze(1);
    EXPECT_FALSE(obj->GetFreeze());
    EXPECT_FLOAT_EQ(obj->freezeTime, 0);
    // The thaw runs under the blink's tag and takes its place. If both ran, they would fight over
    // the colour, so exactly one action may be left.
    eng::Action* thaw = tint(IGameObj::kFreezeTintTag);
    ASSERT_NE(thaw, nullptr);
    EXPECT_DOUBLE_EQ(thaw->durationSeconds(), 1.0);
    EXPECT_EQ(sprite->runningActionCount(), 1u);
    harness.stepSeconds(1.0);
    EXPECT_EQ(sprite->color(), eng::Color3B::white());
    // Unlike the blink, the thaw is finite and removes itself once the sprite is white again.
    EXPECT_EQ(tint(IGameObj::kFreezeTintTag), nullptr);
}

TEST_F(GameObjTest, FreezeTimesThatAreNoTimeLeaveAnUnfrozenObjectAlone) {
    // Not-a-number is neither below nor equal to zero, so a test for t <= 0 alone would let it
    // start a freeze.
    for (float t : {-1.0f, 0.0f, std::nanf("")}) {
        obj->SetFreeze(t);
        EXPECT_FALSE(obj->GetFreeze()) << t;
        EXPECT_FLOAT_EQ(obj->freezeTime, 0) << t;
        EXPECT_EQ(tint(IGameObj::kFreezeTintTag), nullptr) << t;
    }
    obj->tickFreeze(1);  // not frozen: nothing to count
    EXPECT_EQ(tint(IGameObj::kFreezeTintTag), nullptr);
}

TEST_F(GameObjTest, HealBlinkStartsOnceAndFadesBackInOneSecond) {
    obj->healBlink(true);
    harness.stepSeconds(0.2);
    // A repeated start is ignored. The full green at 0.4 seconds shows that the blink kept its
    // phase.
    obj->healBlink(true);
    harness.stepSeconds(0.2);
    EXPECT_EQ(sprite->color(), (eng::Color3B{30, 205, 20}));
    EXPECT_TRUE(obj->GetHealBlinkState());

    obj->healBlink(false);
    EXPECT_FALSE(obj->GetHealBlinkState());
    eng::Action* fade = tint(IGameObj::kHealTintTag);
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->durationSeconds(), 1.0);
    harness.stepSeconds(1.0);
    EXPECT_EQ(sprite->color(), eng::Color3B::white());
}

TEST_F(GameObjTest, FreezeAndHealTintsRunSideBySideOnTheirOwnTags) {
    obj->SetFreeze(2);
    obj->healBlink(true);
    EXPECT_EQ(sprite->runningActionCount(), 2u);
    // Ending the heal replaces just the action under the heal tag, so the freeze blink goes on.
    // Stopping every action on the sprite would end it as well.
    obj->healBlink(false);
    EXPECT_NE(tint(IGameObj::kFreezeTintTag), nullptr);
    EXPECT_EQ(sprite->runningActionCount(), 2u);  // the blue blink and the green fade
}

TEST_F(GameObjTest, TintsWithoutASpriteOnlyKeepTheirState) {
    // This object never gets a sprite, so the state has to be kept apart from the picture and
    // every tint step must cope with a null one.
    auto bare = fakes::make<FakeObject>();
    bare->SetFreeze(2);
    bare->healBlink(true);
    EXPECT_TRUE(bare->GetFreeze());
    EXPECT_TRUE(bare->GetHealBlinkState());
    // A tick longer than the time left ends the freeze too: 5 seconds against the remaining 2.
    bare->tickFreeze(5);
    EXPECT_FALSE(bare->GetFreeze());
}

}  // namespace
