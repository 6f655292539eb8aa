/*
 * Drives a PopupMenu inside a test scene, checking how its rows are laid out, how it closes and
 * where it points. Menus come from the world's createPopupMenu and get their rows through
 * AddButton; tests that tap let the scene settle first and then tap the widgets directly. Closing
 * is followed through the events raised, the parents of menu and mask, and whether scene input is
 * on. The menu may be destroyed once it closes, so the closing test watches it through a weak
 * reference.
 */
#include "core/PopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MissingAssets.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using eng::Vec2;
using windows_test::WindowsScene;

class PopupMenuTest : public WindowsScene {
protected:
    // The null check does not stop the test, so a failed creation is reported here and then
    // crashes in the caller.
    PopupMenu* openMenu() {
        PopupMenu* menu = world->createPopupMenu(nullptr);
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Gives the opened menu 1.5 seconds of scene time before it is tapped.
    void settle() { harness.stepSeconds(1.5); }
};

// For n buttons the height is 70n + 10: each row takes 60 plus a gap of 10, with one more gap at
// the edge. The centres start at 35(n - 1) and go down by 70, so three buttons give 220 and 70, 0,
// -70.
struct RowsCase {
    int buttons;
    float height;
    std::vector<float> rowCentres;
};

class PopupMenuRowsTest : public PopupMenuTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(PopupMenuRowsTest, RowsAre200By60WithTenBetweenThemAroundTheOrigin) {
    const RowsCase c = GetParam();
    PopupMenu* menu = openMenu();
    // Buttons are added to a menu that is already open, so each addition has to lay out the rows
    // and the background again.
    for (int i = 0; i < c.buttons; ++i) menu->AddButton("row " + std::to_string(i), [] {});

    const eng::Rect back = menu->getBackground()->boundingBox();
    EXPECT_EQ(menu->getBackground()->pictureName(), "icons3/popup_back.png");
    EXPECT_NEAR(back.size.width, 200, 1e-3f);
    EXPECT_NEAR(back.size.height, c.height, 1e-3f);
    EXPECT_NEAR(back.midY(), 0, 1e-3f);
    ASSERT_EQ(menu->getItems().size(), c.rowCentres.size());
    for (std::size_t i = 0; i < c.rowCentres.size(); ++i) {
        SCOPED_TRACE(i);
        eng::ui::Button* row = menu->getItems()[i].node.get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->parent(), menu);
        EXPECT_EQ(row->titleText(), "row " + std::to_string(i));
        EXPECT_EQ(row->titleColor(), eng::Color3B(0, 0, 0));
        EXPECT_EQ(row->titleFontSize(), 60);
        EXPECT_EQ(row->normalPictureName(), "buttons/button_normal.png");
        const eng::Rect box = row->boundingBox();
        EXPECT_NEAR(box.size.width, 200, 1e-3f);
        EXPECT_NEAR(box.size.height, 60, 1e-3f);
        EXPECT_NEAR(box.midX(), 0, 1e-3f);
        EXPECT_NEAR(box.midY(), c.rowCentres[i], 1e-3f);
    }
    // No picture asked for was missing; checking the names alone would not show that.
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, PopupMenuRowsTest,
                         ::testing::Values(RowsCase{0, 10, {}}, RowsCase{1, 80, {0}},
                                           RowsCase{3, 220, {70, 0, -70}},
                                           RowsCase{4, 290, {105, 35, -35, -105}}));

TEST_F(PopupMenuTest, AButtonThatClosesRunsItsCallbackFirst) {
    PopupMenu* menu = openMenu();
    std::vector<std::string> order;
    // The callback looks at the menu's parent while it runs, which tells whether the menu was
    // still attached at that moment.
    menu->AddButton(
        "go", [&] { order.push_back(menu->parent() ? "callback while open" : "callback after close"); });
    eng::WeakRef<PopupMenu> weak(menu);
    EventManager::Listen(EventManager::AfterModalClosed, [&](IArg*) { order.push_back("closed"); });
    settle();

    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[0].node.get()));
    // The tap only starts the closing here; one frame passes before the order and the menu's
    // destruction are checked. The raw pointer must not be used after this.
    harness.stepFrames(1);

    EXPECT_EQ(order, (std::vector<std::string>{"callback while open", "closed"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(inputOn());
}

TEST_F(PopupMenuTest, AButtonThatDoesNotCloseLeavesTheMenuOpen) {
    PopupMenu* menu = openMenu();
    int pressed = 0;
    menu->AddButton(
        "stay", [&] { ++pressed; }, false);
    settle();

    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[0].node.get()));
    // The second tap proves that the button still works after the first, not just that the menu is
    // still attached.
    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[0].node.get()));

    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(menu->parent(), popupLayer);
    EXPECT_FALSE(inputOn());
}

TEST_F(PopupMenuTest, AButtonMayAddButtonsWhileItRuns) {
    PopupMenu* menu = openMenu();
    // The callback grows the item list while one of that list's own items is running, so the
    // running callback must not depend on its entry staying in place.
    menu->AddButton(
        "more", [&] { menu->AddButton("added", [] {}); }, false);
    settle();
    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[0].node.get()));
    ASSERT_EQ(menu->getItems().size(), 2u);
    // The first row began at 0 as the only one and moves up to 35 to make room for the second at
    // -35.
    EXPECT_NEAR(menu->getItems()[0].node->positionY(), 35, 1e-3f);
    EXPECT_NEAR(menu->getItems()[1].node->positionY(), -35, 1e-3f);
}

TEST_F(PopupMenuTest, AGuardThatRefusesKeepsMenuAndMaskButBothEventsFire) {
    PopupMenu* menu = openMenu();
    eng::ui::Widget* mask = menu->getMask();
    // Refuses every attempt to close. Tapping the mask still goes through the closing path, so
    // both events fire and input comes back although the menu stays.
    menu->canClose = [] { return false; };
    CloseEvents events;
    countCloses(events);
    settle();

    EXPECT_TRUE(eng::ui::tapWidget(mask));

    EXPECT_EQ(menu->parent(), popupLayer);
    EXPECT_EQ(mask->parent(), popupLayer);
    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    ASSERT_EQ(events.senders.size(), 1u);
    EXPECT_EQ(events.senders[0], menu);
    EXPECT_TRUE(inputOn());
}

TEST_F(PopupMenuTest, PointOnPutsTheOriginAtTheNodesCentreWhateverItsAnchor) {
    PopupMenu* menu = openMenu();
    // The node stays at (300, 200) with size 100 by 40, so only the anchor moves its centre: (0,
    // 0) gives (350, 220), and (1, 1) gives (250, 180).
    for (Vec2 anchor : {Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 1), Vec2(0, 1)}) {
        eng::Node* node = eng::Node::create();
        node->setContentSize(eng::Size(100, 40));
        node->setAnchor(anchor);
        node->setPosition(300, 200);
        scene->addChild(node);
        menu->PointOn(node);
        const eng::Rect box = node->boundingBox();
        EXPECT_EQ(menu->position(), Vec2(box.midX(), box.midY())) << anchor.x << "," << anchor.y;
    }
    const Vec2 before = menu->position();
    // Pointing at no node leaves the menu where it was.
    menu->PointOn(nullptr);
    EXPECT_EQ(menu->position(), before);
}

}  // namespace
