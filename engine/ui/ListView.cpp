/*
 * Stacks item widgets from the top of a scroll view's content and reports which one is pressed.
 * The list is held as weak references; pruneDetached matches them against the content and rebuilds
 * the plain pointer list that layout and lookups read. Changes to items, margin or view size end
 * in refreshLayout. Touches on widgets inside the content come through interceptChildTouch, which
 * tracks one touch at a time and fires the selection callback.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace eng::ui {

ListView::ListView() = default;

ListView::~ListView() = default;

ListView* ListView::create() {
    return makeObject<ListView>();
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(ScrollDirection::Vertical);
    return true;
}

void ListView::setItemMargin(float margin) {
    margin_ = margin;
    refreshLayout();
}

void ListView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    // Called from the base's set-up too, before the list exists as a list.
    if (innerContainer()) refreshLayout();
}

void ListView::pushBackItem(Widget* item) {
    if (!item) {
        Log::warn("ui", "list view: no item to add");
        return;
    }
    if (item->parent()) {
        Log::warn("ui", "list view: item \"" + item->name() + "\" already has a parent; not added");
        return;
    }
    // Stale entries go first: an item taken out earlier may still be listed, and once added back
    // its old entry would count again, listing it twice.
    pruneDetached();
    addChild(item);
    items_.emplace_back(WeakRef<Widget>(item));
    refreshLayout();
}

void ListView::removeItem(int index) {
    pruneDetached();
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
        Log::warn("ui", "list view: no item at index " + std::to_string(index) + " of " +
                            std::to_string(items_.size()));
        return;
    }
    // Pruning has just dropped dead entries, so this pointer is set and the index means the same
    // as in items(). The entry goes before the child, so exit hooks already see the shorter list.
    Widget* item = items_[static_cast<std::size_t>(index)].get();
    items_.erase(items_.begin() + index);
    ScrollView::removeChild(item, true);
    refreshLayout();
}

void ListView::removeAllItems() {
    pruneDetached();
    // Copied: each removal may run exit hooks that touch the list.
    std::vector<Widget*> doomed;
    for (const auto& item : items_) doomed.push_back(item.get());
    items_.clear();
    for (Widget* item : doomed) ScrollView::removeChild(item, true);
    refreshLayout();
}

void ListView::removeAllChildren() {
    items_.clear();
    ScrollView::removeAllChildren();
    refreshLayout();
}

// The reference is to a shared member that the next lookup or layout rebuilds; copy it before
// changing the list in a loop.
const std::vector<Widget*>& ListView::items() const {
    pruneDetached();
    return itemView_;
}

Widget* ListView::item(int index) const {
    const auto& all = items();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return nullptr;
    return all[static_cast<std::size_t>(index)];
}

int ListView::indexOf(const Widget* item) const {
    if (!item) return -1;
    const auto& all = items();
    auto it = std::find(all.begin(), all.end(), item);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

int ListView::selectedIndex() const {
    return indexOf(selectedItem_.get());
}

// Keeps an entry only while its widget is alive and a direct child of the content. Const because
// lookups call it too, hence the mutable vectors.
void ListView::pruneDetached() const {
    const Node* content = innerContainer();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [content](const WeakRef<Widget>& item) {
                                    return !item.get() || item.get()->parent() != content;
                                }),
                 items_.end());
    itemView_.clear();
    for (const auto& item : items_) itemView_.push_back(item.get());
}

void ListView::refreshLayout() {
    pruneDetached();
    float total = 0;
    float widest = 0;
    for (Widget* item : itemView_) {
        const Rect box = item->boundingBox();
        total += box.size.height;
        widest = std::max(widest, box.size.width);
    }
    // Margins lie only between items: three of height 40 with margin 5 give 120 + 10 = 130. The
    // empty check keeps the unsigned size() - 1 from wrapping.
    if (!itemView_.empty()) total += margin_ * static_cast<float>(itemView_.size() - 1);
    setInnerContainerSize(Size(widest, total));

    // Read back rather than taken from total, since the content may be taller than asked. At 200,
    // the three items above get their tops at 200, 155 and 110.
    float top = innerContainerSize().height;
    for (Widget* item : itemView_) {
        const Rect box = item->boundingBox();
        // Shifts by the bounding box's offset, so the anchor need not be known: a box with minX 10
        // and maxY 70 under top 200 moves by (-10, 130).
        item->setPosition(item->position() + Vec2(-box.minX(), top - box.maxY()));
        top -= box.size.height + margin_;
    }
}

// Climbs to the ancestor directly under the content. None if the climb runs out of parents or ends
// at a child that is not a list item.
Widget* ListView::itemContaining(Widget* widget) const {
    const Node* content = innerContainer();
    Node* node = widget;
    while (node && node->parent() != content) node = node->parent();
    auto* item = dynamic_cast<Widget*>(node);
    return indexOf(item) >= 0 ? item : nullptr;
}

void ListView::fireSelection(ListSelectionEvent event) {
    // The copy and the extra reference let the handler replace the callback or release the list
    // while it runs.
    auto callback = selectionCallback_;
    if (!callback) return;
    RefPtr<ListView> keep(this);
    Widget* item = selectedItem_.get();
    callback(this, event, item, indexOf(item));
}

void ListView::onExit() {
    ScrollView::onExit();
    selecting_ = false;
    selectionTouch_ = WeakRef<Touch>();
}

void ListView::interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) {
    ScrollView::interceptChildTouch(sender, phase, touch);
    switch (phase) {
        case TouchEventType::Began: {
            // A second finger is ignored while the tracked touch exists; if that touch object is
            // gone, a new press may take over.
            if (selecting_ && selectionTouch_.get()) return;
            Widget* item = itemContaining(sender);
            if (!item) return;
            selecting_ = true;
            selectionTouch_ = WeakRef<Touch>(touch);
            selectedItem_ = WeakRef<Widget>(item);
            fireSelection(ListSelectionEvent::Start);
            break;
        }
        case TouchEventType::Moved:
            break;
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            if (!selecting_ || (selectionTouch_.get() && selectionTouch_.get() != touch)) return;
            // State is reset before the callback, so the handler finds no selection in progress.
            // selectedItem_ stays for selectedIndex.
            selecting_ = false;
            selectionTouch_ = WeakRef<Touch>();
            fireSelection(ListSelectionEvent::End);
            break;
    }
}

}  // namespace eng::ui
