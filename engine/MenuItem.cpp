/*
 * Keeps the press state and callback of a menu item, and shows that state on a text item through
 * scale and colour. Changes to the enabled or selected flag are stored first and then passed to
 * the virtual refreshLook(), which derives the look from the flags, so a subclass only has to draw
 * the current state.
 */
#include "engine/MenuItem.h"

namespace eng {

MenuItem::MenuItem() = default;

MenuItem* MenuItem::create(Callback callback) {
    return makeObject<MenuItem>(std::move(callback));
}

bool MenuItem::init() {
    return init(Callback());
}

bool MenuItem::init(Callback callback) {
    if (!Node::init()) return false;
    callback_ = std::move(callback);
    return true;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Enabling the item again does not bring the selected look back; that takes a new select().
    if (!enabled_) selected_ = false;
    refreshLook();
}

void MenuItem::select() {
    if (!enabled_ || selected_) return;
    selected_ = true;
    refreshLook();
}

void MenuItem::unselect() {
    if (!selected_) return;
    selected_ = false;
    refreshLook();
}

void MenuItem::activate() {
    if (enabled_) runCallback();
}

bool MenuItem::hitTest(Vec2 worldPoint) const {
    const Size size = contentSize();
    // Edges count as inside, so without the size check an empty box would still be hit at a single
    // point.
    return size.width > 0 && size.height > 0 && containsWorldPoint(worldPoint);
}

void MenuItem::runCallback() {
    // Held and copied: the callback may remove the item, or replace itself.
    RefPtr<MenuItem> keep(this);
    auto callback = callback_;
    if (callback) callback(this);
}

MenuItemLabel::MenuItemLabel() = default;

MenuItemLabel* MenuItemLabel::create(Label* label, Callback callback) {
    return makeObject<MenuItemLabel>(label, std::move(callback));
}

bool MenuItemLabel::init(Label* label, Callback callback) {
    if (!label || !MenuItem::init(std::move(callback))) return false;
    label_ = label;
    // The colour the label has now becomes the enabled colour; refreshLook() puts it back over a
    // colour set on the label later.
    labelColor_ = label->color();
    label->setAnchor(Vec2(0.5f, 0.5f));
    addChild(label);
    setAnchor(Vec2(0.5f, 0.5f));
    fitToLabel();
    return true;
}

void MenuItemLabel::setString(const std::string& text) {
    label_->setString(text);
    fitToLabel();
}

void MenuItemLabel::setScale(float scale) {
    restingScale_ = scale;
    // Setting 2 while pressed gives the node 2 * 1.2 = 2.4, and the release returns it to 2.
    MenuItem::setScale(grown_ ? scale * kPressedScale : scale);
}

void MenuItemLabel::refreshLook() {
    if (!label_) return;
    const bool grow = isSelected();
    if (grow != grown_) {
        grown_ = grow;
        MenuItem::setScale(grow ? restingScale_ * kPressedScale : restingScale_);
    }
    label_->setColor(isEnabled() ? labelColor_ : disabledColor_);
}

void MenuItemLabel::fitToLabel() {
    const Size size = label_->contentSize();
    setContentSize(size);
    label_->setPosition(Vec2(size.width / 2, size.height / 2));
}

}  // namespace eng
