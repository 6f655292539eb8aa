/*
 * Cycles through a list of sub-items, showing one at a time and taking its size from it. Index
 * changes and additions go through show(), which keeps visibility, size and position in step,
 * while refreshLook() passes the toggle's own enabled and selected state down to the sub-item in
 * view.
 */
#include "engine/MenuItemToggle.h"

#include "engine/Log.h"

namespace eng {

MenuItemToggle::MenuItemToggle() = default;

MenuItemToggle* MenuItemToggle::create(Callback callback, const std::vector<MenuItem*>& items) {
    return makeObject<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(Callback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::init(std::move(callback))) return false;
    setAnchor(Vec2(0.5f, 0.5f));
    for (MenuItem* item : items) addSubItem(item);
    // Null entries and items that already have a parent are skipped, so a list that was not empty
    // can still end here.
    if (items_.empty()) {
        Log::warn("menu", "toggle item: no sub-items");
        return false;
    }
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    if (item->parent()) {
        Log::warn("menu", "toggle item: a sub-item that already has a parent was skipped");
        return;
    }
    items_.emplace_back(item);
    addChild(item);
    // Showing the current index again hides the newcomer, unless it is the first sub-item.
    show(index_);
}

MenuItem* MenuItemToggle::subItem(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(std::size_t index) {
    if (index >= items_.size()) {
        Log::warn("menu", "toggle item: index " + std::to_string(index) + " out of range (" +
                              std::to_string(items_.size()) + " sub-items)");
        return;
    }
    show(index);
}

void MenuItemToggle::activate() {
    // With three sub-items, index 2 advances to (2 + 1) % 3 = 0.
    if (!isEnabled() || items_.empty()) return;
    // Advanced first, so the callback reads the index the player chose.
    show((index_ + 1) % items_.size());
    runCallback();
}

void MenuItemToggle::refreshLook() {
    MenuItem* current = selectedItem();
    if (!current) return;
    // Enabled goes first because select() does nothing on a disabled item.
    current->setEnabled(isEnabled());
    if (isSelected()) {
        current->select();
    } else {
        current->unselect();
    }
}

void MenuItemToggle::show(std::size_t index) {
    // Done while index_ still names the old sub-item, so it does not keep its pressed look while
    // hidden.
    if (MenuItem* old = selectedItem()) old->unselect();
    index_ = index;
    MenuItem* current = selectedItem();
    if (!current) return;
    for (auto& item : items_) item->setVisible(item.get() == current);
    const Size size = current->contentSize();
    setContentSize(size);
    current->setPosition(Vec2(size.width / 2, size.height / 2));
    refreshLook();
}

}  // namespace eng
