/*
 * Builds labels and keeps their measured size in step with what they show. The factories run an
 * init method through made, and the init methods lead to initCommon, which stores the settings and
 * calls relayout. Later setters that affect measuring store the new value and call relayout again,
 * which rebuilds layout_ and sets the node's content size from it.
 */
#include "engine/Label.h"

#include "engine/Log.h"
#include "engine/MissingAssets.h"

namespace eng {
namespace {

// Turns a failed init into null: the half-built label is released at once, while a good one is
// autoreleased, so callers get no reference to release.
template <class Init>
Label* made(Init init) {
    auto* label = new Label();
    if (!init(label)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Null tells the caller to stop before it changes the label; the failed file has been recorded by
// then.
std::shared_ptr<const BitmapFont> loadBitmapFont(const std::string& fontFile) {
    auto font = BitmapFont::load(fontFile);
    if (!font) MissingAssets::record(fontFile, "bitmap font");
    return font;
}

}  // namespace

Label* Label::create() {
    return makeObject<Label>();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    return made([&](Label* l) {
        return l->initWithSystemFont(text, fontName, fontSize, dimensions, hAlign, vAlign);
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    return made(
        [&](Label* l) { return l->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign); });
}

Label* Label::createWithBitmapFont(const std::string& fontFile, const std::string& text, TextHAlign hAlign,
                                   float maxLineWidth, Vec2 imageOffset) {
    return made(
        [&](Label* l) { return l->initWithBitmapFont(fontFile, text, hAlign, maxLineWidth, imageOffset); });
}

// Passes the member defaults on, so the size is 12 and gets past the check in initCommon.
bool Label::init() {
    return initCommon(Kind::SystemFont, "", "", fontSize_, Size(), hAlign_, vAlign_);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    return initCommon(Kind::SystemFont, text, fontName, fontSize, dimensions, hAlign, vAlign);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                        TextHAlign hAlign, TextVAlign vAlign) {
    return initCommon(Kind::TrueType, text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

bool Label::initWithBitmapFont(const std::string& fontFile, const std::string& text, TextHAlign hAlign,
                               float maxLineWidth, Vec2 imageOffset) {
    auto font = loadBitmapFont(fontFile);
    if (!font) return false;
    // The font and width limit must be set before initCommon, because its closing relayout
    // measures with them; without the font it would fall back to uniform metrics.
    bitmapFont_ = std::move(font);
    maxLineWidth_ = maxLineWidth > 0 ? maxLineWidth : 0;
    imageOffset_ = imageOffset;
    return initCommon(Kind::Bitmap, text, fontFile, fontSize_, Size(), hAlign, TextVAlign::Top);
}

bool Label::initCommon(Kind kind, const std::string& text, const std::string& fontName, float fontSize,
                       Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    if (fontSize <= 0) {
        Log::error("labels", "font size " + std::to_string(fontSize) + " refused for \"" + fontName + "\"");
        return false;
    }
    if (!Node::init()) return false;
    kind_ = kind;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    // Comes last since it reads the fields above. The text is stored directly, so an override of
    // setString doesn't run during init.
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

bool Label::setFontName(const std::string& fontName) {
    if (kind_ == Kind::Bitmap) {
        auto font = loadBitmapFont(fontName);
        if (!font) return false;
        bitmapFont_ = std::move(font);
    }
    fontName_ = fontName;
    relayout();
    return true;
}

void Label::setFontSize(float size) {
    if (size <= 0) {
        Log::error("labels", "font size " + std::to_string(size) + " refused for \"" + fontName_ + "\"");
        return;
    }
    fontSize_ = size;
    relayout();
}

void Label::setDimensions(Size dimensions) {
    dimensions_ = dimensions;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = width > 0 ? width : 0;
    relayout();
}

void Label::enableOutline(Color4B color, float width) {
    outlineColor_ = color;
    // A negative width becomes 0, which hasOutline reads as no outline.
    outlineWidth_ = width > 0 ? width : 0;
}

void Label::enableShadow(Color4B color, Vec2 offset, float blur) {
    // The shadow needs its own flag, since a blur of 0 is still a shadow and can't mean off.
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = blur > 0 ? blur : 0;
}

// Must run after a change to text, font, size, box or width limit, or the line count and content
// size would describe the old state. Alignment isn't passed to layoutText, so its setters skip
// this.
void Label::relayout() {
    if (kind_ == Kind::Bitmap && bitmapFont_) {
        layout_ = layoutText(text_, *bitmapFont_, dimensions_, maxLineWidth_);
    } else {
        layout_ = layoutText(text_, UniformFontMetrics(fontSize_), dimensions_, maxLineWidth_);
    }
    setContentSize(Size(layout_.width, layout_.height));
}

}  // namespace eng
