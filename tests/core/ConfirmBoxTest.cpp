/*
 * Opens question boxes on a test scene, taps their buttons and checks layout, closing and the
 * order of the actions. A box is found again through its child nodes: the helpers pick out its own
 * menu, buttons and labels and leave out the close button and the title. Tests that tap first let
 * the pop-in finish, then tap, then step one frame before they look at the result. Weak references
 * show that a closed box is really destroyed. The central rule is that the box closes and the
 * world resumes before the chosen action runs.
 */
#include "core/ConfirmBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ModalLayer.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/MissingAssets.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using eng::Vec2;
using windows_test::WindowsScene;

// Adds the four button images to the shared sprite cache on top of the base scene, and empties the
// cache before the base scene is taken down.
class ConfirmBoxTest : public WindowsScene {
protected:
    void SetUp() override {
        WindowsScene::SetUp();
        for (const char* frame : {"cancel.png", "cancel_pressed.png", "accept.png", "accept_pressed.png"})
            cacheFrame(frame, eng::Size(120, 120));
    }
    void TearDown() override {
        eng::SpriteFrameCache::clear();
        WindowsScene::TearDown();
    }

    // The box's own menu (not the close button's), and its items in order.
    static eng::Menu* buttonsOf(ModalLayer* box) {
        // The close button sits in a Menu too, so it has to be skipped by pointer. In a box
        // without one that pointer is null and excludes nothing.
        for (eng::Node* child : box->children())
            if (auto* menu = dynamic_cast<eng::Menu*>(child); menu && menu != box->getCloseMenu())
                return menu;
        return nullptr;
    }
    // Gives an empty list when the box has no menu. A child of another type becomes a null entry,
    // so an index still matches the child's place in the menu.
    static std::vector<eng::MenuItemSprite*> itemsOf(ModalLayer* box) {
        std::vector<eng::MenuItemSprite*> items;
        if (eng::Menu* menu = buttonsOf(box))
            for (eng::Node* child : menu->children())
                items.push_back(dynamic_cast<eng::MenuItemSprite*>(child));
        return items;
    }
    static std::vector<eng::Label*> labelsOf(ModalLayer* box) {
        std::vector<eng::Label*> labels;
        for (eng::Node* child : box->children())
            if (auto* label = dynamic_cast<eng::Label*>(child); label && label != box->getTitleLabel())
                labels.push_back(label);
        return labels;
    }
    // Opens the box and lets its pop-in finish, so a tap lands where a
    // player's finger would.
    void settle() { harness.stepSeconds(1.5); }
};

TEST_F(ConfirmBoxTest, TheQuestionBoxHasCancelAndAcceptAndNoCloseButton) {
    ModalLayer* box = ConfirmBox::create(
        world, "Leave?", "Do you want to leave?", [] {}, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCloseMenu(), nullptr);
    EXPECT_EQ(box->getTitleLabel()->string(), "Leave?");
    EXPECT_EQ(box->contentSize(), eng::Size(700, 200));

    eng::Menu* menu = buttonsOf(box);
    ASSERT_NE(menu, nullptr);
    // The menu is in the middle of the 700 wide box, and item positions are relative to it. The
    // buttons stand 40 to either side, at 310 and 390.
    EXPECT_EQ(menu->position(), Vec2(350, 50));
    const std::vector<eng::MenuItemSprite*> items = itemsOf(box);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(menu->position() + items[0]->position(), Vec2(310, 50));
    EXPECT_EQ(menu->position() + items[1]->position(), Vec2(390, 50));
    // The cached frames are 120 wide, so a width of 60 means the buttons are shown at half size.
    EXPECT_FLOAT_EQ(items[0]->boundingBox().size.width, 60);
    EXPECT_FLOAT_EQ(items[1]->boundingBox().size.width, 60);

    const std::vector<eng::Label*> labels = labelsOf(box);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->string(), "Do you want to leave?");
    EXPECT_EQ(labels[0]->position(), Vec2(350, 120));
    EXPECT_EQ(labels[0]->horizontalAlignment(), eng::TextHAlign::Center);
    EXPECT_EQ(labels[0]->verticalAlignment(), eng::TextVAlign::Top);
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(ConfirmBoxTest, AcceptClosesAndResumesBeforeItsActionRuns) {
    ModalLayer* next = nullptr;
    bool resumedFirst = false;
    ModalLayer* box = ConfirmBox::create(
        world, "t", "q",
        [&] {
            // Read inside the action, because afterwards the window opened below has taken the
            // input away again and the order could no longer be seen.
            resumedFirst = !world->paused && worldLayer->isTouchEnabled();
            // The action may open the next window at once.
            next = world->createModalLayer(false);
        },
        false);
    // Watches the box without keeping it alive, so that expiry proves its destruction; the raw
    // pointer must not be used after the tap.
    eng::WeakRef<ModalLayer> weak(box);
    settle();

    EXPECT_TRUE(eng::ui::tapMenuItem(itemsOf(box)[1]));
    harness.stepFrames(1);

    EXPECT_TRUE(resumedFirst);
    EXPECT_TRUE(weak.expired());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->parent(), popupLayer);
    // Input is off because of the new window, so closing the old box must not have switched it
    // back on.
    EXPECT_FALSE(inputOn());
}

TEST_F(ConfirmBoxTest, CancelOnlyCloses) {
    int accepted = 0;
    ModalLayer* box = ConfirmBox::create(
        world, "t", "q", [&] { ++accepted; }, false);
    eng::WeakRef<ModalLayer> weak(box);
    CloseEvents events;
    countCloses(events);
    settle();

    EXPECT_TRUE(eng::ui::tapMenuItem(itemsOf(box)[0]));
    harness.stepFrames(1);

    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(weak.expired());
    // One close raises each of the two events exactly once; a box closed twice would count 2.
    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    EXPECT_TRUE(inputOn());
}

TEST_F(ConfirmBoxTest, ARaisedQuestionGoesAboveTheWindowsAlreadyOpen) {
    ModalLayer* page = world->createModalLayer(true);
    ModalLayer* question = ConfirmBox::create(world, "t", "q", nullptr, true);
    EXPECT_GT(question->localZ(), page->localZ());
    // The mask has to rise together with the box. If it stayed below the page, it would not lie
    // between the page and the question.
    EXPECT_GT(question->getMask()->localZ(), page->localZ());
    ModalLayer* flat = ConfirmBox::create(world, "t", "q", nullptr, false);
    EXPECT_EQ(flat->localZ(), 0);
}

TEST_F(ConfirmBoxTest, TheTwoButtonBoxKeepsItsCloseButtonAndLabelsBothButtons) {
    ModalLayer* box = ConfirmBox::createTwoButton(
        world, "Gift", "Take it?", "Later", [] {}, "Now", [] {});
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getCloseMenu(), nullptr);
    EXPECT_EQ(box->contentSize(), eng::Size(700, 200));

    eng::Menu* menu = buttonsOf(box);
    ASSERT_NE(menu, nullptr);
    const std::vector<eng::MenuItemSprite*> items = itemsOf(box);
    ASSERT_EQ(items.size(), 2u);
    // Centred on 350 again, but with 100 to either side, which gives 250 and 450.
    EXPECT_EQ(menu->position() + items[0]->position(), Vec2(250, 40));
    EXPECT_EQ(menu->position() + items[1]->position(), Vec2(450, 40));
    EXPECT_FLOAT_EQ(items[0]->boundingBox().size.width, 130);

    // Text first, then the menu, then both captions, which draw over the buttons.
    const std::vector<eng::Node*>& children = box->children();
    const std::vector<eng::Label*> labels = labelsOf(box);
    // The question and the two captions; the title is left out by the helper.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->string(), "Take it?");
    EXPECT_EQ(labels[1]->string(), "Later");
    EXPECT_EQ(labels[1]->position(), Vec2(250, 40));
    EXPECT_EQ(labels[2]->string(), "Now");
    EXPECT_EQ(labels[2]->position(), Vec2(450, 40));
    auto indexOf = [&](eng::Node* node) {
        return std::find(children.begin(), children.end(), node) - children.begin();
    };
    // Siblings of equal z order are drawn in child order, so a caption placed before the menu
    // would be hidden behind its button.
    EXPECT_LT(indexOf(labels[0]), indexOf(menu));
    EXPECT_LT(indexOf(menu), indexOf(labels[1]));
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(ConfirmBoxTest, EachOfTheTwoButtonsClosesThenRunsOnlyItsOwnAction) {
    // Each pass opens a new box, since the first tap destroys the old one.
    for (int pressed : {0, 1}) {
        SCOPED_TRACE(pressed);
        std::vector<std::string> ran;
        ModalLayer* box = ConfirmBox::createTwoButton(
            world, "t", "q", "one",
            [&] {
                // Checked inside the action, so it fails if the action runs before the box has
                // closed and the world has resumed.
                EXPECT_FALSE(world->paused);
                ran.push_back("first");
            },
            "two",
            [&] {
                EXPECT_FALSE(world->paused);
                ran.push_back("second");
            });
        eng::WeakRef<ModalLayer> weak(box);
        settle();

        EXPECT_TRUE(eng::ui::tapMenuItem(itemsOf(box)[static_cast<std::size_t>(pressed)]));
        harness.stepFrames(1);

        // Comparing the whole list catches a wrong action, a second one and a repeated one.
        EXPECT_EQ(ran, std::vector<std::string>{pressed == 0 ? "first" : "second"});
        EXPECT_TRUE(weak.expired());
    }
}

// Both ways of making a box return null and log a message when there is no scene, so a caller has
// to be ready for a null result.
TEST_F(ConfirmBoxTest, WithoutAWorldThereIsNoBox) {
    eng::LogCapture log;
    EXPECT_EQ(ConfirmBox::create(nullptr, "t", "q", nullptr, false), nullptr);
    EXPECT_EQ(ConfirmBox::createTwoButton(nullptr, "t", "q", "a", nullptr, "b", nullptr), nullptr);
    EXPECT_TRUE(log.contains("needs a scene"));
}

}  // namespace
