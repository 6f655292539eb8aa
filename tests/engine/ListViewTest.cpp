#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/ScrollInjection.h"

namespace {

using eng::Size;
using eng::Vec2;
using eng::ui::ListSelectionEvent;
using eng::ui::ListView;
using eng::ui::Widget;

eng::InputDispatcher& input() {
    return eng::InputDispatcher::instance();
}

Widget* makeItem(Size size, Vec2 anchor = Vec2(0, 0), float scale = 1, float rotation = 0) {
    Widget* item = Widget::create();
    item->setContentSize(size);
    item->setAnchor(anchor);
    item->setScale(scale);
    item->setRotation(rotation);
    return item;
}

class ListViewTest : public ::testing::Test {
protected:
    // A 200 x 300 list with its bottom-left corner at (100, 100).
    ListView* makeList(float margin) {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 300));
        list->setItemMargin(margin);
        list->setPosition(Vec2(100, 100));
        scene_->addChild(list);
        return list;
    }

    eng::testing::Harness harness_;
    eng::Scene* scene_ = harness_.pushEmptyScene();
};

TEST_F(ListViewTest, StacksItemsFromTheTopMarginApartWithLeftEdgesAtZero) {
    struct Case {
        const char* name;
        Widget* item;
        float top;  // expected top edge in the content
        float height;
    };
    ListView* list = makeList(10);
    // Anchors, scales and turns all count: the item's box is what is stacked.
    const Case cases[] = {
        {"plain", makeItem(Size(100, 50)), 300, 50},
        {"centred and doubled", makeItem(Size(80, 40), Vec2(0.5f, 0.5f), 2), 240, 80},
        {"turned a quarter", makeItem(Size(60, 30), Vec2(1, 1), 1, 90), 150, 60},
    };
    for (const Case& c : cases) list->pushBackItem(c.item);
    // 190 of stacked height plus two margins: less than the view, so the
    // content keeps the view's size and the stack starts at its top.
    EXPECT_EQ(list->innerContainerSize(), Size(200, 300));
    for (const Case& c : cases) {
        const eng::Rect box = c.item->boundingBox();
        EXPECT_NEAR(box.minX(), 0, 1e-3) << c.name;
        EXPECT_NEAR(box.maxY(), c.top, 1e-3) << c.name;
        EXPECT_NEAR(box.size.height, c.height, 1e-3) << c.name;
    }

    // A tall item grows the content; the whole stack moves up with its top.
    Widget* tall = makeItem(Size(100, 200));
    list->pushBackItem(tall);
    EXPECT_EQ(list->innerContainerSize(), Size(200, 420));
    EXPECT_NEAR(cases[0].item->boundingBox().maxY(), 420, 1e-3);
    EXPECT_NEAR(tall->boundingBox().minY(), 0, 1e-3);
    // The list shows its first items.
    EXPECT_EQ(list->innerContainerPosition(), Vec2(0, -120));
}

TEST_F(ListViewTest, RemovingItemsRestacksTheRest) {
    ListView* list = makeList(5);
    std::vector<Widget*> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(makeItem(Size(200, 100)));
        rows.back()->setName("row" + std::to_string(i));
        list->pushBackItem(rows.back());
    }
    EXPECT_EQ(list->innerContainerSize(), Size(200, 415));

    list->removeItem(1);
    ASSERT_EQ(list->itemCount(), 3u);
    EXPECT_EQ(list->item(1), rows[2]);
    EXPECT_EQ(list->indexOf(rows[3]), 2);
    EXPECT_EQ(list->innerContainerSize(), Size(200, 310));
    EXPECT_NEAR(rows[2]->boundingBox().maxY(), 310 - 105, 1e-3);

    {
        eng::LogCapture log;
        list->removeItem(3);
        list->removeItem(-1);
        EXPECT_TRUE(log.contains("no item at index 3 of 3"));
        EXPECT_TRUE(log.contains("no item at index -1"));
    }
    EXPECT_EQ(list->itemCount(), 3u);

    // An item taken out by other means is no longer an item.
    rows[0]->removeFromParent();
    EXPECT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->indexOf(rows[0]), -1);
    list->refreshLayout();
    EXPECT_NEAR(rows[2]->boundingBox().maxY(), 300, 1e-3);

    list->removeAllItems();
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(list->childCount(), 0u);
    EXPECT_EQ(list->innerContainerSize(), Size(200, 300));

    list->pushBackItem(makeItem(Size(10, 10)));
    list->removeAllChildren();
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(list->item(0), nullptr);
}

TEST_F(ListViewTest, RefusesNoneAndItemsThatHaveAParent) {
    ListView* list = makeList(0);
    Widget* owned = makeItem(Size(10, 10));
    scene_->addChild(owned);
    eng::LogCapture log;
    list->pushBackItem(nullptr);
    list->pushBackItem(owned);
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(owned->parent(), scene_);
    EXPECT_TRUE(log.contains("no item to add"));
    EXPECT_TRUE(log.contains("already has a parent"));
}

// A list of eight 200 x 50 rows, 10 apart: 470 high in a 300 high view.
// At rest on its top, row k spans design y (350 - 60k .. 400 - 60k).
class ListTouchTest : public ListViewTest {
protected:
    void SetUp() override {
        list_ = makeList(10);
        for (int i = 0; i < 8; ++i) {
            Widget* row = makeItem(Size(200, 50));
            row->setName("row" + std::to_string(i));
            // Row 1 is an empty holder of a touchable button, as the
            // language list builds its rows; the others take touches.
            row->setTouchEnabled(i != 1);
            row->setClickCallback([this, i](Widget*) { clicks_.push_back("row" + std::to_string(i)); });
            list_->pushBackItem(row);
        }
        button_ = makeItem(Size(50, 30));
        button_->setPosition(Vec2(75, 10));
        button_->setTouchEnabled(true);
        button_->setClickCallback([this](Widget*) { clicks_.push_back("button"); });
        list_->item(1)->addChild(button_);
        list_->setSelectionCallback(
            [this](ListView* list, ListSelectionEvent event, Widget* item, int index) {
                EXPECT_EQ(list, list_);
                selections_.push_back({event, item ? item->name() : "none", index});
            });
    }

    struct Selection {
        ListSelectionEvent event;
        std::string item;
        int index;
        bool operator==(const Selection& o) const {
            return event == o.event && item == o.item && index == o.index;
        }
    };

    ListView* list_ = nullptr;
    Widget* button_ = nullptr;
    std::vector<std::string> clicks_;
    std::vector<Selection> selections_;
};

// The list rows of the widget touch table.
TEST_F(ListTouchTest, SelectionEventsAndTheDragThatCancelsARowTap) {
    using E = ListSelectionEvent;
    struct Case {
        const char* name;
        Vec2 press;
        std::vector<Vec2> moves;  // offsets from the press point
        std::vector<std::string> clicks;
        std::vector<Selection> selections;
        float contentY;  // where the content is after the gesture
    };
    const Case cases[] = {
        {"tap a row", {200, 375}, {}, {"row0"}, {{E::Start, "row0", 0}, {E::End, "row0", 0}}, -170},
        {"tap a button inside a row",
         {200, 325},
         {},
         {"button"},
         {{E::Start, "row1", 1}, {E::End, "row1", 1}},
         -170},
        {"small wobble still taps",
         {200, 255},
         {{0, 4}, {0, -4}},
         {"row2"},
         {{E::Start, "row2", 2}, {E::End, "row2", 2}},
         -170},
        {"a list drag cancels a row tap",
         {200, 255},
         {{0, 8}, {0, 30}, {0, 60}},
         {},
         {{E::Start, "row2", 2}, {E::End, "row2", 2}},
         -110},
        {"a drag that starts on a button cancels it too",
         {200, 325},
         {{0, 25}},
         {},
         {{E::Start, "row1", 1}, {E::End, "row1", 1}},
         -145},
        {"between rows: no item, no event", {200, 345}, {}, {}, {}, -170},
    };
    for (const Case& c : cases) {
        clicks_.clear();
        selections_.clear();
        list_->jumpToTop();
        input().touchDown(1, c.press);
        for (Vec2 m : c.moves) input().touchMove(1, c.press + m);
        input().touchUp(1, c.press + (c.moves.empty() ? Vec2() : c.moves.back()));
        EXPECT_EQ(clicks_, c.clicks) << c.name;
        EXPECT_EQ(selections_, c.selections) << c.name;
        EXPECT_EQ(list_->innerContainerPosition().y, c.contentY) << c.name;
        if (!c.selections.empty()) {
            EXPECT_EQ(list_->selectedIndex(), c.selections.back().index) << c.name;
        }
    }
}

TEST_F(ListTouchTest, SystemCancelEndsTheSelection) {
    input().touchDown(1, Vec2(200, 375));
    input().touchCancel(1);
    ASSERT_EQ(selections_.size(), 2u);
    EXPECT_EQ(selections_[1].event, ListSelectionEvent::End);
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(ListTouchTest, InjectedScrollBringsARowIntoViewWithoutTappingAnything) {
    // Row 7 is below the view (design y -70..-20).
    Widget* last = list_->item(7);
    EXPECT_FALSE(last->isTouchableAt(Vec2(200, 125)));
    list_->setClippingEnabled(true);
    ASSERT_TRUE(eng::ui::dragItemIntoView(list_, 7));
    // As far as the content goes, and no further, so nothing springs back.
    EXPECT_EQ(list_->innerContainerPosition(), Vec2(0, 0));
    EXPECT_FALSE(list_->isAutoScrolling());
    // The finger went down over row 2; the drag took its tap away.
    EXPECT_TRUE(clicks_.empty());
    input().tap(1, Vec2(200, 125));
    EXPECT_EQ(clicks_, std::vector<std::string>{"row7"});

    // Already in view: nothing is injected.
    selections_.clear();
    EXPECT_TRUE(eng::ui::dragItemIntoView(list_, 7));
    EXPECT_TRUE(selections_.empty());
    EXPECT_FALSE(eng::ui::dragItemIntoView(list_, 8));
}

TEST_F(ListTouchTest, InjectedDragShorterThanTheSlopStillScrollsByItsLength) {
    ASSERT_TRUE(eng::ui::dragScrollView(list_, Vec2(0, 5)));
    EXPECT_EQ(list_->innerContainerPosition(), Vec2(0, -165));
    EXPECT_TRUE(clicks_.empty());

    ASSERT_TRUE(eng::ui::dragScrollView(list_, Vec2(0, 100), 0, 7));
    EXPECT_EQ(list_->innerContainerPosition(), Vec2(0, -65));
}

TEST_F(ListTouchTest, InjectionRefusesAViewThatIsNotOnScreen) {
    eng::LogCapture log;
    list_->setVisible(false);
    EXPECT_FALSE(eng::ui::dragScrollView(list_, Vec2(0, 50)));
    EXPECT_FALSE(eng::ui::dragScrollView(nullptr, Vec2(0, 50)));
    EXPECT_TRUE(log.contains("is not on screen"));
    list_->setVisible(true);
    EXPECT_FALSE(eng::ui::dragIntoView(list_, scene_));
    EXPECT_TRUE(log.contains("not in the content"));
}

}  // namespace
