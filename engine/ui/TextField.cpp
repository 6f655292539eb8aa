/*
 * Keeps a label in step with the text being edited. A change of text, colour, font or fixed size
 * ends in showText, which shows the typed text or, when that is empty, the placeholder, and then
 * refits the widget around the label. New text comes in through setString or the base's
 * insertText, and both cut it with fitted before keepText stores it. The label is made in init, so
 * the setters that reach it need a successful init first.
 */
#include "engine/ui/TextField.h"

namespace eng::ui {

TextField::TextField() = default;

// The keyboard goes back in ~TextInput.
TextField::~TextField() = default;

TextField* TextField::create() {
    return makeObject<TextField>();
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return makeObject<TextField>(placeholder, fontName, fontSize);
}

bool TextField::init() {
    return init(std::string(), std::string(), kDefaultFontSize);
}

bool TextField::init(const std::string& placeholder, const std::string& fontName, float fontSize) {
    if (!TextInput::init()) return false;
    // An unusable size does not fail the creation: the label gets size 20 instead, and a warning
    // is logged.
    label_ = Label::createWithSystemFont(
        std::string(), fontName, usableFontSizeOr(fontSize, kDefaultFontSize, "text field: font size"));
    if (!label_) return false;
    label_->setAnchor(Vec2(0.5f, 0.5f));
    addChild(label_.get(), -1);
    placeholder_ = placeholder;
    setTouchEnabled(true);
    showText();
    return true;
}

void TextField::setString(const std::string& text) {
    keepText(fitted(text));
}

void TextField::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    showText();
}

void TextField::setPlaceholderColor(Color4B color) {
    placeholderColor_ = color;
    showText();
}

void TextField::setTextColor(Color4B color) {
    textColor_ = color;
    showText();
}

void TextField::setFontName(const std::string& name) {
    label_->setFontName(name);
    // A new font changes the text's extent, so the box has to be fitted again.
    showText();
}

void TextField::setFontSize(float size) {
    if (!acceptsFontSize(size, "text field: font size")) return;
    label_->setFontSize(size);
    showText();
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    // Runs the kept text through the limit again. Switching on a limit of 3 turns "abcdef" into
    // "abc", and switching it off later does not bring "def" back.
    setString(typedText());
}

void TextField::setMaxLength(int length) {
    maxLength_ = length;
    setString(typedText());
}

// The label's dimensions do the work here: showText copies the label's size to the widget. The
// flag only answers isSizeFixed.
void TextField::setFixedSize(Size size) {
    sizeFixed_ = true;
    label_->setDimensions(size);
    showText();
}

void TextField::clearFixedSize() {
    sizeFixed_ = false;
    label_->setDimensions(Size());
    showText();
}

void TextField::setHorizontalAlignment(TextHAlign align) {
    label_->setHorizontalAlignment(align);
}

void TextField::setVerticalAlignment(TextVAlign align) {
    label_->setVerticalAlignment(align);
}

void TextField::attach() {
    beginTyping();
}

void TextField::detach() {
    endTyping();
}

std::string TextField::fitted(const std::string& text) const {
    // A limit of 0 or less means no limit. The test also keeps a negative length away from the
    // cast below, which would turn it into a huge count.
    if (!maxLengthEnabled_ || maxLength_ <= 0) return text;
    return firstCodePoints(text, static_cast<std::size_t>(maxLength_));
}

void TextField::showText() {
    const std::string& text = typedText();
    const bool placeholder = text.empty();
    label_->setString(placeholder ? placeholder_ : text);
    label_->setTextColor(placeholder ? placeholderColor_ : textColor_);
    // Comes last, because the label's extent depends on the string set above.
    fitWidgetToLabel(*this, *label_);
}

void TextField::edited(Edit what) {
    // Copied: the callback may replace itself.
    auto callback = eventCallback_;
    if (!callback) return;
    switch (what) {
        case Edit::Began:
            callback(this, EventType::Attached);
            return;
        case Edit::Inserted:
            callback(this, EventType::Inserted);
            return;
        case Edit::Deleted:
            callback(this, EventType::Deleted);
            return;
        case Edit::Ended:
            callback(this, EventType::Detached);
            return;
    }
}

}  // namespace eng::ui
