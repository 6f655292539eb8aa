/*
 * Adds a background, a label and text rules to the typing that TextInput provides. fitted() trims
 * text to the mode and length limit, showText() rebuilds the label from the stored fields, and
 * edited() turns typing notices into delegate calls. The label is output only: the text itself is
 * read from typedText(), so masking or a placeholder never alters it. Setters that affect the text
 * pass it through setText() again, while those that affect its appearance call showText().
 */
#include "engine/ui/EditBox.h"

#include "engine/Log.h"
#include "engine/ui/Picture.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "ui";

}  // namespace

EditBox::EditBox() = default;

// The keyboard goes back in ~TextInput.
EditBox::~EditBox() = default;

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
    if (!TextInput::init()) return false;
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
    // Needed although setBackgroundPicture() has already laid out once: that was before the size
    // was set, and the Widget:: call skips the override that would lay out again.
    layoutChildren();
    showText();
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
    std::string kept = fitted(text);
    // fitted() only removes characters, so equal byte counts mean nothing was dropped. With a
    // limit of 3, "abcde" is kept as "abc" and logged as 5 and 3.
    if (kept.size() != text.size()) {
        // Lengths only: the text may be a password.
        Log::info(kTag, "edit box: text of " + std::to_string(codePointCount(text)) + " characters kept as " +
                            std::to_string(codePointCount(kept)));
    }
    keepText(std::move(kept));
}

std::string EditBox::displayedText() const {
    const std::string& text = typedText();
    // Tested before password mode, so the placeholder stays readable in a password box.
    if (text.empty()) return placeholder_;
    if (!password_) return text;
    std::string masked;
    const std::size_t count = codePointCount(text);
    for (std::size_t i = 0; i < count; ++i) masked += kPasswordMask;
    return masked;
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    showText();
}

void EditBox::setFontSize(float size) {
    // A rejected size leaves the old one and the label as they were.
    if (!acceptsFontSize(size, "edit box: font size")) return;
    fontSize_ = size;
    showText();
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    showText();
}

void EditBox::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    showText();
}

void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    showText();
}

void EditBox::setPlaceholderFontSize(float size) {
    if (!acceptsFontSize(size, "edit box: placeholder font size")) return;
    placeholderFontSize_ = size;
    showText();
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    showText();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    // Applies the new limit to the present text at once. Raising the limit does not bring back
    // characters cut earlier.
    setText(typedText());
}

void EditBox::setInputMode(InputMode mode) {
    inputMode_ = mode;
    // Switching to SingleLine strips line breaks already in the text; switching back does not
    // restore them.
    setText(typedText());
}

void EditBox::setPasswordMode(bool on) {
    password_ = on;
    showText();
}

void EditBox::beginEditing() {
    beginTyping();
}

void EditBox::endEditing() {
    endTyping();
}

void EditBox::pressReturn() {
    if (!isTyping()) return;
    // Delegate code may release the box, so this reference holds it until the last call returns.
    RefPtr<EditBox> keep(this);
    endTyping();
    // Read after editing has ended, so a delegate cleared or replaced meanwhile is respected.
    if (delegate_) delegate_->returnPressed(this);
}

void EditBox::edited(Edit what) {
    if (!delegate_) return;
    switch (what) {
        case Edit::Began:
            delegate_->editingDidBegin(this);
            return;
        case Edit::Inserted:
        case Edit::Deleted:
            delegate_->textChanged(this, text());
            return;
        case Edit::Ended:
            delegate_->editingDidEnd(this);
            return;
    }
}

std::string EditBox::fitted(const std::string& text) const {
    std::string out;
    if (isSingleLine()) {
        out.reserve(text.size());
        for (char c : text) {
            // Filtering by byte cannot split a UTF-8 character, since its multi-byte sequences
            // contain no ASCII bytes.
            if (c != '\n' && c != '\r') out += c;
        }
    } else {
        out = text;
    }
    // Cut after the line breaks are gone, so they use up none of the limit: "a\nbc" with a limit
    // of 3 gives "abc", where cutting first would leave "ab".
    if (maxLength_ > 0) out = firstCodePoints(out, static_cast<std::size_t>(maxLength_));
    return out;
}

void EditBox::showText() {
    if (!label_) return;
    const bool placeholder = isShowingPlaceholder();
    label_->setString(displayedText());
    // One label serves both text and placeholder, so font, size and colour are set every time;
    // otherwise the first typed character would keep the placeholder's style.
    label_->setFontName(placeholder ? placeholderFontName_ : fontName_);
    label_->setFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(placeholder ? placeholderColor_ : fontColor_);
}

void EditBox::layoutChildren() {
    const Size size = contentSize();
    fitPicture(background_.get(), size, true);
    // With the label's anchor at its left middle, this starts the text at the left edge, centred
    // vertically.
    if (label_) label_->setPosition(Vec2(0, size.height / 2));
}

}  // namespace eng::ui
