// Form decoding of request bodies, the way the game builds them by hand.

#include "devserver/FormFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace devserver {
namespace {

TEST(FormFieldsTest, DecodesTheFirstValueOfEachKey) {
    const struct {
        const char* body;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"ns=ping", "ns", "ping"},
        {"ns=ping&&m=x", "m", "x"},          // the empty pair is skipped
        {"&&ns=ping&", "ns", "ping"},        // leading and trailing "&"
        {"u=first&u=second", "u", "first"},  // the first value wins
        {"u=&u=second", "u", ""},            // even when it is empty
        {"msg=a+b%20c", "msg", "a b c"},     // "+" and %20 are spaces
        {"p=%26%3D%25", "p", "&=%"},         // encoded separators stay inside the value
        {"p=50%", "p", "50%"},               // a stray "%" is kept
        {"p=%zz%4", "p", "%zz%4"},           // so is a malformed escape
        {"n%61me=x", "name", "x"},           // keys are decoded too
        {"flag", "flag", ""},                // no "=" means an empty value
        {"a=b=c", "a", "b=c"},               // only the first "=" splits
        {"ns=ping", "m", std::nullopt},
        {"", "ns", std::nullopt},
        {"&&", "ns", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const FormFields fields = FormFields::parse(c.body);
        EXPECT_EQ(fields.has(c.key), c.value.has_value());
        EXPECT_EQ(fields.get(c.key, "absent"), c.value.value_or("absent"));
    }
}

TEST(FormFieldsTest, KeepsEveryPairInBodyOrder) {
    const FormFields fields = FormFields::parse("b=2&&a=1&b=3&c");
    const std::vector<FormFields::Pair> expected = {{"b", "2"}, {"a", "1"}, {"b", "3"}, {"c", ""}};
    EXPECT_EQ(fields.pairs(), expected);
    EXPECT_TRUE(FormFields::parse("&&&").pairs().empty());
}

TEST(FormFieldsTest, ReadsIntegersStrictly) {
    const FormFields fields = FormFields::parse(
        "id=42&neg=-7&big=99999999999&word=4x&blank=&space=%205&plus=%2B5&huge=99999999999999999999");
    EXPECT_EQ(fields.getInt("id"), 42);
    EXPECT_EQ(fields.getInt("neg"), -7);
    EXPECT_EQ(fields.getInt("big"), 99999999999LL);
    EXPECT_EQ(fields.getInt("word", -1), -1);
    EXPECT_EQ(fields.getInt("blank", -1), -1);
    EXPECT_EQ(fields.getInt("space", -1), -1);
    EXPECT_EQ(fields.getInt("plus", -1), -1);
    EXPECT_EQ(fields.getInt("huge", -1), -1);
    EXPECT_EQ(fields.getInt("missing", 5), 5);
}

TEST(FormFieldsTest, EncodeThenDecodeGivesBackEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string encoded = formEncode(all);
    EXPECT_EQ(encoded.find_first_of("&=+ "), std::string::npos) << "no separator survives encoding";
    EXPECT_EQ(formDecode(encoded), all);
    EXPECT_EQ(FormFields::parse("v=" + encoded + "&w=1").get("v"), all);
    EXPECT_EQ(formEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(formEncode("a b&c"), "a%20b%26c");
}

}  // namespace
}  // namespace devserver
