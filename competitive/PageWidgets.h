#pragma once
// Small builders the war and challenge pages share: the waiting spinner,
// plain labels and pictures sized by width.

#include <rapidjson/document.h>

#include <string>

#include "engine/Types.h"

namespace eng {
class Label;
class Node;
class Sprite;
}  // namespace eng

namespace compete {

constexpr const char* kSpinnerPicture = "icons3/loading_icon_carrousel.png";
constexpr const char* kSpinnerName = "loading";
constexpr double kSpinnerTurnSeconds = 0.5;
constexpr double kFadeSeconds = 0.5;

// Scaled evenly to `width` (a picture without size keeps its scale).
void scaleToWidth(eng::Node* node, float width);
// The spinner, 50 wide, turning for ever, named "loading", at `at` on `parent`.
eng::Sprite* addSpinner(eng::Node* parent, eng::Vec2 at, int z = 1000);
// Stops whatever runs on the spinner and fades it out; none does nothing.
void fadeOutSpinner(eng::Node* spinner);
// A label of the system font at `at` with the anchor.
eng::Label* addLabel(eng::Node* parent, const std::string& text, const std::string& font, float size,
                     eng::Color4B colour, eng::Vec2 anchor, eng::Vec2 at);
// A picture: a file when the name has a folder, else a frame of the loaded
// sheets; scaled to `width` when it is above 0.
eng::Sprite* addPicture(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 at,
                        float width);
// The reply is an object whose "success" is true.
bool succeeded(const rapidjson::Value* reply);

}  // namespace compete
