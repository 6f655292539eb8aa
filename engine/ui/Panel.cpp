/*
 * A sized box with optional clipping, background colour and background picture. The picture is a
 * child sprite made on first use and reused for later names; changes of name, size or nine-slicing
 * refit it through layoutBackground.
 */
#include "engine/ui/Panel.h"

#include <limits>

#include "engine/ui/Picture.h"

namespace eng::ui {

Panel::Panel() = default;

Panel* Panel::create() {
    return makeObject<Panel>();
}

Panel* Panel::create(Size size) {
    return makeObject<Panel>(size);
}

bool Panel::init() {
    return init(Size());
}

bool Panel::init(Size size) {
    if (!Widget::init()) return false;
    setAnchor(Vec2(0, 0));
    // Calls the base directly; there is no background to fit yet.
    Widget::setContentSize(size);
    return true;
}

bool Panel::clipContainsWorldPoint(Vec2 worldPoint) const {
    return !clipping_ || containsWorldPoint(worldPoint);
}

void Panel::setBackgroundColor(Color4B color) {
    backgroundColor_ = color;
    hasBackgroundColor_ = true;
}

void Panel::setBackgroundPicture(const std::string& name, PictureSource source) {
    backgroundName_ = name;
    if (name.empty()) {
        // Detached from the panel before the reference is dropped; dropping it alone would leave
        // the sprite a child.
        if (background_) background_->removeFromParent();
        background_.reset();
        return;
    }
    if (!background_) {
        background_ = Sprite::create();
        // Under every child, whatever z the game gives them.
        addChild(background_.get(), std::numeric_limits<int>::min());
    }
    showPicture(background_.get(), name, source);
    layoutBackground();
}

void Panel::setBackgroundNineSliceEnabled(bool enabled) {
    // Kept even without a picture, and applied when one is set.
    backgroundNineSlice_ = enabled;
    layoutBackground();
}

void Panel::setContentSize(Size size) {
    Widget::setContentSize(size);
    layoutBackground();
}

void Panel::layoutBackground() {
    if (background_) fitPicture(background_.get(), contentSize(), backgroundNineSlice_);
}

}  // namespace eng::ui
