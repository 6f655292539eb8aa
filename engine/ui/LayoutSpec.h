#pragma once
// The layout reader works in two passes: a layout file is first read and
// checked whole into these plain descriptions, and widgets are made only
// from a description that passed. So a bad file makes no widget at all (no
// half-built tree to clean up, no missing picture recorded for a page that
// is never shown) and the checks can be tested without an engine running.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Label.h"
#include "engine/Types.h"

namespace eng::ui {

enum class WidgetKind { Panel, Image, Button, Text, LoadingBar, ScrollView, ListView };

// The kind's name as layout files spell it ("loadingBar").
const char* widgetKindName(WidgetKind kind);

enum class LayoutScrollDirection { Vertical, Horizontal, Both };

struct PictureSpec {
    enum class Source { None, File, Frame };
    Source source = Source::None;
    std::string name;
    bool isSet() const { return source != Source::None; }
};

// Every member is optional; an unset one keeps the widget's own default.
struct WidgetSpec {
    WidgetKind kind = WidgetKind::Panel;

    std::optional<std::string> name;
    std::optional<int> tag;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<int> z;
    std::optional<Size> size;
    std::optional<bool> visible;
    std::optional<bool> touchEnabled;
    std::optional<bool> enabled;
    std::optional<std::uint8_t> opacity;
    std::optional<Color3B> color;

    // Panel, scroll and list views.
    std::optional<bool> clipping;

    // Image and loading bar.
    PictureSpec picture;
    std::optional<bool> nineSlice;
    std::optional<Rect> capInsets;
    std::optional<float> percent;

    // Button.
    PictureSpec normal, pressed, disabled;
    std::optional<std::string> title;
    std::optional<std::string> titleFont;
    std::optional<float> titleFontSize;
    std::optional<Color3B> titleColor;

    // Text.
    std::optional<std::string> text;
    std::optional<std::string> font;
    std::optional<float> fontSize;
    std::optional<TextHAlign> hAlign;
    std::optional<TextVAlign> vAlign;
    std::optional<Color4B> textColor;

    // Scroll and list views.
    std::optional<LayoutScrollDirection> direction;
    std::optional<bool> bounce;
    std::optional<Size> innerSize;
    std::optional<float> itemMargin;

    std::vector<WidgetSpec> children;
};

struct LayoutParseResult {
    std::optional<WidgetSpec> root;
    // Why the file was refused ("" when it was read); names the widget path
    // and the member.
    std::string error;
    // Members that were skipped because the reader does not know them.
    std::vector<std::string> warnings;
};

class LayoutParser {
public:
    static constexpr const char* kFormat = "dravolune-layout";
    static constexpr int kVersion = 1;
    // Deeper trees are refused: no page of the game needs more than a
    // handful of levels, and a bound keeps a hostile file from exhausting
    // the stack of the recursive build.
    static constexpr int kMaxDepth = 32;

    static LayoutParseResult parse(std::string_view json);
};

}  // namespace eng::ui
