/*
 * Opens modal windows and error boxes in a test scene and checks their layout, their closing and
 * how they keep touches from what lies beneath. A window comes with a mask beside it in the popup
 * layer; closing it raises one event before and one after, and leaves scene input on. The error
 * box raises neither event and holds touches back by itself. Tests keep a counted reference to
 * inspect a window after it has left the tree, or a weak one to see that it is destroyed. Before
 * tapping an open window, they let the opening animation finish.
 */
#include "core/ModalLayer.h"

#include <gtest/gtest.h>

#include "core/ErrorLayer.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "engine/Director.h"
#include "engine/MissingAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using eng::Size;
using eng::Vec2;
using windows_test::WindowsScene;

// The frame picture of the manifest: 900 x 600, the 3 : 2 the offsets of an
// unsized window are drawn for.
constexpr float kFrameW = 900;
constexpr float kFrameH = 600;

// Compares each axis with a small tolerance, for positions that come out of divisions and need not
// be exact floats.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class ModalLayerTest : public WindowsScene {
protected:
    // A button on a layer under the popup layer that the paused layers do
    // not own: only the mask (or the box) can keep a tap from it.
    eng::ui::Button* buttonBelow() {
        auto* button = eng::ui::Button::create("buttons/button_normal.png");
        button->setPosition(100, 100);
        scene->addChild(button, 100);
        return button;
    }
};

TEST_F(ModalLayerTest, AFreshWindowIsTheFramedBoxCentredOnTheScreen) {
    ModalLayer* window = world->createModalLayer(false);
    ASSERT_NE(window, nullptr);
    const Size screen = eng::Director::instance().visibleSize();

    EXPECT_EQ(window->contentSize(), Size(600, 400));
    EXPECT_EQ(window->anchor(), Vec2(0.5f, 0.5f));
    // With the anchor in force, the position checked next is the window's middle and not its lower
    // left corner.
    EXPECT_FALSE(window->isAnchorIgnored());
    EXPECT_EQ(window->position(), Vec2(screen.width / 2, screen.height / 2));

    EXPECT_EQ(window->getFrame()->pictureName(), "modal/frame.png");
    // 600 / 900 shrinks the 900 x 600 picture to 600 x 400, exactly the window's size, so a fresh
    // frame has no overhang.
    EXPECT_FLOAT_EQ(window->getFrame()->scale(), 600 / kFrameW);
    EXPECT_EQ(window->getFrame()->position(), Vec2(300, 200));

    ASSERT_NE(window->getCloseMenu(), nullptr);
    // The menu sits 10 units in from the right and top edges: 600 - 10 and 400 - 10.
    EXPECT_EQ(window->getCloseMenu()->position(), Vec2(590, 390));
    EXPECT_EQ(window->getCloseMenu()->localZ(), ModalLayer::kCloseMenuZ);
    EXPECT_EQ(window->findDescendant("closeBtn"), window->getCloseButton());
    EXPECT_FLOAT_EQ(window->getCloseButton()->boundingBox().size.width, 80);

    eng::Label* title = window->getTitleLabel();
    EXPECT_EQ(title->string(), "Title");
    EXPECT_EQ(title->fontName(), "fonts/BadabomBBFixed.ttf");
    EXPECT_EQ(title->fontSize(), 40);
    EXPECT_EQ(title->color(), eng::Color3B(250, 245, 33));
    EXPECT_EQ(title->outlineColor(), eng::Color4B(0, 0, 0, 100));
    EXPECT_EQ(title->outlineWidth(), 2);
    EXPECT_EQ(title->position(), Vec2(300, 360));

    EXPECT_EQ(window->getContentArea()->contentSize(), Size(600, 400));
    EXPECT_EQ(window->getContentArea()->position(), Vec2(0, 0));
    // The room allowed for content is 50 narrower and 60 lower than the content area itself.
    EXPECT_EQ(window->getAllowedContentSize(), Size(550, 340));
    EXPECT_TRUE(window->shown);
    // gtest evaluates the streamed part only when the check fails, so front() is not called on the
    // empty list of a passing run.
    EXPECT_EQ(eng::MissingAssets::count(), 0u) << eng::MissingAssets::names().front();
}

TEST_F(ModalLayerTest, ItPopsInFromFourFifthsToFullSizeOverOneAndAHalfSeconds) {
    ModalLayer* window = world->createModalLayer(false);
    // Read before any frame has run, so the small scale is already set when the window is handed
    // out and it does not flash at full size.
    EXPECT_FLOAT_EQ(window->scale(), 0.8f);
    harness.stepSeconds(1.5);
    EXPECT_FLOAT_EQ(window->scale(), 1.0f);
    // The animation has ended as well as reached its last value, so nothing keeps writing the
    // scale.
    EXPECT_EQ(window->runningActionCount(), 0u);
}

struct SizeCase {
    int w, h;
};

class ModalLayerSizeTest : public ModalLayerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ModalLayerSizeTest, SetSizeKeepsTheWindowCentredAndTheFrameTenWiderOnEachSide) {
    const SizeCase c = GetParam();
    ModalLayer* window = world->createModalLayer(false);
    const Vec2 centre = window->position();
    window->setSize(c.w, c.h);

    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    EXPECT_EQ(window->contentSize(), Size(w, h));
    EXPECT_EQ(window->position(), centre);
    // The box is in the window's own coordinates. At 700 x 200 it runs from -10 to 710 across and
    // from 0 to 200 up, so the picture is scaled differently on the two axes.
    const eng::Rect frame = window->getFrame()->boundingBox();
    EXPECT_NEAR(frame.minX(), -10, 1e-3f);
    EXPECT_NEAR(frame.maxX(), w + 10, 1e-3f);
    EXPECT_NEAR(frame.minY(), 0, 1e-3f);
    EXPECT_NEAR(frame.maxY(), h, 1e-3f);
    // u: the frame's height scale against a 600-wide frame.
    const float u = (h / kFrameH) / (600 / kFrameW);
    expectNear(window->getTitleLabel()->position(), Vec2(w / 2, h - 40 * u));
    expectNear(window->getCloseMenu()->position(), Vec2(w - 10 * u, h - 10 * u));
    // Neither the allowed size nor the content area follows setSize; both keep the values of a
    // fresh window.
    EXPECT_EQ(window->getAllowedContentSize(), Size(550, 340));
    EXPECT_EQ(window->getContentArea()->contentSize(), Size(600, 400));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModalLayerSizeTest,
                         ::testing::Values(SizeCase{600, 400}, SizeCase{700, 200}, SizeCase{900, 600},
                                           SizeCase{480, 550}));

TEST_F(ModalLayerTest, ClosingRaisesBothEventsOnceAndTakesWindowAndMaskAway) {
    ModalLayer* window = world->createModalLayer(false);
    // Both nodes are held, because close may drop the last other reference and their parents are
    // read afterwards.
    eng::RefPtr<eng::ui::Widget> mask(window->getMask());
    eng::RefPtr<ModalLayer> held(window);
    CloseEvents events;
    // Listeners must be registered before close, since they are served for a single close and then
    // removed.
    countCloses(events);

    window->close();

    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    // The pair of events leaves one sender entry, the window that closed.
    ASSERT_EQ(events.senders.size(), 1u);
    EXPECT_EQ(events.senders[0], window);
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_EQ(mask->parent(), nullptr);
    EXPECT_TRUE(inputOn());
    // Once-mode: nobody hears the next close unless they register again.
    EXPECT_EQ(EventManager::namedEventsLisneters.count(EventManager::BeforeModalClosed), 0u);
    EXPECT_EQ(EventManager::namedEventsLisneters.count(EventManager::AfterModalClosed), 0u);
}

TEST_F(ModalLayerTest, TheCloseButtonRunsTheSameSequence) {
    ModalLayer* window = world->createModalLayer(false);
    harness.stepSeconds(1.5);
    // No counted reference is held here, so an expired pointer proves that the window was
    // destroyed and not merely detached.
    eng::WeakRef<ModalLayer> weak(window);
    CloseEvents events;
    countCloses(events);

    EXPECT_TRUE(eng::ui::tapMenuItem(window->getCloseButton()));
    // The tapped button belongs to the window being closed, so the window is looked for a frame
    // later instead of straight after the tap.
    harness.stepFrames(1);

    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(inputOn());
}

TEST_F(ModalLayerTest, AGuardThatRefusesKeepsTheHiddenWindowYetTheSceneResumes) {
    ModalLayer* window = world->createModalLayer(false);
    eng::ui::Widget* mask = window->getMask();
    int asked = 0;
    // The guard hides the window itself and then refuses. It captures a local by reference, which
    // holds because the window is closed within this test.
    window->canClose = [window, &asked] {
        ++asked;
        window->hide();
        return false;
    };
    CloseEvents events;
    countCloses(events);

    window->close();

    EXPECT_EQ(asked, 1);
    // A refusal skips only the removal: both events still go out and input is on, so the scene is
    // not locked behind a window nobody can see.
    EXPECT_EQ(window->parent(), popupLayer);
    EXPECT_EQ(mask->parent(), popupLayer);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(mask->isVisible());
    EXPECT_FALSE(window->shown);
    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    EXPECT_TRUE(inputOn());

    // The mask follows the window in both directions, so a window brought back by show is modal
    // again.
    window->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(mask->isVisible());
    EXPECT_TRUE(window->shown);
}

TEST_F(ModalLayerTest, DisableCloseTakesTheButtonAwayButCloseStillWorks) {
    ModalLayer* window = world->createModalLayer(false);
    eng::RefPtr<ModalLayer> held(window);
    window->disableClose();
    EXPECT_EQ(window->getCloseMenu(), nullptr);
    EXPECT_EQ(window->findDescendant("closeBtn"), nullptr);
    // Resizing normally moves the close menu, so this call checks that it copes with the menu
    // being gone.
    window->setSize(700, 200);

    window->close();
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(ModalLayerTest, TheMaskKeepsATapBesideTheWindowFromWhatIsUnderIt) {
    eng::ui::Button* below = buttonBelow();
    ModalLayer* window = world->createModalLayer(false);
    harness.stepSeconds(1.5);

    EXPECT_FALSE(eng::ui::tapWidget(below));
    window->close();
    harness.stepFrames(1);
    // The same tap gets through once the window is closed, which shows that the button works and
    // that the mask was what stopped it before.
    EXPECT_TRUE(eng::ui::tapWidget(below));
}

// ---- The error box ------------------------------------------------------------

TEST_F(ModalLayerTest, TheErrorBoxIsAHalfHeightBoxWithOkAtTheBottomRight) {
    ErrorLayer* box = world->createError();
    ASSERT_NE(box, nullptr);
    const Size screen = eng::Director::instance().visibleSize();
    EXPECT_EQ(box->contentSize(), Size(600, 200));
    EXPECT_EQ(box->position(), Vec2(screen.width / 2, screen.height / 2));

    eng::MenuItemImage* ok = box->getOkButton();
    // This scale makes the button 120 wide. With its middle at x 515 the right edge is at 575, 25
    // short of the box's edge, and half its scaled height plus 5 leaves 5 units below it.
    const float s = 120 / ok->contentSize().width;
    EXPECT_FLOAT_EQ(ok->scale(), s);
    EXPECT_FLOAT_EQ(ok->positionX(), 515);
    EXPECT_FLOAT_EQ(ok->positionY(), ok->contentSize().height * s / 2 + 5);
    eng::Label* caption = nullptr;
    // The caption is picked out by type, since a menu item may have pictures among its children;
    // with several labels the last one would be taken.
    for (eng::Node* child : ok->children())
        if (auto* label = dynamic_cast<eng::Label*>(child)) caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->string(), Lang::getString("ok"));
    // A child inherits the button's scale s, so 1 / s cancels it and the text appears at its own
    // font size.
    EXPECT_FLOAT_EQ(caption->scale(), 1 / s);
    EXPECT_EQ(caption->position(), Vec2(ok->contentSize().width / 2, ok->contentSize().height / 2));

    eng::Label* message = box->getMessageLabel();
    EXPECT_EQ(message->string(), "Close");
    EXPECT_EQ(message->dimensions(), Size(500, 100));
    EXPECT_EQ(message->horizontalAlignment(), eng::TextHAlign::Left);
    EXPECT_EQ(message->verticalAlignment(), eng::TextVAlign::Center);
    // The middle of the 600 x 200 box, which leaves 50 units on either side of the 500-wide text.
    EXPECT_EQ(message->position(), Vec2(300, 100));
    box->setText("The name is taken");
    EXPECT_EQ(message->string(), "The name is taken");
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(ModalLayerTest, OkTakesTheBoxAwayWithoutAnEvent) {
    ErrorLayer* box = world->createError();
    harness.stepSeconds(1.5);
    eng::WeakRef<ErrorLayer> weak(box);
    CloseEvents events;
    countCloses(events);

    EXPECT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    harness.stepFrames(1);

    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(events.before, 0);
    EXPECT_EQ(events.after, 0);
}

TEST_F(ModalLayerTest, TheErrorBoxSwallowsTouchesItself) {
    eng::ui::Button* below = buttonBelow();
    ErrorLayer* box = world->createError();
    harness.stepSeconds(1.5);

    EXPECT_FALSE(eng::ui::tapWidget(below));
    box->close();
    // No frame runs between close and this tap, so the box must stop catching touches by the time
    // close returns.
    EXPECT_TRUE(eng::ui::tapWidget(below));
}

}  // namespace
