/*
 * Keeps an ordered list of nodes and lays them out as a grid inside a scroll view. Adding or
 * removing an item changes the list and the view's children together, then recomputes the inner
 * size and the positions from the list order. A change to the layout members therefore shows only
 * after the next such pass.
 */
#include "core/HGridView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace {

const char* const kTag = "grid view";

}  // namespace

HGridView* HGridView::create() {
    return eng::makeObject<HGridView>();
}

bool HGridView::init() {
    if (!eng::ui::ScrollView::init()) return false;
    cellSize = eng::Size(50, 50);
    spacingX = 5;
    spacingY = 5;
    columns = 3;
    rows = 0;
    items.clear();
    return true;
}

void HGridView::addItem(eng::Node* node, int index) {
    if (!node) return;
    const int count = static_cast<int>(items.size());
    const int at = std::min(std::max(index, 0), count);
    const float width = node->contentSize().width;
    // Scaled once, here: a node 100 wide in a 50-wide cell gets 0.5 and keeps it if cellSize
    // changes later. Zero width would divide by zero.
    if (width > 0) node->setScale(cellSize.width / width);
    items.insert(items.begin() + at, eng::RefPtr<eng::Node>(node));
    ScrollView::addChild(node);
    _updatePositions();
}

void HGridView::removeItem(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) {
        eng::Log::warn(kTag, "no item at index " + std::to_string(index) + " to remove");
        return;
    }
    // This extra reference keeps the node alive between leaving the list and leaving the view.
    const eng::RefPtr<eng::Node> node = items[static_cast<std::size_t>(index)];
    items.erase(items.begin() + index);
    ScrollView::removeChild(node.get(), true);
    _updatePositions();
}

void HGridView::removeAllChildren() {
    ScrollView::removeAllChildren();
    items.clear();
}

void HGridView::_updatePositions() {
    const int n = static_cast<int>(items.size());
    const float stepX = cellSize.width + spacingX;
    const float stepY = cellSize.height + spacingY;
    if (columns > 0) {
        // Rounds up so a part-filled row counts: 7 items in 3 columns need 3 rows.
        const int r = (n + columns - 1) / columns;
        setInnerContainerSize(eng::Size(static_cast<float>(columns) * stepX, static_cast<float>(r) * stepY));
        const float innerHeight = innerContainerSize().height;
        for (int k = 0; k < n; ++k) {
            eng::Node* item = items[static_cast<std::size_t>(k)].get();
            const float i = static_cast<float>(k % columns);
            const float d = static_cast<float>(k / columns);
            // y is measured down from the top, so the item hangs by its top edge. With 3 columns
            // and steps of 55, item 4 lands at x 55, 55 below the top.
            item->setAnchor(eng::Vec2(item->anchor().x, 1));
            item->setPosition(std::ceil(i * stepX), std::ceil(innerHeight - d * stepY));
        }
        return;
    }
    if (rows <= 0) {
        // Neither a column nor a row count: there is no grid to lay out, so
        // the items stay where they are.
        eng::Log::warn(kTag, "neither columns nor rows are set; items are not laid out");
        return;
    }
    const int c = (n + rows - 1) / rows;
    setInnerContainerSize(eng::Size(static_cast<float>(c) * stepX, static_cast<float>(rows) * stepY));
    const float innerWidth = innerContainerSize().width;
    for (int k = 0; k < n; ++k) {
        eng::Node* item = items[static_cast<std::size_t>(k)].get();
        const float i = static_cast<float>(k % rows);
        const float e = static_cast<float>(k / rows);
        // Columns grow leftwards, so the right edge is the fixed one. With 2 rows and steps of 55,
        // item 3 sits 55 left of the right side at y 55.
        item->setAnchor(eng::Vec2(1, item->anchor().y));
        item->setPosition(std::ceil(innerWidth - e * stepX), std::ceil(i * stepY));
    }
}
