/*
 * Measures UTF-8 text and splits it into lines. layoutText decodes the text, gathers glyphs up to
 * each newline and passes that paragraph to layoutParagraph, which chooses the breaks while
 * LineBuilder collects the current line and writes finished ones to the TextLayout. Glyphs keep
 * byte offsets into the source, so a line is cut out of the original bytes rather than re-encoded.
 * toValidUtf8 uses the same decoder to repair text and takes no part in layout.
 */
#include "engine/TextMetrics.h"

#include <algorithm>

namespace eng {
namespace {

// Sums of half font sizes are exact in float for any real label, but a wrap
// width computed elsewhere (a box width times a scale) may not be.
constexpr float kFitTolerance = 0.001f;
constexpr char32_t kReplacement = 0xFFFD;

// One measured code point. The offset counts bytes from the start of the whole text, not of the
// paragraph.
struct Glyph {
    std::size_t offset;
    std::size_t length;
    float advance;
    bool space;
};

// Holds the pending line as a half-open range [first_, last_) of indices into the current
// paragraph's glyphs. The range means nothing for another vector, so a line must be emitted before
// the paragraph is cleared.
class LineBuilder {
public:
    LineBuilder(std::string_view text, TextLayout& out) : text_(text), out_(out) {}

    bool empty() const { return first_ == last_; }
    float width() const { return width_; }
    bool fits(float extra, float wrapWidth) const { return width_ + extra <= wrapWidth + kFitTolerance; }

    // Appends the glyphs [from, to) of the paragraph; they follow the line's
    // last glyph, or start it.
    void append(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to) {
        if (from == to) return;
        if (empty()) first_ = from;
        for (std::size_t i = from; i < to; ++i) width_ += glyphs[i].advance;
        last_ = to;
    }

    void emit(const std::vector<Glyph>& glyphs) {
        if (empty()) {
            out_.lines.emplace_back();
        } else {
            std::size_t begin = glyphs[first_].offset;
            // The cut runs to the end of the last glyph's bytes, so multi-byte characters stay
            // whole.
            std::size_t end = glyphs[last_ - 1].offset + glyphs[last_ - 1].length;
            out_.lines.emplace_back(text_.substr(begin, end - begin));
        }
        out_.lineWidths.push_back(width_);
        first_ = last_ = 0;
        width_ = 0;
    }

private:
    std::string_view text_;
    TextLayout& out_;
    std::size_t first_ = 0, last_ = 0;
    float width_ = 0;
};

// Places a word that does not fit on an empty line, one glyph at a time.
void breakLongRun(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to, float wrapWidth,
                  LineBuilder& line) {
    // The break needs a non-empty line, so each line takes at least one glyph even if the wrap
    // width is narrower than that. With advance 10 and wrap width 25, five glyphs split 2, 2, 1.
    // The last piece is not emitted, so the next word can still join it.
    for (std::size_t i = from; i < to; ++i) {
        if (!line.empty() && !line.fits(glyphs[i].advance, wrapWidth)) line.emit(glyphs);
        line.append(glyphs, i, i + 1);
    }
}

// Each round takes a run of spaces and the word after it. With advance 10 and wrap width 50, "ab
// cdef" first places "ab" (20); " cdef" would make 70, so "ab" is emitted and "cdef" (40) starts
// the next line.
void layoutParagraph(const std::vector<Glyph>& glyphs, float wrapWidth, LineBuilder& line) {
    if (wrapWidth <= 0) {
        line.append(glyphs, 0, glyphs.size());
        line.emit(glyphs);
        return;
    }
    std::size_t i = 0;
    const std::size_t n = glyphs.size();
    while (i < n) {
        std::size_t spacesEnd = i;
        float spacesWidth = 0;
        while (spacesEnd < n && glyphs[spacesEnd].space) spacesWidth += glyphs[spacesEnd++].advance;
        std::size_t wordEnd = spacesEnd;
        float wordWidth = 0;
        while (wordEnd < n && !glyphs[wordEnd].space) wordWidth += glyphs[wordEnd++].advance;

        if (spacesEnd == wordEnd) {
            // Trailing spaces: kept as far as they fit, never a line of their own.
            for (std::size_t s = i; s < spacesEnd && line.fits(glyphs[s].advance, wrapWidth); ++s)
                line.append(glyphs, s, s + 1);
            break;
        }
        if (line.fits(spacesWidth + wordWidth, wrapWidth)) {
            // Leading spaces of a paragraph stay; elsewhere the line is never
            // empty here, so these are the spaces between two words.
            line.append(glyphs, i, wordEnd);
        } else if (!line.empty()) {
            // The spaces at the break belong to neither line.
            line.emit(glyphs);
            if (line.fits(wordWidth, wrapWidth))
                line.append(glyphs, spacesEnd, wordEnd);
            else
                breakLongRun(glyphs, spacesEnd, wordEnd, wrapWidth, line);
        } else {
            // An empty line only happens at a paragraph's start, where the
            // leading spaces are kept and broken like the word.
            breakLongRun(glyphs, i, wordEnd, wrapWidth, line);
        }
        i = wordEnd;
    }
    // Runs for an empty paragraph too, which is how a blank line gets its place in the layout.
    line.emit(glyphs);
}

}  // namespace

bool isZeroWidthCodePoint(char32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

std::vector<Utf8CodePoint> decodeUtf8(std::string_view text) {
    std::vector<Utf8CodePoint> out;
    out.reserve(text.size());
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = byteAt(i);
        // Stays 0 for a byte that cannot lead a sequence, which makes the check below fail.
        std::size_t length = 0;
        char32_t value = 0, minimum = 0;
        if (lead < 0x80) {
            length = 1, value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        }
        // The length is checked before any continuation byte is read, so a sequence cut short at
        // the end never reads past the text.
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            unsigned char next = byteAt(i + k);
            if ((next & 0xC0) != 0x80) ok = false;
            value = (value << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach.
        if (ok && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back({kReplacement, i, 1});
            // Only one byte is skipped, so decoding picks up again at the next valid lead. A final
            // E2 82 gives two replacements.
            ++i;
            continue;
        }
        out.push_back({value, i, length});
        i += length;
    }
    return out;
}

std::string toValidUtf8(std::string_view text) {
    static constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";
    auto codePoints = decodeUtf8(text);
    const bool valid = std::none_of(codePoints.begin(), codePoints.end(), [&](const Utf8CodePoint& cp) {
        // A U+FFFD really present in the text spans three bytes and is not an error; one made by
        // the decoder spans a single byte.
        return cp.value == kReplacement && text.substr(cp.offset, cp.length) != kReplacementBytes;
    });
    if (valid) return std::string(text);
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        const Utf8CodePoint& cp = codePoints[i];
        if (cp.value != kReplacement || cp.length != 1) {
            out.append(text.substr(cp.offset, cp.length));
            continue;
        }
        out.append(kReplacementBytes);
        const bool surrogate = byteAt(cp.offset) == 0xED && cp.offset + 2 < text.size() &&
                               byteAt(cp.offset + 1) >= 0xA0 && byteAt(cp.offset + 1) <= 0xBF &&
                               (byteAt(cp.offset + 2) & 0xC0) == 0x80;
        if (surrogate) i += 2;  // its two continuation bytes read as two more U+FFFD
    }
    return out;
}

TextLayout layoutText(std::string_view text, const FontMetrics& font, Size dimensions, float maxLineWidth) {
    TextLayout out;
    out.lineHeight = font.lineHeight();
    // Zero stands for no wrapping. A width of 200 with a maximum of 100 wraps at 200.
    float wrapWidth = dimensions.width > 0 ? dimensions.width : (maxLineWidth > 0 ? maxLineWidth : 0);

    if (!text.empty()) {
        LineBuilder line(text, out);
        std::vector<Glyph> paragraph;
        auto codePoints = decodeUtf8(text);
        // Goes one step past the last code point to flush the final paragraph, so "a\n" gives two
        // lines, the second empty.
        for (std::size_t i = 0; i <= codePoints.size(); ++i) {
            if (i == codePoints.size() || codePoints[i].value == U'\n') {
                layoutParagraph(paragraph, wrapWidth, line);
                paragraph.clear();
                continue;
            }
            const auto& cp = codePoints[i];
            float advance = isZeroWidthCodePoint(cp.value) ? 0.0f : font.advance(cp.value);
            paragraph.push_back({cp.offset, cp.length, advance, cp.value == U' '});
        }
    }

    float widest = 0;
    for (float w : out.lineWidths) widest = std::max(widest, w);
    // A given width or height is reported as is, even when the lines need more room.
    out.width = dimensions.width > 0 ? dimensions.width : widest;
    out.height =
        dimensions.height > 0 ? dimensions.height : static_cast<float>(out.lines.size()) * out.lineHeight;
    return out;
}

}  // namespace eng
