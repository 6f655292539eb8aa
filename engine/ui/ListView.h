#pragma once
// A scroll view that keeps an ordered list of item widgets and stacks them
// from the top: item 0's top edge at the top of the content, each next item
// `itemMargin` below the one before, every item's left edge at x = 0 (its
// bounding box, so anchors, scales and turns all count). The content grows
// to hold them (never below the view). The stack is laid out at once on
// every change (add, remove, margin, view size), so the game can read the
// items' positions right after adding them; call refreshLayout after
// resizing an item.
//
// Selection events tell the game which row is being pressed: a touch that
// goes down on an item, or on any widget inside one, fires Start with that
// item and its index; the end of that touch fires End, whether it was a
// release or a cancel (a drag that turned into a scroll), so a row tinted on
// Start is always untinted again.

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

enum class ListSelectionEvent { Start, End };

class ListView : public ScrollView {
public:
    // `item` is the list's item the touch is on (none when it has left the
    // list meanwhile); `index` its index, or -1.
    using SelectionCallback =
        std::function<void(ListView* list, ListSelectionEvent event, Widget* item, int index)>;

    ListView();
    // Vertical, margin 0, otherwise as a scroll view.
    static ListView* create();
    bool init() override;

    void setItemMargin(float margin);
    float itemMargin() const { return margin_; }

    // Appends the item (a widget without a parent) and lays the list out.
    // None, or a widget that already has a parent, is refused with a log line.
    void pushBackItem(Widget* item);
    // Removes the item at the index with clean-up; an index out of range is
    // logged and ignored.
    void removeItem(int index);
    void removeAllItems();
    // The content and the item list together.
    void removeAllChildren() override;

    // Items in list order. An item taken out of the content by other means
    // (removeChild, removeFromParent) drops out of the list too.
    const std::vector<Widget*>& items() const;
    std::size_t itemCount() const { return items().size(); }
    // None when out of range.
    Widget* item(int index) const;
    // -1 when the widget is not an item of this list.
    int indexOf(const Widget* item) const;

    // Stacks the items again.
    void refreshLayout();

    void setSelectionCallback(SelectionCallback callback) { selectionCallback_ = std::move(callback); }
    // The item last pressed (by Start), -1 before any; it stays after End.
    int selectedIndex() const;
    Widget* selectedItem() const { return selectedItem_.get(); }

    void setContentSize(Size size) override;

protected:
    ~ListView() override;

    void interceptChildTouch(Widget* sender, TouchEventType phase, Touch* touch) override;
    // Like every widget, the list hears nothing more of a touch once it has
    // left the stage: a selection in progress is dropped without an End.
    void onExit() override;

private:
    // Drops items that are no longer in the content.
    void pruneDetached() const;
    Widget* itemContaining(Widget* widget) const;
    void fireSelection(ListSelectionEvent event);

    // Weak: the content holds the items; an item destroyed or moved out is
    // simply no longer one.
    mutable std::vector<WeakRef<Widget>> items_;
    mutable std::vector<Widget*> itemView_;
    float margin_ = 0;
    SelectionCallback selectionCallback_;
    WeakRef<Widget> selectedItem_;
    WeakRef<Touch> selectionTouch_;
    bool selecting_ = false;
};

}  // namespace eng::ui
