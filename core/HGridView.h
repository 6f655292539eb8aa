#pragma once
// A scroll view that lays its item nodes out on a regular grid: the wounded
// units and the healing queue of the hospital. With columns set it fills
// rows from the top, left to right; with columns 0 it fills columns from the
// right, bottom to top, `rows` high (a sideways strip).
//
// Items are scaled to the cell width when added; the layout members are set
// directly by the creator after create(), before the first item.

#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/ScrollView.h"

class HGridView : public eng::ui::ScrollView {
public:
    // Autoreleased; columns 3, rows 0, cells 50 x 50, spacing 5 x 5.
    static HGridView* create();
    bool init() override;

    // Inserts at index (negative: 0; beyond the count: at the end), scales
    // the node to the cell width, adds it to the view and lays out.
    void addItem(eng::Node* node, int index);
    // Takes the item out of the list and the view (with clean-up) and lays
    // out; an index with no item is logged and ignored.
    void removeItem(int index);
    // The view's own removal of its content, then the list is emptied.
    void removeAllChildren() override;
    void _updatePositions();

    const std::vector<eng::RefPtr<eng::Node>>& getItems() const { return items; }

    eng::Size cellSize{50, 50};
    float spacingX = 5;
    float spacingY = 5;
    int columns = 3;
    int rows = 0;

private:
    // Held as long as they are in the view; the view's children go with them.
    std::vector<eng::RefPtr<eng::Node>> items;
};
