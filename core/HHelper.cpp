/*
 * Gathers stateless text and number conversions with helpers that build or replace on-screen
 * texts. The conversions depend on their arguments alone, apart from the date, which reads the
 * clock. The widget helpers share _map_text_to_label: SetText fills it, liveLabelOf checks and
 * prunes it, and ClearAll empties it. The shader getters share two static slots that are filled on
 * first use and emptied by releaseShaders.
 */
#include "core/HHelper.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <locale>
#include <sstream>

#include "core/Lang.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ShaderProgram.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"

std::string HHelper::toString(int value) {
    return std::to_string(value);
}

std::string HHelper::toString(float value) {
    std::ostringstream out;
    // The classic locale keeps "." as the decimal point whatever the device's
    // locale: these texts go into requests and replays.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

int HHelper::stoi(const std::string& text) {
    std::istringstream in(text);
    // Without this a device locale with digit grouping could read "1,234" as one number; here
    // reading stops at the comma and gives 1.
    in.imbue(std::locale::classic());
    // A failed read stores 0 and an overflowing one the nearest limit.
    int value = 0;
    in >> value;
    return value;
}

int HHelper::round(float x) {
    // Widening to double is exact and lets both int limits be compared precisely. The range checks
    // must come before the cast, because casting NaN or an out-of-range value to int is undefined.
    const double d = x;
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    const int t = static_cast<int>(d);
    // 2.51 gives t = 2, and 2.01 > 2 rounds up to 3; 2.5 gives 2.0 > 2, which is false, so it
    // stays 2. For -1.7, t is -1 and -2.2 is not above it. t + 1 cannot overflow, since d is below
    // INT_MAX here.
    return d - 0.5 > t ? t + 1 : t;
}

std::string HHelper::trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Text that is empty or all spaces ends here; substr would throw if it were given npos as its
    // start. Past this point a last non-space character is sure to exist.
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::vector<std::string> HHelper::split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, sep)) pieces.push_back(piece);
    return pieces;
}

std::string HHelper::ReplaceStringPieceBy(const std::string& text, const std::string& piece,
                                          const std::string& by) {
    // find reports an empty piece at position 0, so without this test the replacement would be put
    // in front of the text.
    if (piece.empty()) return text;
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, piece.size(), by);
    return out;
}

unsigned HHelper::getCharArrayLength(const char* text) {
    // A string_view must not be built from a null pointer, so null is answered before handing over
    // to the other overload.
    if (text == nullptr) return 0;
    return getCharArrayLength(std::string_view(text));
}

unsigned HHelper::getCharArrayLength(std::string_view text) {
    unsigned count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string HHelper::cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // end is a valid index because the text is longer than maxBytes. With two 2-byte letters and
    // maxBytes 3, byte 3 is a continuation byte, so end moves to 2 and one whole letter remains.
    // With maxBytes 2, byte 2 already starts a letter and nothing more is cut.
    std::size_t end = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the lead byte of the
    // character the cut falls in, which then goes too.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string HHelper::GetCurrentDateTime() {
    const std::tm t = eng::Clock::localTimeNow();
    // std::tm counts years from 1900 and months from 0, so May is stored as 4 and printed as 5.
    return std::to_string(t.tm_year + 1900) + "-" + std::to_string(t.tm_mon + 1) + "-" +
           std::to_string(t.tm_mday) + " " + std::to_string(t.tm_hour) + "-" + std::to_string(t.tm_min) +
           "-" + std::to_string(t.tm_sec);
}

std::string HHelper::getOsFixedFont(const std::string& font) {
    return font;
}

std::string HHelper::urlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(value.size() * 3);
    // The byte must be unsigned: c >> 4 then stays within 0 to 15 as an index into kHex, also for
    // UTF-8 bytes above 0x7F. Byte 0xD8 becomes "%D8".
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

namespace {

// Returns -1 for a character that is not a hex digit, which urlDecode uses as its test.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string HHelper::urlDecode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // The length test comes first so that neither digit is read past the end; a text ending in
        // "%4" keeps both characters.
        if (c == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A". The index then skips the two digits,
            // and the loop's own step passes the "%".
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

// ---- Text widgets ---------------------------------------------------------------

namespace {

constexpr float kOutlineWidth = 2;
// Means "leave the outline alone" in SetText: an outline drawn by an earlier call is not taken
// off.
const eng::Color4B kNoOutline{0, 0, 0, 0};
const eng::Color4B kBlackOutline{0, 0, 0, 255};
// Keeps the widget's current string: pages pass it to refresh a label after
// changing the widget's text themselves.
const char* const kKeepText = "  ";

// The live label standing for the widget, or none; a pair whose widget or
// label has gone is forgotten.
eng::Label* liveLabelOf(const eng::ui::Text* widget) {
    auto it = HHelper::_map_text_to_label.find(widget);
    if (it == HHelper::_map_text_to_label.end()) return nullptr;
    eng::Label* label = it->second.label.get();
    // The address alone is no proof, since a new widget may sit where a dead one was; the weak
    // handle must still lead to this same widget.
    if (it->second.widget.get() == widget && label) return label;
    HHelper::_map_text_to_label.erase(it);
    return nullptr;
}

}  // namespace

void HHelper::SetText(eng::ui::Widget* widget, const std::string& text, eng::Color4B outline) {
    auto* textWidget = dynamic_cast<eng::ui::Text*>(widget);
    // The label is added beside the widget under the same parent, so a widget without one has
    // nowhere to show it. A null widget also fails the cast and ends here.
    if (!textWidget || !textWidget->parent()) return;

    textWidget->setVisible(false);
    if (text != kKeepText) textWidget->setString(text);

    eng::Label* label = liveLabelOf(textWidget);
    // A label that already exists gets only the new string and perhaps an outline. Position,
    // colours, rotation and anchor are copied once, at creation, so later changes to those must be
    // made on the node GetNodeByText returns.
    if (label) {
        label->setString(textWidget->string());
    } else {
        label = eng::Label::createWithSystemFont(
            textWidget->string(), textWidget->fontName(), textWidget->fontSize(), eng::Size(),
            textWidget->horizontalAlignment(), textWidget->verticalAlignment());
        if (!label) {
            eng::Log::warn("helpers", "no label could be made for a text widget; its text stays hidden");
            return;
        }
        // The map holds weak handles only; it is the parent's child list that keeps the label in
        // the scene.
        _map_text_to_label[textWidget] = TextLabelLink{textWidget, label};
        label->setPosition(textWidget->position());
        textWidget->parent()->addChild(label);
        label->setTextColor(textWidget->textColor());
        label->setColor(textWidget->color());
        label->setRotation(textWidget->rotation());
        label->setAnchor(textWidget->anchor());
        label->setHorizontalAlignment(textWidget->horizontalAlignment());
        label->setVisible(true);
    }
    if (outline != kNoOutline) label->enableOutline(outline, kOutlineWidth);
}

// Use this to move, recolour or hide what the player sees, because SetText leaves the widget
// itself invisible.
eng::Node* HHelper::GetNodeByText(eng::ui::Text* widget) {
    if (eng::Label* label = liveLabelOf(widget)) return label;
    return widget;
}

void HHelper::ClearAll() {
    // Drops the pairs but leaves the nodes in the scene. A widget that outlives this call gets a
    // second label at its next SetText, beside the old one, so clear only when the widgets go too.
    _map_text_to_label.clear();
}

eng::Menu* HHelper::createTouchableLabelMenu(const std::string& text, const std::string& font, float size,
                                             eng::Size dimensions, eng::TextHAlign h, eng::TextVAlign v,
                                             eng::Color3B colour, std::function<void()> callback) {
    eng::Menu* menu = eng::Menu::create();
    menu->setContentSize(dimensions);
    eng::Label* label = eng::Label::createWithSystemFont(text, font, size, dimensions, h, v);
    if (!label) {
        eng::Log::warn("helpers", "a touchable text could not be made; the menu stays empty");
        return menu;
    }
    label->setColor(colour);
    eng::MenuItemLabel* item =
        eng::MenuItemLabel::create(label, [callback = std::move(callback)](eng::MenuItem*) {
            // Calling an empty std::function would throw, so a menu made without a callback simply
            // ignores taps.
            if (callback) callback();
        });
    // The item centres its label; both are laid from their lower-left corner
    // so the text starts where the caller places the menu.
    label->setAnchor(eng::Vec2(0, 0));
    label->setPosition(0, 0);
    item->setAnchor(eng::Vec2(0, 0));
    item->setPosition(0, 0);
    label->setName("label");
    item->setName("menu");
    menu->addChild(item);
    return menu;
}

namespace {

// Made once and held by the static until releaseShaders; the program the
// factory gives is pooled, so the static takes its own reference.
eng::ShaderProgram* sharedProgram(eng::ShaderProgram*& slot, eng::StockShader vertex,
                                  eng::StockShader fragment) {
    // A failed creation leaves the slot null, so the next request tries again.
    if (slot) return slot;
    slot = eng::ShaderProgram::createFromStock(vertex, fragment);
    if (slot) slot->retain();
    return slot;
}

}  // namespace

eng::ShaderProgram* HHelper::getRgbShader() {
    return sharedProgram(rgbShader, eng::StockShader::TexturedTintedVertex,
                         eng::StockShader::TexturedTintedFragment);
}

eng::ShaderProgram* HHelper::getGrayscaleShader() {
    return sharedProgram(grayscaleShader, eng::StockShader::TexturedVertex,
                         eng::StockShader::GrayscaleFragment);
}

void HHelper::releaseShaders() {
    // The loop goes over the addresses of the slots so that it can null them. A second call then
    // does nothing, and a later getter makes its program anew.
    for (eng::ShaderProgram** program : {&rgbShader, &grayscaleShader}) {
        if (*program) (*program)->release();
        *program = nullptr;
    }
}

eng::Label* createSystemFontLabel(const std::string& text, int size, eng::Size dimensions, bool outline) {
    eng::Label* label =
        eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, static_cast<float>(size), dimensions,
                                         eng::TextHAlign::Left, eng::TextVAlign::Top);
    if (!label) {
        eng::Log::warn("helpers", "no label for font size " + std::to_string(size));
        return nullptr;
    }
    if (outline) label->enableOutline(kBlackOutline, kOutlineWidth);
    return label;
}

eng::ui::EditBox* HHelper::createFormEditBox(eng::Size size, const std::string& picture, float fontSize,
                                             const std::string& placeholder, int maxLength) {
    eng::ui::EditBox* box = eng::ui::EditBox::create(size, picture);
    // Typed text and placeholder share this font and size, so the line does not change its look
    // when typing starts.
    const std::string font = getOsFixedFont(Lang::TEXT_FONT);
    box->setFontName(font);
    box->setFontSize(fontSize);
    box->setFontColor(eng::Color4B(0, 0, 0, 255));
    box->setPlaceholderFontName(font);
    box->setPlaceholderFontSize(fontSize);
    box->setPlaceholder(placeholder);
    box->setPlaceholderFontColor(eng::Color4B(255, 255, 255, 255));
    box->setMaxLength(maxLength);
    box->setReturnKey(eng::ui::EditBox::ReturnKey::Send);
    box->setInputMode(eng::ui::EditBox::InputMode::SingleLine);
    return box;
}

eng::Label* HHelper::addButtonCaption(eng::Node* button, const std::string& text, const std::string& font,
                                      float fontSize, eng::Color3B colour, eng::Vec2 position) {
    eng::Label* caption = eng::Label::createWithTTF(text, font, fontSize);
    caption->setColor(colour);
    caption->setPosition(position);
    const float scale = button->scale();
    // A child inherits its parent's scale: on a button scaled to 0.5 the caption gets 2, and the
    // two cancel out. A scale of 0 has no inverse, so 1 is used.
    caption->setScale(scale != 0 ? 1.0f / scale : 1.0f);
    button->addChild(caption);
    return caption;
}
