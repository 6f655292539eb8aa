#pragma once
// A running scene for widget and menu tests: a fresh engine with a 1280 x 720
// frame (1024 x 576 design units), a few pictures of known sizes, and a check
// on tear-down that everything made in the test is gone.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/AssetSizes.h"
#include "engine/InputDispatcher.h"
#include "engine/MissingAssets.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace eng::testing {

// What the listeners of a test heard, in order.
using Journal = std::vector<std::string>;

class WidgetTestScene : public ::testing::Test {
protected:
    void SetUp() override {
        MissingAssets::clear();
        scene = harness.pushEmptyScene();
        AutoreleasePool::drain();
        baseline_ = LiveObjects::total();
        AssetSizes::define("ui/btn_normal.png", Size(100, 40));
        AssetSizes::define("ui/btn_pressed.png", Size(100, 40));
        AssetSizes::define("ui/btn_disabled.png", Size(100, 40));
        AssetSizes::define("ui/icon.png", Size(64, 48));
        AssetSizes::define("ui/big_icon.png", Size(128, 96));
        AssetSizes::define("ui/box.png", Size(30, 30));
        AssetSizes::define("ui/bar.png", Size(200, 20));
        AssetSizes::define("ui/ball.png", Size(24, 24));
        // A sheet frame: 50 x 30 cut from a 256 x 256 sheet.
        AssetSizes::define("ui/sheet.png", Size(256, 256));
        Texture* sheet = TextureCache::add("ui/sheet.png");
        SpriteFrameCache::add(SpriteFrame::create("btn_frame.png", "ui/sheet.png", sheet, Rect(0, 0, 50, 30),
                                                  false, Size(50, 30)));
    }

    // Pictures and frames are cached, so the caches are emptied before the
    // count is compared.
    void TearDown() override {
        InputDispatcher::instance().reset();
        scene->removeAllChildren();
        SpriteFrameCache::clear();
        TextureCache::clear();
        EXPECT_EQ(harness.liveNow(), baseline_) << "objects made by the test outlived it";
        AssetSizes::reset();
        MissingAssets::clear();
    }

    static InputDispatcher& input() { return InputDispatcher::instance(); }

public:
    // One finger's whole path: down at the first point, a move to each point
    // after it, up at the last.
    static void tracePath(const std::vector<Vec2>& path) {
        input().touchDown(1, path.front());
        for (std::size_t i = 1; i < path.size(); ++i) input().touchMove(1, path[i]);
        input().touchUp(1, path.back());
    }

    // For the next row of a table: the previous row's leak check runs, then
    // the row starts from the screen SetUp builds.
    void startOver() {
        TearDown();
        SetUp();
    }

protected:
    Harness harness;
    Scene* scene = nullptr;

private:
    std::size_t baseline_ = 0;
};

// A row of a touch table: what to change on the fresh screen, the finger's
// path and what the listeners must hear.
template <class Fixture>
struct TouchRow {
    const char* name;
    std::function<void(Fixture&)> arrange;
    std::vector<Vec2> path;
    Journal expected;
};

// Plays a row on a fresh screen; the test then checks the journal and
// whatever else the row leaves behind. Name the fixture when calling
// (playTouchRow<MenuTest>): the running test is a class derived from it.
template <class Fixture>
void playTouchRow(Fixture& test, const TouchRow<Fixture>& row) {
    test.startOver();
    if (row.arrange) row.arrange(test);
    test.tracePath(row.path);
}

}  // namespace eng::testing
