#pragma once
// What the text widgets share. All three (text, edit box, text field) check
// font sizes and follow a label the same way. The two inputs also count and
// cut UTF-8 by code points (length limits are in characters the player sees,
// not bytes, and Persian letters take two bytes each), share the one
// keyboard, which only one input holds at a time, and edit through the
// TextInput base below.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Widget.h"

namespace eng {

class Label;

namespace ui {

std::size_t codePointCount(std::string_view text);
// The first `count` code points of the text, never splitting one.
std::string firstCodePoints(std::string_view text, std::size_t count);
// The text without its last code point ("" stays "").
std::string withoutLastCodePoint(std::string_view text);

// The input that edits now. Taking the keyboard from another live input
// calls that input's `release` first, so it ends its editing.
void takeKeyboard(Widget* owner, std::function<void()> release);
// Gives the keyboard back if `owner` holds it; `release` is not called.
void giveBackKeyboard(Widget* owner);
// The input holding the keyboard, or none.
Widget* keyboardOwner();

// A size a label can lay text out in: finite and above 0.
bool isUsableFontSize(float size);
// For a widget being made: `size` when usable, else `fallback` with a log
// line "<what> <size> is not usable; using the default".
float usableFontSizeOr(float size, float fallback, const std::string& what);
// For a size set later: whether it may replace the current one; a refused
// size gets the log line "<what> <size> refused" and changes nothing.
bool acceptsFontSize(float size, const std::string& what);

// Makes `widget` exactly as large as `label` and centres the label in it, so
// a text widget's box is its text's own extent. It sets the widget's own box
// past any override of setContentSize: in the text widgets a size set by
// hand is a text area, not the box.
void fitWidgetToLabel(Widget& widget, Label& label);

// The editing half of an input the player types into: while editing it holds
// the keyboard, appends typed text as far as the subclass's limits allow and
// deletes by code point. A release over the enabled input starts editing;
// disabling it, taking it off stage or destroying it ends editing, so no
// hidden input keeps the keyboard.
class TextInput : public Widget {
public:
    // Appends typed text while editing, as far as the limits allow; answers
    // whether anything was added. Ignored when not editing.
    bool insertText(const std::string& typed);
    // Removes the last code point while editing.
    bool deleteBackward();

protected:
    // What the subclass tells its owner about.
    enum class Edit { Began, Inserted, Deleted, Ended };

    ~TextInput() override;

    // Takes the keyboard (ending another input's editing) and starts editing;
    // nothing while already editing or disabled.
    void beginTyping();
    // Ends editing and gives the keyboard back; nothing when not editing.
    void endTyping();
    bool isTyping() const { return typing_; }

    const std::string& typedText() const { return text_; }
    // Keeps `text`, which already fits the limits, and shows it. The owner is
    // not told: only typing is an edit.
    void keepText(std::string text);

    // The text as the subclass keeps it: cut to its limit, without anything
    // it refuses.
    virtual std::string fitted(const std::string& text) const = 0;
    // Shows the kept text (or the placeholder in its place).
    virtual void showText() = 0;
    // Runs after the change; the input stays alive until it returns, even if
    // the owner removes it.
    virtual void edited(Edit what) = 0;

    void onTouchEnded(Touch* touch) override;
    void onEnabledChanged() override;
    void onExit() override;

private:
    std::string text_;
    bool typing_ = false;
};

}  // namespace ui
}  // namespace eng
