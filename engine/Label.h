#pragma once
// Text on screen. Nothing is rasterised: a label keeps what it was told to
// show (text, font, box, alignment, colours, outline, shadow) so that tests
// and the game can read it back, and takes its content size from the text
// metrics model, which page layouts stack and wrap by.
//
// Right-to-left texts are stored and measured in logical order with their
// alignment; there is no shaping or reordering.

#include <memory>
#include <string>

#include "engine/BitmapFont.h"
#include "engine/Node.h"
#include "engine/TextMetrics.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
public:
    enum class Kind {
        SystemFont,  // the font name may be a TTF path; measured like TTF
        TrueType,
        Bitmap,  // our own bitmap font file; advances and line height from it
    };

    // An empty system-font label.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                                       TextVAlign vAlign = TextVAlign::Top);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                                TextVAlign vAlign = TextVAlign::Top);
    // None when the font file is missing or malformed (the name is then in
    // the missing assets).
    static Label* createWithBitmapFont(const std::string& fontFile, const std::string& text,
                                       TextHAlign hAlign = TextHAlign::Left, float maxLineWidth = 0,
                                       Vec2 imageOffset = Vec2());

    bool init() override;
    // System and TTF fonts are not read: every font measures the same, so a
    // font name is only stored. A size <= 0 is refused.
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                            TextVAlign vAlign = TextVAlign::Top);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                     TextVAlign vAlign = TextVAlign::Top);
    bool initWithBitmapFont(const std::string& fontFile, const std::string& text,
                            TextHAlign hAlign = TextHAlign::Left, float maxLineWidth = 0,
                            Vec2 imageOffset = Vec2());

    // Counting and time labels replace the text shown, so the setter is an
    // override point.
    virtual void setString(const std::string& text);
    const std::string& string() const { return text_; }

    Kind kind() const { return kind_; }
    // The system font name, TTF file or bitmap font file.
    const std::string& fontName() const { return fontName_; }
    // Same kind, other font. A bitmap font that cannot be read keeps the old
    // one, is recorded in the missing assets and answers false.
    bool setFontName(const std::string& fontName);
    // Bitmap labels store the size but measure by their file.
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);

    // 0 on an axis means free: the text decides that side.
    Size dimensions() const { return dimensions_; }
    void setDimensions(Size dimensions);
    TextHAlign horizontalAlignment() const { return hAlign_; }
    TextVAlign verticalAlignment() const { return vAlign_; }
    void setHorizontalAlignment(TextHAlign align) { hAlign_ = align; }
    void setVerticalAlignment(TextVAlign align) { vAlign_ = align; }
    // Wraps when no box width is set; 0 = no limit.
    float maxLineWidth() const { return maxLineWidth_; }
    void setMaxLineWidth(float width);

    // The glyph colour, apart from the node colour that tints and fades it.
    Color4B textColor() const { return textColor_; }
    void setTextColor(Color4B color) { textColor_ = color; }

    // Outline and shadow are looks only: they never change the size.
    void enableOutline(Color4B color, float width);
    void disableOutline() { outlineWidth_ = 0; }
    bool hasOutline() const { return outlineWidth_ > 0; }
    Color4B outlineColor() const { return outlineColor_; }
    float outlineWidth() const { return outlineWidth_; }

    void enableShadow(Color4B color = Color4B(0, 0, 0, 255), Vec2 offset = Vec2(2, -2), float blur = 0);
    void disableShadow() { shadow_ = false; }
    bool hasShadow() const { return shadow_; }
    Color4B shadowColor() const { return shadowColor_; }
    Vec2 shadowOffset() const { return shadowOffset_; }
    float shadowBlur() const { return shadowBlur_; }

    // Where a bitmap label's glyph picture starts in its sheet.
    Vec2 imageOffset() const { return imageOffset_; }
    void setImageOffset(Vec2 offset) { imageOffset_ = offset; }

    // The current layout: lines, widths, line height.
    const TextLayout& layout() const { return layout_; }
    std::size_t lineCount() const { return layout_.lineCount(); }
    float lineHeight() const { return layout_.lineHeight; }

private:
    bool initCommon(Kind kind, const std::string& text, const std::string& fontName, float fontSize,
                    Size dimensions, TextHAlign hAlign, TextVAlign vAlign);
    void relayout();

    Kind kind_ = Kind::SystemFont;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    std::shared_ptr<const BitmapFont> bitmapFont_;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    float maxLineWidth_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    float outlineWidth_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Vec2 shadowOffset_{2, -2};
    float shadowBlur_ = 0;
    Vec2 imageOffset_;
    TextLayout layout_;
};

}  // namespace eng
