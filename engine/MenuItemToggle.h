#pragma once
// An item that cycles through looks: sound on / off, a language switch. One
// sub-item shows at a time; a tap advances the index (wrapping) and then
// calls the callback, which reads the new index.

#include <cstddef>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Ref.h"

namespace eng {

class MenuItemToggle : public MenuItem {
public:
    MenuItemToggle();
    // Refused: a toggle needs its sub-items.
    bool init() override { return false; }
    // None without sub-items. Sub-items with a parent are refused (skipped,
    // with a log line).
    static MenuItemToggle* create(Callback callback, const std::vector<MenuItem*>& items);
    bool init(Callback callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    std::size_t subItemCount() const { return items_.size(); }
    MenuItem* subItem(std::size_t index) const;

    // An index out of range is refused with a log line. Fires nothing.
    void setSelectedIndex(std::size_t index);
    std::size_t selectedIndex() const { return index_; }
    MenuItem* selectedItem() const { return subItem(index_); }

    void activate() override;

protected:
    void refreshLook() override;

private:
    void show(std::size_t index);

    std::vector<RefPtr<MenuItem>> items_;
    std::size_t index_ = 0;
};

}  // namespace eng
