// The text-widget helpers, the label makers and the shared shader programs.

#include <gtest/gtest.h>

#include <string>

#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ShaderProgram.h"
#include "engine/testing/Harness.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInjection.h"

namespace {

using eng::Color4B;
using eng::Vec2;

// Gives each test a running engine with an empty scene and one panel to place widgets on. The
// helper's label map and shader programs are shared by the whole process, so they are cleared
// around each test to keep one from seeing another's leftovers.
class HHelperWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HHelper::ClearAll();
        scene = harness.pushEmptyScene();
        page = eng::ui::Panel::create(eng::Size(600, 400));
        scene->addChild(page);
    }
    void TearDown() override {
        // This body runs before the harness member is destroyed, so the helper lets go of its
        // labels and shaders while the engine is still up. The shader test also relies on it,
        // because it expects both shared pointers to start out null.
        HHelper::ClearAll();
        HHelper::releaseShaders();
    }

    // A text widget as a layout file makes one.
    eng::ui::Text* layoutText(const std::string& text) {
        // Each property gets its own recognisable value, so a mirroring label that misses one of
        // them fails on exactly that property. The widget is also put on the page, because SetText
        // passes over a widget without a parent.
        eng::ui::Text* widget = eng::ui::Text::create(text, "fonts/BerlinBFixed.ttf", 22);
        widget->setHorizontalAlignment(eng::TextHAlign::Right);
        widget->setVerticalAlignment(eng::TextVAlign::Bottom);
        widget->setTextColor(Color4B(20, 30, 40, 255));
        widget->setColor(eng::Color3B(200, 100, 50));
        widget->setRotation(15);
        widget->setAnchor(Vec2(0, 1));
        widget->setPosition(120, 80);
        page->addChild(widget);
        return widget;
    }

    eng::testing::Harness harness;
    // Both pointers are borrowed. The scene comes from the harness and the panel hangs in the
    // scene, so the fixture releases neither.
    eng::Scene* scene = nullptr;
    eng::ui::Panel* page = nullptr;
};

TEST_F(HHelperWidgetsTest, SetTextHidesTheWidgetAndShowsAMirroringLabelInItsPlace) {
    eng::ui::Text* widget = layoutText("placeholder");
    // A fully clear outline colour asks for no outline at all, which the last check of this test
    // confirms.
    HHelper::SetText(widget, "Gym", Color4B(0, 0, 0, 0));

    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(widget->string(), "Gym");
    // GetNodeByText answers with the node that now stands for the widget. Code that wants to move
    // or fade the visible text has to go through it, since the widget itself is hidden.
    auto* label = dynamic_cast<eng::Label*>(HHelper::GetNodeByText(widget));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent(), page);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->kind(), eng::Label::Kind::SystemFont);
    EXPECT_EQ(label->string(), "Gym");
    EXPECT_EQ(label->fontName(), "fonts/BerlinBFixed.ttf");
    EXPECT_EQ(label->fontSize(), 22);
    // An empty size means the label has no fixed text box, so its text is not wrapped or clipped
    // to one.
    EXPECT_EQ(label->dimensions(), eng::Size());
    EXPECT_EQ(label->horizontalAlignment(), eng::TextHAlign::Right);
    EXPECT_EQ(label->verticalAlignment(), eng::TextVAlign::Bottom);
    // The text colour and the node colour are two separate settings, and both have to be carried
    // over for the label to look like the widget.
    EXPECT_EQ(label->textColor(), Color4B(20, 30, 40, 255));
    EXPECT_EQ(label->color(), eng::Color3B(200, 100, 50));
    EXPECT_EQ(label->rotation(), 15);
    EXPECT_EQ(label->anchor(), Vec2(0, 1));
    EXPECT_EQ(label->position(), Vec2(120, 80));
    EXPECT_FALSE(label->hasOutline());
}

TEST_F(HHelperWidgetsTest, ASecondSetTextReusesTheLabelAndTwoSpacesOnlyRefreshIt) {
    eng::ui::Text* widget = layoutText("a");
    HHelper::SetText(widget, "first");
    eng::Node* label = HHelper::GetNodeByText(widget);
    HHelper::SetText(widget, "second");
    EXPECT_EQ(HHelper::GetNodeByText(widget), label);
    // The widget and its one label make two children. A third would mean that the second call had
    // added another label on top of the first.
    EXPECT_EQ(page->childCount(), 2u);
    EXPECT_EQ(static_cast<eng::Label*>(label)->string(), "second");

    // A page changed the widget's text itself; "  " brings the label level.
    widget->setString("changed by the page");
    // Two spaces act as a signal and not as text: the widget keeps its string, and the label takes
    // over whatever the widget holds now. A caller therefore cannot use SetText to show exactly
    // two spaces.
    HHelper::SetText(widget, "  ");
    EXPECT_EQ(widget->string(), "changed by the page");
    EXPECT_EQ(static_cast<eng::Label*>(label)->string(), "changed by the page");
}

TEST_F(HHelperWidgetsTest, AnOutlineColourOtherThanClearBecomesATwoWideOutline) {
    eng::ui::Text* widget = layoutText("a");
    // The colour is half transparent, which shows that it is passed on with its alpha and that a
    // partly clear colour still counts as an outline.
    HHelper::SetText(widget, "b", Color4B(255, 255, 255, 128));
    auto* label = static_cast<eng::Label*>(HHelper::GetNodeByText(widget));
    EXPECT_TRUE(label->hasOutline());
    EXPECT_EQ(label->outlineColor(), Color4B(255, 255, 255, 128));
    EXPECT_EQ(label->outlineWidth(), 2);
}

TEST_F(HHelperWidgetsTest, SetTextLeavesWhatIsNotAPlacedTextWidgetAlone) {
    eng::ui::ImageView* picture = eng::ui::ImageView::create();
    page->addChild(picture);
    HHelper::SetText(picture, "x");
    EXPECT_TRUE(picture->isVisible());

    // This widget was never added to a parent, so there is no place for a label beside it. It has
    // to stay visible with its old text, since hiding it would leave nothing to show.
    eng::ui::Text* loose = eng::ui::Text::create("loose", "f.ttf", 12);
    HHelper::SetText(loose, "x");
    EXPECT_TRUE(loose->isVisible());
    EXPECT_EQ(loose->string(), "loose");
    // Without a label the lookup falls back to the widget itself, so callers get a usable node
    // either way.
    EXPECT_EQ(HHelper::GetNodeByText(loose), loose);

    HHelper::SetText(nullptr, "x");
    // The map is checked after all three refused calls, so it also shows that none of them left an
    // entry behind.
    EXPECT_TRUE(HHelper::_map_text_to_label.empty());
}

TEST_F(HHelperWidgetsTest, ClearAllForgetsTheLabelsSoTheNextSetTextMakesANewOne) {
    eng::ui::Text* widget = layoutText("a");
    HHelper::SetText(widget, "b");
    eng::Node* first = HHelper::GetNodeByText(widget);
    HHelper::ClearAll();
    // ClearAll empties the map, and the lookup then falls back to the widget even though a label
    // had been made for it.
    EXPECT_EQ(HHelper::GetNodeByText(widget), widget);
    HHelper::SetText(widget, "c");
    EXPECT_NE(HHelper::GetNodeByText(widget), first);
}

TEST_F(HHelperWidgetsTest, ALabelThatWentWithItsPageIsNotHandedOutAgain) {
    eng::ui::Text* widget = layoutText("a");
    eng::RefPtr<eng::ui::Text> held(widget);
    HHelper::SetText(widget, "b");
    // The page drops the label (it rebuilds its texts) but keeps the widget.
    page->removeChild(HHelper::GetNodeByText(widget));
    // Stepping a frame lets the engine drop pending references, so the removed label is really
    // gone. A bare pointer kept in the map would now dangle, and the lookup below has to notice
    // that.
    harness.stepFrames(1);

    EXPECT_EQ(HHelper::GetNodeByText(widget), widget);
    HHelper::SetText(widget, "c");
    auto* label = dynamic_cast<eng::Label*>(HHelper::GetNodeByText(widget));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "c");
    // The new label goes under the widget's present parent, just as the first one did.
    EXPECT_EQ(label->parent(), page);
}

TEST_F(HHelperWidgetsTest, TheSystemFontLabelIsLeftAndTopAlignedInTheLanguagesFont) {
    eng::Label* plain = createSystemFontLabel("hello", 24, eng::Size(300, 40), false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fontName(), Lang::TEXT_FONT);
    EXPECT_EQ(plain->fontSize(), 24);
    EXPECT_EQ(plain->dimensions(), eng::Size(300, 40));
    EXPECT_EQ(plain->horizontalAlignment(), eng::TextHAlign::Left);
    EXPECT_EQ(plain->verticalAlignment(), eng::TextVAlign::Top);
    EXPECT_FALSE(plain->hasOutline());

    eng::Label* outlined = createSystemFontLabel("hello", 24, eng::Size(), true);
    // The flag brings an opaque black outline, two wide like the one SetText makes.
    EXPECT_EQ(outlined->outlineColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(outlined->outlineWidth(), 2);

    eng::LogCapture log;
    // A font size of zero makes no label, so a caller that computes the size has to be ready for
    // null.
    EXPECT_EQ(createSystemFontLabel("hello", 0, eng::Size(), false), nullptr);
}

TEST_F(HHelperWidgetsTest, ATouchableLabelRunsItsCallbackWhenTapped) {
    int tapped = 0;
    // The callback captures the counter by reference, so the counter has to outlive every tap on
    // this menu.
    eng::Menu* menu = HHelper::createTouchableLabelMenu("Ali", "fonts/Yekan.ttf", 20, eng::Size(200, 30),
                                                        eng::TextHAlign::Center, eng::TextVAlign::Center,
                                                        eng::Color3B(0, 120, 255), [&] { ++tapped; });
    ASSERT_NE(menu, nullptr);
    menu->setPosition(100, 100);
    scene->addChild(menu);
    EXPECT_EQ(menu->contentSize(), eng::Size(200, 30));

    // The menu holds an item named "menu", which in turn holds a label named "label". Code that
    // restyles the text later finds it through these two names, so they are part of the contract.
    auto* item = dynamic_cast<eng::MenuItemLabel*>(menu->childByName("menu"));
    ASSERT_NE(item, nullptr);
    // With anchor and position at zero for both item and label, their lower left corners meet the
    // menu's origin, and moving the menu moves the visible text by the same amount.
    EXPECT_EQ(item->anchor(), Vec2(0, 0));
    EXPECT_EQ(item->position(), Vec2(0, 0));
    auto* label = dynamic_cast<eng::Label*>(item->childByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, item->label());
    EXPECT_EQ(label->string(), "Ali");
    EXPECT_EQ(label->color(), eng::Color3B(0, 120, 255));
    EXPECT_EQ(label->dimensions(), eng::Size(200, 30));
    EXPECT_EQ(label->anchor(), Vec2(0, 0));
    EXPECT_EQ(label->position(), Vec2(0, 0));

    EXPECT_TRUE(eng::ui::tapMenuItem(item));
    EXPECT_EQ(tapped, 1);
    // The social pages swap the action for their own.
    item->setCallback([&](eng::MenuItem*) { tapped += 10; });
    EXPECT_TRUE(eng::ui::tapMenuItem(item));
    // The first tap made 1 and the new action adds 10. A result of 12 would mean that the old
    // callback still ran beside the new one.
    EXPECT_EQ(tapped, 11);
}

TEST_F(HHelperWidgetsTest, TheSharedProgramsAreMadeOnceAndDroppedTogether) {
    EXPECT_EQ(HHelper::grayscaleShader, nullptr);
    EXPECT_EQ(HHelper::rgbShader, nullptr);
    eng::ShaderProgram* grey = HHelper::getGrayscaleShader();
    eng::ShaderProgram* normal = HHelper::getRgbShader();
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(grey->isGrayscale());
    EXPECT_FALSE(normal->isGrayscale());
    harness.stepFrames(1);  // the pool lets go of its reference
    // Asking again after the pool has drained must return the same object, which works only if the
    // helper holds a reference of its own.
    EXPECT_EQ(HHelper::getGrayscaleShader(), grey);
    EXPECT_EQ(HHelper::grayscaleShader, grey);
    // One reference is left, the helper's. More would keep the program alive after releaseShaders.
    EXPECT_EQ(grey->referenceCount(), 1u);

    // The weak reference does not keep the program alive, so it can tell whether the release
    // destroyed it or merely cleared the pointer.
    eng::WeakRef<eng::ShaderProgram> weakGrey(grey);
    HHelper::releaseShaders();
    EXPECT_EQ(HHelper::grayscaleShader, nullptr);
    EXPECT_EQ(HHelper::rgbShader, nullptr);
    EXPECT_TRUE(weakGrey.expired());
}

}  // namespace
