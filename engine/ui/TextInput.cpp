/*
 * Runs the editing shared by the text inputs, along with the keyboard they compete for and the
 * UTF-8 cutting they need. The keyboard is one process-wide record of an owner and a release
 * callback: beginTyping takes it, and endTyping or the destructor gives it back. An edit stores
 * and shows the new text through keepText before it calls edited, so a subclass reports a change
 * that is already visible.
 */
#include "engine/ui/TextInput.h"

#include <cmath>
#include <utility>

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/TextMetrics.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "ui";

struct Keyboard {
    WeakRef<Widget> owner;
    std::function<void()> release;
};

Keyboard& keyboard() {
    // Allocated once and never destroyed, so an input destroyed during program shutdown can still
    // give the keyboard back.
    static Keyboard* k = new Keyboard();
    return *k;
}

}  // namespace

std::size_t codePointCount(std::string_view text) {
    return decodeUtf8(text).size();
}

std::string firstCodePoints(std::string_view text, std::size_t count) {
    const auto points = decodeUtf8(text);
    if (points.size() <= count) return std::string(text);
    // Cuts at the byte where the first unwanted code point starts. With code points of 1, 2 and 1
    // bytes the offsets are 0, 1 and 3, so a count of 2 keeps 3 bytes.
    return std::string(text.substr(0, points[count].offset));
}

std::string withoutLastCodePoint(std::string_view text) {
    const auto points = decodeUtf8(text);
    if (points.empty()) return std::string();
    return std::string(text.substr(0, points.back().offset));
}

void takeKeyboard(Widget* owner, std::function<void()> release) {
    Keyboard& k = keyboard();
    Widget* previous = k.owner.get();
    if (previous && previous != owner) {
        // Moved out first: the release may ask who holds the keyboard.
        auto previousRelease = std::exchange(k.release, nullptr);
        // With the owner cleared, the giveBackKeyboard call inside the previous input's endTyping
        // finds no match and returns.
        k.owner = WeakRef<Widget>();
        if (previousRelease) previousRelease();
    }
    k.owner = WeakRef<Widget>(owner);
    k.release = std::move(release);
}

void giveBackKeyboard(Widget* owner) {
    Keyboard& k = keyboard();
    // An input that has already lost the keyboard must not clear the record of the one holding it
    // now.
    if (k.owner.get() != owner) return;
    k.owner = WeakRef<Widget>();
    k.release = nullptr;
}

Widget* keyboardOwner() {
    return keyboard().owner.get();
}

bool isUsableFontSize(float size) {
    return std::isfinite(size) && size > 0;
}

float usableFontSizeOr(float size, float fallback, const std::string& what) {
    if (isUsableFontSize(size)) return size;
    Log::warn(kTag, what + " " + std::to_string(size) + " is not usable; using the default");
    return fallback;
}

bool acceptsFontSize(float size, const std::string& what) {
    if (isUsableFontSize(size)) return true;
    Log::warn(kTag, what + " " + std::to_string(size) + " refused");
    return false;
}

void fitWidgetToLabel(Widget& widget, Label& label) {
    const Size size = label.contentSize();
    // The qualified call is essential: a virtual one would reach TextField's override, which runs
    // setFixedSize, showText and this function again without end.
    widget.Widget::setContentSize(size);
    label.setPosition(Vec2(size.width / 2, size.height / 2));
}

// ---- TextInput ------------------------------------------------------------------

TextInput::~TextInput() {
    // Only the record is cleared. endTyping would call edited, which is pure virtual once the
    // subclass part is gone.
    giveBackKeyboard(this);
}

bool TextInput::insertText(const std::string& typed) {
    if (!typing_ || typed.empty()) return false;
    // The joined text is fitted, not just the addition: with a limit of 5, "abc" plus "def"
    // becomes "abcde". A full input yields the same text, so no edit is reported.
    std::string next = fitted(text_ + typed);
    if (next == text_) return false;
    keepText(std::move(next));
    RefPtr<TextInput> keep(this);
    edited(Edit::Inserted);
    return true;
}

bool TextInput::deleteBackward() {
    if (!typing_ || text_.empty()) return false;
    keepText(withoutLastCodePoint(text_));
    RefPtr<TextInput> keep(this);
    edited(Edit::Deleted);
    return true;
}

void TextInput::beginTyping() {
    if (typing_ || !isEnabled()) return;
    RefPtr<TextInput> keep(this);
    // Another input's Ended is reported in here, before this input's Began.
    takeKeyboard(this, [this] { endTyping(); });
    typing_ = true;
    edited(Edit::Began);
}

void TextInput::endTyping() {
    if (!typing_) return;
    RefPtr<TextInput> keep(this);
    // Cleared before edited runs, so a callback that ends the typing again stops at the guard
    // above.
    typing_ = false;
    giveBackKeyboard(this);
    edited(Edit::Ended);
}

void TextInput::keepText(std::string text) {
    text_ = std::move(text);
    showText();
}

void TextInput::onTouchEnded(Touch* touch) {
    // The base fires the game's touch and click callbacks first. If one of them disables or hides
    // the input, the test below fails and no typing starts.
    Widget::onTouchEnded(touch);
    // Ended fires only for a release over the input; a slide off it opens
    // nothing.
    if (isTouchableAt(touchEndedPosition())) beginTyping();
}

void TextInput::onEnabledChanged() {
    if (!isEnabled()) endTyping();
}

void TextInput::onExit() {
    Widget::onExit();
    endTyping();
}

}  // namespace eng::ui
