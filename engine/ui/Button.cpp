/*
 * Builds a button from three sprites at one depth, of which refreshLook() leaves exactly one
 * visible. New pictures pass through layoutPictures(), which settles the size, fits the sprites,
 * centres the title and then refreshes the look; highlight and enabled changes go straight to the
 * refresh. The stored names, not the sprites, decide whether a look has a picture of its own. The
 * title label is made by the first title setter.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Picture.h"

namespace eng::ui {
namespace {

// Pictures under the title, the title under anything the game adds (badges,
// counters, icons), whatever z the game gives those from 0 up.
constexpr int kPictureZ = -2;
constexpr int kTitleZ = -1;

}  // namespace

Button::Button() = default;

Button* Button::create() {
    return makeObject<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       PictureSource source) {
    return makeObject<Button>(normal, pressed, disabled, source);
}

bool Button::init() {
    return init(std::string(), std::string(), std::string(), PictureSource::File);
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  PictureSource source) {
    if (!PictureWidget::init()) return false;
    // All three sprites must exist before loadPictures() below, which uses them without null
    // checks.
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    disabled_ = Sprite::create();
    addChild(normal_.get(), kPictureZ);
    addChild(pressed_.get(), kPictureZ);
    addChild(disabled_.get(), kPictureZ);
    setTouchEnabled(true);
    loadPictures(normal, pressed, disabled, source);
    return true;
}

void Button::loadPictures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          PictureSource source) {
    // The names are stored before layoutPictures(), because it ends in refreshLook(), and
    // shownPicture() chooses by name.
    normalName_ = normal;
    pressedName_ = pressed;
    disabledName_ = disabled;
    showPicture(normal_.get(), normal, source);
    showPicture(pressed_.get(), pressed, source);
    showPicture(disabled_.get(), disabled, source);
    layoutPictures();
}

void Button::loadNormalPicture(const std::string& name, PictureSource source) {
    normalName_ = name;
    showPicture(normal_.get(), name, source);
    layoutPictures();
}

void Button::loadPressedPicture(const std::string& name, PictureSource source) {
    pressedName_ = name;
    showPicture(pressed_.get(), name, source);
    layoutPictures();
}

void Button::loadDisabledPicture(const std::string& name, PictureSource source) {
    disabledName_ = name;
    showPicture(disabled_.get(), name, source);
    layoutPictures();
}

Button::Look Button::look() const {
    // Disabled outranks highlighted, so a button disabled while held down shows its disabled look
    // at once.
    if (!isEnabled()) return Look::Disabled;
    return isHighlighted() ? Look::Pressed : Look::Normal;
}

Sprite* Button::shownPicture() const {
    switch (look()) {
        case Look::Disabled:
            // A picture that was named but not found still counts here: its empty sprite is shown,
            // not the normal one. Only an empty name falls back.
            if (!disabledName_.empty()) return disabled_.get();
            break;
        case Look::Pressed:
            if (!pressedName_.empty()) return pressed_.get();
            break;
        case Look::Normal:
            break;
    }
    return normal_.get();
}

void Button::setTitleText(const std::string& text) {
    ensureTitle()->setString(text);
}

// Reading a title field does not create the label, so titleLabel() stays null until a setter has
// run.
std::string Button::titleText() const {
    return title_ ? title_->string() : std::string();
}

void Button::setTitleColor(Color3B color) {
    ensureTitle()->setColor(color);
}

Color3B Button::titleColor() const {
    return title_ ? title_->color() : Color3B(255, 255, 255);
}

void Button::setTitleFontName(const std::string& fontName) {
    ensureTitle()->setFontName(fontName);
}

std::string Button::titleFontName() const {
    return title_ ? title_->fontName() : std::string();
}

void Button::setTitleFontSize(float size) {
    ensureTitle()->setFontSize(size);
}

float Button::titleFontSize() const {
    return title_ ? title_->fontSize() : kDefaultTitleFontSize;
}

void Button::onHighlightChanged() {
    refreshLook();
}

void Button::onEnabledChanged() {
    refreshLook();
}

Label* Button::ensureTitle() {
    if (!title_) {
        title_ = Label::createWithSystemFont(std::string(), std::string(), kDefaultTitleFontSize);
        addChild(title_.get(), kTitleZ);
        const Size size = contentSize();
        // Centred here because layoutPictures() places the title only if it already exists, and it
        // may not run again.
        title_->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    return title_.get();
}

void Button::refreshLook() {
    Sprite* shown = shownPicture();
    normal_->setVisible(shown == normal_.get());
    pressed_->setVisible(shown == pressed_.get());
    disabled_->setVisible(shown == disabled_.get());
}

void Button::layoutPictures() {
    // The Widget:: prefix calls the base directly, past any override. While no size is fixed, a
    // normal picture of 120 x 40 makes the button 120 x 40 and puts the title at (60, 20).
    if (!isSizeFixed()) Widget::setContentSize(normal_->naturalSize());
    const Size size = contentSize();
    const bool nineSlice = isNineSliceEnabled();
    // All three are fitted to the same size, so the button keeps its extent when its look changes.
    fitPicture(normal_.get(), size, nineSlice);
    fitPicture(pressed_.get(), size, nineSlice);
    fitPicture(disabled_.get(), size, nineSlice);
    if (title_) title_->setPosition(Vec2(size.width / 2, size.height / 2));
    // A load can give a look its own picture or take it away, so the visible sprite is chosen
    // again.
    refreshLook();
}

}  // namespace eng::ui
