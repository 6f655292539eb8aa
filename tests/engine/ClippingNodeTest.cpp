// Clipping nodes: children show and take touches only inside the stencil's
// world box, for a sprite stencil (the fuse ring's plate) and a draw-node
// stencil (the coffeeshop room's rectangle).

#include "engine/ClippingNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ActionsInterval.h"
#include "engine/AssetSizes.h"
#include "engine/DrawNode.h"
#include "engine/InputDispatcher.h"
#include "engine/InputListener.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Widget.h"

namespace eng {
namespace {

using testing::Harness;

class ClippingNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputDispatcher::instance().reset();
        AssetSizes::define("icons/plate.png", Size(60, 60));
        AssetSizes::define("decor/wall.png", Size(100, 100));
        scene_ = harness_.pushEmptyScene();
        AutoreleasePool::drain();
        baseline_ = LiveObjects::total();
    }
    void TearDown() override {
        InputDispatcher::instance().reset();
        scene_->removeAllChildren();
        TextureCache::clear();
        EXPECT_EQ(harness_.liveNow(), baseline_);
        AssetSizes::reset();
    }

    // The coffeeshop room: a W x H solid rectangle from (0, 0) as the stencil,
    // the clip at (50, 40), and a 100 x 100 wall anchored at its bottom-left.
    ClippingNode* makeRoom(Vec2 wallPosition, Sprite** wallOut) {
        DrawNode* rect = DrawNode::create();
        rect->drawSolidRect({0, 0}, {kRoomW, kRoomH}, {255, 255, 255, 255});
        ClippingNode* clip = ClippingNode::create(rect);
        clip->setPosition(50, 40);
        Sprite* wall = Sprite::create("decor/wall.png");
        wall->setAnchor({0, 0});
        wall->setPosition(wallPosition);
        clip->addChild(wall);
        scene_->addChild(clip);
        *wallOut = wall;
        return clip;
    }

    static constexpr float kRoomW = 300, kRoomH = 200;
    Harness harness_;
    Scene* scene_ = nullptr;
    std::size_t baseline_ = 0;
};

TEST_F(ClippingNodeTest, StencilBoxFollowsTheClipsTransform) {
    // The fuse ring: the plate sprite placed at half its width.
    Sprite* plate = Sprite::create("icons/plate.png");
    plate->setPosition(30, 30);
    ClippingNode* clip = ClippingNode::create(plate);
    clip->setPosition(100, 100);
    scene_->addChild(clip);
    EXPECT_EQ(clip->stencilWorldBox(), Rect(100, 100, 60, 60));
    EXPECT_TRUE(clip->children().empty()) << "the stencil is held, not a child";

    clip->setScale(2);
    EXPECT_EQ(clip->stencilWorldBox(), Rect(100, 100, 120, 120));
    scene_->setPosition(-10, 5);
    EXPECT_EQ(clip->stencilWorldBox(), Rect(90, 105, 120, 120));

    Sprite* room = nullptr;
    ClippingNode* roomClip = makeRoom({0, 0}, &room);
    EXPECT_EQ(roomClip->stencilWorldBox(), Rect(40, 45, kRoomW, kRoomH))
        << "a draw node clips to what it drew";
}

// Each child of the room, by where it stands: the part of its box that
// shows, and whether given points show.
TEST_F(ClippingNodeTest, ChildrenShowOnlyInsideTheStencilBox) {
    struct Case {
        const char* what;
        Vec2 wallPosition;  // in the clip's space
        Rect visible;       // world
        Vec2 inside, outside;
    };
    const Case cases[] = {
        {"wholly inside", {20, 20}, Rect(70, 60, 100, 100), {120, 110}, {30, 30}},
        {"over the right edge", {250, 50}, Rect(300, 90, 50, 100), {320, 140}, {360, 140}},
        {"below the floor", {100, -60}, Rect(150, 40, 100, 40), {200, 60}, {200, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* wall = nullptr;
        ClippingNode* clip = makeRoom(c.wallPosition, &wall);
        EXPECT_EQ(ClippingNode::visibleWorldRect(wall), c.visible);
        EXPECT_TRUE(ClippingNode::isShownAt(wall, c.inside));
        EXPECT_FALSE(ClippingNode::isShownAt(wall, c.outside));
        clip->removeFromParent();
    }

    Sprite* gone = nullptr;
    ClippingNode* clip = makeRoom({400, 400}, &gone);
    EXPECT_EQ(ClippingNode::visibleWorldRect(gone).size, Size()) << "wholly outside shows nothing";
    clip->setVisible(false);
    EXPECT_FALSE(ClippingNode::isShownAt(gone, {100, 100})) << "a hidden ancestor hides it everywhere";
}

TEST_F(ClippingNodeTest, NestedClipsCutTogether) {
    Sprite* wall = nullptr;
    ClippingNode* room = makeRoom({0, 0}, &wall);  // clips to (50..350, 40..240)
    DrawNode* strip = DrawNode::create();
    strip->drawSolidRect({0, 0}, {1000, 50}, {});
    ClippingNode* inner = ClippingNode::create(strip);
    wall->retain();
    wall->removeFromParent(false);
    inner->addChild(wall);
    wall->release();
    room->addChild(inner);

    EXPECT_EQ(ClippingNode::visibleWorldRect(wall), Rect(50, 40, 100, 50));
    EXPECT_TRUE(ClippingNode::isShownAt(wall, {100, 60}));
    EXPECT_FALSE(ClippingNode::isShownAt(wall, {100, 120})) << "inside the room but above the strip";
}

// A touch listener on a child claims a touch only where the child shows: on
// its own box and inside the clip.
TEST_F(ClippingNodeTest, TouchesOutsideTheStencilBoxAreNotClaimed) {
    Sprite* wall = nullptr;
    makeRoom({250, 50}, &wall);  // the wall's right half is outside the room
    std::vector<std::string> seen;
    auto* listener = SingleTouchListener::create();
    listener->setSwallowsTouches(true);
    listener->onTouchBegan = [&seen, wall](Touch* touch) {
        const Vec2 p = touch->location();
        const bool claims = wall->containsWorldPoint(p) && ClippingNode::isShownAt(wall, p);
        if (claims) seen.push_back("began");
        return claims;
    };
    listener->onTouchEnded = [&seen](Touch*) { seen.push_back("ended"); };
    ASSERT_TRUE(InputDispatcher::instance().addSceneGraphListener(listener, wall));

    InputDispatcher::instance().tap(1, {360, 140});  // on the wall, outside the room
    EXPECT_TRUE(seen.empty());
    InputDispatcher::instance().tap(1, {320, 140});  // on the wall, inside the room
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "ended"}));
}

// The widget path: a widget's own hit test asks every clipping ancestor, so
// a tap on the part of a button outside the room neither presses nor clicks.
TEST_F(ClippingNodeTest, WidgetsUnderTheClipTakeTapsOnlyInsideIt) {
    Sprite* wall = nullptr;
    ClippingNode* room = makeRoom({0, 0}, &wall);
    auto* button = ui::Widget::create();
    button->setContentSize({100, 40});
    button->setAnchor({0, 0});
    button->setPosition(250, 100);  // world 300..400 x 140..180; the room ends at x 350
    button->setTouchEnabled(true);
    int clicks = 0;
    button->setClickCallback([&clicks](ui::Widget*) { ++clicks; });
    room->addChild(button);

    EXPECT_TRUE(isInsideClippingAncestors(button, {320, 160}));
    EXPECT_FALSE(isInsideClippingAncestors(button, {370, 160}));
    EXPECT_FALSE(button->isTouchableAt({370, 160}));

    InputDispatcher::instance().touchDown(1, {370, 160});
    EXPECT_FALSE(button->isHighlighted());
    InputDispatcher::instance().touchUp(1, {370, 160});
    EXPECT_EQ(clicks, 0);

    InputDispatcher::instance().tap(1, {320, 160});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingIsClipped) {
    ClippingNode* clip = ClippingNode::create();
    Sprite* wall = Sprite::create("decor/wall.png");
    clip->addChild(wall);
    scene_->addChild(clip);
    EXPECT_FALSE(clip->hasStencil());
    EXPECT_TRUE(clip->clipContainsWorldPoint({5000, -5000}));
    EXPECT_EQ(ClippingNode::visibleWorldRect(wall), Rect(-50, -50, 100, 100));

    LogCapture log;
    clip->setStencil(wall);
    EXPECT_FALSE(clip->hasStencil()) << "a node in the tree cannot be a stencil";
    EXPECT_TRUE(log.contains("stencil must not have a parent"));
}

TEST_F(ClippingNodeTest, CleanUpReachesTheStencil) {
    Sprite* plate = Sprite::create("icons/plate.png");
    ClippingNode* clip = ClippingNode::create(plate);
    scene_->addChild(clip);
    plate->runAction(MoveBy::create(5, {10, 0}));
    harness_.stepFrames(1);
    ASSERT_EQ(plate->runningActionCount(), 1u);
    clip->removeFromParent(true);
    EXPECT_EQ(plate->runningActionCount(), 0u);
}

}  // namespace
}  // namespace eng
