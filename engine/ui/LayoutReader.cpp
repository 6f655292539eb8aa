/*
 * Turns a JSON layout into a tree of widgets in two passes. Parser first checks the whole text and
 * copies it into nested WidgetDesc values; build then walks these and makes the widgets. A wrong
 * value ends the first pass, so a bad file is refused before a single widget exists, while unknown
 * or unused members are only logged and skipped. read keeps the checked description of a file in a
 * cache, so later reads build new widgets without parsing again; readFromString takes the same two
 * passes without the cache.
 */
#include "engine/ui/LayoutReader.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "layout";

// ---- The checked description of a file ------------------------------------------
// Every member is optional; an unset one keeps the widget's own default.

enum class Kind { Panel, Image, Button, Text, LoadingBar, ScrollView, ListView };

struct KindName {
    Kind kind;
    const char* name;
};

// The type names a file may use, matched exactly, case included. A new kind needs a row here, a
// case in makeWidget, and its members marked in readMember's table.
constexpr KindName kKinds[] = {
    {Kind::Panel, "panel"},       {Kind::Image, "image"},           {Kind::Button, "button"},
    {Kind::Text, "text"},         {Kind::LoadingBar, "loadingBar"}, {Kind::ScrollView, "scrollView"},
    {Kind::ListView, "listView"},
};

// A picture is a name and a source that belong together, so one flag covers both. Name and source
// mean something only when set is true; readPicture fills all three at once.
struct PictureDesc {
    bool set = false;
    std::string name;
    PictureSource source = PictureSource::File;
};

// One widget as the file gives it, with its children nested inside. It holds copies and no
// pointers into the JSON, so it can outlive the parsed document and sit in the cache.
struct WidgetDesc {
    Kind kind = Kind::Panel;

    std::optional<std::string> name;
    std::optional<int> tag;
    std::optional<Vec2> position, anchor, scale;
    std::optional<float> rotation;
    std::optional<int> z;
    std::optional<Size> size;
    std::optional<bool> visible, touchEnabled, enabled;
    std::optional<int> opacity;
    std::optional<Color3B> color;

    // Panel.
    std::optional<Color4B> backgroundColor;
    PictureDesc background;
    std::optional<bool> backgroundNineSlice;

    // Image, loading bar; nine-slice also for buttons.
    PictureDesc picture;
    std::optional<bool> nineSlice;
    std::optional<Rect> capInsets;
    std::optional<float> percent;
    std::optional<LoadingBar::Direction> barDirection;

    // Button.
    PictureDesc normal, pressed, disabled;
    std::optional<std::string> title, titleFont;
    std::optional<float> titleFontSize;
    std::optional<Color3B> titleColor;

    // Text.
    std::optional<std::string> text, font;
    std::optional<float> fontSize;
    std::optional<TextHAlign> hAlign;
    std::optional<TextVAlign> vAlign;
    std::optional<Color4B> textColor;

    // Scroll and list views (clipping also for panels).
    std::optional<ScrollDirection> direction;
    std::optional<bool> bounce, clipping;
    std::optional<Size> innerSize;
    std::optional<float> itemMargin;

    // In file order, which is also the order build adds them in. A vector may hold the type still
    // being defined here, as the standard allows since C++17.
    std::vector<WidgetDesc> children;
};

using Json = rapidjson::Value;

// ---- Reading values ----------------------------------------------------------------

bool readFinite(const Json& v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.GetDouble();
    const auto f = static_cast<float>(d);
    // Both forms are tested because a number can fit a double and not a float: 1e300 is finite as
    // read but infinite once narrowed.
    if (!std::isfinite(d) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

// The array must have exactly count entries; a longer one is refused, not cut. On false, out may
// be partly filled, so callers must drop it.
bool readNumbers(const Json& v, unsigned count, float* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!readFinite(v[i], out[i])) return false;
    }
    return true;
}

std::optional<Vec2> readPair(const Json& v) {
    float n[2];
    if (!readNumbers(v, 2, n)) return std::nullopt;
    return Vec2(n[0], n[1]);
}

std::optional<Size> readSize(const Json& v) {
    float n[2];
    // The order of the tests matters: n has no values until readNumbers succeeds, and the short
    // circuit keeps the comparisons from reading it before that. A size of 0 is allowed.
    if (!readNumbers(v, 2, n) || n[0] < 0 || n[1] < 0) return std::nullopt;
    return Size(n[0], n[1]);
}

std::optional<Rect> readRect(const Json& v) {
    float n[4];
    if (!readNumbers(v, 4, n)) return std::nullopt;
    // All four numbers are held to the same rule, so a negative x or y is refused just like a
    // negative width: [4, -1, 8, 8] gives none.
    for (float x : n) {
        if (x < 0) return std::nullopt;
    }
    return Rect(n[0], n[1], n[2], n[3]);
}

bool readBytes(const Json& v, unsigned count, std::uint8_t* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (unsigned i = 0; i < count; ++i) {
        // IsInt comes first because GetInt may only be called on a value that fits an int. It also
        // refuses 1.0, which the parser keeps as a double. With the range test passed, the cast
        // below loses nothing.
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return false;
        out[i] = static_cast<std::uint8_t>(v[i].GetInt());
    }
    return true;
}

std::optional<Color3B> readColor3(const Json& v) {
    std::uint8_t c[3];
    if (!readBytes(v, 3, c)) return std::nullopt;
    return Color3B(c[0], c[1], c[2]);
}

std::optional<Color4B> readColor4(const Json& v) {
    std::uint8_t c[4];
    if (!readBytes(v, 4, c)) return std::nullopt;
    return Color4B(c[0], c[1], c[2], c[3]);
}

// The length is passed along so that a string with an escaped zero character inside is kept whole.
// The value must already be known to be a string; member names always are.
std::string text(const Json& v) {
    return std::string(v.GetString(), v.GetStringLength());
}

// ---- Checking a file -------------------------------------------------------------

class Parser {
public:
    // The source name goes into log messages only; nothing is opened by it.
    explicit Parser(std::string source) : source_(std::move(source)) {}

    // The root's description, or none after logging why.
    std::optional<WidgetDesc> parse(std::string_view json) {
        rapidjson::Document doc;
        std::string problem;
        if (!parseJson(doc, json, &problem)) return fail("is not JSON (" + problem + ")");
        if (!doc.IsObject()) return fail("is not a JSON object");
        // The root is only noted in the loop and read after it, since members can come in any
        // order and the format and version must be settled first. The pointer leads into doc, so
        // it is good only while doc lives. If "root" is repeated, the last one counts.
        const Json* root = nullptr;
        bool formatSeen = false, versionSeen = false;
        for (const auto& m : doc.GetObject()) {
            const std::string key = text(m.name);
            if (key == "format") {
                if (!m.value.IsString() || text(m.value) != LayoutReader::kFormat) {
                    return fail(std::string("has \"format\" other than \"") + LayoutReader::kFormat + "\"");
                }
                formatSeen = true;
            } else if (key == "version") {
                // The version must match exactly, so older and newer files are refused alike. A
                // version written with a decimal point is refused too, as it is not an int.
                if (!m.value.IsInt() || m.value.GetInt() != LayoutReader::kVersion) {
                    return fail("has \"version\" other than " + std::to_string(LayoutReader::kVersion));
                }
                versionSeen = true;
            } else if (key == "root") {
                root = &m.value;
            } else {
                warn("unknown member \"" + key + "\" at the top; skipped");
            }
        }
        if (!formatSeen) return fail("has no \"format\"");
        if (!versionSeen) return fail("has no \"version\"");
        if (!root) return fail("has no \"root\"");
        WidgetDesc desc;
        if (!readWidget(*root, "root", 1, desc)) return std::nullopt;
        return desc;
    }

private:
    // Logs and hands back nullopt, so parse can report and leave in one return statement. failAt
    // wraps it for the methods that answer with a bool.
    std::nullopt_t fail(const std::string& why) {
        Log::error(kTag, "layout \"" + source_ + "\" " + why + "; no layout");
        return std::nullopt;
    }

    bool failAt(const std::string& path, const std::string& why) {
        fail("at " + path + ": " + why);
        return false;
    }

    bool badMember(const std::string& path, const std::string& key, const char* expected) {
        return failAt(path, "member \"" + key + "\" must be " + expected);
    }

    void warn(const std::string& why) { Log::warn(kTag, "layout \"" + source_ + "\": " + why); }

    // Fills desc from one widget object and calls itself for the children. The first bad value
    // returns false through every level, so the log gets one error, with the path of the widget at
    // fault. Warnings do not stop it.
    bool readWidget(const Json& v, const std::string& path, int depth, WidgetDesc& desc) {
        // The root is level 1, and a widget at kMaxDepth itself still passes. The limit bounds
        // this recursion and also the one in build, which follows the same tree.
        if (depth > LayoutReader::kMaxDepth) {
            return failAt(path,
                          "widgets nest deeper than " + std::to_string(LayoutReader::kMaxDepth) + " levels");
        }
        if (!v.IsObject()) return failAt(path, "a widget must be an object");
        // The type is looked up ahead of the loop because readMember judges the other members by
        // the kind, and "type" may stand last in the object.
        auto type = v.FindMember("type");
        if (type == v.MemberEnd()) return failAt(path, "widget has no \"type\"");
        if (!type->value.IsString()) return badMember(path, "type", "a string");
        const std::string typeName = text(type->value);
        bool known = false;
        for (const auto& k : kKinds) {
            if (typeName == k.name) {
                desc.kind = k.kind;
                known = true;
            }
        }
        if (!known) return failAt(path, "unknown widget type \"" + typeName + "\"");

        for (const auto& m : v.GetObject()) {
            const std::string key = text(m.name);
            if (key == "type") continue;
            if (key == "children") {
                if (!m.value.IsArray()) return badMember(path, key, "an array of widgets");
                // Cleared first so that a repeated "children" replaces the earlier list instead of
                // mixing with what was read into it.
                desc.children.clear();
                // Sized once before the loop, so the element passed to each recursive call stays
                // in place while it is being filled.
                desc.children.resize(m.value.Size());
                for (rapidjson::SizeType i = 0; i < m.value.Size(); ++i) {
                    // The path grows by one step per level, so the third child of the first child
                    // of the root is logged as root/children[0]/children[2].
                    const std::string childPath = path + "/children[" + std::to_string(i) + "]";
                    if (!readWidget(m.value[i], childPath, depth + 1, desc.children[i])) return false;
                }
                continue;
            }
            // Bad ends the whole file, while Unknown and NotForKind cost only the member. A member
            // that does not apply is not checked either: a "percent" on a panel draws a warning
            // whatever its value.
            const Outcome outcome = readMember(desc, key, m.value);
            if (outcome == Outcome::Bad) return badMember(path, key, expectation_);
            if (outcome == Outcome::Unknown) warn("unknown member \"" + key + "\" at " + path + "; skipped");
            if (outcome == Outcome::NotForKind) {
                warn("member \"" + key + "\" at " + path + " is not used by a " + typeName + "; skipped");
            }
        }
        return true;
    }

    // What became of one member. The two skipping outcomes are kept apart so the log can tell a
    // misspelt key from a real key on the wrong kind of widget.
    enum class Outcome { Read, Bad, Unknown, NotForKind };

    // Sets expectation_ before answering Bad, so the log says what was wanted.
    Outcome bad(const char* expected) {
        // Only the pointer is kept, so the text must outlive the call. The callers pass string
        // literals, which do.
        expectation_ = expected;
        return Outcome::Bad;
    }

    // Joins the readers that answer with an optional to the outcomes used here: an empty value
    // means the reader refused it. The field is left as it was in that case.
    template <class T>
    Outcome store(std::optional<T>& field, std::optional<T> value, const char* expected) {
        if (!value) return bad(expected);
        field = value;
        return Outcome::Read;
    }

    Outcome readString(std::optional<std::string>& field, const Json& v) {
        if (!v.IsString()) return bad("a string");
        field = text(v);
        return Outcome::Read;
    }

    Outcome readBool(std::optional<bool>& field, const Json& v) {
        if (!v.IsBool()) return bad("true or false");
        field = v.GetBool();
        return Outcome::Read;
    }

    // Both ends of the range are allowed. Infinite values and values that are not numbers are
    // already stopped by readFinite, so the comparisons see ordinary floats.
    Outcome readNumber(std::optional<float>& field, const Json& v, float lo, float hi, const char* expected) {
        float f = 0;
        if (!readFinite(v, f) || f < lo || f > hi) return bad(expected);
        field = f;
        return Outcome::Read;
    }

    Outcome readPicture(PictureDesc& field, const Json& v) {
        const char* expected = "{\"file\": name} or {\"frame\": name}";
        // Exactly one member is wanted, so an object with both "file" and "frame" is refused
        // instead of one winning quietly. The count also makes sure there is a first member to
        // look at below.
        if (!v.IsObject() || v.MemberCount() != 1) return bad(expected);
        const auto& m = *v.MemberBegin();
        const std::string key = text(m.name);
        // An empty name is an error here. A widget without a picture is written by leaving the
        // member out, which keeps set false.
        if ((key != "file" && key != "frame") || !m.value.IsString() || m.value.GetStringLength() == 0) {
            return bad(expected);
        }
        field.set = true;
        field.name = text(m.value);
        field.source = key == "frame" ? PictureSource::Frame : PictureSource::File;
        return Outcome::Read;
    }

    // N is taken from the table passed in, so a table can grow without a change here. A value that
    // is no string and a string not in the table end in the same error.
    template <class E, std::size_t N>
    Outcome readEnum(std::optional<E>& field, const Json& v, const std::pair<const char*, E> (&names)[N],
                     const char* expected) {
        if (v.IsString()) {
            for (const auto& n : names) {
                if (text(v) == n.first) {
                    field = n.second;
                    return Outcome::Read;
                }
            }
        }
        return bad(expected);
    }

    // Works in three steps: members common to every kind are read and return at once, then the
    // table decides whether the key is known and fits the kind, and only then are the members of
    // some kinds read.
    Outcome readMember(WidgetDesc& s, const std::string& key, const Json& v) {
        const Kind k = s.kind;
        const bool scroll = k == Kind::ScrollView || k == Kind::ListView;

        // Members every widget has.
        if (key == "name") return readString(s.name, v);
        if (key == "tag") {
            if (!v.IsInt()) return bad("an integer");
            s.tag = v.GetInt();
            return Outcome::Read;
        }
        if (key == "z") {
            if (!v.IsInt()) return bad("an integer");
            s.z = v.GetInt();
            return Outcome::Read;
        }
        if (key == "position") return store(s.position, readPair(v), "[x, y]");
        if (key == "anchor") return store(s.anchor, readPair(v), "[x, y]");
        if (key == "scale") {
            // A single number is tried first and used for both axes, so 2 becomes (2, 2). Anything
            // else must be a pair, such as [2, -1], which is also how a widget is mirrored along
            // one axis.
            float f = 0;
            if (readFinite(v, f)) {
                s.scale = Vec2(f, f);
                return Outcome::Read;
            }
            return store(s.scale, readPair(v), "a number or [x, y]");
        }
        if (key == "rotation") return readNumber(s.rotation, v, -1e6f, 1e6f, "a number of degrees");
        if (key == "size") return store(s.size, readSize(v), "[width, height], neither below 0");
        if (key == "visible") return readBool(s.visible, v);
        if (key == "touchEnabled") return readBool(s.touchEnabled, v);
        if (key == "enabled") return readBool(s.enabled, v);
        if (key == "opacity") {
            if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > 255) return bad("an integer from 0 to 255");
            s.opacity = v.GetInt();
            return Outcome::Read;
        }
        if (key == "color") return store(s.color, readColor3(v), "[r, g, b] of integers 0-255");

        // Members of some kinds.
        struct Applies {
            const char* key;
            bool applies;
        };
        // Built on each call because the second column depends on this widget's kind. It must be
        // kept in step with the readers below: a key with a reader but no row here is reported as
        // unknown and its reader is not reached.
        const Applies table[] = {
            {"clipping", k == Kind::Panel || scroll},
            {"backgroundColor", k == Kind::Panel},
            {"background", k == Kind::Panel},
            {"backgroundNineSlice", k == Kind::Panel},
            {"picture", k == Kind::Image || k == Kind::LoadingBar},
            {"nineSlice", k == Kind::Image || k == Kind::Button},
            {"capInsets", k == Kind::Image || k == Kind::Button},
            {"percent", k == Kind::LoadingBar},
            {"barDirection", k == Kind::LoadingBar},
            {"normal", k == Kind::Button},
            {"pressed", k == Kind::Button},
            {"disabled", k == Kind::Button},
            {"title", k == Kind::Button},
            {"titleFont", k == Kind::Button},
            {"titleFontSize", k == Kind::Button},
            {"titleColor", k == Kind::Button},
            {"text", k == Kind::Text},
            {"font", k == Kind::Text},
            {"fontSize", k == Kind::Text},
            {"hAlign", k == Kind::Text},
            {"vAlign", k == Kind::Text},
            {"textColor", k == Kind::Text},
            {"direction", scroll},
            {"bounce", scroll},
            {"innerSize", scroll},
            {"itemMargin", k == Kind::ListView},
        };
        const Applies* entry = nullptr;
        for (const auto& a : table) {
            if (key == a.key) entry = &a;
        }
        // Unknown is answered before NotForKind, since without a row there is nothing to say about
        // the kind.
        if (!entry) return Outcome::Unknown;
        if (!entry->applies) return Outcome::NotForKind;

        static constexpr std::pair<const char*, TextHAlign> kHAligns[] = {
            {"left", TextHAlign::Left}, {"center", TextHAlign::Center}, {"right", TextHAlign::Right}};
        static constexpr std::pair<const char*, TextVAlign> kVAligns[] = {
            {"top", TextVAlign::Top}, {"center", TextVAlign::Center}, {"bottom", TextVAlign::Bottom}};
        static constexpr std::pair<const char*, ScrollDirection> kDirections[] = {
            {"vertical", ScrollDirection::Vertical},
            {"horizontal", ScrollDirection::Horizontal},
            {"both", ScrollDirection::Both},
            {"none", ScrollDirection::None}};
        static constexpr std::pair<const char*, LoadingBar::Direction> kBarDirections[] = {
            {"fromLeft", LoadingBar::Direction::FromLeft}, {"fromRight", LoadingBar::Direction::FromRight}};

        if (key == "clipping") return readBool(s.clipping, v);
        if (key == "backgroundColor") {
            return store(s.backgroundColor, readColor4(v), "[r, g, b, a] of integers 0-255");
        }
        if (key == "background") return readPicture(s.background, v);
        if (key == "backgroundNineSlice") return readBool(s.backgroundNineSlice, v);
        if (key == "picture") return readPicture(s.picture, v);
        if (key == "nineSlice") return readBool(s.nineSlice, v);
        if (key == "capInsets") return store(s.capInsets, readRect(v), "[x, y, w, h], none below 0");
        if (key == "percent") return readNumber(s.percent, v, 0, 100, "a number from 0 to 100");
        if (key == "barDirection") {
            return readEnum(s.barDirection, v, kBarDirections, "\"fromLeft\" or \"fromRight\"");
        }
        if (key == "normal") return readPicture(s.normal, v);
        if (key == "pressed") return readPicture(s.pressed, v);
        if (key == "disabled") return readPicture(s.disabled, v);
        if (key == "title") return readString(s.title, v);
        if (key == "titleFont") return readString(s.titleFont, v);
        // The range includes its ends, so the small lower bound is what keeps a size of 0 out; 12
        // passes, 0 and -3 do not.
        if (key == "titleFontSize") return readNumber(s.titleFontSize, v, 0.001f, 1e4f, "a number above 0");
        if (key == "titleColor") return store(s.titleColor, readColor3(v), "[r, g, b] of integers 0-255");
        if (key == "text") return readString(s.text, v);
        if (key == "font") return readString(s.font, v);
        if (key == "fontSize") return readNumber(s.fontSize, v, 0.001f, 1e4f, "a number above 0");
        if (key == "hAlign") return readEnum(s.hAlign, v, kHAligns, "\"left\", \"center\" or \"right\"");
        if (key == "vAlign") return readEnum(s.vAlign, v, kVAligns, "\"top\", \"center\" or \"bottom\"");
        if (key == "textColor") return store(s.textColor, readColor4(v), "[r, g, b, a] of integers 0-255");
        if (key == "direction") {
            return readEnum(s.direction, v, kDirections,
                            "\"vertical\", \"horizontal\", \"both\" or \"none\"");
        }
        if (key == "bounce") return readBool(s.bounce, v);
        if (key == "innerSize") return store(s.innerSize, readSize(v), "[width, height], neither below 0");
        if (key == "itemMargin") return readNumber(s.itemMargin, v, -1e6f, 1e6f, "a number");
        // Reached only by a key that has a row in the table but no reader above.
        return Outcome::Unknown;
    }

    std::string source_;
    // Set by bad() and read by readWidget right after readMember answers Bad. It holds the latest
    // text only, which is enough because the first bad member ends the parsing.
    const char* expectation_ = "";
};

// ---- Making the widgets -------------------------------------------------------------

Widget* makeWidget(const WidgetDesc& s) {
    // Each case applies only what the file gave, so the other settings stay as the widget's
    // factory left them. A factory that returns null makes the whole call return null.
    switch (s.kind) {
        case Kind::Panel: {
            auto* panel = Panel::create();
            if (!panel) return nullptr;
            if (s.clipping) panel->setClippingEnabled(*s.clipping);
            if (s.backgroundColor) panel->setBackgroundColor(*s.backgroundColor);
            if (s.backgroundNineSlice) panel->setBackgroundNineSliceEnabled(*s.backgroundNineSlice);
            if (s.background.set) panel->setBackgroundPicture(s.background.name, s.background.source);
            return panel;
        }
        case Kind::Image: {
            auto* image = ImageView::create();
            if (!image) return nullptr;
            // Set before the picture, so that the layout run by loadPicture already sees whether
            // to slice.
            if (s.nineSlice) image->setNineSliceEnabled(*s.nineSlice);
            if (s.capInsets) image->setCapInsets(*s.capInsets);
            if (s.picture.set) image->loadPicture(s.picture.name, s.picture.source);
            return image;
        }
        case Kind::Button: {
            auto* button = Button::create();
            if (!button) return nullptr;
            if (s.nineSlice) button->setNineSliceEnabled(*s.nineSlice);
            if (s.capInsets) button->setCapInsets(*s.capInsets);
            if (s.normal.set) button->loadNormalPicture(s.normal.name, s.normal.source);
            if (s.pressed.set) button->loadPressedPicture(s.pressed.name, s.pressed.source);
            if (s.disabled.set) button->loadDisabledPicture(s.disabled.name, s.disabled.source);
            if (s.titleFont) button->setTitleFontName(*s.titleFont);
            if (s.titleFontSize) button->setTitleFontSize(*s.titleFontSize);
            if (s.titleColor) button->setTitleColor(*s.titleColor);
            if (s.title) button->setTitleText(*s.title);
            return button;
        }
        case Kind::Text: {
            auto* label = Text::create();
            if (!label) return nullptr;
            if (s.font) label->setFontName(*s.font);
            if (s.fontSize) label->setFontSize(*s.fontSize);
            if (s.hAlign) label->setHorizontalAlignment(*s.hAlign);
            if (s.vAlign) label->setVerticalAlignment(*s.vAlign);
            if (s.textColor) label->setTextColor(*s.textColor);
            if (s.text) label->setString(*s.text);
            return label;
        }
        case Kind::LoadingBar: {
            auto* bar = LoadingBar::create();
            if (!bar) return nullptr;
            if (s.picture.set) bar->loadPicture(s.picture.name, s.picture.source);
            if (s.barDirection) bar->setDirection(*s.barDirection);
            if (s.percent) bar->setPercent(*s.percent);
            return bar;
        }
        case Kind::ScrollView:
        case Kind::ListView: {
            // Both kinds share the setters below through the ScrollView base, so they share one
            // case.
            ScrollView* view = s.kind == Kind::ListView ? ListView::create() : ScrollView::create();
            if (!view) return nullptr;
            if (s.direction) view->setDirection(*s.direction);
            if (s.bounce) view->setBounceEnabled(*s.bounce);
            if (s.clipping) view->setClippingEnabled(*s.clipping);
            if (s.itemMargin) {
                // The parser accepts itemMargin for list views only; the cast is there to reach
                // the setter, which is called on ListView.
                if (auto* list = dynamic_cast<ListView*>(view)) list->setItemMargin(*s.itemMargin);
            }
            return view;
        }
    }
    // Every kind returns inside the switch. Having no default case lets a compiler warn when a new
    // kind is not handled.
    return nullptr;
}

// Kind first (pictures and texts decide the natural size), then the size set
// by hand, then the transform and the switches, then the children, so a
// list stacks its items with their final sizes.
Widget* build(const WidgetDesc& s) {
    // Returns null as soon as this widget or one below it cannot be made, so a caller gets the
    // whole tree or nothing.
    Widget* w = makeWidget(s);
    if (!w) return nullptr;
    if (s.size) w->setContentSize(*s.size);
    // The view's own size is already set at this point. The cast also matches list views, which
    // are scroll views too.
    if (auto* view = dynamic_cast<ScrollView*>(w); view && s.innerSize)
        view->setInnerContainerSize(*s.innerSize);
    if (s.name) w->setName(*s.name);
    if (s.tag) w->setTag(*s.tag);
    if (s.anchor) w->setAnchor(*s.anchor);
    if (s.position) w->setPosition(*s.position);
    if (s.scale) w->setScale(s.scale->x, s.scale->y);
    if (s.rotation) w->setRotation(*s.rotation);
    if (s.visible) w->setVisible(*s.visible);
    // readMember let through only 0 to 255, so narrowing to a byte keeps the value.
    if (s.opacity) w->setOpacity(static_cast<std::uint8_t>(*s.opacity));
    if (s.color) w->setColor(*s.color);
    if (s.touchEnabled) w->setTouchEnabled(*s.touchEnabled);
    if (s.enabled) w->setEnabled(*s.enabled);

    // For a list both pointers are set, since ListView is a ScrollView. That is why the loop below
    // asks about list first; the other way round, items would be added as plain children.
    auto* list = dynamic_cast<ListView*>(w);
    auto* view = dynamic_cast<ScrollView*>(w);
    for (const auto& childDesc : s.children) {
        // The child comes back finished, with its own size and children, before the parent takes
        // it in.
        Widget* child = build(childDesc);
        if (!child) return nullptr;
        // z describes the place among siblings, so it is applied here by the parent and not while
        // the child itself is built. A child without one gets 0.
        const int z = childDesc.z.value_or(0);
        if (list) {
            list->pushBackItem(child);
            // pushBackItem is given no z, so one from the file is set afterwards. Without one in
            // the file, the list's own choice is left alone.
            if (childDesc.z) child->setLocalZ(z);
        } else if (view) {
            view->addChild(child, z);
        } else {
            w->addChild(child, z);
        }
    }
    return w;
}

// Holds only descriptions that passed every check. They are const and shared, so any number of
// builds can use one; the widgets made from them are not kept here. The map has no lock, so calls
// that use it must not overlap.
struct Cache {
    // By full path; ordered so a dump reads the same on every run.
    std::map<std::string, std::shared_ptr<const WidgetDesc>> files;
};

// Made on first use and kept until the program ends. As it is never destroyed, code that runs
// during shutdown can still reach it.
Cache& cache() {
    static auto* c = new Cache();
    return *c;
}

Widget* buildRoot(const WidgetDesc& root, const std::string& source) {
    Widget* widget = build(root);
    // Every widget kind can be made, so this only guards against a future
    // kind whose factory refuses; what was made is pooled and goes at the
    // end of the frame.
    if (!widget) Log::error(kTag, "layout \"" + source + "\": a widget could not be made; no layout");
    return widget;
}

}  // namespace

Widget* LayoutReader::read(const std::string& name) {
    std::string found;
    // The layout folder is tried first, so a file there wins over one of the same name at the
    // resource root. The loop stops at the first hit.
    for (const std::string& candidate : {std::string(kFolder) + name, name}) {
        if (FileUtils::exists(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        Log::error(kTag,
                   "layout \"" + name + "\" not found (looked in \"" + kFolder + "\" and the resource root)");
        return nullptr;
    }
    // The full path is the key, so two names that lead to the same file share one entry.
    const std::string path = FileUtils::fullPath(found);
    auto cached = cache().files.find(path);
    // On a hit the file is neither read nor checked again, so its warnings are logged only the
    // first time and edits on disk are not seen until clearCache.
    if (cached == cache().files.end()) {
        auto file = FileUtils::readText(found);
        if (!file.found) {
            Log::error(kTag, "layout \"" + name + "\" could not be read");
            return nullptr;
        }
        auto desc = Parser(name).parse(file.text);
        // A failure is not remembered: the next read of this name tries the file again and logs
        // again.
        if (!desc) return nullptr;
        // The description is moved, not copied, into the shared pointer. emplace returns the new
        // entry's iterator in first, so both ways through this function go on with the same
        // variable.
        cached = cache().files.emplace(path, std::make_shared<const WidgetDesc>(std::move(*desc))).first;
    }
    // Held: building runs widget code, which must not see the entry vanish.
    std::shared_ptr<const WidgetDesc> root = cached->second;
    return buildRoot(*root, name);
}

// Nothing is cached, so the same text is parsed on each call. sourceName only names the text in
// the log and need not be a file.
Widget* LayoutReader::readFromString(std::string_view json, const std::string& sourceName) {
    auto desc = Parser(sourceName).parse(json);
    if (!desc) return nullptr;
    return buildRoot(*desc, sourceName);
}

Widget* LayoutReader::find(Node* root, const std::string& name) {
    if (!root) return nullptr;
    // The root's own name is tested before its descendants. If it matches but the root is no
    // Widget, the answer is null and the search does not go on below it.
    if (root->name() == name) return dynamic_cast<Widget*>(root);
    // The cast turns both no match and a match that is some other kind of node into null.
    return dynamic_cast<Widget*>(root->findDescendant(name));
}

bool LayoutReader::removeNamed(Node* root, const std::string& name) {
    if (!root) return false;
    Node* found = root->findDescendant(name);
    // Being found is not enough: without a parent there is nothing to detach from, and false tells
    // the caller that the tree is unchanged.
    if (!found || !found->parent()) return false;
    // The removal may drop the last reference to the node, so found must not be used after this
    // line.
    found->removeFromParent(true);
    return true;
}

// Widgets already built stay as they are, and a build under way holds its own reference to its
// description. The next read of each file parses it afresh.
void LayoutReader::clearCache() {
    cache().files.clear();
}

// Counts different files, not reads: reading one layout three times adds 1, and a refused file or
// a call to readFromString adds nothing.
std::size_t LayoutReader::cachedFileCount() {
    return cache().files.size();
}

}  // namespace eng::ui
