/*
 * Checks which texts parseJson takes, what it leaves in the document and what it reports on
 * refusal. Most tests walk a table: a row is parsed, then the result, the error text or the kind
 * of number is compared with what the row expects. Limits are tried from both sides, such as the
 * deepest nesting allowed and one level more. The last test keeps one document through several
 * parses to show that nothing carries over.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using eng::parseJson;

// The brackets balance, so depth is the one thing that can get the text refused: nested(2) gives
// "[[]]".
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonTest, TheWholeTextMustBeOneValue) {
    // Built from a count and a character, because a string literal would be cut at its first NUL
    // on conversion to std::string.
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        std::string text;
        bool taken;
        const char* error;  // the start of the error, when refused
    } cases[] = {
        {"object", R"({"a":1})", true, ""},
        {"whitespace around", " \t\r\n{\"a\":1}\n ", true, ""},
        {"scalar root", "42", true, ""},
        {"byte-order mark", "\xEF\xBB\xBF{}", true, ""},
        {"empty", "", false, "The document is empty. at offset 0"},
        {"only a byte-order mark", "\xEF\xBB\xBF", false, "The document is empty. at offset 3"},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false, "Invalid value. at offset 3"},
        {"lone 0xEF", "\xEF{}", false, "Invalid value. at offset 0"},
        {"lone 0xBB", "\xBB{}", false, "Invalid value. at offset 0"},
        {"lone 0xBF", "\xBF{}", false, "Invalid value. at offset 0"},
        {"cut byte-order mark", "\xEF\xBB{}", false, "Invalid value. at offset 0"},
        {"junk after", "{} x", false, "The document root must not be followed by other values. at offset 3"},
        {"NUL then junk", "{\"success\":true,\"fund\":5}" + nul + "junk", false,
         "A NUL byte in the text. at offset 25"},
        {"NUL at the end", "{}" + nul, false, "A NUL byte in the text. at offset 2"},
        {"whitespace then NUL", "{} " + nul, false, "A NUL byte in the text. at offset 3"},
        {"NUL first", nul + "{}", false, "The document is empty. at offset 0"},
        {"NUL inside a string", "{\"a\":\"x" + nul + "y\"}", false, "Missing a closing quotation mark"},
        {"comment", "{} // no", false, "The document root must not be followed"},
    };
    // Offsets count bytes from the start of the text, the byte-order mark included, so a text of
    // nothing but the mark is empty at offset 3. In "NUL then junk" the object takes 25 bytes,
    // which puts the NUL at offset 25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        // A new document is already null. Starting from an object makes the null check below prove
        // that the refusal cleared it.
        doc.SetObject();
        std::string error;
        EXPECT_EQ(parseJson(doc, c.text, &error), c.taken);
        if (c.taken) {
            EXPECT_FALSE(doc.IsNull());
        } else {
            EXPECT_TRUE(doc.IsNull()) << "a refused text leaves no value behind";
            // A search that may start no later than position 0 matches only a prefix, so rows can
            // leave out the end of a long message.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

TEST(JsonTest, NestingIsCappedWithoutTouchingTheStack) {
    rapidjson::Document doc;
    EXPECT_TRUE(parseJson(doc, nested(eng::kMaxJsonDepth)));
    std::string error;
    EXPECT_FALSE(parseJson(doc, nested(eng::kMaxJsonDepth + 1), &error));
    // The 512 allowed brackets take offsets 0 to 511, so the error points at the 513th. This text
    // must change together with kMaxJsonDepth.
    EXPECT_EQ(error, "Nested deeper than 512 levels. at offset 512");
    // A million levels, far beyond any thread's stack for a recursive parse.
    EXPECT_FALSE(parseJson(doc, std::string(1'000'000, '['), &error));
    // Objects count towards the depth just as arrays do. The text is never closed either, so the
    // depth error has to come before the end of the text is reached.
    std::string objects;
    for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(parseJson(doc, objects, &error));
    EXPECT_EQ(error.rfind("Nested deeper", 0), 0u);
}

// A number answers yes to each kind that can hold it: 4294967296 is 2^32, too big for Uint but
// fine for Int64 and Uint64. Past the 64-bit range it becomes a double, and so does anything
// written with a fraction or an exponent, even a whole value such as 1e2.
TEST(JsonTest, IntegersTakeTheNarrowestFittingKind) {
    struct Case {
        const char* text;
        bool isInt, isUint, isInt64, isUint64, isDouble;
    } cases[] = {
        {"0", true, true, true, true, false},
        {"-0", true, true, true, true, false},
        {"2147483647", true, true, true, true, false},
        {"2147483648", false, true, true, true, false},
        {"-2147483648", true, false, true, false, false},
        {"-2147483649", false, false, true, false, false},
        {"4294967296", false, false, true, true, false},
        {"9223372036854775808", false, false, false, true, false},
        {"-9223372036854775808", false, false, true, false, false},
        {"18446744073709551615", false, false, false, true, false},
        {"18446744073709551616", false, false, false, false, true},
        {"-9223372036854775809", false, false, false, false, true},
        {"1.0", false, false, false, false, true},
        {"1e2", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        ASSERT_TRUE(parseJson(doc, c.text));
        EXPECT_EQ(doc.IsInt(), c.isInt);
        EXPECT_EQ(doc.IsUint(), c.isUint);
        EXPECT_EQ(doc.IsInt64(), c.isInt64);
        EXPECT_EQ(doc.IsUint64(), c.isUint64);
        EXPECT_EQ(doc.IsDouble(), c.isDouble);
    }
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(doc, "[-2147483648, 18446744073709551615, -9223372036854775808]"));
    // The minimum values have a magnitude one above the maximum of their type, so they would break
    // if the digits were read as a signed number and negated afterwards.
    EXPECT_EQ(doc[0].GetInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(doc[1].GetUint64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(doc[2].GetInt64(), std::numeric_limits<std::int64_t>::min());
}

// Rows cover rounding, subnormals and signed zero. 9007199254740993 is 2^53 + 1, which no double
// can hold, so GetDouble gives the even neighbour 9007199254740992. A value too small for a
// double, 1e-400, becomes 0 and is not an error.
TEST(JsonTest, DoublesAreReadExactlyAndOnlyWhenTheyFit) {
    struct Case {
        const char* text;
        double value;
    } exact[] = {
        {"0.1", 0.1},
        {"0e40", 0.0},
        {"-0.0", -0.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1e-400", 0.0},
        {"9007199254740993", 9007199254740992.0},
        {"0.699999988079071", 0.699999988079071},
    };
    for (const auto& c : exact) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        ASSERT_TRUE(parseJson(doc, std::string("[") + c.text + "]"));
        const double read = doc[0].GetDouble();
        EXPECT_EQ(read, c.value);
        // -0.0 compares equal to 0.0, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value));
    }
    // The largest double is about 1.7977e308. Anything that would round to infinity is refused,
    // unlike the underflow above.
    for (const char* tooBig : {"1.8e308", "-1.8e308", "1e400"}) {
        SCOPED_TRACE(tooBig);
        rapidjson::Document doc;
        std::string error;
        EXPECT_FALSE(parseJson(doc, tooBig, &error));
        EXPECT_NE(error.find("too big"), std::string::npos) << error;
    }
}

TEST(JsonTest, NanAndInfinityAreWordsOnlyWhenAsked) {
    rapidjson::Document doc;
    EXPECT_FALSE(parseJson(doc, "[NaN]"));
    EXPECT_FALSE(parseJson(doc, "[Infinity]"));
    ASSERT_TRUE(
        parseJson(doc, "[NaN, Infinity, -Infinity, 1.5]", nullptr, eng::JsonNumbers::WithNanAndInfinity));
    // NaN is unequal even to itself, so EXPECT_EQ cannot be used here.
    EXPECT_TRUE(std::isnan(doc[0].GetDouble()));
    EXPECT_EQ(doc[1].GetDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(doc[2].GetDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(doc[3].GetDouble(), 1.5);
    // The option admits the whole words only; a cut one is still an error.
    EXPECT_FALSE(parseJson(doc, "[Infinit]", nullptr, eng::JsonNumbers::WithNanAndInfinity));
}

// The same document goes through success, refusal and success. The refusal must drop the first
// object, and the last parse must not merge with it.
TEST(JsonTest, ADocumentCanBeReused) {
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(doc, R"({"a":"x"})"));
    EXPECT_FALSE(parseJson(doc, "{"));
    EXPECT_TRUE(doc.IsNull());
    ASSERT_TRUE(parseJson(doc, R"({"b":[1,2]})"));
    EXPECT_FALSE(doc.HasMember("a"));
    EXPECT_EQ(doc["b"].Size(), 2u);
}

}  // namespace
