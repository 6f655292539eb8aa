#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputDispatcher.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

using eng::Size;
using eng::Vec2;
using eng::ui::ScrollDirection;
using eng::ui::ScrollEdge;
using eng::ui::ScrollView;
using eng::ui::TouchEventType;
using eng::ui::Widget;

eng::InputDispatcher& input() {
    return eng::InputDispatcher::instance();
}

// A 100 x 100 view with its bottom-left corner at (100, 100) on an empty
// scene; the view covers (100..200, 100..200) in design units.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollView* makeView(Size inner, ScrollDirection direction = ScrollDirection::Vertical) {
        ScrollView* view = ScrollView::create();
        view->setDirection(direction);
        view->setContentSize(Size(100, 100));
        view->setInnerContainerSize(inner);
        view->setPosition(Vec2(100, 100));
        scene_->addChild(view);
        return view;
    }

    // A touchable row in the content that records what it hears.
    Widget* addRow(ScrollView* view, Vec2 at, Size size = Size(100, 50)) {
        Widget* row = Widget::create();
        row->setAnchor(Vec2(0, 0));
        row->setContentSize(size);
        row->setPosition(at);
        row->setTouchEnabled(true);
        row->setTouchCallback([this](Widget*, TouchEventType type) { events_.push_back(type); });
        row->setClickCallback([this](Widget*) { ++clicks_; });
        view->addChild(row);
        return row;
    }

    eng::testing::Harness harness_;
    eng::Scene* scene_ = harness_.pushEmptyScene();
    std::vector<TouchEventType> events_;
    int clicks_ = 0;
};

TEST_F(ScrollViewTest, InnerContainerIsNeverSmallerThanTheViewAndStartsAtTheTopLeft) {
    ScrollView* view = makeView(Size(50, 50));
    EXPECT_EQ(view->innerContainerSize(), Size(100, 100));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, 0));

    view->setInnerContainerSize(Size(100, 400));
    EXPECT_EQ(view->innerContainerSize(), Size(100, 400));
    // The content's top edge at the view's top: a tall text starts at its
    // first line.
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -300));

    // A wider view grows the content with it, and the top stays in view.
    view->setContentSize(Size(200, 150));
    EXPECT_EQ(view->innerContainerSize(), Size(200, 400));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -250));

    // Setting the same size again keeps where the player scrolled to.
    view->jumpToBottom();
    view->setInnerContainerSize(Size(200, 400));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, 0));

    // A position past the edges is clamped.
    view->setInnerContainerPosition(Vec2(50, -1000));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -250));
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContentAndRemoveAllKeepsTheContainer) {
    ScrollView* view = makeView(Size(100, 400));
    Widget* row = addRow(view, Vec2(0, 0));
    row->setName("row");
    EXPECT_EQ(row->parent(), view->innerContainer());
    EXPECT_EQ(view->childCount(), 1u);
    EXPECT_EQ(view->childByName("row"), row);
    EXPECT_EQ(scene_->findDescendant("row"), row);

    view->removeAllChildren();
    EXPECT_EQ(view->childCount(), 0u);
    const eng::Node* asNode = view;
    ASSERT_EQ(asNode->children().size(), 1u);
    EXPECT_EQ(asNode->children()[0], view->innerContainer());
}

// Pages hand rows to a scroll view through plain node pointers (a layout's
// lookup answers a Node*); the rows must still land in the content, and a
// row must be able to leave it again by itself.
TEST_F(ScrollViewTest, ChildrenAddedThroughANodePointerGoIntoTheContent) {
    ScrollView* view = makeView(Size(100, 400));
    eng::Node* asNode = view;
    Widget* row = Widget::create();
    asNode->addChild(row, 0, "row");
    EXPECT_EQ(row->parent(), view->innerContainer());
    row->removeFromParent();
    EXPECT_EQ(row->parent(), nullptr);
    EXPECT_EQ(view->childCount(), 0u);
    asNode->removeAllChildren();
    ASSERT_EQ(asNode->children().size(), 1u) << "the content container itself stays";
}

// Views that keep their own record of their content override remove-all;
// a caller holding a plain scroll-view pointer still reaches the override.
class CountingScrollView : public ScrollView {
public:
    void removeAllChildren() override {
        ++removeAllCalls;
        ScrollView::removeAllChildren();
    }
    int removeAllCalls = 0;
};

TEST_F(ScrollViewTest, RemoveAllIsOverridable) {
    auto* counting = eng::makeObject<CountingScrollView>();
    ScrollView* view = counting;
    view->addChild(Widget::create());
    view->removeAllChildren();
    EXPECT_EQ(counting->removeAllCalls, 1);
    EXPECT_EQ(view->childCount(), 0u);
}

TEST_F(ScrollViewTest, JumpsRestAtTheNamedEdge) {
    struct Case {
        ScrollEdge edge;
        Vec2 expected;
    };
    // Content 300 x 400 in a 100 x 100 view: x in [-200, 0], y in [-300, 0].
    const Case cases[] = {
        {ScrollEdge::Top, {-50, -300}},   {ScrollEdge::Bottom, {-50, 0}},
        {ScrollEdge::Left, {0, -50}},     {ScrollEdge::Right, {-200, -50}},
        {ScrollEdge::TopLeft, {0, -300}}, {ScrollEdge::TopRight, {-200, -300}},
        {ScrollEdge::BottomLeft, {0, 0}}, {ScrollEdge::BottomRight, {-200, 0}},
    };
    ScrollView* view = makeView(Size(300, 400), ScrollDirection::Both);
    for (const Case& c : cases) {
        view->setInnerContainerPosition(Vec2(-50, -50));
        view->jumpTo(c.edge);
        EXPECT_EQ(view->innerContainerPosition(), c.expected) << static_cast<int>(c.edge);
        // A timed scroll of no length is a jump.
        view->setInnerContainerPosition(Vec2(-50, -50));
        view->scrollTo(c.edge, 0);
        EXPECT_EQ(view->innerContainerPosition(), c.expected) << static_cast<int>(c.edge);
        EXPECT_FALSE(view->isAutoScrolling());
    }
}

// A timed scroll ends exactly on the step at which its time has passed, and
// rests exactly on the edge, at every frame step.
TEST(ScrollViewTimingTest, TimedScrollEndsExactlyAtItsTime) {
    struct Case {
        double dt;
        double seconds;
    };
    const Case cases[] = {{1.0 / 60, 1.0}, {0.05, 1.0}, {0.25, 1.0}, {1.0 / 60, 0.5}, {0.25, 0.5}};
    for (const Case& c : cases) {
        eng::testing::Harness harness(eng::testing::Harness::kDefaultFrame, c.dt);
        eng::Scene* scene = harness.pushEmptyScene();
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(100, 100));
        view->setInnerContainerSize(Size(100, 400));
        scene->addChild(view);
        ASSERT_EQ(view->innerContainerPosition(), Vec2(0, -300));

        view->scrollToBottom(c.seconds);
        EXPECT_TRUE(view->isAutoScrolling());
        const int expectedSteps = static_cast<int>(c.seconds / c.dt + 0.5);
        int steps = 0;
        while (view->isAutoScrolling() && steps < 1000) {
            if (steps == expectedSteps - 1) {
                EXPECT_LT(view->innerContainerPosition().y, 0) << "dt " << c.dt << ": arrived a step early";
            }
            harness.stepFrames(1);
            ++steps;
        }
        EXPECT_EQ(steps, expectedSteps) << "dt " << c.dt << ", " << c.seconds << " s";
        EXPECT_EQ(view->innerContainerPosition(), Vec2(0, 0)) << "dt " << c.dt;
    }
}

TEST_F(ScrollViewTest, AttenuatedScrollSlowsDownAsItArrives) {
    harness_.setFrameSeconds(0.05);
    ScrollView* eased = makeView(Size(100, 400));
    ScrollView* even = makeView(Size(100, 400));
    eased->scrollToBottom(1.0, true);
    even->scrollToBottom(1.0, false);
    harness_.stepFrames(10);
    // Halfway in time: evenly half the way (-150), attenuated 1 - 0.5^3 of it.
    EXPECT_NEAR(even->innerContainerPosition().y, -150, 1e-3);
    EXPECT_NEAR(eased->innerContainerPosition().y, -300 + 300 * 0.875, 1e-3);
    harness_.stepFrames(10);
    EXPECT_EQ(eased->innerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(even->innerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, NewScrollOrJumpReplacesARunningOneAndCleanUpStopsIt) {
    harness_.setFrameSeconds(0.05);
    ScrollView* view = makeView(Size(400, 400), ScrollDirection::Both);
    view->scrollToBottom(1.0);
    harness_.stepFrames(5);
    view->scrollToRight(0.5);
    harness_.stepFrames(10);
    EXPECT_FALSE(view->isAutoScrolling());
    // The bottom scroll was dropped part-way: only the right scroll finished.
    EXPECT_EQ(view->innerContainerPosition().x, -300);
    EXPECT_LT(view->innerContainerPosition().y, 0);

    view->scrollToBottomLeft(1.0);
    harness_.stepFrames(2);
    view->jumpToTop();
    EXPECT_FALSE(view->isAutoScrolling());
    const Vec2 atTop = view->innerContainerPosition();
    harness_.stepFrames(30);
    EXPECT_EQ(view->innerContainerPosition(), atTop);

    eng::RefPtr<ScrollView> keep(view);
    view->scrollToBottom(1.0);
    view->removeFromParent(true);
    EXPECT_FALSE(view->isAutoScrolling());
    const Vec2 removedAt = view->innerContainerPosition();
    harness_.stepFrames(30);
    EXPECT_EQ(view->innerContainerPosition(), removedAt);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentAlongItsDirectionOnly) {
    struct Case {
        const char* name;
        ScrollDirection direction;
        Vec2 finger;  // travel from the view's centre
        Vec2 expected;
    };
    // Content 300 x 400 starts at (0, -300): top-left in view.
    const Case cases[] = {
        {"vertical drag up", ScrollDirection::Vertical, {30, 40}, {0, -260}},
        {"horizontal drag left", ScrollDirection::Horizontal, {-40, 30}, {-40, -300}},
        {"both", ScrollDirection::Both, {-40, 30}, {-40, -270}},
        {"within the slop", ScrollDirection::Both, {6, 8}, {0, -300}},
        {"none", ScrollDirection::None, {-40, 40}, {0, -300}},
        {"past the edge stops there", ScrollDirection::Vertical, {0, 500}, {0, 0}},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(Size(300, 400), c.direction);
        const Vec2 centre(150, 150);
        input().touchDown(1, centre);
        input().touchMove(1, centre + c.finger * 0.5f);
        input().touchMove(1, centre + c.finger);
        EXPECT_EQ(view->innerContainerPosition(), c.expected) << c.name;
        input().touchUp(1, centre + c.finger);
        EXPECT_FALSE(view->isDragging()) << c.name;
        EXPECT_EQ(view->innerContainerPosition(), c.expected) << c.name << " (after release)";
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, DisabledViewDoesNotScroll) {
    for (int variant = 0; variant < 2; ++variant) {
        ScrollView* view = makeView(Size(100, 400));
        if (variant == 0) view->setEnabled(false);
        if (variant == 1) view->setTouchEnabled(false);
        input().drag(1, Vec2(150, 150), Vec2(150, 190), 4);
        EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -300)) << variant;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, BouncePullsPastTheEdgeAtHalfSpeedAndSpringsBack) {
    ScrollView* view = makeView(Size(100, 400));
    view->setBounceEnabled(true);
    // At the top already; pulling down drags the content's top into view.
    input().touchDown(1, Vec2(150, 150));
    input().touchMove(1, Vec2(150, 110));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -320));
    EXPECT_TRUE(view->isDragging());
    input().touchUp(1, Vec2(150, 110));
    EXPECT_TRUE(view->isAutoScrolling());
    harness_.stepSeconds(ScrollView::kBounceBackSeconds);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -300));

    // Within the edges a bouncing view follows the finger one to one.
    input().drag(1, Vec2(150, 120), Vec2(150, 170), 5);
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -250));
    EXPECT_FALSE(view->isAutoScrolling());

    // And the bottom edge springs back the same way.
    view->jumpToBottom();
    input().touchDown(1, Vec2(150, 110));
    input().touchMove(1, Vec2(150, 150));
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, 20));
    input().touchUp(1, Vec2(150, 150));
    harness_.stepSeconds(ScrollView::kBounceBackSeconds);
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, LeavingTheStageMidPullDropsTheDrag) {
    ScrollView* view = makeView(Size(100, 400));
    view->setBounceEnabled(true);
    eng::RefPtr<ScrollView> keep(view);
    input().touchDown(1, Vec2(150, 150));
    input().touchMove(1, Vec2(150, 110));
    ASSERT_TRUE(view->isDragging());
    view->removeFromParent(false);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -300));
    input().touchUp(1, Vec2(150, 110));

    // Back on stage it scrolls as before.
    scene_->addChild(view);
    input().drag(1, Vec2(150, 120), Vec2(150, 160), 4);
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -260));
}

TEST_F(ScrollViewTest, FingerStopsATimedScroll) {
    harness_.setFrameSeconds(0.05);
    ScrollView* view = makeView(Size(100, 400));
    view->scrollToBottom(1.0);
    harness_.stepFrames(4);
    input().touchDown(1, Vec2(150, 150));
    EXPECT_FALSE(view->isAutoScrolling());
    const Vec2 stoppedAt = view->innerContainerPosition();
    harness_.stepFrames(30);
    EXPECT_EQ(view->innerContainerPosition(), stoppedAt);
    input().touchUp(1, Vec2(150, 150));
}

// The scroll-view rows of the widget touch table: what a row in the content
// hears for each gesture that starts on it.
TEST_F(ScrollViewTest, DragOverTenUnitsCancelsTheRowsTouch) {
    using T = TouchEventType;
    struct Case {
        const char* name;
        std::vector<Vec2> moves;  // offsets from the press point
        bool systemCancel;
        bool viewDisabled;
        bool click;
        std::vector<TouchEventType> events;
        float contentMoved;
    };
    const Case cases[] = {
        {"tap", {}, false, false, true, {T::Began, T::Ended}, 0},
        {"wobble within ten units",
         {{0, 6}, {0, 10}, {0, 0}},
         false,
         false,
         true,
         {T::Began, T::Moved, T::Moved, T::Moved, T::Ended},
         0},
        // The row hears the move that crosses ten units, then the cancel.
        {"drag past ten units",
         {{0, -5}, {0, -15}, {0, -20}},
         false,
         false,
         false,
         {T::Began, T::Moved, T::Moved, T::Cancelled},
         -20},
        {"drag past and back",
         {{0, -15}, {0, 0}},
         false,
         false,
         false,
         {T::Began, T::Moved, T::Cancelled},
         0},
        // A disabled list stops its rows too (the unit page disables its card
        // list while a weapon change plays).
        {"drag on a disabled view", {{0, 15}}, false, true, false, {}, 0},
        {"system cancel", {}, true, false, false, {T::Began, T::Cancelled}, 0},
    };
    for (const Case& c : cases) {
        events_.clear();
        clicks_ = 0;
        ScrollView* view = makeView(Size(100, 400));
        // The row fills the bottom of the content, which is at the view's
        // bottom once the view is scrolled to its bottom.
        addRow(view, Vec2(0, 0));
        view->jumpToBottom();
        if (c.viewDisabled) view->setEnabled(false);
        const Vec2 press(150, 110);
        input().touchDown(1, press);
        for (Vec2 m : c.moves) input().touchMove(1, press + m);
        if (c.systemCancel) {
            input().touchCancel(1);
        } else {
            input().touchUp(1, press + (c.moves.empty() ? Vec2() : c.moves.back()));
        }
        EXPECT_EQ(clicks_, c.click ? 1 : 0) << c.name;
        EXPECT_EQ(events_, c.events) << c.name;
        EXPECT_EQ(view->innerContainerPosition().y, c.contentMoved) << c.name;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ClippingKeepsContentOutsideTheViewFromTakingTouches) {
    for (bool clipping : {true, false}) {
        clicks_ = 0;
        ScrollView* view = makeView(Size(100, 400));
        view->setClippingEnabled(clipping);
        // At the top, content y 0..50 shows at design y -200..-150: below
        // the view, out of sight when clipped.
        addRow(view, Vec2(0, 0));
        Widget* shown = addRow(view, Vec2(0, 330));
        EXPECT_EQ(view->clipContainsWorldPoint(Vec2(150, -175)), !clipping);
        input().tap(1, Vec2(150, -175));
        EXPECT_EQ(clicks_, clipping ? 0 : 1) << "clipping " << clipping;
        clicks_ = 0;
        EXPECT_TRUE(shown->isTouchableAt(Vec2(150, 150)));
        input().tap(1, Vec2(150, 150));
        EXPECT_EQ(clicks_, 1) << "clipping " << clipping;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScaledViewKeepsTheContentUnderTheFinger) {
    ScrollView* view = makeView(Size(100, 400));
    view->setScale(2);
    // The view now covers (100..300, 100..300); 40 design units of finger
    // travel are 20 units of the view's own space.
    input().drag(1, Vec2(200, 200), Vec2(200, 240), 4);
    EXPECT_EQ(view->innerContainerPosition(), Vec2(0, -280));
}

TEST_F(ScrollViewTest, NothingLeaksAfterScrollingAndRemoval) {
    const std::size_t before = harness_.liveNow();
    {
        ScrollView* view = makeView(Size(100, 400));
        view->setBounceEnabled(true);
        addRow(view, Vec2(0, 350));
        input().drag(1, Vec2(150, 160), Vec2(150, 100), 3);
        view->scrollToBottom(0.5);
        harness_.stepFrames(3);
        view->removeFromParent(true);
    }
    harness_.stepFrames(1);
    EXPECT_EQ(harness_.liveNow(), before);
}

}  // namespace
