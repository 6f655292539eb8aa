// The on-screen debug log (silent unless debug mode is on, a window of the
// scene's world when it is) and the clickable sprite.

#include "core/MyDebugger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ClickableSprite.h"
#include "core/ModalLayer.h"
#include "engine/Director.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemToggle.h"
#include "engine/MissingAssets.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using eng::Size;
using eng::Vec2;
using windows_test::WindowsScene;

// WindowsScene supplies the world, its layers and the pictures. The debugger itself is a single
// static instance with a static mode, so both are reset around each test; without that, the log
// text and a silenced state would leak from one test into the next.
class DebuggerTest : public WindowsScene {
protected:
    void SetUp() override {
        WindowsScene::SetUp();
        for (const char* frame :
             {"play_icon.png", "pause_icon.png", "eraser_icon.png", "close_all.png", "close_msg.png"})
            cacheFrame(frame, Size(100, 100));
        MyDebugger::DeleteInstance();
        // Switching the mode off is accepted only with a null world, so this call must not pass
        // one.
        MyDebugger::SetDebugMode(false, nullptr);
    }
    void TearDown() override {
        // The log goes first, while the scene its window lives in still stands.
        MyDebugger::DeleteInstance();
        MyDebugger::SetDebugMode(false, nullptr);
        WindowsScene::TearDown();
    }

    // Switches the mode on before fetching the instance. No window exists yet at this point: the
    // first message opens it.
    MyDebugger* debugOn() {
        MyDebugger::SetDebugMode(true, world);
        return MyDebugger::getInstance();
    }

    // Finds a button of the open log window by name. Returns null without a window, and also when
    // the name is absent or belongs to something that is no menu item, since the cast then yields
    // null.
    eng::MenuItem* button(MyDebugger* debugger, const char* name) {
        ModalLayer* window = debugger->getWindow();
        if (!window) return nullptr;
        return dynamic_cast<eng::MenuItem*>(window->findDescendant(name));
    }
};

TEST_F(DebuggerTest, OutOfDebugModeAMessageDoesNothing) {
    MyDebugger* debugger = MyDebugger::getInstance();
    // The flag tells whether an instance exists: getInstance sets it and DeleteInstance clears it.
    EXPECT_TRUE(MyDebugger::_flag);
    EXPECT_FALSE(MyDebugger::GetDebugMode());
    EXPECT_TRUE(debugger->isFollowing());
    EXPECT_TRUE(debugger->isEnabled());
    const std::size_t windows = popupsOpened().size();

    debugger->msg("hello");
    // The message is not even stored, so switching the mode on later does not bring it back.
    EXPECT_EQ(debugger->getText(), "");
    EXPECT_EQ(debugger->getWindow(), nullptr);
    EXPECT_EQ(popupsOpened().size(), windows);
    EXPECT_TRUE(inputOn());
}

TEST_F(DebuggerTest, DebugModeGoesOnOnlyWithAWorldAndOffOnlyWithout) {
    struct Case {
        bool on;
        bool withWorld;
        bool modeAfter;
    };
    // Each case starts from the mode the previous one left.
    const Case cases[] = {
        {true, false, false},  // on without a world: refused
        {true, true, true},
        {false, true, true},  // off with a world: refused
        {false, false, false},
    };
    // The third case runs while the mode is on, so a refusal shows as the mode staying on; it
    // would look the same as success if it ran from off.
    for (const Case& c : cases) {
        MyDebugger::SetDebugMode(c.on, c.withWorld ? world : nullptr);
        EXPECT_EQ(MyDebugger::GetDebugMode(), c.modeAfter) << c.on << c.withWorld;
    }
}

TEST_F(DebuggerTest, TheFirstMessageOpensTheLogWindow) {
    MyDebugger* debugger = debugOn();
    debugger->msg("first line");

    ModalLayer* window = debugger->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), popupLayer);
    // The log window blocks the scene's input like the other modal windows, until it is closed.
    EXPECT_FALSE(inputOn());
    const Size screen = eng::Director::instance().visibleSize();
    EXPECT_EQ(window->contentSize(), Size(990, 590));
    // The window sits 40 units right of the screen's centre and is centred in height.
    EXPECT_EQ(window->position(), Vec2(screen.width / 2 + 40, screen.height / 2));
    // The window has no close menu of its own; the buttons checked below do that work.
    EXPECT_EQ(window->getCloseMenu(), nullptr);
    EXPECT_EQ(window->getTitleLabel()->string(), "Debug Log!");
    EXPECT_EQ(window->getFrame()->opacity(), 100);

    eng::ui::ScrollView* scroll = debugger->getScrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->viewSize(), Size(980, 530));
    EXPECT_EQ(scroll->position(), Vec2(5, 5));
    EXPECT_EQ(scroll->direction(), eng::ui::ScrollDirection::Vertical);
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_TRUE(scroll->isClippingEnabled());

    eng::Label* label = debugger->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "first line");
    EXPECT_EQ(label->fontName(), "fonts/BerlinBFixed.ttf");
    EXPECT_EQ(label->fontSize(), 25);
    // The label has a fixed width of 930, narrower than the 980 of the view, and leaves its height
    // to the text.
    EXPECT_EQ(label->dimensions().width, 930);
    EXPECT_EQ(label->color(), eng::Color3B::black());

    struct Button {
        const char* name;
        Vec2 position;
        float scale;
    };
    // Looks the buttons up by the names MyDebugger exports, as the later tests do before tapping
    // them. A changed name or place shows here first.
    for (const Button& b : {Button{MyDebugger::kFollowToggleName, Vec2(810, 380), 0.8f},
                            Button{MyDebugger::kEraserName, Vec2(900, 370), 0.8f},
                            Button{MyDebugger::kCloseAllName, Vec2(900, 270), 1},
                            Button{MyDebugger::kCloseName, Vec2(900, 170), 1}}) {
        eng::MenuItem* item = button(debugger, b.name);
        ASSERT_NE(item, nullptr) << b.name;
        EXPECT_EQ(item->position(), b.position) << b.name;
        EXPECT_FLOAT_EQ(item->scale(), b.scale) << b.name;
    }
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(DebuggerTest, MessagesAppendAsLinesOrReplaceTheLog) {
    MyDebugger* debugger = debugOn();
    debugger->msg("one");
    // Leaving out the second argument appends, the same as passing true; a line break goes between
    // the old text and the new.
    debugger->msg("two");
    EXPECT_EQ(debugger->getText(), "one\ntwo");
    // False throws away what was logged before and starts over with this line.
    debugger->msg("three", false);
    EXPECT_EQ(debugger->getText(), "three");
    debugger->msg("four", true);
    EXPECT_EQ(debugger->getLabel()->string(), "three\nfour");

    // One window for all of them.
    EXPECT_EQ(popupsOpened().size(), 2u);
}

TEST_F(DebuggerTest, TheTextFollowsTheNewestLine) {
    MyDebugger* debugger = debugOn();
    // Forty lines are more than the view of 530 units can hold, so the text has somewhere to
    // scroll to.
    for (int i = 0; i < 40; ++i) debugger->msg("line " + std::to_string(i));
    eng::ui::ScrollView* scroll = debugger->getScrollView();
    // The inner container has to grow with the label, otherwise the newest lines would lie beyond
    // the reach of the scrolling.
    EXPECT_EQ(scroll->innerContainerSize().height, debugger->getLabel()->contentSize().height);
    EXPECT_GT(scroll->innerContainerSize().height, 530);
    // The scrolling is animated: right after the message it is still under way, and the second
    // stepped below gives it time to reach the bottom.
    EXPECT_TRUE(scroll->isAutoScrolling());
    harness.stepSeconds(1.0);
    EXPECT_EQ(scroll->innerContainerPosition(), scroll->edgePosition(eng::ui::ScrollEdge::Bottom));
}

TEST_F(DebuggerTest, PausingStopsTheWindowFollowingUntilResumed) {
    MyDebugger* debugger = debugOn();
    debugger->msg("before");
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(button(debugger, MyDebugger::kFollowToggleName));
    ASSERT_NE(toggle, nullptr);

    ASSERT_TRUE(eng::ui::tapMenuItem(toggle));
    EXPECT_FALSE(debugger->isFollowing());
    debugger->msg("while paused");
    EXPECT_EQ(debugger->getText(), "before\nwhile paused");
    // Pausing stops the label and not the log: the message is stored, but the window goes on
    // showing the old text.
    EXPECT_EQ(debugger->getLabel()->string(), "before");

    ASSERT_TRUE(eng::ui::tapMenuItem(toggle));
    EXPECT_TRUE(debugger->isFollowing());
    // Resuming writes the stored text to the label at once, without waiting for another message.
    EXPECT_EQ(debugger->getLabel()->string(), "before\nwhile paused");
}

TEST_F(DebuggerTest, TheEraserEmptiesTheLog) {
    MyDebugger* debugger = debugOn();
    debugger->msg("noise");
    ASSERT_TRUE(eng::ui::tapMenuItem(button(debugger, MyDebugger::kEraserName)));
    EXPECT_EQ(debugger->getText(), "");
    EXPECT_EQ(debugger->getLabel()->string(), "");
    debugger->msg("fresh");
    // The first line after erasing stands alone; no line break is put in front of it when the log
    // is empty.
    EXPECT_EQ(debugger->getText(), "fresh");
}

TEST_F(DebuggerTest, ClosingTheWindowResumesTheSceneAndTheNextMessageReopensIt) {
    MyDebugger* debugger = debugOn();
    debugger->msg("one");
    ASSERT_TRUE(eng::ui::tapMenuItem(button(debugger, MyDebugger::kCloseName)));
    // Closing must make the debugger forget the window and its label, since both go away with it;
    // a pointer kept here would be used by the next message.
    EXPECT_EQ(debugger->getWindow(), nullptr);
    EXPECT_EQ(debugger->getLabel(), nullptr);
    EXPECT_TRUE(inputOn());

    debugger->msg("two");
    ASSERT_NE(debugger->getWindow(), nullptr);
    // The text outlives the window, so the reopened one shows the earlier line too.
    EXPECT_EQ(debugger->getLabel()->string(), "one\ntwo");
}

TEST_F(DebuggerTest, CloseAllSilencesTheLogForGood) {
    MyDebugger* debugger = debugOn();
    debugger->msg("one");
    ASSERT_TRUE(eng::ui::tapMenuItem(button(debugger, MyDebugger::kCloseAllName)));
    // Unlike the plain close button, this one also disables the instance. Later messages are
    // neither stored nor shown, though the text so far is kept.
    EXPECT_FALSE(debugger->isEnabled());
    EXPECT_EQ(debugger->getWindow(), nullptr);
    EXPECT_TRUE(inputOn());

    debugger->msg("two");
    EXPECT_EQ(debugger->getText(), "one");
    EXPECT_EQ(debugger->getWindow(), nullptr);
}

TEST_F(DebuggerTest, AnotherWindowClosingLeavesTheLogWindowOpen) {
    MyDebugger* debugger = debugOn();
    debugger->msg("one");
    ModalLayer* logWindow = debugger->getWindow();
    // A second window of the same world, opened and closed while the log is up. Its closing must
    // not be taken for the closing of the log window.
    ModalLayer* page = world->createModalLayer(true);
    page->close();

    debugger->msg("two");
    // The same pointer as before, so the second message wrote to the open window and did not build
    // a new one.
    EXPECT_EQ(debugger->getWindow(), logWindow);
    EXPECT_EQ(popupsOpened().size(), 2u);
}

TEST_F(DebuggerTest, AWorldThatIsGoneKeepsTheLogWithoutAWindow) {
    auto* other = new SceneManager(nullptr, worldLayer, infoLayer, menuLayer, popupLayer, nullptr);
    MyDebugger::SetDebugMode(true, other);
    // This drops the reference that new gave, so the world is gone while the debug mode was set
    // with it. The messages below must notice that and not reach through to it.
    other->release();
    MyDebugger* debugger = MyDebugger::getInstance();
    // Set up before the messages, so that it catches what they write to the engine's log when no
    // window can be opened.
    eng::LogCapture log;
    debugger->msg("kept");
    debugger->msg("also kept");
    // Both lines are stored all the same: a missing world costs the window, not the text.
    EXPECT_EQ(debugger->getText(), "kept\nalso kept");
    EXPECT_EQ(debugger->getWindow(), nullptr);
    EXPECT_TRUE(log.contains("debugger"));
}

TEST_F(DebuggerTest, ANewInstanceStartsAfresh) {
    MyDebugger* debugger = debugOn();
    debugger->msg("old");
    MyDebugger::DeleteInstance();
    EXPECT_FALSE(MyDebugger::_flag);
    MyDebugger* fresh = MyDebugger::getInstance();
    EXPECT_EQ(fresh->getText(), "");
    EXPECT_EQ(fresh->getWindow(), nullptr);
    // A log silenced by the close-all button therefore speaks again once the instance is replaced.
    EXPECT_TRUE(fresh->isEnabled());
}

// ---- ClickableSprite ----------------------------------------------------------------

class ClickableSpriteTest : public WindowsScene {};

TEST_F(ClickableSpriteTest, ATapOnThePictureRunsTheCallback) {
    int taps = 0;
    // The button picture is 300 x 90.
    ClickableSprite* sprite = ClickableSprite::create("buttons/button_normal.png", [&taps] { ++taps; });
    ASSERT_NE(sprite, nullptr);
    // With its anchor in the lower left corner and at half size, the picture covers 100 to 250
    // across and 100 to 145 up. The point (249, 144) is thus just inside the far corner.
    sprite->setAnchor(Vec2(0, 0));
    sprite->setScale(0.5f);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    harness.stepFrames(1);

    struct Case {
        Vec2 point;
        // The running total after this tap, not the taps of this case alone: a miss repeats the
        // number before it.
        int tapsAfter;
    };
    for (const Case& c : {Case{Vec2(120, 120), 1}, Case{Vec2(249, 144), 2},
                          // Inside the unscaled picture, outside the drawn one.
                          Case{Vec2(300, 150), 2}, Case{Vec2(90, 120), 2}}) {
        eng::InputDispatcher::instance().tap(1, c.point);
        EXPECT_EQ(taps, c.tapsAfter) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(ClickableSpriteTest, ItSwallowsTheTouchesItTakes) {
    int front = 0, back = 0;
    ClickableSprite* first = ClickableSprite::create("buttons/button_normal.png", [&front] { ++front; });
    ClickableSprite* second = ClickableSprite::create("buttons/button_normal.png", [&back] { ++back; });
    // Both sprites lie on the same spot, so the tap hits each of them and the order of listening
    // decides.
    for (ClickableSprite* sprite : {first, second}) {
        sprite->setPosition(400, 300);
        scene->addChild(sprite);
    }
    eng::InputDispatcher::instance().tap(1, Vec2(400, 300));
    // The sprite added first takes the touch and keeps it from the second. Without swallowing,
    // both counters would reach 1.
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
}

TEST_F(ClickableSpriteTest, AMissingPictureMakesNoSpriteAndAGoneSpriteHearsNothing) {
    // A picture that cannot be found gives null instead of an empty sprite, and the path is
    // recorded among the missing assets.
    EXPECT_EQ(ClickableSprite::create("no/such_picture.png", [] {}), nullptr);
    EXPECT_TRUE(eng::MissingAssets::contains("no/such_picture.png"));

    int taps = 0;
    ClickableSprite* sprite = ClickableSprite::create("buttons/button_normal.png", [&taps] { ++taps; });
    sprite->setPosition(400, 300);
    scene->addChild(sprite);
    // Taken while the sprite is in the scene, so the check below needs no fixed number: whatever
    // else listens, there must be fewer listeners once the sprite is gone.
    const std::size_t listeners = eng::InputDispatcher::instance().listenerCount();
    sprite->removeFromParent();
    // A frame has to pass before the removed sprite is let go and its listener with it.
    harness.stepFrames(1);
    EXPECT_LT(eng::InputDispatcher::instance().listenerCount(), listeners);
    // A tap where the sprite used to be; a listener left behind would still run the callback.
    eng::InputDispatcher::instance().tap(1, Vec2(400, 300));
    EXPECT_EQ(taps, 0);
}

}  // namespace
