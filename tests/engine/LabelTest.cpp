/*
 * Checks how Label keeps its text, font and looks, and how its content size follows from them.
 * Sizes come from a simple model that needs no TTF file, so the expected numbers can be worked out
 * by hand; bitmap fonts take their advances and line height from the .fnt fixtures. Creation and
 * later changes are both covered, including the rule that a refused change leaves the label as it
 * was. The fixture supplies the font files, and MissingAssets and the log show what was refused.
 */
#include "engine/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "FixtureAssets.h"
#include "engine/BitmapFont.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"

namespace {

using eng::Color4B;
using eng::Label;
using eng::Size;
using eng::TextHAlign;
using eng::TextVAlign;
using eng::Vec2;

using LabelTest = eng::testing::FixtureAssetsTest;

TEST_F(LabelTest, KindsKeepWhatTheyWereMadeWith) {
    Label* system = Label::createWithSystemFont("Title", "fonts/BadabomBBFixed.ttf", 40);
    Label* ttf = Label::createWithTTF("Text", "fonts/Yekan.ttf", 20, Size(300, 0), TextHAlign::Center,
                                      TextVAlign::Top);
    Label* bitmap = Label::createWithBitmapFont("fonts/score.fnt", "$", TextHAlign::Center, 0, Vec2(3, 4));
    // Checked before any getter runs, since a create function returns null when it refuses its
    // arguments.
    ASSERT_TRUE(system && ttf && bitmap);

    EXPECT_EQ(system->kind(), Label::Kind::SystemFont);
    EXPECT_EQ(system->fontName(), "fonts/BadabomBBFixed.ttf");  // a TTF path as a system font name
    EXPECT_FLOAT_EQ(system->fontSize(), 40);
    EXPECT_EQ(system->string(), "Title");

    EXPECT_EQ(ttf->kind(), Label::Kind::TrueType);
    EXPECT_EQ(ttf->dimensions(), Size(300, 0));
    EXPECT_EQ(ttf->horizontalAlignment(), TextHAlign::Center);
    EXPECT_EQ(ttf->verticalAlignment(), TextVAlign::Top);

    EXPECT_EQ(bitmap->kind(), Label::Kind::Bitmap);
    EXPECT_EQ(bitmap->fontName(), "fonts/score.fnt");
    EXPECT_EQ(bitmap->imageOffset(), Vec2(3, 4));
    EXPECT_EQ(bitmap->horizontalAlignment(), TextHAlign::Center);
    // Nothing about fonts was missing: TTF files are not read.
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

// For system and TTF labels a code point is half the font size wide and a line is 1.2 times the
// font size high: "Hello" at 20 is 5 * 10 = 50 by 24. A box width is reported as given, so the
// wrapped TTF text is 60 wide though its longest line takes 50. A maximum line width only limits
// wrapping: "11 11" under 30 reports the 24 its lines really need.
TEST_F(LabelTest, ContentSizeComesFromTheMetricsModel) {
    struct Case {
        const char* name;
        Label* label;
        Size size;
        std::size_t lines;
    };
    const Case cases[] = {
        {"systemFree", Label::createWithSystemFont("Hello", "Arial", 20), {50, 24}, 1},
        {"ttfFixedBox",
         Label::createWithTTF("Hello", "fonts/BerlinBFixed.ttf", 20, Size(200, 100)),
         {200, 100},
         1},
        {"ttfBoxWidthWraps",
         Label::createWithTTF("aa bb cc dd", "fonts/BerlinBFixed.ttf", 20, Size(60, 0)),
         {60, 48},
         2},
        {"bitmapFromFile", Label::createWithBitmapFont("fonts/score.fnt", "$100"), {70, 40}, 1},
        {"bitmapMaxWidth",
         Label::createWithBitmapFont("fonts/score.fnt", "11 11", TextHAlign::Left, 30),
         {24, 80},
         2},
        {"empty", Label::create(), {0, 0}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.label, nullptr) << c.name;
        EXPECT_EQ(c.label->contentSize(), c.size) << c.name;
        EXPECT_EQ(c.label->lineCount(), c.lines) << c.name;
    }
}

TEST_F(LabelTest, ChangesRelayout) {
    // Eleven code points of 10 each make the 110 expected below.
    Label* label = Label::createWithSystemFont("aa bb cc dd", "Arial", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->contentSize(), Size(110, 24));

    // Six code points fit in 60, so the text breaks into "aa bb" and "cc dd", each 50 wide, on two
    // lines of 24.
    label->setMaxLineWidth(60);
    EXPECT_EQ(label->contentSize(), Size(50, 48));
    label->setFontSize(10);  // 5 per code point: everything fits in 60 again
    EXPECT_EQ(label->contentSize(), Size(55, 12));
    // At 5 per code point the box holds six again, which gives two lines of 12. The width is now
    // the box's 30 and not the 25 of the text.
    label->setDimensions(Size(30, 0));  // the box width beats the max width
    EXPECT_EQ(label->contentSize(), Size(30, 24));
    EXPECT_FLOAT_EQ(label->lineHeight(), 12);
    // An empty box and a maximum width of 0 both switch wrapping off, so from here only the
    // newline in the text breaks lines.
    label->setDimensions(Size());
    label->setMaxLineWidth(0);
    label->setString("a\nbb");
    EXPECT_EQ(label->contentSize(), Size(10, 24));
    EXPECT_EQ(label->layout().lines, (std::vector<std::string>{"a", "bb"}));
    // The model looks at the font size and not at the face, so another TTF name leaves the size
    // alone.
    label->setFontName("fonts/Other.ttf");
    EXPECT_EQ(label->fontName(), "fonts/Other.ttf");
    EXPECT_EQ(label->contentSize(), Size(10, 24));

    eng::LogCapture log;
    // A size of 0 is refused with a log line, and the earlier 10 stays in force.
    label->setFontSize(0);
    EXPECT_FLOAT_EQ(label->fontSize(), 10);
    EXPECT_TRUE(log.contains("font size"));
}

TEST_F(LabelTest, LooksDoNotChangeTheSize) {
    Label* label = Label::createWithSystemFont("Title", "fonts/BadabomBBFixed.ttf", 40);
    ASSERT_NE(label, nullptr);
    const Size before = label->contentSize();
    EXPECT_FALSE(label->hasOutline());
    EXPECT_FALSE(label->hasShadow());

    // The node colour and the text colour are separate values; setting the second must not
    // overwrite the first, so both are read back below.
    label->setColor(eng::Color3B(250, 245, 33));
    label->setTextColor(Color4B(10, 20, 30, 40));
    label->enableOutline(Color4B(0, 0, 0, 100), 2);
    label->enableShadow(Color4B(0, 0, 0, 255), Vec2(2, -2), 2);

    EXPECT_EQ(label->contentSize(), before);
    EXPECT_EQ(label->color(), eng::Color3B(250, 245, 33));
    EXPECT_EQ(label->textColor(), Color4B(10, 20, 30, 40));
    EXPECT_TRUE(label->hasOutline());
    EXPECT_EQ(label->outlineColor(), Color4B(0, 0, 0, 100));
    EXPECT_FLOAT_EQ(label->outlineWidth(), 2);
    EXPECT_TRUE(label->hasShadow());
    EXPECT_EQ(label->shadowOffset(), Vec2(2, -2));
    EXPECT_FLOAT_EQ(label->shadowBlur(), 2);

    label->enableOutline(Color4B(0, 0, 0, 255), 0);  // width 0 is off
    EXPECT_FALSE(label->hasOutline());
    label->disableShadow();
    EXPECT_FALSE(label->hasShadow());
    EXPECT_EQ(label->contentSize(), before);
}

TEST_F(LabelTest, RightToLeftTextIsStoredAsGiven) {
    // A right-to-left mark followed by four Arabic letters. The width of 40 expected below is four
    // letters of 10, so the mark takes no room and the count is by code point, not by UTF-8 byte.
    const std::string text = "\u200F\u0633\u0644\u0627\u0645";
    Label* label =
        Label::createWithTTF(text, "fonts/Yekan.ttf", 20, Size(), TextHAlign::Right, TextVAlign::Center);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), text);
    EXPECT_EQ(label->horizontalAlignment(), TextHAlign::Right);
    EXPECT_EQ(label->verticalAlignment(), TextVAlign::Center);
    EXPECT_EQ(label->contentSize(), Size(40, 24));
    label->setHorizontalAlignment(TextHAlign::Left);
    EXPECT_EQ(label->horizontalAlignment(), TextHAlign::Left);
}

// A counting label shows a different text than it is given; callers that
// hold a plain Label must reach the override.
class PrefixedLabel : public Label {
public:
    void setString(const std::string& text) override {
        ++calls;
        // Must name the base version; an unqualified call would come back to this override without
        // end.
        Label::setString("#" + text);
    }
    int calls = 0;
};

TEST_F(LabelTest, StringSetterIsAnOverridePoint) {
    // The create functions build a plain Label, so a subclass is made by hand: new, then init,
    // then autorelease to give it to the pool.
    auto* prefixed = new PrefixedLabel();
    ASSERT_TRUE(prefixed->initWithBitmapFont("fonts/score.fnt", "0"));
    prefixed->autorelease();
    Label* asLabel = prefixed;
    asLabel->setString("12");
    // Exactly one call also shows that the init above set its "0" without going through the
    // override.
    EXPECT_EQ(prefixed->calls, 1);
    EXPECT_EQ(asLabel->string(), "#12");
    EXPECT_EQ(asLabel->contentSize(), Size(10 + 12 + 20, 40));  // '#' takes the default advance
}

// A font file that is absent or cannot be parsed gives no label and is recorded by name, in the
// order asked for. A font size of 0 or below gives none as well, but that is only logged, so
// "Arial" is not among the names.
TEST_F(LabelTest, UnreadableBitmapFontGivesNoneAndIsRecorded) {
    eng::LogCapture log;
    EXPECT_EQ(Label::createWithBitmapFont("fonts/missing.fnt", "1"), nullptr);
    EXPECT_EQ(Label::createWithBitmapFont("fonts/broken.fnt", "1"), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("x", "Arial", 0), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "Arial", -3), nullptr);
    EXPECT_EQ(eng::MissingAssets::names(),
              (std::vector<std::string>{"fonts/missing.fnt", "fonts/broken.fnt"}));
    EXPECT_TRUE(log.contains("font size"));

    Label* label = Label::createWithBitmapFont("fonts/score.fnt", "11");
    ASSERT_NE(label, nullptr);
    // A failed font change returns false and keeps the old font together with its layout: "11"
    // still measures 2 * 12 = 24 wide.
    EXPECT_FALSE(label->setFontName("fonts/no_line_height.fnt"));
    EXPECT_EQ(label->fontName(), "fonts/score.fnt");
    EXPECT_EQ(label->contentSize(), Size(24, 40));
    EXPECT_TRUE(eng::MissingAssets::contains("fonts/no_line_height.fnt"));
}

}  // namespace
