#pragma once
// The pieces the gang, ranking, member-list and coffeeshop windows build
// their rows and lists from: the cell pictures, the centred row labels, the
// spinner that marks content waiting for a reply, the scrolling lists and
// the pictured buttons with their captions.

#include <rapidjson/document.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/Types.h"
#include "social/SocialReplies.h"

namespace eng {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class ListView;
class Widget;
}  // namespace ui
}  // namespace eng

namespace social {

constexpr const char* kCellFrame = "Dynamic_Items.png";
constexpr const char* kHeaderPicture = "icons3/back_header_brown_light.png";
constexpr const char* kHighlightPicture = "icons3/highlight.png";
constexpr const char* kSpinnerPicture = "icons3/loading_icon_carrousel.png";
constexpr const char* kOkFrame = "Ok_Button_Normal.png";
constexpr const char* kOkPressedFrame = "Ok_button_Over.png";
constexpr const char* kHighlightName = "highlight";
constexpr double kFadeSeconds = 0.5;

// A row cell: the cell frame, anchor (0, 0), at (x, y), stretched to `size`.
eng::Sprite* addCell(eng::Node* row, float x, float y, eng::Size size);
// A language-font label, dimensions zero, centred, in `colour`.
eng::Label* rowLabel(const std::string& text, float fontSize, eng::Color3B colour = eng::Color3B(0, 0, 0));
// The highlight picture stretched over the row (the player's own row).
eng::Sprite* addHighlight(eng::Node* row, eng::Vec2 at = eng::Vec2());
// The spinner, 50 wide, turning once every 0.5 s for ever, at `at`.
eng::Sprite* makeSpinner(eng::Vec2 at);
// A vertical list, touch and bounce on, its content not adapted to it.
eng::ui::ListView* makeList(eng::Size size, eng::Vec2 anchor, eng::Vec2 at, float margin);
// The column header sprite with its labels (language keys) at the given x
// of its own space, y 30, 40 pt, anchor (0.5, 0).
eng::Sprite* makeHeader(eng::Vec2 at, eng::Size size,
                        std::initializer_list<std::pair<const char*, float>> labels);
// A row: a touchable layout widget of `size`, tag `tag`, whose tap runs
// `onTap`.
eng::ui::Widget* makeRow(eng::Size size, int tag, std::function<void()> onTap);
// The ok-picture button (sprite frames) scaled to `width` wide, with its
// caption centred.
eng::ui::Button* okButton(const std::string& caption, float width, float captionSize);
// The answer of a request the server may turn down; none, after the
// consistency failure, when the reply failed or is malformed.
std::optional<ActionReply> actionOrFailure(const rapidjson::Value* reply);
// Runs `action` when a touch on the widget ends over it.
void onRelease(eng::ui::Widget* widget, std::function<void()> action);

}  // namespace social
