// The display widgets: buttons and their looks, image views, texts, loading
// bars, panels and web views; how each takes its size from its picture or
// text, and what a missing picture leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WidgetTestScene.h"
#include "engine/MissingAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiInjection.h"
#include "engine/ui/WebView.h"
#include "engine/ui/Widget.h"

namespace eng::ui {
namespace {

using WidgetControlsTest = testing::WidgetTestScene;

// Compares every kind with every other, 11 x 11 checks, so a control that derived from another
// listed control, such as a TextField from EditBox, would fail. Widget alone is tested by typeid:
// it is the base of all the others, and a dynamic_cast to it would succeed for each of them.
TEST_F(WidgetControlsTest, EveryKindIsItsOwnType) {
    // The game tells widgets apart by run-time type tests.
    using Test = std::function<bool(Node*)>;
    struct Kind {
        const char* name;
        Node* node;
        Test isOwnType;
    };
    const std::vector<Kind> kinds = {
        {"Widget", Widget::create(), [](Node* n) { return typeid(*n) == typeid(Widget); }},
        {"Button", Button::create(), [](Node* n) { return dynamic_cast<Button*>(n) != nullptr; }},
        {"ImageView", ImageView::create(), [](Node* n) { return dynamic_cast<ImageView*>(n) != nullptr; }},
        {"Text", Text::create(), [](Node* n) { return dynamic_cast<Text*>(n) != nullptr; }},
        {"LoadingBar", LoadingBar::create(), [](Node* n) { return dynamic_cast<LoadingBar*>(n) != nullptr; }},
        {"Panel", Panel::create(), [](Node* n) { return dynamic_cast<Panel*>(n) != nullptr; }},
        {"EditBox", EditBox::create(), [](Node* n) { return dynamic_cast<EditBox*>(n) != nullptr; }},
        {"TextField", TextField::create(), [](Node* n) { return dynamic_cast<TextField*>(n) != nullptr; }},
        {"Slider", Slider::create(), [](Node* n) { return dynamic_cast<Slider*>(n) != nullptr; }},
        {"CheckBox", CheckBox::create(), [](Node* n) { return dynamic_cast<CheckBox*>(n) != nullptr; }},
        {"WebView", WebView::create(), [](Node* n) { return dynamic_cast<WebView*>(n) != nullptr; }},
    };
    for (const Kind& k : kinds) {
        ASSERT_NE(k.node, nullptr) << k.name;
        EXPECT_NE(dynamic_cast<Widget*>(k.node), nullptr) << k.name;
        for (const Kind& other : kinds) {
            // True is expected only on the diagonal, where both references name the same table
            // entry.
            EXPECT_EQ(other.isOwnType(k.node), &k == &other) << k.name << " as " << other.name;
        }
    }
}

TEST_F(WidgetControlsTest, ButtonTakesItsSizeFromTheNormalPicture) {
    Button* fromFiles = Button::create("ui/btn_normal.png", "ui/btn_pressed.png", "ui/btn_disabled.png");
    EXPECT_EQ(fromFiles->contentSize(), Size(100, 40));
    EXPECT_EQ(fromFiles->normalPicture()->pictureName(), "ui/btn_normal.png");
    EXPECT_EQ(fromFiles->pressedPicture()->pictureName(), "ui/btn_pressed.png");
    EXPECT_EQ(fromFiles->disabledPicture()->pictureName(), "ui/btn_disabled.png");
    // The picture nodes are the button's own children, reachable for shaders.
    EXPECT_EQ(fromFiles->normalPicture()->parent(), fromFiles);

    // The same create call can take its name from the sprite frames instead of a file; the empty
    // names leave the pressed and disabled pictures unset without recording them as missing.
    Button* fromFrame = Button::create("btn_frame.png", "", "", PictureSource::Frame);
    EXPECT_EQ(fromFrame->contentSize(), Size(50, 30));
    EXPECT_EQ(fromFrame->normalPictureName(), "btn_frame.png");

    // Without a source argument the name is read as a file, even though this button began with a
    // frame. The size follows the new picture, and the picture node moves to the new centre, half
    // of 64 x 48.
    fromFrame->loadNormalPicture("ui/icon.png");
    EXPECT_EQ(fromFrame->contentSize(), Size(64, 48));
    EXPECT_EQ(fromFrame->normalPicture()->position(), Vec2(32, 24));
    EXPECT_EQ(MissingAssets::count(), 0u);
}

// Separates the look a button is in from the picture it draws: without a picture of its own, a
// pressed or disabled button still reports that look but shows the normal picture. The three
// picture nodes exist in every case, and exactly one of them is visible.
TEST_F(WidgetControlsTest, ButtonLooks) {
    struct Case {
        const char* name;
        std::string pressed, disabled;
        bool enabled, highlighted;
        Button::Look look;
        // Index into the array of picture nodes built in the loop below.
        int shown;  // 0 normal, 1 pressed, 2 disabled picture
    };
    const Case cases[] = {
        {"normal", "ui/btn_pressed.png", "ui/btn_disabled.png", true, false, Button::Look::Normal, 0},
        {"pressed", "ui/btn_pressed.png", "ui/btn_disabled.png", true, true, Button::Look::Pressed, 1},
        {"disabled", "ui/btn_pressed.png", "ui/btn_disabled.png", false, false, Button::Look::Disabled, 2},
        {"pressed without its own picture", "", "", true, true, Button::Look::Pressed, 0},
        {"disabled without its own picture", "", "", false, false, Button::Look::Disabled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = Button::create("ui/btn_normal.png", c.pressed, c.disabled);
        b->setPosition(500, 300);
        // The button has to be in the scene before the touch is sent, because input reaches it
        // through the scene.
        scene->addChild(b);
        b->setEnabled(c.enabled);
        if (c.highlighted) input().touchDown(1, Vec2(500, 300));
        EXPECT_EQ(b->look(), c.look);
        Sprite* pictures[] = {b->normalPicture(), b->pressedPicture(), b->disabledPicture()};
        EXPECT_EQ(b->shownPicture(), pictures[c.shown]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pictures[i]->isVisible(), i == c.shown) << i;
        // Ends the touch while the button is still in the scene, so the next case starts with no
        // finger down.
        if (c.highlighted) input().touchUp(1, Vec2(500, 300));
        b->removeFromParent();
    }
}

TEST_F(WidgetControlsTest, ButtonTitle) {
    Button* b = Button::create("ui/btn_normal.png");
    // The label is made only when a title is set; until then the text reads as empty.
    EXPECT_EQ(b->titleLabel(), nullptr);
    EXPECT_EQ(b->titleText(), "");
    b->setTitleText("Attack");
    b->setTitleColor(Color3B(255, 200, 0));
    b->setTitleFontName("fonts/bold.ttf");
    b->setTitleFontSize(22);
    ASSERT_NE(b->titleLabel(), nullptr);
    EXPECT_EQ(b->titleText(), "Attack");
    EXPECT_EQ(b->titleColor(), Color3B(255, 200, 0));
    EXPECT_EQ(b->titleFontName(), "fonts/bold.ttf");
    EXPECT_EQ(b->titleFontSize(), 22);
    // The title sits at the centre of the 100 x 40 button.
    EXPECT_EQ(b->titleLabel()->position(), Vec2(50, 20));
    // A game child added at z 0 draws above the title and the pictures.
    auto* badge = Node::create();
    b->addChild(badge);
    const auto order = b->childrenInDrawOrder();
    EXPECT_EQ(order.back(), badge);
    EXPECT_EQ(order[order.size() - 2], b->titleLabel());
}

// Setting a size by hand turns off following the picture. The 100 x 40 picture is then scaled by
// 200 / 100 = 2 and 60 / 40 = 1.5. With nine-slice on, the picture node takes the button's size
// itself and its scale goes back to 1, so the stretch is not applied twice.
TEST_F(WidgetControlsTest, ButtonWithAFixedSizeStretchesItsPictures) {
    Button* b = Button::create("ui/btn_normal.png", "ui/btn_pressed.png");
    b->setContentSize(Size(200, 60));
    EXPECT_TRUE(b->isSizeFixed());
    EXPECT_FLOAT_EQ(b->normalPicture()->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(b->normalPicture()->scaleY(), 1.5f);
    b->setNineSliceEnabled(true);
    EXPECT_EQ(b->normalPicture()->contentSize(), Size(200, 60));
    EXPECT_FLOAT_EQ(b->normalPicture()->scaleX(), 1.0f);
    // A new picture keeps the size set by hand.
    b->loadNormalPicture("ui/icon.png");
    EXPECT_EQ(b->contentSize(), Size(200, 60));
    // Gives up the fixed size and at once takes that of the current picture, 64 x 48.
    b->followPictureSize();
    EXPECT_EQ(b->contentSize(), Size(64, 48));
}

// A missing picture never makes create return null: the widget exists with an empty picture and
// size 0, so callers can go on using it.
TEST_F(WidgetControlsTest, MissingPicturesLeaveEmptyImagesAndAreRecorded) {
    Button* b = Button::create("ui/none.png", "ui/btn_pressed.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->normalPicture()->isEmpty());
    EXPECT_EQ(b->contentSize(), Size(0, 0));
    b->setPosition(500, 300);
    scene->addChild(b);
    EXPECT_FALSE(tapWidget(b)) << "an empty button covers no point, not even its own position";

    ImageView* fromFrame = ImageView::create("no_frame.png", PictureSource::Frame);
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->pictureSize(), Size(0, 0));

    ImageView* image = ImageView::create("ui/icon.png");
    // Replacing a good picture with a missing one does not keep the old one; the view empties and
    // shrinks to 0.
    image->loadPicture("ui/gone.png");
    EXPECT_TRUE(image->picture()->isEmpty());
    EXPECT_EQ(image->contentSize(), Size(0, 0));

    LoadingBar* bar = LoadingBar::create("ui/no_bar.png", 40);
    ASSERT_NE(bar, nullptr);
    // 40 percent of an empty picture is still an empty rectangle.
    EXPECT_EQ(bar->filledRect().size, Size(0, 0));

    // Files and frames share one record, listed here in the order they were asked for. The pressed
    // picture exists and the disabled name is empty, so neither appears.
    EXPECT_EQ(MissingAssets::names(),
              (std::vector<std::string>{"ui/none.png", "no_frame.png", "ui/gone.png", "ui/no_bar.png"}));
}

TEST_F(WidgetControlsTest, ImageViewFollowsItsPictureUnlessSized) {
    ImageView* image = ImageView::create("ui/icon.png");
    EXPECT_EQ(image->contentSize(), Size(64, 48));
    EXPECT_FALSE(image->isSizeFixed());
    EXPECT_EQ(image->isTouchEnabled(), false);
    image->loadPicture("btn_frame.png", PictureSource::Frame);
    EXPECT_EQ(image->contentSize(), Size(50, 30));
    EXPECT_EQ(image->pictureSource(), PictureSource::Frame);

    // From here the view keeps 100 x 90 whatever picture is loaded, while pictureSize still tells
    // the picture's own size. The 128 x 96 picture is scaled to fit, by 100 / 128 across, and
    // centred at (50, 45).
    image->setContentSize(Size(100, 90));
    image->loadPicture("ui/big_icon.png");
    EXPECT_EQ(image->contentSize(), Size(100, 90));
    EXPECT_EQ(image->pictureSize(), Size(128, 96));
    EXPECT_FLOAT_EQ(image->picture()->scaleX(), 100.0f / 128);
    EXPECT_EQ(image->picture()->position(), Vec2(50, 45));

    image->setNineSliceEnabled(true);
    // The rectangle is the stretchable middle in picture coordinates: 10 + 108 leaves 10 of the
    // 128 width and 10 + 76 leaves 10 of the 96 height, a border of 10 on every side.
    image->setCapInsets(Rect(10, 10, 108, 76));
    EXPECT_EQ(image->picture()->contentSize(), Size(100, 90));
    EXPECT_EQ(image->capInsets(), Rect(10, 10, 108, 76));
    // Nine-slice resizes the picture node to 100 x 90, so the natural size has to be remembered
    // apart from it; followPictureSize relies on that below.
    EXPECT_EQ(image->pictureSize(), Size(128, 96));

    image->followPictureSize();
    EXPECT_EQ(image->contentSize(), Size(128, 96));
}

TEST_F(WidgetControlsTest, TextIsMeasuredByTheLabelMetrics) {
    Text* text = Text::create("Gold", "fonts/main.ttf", 20);
    // Four code points at half the size each; one line of 1.2 sizes.
    EXPECT_EQ(text->contentSize(), Size(40, 24));
    EXPECT_EQ(text->fontName(), "fonts/main.ttf");
    text->setString("\xD8\xB7\xD9\x84\xD8\xA7");  // three Persian letters
    // Three letters at 10 each make 30, although the string holds six bytes.
    EXPECT_EQ(text->contentSize(), Size(30, 24));
    text->setFontSize(10);
    EXPECT_EQ(text->contentSize(), Size(15, 12));
    // A size that is not positive is ignored and the previous one stays. At creation there is no
    // previous size, so 0 falls back to the default instead.
    text->setFontSize(-3);
    EXPECT_EQ(text->fontSize(), 10);

    // A text area replaces the measured size, and the label is centred in it at (100, 25).
    text->setTextAreaSize(Size(200, 50));
    text->setHorizontalAlignment(TextHAlign::Right);
    text->setVerticalAlignment(TextVAlign::Center);
    text->setTextColor(Color4B(10, 20, 30, 255));
    EXPECT_EQ(text->contentSize(), Size(200, 50));
    EXPECT_EQ(text->label()->dimensions(), Size(200, 50));
    EXPECT_EQ(text->horizontalAlignment(), TextHAlign::Right);
    EXPECT_EQ(text->verticalAlignment(), TextVAlign::Center);
    EXPECT_EQ(text->textColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(text->label()->position(), Vec2(100, 25));

    Text* badSize = Text::create("x", "", 0);
    ASSERT_NE(badSize, nullptr);
    EXPECT_EQ(badSize->fontSize(), Text::kDefaultFontSize);
}

TEST_F(WidgetControlsTest, LoadingBarPercent) {
    LoadingBar* bar = LoadingBar::create("ui/bar.png", 25);
    EXPECT_EQ(bar->contentSize(), Size(200, 20));
    // 25 percent of the 200 wide picture, filled from the left.
    EXPECT_EQ(bar->filledRect(), Rect(0, 0, 50, 20));
    struct Case {
        float set, read;
    };
    // Finite values are clamped to 0 to 100, but NaN and infinity both read as 0, so infinity does
    // not count as full. Each of these two follows a case that reads 100, which shows that they
    // reset the bar and are not just ignored.
    const Case cases[] = {{0, 0},         {50, 50},
                          {99.5f, 99.5f}, {-5, 0},
                          {150, 100},     {std::numeric_limits<float>::quiet_NaN(), 0},
                          {100, 100},     {std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases) {
        bar->setPercent(c.set);
        EXPECT_FLOAT_EQ(bar->percent(), c.read) << c.set;
    }
    bar->setPercent(30);
    bar->setDirection(LoadingBar::Direction::FromRight);
    // 30 percent of 200 is 60, and filling from the right starts it at 200 - 60 = 140.
    EXPECT_EQ(bar->filledRect(), Rect(140, 0, 60, 20));
    bar->loadPicture("ui/icon.png");
    EXPECT_EQ(bar->contentSize(), Size(64, 48));
    // The percentage survives a change of picture; only the size is taken anew.
    EXPECT_FLOAT_EQ(bar->percent(), 30);
}

TEST_F(WidgetControlsTest, PanelBackgroundAndClip) {
    Panel* panel = Panel::create(Size(300, 200));
    panel->setPosition(100, 100);
    scene->addChild(panel);
    // With the anchor at the lower left corner, the panel covers x from 100 to 400 and y from 100
    // to 300, the limits that the clip checks below use.
    EXPECT_EQ(panel->anchor(), Vec2(0, 0));
    EXPECT_FALSE(panel->isTouchEnabled());

    // While clipping is off no point is cut away, so even one outside the panel counts as
    // contained. Once it is on, the edges still belong to the inside: (400, 300) passes and (401,
    // 300) does not.
    EXPECT_TRUE(panel->clipContainsWorldPoint(Vec2(10, 10)));
    panel->setClippingEnabled(true);
    EXPECT_FALSE(panel->clipContainsWorldPoint(Vec2(10, 10)));
    EXPECT_TRUE(panel->clipContainsWorldPoint(Vec2(100, 100)));
    EXPECT_TRUE(panel->clipContainsWorldPoint(Vec2(400, 300)));
    EXPECT_FALSE(panel->clipContainsWorldPoint(Vec2(401, 300)));

    EXPECT_FALSE(panel->hasBackgroundColor());
    panel->setBackgroundColor(Color4B(0, 0, 0, 160));
    EXPECT_TRUE(panel->hasBackgroundColor());
    EXPECT_EQ(panel->backgroundColor(), Color4B(0, 0, 0, 160));

    auto* child = Node::create();
    // A negative z order puts this child behind ordinary children, yet the background must still
    // be drawn before it.
    panel->addChild(child, -5);
    panel->setBackgroundPicture("ui/icon.png");
    ASSERT_NE(panel->backgroundPicture(), nullptr);
    EXPECT_EQ(panel->childrenInDrawOrder().front(), panel->backgroundPicture());
    EXPECT_FLOAT_EQ(panel->backgroundPicture()->scaleX(), 300.0f / 64);
    panel->setBackgroundNineSliceEnabled(true);
    EXPECT_EQ(panel->backgroundPicture()->contentSize(), Size(300, 200));
    // The background follows later size changes of the panel, not only the size it had when the
    // picture was set.
    panel->setContentSize(Size(400, 100));
    EXPECT_EQ(panel->backgroundPicture()->contentSize(), Size(400, 100));
    // An empty name removes the background node altogether, which leaves the test's own child as
    // the only one.
    panel->setBackgroundPicture("");
    EXPECT_EQ(panel->backgroundPicture(), nullptr);
    EXPECT_EQ(panel->childCount(), 1u);
}

TEST_F(WidgetControlsTest, WebViewOnlyRecordsWhatItWasAskedToLoad) {
    WebView* web = WebView::create(Size(600, 400));
    web->setAnchor(Vec2(0.5f, 0.5f));
    web->setPosition(512, 288);
    EXPECT_EQ(web->contentSize(), Size(600, 400));
    EXPECT_FALSE(web->hasLoaded());
    web->loadUrl("https://example.invalid/help?lang=fa");
    web->loadFile("help/index.html");
    // An empty address is dropped and not recorded, so two requests remain and the file stays the
    // last one.
    web->loadUrl("");
    ASSERT_EQ(web->loadRequests().size(), 2u);
    EXPECT_EQ(web->loadRequests()[0].kind, WebView::LoadRequest::Kind::Url);
    EXPECT_EQ(web->loadRequests()[0].target, "https://example.invalid/help?lang=fa");
    EXPECT_EQ(web->lastRequest().kind, WebView::LoadRequest::Kind::File);
    EXPECT_EQ(web->lastRequest().target, "help/index.html");
    EXPECT_EQ(web->position(), Vec2(512, 288));
}

}  // namespace
}  // namespace eng::ui
