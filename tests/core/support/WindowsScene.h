#pragma once
// A running scene laid out the way the game's scenes lay theirs: a map
// (world) layer, the HUD, the menu layer and the popup layer that holds
// windows, with a world made over them. The window tests open their windows
// here so that entering and leaving the stage, touch dispatch and the pop-in
// animation all run as they do in play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/InfoLayer.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/MissingAssets.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"

namespace windows_test {

class WindowsScene : public ::testing::Test {
protected:
    void SetUp() override {
        EventManager::clearAll();
        eng::MissingAssets::clear();
        scene = harness.pushEmptyScene();
        worldLayer = eng::Layer::create();
        infoLayer = InfoLayer::create();
        menuLayer = eng::Layer::create();
        popupLayer = eng::Layer::create();
        scene->addChild(worldLayer, 0);
        scene->addChild(infoLayer, 4000);
        scene->addChild(menuLayer, 3000);
        scene->addChild(popupLayer, 5000);
        // The scenes switch these on when they start; pause turns them off.
        for (eng::Layer* layer : layers()) layer->setTouchEnabled(true);
        // The game has its icon sheet loaded before any world builds its
        // HUD; without it every HUD icon would count as a missing asset.
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("icons3/icons1.plist"));
        beforeWorld();
        world = new SceneManager(nullptr, worldLayer, infoLayer, menuLayer, popupLayer, nullptr);
    }

    // Runs just before the world is made, which builds its HUD at once:
    // the place for a fixture to put in frames the HUD should pick up.
    virtual void beforeWorld() {}

    void TearDown() override {
        if (world) world->release();
        world = nullptr;
        EventManager::clearAll();
    }

    std::vector<eng::Layer*> layers() const { return {worldLayer, infoLayer, menuLayer}; }

    // True when the world's input is on everywhere, false when off
    // everywhere; a mix fails the test.
    bool inputOn() const {
        const bool on = worldLayer->isTouchEnabled();
        for (eng::Layer* layer : layers()) EXPECT_EQ(layer->isTouchEnabled(), on);
        EXPECT_EQ(world->paused, !on);
        return on;
    }

    // What the popup layer holds besides the HUD's connection indicator,
    // which every world keeps there: the windows, masks and boards a test
    // opened, in child order.
    std::vector<eng::Node*> popupsOpened() const {
        std::vector<eng::Node*> opened;
        for (eng::Node* child : popupLayer->children())
            if (child != world->netIcon) opened.push_back(child);
        return opened;
    }

    // The frames of the scene's sprite sheets the question boxes use.
    static void cacheFrame(const std::string& name, eng::Size size) {
        eng::SpriteFrameCache::add(
            eng::SpriteFrame::create(name, "sheet.png", nullptr, eng::Rect(eng::Vec2(), size), false, size));
    }

    // Counts raises of the two close events; re-registered because a close
    // drops every listener of both.
    struct CloseEvents {
        int before = 0;
        int after = 0;
        std::vector<eng::Node*> senders;
    };
    void countCloses(CloseEvents& events) {
        EventManager::Listen(EventManager::BeforeModalClosed, [&events](IArg* arg) {
            ++events.before;
            events.senders.push_back(arg ? arg->sender : nullptr);
        });
        EventManager::Listen(EventManager::AfterModalClosed, [&events](IArg*) { ++events.after; });
    }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
    eng::Layer* worldLayer = nullptr;
    InfoLayer* infoLayer = nullptr;
    eng::Layer* menuLayer = nullptr;
    eng::Layer* popupLayer = nullptr;
    SceneManager* world = nullptr;
};

}  // namespace windows_test
