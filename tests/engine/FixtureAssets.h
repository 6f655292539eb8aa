#pragma once
// The small asset folder beside the engine tests (pictures, sheets, fonts,
// layouts and a sizes manifest) and two ways to serve it as the resource
// root. Every asset cache starts and ends empty, so a picture, frame, font or
// layout one test loaded never answers the next test's look-up, and nothing
// one test found missing is blamed on the next.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "engine/AssetSizes.h"
#include "engine/BitmapFont.h"
#include "engine/FileUtils.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/Ref.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/LayoutReader.h"

namespace eng::testing {

// tests/engine/fixtures, found from this header's own path so the tests run
// from any working folder.
inline std::string fixturesDir() {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/fixtures";
}

// Every cache a loaded asset lands in, and the record of missing ones.
inline void clearAssetCaches() {
    ui::LayoutReader::clearCache();
    SpriteFrameCache::clear();
    TextureCache::clear();
    BitmapFont::clearCache();
    MissingAssets::clear();
    AssetSizes::reset();
}

// Serves a folder as the resource root while it lives, with every asset
// cache emptied on the way in and on the way out; the old root comes back.
class ResourceRoot {
public:
    explicit ResourceRoot(const std::string& dir = fixturesDir()) : previous_(FileUtils::resourceRoot()) {
        FileUtils::setResourceRoot(dir);
        clearAssetCaches();
    }
    ~ResourceRoot() {
        clearAssetCaches();
        FileUtils::setResourceRoot(previous_);
    }
    ResourceRoot(const ResourceRoot&) = delete;
    ResourceRoot& operator=(const ResourceRoot&) = delete;

private:
    std::string previous_;
};

// A test on the main thread served from the fixtures folder. Its tear-down
// lets the caches drop what they hold and then checks that every object the
// test made is gone: a texture or frame kept alive by a forgotten holder
// shows up here, not as a slow leak in the game.
class FixtureAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::bindToCurrentThread();
        root_.emplace();
        baseline_ = LiveObjects::total();
    }
    void TearDown() override {
        clearAssetCaches();
        AutoreleasePool::drain();
        EXPECT_EQ(LiveObjects::total(), baseline_) << "objects made by the test outlived it";
        root_.reset();
    }

private:
    std::optional<ResourceRoot> root_;
    std::size_t baseline_ = 0;
};

}  // namespace eng::testing
