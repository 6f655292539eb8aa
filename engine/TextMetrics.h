#pragma once
// The text measuring model. Nothing is rasterised, but page layouts stack
// labels by their heights and wrap them at their widths, so every label's
// size comes from this one exact model: a fixed advance per code point, a
// fixed line height, greedy wrapping. No shaping and no bidi: right-to-left
// text is measured in logical order, which gives the same width.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Types.h"

namespace eng {

// Advances and line height of one font at one size.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float advance(char32_t codePoint) const = 0;
    virtual float lineHeight() const = 0;
};

// System and TTF fonts: every code point advances half the font size and a
// line is 1.2 font sizes high, whatever the font file.
class UniformFontMetrics : public FontMetrics {
public:
    explicit UniformFontMetrics(float fontSize) : fontSize_(fontSize) {}
    float advance(char32_t) const override { return 0.5f * fontSize_; }
    float lineHeight() const override { return 1.2f * fontSize_; }

private:
    float fontSize_;
};

// Direction marks, joiners and the byte-order mark take no room, in every
// font: Persian texts carry them and they must not widen a label.
bool isZeroWidthCodePoint(char32_t cp);

struct Utf8CodePoint {
    char32_t value = 0;
    std::size_t offset = 0;  // byte offset in the text
    std::size_t length = 0;  // bytes taken
};

// Decodes UTF-8. A byte that does not start a well-formed sequence (stray
// continuation, overlong form, surrogate, beyond U+10FFFF, cut short) reads
// as one U+FFFD of one byte, so bad text is measured rather than crashing.
std::vector<Utf8CodePoint> decodeUtf8(std::string_view text);

// The text as valid UTF-8, for text from outside (a server reply) that is
// about to be shown: every byte decodeUtf8 reads as U+FFFD becomes the three
// bytes of U+FFFD, except that a lone surrogate (three bytes ED A0-BF 80-BF,
// as a JSON "\udc00" escape gives) becomes one U+FFFD in all. Valid text
// comes back unchanged.
std::string toValidUtf8(std::string_view text);

struct TextLayout {
    std::vector<std::string> lines;  // byte ranges of the text, spaces at wrap points left out
    std::vector<float> lineWidths;
    float width = 0;
    float height = 0;
    float lineHeight = 0;
    std::size_t lineCount() const { return lines.size(); }
};

// Lays out `text` in `font`.
// - Wrap width: dimensions.width when > 0, else maxLineWidth when > 0, else
//   no wrapping.
// - "\n" always ends a line. Within a paragraph, words (runs without U+0020)
//   are placed greedily: a word joins the line when the line, its spaces and
//   the word fit (within 0.001); otherwise the line ends there and the
//   spaces at the break are dropped. A word wider than the wrap width on its
//   own line breaks between code points, at least one per line.
// - width = dimensions.width when > 0, else the widest line; height =
//   dimensions.height when > 0, else lines x line height. An empty text has
//   no lines.
TextLayout layoutText(std::string_view text, const FontMetrics& font, Size dimensions = Size(),
                      float maxLineWidth = 0);

}  // namespace eng
