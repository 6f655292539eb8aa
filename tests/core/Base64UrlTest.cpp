/*
 * Checks the Base64 encoder and decoder against fixed vectors, one direction at a time, and then
 * against each other over growing inputs. The encoder pads its last group with dots up to four
 * characters, while the decoder also takes unpadded text and keeps the whole bytes it read before
 * a stop.
 */
#include "core/Base64Url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64Url, EncodesWithTheUrlSafeAlphabetAndDotPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The bytes FB FF split into the six-bit values 62, 63 and 60, which give '-', '_' and '8',
    // and one dot fills the group.
    const Case cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI."},
        {"a", "YQ.."},
        {"\xFB\xFF", "-_8."},  // the two URL-safe characters
        {"", ""},
        {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "2LPZhNin2YU."},  // Persian "salam", 8 bytes
        {"[{\"k\":1}]", "W3siayI6MX1d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                static_cast<unsigned>(c.bytes.size())),
                  c.text);
    }
    // A null pointer with a non-zero length must yield empty text instead of a read of five bytes.
    EXPECT_EQ(base64_encode(nullptr, 5), "");
}

TEST(Base64Url, DecoderStopsAtThePadOrTheFirstForeignCharacter) {
    struct Case {
        const char* text;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"YWJj", "abc", "whole groups"},
        {"YWI.", "ab", "a group of 3 gives 2 bytes"},
        {"YQ..", "a", "a group of 2 gives 1 byte"},
        {"YWI", "ab", "the pad is optional"},
        {"YW J", "a", "a blank ends the data"},
        {"YQ..YWJj", "a", "nothing after the first pad is read"},
        {"YWJj+w==", "abc", "the standard alphabet's '+' is foreign"},
        {"YWJjZ", "abc", "a lone last character carries no whole byte"},
        {"-_8.", "\xFB\xFF", "URL-safe characters"},
        {"", "", "empty"},
        {".", "", "only a pad"},
    };
    for (const Case& c : cases) EXPECT_EQ(base64_decode(c.text), c.bytes) << c.why;
}

TEST(Base64Url, EveryLengthAndByteRoundTrips) {
    std::string bytes;
    // Pass n tests n bytes, since the new byte is appended last. The factor 37 is odd, so 256
    // passes in a row append every byte value once.
    for (int n = 0; n < 300; ++n) {
        const std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
                  std::string::npos);
        ASSERT_EQ(base64_decode(text), bytes) << "length " << n;
        bytes += static_cast<char>((n * 37 + 11) & 0xFF);
    }
}

}  // namespace
