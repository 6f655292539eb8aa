/*
 * Shows a label as a widget: setters for the string, font and text area end in fitToLabel, which
 * fits the widget to the label again, while alignment and colour are passed straight on.
 */
#include "engine/ui/Text.h"

#include "engine/ui/TextInput.h"

namespace eng::ui {

Text::Text() = default;

Text* Text::create() {
    return makeObject<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return makeObject<Text>(text, fontName, fontSize);
}

bool Text::init() {
    return init(std::string(), std::string(), kDefaultFontSize);
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    // An unusable size is replaced by the default here, so creation can go on; setFontSize instead
    // ignores one and keeps the current size.
    label_ = Label::createWithSystemFont(text, fontName,
                                         usableFontSizeOr(fontSize, kDefaultFontSize, "text: font size"));
    // The other methods use label_ without checking it, so a text without a label must not pass
    // init.
    if (!label_) return false;
    label_->setAnchor(Vec2(0.5f, 0.5f));
    // The negative order keeps the label beneath children added at 0 or above.
    addChild(label_.get(), -1);
    fitToLabel();
    return true;
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    fitToLabel();
}

const std::string& Text::string() const {
    return label_->string();
}

void Text::setFontName(const std::string& fontName) {
    label_->setFontName(fontName);
    fitToLabel();
}

const std::string& Text::fontName() const {
    return label_->fontName();
}

void Text::setFontSize(float size) {
    // A rejected size changes nothing, so no refit is needed.
    if (!acceptsFontSize(size, "text: font size")) return;
    label_->setFontSize(size);
    fitToLabel();
}

float Text::fontSize() const {
    return label_->fontSize();
}

void Text::setTextAreaSize(Size size) {
    label_->setDimensions(size);
    fitToLabel();
}

Size Text::textAreaSize() const {
    return label_->dimensions();
}

void Text::setHorizontalAlignment(TextHAlign align) {
    label_->setHorizontalAlignment(align);
}

TextHAlign Text::horizontalAlignment() const {
    return label_->horizontalAlignment();
}

void Text::setVerticalAlignment(TextVAlign align) {
    label_->setVerticalAlignment(align);
}

TextVAlign Text::verticalAlignment() const {
    return label_->verticalAlignment();
}

void Text::setTextColor(Color4B color) {
    label_->setTextColor(color);
}

Color4B Text::textColor() const {
    return label_->textColor();
}

void Text::fitToLabel() {
    fitWidgetToLabel(*this, *label_);
}

}  // namespace eng::ui
