#include "engine/ui/TextField.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/ui/TextInput.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "ui";

bool usableFontSize(float size) {
    return std::isfinite(size) && size > 0;
}

}  // namespace

TextField::TextField() = default;

TextField::~TextField() {
    giveBackKeyboard(this);
}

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
    if (!Widget::init()) return false;
    if (!usableFontSize(fontSize)) {
        Log::warn(kTag,
                  "text field: font size " + std::to_string(fontSize) + " is not usable; using the default");
        fontSize = kDefaultFontSize;
    }
    label_ = Label::createWithSystemFont(std::string(), fontName, fontSize);
    if (!label_) return false;
    label_->setAnchor(Vec2(0.5f, 0.5f));
    addChild(label_.get(), -1);
    placeholder_ = placeholder;
    setTouchEnabled(true);
    refreshLabel();
    return true;
}

void TextField::setString(const std::string& text) {
    text_ = limited(text);
    refreshLabel();
}

void TextField::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void TextField::setPlaceholderColor(Color4B color) {
    placeholderColor_ = color;
    refreshLabel();
}

void TextField::setTextColor(Color4B color) {
    textColor_ = color;
    refreshLabel();
}

void TextField::setFontName(const std::string& name) {
    label_->setFontName(name);
    refreshLabel();
}

void TextField::setFontSize(float size) {
    if (!usableFontSize(size)) {
        Log::warn(kTag, "text field: font size " + std::to_string(size) + " refused");
        return;
    }
    label_->setFontSize(size);
    refreshLabel();
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    setString(text_);
}

void TextField::setMaxLength(int length) {
    maxLength_ = length;
    setString(text_);
}

void TextField::setFixedSize(Size size) {
    sizeFixed_ = true;
    label_->setDimensions(size);
    refreshLabel();
}

void TextField::clearFixedSize() {
    sizeFixed_ = false;
    label_->setDimensions(Size());
    refreshLabel();
}

void TextField::setHorizontalAlignment(TextHAlign align) {
    label_->setHorizontalAlignment(align);
}

void TextField::setVerticalAlignment(TextVAlign align) {
    label_->setVerticalAlignment(align);
}

void TextField::attach() {
    if (attached_ || !isEnabled()) return;
    takeKeyboard(this, [this] { detach(); });
    attached_ = true;
    fire(EventType::Attached);
}

void TextField::detach() {
    if (!attached_) return;
    attached_ = false;
    giveBackKeyboard(this);
    fire(EventType::Detached);
}

bool TextField::insertText(const std::string& typed) {
    if (!attached_ || typed.empty()) return false;
    const std::string next = limited(text_ + typed);
    if (next == text_) return false;
    text_ = next;
    refreshLabel();
    fire(EventType::Inserted);
    return true;
}

bool TextField::deleteBackward() {
    if (!attached_ || text_.empty()) return false;
    text_ = withoutLastCodePoint(text_);
    refreshLabel();
    fire(EventType::Deleted);
    return true;
}

void TextField::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    if (isTouchableAt(touchEndedPosition())) attach();
}

void TextField::onEnabledChanged() {
    if (!isEnabled()) detach();
}

void TextField::onExit() {
    Widget::onExit();
    detach();
}

std::string TextField::limited(const std::string& text) const {
    if (!maxLengthEnabled_ || maxLength_ <= 0) return text;
    return firstCodePoints(text, static_cast<std::size_t>(maxLength_));
}

void TextField::refreshLabel() {
    const bool placeholder = text_.empty();
    label_->setString(placeholder ? placeholder_ : text_);
    label_->setTextColor(placeholder ? placeholderColor_ : textColor_);
    const Size size = label_->contentSize();
    Widget::setContentSize(size);
    label_->setPosition(Vec2(size.width / 2, size.height / 2));
}

void TextField::fire(EventType type) {
    RefPtr<TextField> keep(this);
    auto callback = eventCallback_;
    if (callback) callback(this, type);
}

}  // namespace eng::ui
