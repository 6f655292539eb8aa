// Pausing and resuming the scene's input around windows, raising, popup
// menus, error boxes and the player-row popup.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ErrorLayer.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "support/WindowsScene.h"

namespace {

using windows_test::WindowsScene;

// Raised windows stack above whatever the popup layer already holds (the
// HUD's connection indicator at least), so their z-orders count from here.
int topZ(const eng::Layer* layer) {
    int top = 0;
    for (const eng::Node* child : layer->children()) top = std::max(top, child->localZ());
    return top;
}

class SceneServicesTest : public WindowsScene {};

TEST_F(SceneServicesTest, PauseAndResumeSwitchTheThreeLayersTogether) {
    EXPECT_TRUE(inputOn());
    world->pause();
    EXPECT_FALSE(inputOn());
    world->resume();
    EXPECT_TRUE(inputOn());
}

TEST_F(SceneServicesTest, AWindowPausesTheSceneOverAFullScreenMaskThatSwallowsTouches) {
    ModalLayer* window = world->createModalLayer(false);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(inputOn());

    auto* mask = dynamic_cast<eng::ui::ImageView*>(window->getMask());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->parent(), popupLayer);
    EXPECT_EQ(mask->pictureName(), "transparent.png");
    const eng::Size screen = eng::Director::instance().designSize();
    EXPECT_EQ(mask->contentSize(), screen);
    EXPECT_EQ(mask->position(), eng::Vec2(screen.width / 2, screen.height / 2));
    EXPECT_TRUE(mask->isTouchEnabled());
    EXPECT_TRUE(mask->swallowsTouches());
    // The window comes after its mask, so it draws above it at equal z.
    ASSERT_EQ(popupsOpened().size(), 2u);
    EXPECT_EQ(popupsOpened()[0], mask);
    EXPECT_EQ(popupsOpened()[1], window);

    // A tap beside the window does nothing, and certainly not close it.
    EXPECT_TRUE(eng::ui::tapWidget(mask));
    EXPECT_EQ(window->parent(), popupLayer);
    EXPECT_FALSE(inputOn());
}

TEST_F(SceneServicesTest, StackedWindowsResumeTheSceneWhenTheFirstOfThemCloses) {
    ModalLayer* first = world->createModalLayer(false);
    ModalLayer* second = world->createModalLayer(false);
    EXPECT_FALSE(inputOn());

    second->close();
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(first->parent(), popupLayer);

    // The first window's resume handler went with the first close.
    world->pause();
    first->close();
    EXPECT_FALSE(inputOn());
}

TEST_F(SceneServicesTest, ClosingTheLowerWindowFirstAlsoResumesAtOnce) {
    ModalLayer* first = world->createModalLayer(false);
    ModalLayer* second = world->createModalLayer(false);
    first->close();
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(second->parent(), popupLayer);
    second->close();
    EXPECT_TRUE(inputOn());
}

TEST_F(SceneServicesTest, OpeningAWindowDropsEarlierCloseListenersButKeepsLaterOnes) {
    std::vector<std::string> heard;
    EventManager::Listen(EventManager::AfterModalClosed, [&](IArg*) { heard.push_back("before open"); });
    ModalLayer* window = world->createModalLayer(false);
    EventManager::Listen(EventManager::AfterModalClosed, [&](IArg*) {
        // Runs after the resume handler.
        heard.push_back(world->paused ? "paused" : "resumed");
    });

    window->close();
    EXPECT_EQ(heard, std::vector<std::string>{"resumed"});
}

TEST_F(SceneServicesTest, OnlyARaisedWindowGoesAboveTheOthers) {
    const int top = topZ(popupLayer);
    ModalLayer* a = world->createModalLayer(false);
    ModalLayer* b = world->createModalLayer(false);
    ModalLayer* raised = world->createModalLayer(true);
    ModalLayer* flat = world->createModalLayer(false);

    EXPECT_EQ(a->localZ(), 0);
    EXPECT_EQ(b->localZ(), 0);
    EXPECT_EQ(raised->getMask()->localZ(), top + 1);
    EXPECT_EQ(raised->localZ(), top + 2);
    EXPECT_EQ(flat->localZ(), 0);
    EXPECT_EQ(flat->getMask()->localZ(), 0);
    // Among the windows at z 0, insertion order decides.
    // The HUD's connection indicator draws between the flat windows and the
    // raised one; only the windows' own order is in question here.
    std::vector<eng::Node*> order = popupLayer->childrenInDrawOrder();
    order.erase(std::remove(order.begin(), order.end(), world->netIcon), order.end());
    EXPECT_EQ(order.back(), raised);
    EXPECT_EQ(order[order.size() - 2], raised->getMask());
    EXPECT_EQ(order[order.size() - 3], flat);

    // A page that shows a kept window again brings it to the front.
    world->raiseModalLayer(a);
    EXPECT_EQ(a->getMask()->localZ(), top + 3);
    EXPECT_EQ(a->localZ(), top + 4);
    world->raiseModalLayer(nullptr);
    EXPECT_EQ(a->localZ(), top + 4);
}

TEST_F(SceneServicesTest, APopupMenuIsAlwaysRaisedAndItsMaskClosesIt) {
    const int top = topZ(popupLayer);
    world->createModalLayer(true);
    PopupMenu* menu = world->createPopupMenu(nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(menu->getMask()->localZ(), top + 3);
    EXPECT_EQ(menu->localZ(), top + 4);
    eng::WeakRef<PopupMenu> weak(menu);
    CloseEvents events;
    countCloses(events);
    harness.stepSeconds(1.5);

    EXPECT_TRUE(eng::ui::tapWidget(menu->getMask()));
    harness.stepFrames(1);

    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(events.before, 1);
    EXPECT_EQ(events.after, 1);
    EXPECT_TRUE(inputOn());
}

TEST_F(SceneServicesTest, APopupMenuOpensBesideTheNodeItWasOpenedFor) {
    eng::Node* row = eng::Node::create();
    row->setContentSize(eng::Size(300, 80));
    row->setAnchor(eng::Vec2(0, 0));
    row->setPosition(50, 20);
    eng::Node* holder = eng::Node::create();
    holder->setPosition(100, 200);
    holder->addChild(row);
    scene->addChild(holder);

    PopupMenu* menu = world->createPopupMenu(row);
    // The row's centre in world space.
    EXPECT_EQ(menu->position(), eng::Vec2(100 + 50 + 150, 200 + 20 + 40));
}

TEST_F(SceneServicesTest, AnErrorBoxClosedWithOkResumesTheScene) {
    ErrorLayer* box = world->createError();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(box->parent(), popupLayer);
    // No mask: the box is the only thing the service adds.
    EXPECT_EQ(popupsOpened().size(), 1u);
    harness.stepSeconds(1.5);

    EXPECT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    EXPECT_TRUE(inputOn());
}

TEST_F(SceneServicesTest, AnErrorBoxTakenAwayByASceneChangeResumesTheScene) {
    world->createError();
    EXPECT_FALSE(inputOn());
    eng::Director::instance().popScene();
    EXPECT_TRUE(inputOn());
}

// The scene's clean-up releases its world before the engine lets go of the
// scene, and the bus keeps its listeners until a scene clears it: the
// resume handlers must find the world gone and leave it alone.
TEST_F(SceneServicesTest, AResumeThatComesAfterTheWorldWasReleasedDoesNothing) {
    eng::RefPtr<eng::Layer> map(worldLayer);
    ModalLayer* window = world->createModalLayer(false);
    world->createError();
    world->release();
    world = nullptr;

    window->close();
    eng::Director::instance().popScene();
    harness.stepFrames(1);
    // Reaching here under the address sanitizer is the test; the layers keep
    // the state the last pause left.
    EXPECT_FALSE(map->isTouchEnabled());
}

TEST_F(SceneServicesTest, ThePlayerRowPopupListsItsButtonsThenViewMapThenProfile) {
    std::vector<std::string> ran;
    PopupMenu* menu = world->MakeCustomePopupMenu(
        nullptr, 77,
        {{"Kick", [&] { ran.push_back("kick"); }}, {"Promote", [&] { ran.push_back("promote"); }}}, true);
    ASSERT_NE(menu, nullptr);
    const auto& items = menu->getItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Kick");
    EXPECT_EQ(items[1].text, "Promote");
    EXPECT_EQ(items[2].text, Lang::getString("view_map"));
    EXPECT_EQ(items[3].text, Lang::getString("profile"));
    for (const auto& item : items) EXPECT_EQ(item.image, "buttons/button_normal.png");
    // Top to bottom.
    for (std::size_t i = 1; i < items.size(); ++i)
        EXPECT_GT(items[i - 1].node->positionY(), items[i].node->positionY());

    EXPECT_TRUE(items[0].closeOnPress);
    EXPECT_TRUE(items[1].closeOnPress);
    EXPECT_FALSE(items[2].closeOnPress);
    EXPECT_TRUE(items[3].closeOnPress);
}

TEST_F(SceneServicesTest, ViewMapKeepsThePopupOpenAndProfileClosesIt) {
    PopupMenu* menu = world->MakeCustomePopupMenu(nullptr, 77, {}, true);
    ASSERT_EQ(menu->getItems().size(), 2u);
    eng::WeakRef<PopupMenu> weak(menu);
    std::vector<std::string> heard;
    auto hear = [&](const std::string& name) {
        EventManager::Listen(name, [&heard, name](IArg* arg) {
            auto* user = dynamic_cast<Int1Arg*>(arg);
            heard.push_back(name + " " + (user ? std::to_string(user->value) : "none"));
        });
    };
    hear(EventManager::StartVisitScene);
    hear(EventManager::ShowProfileEvent);
    harness.stepSeconds(1.5);

    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[0].node.get()));
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(menu->parent(), popupLayer);
    EXPECT_TRUE(eng::ui::tapWidget(menu->getItems()[1].node.get()));
    harness.stepFrames(1);

    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(heard, (std::vector<std::string>{"StartVisitScene 77", "ShowProfileEvent 77"}));
    EXPECT_TRUE(inputOn());
}

TEST_F(SceneServicesTest, WithoutAViewMapButtonOnlyProfileIsAdded) {
    PopupMenu* menu = world->MakeCustomePopupMenu(nullptr, 5, {}, false);
    ASSERT_EQ(menu->getItems().size(), 1u);
    EXPECT_EQ(menu->getItems()[0].text, Lang::getString("profile"));
}

TEST_F(SceneServicesTest, AWorldWithoutAPopupLayerOpensNothingAndKeepsItsInput) {
    SceneManager* bare = new SceneManager(nullptr, worldLayer, infoLayer, menuLayer, nullptr, nullptr);
    eng::LogCapture log;
    EXPECT_EQ(bare->createModalLayer(false), nullptr);
    EXPECT_EQ(bare->createPopupMenu(nullptr), nullptr);
    EXPECT_EQ(bare->createError(), nullptr);
    EXPECT_FALSE(bare->paused);
    EXPECT_TRUE(log.contains("no popup layer"));
    bare->release();
}

}  // namespace
