/*
 * Checks the text and number helpers of HHelper against inputs with known results: number
 * conversion, trimming, splitting, placeholder replacement, UTF-8 counting and cutting, and form
 * encoding. Several tests loop over a local table, so a new edge case is one more row. The encoder
 * and decoder are held to each other, since what urlEncode writes must come back unchanged from
 * urlDecode. The date test alone changes shared state, the engine clock, and hands it back before
 * it ends.
 */
#include "core/HHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Clock.h"

namespace {

// A two-letter Persian word ("ما", 4 bytes) and a longer greeting.
const std::string kMa = "\xD9\x85\xD8\xA7";
const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // "سلام"

TEST(HHelperNumbers, ToStringOfFloatIsTheStreamForm) {
    struct Case {
        float value;
        const char* text;
    };
    // A stream keeps six significant digits by default, so 1234567 becomes 1.23457e+06, and whole
    // numbers lose their decimal point.
    const Case cases[] = {
        {2.5f, "2.5"}, {3.0f, "3"}, {1234567.0f, "1.23457e+06"}, {-0.25f, "-0.25"}, {0.0f, "0"}};
    for (const Case& c : cases) EXPECT_EQ(HHelper::toString(c.value), c.text) << c.value;
    EXPECT_EQ(HHelper::toString(-42), "-42");
    EXPECT_EQ(HHelper::toString(INT_MIN), "-2147483648");
}

TEST(HHelperNumbers, StoiReadsLikeAStream) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading spaces are skipped and reading stops at the first character that does not fit, so
    // "3.9" gives 3. Text without a number gives 0, and a number too large for an int stops at the
    // nearer limit.
    const Case cases[] = {
        {"42", 42},
        {"  17abc", 17},
        {"-5", -5},
        {"abc", 0},
        {"", 0},
        {"3.9", 3},
        {"+8", 8},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(HHelper::stoi(c.text), c.value) << '"' << c.text << '"';
}

TEST(HHelperNumbers, RoundPutsExactHalvesAndNegativesTowardZero) {
    struct Case {
        float x;
        int rounded;
    };
    // A positive value goes up only when its fraction is above one half: 2.5 stays at 2 and 2.51
    // becomes 3. A negative value just loses its fraction, so -1.7 gives -1, not -2.
    const Case cases[] = {
        {2.5f, 2}, {2.51f, 3},    {-1.7f, -1},    {-0.5f, 0}, {0.49f, 0},
        {1.5f, 1}, {100.5f, 100}, {100.51f, 101}, {0.f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HHelper::round(c.x), c.rounded) << c.x;
    // Values no int holds give the nearest limit instead of undefined behaviour.
    EXPECT_EQ(HHelper::round(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(HHelper::round(1e20f), INT_MAX);
    EXPECT_EQ(HHelper::round(-1e20f), INT_MIN);
    EXPECT_EQ(HHelper::round(std::numeric_limits<float>::infinity()), INT_MAX);
}

TEST(HHelperStrings, TrimRemovesOnlySpaces) {
    EXPECT_EQ(HHelper::trim("  a b  "), "a b");
    EXPECT_EQ(HHelper::trim("   "), "");
    EXPECT_EQ(HHelper::trim(""), "");
    EXPECT_EQ(HHelper::trim("\ta\n"), "\ta\n");
    EXPECT_EQ(HHelper::trim(" " + kSalam + " "), kSalam);
}

TEST(HHelperStrings, SplitFollowsTheLineReader) {
    using V = std::vector<std::string>;
    EXPECT_EQ(HHelper::split("a,,b", ','), (V{"a", "", "b"}));
    // As with std::getline, a delimiter at the end opens no further field, while one at the start
    // does give an empty first field.
    EXPECT_EQ(HHelper::split("a,b,", ','), (V{"a", "b"}));
    EXPECT_EQ(HHelper::split(",a", ','), (V{"", "a"}));
    EXPECT_EQ(HHelper::split("", ','), V{});
    EXPECT_EQ(HHelper::split("abc", ','), V{"abc"});
}

TEST(HHelperStrings, ReplaceTakesOnlyTheFirstPlaceholder) {
    EXPECT_EQ(HHelper::ReplaceStringPieceBy("wait %XXX% s", "%XXX%", "5"), "wait 5 s");
    EXPECT_EQ(HHelper::ReplaceStringPieceBy("%XXX% and %XXX%", "%XXX%", "1"), "1 and %XXX%");
    EXPECT_EQ(HHelper::ReplaceStringPieceBy("no placeholder", "%XXX%", "5"), "no placeholder");
    // std::string::find reports an empty search text at position 0, so without a special case this
    // would come out as "5abc".
    EXPECT_EQ(HHelper::ReplaceStringPieceBy("abc", "", "5"), "abc");
    EXPECT_EQ(HHelper::ReplaceStringPieceBy(kSalam + " %YYY%", "%YYY%", kMa), kSalam + " " + kMa);
}

TEST(HHelperStrings, CharacterCountIsInCodePoints) {
    EXPECT_EQ(HHelper::getCharArrayLength(kMa.c_str()), 2u);
    EXPECT_EQ(HHelper::getCharArrayLength(kSalam), 4u);
    EXPECT_EQ(HHelper::getCharArrayLength("abc"), 3u);
    // The cast gives the null a character pointer type. It must count as zero before a byte is
    // read.
    EXPECT_EQ(HHelper::getCharArrayLength(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(HHelper::getCharArrayLength("\xF0\x9F\x98\x80"), 1u);  // one emoji, 4 bytes
}

TEST(HHelperStrings, DateTimeIsUnpaddedLocalTime) {
    eng::Clock::setZoneOffsetSeconds(0);
    eng::Clock::setManual(1714745229);  // 3 May 2024, 14:07:09 UTC
    EXPECT_EQ(HHelper::GetCurrentDateTime(), "2024-5-3 14-7-9");
    eng::Clock::setZoneOffsetSeconds(3 * 3600 + 1800);  // Tehran standard time
    // The offset is added to the same instant: 14:07:09 plus 3:30 is 17:37:09, still on 3 May.
    EXPECT_EQ(HHelper::GetCurrentDateTime(), "2024-5-3 17-37-9");
    // The clock and zone are static, so a pinned time would carry over into tests that run later
    // in this process.
    eng::Clock::useSystem();
    eng::Clock::useSystemZone();
}

TEST(FormEncoding, ValuesCannotBreakTheRequest) {
    struct Case {
        std::string value;
        const char* encoded;
    };
    // A space turns into '+', so a real plus sign has to be written as %2B or the decoder could
    // not tell them apart. The row with a zero byte passes its length, 5, because a plain C string
    // would end at "nul".
    const Case cases[] = {
        {"a&b=c", "a%26b%3Dc"},
        {"1+1", "1%2B1"},
        {"two words", "two+words"},
        {"ab/cd=", "ab%2Fcd%3D"},  // a purchase token
        {"ok-_.~AZaz09", "ok-_.~AZaz09"},
        {kSalam, "%D8%B3%D9%84%D8%A7%D9%85"},
        {"100%", "100%25"},
        {"line\nbreak", "line%0Abreak"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HHelper::urlEncode(c.value), c.encoded);
        EXPECT_EQ(HHelper::urlDecode(c.encoded), c.value) << c.encoded;
    }
}

TEST(FormEncoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string encoded = HHelper::urlEncode(all);
    EXPECT_EQ(encoded.find_first_of("&= "), std::string::npos);
    // Equal first and last positions mean at most one '+' in the output, although the input holds
    // both a space and a plus byte.
    EXPECT_EQ(encoded.find('+'), encoded.rfind('+')) << "only the space becomes '+'";
    EXPECT_EQ(HHelper::urlDecode(encoded), all);
}

TEST(FormEncoding, DecoderKeepsAStrayPercentSign) {
    struct Case {
        const char* encoded;
        const char* value;
    };
    // A percent sign counts as an escape only with two hex digits after it, in either case. In
    // "%%41" the first one is followed by "%4", so it stays as it is, and the second then decodes
    // to 'A'.
    const Case cases[] = {
        {"%", "%"}, {"%4", "%4"}, {"%zz1", "%zz1"}, {"a%2", "a%2"}, {"%2b%2B", "++"}, {"%%41", "%A"},
    };
    for (const Case& c : cases) EXPECT_EQ(HHelper::urlDecode(c.encoded), c.value) << c.encoded;
}

TEST(HHelperStrings, CutUtf8NeverSplitsACharacter) {
    const std::string sin = "\xd8\xb3";           // two bytes
    const std::string euro = "\xe2\x82\xac";      // three bytes
    const std::string face = "\xf0\x9f\x98\x80";  // four bytes
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string cut;
    };
    // The limit is in bytes, and a character that would cross it is dropped whole. Three two-byte
    // letters under a limit of 5 leave two letters, 4 bytes, and a four-byte face under a limit of
    // 3 leaves nothing.
    const std::vector<Case> cases = {
        {"hello", 10, "hello"},
        {"hello", 5, "hello"},
        {"hello", 3, "hel"},
        {"", 3, ""},
        {"ab" + sin, 3, "ab"},
        {"ab" + sin, 4, "ab" + sin},
        {sin + sin + sin, 5, sin + sin},
        {"a" + euro, 2, "a"},
        {"a" + euro, 3, "a"},
        {"a" + euro, 4, "a" + euro},
        {face + "x", 3, ""},
        {face + "x", 4, face},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HHelper::cutUtf8(c.text, c.maxBytes), c.cut) << c.maxBytes;
}

}  // namespace
