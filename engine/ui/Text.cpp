#include "engine/ui/Text.h"

#include <cmath>

#include "engine/Log.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "ui";

bool usableFontSize(float size) {
    return std::isfinite(size) && size > 0;
}

}  // namespace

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
    if (!usableFontSize(fontSize)) {
        Log::warn(kTag, "text: font size " + std::to_string(fontSize) + " is not usable; using the default");
        fontSize = kDefaultFontSize;
    }
    label_ = Label::createWithSystemFont(text, fontName, fontSize);
    if (!label_) return false;
    label_->setAnchor(Vec2(0.5f, 0.5f));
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
    if (!usableFontSize(size)) {
        Log::warn(kTag, "text: font size " + std::to_string(size) + " refused");
        return;
    }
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
    const Size size = label_->contentSize();
    Widget::setContentSize(size);
    label_->setPosition(Vec2(size.width / 2, size.height / 2));
}

}  // namespace eng::ui
