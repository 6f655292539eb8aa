// The input widgets, driven the way the game and the runner drive them:
// edit boxes and text fields typed into through the injection helpers,
// sliders dragged, check boxes ticked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestScene.h"
#include "engine/Log.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiInjection.h"

namespace eng::ui {
namespace {

using testing::Journal;

// Three Persian letters, two bytes each: "طلا".
const std::string kPersian = "\xD8\xB7\xD9\x84\xD8\xA7";

// Writes each delegate call down as one journal entry, so a single comparison in a test checks
// which calls came, with what text and in what order.
class JournalDelegate : public EditBoxDelegate {
public:
    Journal journal;
    void editingDidBegin(EditBox*) override { journal.push_back("begin"); }
    void textChanged(EditBox*, const std::string& text) override { journal.push_back("changed " + text); }
    void editingDidEnd(EditBox*) override { journal.push_back("end"); }
    void returnPressed(EditBox* box) override { journal.push_back("return " + box->text()); }
};

class WidgetInputTest : public testing::WidgetTestScene {
protected:
    EditBox* addBox(Vec2 position) {
        EditBox* box = EditBox::create(Size(300, 50), "ui/box.png");
        box->setPosition(position);
        scene->addChild(box);
        return box;
    }
};

// One label shows both the placeholder and the typed text, so the box has to switch string, font,
// size and colour together. The two sets of values differ throughout (14 against 18, light against
// main), which makes a mix-up visible.
TEST_F(WidgetInputTest, EditBoxFields) {
    EditBox* box = addBox(Vec2(500, 300));
    EXPECT_EQ(box->contentSize(), Size(300, 50));
    // The background is a nine-slice filling the box.
    EXPECT_EQ(box->backgroundPicture()->contentSize(), Size(300, 50));
    EXPECT_EQ(box->backgroundPictureName(), "ui/box.png");

    box->setFontName("fonts/main.ttf");
    box->setFontSize(18);
    box->setFontColor(Color4B(1, 2, 3, 255));
    box->setPlaceholder("User name");
    box->setPlaceholderFontName("fonts/light.ttf");
    box->setPlaceholderFontSize(14);
    box->setPlaceholderFontColor(Color4B(9, 9, 9, 255));
    box->setReturnKey(EditBox::ReturnKey::Done);
    box->setInputMode(EditBox::InputMode::SingleLine);

    Label* shown = box->textLabel();
    EXPECT_TRUE(box->isShowingPlaceholder());
    EXPECT_EQ(shown->string(), "User name");
    EXPECT_EQ(shown->fontName(), "fonts/light.ttf");
    EXPECT_EQ(shown->fontSize(), 14);
    EXPECT_EQ(shown->textColor(), Color4B(9, 9, 9, 255));

    box->setText("ali");
    EXPECT_EQ(shown->string(), "ali");
    EXPECT_EQ(shown->fontName(), "fonts/main.ttf");
    EXPECT_EQ(shown->fontSize(), 18);
    EXPECT_EQ(shown->textColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(box->returnKey(), EditBox::ReturnKey::Done);
    EXPECT_TRUE(box->isSingleLine());

    // Single-line mode, set above, drops the line break and joins the halves without a space; the
    // text is not cut there.
    box->setText("two\nlines");
    EXPECT_EQ(box->text(), "twolines");
}

// The limit counts characters of UTF-8 text, not bytes. In the mixed row a limit of 3 keeps "a"
// and two Persian letters, which is 1 + 4 = 5 bytes. A limit of 0 means no limit.
TEST_F(WidgetInputTest, MaximumLengthCountsCharacters) {
    struct Case {
        const char* name;
        int maxLength;
        std::string set;
        std::string kept;
    };
    const Case cases[] = {
        {"shorter than the limit", 5, "abc", "abc"},
        {"cut to the limit", 5, "abcdefgh", "abcde"},
        {"Persian cut between letters, not bytes", 2, kPersian, kPersian.substr(0, 4)},
        {"mixed", 3, "a" + kPersian, "a" + kPersian.substr(0, 4)},
        {"no limit", 0, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"},
    };
    EditBox* box = addBox(Vec2(500, 300));
    for (const Case& c : cases) {
        // One box serves every row, so the previous limit is lifted first. The new limit is in
        // force before the text arrives, which tests the cut made by setText; the block after the
        // loop tests the cut made by setMaxLength.
        box->setMaxLength(0);
        box->setText("");
        box->setMaxLength(c.maxLength);
        box->setText(c.set);
        EXPECT_EQ(box->text(), c.kept) << c.name;
    }
    // A shorter limit cuts what is there, and typing stops at the limit.
    box->setMaxLength(0);
    box->setText("abcdef");
    box->setMaxLength(4);
    EXPECT_EQ(box->text(), "abcd");
    // Raising the limit does not bring back the "ef" cut away before. Four characters stand, so
    // two of the typed "xyz" fit and "z" is dropped. The false keeps the box in editing for the
    // calls below.
    box->setMaxLength(6);
    ASSERT_TRUE(typeIntoEditBox(box, "xyz", false));
    EXPECT_EQ(box->text(), "abcdxy");
    EXPECT_FALSE(box->insertText("q"));
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_EQ(box->text(), "abcdx");
}

TEST_F(WidgetInputTest, TypingAndReturnReachTheDelegateInOrder) {
    EditBox* box = addBox(Vec2(500, 300));
    JournalDelegate delegate;
    box->setDelegate(&delegate);
    // The delegate is attached already, yet this leaves no entry in the journal: text set from
    // code is not reported, typed text is.
    box->setText("al");
    // Without a third argument the helper also presses return, which is where "end" and "return
    // ali" come from.
    ASSERT_TRUE(typeIntoEditBox(box, "i"));
    EXPECT_EQ(delegate.journal, (Journal{"begin", "changed ali", "end", "return ali"}));
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(pressReturn(box)) << "return on a box not being edited";
}

TEST_F(WidgetInputTest, OnlyATapOverAnEnabledBoxStartsEditing) {
    EditBox* box = addBox(Vec2(500, 300));
    // The press lands on the box and the release 400 units to its right, more than its width of
    // 300, so the pair is no tap.
    input().touchDown(1, Vec2(500, 300));
    input().touchUp(1, Vec2(900, 300));
    EXPECT_FALSE(box->isEditing()) << "released off the box";

    box->setEnabled(false);
    EXPECT_FALSE(typeIntoEditBox(box, "x"));
    EXPECT_EQ(box->text(), "");

    box->setEnabled(true);
    ASSERT_TRUE(typeIntoEditBox(box, "x", false));
    box->setEnabled(false);
    EXPECT_FALSE(box->isEditing()) << "disabling ends editing";
}

// Edit boxes and text fields share one keyboard owner. Whoever starts editing takes the keyboard,
// and the earlier owner stops editing by itself.
TEST_F(WidgetInputTest, OneInputHoldsTheKeyboard) {
    EditBox* name = addBox(Vec2(500, 400));
    EditBox* password = addBox(Vec2(500, 200));
    TextField* field = TextField::create("search", "", 20);
    field->setFixedSize(Size(200, 40));
    field->setPosition(150, 100);
    scene->addChild(field);

    // With the return left out, this box is still editing when the next one is typed into, so the
    // keyboard is taken over, not merely free.
    ASSERT_TRUE(typeIntoEditBox(name, "ali", false));
    ASSERT_TRUE(typeIntoEditBox(password, "secret", false));
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(keyboardOwner(), password);
    ASSERT_TRUE(typeIntoTextField(field, "gold"));
    EXPECT_FALSE(password->isEditing());
    EXPECT_EQ(keyboardOwner(), field);
    field->removeFromParent();
    EXPECT_EQ(keyboardOwner(), nullptr) << "leaving the stage gives the keyboard back";
}

TEST_F(WidgetInputTest, PasswordsAreMaskedAndNeverLogged) {
    LogCapture log;
    EditBox* box = addBox(Vec2(500, 300));
    box->setPasswordMode(true);
    box->setMaxLength(8);
    JournalDelegate delegate;
    box->setDelegate(&delegate);
    // "hunter2" takes seven of the eight places, so one Persian letter fits: two bytes, one
    // character. The mask shows one asterisk for each character, eight here; counting bytes would
    // give nine.
    ASSERT_TRUE(typeIntoEditBox(box, "hunter2" + kPersian));
    EXPECT_EQ(box->text(), "hunter2" + kPersian.substr(0, 2));
    EXPECT_EQ(box->displayedText(), "********");
    EXPECT_EQ(box->textLabel()->string(), "********");
    box->setText("a much longer secret");
    EXPECT_FALSE(log.contains("hunter")) << "typed text in the log";
    EXPECT_FALSE(log.contains("secret")) << "set text in the log";
}

// The field takes its size from the shown text until a fixed size is set, and goes back to that
// when it is cleared. At font size 20 "Wolves" measures 6 * 10 = 60.
TEST_F(WidgetInputTest, TextFieldFields) {
    TextField* field = TextField::create("Clan name", "fonts/main.ttf", 20);
    field->setPosition(500, 300);
    scene->addChild(field);
    field->setPlaceholderColor(Color4B(100, 100, 100, 255));
    field->setTextColor(Color4B(250, 250, 0, 255));
    EXPECT_EQ(field->label()->string(), "Clan name");
    EXPECT_EQ(field->label()->textColor(), Color4B(100, 100, 100, 255));
    // Nine code points at 10 units each, one line of 24.
    EXPECT_EQ(field->contentSize(), Size(90, 24));

    field->setString("Wolves");
    EXPECT_EQ(field->string(), "Wolves");
    EXPECT_EQ(field->label()->textColor(), Color4B(250, 250, 0, 255));
    EXPECT_EQ(field->contentSize(), Size(60, 24));

    // The limit applies only while switched on.
    field->setMaxLength(3);
    // The limit is stored while switched off and leaves the six letters alone. Switching it on
    // cuts the present text at once, without a new setString.
    EXPECT_EQ(field->string(), "Wolves");
    field->setMaxLengthEnabled(true);
    EXPECT_EQ(field->string(), "Wol");
    field->setString(kPersian + kPersian);
    EXPECT_EQ(field->string(), kPersian);

    field->setFixedSize(Size(300, 60));
    field->setHorizontalAlignment(TextHAlign::Center);
    field->setVerticalAlignment(TextVAlign::Bottom);
    field->setFontSize(30);
    field->setFontName("fonts/bold.ttf");
    EXPECT_EQ(field->contentSize(), Size(300, 60));
    EXPECT_EQ(field->horizontalAlignment(), TextHAlign::Center);
    EXPECT_EQ(field->verticalAlignment(), TextVAlign::Bottom);
    EXPECT_EQ(field->fontSize(), 30);
    EXPECT_EQ(field->fontName(), "fonts/bold.ttf");
    field->clearFixedSize();
    EXPECT_EQ(field->contentSize(), Size(45, 36));
}

TEST_F(WidgetInputTest, TextFieldEditing) {
    TextField* field = TextField::create("", "", 20);
    field->setFixedSize(Size(200, 40));
    field->setPosition(500, 300);
    scene->addChild(field);
    Journal journal;
    // The event's number picks the name, so the list must keep the order of the EventType values.
    // The text is read during the call: "inserted ab" and "deleted a" show that events fire after
    // the text has changed.
    field->setEventCallback([&journal](TextField* f, TextField::EventType type) {
        const char* names[] = {"attached", "detached", "inserted", "deleted"};
        journal.push_back(std::string(names[static_cast<int>(type)]) + " " + f->string());
    });
    ASSERT_TRUE(typeIntoTextField(field, "ab"));
    EXPECT_TRUE(field->deleteBackward());
    field->detach();
    EXPECT_FALSE(field->insertText("c")) << "typing needs the keyboard";
    EXPECT_EQ(journal, (Journal{"attached ", "inserted ab", "deleted a", "detached a"}));
}

class SliderTest : public testing::WidgetTestScene {
protected:
    void SetUp() override {
        WidgetTestScene::SetUp();
        slider = Slider::create("ui/bar.png", "ui/bar.png", "ui/ball.png", "ui/box.png", "ui/icon.png");
        // The bar spans x 400..600 at y 290..310.
        slider->setPosition(500, 300);
        scene->addChild(slider);
        // The names follow the order of the enum values. Percent changes alone carry a number,
        // read from the slider during the call, so the new value must be in place by then.
        slider->setEventCallback([this](Slider* s, Slider::EventType type) {
            const char* names[] = {"percent", "down", "up", "cancelled"};
            journal.push_back(
                std::string(names[static_cast<int>(type)]) +
                (type == Slider::EventType::PercentChanged ? " " + std::to_string(s->percent()) : ""));
        });
    }
    Slider* slider = nullptr;
    Journal journal;
};

TEST_F(SliderTest, SetPercentFromCodeFiresNothing) {
    EXPECT_EQ(slider->contentSize(), Size(200, 20));
    EXPECT_EQ(slider->maxPercent(), 100);
    struct Case {
        int set, read;
    };
    // Values outside 0 to the maximum are pulled to the nearer end.
    for (const Case& c : {Case{40, 40}, Case{-1, 0}, Case{101, 100}, Case{100, 100}}) {
        slider->setPercent(c.set);
        EXPECT_EQ(slider->percent(), c.read) << c.set;
    }
    slider->setPercent(40);
    // The ball stands at its share of the bar's 200 units, 40 % being 80, and at half the height
    // of 20. The progress picture ends at the same point.
    EXPECT_EQ(slider->ballPosition(), Vec2(80, 10));
    EXPECT_EQ(slider->ballNormalPicture()->position(), Vec2(80, 10));
    EXPECT_EQ(slider->progressPicture()->contentSize(), Size(80, 20));
    EXPECT_TRUE(journal.empty());
}

TEST_F(SliderTest, DraggingTheBallFiresWholePercents) {
    // Set from code, so it moves the ball without an entry. The drag then begins on the ball, and
    // "down" brings no percent of its own.
    slider->setPercent(10);
    ASSERT_TRUE(dragSlider(slider, 75, 3));
    EXPECT_EQ(slider->percent(), 75);
    // From 10 % in three moves: 31.67 % rounds to 32, 53.33 % to 53.
    EXPECT_EQ(journal, (Journal{"down", "percent 32", "percent 53", "percent 75", "up"}));
}

TEST_F(SliderTest, PressingTheBarJumpsAndTheBallFollowsOffTheBar) {
    input().touchDown(1, Vec2(450, 300));
    EXPECT_EQ(slider->percent(), 25);
    EXPECT_EQ(slider->shownBallPicture(), slider->ballPressedPicture());
    // This point is past the right end and far above the bar. The slider keeps the touch it took
    // and stops at its maximum.
    input().touchMove(1, Vec2(700, 500));
    EXPECT_EQ(slider->percent(), 100);
    EXPECT_EQ(slider->shownBallPicture(), slider->ballPressedPicture()) << "pressed for the whole drag";
    input().touchUp(1, Vec2(700, 500));
    EXPECT_EQ(slider->shownBallPicture(), slider->ballNormalPicture());
    EXPECT_EQ(journal, (Journal{"down", "percent 25", "percent 100", "up"}));
}

TEST_F(SliderTest, ADisabledSliderIgnoresDrags) {
    slider->setEnabled(false);
    EXPECT_EQ(slider->shownBallPicture(), slider->ballDisabledPicture());
    EXPECT_FALSE(dragSlider(slider, 60));
    EXPECT_EQ(slider->percent(), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SliderTest, TheMaximumPercentScalesTheBar) {
    slider->setMaxPercent(10);
    ASSERT_TRUE(dragSlider(slider, 7, 1));
    EXPECT_EQ(slider->percent(), 7);
    // 7 of 10 is 70 % of 200 units, hence 140. Lowering the maximum to 5 afterwards pulls the
    // current 7 down with it.
    EXPECT_EQ(slider->ballPosition(), Vec2(140, 10));
    slider->setMaxPercent(5);
    EXPECT_EQ(slider->percent(), 5);
}

class CheckBoxTest : public testing::WidgetTestScene {
protected:
    void SetUp() override {
        WidgetTestScene::SetUp();
        // The sizes are defined before the check box is created from the pictures. The tick is
        // smaller, so a content size of 40 by 40 must come from the box picture.
        AssetSizes::define("ui/check_box.png", Size(40, 40));
        AssetSizes::define("ui/check_box_pressed.png", Size(40, 40));
        AssetSizes::define("ui/check_tick.png", Size(30, 30));
        AssetSizes::define("ui/check_box_disabled.png", Size(40, 40));
        AssetSizes::define("ui/check_tick_disabled.png", Size(30, 30));
        box = CheckBox::create("ui/check_box.png", "ui/check_box_pressed.png", "ui/check_tick.png",
                               "ui/check_box_disabled.png", "ui/check_tick_disabled.png");
        box->setPosition(500, 300);
        scene->addChild(box);
        // Each entry joins the event's kind with the state read from the box, so "selected on"
        // proves the state changed before the callback ran.
        box->setEventCallback([this](CheckBox* b, CheckBox::EventType type) {
            journal.push_back(std::string(type == CheckBox::EventType::Selected ? "selected" : "unselected") +
                              (b->isSelected() ? " on" : " off"));
        });
    }
    CheckBox* box = nullptr;
    Journal journal;
};

TEST_F(CheckBoxTest, ATapTogglesAndFires) {
    EXPECT_EQ(box->contentSize(), Size(40, 40));
    box->setSelected(true);
    box->setSelected(false);
    EXPECT_TRUE(journal.empty()) << "setSelected from code fires nothing";
    EXPECT_TRUE(toggleCheckBox(box));
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(toggleCheckBox(box));
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(journal, (Journal{"selected on", "unselected off"}));

    input().touchDown(1, Vec2(500, 300));
    input().touchUp(1, Vec2(600, 300));
    EXPECT_FALSE(box->isSelected()) << "a release off the box toggles nothing";
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(CheckBoxTest, FivePicturesShowByState) {
    struct Case {
        const char* name;
        bool selected, enabled, pressed;
        Sprite* (CheckBox::*box)() const;
        Sprite* (CheckBox::*tick)() const;  // none: no tick shows
    };
    const Case cases[] = {
        {"off", false, true, false, &CheckBox::boxPicture, nullptr},
        {"on", true, true, false, &CheckBox::boxPicture, &CheckBox::tickPicture},
        {"pressed", false, true, true, &CheckBox::boxPressedPicture, nullptr},
        {"disabled off", false, false, false, &CheckBox::boxDisabledPicture, nullptr},
        {"disabled on", true, false, false, &CheckBox::boxDisabledPicture, &CheckBox::tickDisabledPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setEnabled(c.enabled);
        box->setSelected(c.selected);
        if (c.pressed) input().touchDown(1, Vec2(500, 300));
        Sprite* wantBox = (box->*c.box)();
        Sprite* wantTick = c.tick ? (box->*c.tick)() : nullptr;
        EXPECT_EQ(box->shownBoxPicture(), wantBox);
        EXPECT_EQ(box->shownTickPicture(), wantTick);
        // The getters above tell which picture the check box reports; this loop checks the sprites
        // themselves. With a null wantTick the box picture alone may be visible.
        for (Sprite* s : {box->boxPicture(), box->boxPressedPicture(), box->boxDisabledPicture(),
                          box->tickPicture(), box->tickDisabledPicture()}) {
            EXPECT_EQ(s->isVisible(), s == wantBox || s == wantTick);
        }
        // Ends the press before the next row. A cancel is used because a release over the box
        // would toggle it.
        if (c.pressed) input().touchCancel(1);
    }
}

// The helpers act through touches that pass the scene's other widgets first, so false means the
// action never reached the target, whose state stays as it was.
TEST_F(WidgetInputTest, InjectionAnswersWhetherTheWidgetTookTheAction) {
    CheckBox* check = CheckBox::create("ui/box.png", "", "ui/ball.png", "", "");
    check->setPosition(500, 300);
    scene->addChild(check);
    // A window's mask in front of it takes the tap.
    Panel* mask = Panel::create(Size(1024, 576));
    mask->setTouchEnabled(true);
    scene->addChild(mask);
    EXPECT_FALSE(toggleCheckBox(check));
    EXPECT_FALSE(tapWidget(check));
    EXPECT_FALSE(check->isSelected());
    mask->removeFromParent();
    EXPECT_TRUE(tapWidget(check));
    EXPECT_TRUE(check->isSelected());
    EXPECT_FALSE(tapWidget(nullptr));
    EXPECT_FALSE(typeIntoEditBox(nullptr, "x"));
    EXPECT_FALSE(dragSlider(nullptr, 3));
}

}  // namespace
}  // namespace eng::ui
