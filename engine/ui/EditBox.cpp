#include "engine/ui/EditBox.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextInput.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "ui";

bool usableFontSize(float size) {
    return std::isfinite(size) && size > 0;
}

}  // namespace

EditBox::EditBox() = default;

EditBox::~EditBox() {
    giveBackKeyboard(this);
}

EditBox* EditBox::create() {
    return makeObject<EditBox>();
}

EditBox* EditBox::create(Size size, const std::string& background, PictureSource source) {
    return makeObject<EditBox>(size, background, source);
}

bool EditBox::init() {
    return init(Size(), std::string(), PictureSource::File);
}

bool EditBox::init(Size size, const std::string& background, PictureSource source) {
    if (!Widget::init()) return false;
    background_ = Sprite::create();
    addChild(background_.get(), -2);
    label_ = Label::createWithSystemFont(std::string(), fontName_, fontSize_);
    if (!label_) return false;
    // The text starts at the box's left edge, as a keyboard caret would.
    label_->setAnchor(Vec2(0, 0.5f));
    addChild(label_.get(), -1);
    setTouchEnabled(true);
    setBackgroundPicture(background, source);
    Widget::setContentSize(size);
    layoutChildren();
    refreshLabel();
    return true;
}

void EditBox::setContentSize(Size size) {
    Widget::setContentSize(size);
    layoutChildren();
}

void EditBox::setBackgroundPicture(const std::string& name, PictureSource source) {
    backgroundName_ = name;
    showPicture(background_.get(), name, source);
    layoutChildren();
}

void EditBox::setText(const std::string& text) {
    const std::string kept = cleaned(text);
    if (kept.size() != text.size()) {
        // Lengths only: the text may be a password.
        Log::info(kTag, "edit box: text of " + std::to_string(codePointCount(text)) + " characters kept as " +
                            std::to_string(codePointCount(kept)));
    }
    text_ = kept;
    refreshLabel();
}

std::string EditBox::displayedText() const {
    if (text_.empty()) return placeholder_;
    if (!password_) return text_;
    std::string masked;
    const std::size_t count = codePointCount(text_);
    for (std::size_t i = 0; i < count; ++i) masked += kPasswordMask;
    return masked;
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    refreshLabel();
}

void EditBox::setFontSize(float size) {
    if (!usableFontSize(size)) {
        Log::warn(kTag, "edit box: font size " + std::to_string(size) + " refused");
        return;
    }
    fontSize_ = size;
    refreshLabel();
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    if (!usableFontSize(size)) {
        Log::warn(kTag, "edit box: placeholder font size " + std::to_string(size) + " refused");
        return;
    }
    placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    setText(text_);
}

void EditBox::setInputMode(InputMode mode) {
    inputMode_ = mode;
    setText(text_);
}

void EditBox::setPasswordMode(bool on) {
    password_ = on;
    refreshLabel();
}

void EditBox::beginEditing() {
    if (editing_ || !isEnabled()) return;
    RefPtr<EditBox> keep(this);
    takeKeyboard(this, [this] { endEditing(); });
    editing_ = true;
    if (delegate_) delegate_->editingDidBegin(this);
}

void EditBox::endEditing() {
    if (!editing_) return;
    RefPtr<EditBox> keep(this);
    editing_ = false;
    giveBackKeyboard(this);
    if (delegate_) delegate_->editingDidEnd(this);
}

bool EditBox::insertText(const std::string& typed) {
    if (!editing_ || typed.empty()) return false;
    const std::string next = cleaned(text_ + typed);
    if (next == text_) return false;
    text_ = next;
    refreshLabel();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->textChanged(this, text_);
    return true;
}

bool EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return false;
    text_ = withoutLastCodePoint(text_);
    refreshLabel();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->textChanged(this, text_);
    return true;
}

void EditBox::pressReturn() {
    if (!editing_) return;
    RefPtr<EditBox> keep(this);
    endEditing();
    if (delegate_) delegate_->returnPressed(this);
}

void EditBox::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    // Ended fires only for a release over the box; a slide off it opens
    // nothing.
    if (isTouchableAt(touchEndedPosition())) beginEditing();
}

void EditBox::onEnabledChanged() {
    if (!isEnabled()) endEditing();
}

void EditBox::onExit() {
    Widget::onExit();
    endEditing();
}

std::string EditBox::cleaned(const std::string& text) const {
    std::string out;
    if (isSingleLine()) {
        out.reserve(text.size());
        for (char c : text) {
            if (c != '\n' && c != '\r') out += c;
        }
    } else {
        out = text;
    }
    if (maxLength_ > 0) out = firstCodePoints(out, static_cast<std::size_t>(maxLength_));
    return out;
}

void EditBox::refreshLabel() {
    if (!label_) return;
    const bool placeholder = isShowingPlaceholder();
    label_->setString(displayedText());
    label_->setFontName(placeholder ? placeholderFontName_ : fontName_);
    label_->setFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(placeholder ? placeholderColor_ : fontColor_);
}

void EditBox::layoutChildren() {
    const Size size = contentSize();
    fitPicture(background_.get(), size, true);
    if (label_) label_->setPosition(Vec2(0, size.height / 2));
}

}  // namespace eng::ui
