#pragma once
// Playing the UI from code: tests and the headless runner press buttons,
// type into boxes, drag sliders and tick boxes through these. Every touch
// goes through the input dispatcher like a finger's would, so whatever is in
// front of the widget (a mask, another window) gets it first; the helpers
// answer whether the widget itself took the action.
//
// There is no keyboard headless: typing taps the input (which starts editing,
// as opening the keyboard would) and then hands the text to it.

#include <string>

#include "engine/Types.h"

namespace eng {

class MenuItem;
class Node;

namespace ui {

class CheckBox;
class EditBox;
class Slider;
class TextField;
class Widget;

// The touch id the helpers use, apart from the small ids tests pick.
constexpr int kInjectedTouchId = 9001;

// The centre of a node's content box, in world (design) units.
Vec2 worldCenterOf(const Node* node);

// Down and up at the widget's centre. Answers whether the widget heard a
// release over itself (its click fired).
bool tapWidget(Widget* widget);
// Taps the box, types `text` after what it holds and, when asked, presses
// return. Answers whether the tap started editing.
bool typeIntoEditBox(EditBox* box, const std::string& text, bool pressReturnAfter = true);
// The keyboard's return key on the box being edited; false if it is not.
bool pressReturn(EditBox* box);
// Taps the field and types `text` after what it holds; it stays attached.
// Answers whether the tap attached it.
bool typeIntoTextField(TextField* field, const std::string& text);
// Drags the ball from where it is to `percent`, in `moveCount` moves.
// Answers whether the slider ended at that percent.
bool dragSlider(Slider* slider, int percent, int moveCount = 5);
// Taps the box. Answers whether its selection flipped.
bool toggleCheckBox(CheckBox* box);
// Taps the item's centre. Answers whether the item was the one its menu
// would activate there (enabled, shown, front-most).
bool tapMenuItem(MenuItem* item);

}  // namespace ui
}  // namespace eng
