/*
 * Checks how a scrolling grid places its items, sizes its inner container and keeps its item list
 * in step with its children. The tests build a 100 by 100 view, add cards that get scaled down to
 * the cell width, and compare the resulting positions. Each add or remove lays the grid out again,
 * so positions can be read straight after the call. The mode comes from the public columns and
 * rows fields, which have to be set before the items go in.
 */
#include "core/HGridView.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/testing/Harness.h"

namespace {

using eng::Size;
using eng::Vec2;

class HGridViewTest : public ::testing::Test {
protected:
    HGridView* grid() {
        HGridView* view = HGridView::create();
        view->setContentSize(Size(100, 100));
        // The grids are not put into any scene, so the fixture holds a reference to keep them
        // alive while the harness steps frames.
        held.push_back(view);
        return view;
    }
    // A unit card 100 wide, so adding scales it to half for 50-wide cells.
    eng::Node* card() {
        eng::Node* node = eng::Node::create();
        node->setContentSize(Size(100, 120));
        return node;
    }
    std::vector<eng::Node*> fill(HGridView* view, int n) {
        std::vector<eng::Node*> nodes;
        for (int i = 0; i < n; ++i) {
            nodes.push_back(card());
            // The index equals the current count for an empty view, so each card goes to the back
            // and nodes[k] is item k.
            view->addItem(nodes.back(), i);
        }
        return nodes;
    }

    eng::testing::Harness harness;
    // Declared after the harness and so destroyed before it, which lets the grids go while the
    // harness still exists.
    std::vector<eng::RefPtr<HGridView>> held;
};

TEST_F(HGridViewTest, StartsWithThreeColumnsOfFiftyCellsFiveApart) {
    HGridView* view = grid();
    EXPECT_EQ(view->columns, 3);
    EXPECT_EQ(view->rows, 0);
    EXPECT_EQ(view->cellSize, Size(50, 50));
    EXPECT_EQ(view->spacingX, 5);
    EXPECT_EQ(view->spacingY, 5);
    EXPECT_TRUE(view->getItems().empty());
}

struct LayoutCase {
    const char* name;
    int columns, rows, items;
    Size inner;
    // Where item k ends up, and the anchor axis the layout pins.
    int k;
    Vec2 position;
    Vec2 anchor;
};

class HGridViewLayoutTest : public HGridViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HGridViewLayoutTest, PlacesItemsOnTheGrid) {
    const LayoutCase c = GetParam();
    HGridView* view = grid();
    view->columns = c.columns;
    view->rows = c.rows;
    const std::vector<eng::Node*> nodes = fill(view, c.items);

    // A cell takes 55 with its spacing, the last one included. Seven items in three columns need
    // three rows, so 3 * 55 = 165 both ways. One item needs only 55 in height, so the view's 100
    // is used instead.
    EXPECT_EQ(view->innerContainerSize(), c.inner);
    eng::Node* item = nodes[static_cast<std::size_t>(c.k)];
    // With columns, y is the inner height less 55 per row: item 6 is in row 2, so 165 - 110 = 55.
    // With rows, x counts back from the right edge: item 3 of two rows is in column 1, so 165 - 55
    // = 110.
    EXPECT_EQ(item->position(), c.position);
    EXPECT_EQ(item->anchor(), c.anchor);
    EXPECT_EQ(item->parent(), view->innerContainer());
    // The scale comes from the width, 50 / 100. The card's height of 120 would have given a
    // smaller factor.
    EXPECT_FLOAT_EQ(item->scale(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HGridViewLayoutTest,
    ::testing::Values(
        // Rows from the top: item 6 of 7 starts the third row.
        LayoutCase{"ThreeColumnsSevenItems", 3, 0, 7, Size(165, 165), 6, Vec2(0, 55), Vec2(0.5f, 1)},
        LayoutCase{"ThreeColumnsFirstItemAtTheTop", 3, 0, 7, Size(165, 165), 0, Vec2(0, 165), Vec2(0.5f, 1)},
        LayoutCase{"ThreeColumnsSecondColumn", 3, 0, 7, Size(165, 165), 4, Vec2(55, 110), Vec2(0.5f, 1)},
        // A sideways strip fills from the right: item 0 right-aligned at the edge.
        LayoutCase{"OneRowFromTheRight", 0, 1, 4, Size(220, 100), 0, Vec2(220, 0), Vec2(1, 0.5f)},
        LayoutCase{"OneRowLastItem", 0, 1, 4, Size(220, 100), 3, Vec2(55, 0), Vec2(1, 0.5f)},
        // Two rows: down the column first, then the next column to the left.
        LayoutCase{"TwoRowsSecondColumn", 0, 2, 5, Size(165, 110), 3, Vec2(110, 55), Vec2(1, 0.5f)},
        // Fewer items than the view holds: the inner container is the view.
        LayoutCase{"SmallerThanTheView", 3, 0, 1, Size(165, 100), 0, Vec2(0, 100), Vec2(0.5f, 1)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(HGridViewTest, AddingAtAnIndexInsertsThere) {
    HGridView* view = grid();
    eng::Node* a = card();
    eng::Node* b = card();
    eng::Node* c = card();
    eng::Node* d = card();
    // The list grows as a, then b a, then c b a, then c b a d. Indexes out of range are moved to
    // the nearest end and not refused.
    view->addItem(a, 0);
    view->addItem(b, 0);
    view->addItem(c, -4);  // negative: the front
    view->addItem(d, 99);  // beyond the count: the back
    const auto& items = view->getItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].get(), c);
    EXPECT_EQ(items[1].get(), b);
    EXPECT_EQ(items[2].get(), a);
    EXPECT_EQ(items[3].get(), d);
    EXPECT_EQ(c->position(), Vec2(0, 110));
    // Four items in three columns make two rows, 110 high, and item 3 starts the second row at 110
    // - 55.
    EXPECT_EQ(d->position(), Vec2(0, 55));
}

TEST_F(HGridViewTest, RemovingAnItemClosesTheGap) {
    HGridView* view = grid();
    const std::vector<eng::Node*> nodes = fill(view, 4);
    eng::WeakRef<eng::Node> removed(nodes[1]);

    view->removeItem(1);
    // The release of the removed card is checked only after a frame has passed.
    harness.stepFrames(1);

    EXPECT_TRUE(removed.expired());
    ASSERT_EQ(view->getItems().size(), 3u);
    // The old item 2 is now item 1, in the second column. Three items fit in one row of 55, so the
    // inner height is the view's 100 and the top row sits there.
    EXPECT_EQ(nodes[2]->position(), Vec2(55, 100));
    EXPECT_EQ(view->childCount(), 3u);

    eng::LogCapture log;
    view->removeItem(3);
    // Valid indexes are now 0 to 2. Both calls change nothing, unlike addItem, which moves a bad
    // index into range.
    view->removeItem(-1);
    EXPECT_EQ(view->getItems().size(), 3u);
    EXPECT_TRUE(log.contains("no item at index 3"));
}

TEST_F(HGridViewTest, RemovingAllChildrenEmptiesTheListToo) {
    HGridView* view = grid();
    fill(view, 5);
    // The item list holds its own entries besides the child nodes. If it were not emptied as well,
    // the next card would be laid out behind items that are gone.
    view->removeAllChildren();
    EXPECT_TRUE(view->getItems().empty());
    EXPECT_EQ(view->childCount(), 0u);
    eng::Node* next = card();
    view->addItem(next, 0);
    EXPECT_EQ(next->position(), Vec2(0, 100));
}

TEST_F(HGridViewTest, WithNeitherColumnsNorRowsItemsStayWhereTheyAre) {
    HGridView* view = grid();
    view->columns = 0;
    view->rows = 0;
    eng::Node* node = card();
    node->setPosition(7, 9);
    eng::LogCapture log;
    view->addItem(node, 0);
    EXPECT_EQ(node->position(), Vec2(7, 9));
    // The item is still added to the list; only the layout is left undone, so the card keeps its
    // own position.
    EXPECT_EQ(view->getItems().size(), 1u);
    EXPECT_TRUE(log.contains("neither columns nor rows"));
}

}  // namespace
