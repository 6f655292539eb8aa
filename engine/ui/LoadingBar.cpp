/*
 * Holds one picture sprite and a percent, and derives the visible part from them on request.
 * Loading a picture sets the widget's size; percent and direction are only stored, and filledRect
 * combines them with the current size at each call.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/Picture.h"

namespace eng::ui {

LoadingBar::LoadingBar() = default;

LoadingBar* LoadingBar::create() {
    return makeObject<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& name, float percent, PictureSource source) {
    return makeObject<LoadingBar>(name, percent, source);
}

bool LoadingBar::init() {
    return init(std::string(), 0, PictureSource::File);
}

bool LoadingBar::init(const std::string& name, float percent, PictureSource source) {
    if (!Widget::init()) return false;
    // The sprite must exist before loadPicture, which reads its natural size without a null check.
    picture_ = Sprite::create();
    addChild(picture_.get(), -1);
    loadPicture(name, source);
    setPercent(percent);
    return true;
}

void LoadingBar::loadPicture(const std::string& name, PictureSource source) {
    pictureName_ = name;
    showPicture(picture_.get(), name, source);
    const Size size = picture_->naturalSize();
    Widget::setContentSize(size);
    fitPicture(picture_.get(), size, false);
}

void LoadingBar::setPercent(float percent) {
    // Tested before the clamp, because NaN would pass through std::clamp unchanged.
    if (!std::isfinite(percent)) {
        Log::warn("ui", "loading bar: percent is not a finite number; reads as 0");
        percent = 0;
    }
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::setDirection(Direction direction) {
    direction_ = direction;
}

Rect LoadingBar::filledRect() const {
    const Size size = contentSize();
    // A bar 200 wide at 25 percent shows 50: x is 0 from the left, 150 from the right.
    const float width = size.width * percent_ / 100.0f;
    const float x = direction_ == Direction::FromLeft ? 0.0f : size.width - width;
    return Rect(x, 0, width, size.height);
}

}  // namespace eng::ui
