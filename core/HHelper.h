#pragma once
// Small helpers every subsystem shares: number and date texts, string
// operations and the form encoding of request values. All are pure functions
// of their arguments (the date reads the engine's clock) and never fail: bad
// input gives the documented default.
//
// Beside them stand the text-widget helpers: the texts of layout files are
// shown through system-font labels that stand in for the layout's text
// widgets, and a few label makers the page builders share.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Text.h"

namespace eng {
class Menu;
class Node;
class ShaderProgram;
namespace ui {
class EditBox;
class Widget;
}  // namespace ui
}  // namespace eng

class HHelper {
public:
    // Decimal, with a minus sign for negatives.
    static std::string toString(int value);
    // The standard stream form of a float: at most 6 significant digits and
    // no trailing zeros (2.5 -> "2.5", 3.0 -> "3", 1234567.0 -> "1.23457e+06").
    static std::string toString(float value);
    // Reads an int the way a stream does: leading blanks skipped, reading
    // stops at the first character that is not part of the number; 0 when no
    // number starts the text, the nearest int limit when it overflows.
    static int stoi(const std::string& text);
    // t = x truncated toward zero; t + 1 when x - 0.5 > t, else t. So an exact
    // half rounds toward zero on the positive side (2.5 -> 2, 2.51 -> 3) and
    // every negative value goes toward zero (-1.7 -> -1); jobs, healing costs
    // and unit stats are computed with it and must match the server's. NaN
    // gives 0 and values beyond the int range give the nearest limit.
    static int round(float x);
    // Without leading and trailing " " (only the space; tabs and line breaks stay).
    static std::string trim(const std::string& text);
    // Pieces between separators as a line reader finds them: "a,,b" gives
    // a, "", b; "a,b," gives a, b (no empty last piece); "" gives none.
    static std::vector<std::string> split(const std::string& text, char sep);
    // The text with the first occurrence of piece replaced by `by`; unchanged
    // when piece does not occur or is empty. Fills "%XXX%" and "%YYY%".
    static std::string ReplaceStringPieceBy(const std::string& text, const std::string& piece,
                                            const std::string& by);
    // UTF-8 code points: the bytes that are not continuation bytes (10xxxxxx).
    // Null counts as 0.
    static unsigned getCharArrayLength(const char* text);
    static unsigned getCharArrayLength(std::string_view text);
    // The first `maxBytes` bytes of a UTF-8 text, shortened further to the
    // start of a character when the cut would split one, so a cut text is
    // still valid UTF-8 (Persian letters take two bytes).
    static std::string cutUtf8(std::string_view text, std::size_t maxBytes);
    // Local time as "year-month-day hour-minute-second", plain decimals
    // without zero padding (3 May 2024 14:07:09 -> "2024-5-3 14-7-9"): the
    // date the chat shows for a message the player posts.
    static std::string GetCurrentDateTime();
    // The font name edit boxes and text fields use; the name itself.
    static std::string getOsFixedFont(const std::string& font);

    // Form-body encoding of a request value: letters, digits and "-", "_",
    // ".", "~" stay, a space becomes "+", every other byte "%XX" (upper-case
    // hex), so "&", "=" and "+" in a player's text cannot split or change the
    // request and UTF-8 text (Persian names) arrives byte for byte.
    static std::string urlEncode(std::string_view value);
    // The inverse: "+" gives a space, "%XX" (either case) its byte; a "%" not
    // followed by two hex digits is kept as it is.
    static std::string urlDecode(std::string_view value);

    // ---- Text widgets ----------------------------------------------------------
    // A layout text widget and the label that shows its text in its place.
    // Neither is owned (both belong to the scene's tree); the weak handles
    // let a lookup tell a live pair from one whose nodes have gone, so a new
    // widget that happens to get a dead one's address never inherits its
    // label.
    struct TextLabelLink {
        eng::WeakRef<eng::ui::Text> widget;
        eng::WeakRef<eng::Label> label;
    };
    // Keyed by the widget and only ever looked up, never walked, so the
    // address order is not observable. Emptied by ClearAll in every scene
    // clean-up and by pages that rebuild their widgets.
    static inline std::map<const eng::ui::Text*, TextLabelLink> _map_text_to_label;

    // Shows the text of a layout text widget through a system-font label
    // that mirrors it (font, size, alignment, colours, rotation, anchor) and
    // hides the widget. The text "  " (two spaces) keeps the widget's current
    // string and only refreshes the label from it. An outline other than
    // (0, 0, 0, 0) is drawn 2 wide. Nothing happens for a widget that is not
    // a text widget or has no parent.
    static void SetText(eng::ui::Widget* widget, const std::string& text,
                        eng::Color4B outline = eng::Color4B(0, 0, 0, 0));
    // The label that stands for the text widget, or the widget itself.
    static eng::Node* GetNodeByText(eng::ui::Text* widget);
    static void ClearAll();

    // A touchable text: a system-font label (named "label") in a label item
    // (named "menu") that runs the callback when tapped, in an empty menu
    // sized to the dimensions; the caller places the menu.
    static eng::Menu* createTouchableLabelMenu(const std::string& text, const std::string& font, float size,
                                               eng::Size dimensions, eng::TextHAlign h, eng::TextVAlign v,
                                               eng::Color3B colour, std::function<void()> callback);

    // The one-line edit box of the game's forms (a name, a coupon): the
    // picture stretched to the size, black text and a white placeholder in
    // the language's font at fontSize, at most maxLength characters, a "send"
    // return key.
    static eng::ui::EditBox* createFormEditBox(eng::Size size, const std::string& picture, float fontSize,
                                               const std::string& placeholder, int maxLength);
    // A caption placed on a button's own, unscaled picture and scaled back by
    // the button's scale, so it keeps its font size whatever the button's.
    static eng::Label* addButtonCaption(eng::Node* button, const std::string& text, const std::string& font,
                                        float fontSize, eng::Color3B colour, eng::Vec2 position);

    // ---- Shared shader programs ------------------------------------------------
    // The normal tinted program and the grey one that draws disabled buttons
    // and locked buildings; none until first asked for. Each holds one
    // reference, which releaseShaders (the application's destruction) drops.
    static inline eng::ShaderProgram* rgbShader = nullptr;
    static inline eng::ShaderProgram* grayscaleShader = nullptr;
    static eng::ShaderProgram* getRgbShader();
    static eng::ShaderProgram* getGrayscaleShader();
    static void releaseShaders();
};

// A system-font label in the language's font, left and top aligned; with
// outline, a black outline 2 wide. None (logged) for a size the engine refuses.
eng::Label* createSystemFontLabel(const std::string& text, int size, eng::Size dimensions, bool outline);
