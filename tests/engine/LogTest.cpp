// Outside text (request names, names a reply carried, stored values) reaches
// log lines through Log::outside: it must not end a line, forge another, or
// flood the log.

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::Log;

struct OutsideCase {
    const char* label;
    std::string text;
    std::string shown;
};

TEST(LogOutsideTest, ControlCharactersAreEscapedAndPlainTextKept) {
    const OutsideCase kCases[] = {
        {"plain", "UserManager.setupHome", "UserManager.setupHome"},
        {"newline forging a line", "ping\n[E] devserver: forged", "ping\\n[E] devserver: forged"},
        {"carriage return", "a\rb", "a\\rb"},
        {"NUL", std::string("a\0b", 3), "a\\0b"},
        {"tab", "a\tb", "a\\tb"},
        {"terminal escape", "\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"DEL", "a\x7f", "a\\x7f"},
        // Escaped too, so "\\n" in a line always means an escaped newline.
        {"backslash", "a\\nb", "a\\\\nb"},
        {"Persian kept whole", "\xd8\xb1\xd8\xb3\xd8\xaa\xd9\x85", "\xd8\xb1\xd8\xb3\xd8\xaa\xd9\x85"},
        {"empty", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Log::outside(c.text), c.shown);
    }
}

TEST(LogOutsideTest, LongTextIsCutWithItsLengthNoted) {
    const std::string huge(100000, 'x');
    const std::string shown = Log::outside(huge);
    EXPECT_EQ(shown, std::string(Log::kOutsideTextBytes, 'x') + "... (100000 bytes)");
    EXPECT_EQ(Log::outside("abcdef", 3), "abc... (6 bytes)");
    EXPECT_EQ(Log::outside("abc", 3), "abc");
}

TEST(LogOutsideTest, ACutNeverSplitsACharacter) {
    // "ر" is two bytes; a cut after its first byte would leave half of it.
    const std::string text = "a\xd8\xb1z";
    EXPECT_EQ(Log::outside(text, 2), "a... (4 bytes)");
    EXPECT_EQ(Log::outside(text, 3), "a\xd8\xb1... (4 bytes)");
}

}  // namespace
