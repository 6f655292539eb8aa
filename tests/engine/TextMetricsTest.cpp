/*
 * Checks how text is split into lines and measured, how UTF-8 is decoded and repaired, and how a
 * bitmap font supplies its own advances. A table of cases runs the layout rules under uniform
 * metrics, where widths can be worked out by hand, and the font tests then send text through the
 * same layoutText with advances read from a file. The UTF-8 tests call the decoder and the repair
 * function directly, because the layout results show only how many glyphs were counted, not which
 * values or byte offsets were found.
 */
#include "engine/TextMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureAssets.h"
#include "engine/BitmapFont.h"
#include "engine/Log.h"

namespace {

using eng::Size;

// At size 20 every code point advances 10 and a line is 24 high, so every
// expected width below is 10 x the counted code points.
struct MetricsCase {
    // Also becomes the generated test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    std::string text;
    float fontSize;
    // A component of 0 leaves that side free. A set width is both the wrap limit and the reported
    // width; a set height is reported whatever the text needs.
    Size dimensions;
    // Used as the wrap limit only while the box width is 0; 0 here as well means that only
    // newlines break.
    float maxLineWidth;
    // Lines keep the bytes of the input, so malformed bytes are expected back as they were and not
    // as U+FFFD.
    std::vector<std::string> lines;
    // The widest line, unless the box sets a width: "ab\ncde" gives 30, from its second line.
    float width;
    float height;
};

// GoogleTest prints a failing parameter through this operator. It has to sit in the namespace of
// MetricsCase, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const MetricsCase& c) {
    return os << c.name;
}

class TextMetricsTable : public ::testing::TestWithParam<MetricsCase> {};

// Runs once for each table row. The line height is compared even when the box overrides the total
// height or the text is empty, so it depends on the font size alone: empty text has height 0 but
// still a line height of 24.
TEST_P(TextMetricsTable, MatchesTheModel) {
    const MetricsCase& c = GetParam();
    auto layout = eng::layoutText(c.text, eng::UniformFontMetrics(c.fontSize), c.dimensions, c.maxLineWidth);
    EXPECT_EQ(layout.lines, c.lines);
    EXPECT_EQ(layout.lineCount(), c.lines.size());
    EXPECT_FLOAT_EQ(layout.width, c.width);
    EXPECT_FLOAT_EQ(layout.height, c.height);
    EXPECT_FLOAT_EQ(layout.lineHeight, 1.2f * c.fontSize);
}

// Nine code points in 17 bytes, since each letter takes two. The expected width of 90 therefore
// fails if bytes are counted in place of code points.
const std::string kPersian = "\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627";  // 4 + space + 4
const std::string kSalam = "\u0633\u0644\u0627\u0645";
const std::string kDonya = "\u062f\u0646\u06cc\u0627";

// Each row gives name, text, font size, box, wrap limit, lines, width and height. With a limit of
// 35, "abcdefgh" fits three glyphs (30) and a fourth would make 40, so it breaks into "abc", "def"
// and "gh", and three lines of 24 make 72. A line that exactly reaches the limit stays whole: "aa
// bb" is 50 wide and fits 50. Spaces at a break vanish, but trailing spaces stay as far as they
// fit: "aa  " under 30 keeps one of its two.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMetricsTable,
    ::testing::Values(
        MetricsCase{"ascii", "Hello", 20, {}, 0, {"Hello"}, 50, 24},
        MetricsCase{"persian", kPersian, 20, {}, 0, {kPersian}, 90, 24},
        MetricsCase{"rtlMarkPrefix", "\u200F" + kSalam, 20, {}, 0, {"\u200F" + kSalam}, 40, 24},
        MetricsCase{
            "everyZeroWidthRange",
            "a\u200B\u200C\u200D\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\uFEFFb",
            20,
            {},
            0,
            {"a\u200B\u200C\u200D\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\uFEFFb"},
            20,
            24},
        MetricsCase{"zeroWidthRangeEdgesAdvance",
                    "\u200A\u2010\u2029\u202F\u2065\u206A\uFEFE",
                    20,
                    {},
                    0,
                    {"\u200A\u2010\u2029\u202F\u2065\u206A\uFEFE"},
                    70,
                    24},
        MetricsCase{"newlineBreaks", "ab\ncde", 20, {}, 0, {"ab", "cde"}, 30, 48},
        MetricsCase{"trailingNewlineAddsEmptyLine", "ab\n", 20, {}, 0, {"ab", ""}, 20, 48},
        MetricsCase{"onlyNewlines", "\n\n", 20, {}, 0, {"", "", ""}, 0, 72},
        MetricsCase{"emptyTextHasNoLines", "", 20, {}, 0, {}, 0, 0},
        MetricsCase{"newlineBreaksEvenWhenItFits", "a\nb", 20, {}, 500, {"a", "b"}, 10, 48},
        MetricsCase{
            "overLongWordBreaksBetweenCodePoints", "abcdefgh", 20, {}, 35, {"abc", "def", "gh"}, 30, 72},
        MetricsCase{"overLongPersianWord",
                    kSalam + kDonya,
                    20,
                    {},
                    35,
                    {"\u0633\u0644\u0627", "\u0645\u062f\u0646", "\u06cc\u0627"},
                    30,
                    72},
        MetricsCase{
            "fragmentOfLongWordTakesNextWord", "abcdefghij k", 20, {}, 45, {"abcd", "efgh", "ij k"}, 40, 72},
        MetricsCase{"wrapNarrowerThanOneGlyph", "abc", 20, {}, 4, {"a", "b", "c"}, 10, 72},
        MetricsCase{"greedyWrapAtSpaces", "aa bb cc dd", 20, {}, 60, {"aa bb", "cc dd"}, 50, 48},
        MetricsCase{"exactFitStaysOnLine", "aa bb cc", 20, {}, 50, {"aa bb", "cc"}, 50, 48},
        MetricsCase{"spacesAtBreakDropped", "aa   bb", 20, {}, 40, {"aa", "bb"}, 20, 48},
        MetricsCase{"persianWrapsAtSpace", kPersian, 20, {}, 50, {kSalam, kDonya}, 40, 48},
        MetricsCase{"leadingSpacesKept", "  aa", 20, {}, 0, {"  aa"}, 40, 24},
        MetricsCase{"trailingSpacesKeptWhenFree", "aa  ", 20, {}, 0, {"aa  "}, 40, 24},
        MetricsCase{"trailingSpacesNeverOwnLine", "aa  ", 20, {}, 30, {"aa "}, 30, 24},
        MetricsCase{"fixedBoxGivesItsSize", "Hello", 20, {200, 100}, 0, {"Hello"}, 200, 100},
        MetricsCase{"fixedBoxWidthWraps", "abcdefgh", 20, {35, 0}, 0, {"abc", "def", "gh"}, 35, 72},
        MetricsCase{"boxWidthBeatsMaxWidth", "aa bb cc dd", 20, {60, 0}, 30, {"aa bb", "cc dd"}, 60, 48},
        MetricsCase{
            "boxHeightOnlyKeepsFreeWidth", "abcdefgh", 20, {0, 100}, 35, {"abc", "def", "gh"}, 30, 100},
        MetricsCase{"tallerTextThanBoxStillReportsBox",
                    "a\nb\nc\nd\ne",
                    20,
                    {100, 30},
                    0,
                    {"a", "b", "c", "d", "e"},
                    100,
                    30},
        MetricsCase{"otherSize", "abc", 18, {}, 0, {"abc"}, 27, 21.6f},
        MetricsCase{"badBytesCountOnce",
                    "a\xff\xfe"
                    "b",
                    20,
                    {},
                    0,
                    {"a\xff\xfe"
                     "b"},
                    40,
                    24},
        MetricsCase{"truncatedSequence", "\xe2\x80", 20, {}, 0, {"\xe2\x80"}, 20, 24},
        MetricsCase{"overlongForm", "\xc0\xaf", 20, {}, 0, {"\xc0\xaf"}, 20, 24},
        MetricsCase{"surrogateHalf", "\xed\xa0\x80", 20, {}, 0, {"\xed\xa0\x80"}, 30, 24},
        MetricsCase{"badBytesWrapLikeGlyphs", "\xff\xff\xff", 20, {}, 25, {"\xff\xff", "\xff"}, 20, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// The four characters take 1, 2, 3 and 4 bytes, so each offset is the sum of the lengths before
// it: 0, 1, 3, 6. The size is asserted first because the loop indexes up to 3.
TEST(Utf8, DecodesEachLengthWithOffsets) {
    auto cps = eng::decodeUtf8("a\u0633\u20ac\U0001F600");
    ASSERT_EQ(cps.size(), 4u);
    const char32_t values[] = {U'a', 0x0633, 0x20AC, 0x1F600};
    const std::size_t offsets[] = {0, 1, 3, 6};
    const std::size_t lengths[] = {1, 2, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cps[i].value, values[i]);
        EXPECT_EQ(cps[i].offset, offsets[i]);
        EXPECT_EQ(cps[i].length, lengths[i]);
    }
}

// The input literal is split after \xd8 because a hex escape swallows every hex digit that
// follows, and "a" is one.
TEST(Utf8, BadSequenceIsOneReplacementPerByteAndResyncs) {
    // A lead byte followed by a non-continuation: the lead alone is bad, the
    // next character still reads.
    auto cps = eng::decodeUtf8(
        "\xd8"
        "a\xf4\x90\x80\x80");
    // One bad lead, the "a", and four for the last sequence: F4 may only be followed by 80 to 8F,
    // so with 90 after it each of the four bytes fails by itself.
    ASSERT_EQ(cps.size(), 6u);
    EXPECT_EQ(cps[0].value, 0xFFFDu);
    EXPECT_EQ(cps[1].value, U'a');
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(cps[i].value, 0xFFFDu) << i;  // beyond U+10FFFF
}

class BitmapFontTest : public ::testing::Test {
    // A member, so it is built before each test body loads a font and lives until that test ends.
    eng::testing::ResourceRoot root_;
};

// Text from a reply is made valid before it is shown: what a label draws is
// always UTF-8 that any renderer accepts.
TEST(Utf8, ValidTextReplacesEveryBadSequence) {
    // The three UTF-8 bytes of U+FFFD, the replacement character.
    const std::string kFffd = "\xEF\xBF\xBD";
    // Replacements are not simply one per bad byte. A cut sequence such as E2 82 gives two, but an
    // encoded surrogate such as ED A0 80 is replaced as a whole by one, whereas the layout table
    // measures those same three bytes as three glyphs.
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because the NUL case needs an explicit length of
        // 3; built from a plain literal it would end after "a".
        std::string in;
        std::string out;
    } cases[] = {
        {"ascii", "hello", "hello"},
        {"persian", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a real U+FFFD stays", kFffd, kFffd},
        {"empty", "", ""},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + kFffd + "b"},
        {"lone lead", "a\xC3", "a" + kFffd},
        {"cut three-byte", "\xE2\x82z", kFffd + kFffd + "z"},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"lone high surrogate", "x\xED\xA0\x80y", "x" + kFffd + "y"},
        {"lone low surrogate", "\xED\xB0\x80", kFffd},
        {"surrogate pair as two", "\xED\xA0\xBD\xED\xB8\x80", kFffd + kFffd},
        {"0xFF", "\xFF\xFE", kFffd + kFffd},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = eng::toValidUtf8(c.in);
        EXPECT_EQ(out, c.out);
        // Repairing twice must equal repairing once, which also shows that the inserted
        // replacements are themselves accepted as valid.
        EXPECT_EQ(eng::toValidUtf8(out), out) << "valid text comes back unchanged";
    }
}

TEST_F(BitmapFontTest, ReadsLineHeightAndAdvancesFromItsFile) {
    // Must exist before the load, since the complaints about bad entries are logged while the font
    // is read.
    eng::LogCapture log;
    auto font = eng::BitmapFont::load("fonts/score.fnt");
    ASSERT_TRUE(font);
    EXPECT_FLOAT_EQ(font->lineHeight(), 40);

    auto layout = eng::layoutText("$100", *font);
    // "$" advances 18, "1" 12 and each "0" 20, which makes 70.
    EXPECT_FLOAT_EQ(layout.width, 18 + 12 + 20 + 20);
    EXPECT_FLOAT_EQ(layout.height, 40);
    // A Persian digit from the file, a character it lacks (default advance),
    // and a direction mark, which stays zero-width in every font.
    EXPECT_FLOAT_EQ(eng::layoutText("\u06f1z\u200F", *font).width, 14 + 10);

    // Bad entries cost only themselves: "x" had a negative advance.
    EXPECT_FLOAT_EQ(font->advance(U'x'), 10);
    EXPECT_TRUE(log.contains("\"ab\" is not one character"));
    EXPECT_TRUE(log.contains("\"x\" is not one character"));
}

// "11" is 24 wide and fits the limit of 30, but the second "11" does not fit beside it. The space
// at the break is dropped, so the width is 24, and two lines of 40 make 80.
TEST_F(BitmapFontTest, WrapsWithItsOwnAdvances) {
    auto font = eng::BitmapFont::load("fonts/score.fnt");
    ASSERT_TRUE(font);
    auto layout = eng::layoutText("11 11", *font, Size(), 30);
    EXPECT_EQ(layout.lines, (std::vector<std::string>{"11", "11"}));
    EXPECT_FLOAT_EQ(layout.width, 24);
    EXPECT_FLOAT_EQ(layout.height, 80);
}

TEST_F(BitmapFontTest, LoadedOnceAndShared) {
    auto first = eng::BitmapFont::load("fonts/score.fnt");
    auto second = eng::BitmapFont::load("fonts/score.fnt");
    // The first font is still held during the second load, so equal addresses mean one shared
    // object and not reused memory.
    EXPECT_EQ(first.get(), second.get());
}

TEST_F(BitmapFontTest, BadFilesGiveNoneWithALogLine) {
    struct Bad {
        const char* file;
        const char* logged;
    };
    const Bad cases[] = {
        {"fonts/missing.fnt", "not found"},
        {"fonts/broken.fnt", "is not JSON"},
        {"fonts/no_line_height.fnt", "no positive \"lineHeight\""},
        {"../fonts/score.fnt", "not found"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each file, so that a message from an earlier case cannot satisfy a
        // later one.
        eng::LogCapture log;
        EXPECT_FALSE(eng::BitmapFont::load(c.file)) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
    }
    // Both texts are valid JSON and still refused: one is an array, the other has a positive line
    // height but nothing else.
    EXPECT_FALSE(eng::BitmapFont::parse("inline", "[1, 2]"));
    EXPECT_FALSE(eng::BitmapFont::parse("inline", "{\"lineHeight\": 10}"));
}

}  // namespace
