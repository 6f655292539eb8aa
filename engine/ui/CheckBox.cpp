/*
 * Draws a tickable box from five sprites, showing one box and at most one tick. shownBoxPicture()
 * and shownTickPicture() choose them from the enabled, highlighted and selected states, and
 * refreshLook() applies the choice. A release over the box flips selected_ first, then lets the
 * base class notify its listeners, then calls eventCallback_.
 */
#include "engine/ui/CheckBox.h"

#include "engine/ui/Picture.h"

namespace eng::ui {

CheckBox::CheckBox() = default;

CheckBox* CheckBox::create() {
    return makeObject<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& box, const std::string& boxPressed, const std::string& tick,
                           const std::string& boxDisabled, const std::string& tickDisabled,
                           PictureSource source) {
    return makeObject<CheckBox>(box, boxPressed, tick, boxDisabled, tickDisabled, source);
}

bool CheckBox::init() {
    return init(std::string(), std::string(), std::string(), std::string(), std::string(),
                PictureSource::File);
}

bool CheckBox::init(const std::string& box, const std::string& boxPressed, const std::string& tick,
                    const std::string& boxDisabled, const std::string& tickDisabled, PictureSource source) {
    if (!Widget::init()) return false;
    // loadPictures() below uses all five sprites without null checks, so they are made first.
    box_ = Sprite::create();
    boxPressed_ = Sprite::create();
    tick_ = Sprite::create();
    boxDisabled_ = Sprite::create();
    tickDisabled_ = Sprite::create();
    // Boxes under ticks, all under what the game adds.
    for (Sprite* s : {box_.get(), boxPressed_.get(), boxDisabled_.get()}) addChild(s, -2);
    for (Sprite* s : {tick_.get(), tickDisabled_.get()}) addChild(s, -1);
    setTouchEnabled(true);
    loadPictures(box, boxPressed, tick, boxDisabled, tickDisabled, source);
    return true;
}

void CheckBox::loadPictures(const std::string& box, const std::string& boxPressed, const std::string& tick,
                            const std::string& boxDisabled, const std::string& tickDisabled,
                            PictureSource source) {
    // Names are kept just for the looks that can fall back; the plain box and tick are the
    // fallbacks themselves.
    boxPressedName_ = boxPressed;
    boxDisabledName_ = boxDisabled;
    tickDisabledName_ = tickDisabled;
    showPicture(box_.get(), box, source);
    showPicture(boxPressed_.get(), boxPressed, source);
    showPicture(tick_.get(), tick, source);
    showPicture(boxDisabled_.get(), boxDisabled, source);
    showPicture(tickDisabled_.get(), tickDisabled, source);
    // The plain box alone sets the size. A 40 x 40 box with a 24 x 24 tick gives a 40 x 40 widget
    // with the tick centred on (20, 20), covering 8 to 32 on both axes.
    const Size size = box_->naturalSize();
    Widget::setContentSize(size);
    // Each picture at its own size, centred: a tick smaller than its box is
    // not stretched to it.
    for (Sprite* s : {box_.get(), boxPressed_.get(), tick_.get(), boxDisabled_.get(), tickDisabled_.get()}) {
        s->setAnchor(Vec2(0.5f, 0.5f));
        s->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    refreshLook();
}

Sprite* CheckBox::shownBoxPicture() const {
    // Tested before the highlight, so a disabled box never shows the pressed picture.
    if (!isEnabled()) return boxDisabledName_.empty() ? box_.get() : boxDisabled_.get();
    if (isHighlighted() && !boxPressedName_.empty()) return boxPressed_.get();
    return box_.get();
}

Sprite* CheckBox::shownTickPicture() const {
    // Null equals neither tick sprite in refreshLook(), which hides both.
    if (!selected_) return nullptr;
    if (!isEnabled() && !tickDisabledName_.empty()) return tickDisabled_.get();
    return tick_.get();
}

void CheckBox::setSelected(bool selected) {
    selected_ = selected;
    refreshLook();
}

void CheckBox::onTouchEnded(Touch* touch) {
    // Decided before the base fires Ended and the click: those listeners may
    // read the new state.
    const bool over = isTouchableAt(touch->location());
    if (over) {
        selected_ = !selected_;
        refreshLook();
    }
    // A listener run by the base call may drop the last other reference to this box; this one
    // keeps it alive until the callback below returns.
    RefPtr<CheckBox> keep(this);
    Widget::onTouchEnded(touch);
    // A release elsewhere still reaches the base class, but toggles nothing and fires no selection
    // event.
    if (!over) return;
    // Called through a copy, so a callback that replaces itself with setEventCallback() does not
    // destroy the function being run.
    auto callback = eventCallback_;
    // selected_ is read afresh, so if a listener called setSelected() during the base call, the
    // event reports that later state.
    if (callback) callback(this, selected_ ? EventType::Selected : EventType::Unselected);
}

void CheckBox::onHighlightChanged() {
    refreshLook();
}

void CheckBox::onEnabledChanged() {
    refreshLook();
}

void CheckBox::refreshLook() {
    Sprite* box = shownBoxPicture();
    Sprite* tick = shownTickPicture();
    for (Sprite* s : {box_.get(), boxPressed_.get(), boxDisabled_.get()}) s->setVisible(s == box);
    for (Sprite* s : {tick_.get(), tickDisabled_.get()}) s->setVisible(s == tick);
}

}  // namespace eng::ui
