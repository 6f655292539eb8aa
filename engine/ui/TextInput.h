#pragma once
// What the edit box and the text field share: counting and cutting UTF-8 by
// code points (length limits are in characters the player sees, not bytes,
// and Persian letters take two bytes each), and the one keyboard, which only
// one input holds at a time.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace eng::ui {

class Widget;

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

}  // namespace eng::ui
