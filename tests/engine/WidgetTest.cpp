// The base widget's touch handling: who gets a touch when a window's mask
// covers the map and a button sits on the window, what hidden, disabled,
// paused and clipped widgets do, how a release outside backs out of a tap,
// and how a scroll container takes a touch away from the row it went down on.

#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetTestScene.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"

namespace eng::ui {
namespace {

using testing::Journal;

const char* phaseName(TouchEventType type) {
    switch (type) {
        case TouchEventType::Began:
            return "began";
        case TouchEventType::Moved:
            return "moved";
        case TouchEventType::Ended:
            return "ended";
        case TouchEventType::Cancelled:
            return "cancelled";
    }
    return "?";
}

// The label is copied into both callbacks, but the journal is kept as a pointer and has to outlive
// the widget's use of them. A completed tap gives two entries, "ended" and then "click".
void journalWidget(Widget* widget, const std::string& label, Journal* journal) {
    widget->setTouchCallback([journal, label](Widget*, TouchEventType type) {
        journal->push_back(label + " " + phaseName(type));
    });
    widget->setClickCallback([journal, label](Widget*) { journal->push_back(label + " click"); });
}

// The map: a multi-touch layer that pans with every touch nobody swallowed.
class WorldLayer : public Layer {
public:
    // Has to be set before the first touch arrives, since the handlers use it unchecked.
    Journal* journal = nullptr;
    void onTouchesBegan(const std::vector<Touch*>&) override { journal->push_back("world began"); }
    void onTouchesMoved(const std::vector<Touch*>&) override { journal->push_back("world moved"); }
    void onTouchesEnded(const std::vector<Touch*>&) override { journal->push_back("world ended"); }
};

// The screen of every row: the world, a full-screen swallowing mask above it
// (a window's dimmed backdrop), a frame panel on the mask (clip box 400..520
// x 250..350 when clipping is on) and a button in the frame (box 450..550 x
// 280..320).
class WidgetTouchTest : public testing::WidgetTestScene {
protected:
    // Builds the stack from back to front: world, mask, then the button inside the frame, so a
    // touch is offered to the button first and to the world last. The journal is cleared and every
    // pointer set anew, so a second run on the same fixture carries nothing over.
    void SetUp() override {
        WidgetTestScene::SetUp();
        journal.clear();
        world = makeObject<WorldLayer>();
        world->journal = &journal;
        world->setTouchEnabled(true);
        scene->addChild(world);

        mask = Panel::create(Size(1024, 576));
        mask->setTouchEnabled(true);
        journalWidget(mask, "mask", &journal);
        scene->addChild(mask);

        // Touch is not enabled on the frame and it keeps no journal; it is there to be hidden,
        // disabled or made to clip the button.
        frame = Panel::create(Size(120, 100));
        frame->setPosition(400, 250);
        mask->addChild(frame);

        button = Button::create("ui/btn_normal.png", "ui/btn_pressed.png", "ui/btn_disabled.png");
        // Relative to the frame: (400, 250) + (100, 50) is world (500, 300). The button's right
        // edge, 550, lies 30 units past the frame's 520, which gives the clipping rows a strip to
        // test.
        button->setPosition(100, 50);
        journalWidget(button, "button", &journal);
        frame->addChild(button);
    }

public:
    static constexpr Vec2 kOnButton{500, 300};
    static constexpr Vec2 kBesideButton{100, 100};
    static constexpr Vec2 kOffButton{700, 300};
    // On the button but outside the frame.
    static constexpr Vec2 kButtonOutsideFrame{530, 300};

    // Public because the rows' setup lambdas reach these through a WidgetTouchTest reference from
    // inside a derived test class, where C++ would refuse protected members.
    Journal journal;
    WorldLayer* world = nullptr;
    Panel* mask = nullptr;
    Panel* frame = nullptr;
    Button* button = nullptr;
};

using TouchRow = testing::TouchRow<WidgetTouchTest>;

TEST_F(WidgetTouchTest, TouchTable) {
    const Journal tapOnMask = {"mask began", "mask ended", "mask click"};
    // A row holds its name, an optional setup step, the finger's path and the journal it must
    // leave. The finger goes down at the first point, moves to each later one and is lifted at the
    // last. Where two take the touch, the one in front hears each phase first, and its click comes
    // before the one behind hears the release.
    const TouchRow rows[] = {
        {"a tap on the button is the button's alone",
         {},
         {kOnButton},
         {"button began", "button ended", "button click"}},
        {"a tap beside the button is swallowed by the mask", {}, {kBesideButton}, tapOnMask},
        {"a hidden button lets the tap through to the mask",
         [](WidgetTouchTest& t) { t.button->setVisible(false); },
         {kOnButton},
         tapOnMask},
        {"a button in a hidden frame lets the tap through",
         [](WidgetTouchTest& t) { t.frame->setVisible(false); },
         {kOnButton},
         tapOnMask},
        {"a disabled button lets the tap through",
         [](WidgetTouchTest& t) { t.button->setEnabled(false); },
         {kOnButton},
         tapOnMask},
        {"a button in a disabled frame lets the tap through",
         [](WidgetTouchTest& t) { t.frame->setEnabled(false); },
         {kOnButton},
         tapOnMask},
        {"a paused button lets the tap through",
         [](WidgetTouchTest& t) { t.button->pause(); },
         {kOnButton},
         tapOnMask},
        {"a button with touch off lets the tap through",
         [](WidgetTouchTest& t) { t.button->setTouchEnabled(false); },
         {kOnButton},
         tapOnMask},
        {"a release outside gives cancelled and no click",
         {},
         {kOnButton, kOffButton},
         {"button began", "button moved", "button cancelled"}},
        {"sliding off and back on still clicks",
         {},
         {kOnButton, kOffButton, kOnButton},
         {"button began", "button moved", "button moved", "button ended", "button click"}},
        {"a clipping frame cuts the button's part outside it away",
         [](WidgetTouchTest& t) { t.frame->setClippingEnabled(true); },
         {kButtonOutsideFrame},
         tapOnMask},
        {"without clipping the same point is on the button",
         {},
         {kButtonOutsideFrame},
         {"button began", "button ended", "button click"}},
        {"a mask that does not swallow lets the world pan",
         [](WidgetTouchTest& t) { t.mask->setSwallowTouches(false); },
         {kBesideButton},
         {"mask began", "world began", "mask ended", "mask click", "world ended"}},
        {"a button that does not swallow passes the tap to the mask",
         [](WidgetTouchTest& t) { t.button->setSwallowTouches(false); },
         {kOnButton},
         {"button began", "mask began", "button ended", "button click", "mask ended", "mask click"}},
    };
    for (const TouchRow& row : rows) {
        SCOPED_TRACE(row.name);
        testing::playTouchRow<WidgetTouchTest>(*this, row);
        EXPECT_EQ(journal, row.expected);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(WidgetTouchTest, PressedLookShowsOnlyWhileTheFingerIsOver) {
    input().touchDown(1, kOnButton);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->shownPicture(), button->pressedPicture());
    // The button keeps the touch while the finger is away, so coming back lights it again and the
    // release counts as one click.
    input().touchMove(1, kOffButton);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->shownPicture(), button->normalPicture());
    input().touchMove(1, kOnButton);
    EXPECT_TRUE(button->isHighlighted());
    input().touchUp(1, kOnButton);
    EXPECT_EQ(button->shownPicture(), button->normalPicture());
    EXPECT_EQ(button->touchBeganPosition(), kOnButton);
    EXPECT_EQ(button->touchEndedPosition(), kOnButton);
    EXPECT_EQ(button->clickCount(), 1u);
}

TEST_F(WidgetTouchTest, DisablingMidPressCancelsAndTheReleaseDoesNothing) {
    input().touchDown(1, kOnButton);
    // The cancel is sent here, not at the release. The mask stays silent as well: a touch finds
    // its takers when it goes down, and the release looks for no new one.
    button->setEnabled(false);
    EXPECT_EQ(button->shownPicture(), button->disabledPicture());
    input().touchUp(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"button began", "button cancelled"}));
}

TEST_F(WidgetTouchTest, SystemCancelGivesCancelled) {
    input().touchDown(1, kOnButton);
    input().touchCancel(1);
    EXPECT_EQ(journal, (Journal{"button began", "button cancelled"}));
    EXPECT_FALSE(button->isTouchInProgress());
}

TEST_F(WidgetTouchTest, OneFingerAtATimeOnAWidget) {
    input().touchDown(1, kOnButton);
    // The button is busy with finger 1, so finger 2 falls through to the mask and makes a full tap
    // there. Neither disturbs the other: finger 1 still clicks at the end.
    input().touchDown(2, kOnButton);
    input().touchUp(2, kOnButton);
    input().touchUp(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"button began", "mask began", "mask ended", "mask click", "button ended",
                                "button click"}));
}

TEST_F(WidgetTouchTest, ClickThatClosesTheWindowIsSafe) {
    // The usual close button: its click removes the whole window, itself
    // included, while the dispatcher is still delivering the release.
    button->setClickCallback([this](Widget*) {
        journal.push_back("close");
        // Removal may destroy all three widgets, so the fixture's pointers are nulled with it. The
        // second tap then meets the world, since the mask no longer stands in front.
        mask->removeFromParent();
        mask = nullptr;
        frame = nullptr;
        button = nullptr;
    });
    input().tap(1, kOnButton);
    input().tap(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"button began", "button ended", "close", "world began", "world ended"}));
}

TEST_F(WidgetTouchTest, LeavingTheStageMidPressDoesNotLeaveTheButtonStuck) {
    // Keeps the button alive while it has no parent, so that it can be added again.
    RefPtr<Button> keep(button);
    input().touchDown(1, kOnButton);
    button->removeFromParent(false);
    input().touchUp(1, kOnButton);
    EXPECT_FALSE(button->isHighlighted());
    // Leaving produced no "cancelled" entry, but the press must be forgotten all the same: a
    // button still holding finger 1 would not take the tap below.
    frame->addChild(button);
    input().tap(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"button began", "button began", "button ended", "button click"}))
        << "the release off stage is not heard";
}

TEST_F(WidgetTouchTest, AnInputResetIsSurvivedByReenteringTheStage) {
    input().reset();
    input().tap(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"world began", "world ended"})) << "a reset drops every listener";
    journal.clear();
    RefPtr<Panel> keep(mask);
    // The mask alone goes off the scene and back; the button inside it hears touches again with
    // it, without being added itself.
    mask->removeFromParent(false);
    scene->addChild(mask);
    input().tap(1, kOnButton);
    EXPECT_EQ(journal, (Journal{"button began", "button ended", "button click"}));
}

// A stand-in for a scroll container: it takes the touch away from the child
// once the finger has travelled more than the cancel distance.
class DragContainer : public Widget {
public:
    Journal* journal = nullptr;

protected:
    // Runs after the child's own callback, as "button moved" before "container sees moved" shows.
    // The distance is measured from where the finger went down, not along its path, and has to
    // exceed the limit.
    void interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) override {
        journal->push_back(std::string("container sees ") + phaseName(phase));
        if (phase == TouchEventType::Moved &&
            touch->location().distance(touch->startLocation()) > kScrollCancelDistance) {
            sender->cancelTouchInProgress();
        }
    }
};

TEST_F(WidgetTouchTest, AScrollContainerCancelsAChildTouchDraggedOverTenUnits) {
    struct Case {
        float travel;
        Journal expected;
    };
    // The drag takes two moves. Travel 10 stops at 5 and 10, and 10 is not more than the limit, so
    // the click stands. Travel 12 stops at 6 and 12, and the second move cancels. The finger is
    // then at y 312, still on the button, so the cancel is the container's doing.
    const Case cases[] = {
        {10,
         {"button began", "container sees began", "button moved", "container sees moved", "button moved",
          "container sees moved", "button ended", "button click", "container sees ended"}},
        {12,
         {"button began", "container sees began", "button moved", "container sees moved", "button moved",
          "container sees moved", "button cancelled", "container sees ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        startOver();
        auto* container = makeObject<DragContainer>();
        container->journal = &journal;
        container->setContentSize(Size(300, 200));
        container->setAnchor(Vec2(0, 0));
        // From the frame's (400, 250) this puts the container's corner at (300, 150), and the
        // button's offset of (200, 150) leads back to kOnButton.
        container->setPosition(-100, -100);
        frame->addChild(container);
        button->removeFromParent();
        button = Button::create("ui/btn_normal.png");
        button->setPosition(200, 150);  // world (500, 300) again
        journalWidget(button, "button", &journal);
        container->addChild(button);

        input().drag(1, kOnButton, kOnButton + Vec2(0, c.travel), 2);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isTouchInProgress());
    }
}

TEST_F(WidgetTouchTest, CancelAfterTheTouchEndedDoesNothing) {
    input().tap(1, kOnButton);
    // The touch is over, so there is nothing to cancel and no "cancelled" entry may follow the
    // click.
    button->cancelTouchInProgress();
    EXPECT_EQ(journal, (Journal{"button began", "button ended", "button click"}));
}

TEST_F(WidgetTouchTest, ClippingAncestorsNest) {
    // frame clips 400..520 x 250..350; an inner panel clips 450..600 x 300..400
    // in world space.
    auto* inner = Panel::create(Size(150, 100));
    inner->setPosition(50, 50);
    frame->addChild(inner);
    // The leaf gets no size or position: the question is about the ancestors that clip, not the
    // leaf's own box.
    auto* leaf = Widget::create();
    inner->addChild(leaf);
    struct Case {
        bool outer, innerClip;
        Vec2 point;
        bool inside;
    };
    // The point must lie inside every ancestor that clips. (410, 260) is in the frame but left of
    // the inner panel, (590, 390) is in the inner panel but right of 520, and (460, 310) is in
    // both.
    const Case cases[] = {
        {false, false, {10, 10}, true},  {true, false, {10, 10}, false},   {true, false, {410, 260}, true},
        {true, true, {410, 260}, false}, {true, true, {460, 310}, true},   {false, true, {590, 390}, true},
        {true, true, {590, 390}, false}, {false, true, {610, 390}, false},
    };
    for (const Case& c : cases) {
        frame->setClippingEnabled(c.outer);
        inner->setClippingEnabled(c.innerClip);
        EXPECT_EQ(isInsideClippingAncestors(leaf, c.point), c.inside)
            << c.outer << c.innerClip << " at " << c.point.x << "," << c.point.y;
    }
    // A null widget has no ancestor to cut it, so the answer is inside.
    EXPECT_TRUE(isInsideClippingAncestors(nullptr, Vec2()));
}

}  // namespace
}  // namespace eng::ui
