#pragma once
// The small pieces the home's periphery pages (settings, account, name
// change, map slots, rate prompt, feedback, help) build their windows from:
// a framed button scaled to a width, a black caption, the edit box every
// page types into, and the toast and reply tests they all share.
//
// Main thread only, like the pages.

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "engine/Types.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"

namespace eng {
class Label;
class Node;
namespace ui {
class Button;
}
}  // namespace eng

namespace PageWidgets {

inline constexpr const char* kCaptionFont = "fonts/BerlinBFixed.ttf";
inline constexpr const char* kButtonFrame = "Button_Replay.png";
inline constexpr const char* kButtonPressedFrame = "Button_Revenge.png";
inline constexpr const char* kButtonDisabledFrame = "Button_Share_Replay.png";
inline constexpr const char* kOkFrame = "Ok_Button_Normal.png";
inline constexpr const char* kOkPressedFrame = "Ok_button_Over.png";
inline constexpr const char* kEditBoxPicture = "editbox.png";

// A button of three pictures, scaled uniformly to the width (or, with
// byHeight, to that height), acting on a completed tap only.
eng::ui::Button* button(const std::string& normal, const std::string& pressed, const std::string& disabled,
                        eng::ui::PictureSource source, float size, std::function<void()> onTap,
                        bool byHeight = false);
// The three frames every settings button uses.
eng::ui::Button* settingsButton(float width, std::function<void()> onTap);
// A centred black system-font label.
eng::Label* caption(const std::string& text, const std::string& font, float fontSize);
// The centre of a button as drawn, whatever its anchor.
eng::Vec2 visualCentre(const eng::ui::Button* button);
// The single-line edit box of the pages: black text, white placeholder of
// that language key, both at 25, return key "send".
eng::ui::EditBox* editBox(eng::Size size, const std::string& placeholderKey, int maxLength);
// EventManager::showError of the language text.
void toast(const char* key);
// A reply member counts as true only when it is the JSON literal true.
bool isTrue(const rapidjson::Value& reply, const char* name);

}  // namespace PageWidgets
