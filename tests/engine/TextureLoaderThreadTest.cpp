// The texture loader thread: loads run off the main thread and every one of
// them, failed or not, comes back as a completion in a later main-thread
// drain, in the order the loads were asked for.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FixtureAssets.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/TextureCache.h"

namespace {

using eng::Size;
using eng::TextureCache;

struct Completed {
    std::string name;
    eng::Texture* texture;
    bool onMainThread;
};

class TextureLoaderThreadTest : public eng::testing::FixtureAssetsTest {
protected:
    // Work an earlier test left queued is dropped before the count of live
    // objects is taken.
    void SetUp() override {
        eng::MainThread::bindToCurrentThread();
        eng::MainThread::discardAll();
        FixtureAssetsTest::SetUp();
    }
    // The loader is stopped and its last completions run before the caches
    // are emptied, so no load lands in a cache the next test starts with.
    void TearDown() override {
        TextureCache::shutdown();
        eng::MainThread::drain();
        FixtureAssetsTest::TearDown();
    }

    void load(const std::string& name) {
        TextureCache::addAsync(name, [this, name](eng::Texture* texture) {
            completed_.push_back({name, texture, eng::MainThread::isCurrent()});
        });
    }
    // What the director does at the start of a step, once the loader caught up.
    void step() {
        TextureCache::waitUntilIdle();
        eng::MainThread::drain();
    }

    std::vector<Completed> completed_;
};

TEST_F(TextureLoaderThreadTest, CompletionRunsInALaterDrainOnTheMainThread) {
    load("modal/frame.png");
    EXPECT_TRUE(completed_.empty());  // never inside the call
    TextureCache::waitUntilIdle();
    EXPECT_TRUE(completed_.empty());  // not until the queue is drained
    EXPECT_EQ(TextureCache::pendingLoads(), 0u);
    EXPECT_EQ(eng::MainThread::pending(), 1u);
    eng::MainThread::drain();

    ASSERT_EQ(completed_.size(), 1u);
    ASSERT_NE(completed_[0].texture, nullptr);
    EXPECT_TRUE(completed_[0].onMainThread);
    EXPECT_EQ(completed_[0].texture->pixelSize(), Size(600, 400));
    EXPECT_EQ(TextureCache::find("modal/frame.png"), completed_[0].texture);
}

TEST_F(TextureLoaderThreadTest, FailedLoadStillCompletesWithNone) {
    eng::LogCapture log;
    load("unknown/sheet.pvr.ccz");
    load("pictures/fake.png");
    load("../escape.png");
    load("sheet.gif");
    step();

    ASSERT_EQ(completed_.size(), 4u);
    for (const auto& c : completed_) {
        EXPECT_EQ(c.texture, nullptr) << c.name;
        EXPECT_TRUE(c.onMainThread) << c.name;
        EXPECT_TRUE(eng::MissingAssets::contains(c.name)) << c.name;
    }
    EXPECT_TRUE(log.contains("unsafe picture name: \"../escape.png\""));
    EXPECT_TRUE(log.contains("not a picture name (.png, .jpg or .pvr.ccz): \"sheet.gif\""));
    EXPECT_EQ(TextureCache::count(), 0u);
}

TEST_F(TextureLoaderThreadTest, CompletionsKeepTheOrderOfTheRequests) {
    // A scene counts its loaded sheets and adds each sheet's frames in its
    // completion, so a failure in the middle must not overtake or be skipped.
    const std::vector<std::string> names = {"sheets/units.pvr.ccz", "missing-1.png", "pictures/tiny.png",
                                            "loading.jpg",          "missing-2.jpg", "modal/frame.png"};
    for (const auto& name : names) load(name);
    step();

    ASSERT_EQ(completed_.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(completed_[i].name, names[i]);
        EXPECT_EQ(completed_[i].texture != nullptr, names[i].rfind("missing", 0) != 0) << names[i];
    }
    EXPECT_EQ(completed_[2].texture->pixelSize(), Size(3, 5));  // header read on the loader thread
    EXPECT_EQ(eng::MissingAssets::names(), (std::vector<std::string>{"missing-1.png", "missing-2.jpg"}));
}

TEST_F(TextureLoaderThreadTest, ChainedLoadsFromACompletionRunOneAtATime) {
    // The home scene asks for the next sheet from the previous one's
    // completion; each then lands in its own step.
    const std::vector<std::string> sheets = {"sheets/units.pvr.ccz", "missing.png", "loading.jpg"};
    std::size_t next = 0;
    std::function<void()> loadNext = [&] {
        if (next == sheets.size()) return;
        const std::string name = sheets[next++];
        TextureCache::addAsync(name, [&, name](eng::Texture* texture) {
            completed_.push_back({name, texture, eng::MainThread::isCurrent()});
            loadNext();
        });
    };
    loadNext();
    for (std::size_t stepCount = 1; stepCount <= sheets.size(); ++stepCount) {
        step();
        EXPECT_EQ(completed_.size(), stepCount);
    }
    step();
    EXPECT_EQ(completed_.size(), sheets.size());
    EXPECT_EQ(completed_[1].texture, nullptr);
    EXPECT_NE(completed_[2].texture, nullptr);
}

TEST_F(TextureLoaderThreadTest, CachedPictureCompletesWithTheSameTexture) {
    eng::Texture* cached = TextureCache::add("loading.jpg");
    load("loading.jpg");
    load("loading.jpg");
    step();
    ASSERT_EQ(completed_.size(), 2u);
    EXPECT_EQ(completed_[0].texture, cached);
    EXPECT_EQ(completed_[1].texture, cached);
    EXPECT_EQ(TextureCache::count(), 1u);
}

TEST_F(TextureLoaderThreadTest, ClearWhileLoadingStillCompletes) {
    TextureCache::add("loading.jpg");
    load("loading.jpg");
    load("modal/frame.png");
    TextureCache::clear();
    step();
    ASSERT_EQ(completed_.size(), 2u);
    ASSERT_NE(completed_[0].texture, nullptr);
    EXPECT_EQ(completed_[0].texture->pixelSize(), Size(1024, 600));
    EXPECT_NE(completed_[1].texture, nullptr);
}

TEST_F(TextureLoaderThreadTest, ShutdownFinishesAskedLoadsAndALaterLoadRestartsTheThread) {
    for (int i = 0; i < 20; ++i) load(i % 2 ? "modal/frame.png" : "missing-" + std::to_string(i) + ".png");
    TextureCache::shutdown();
    EXPECT_EQ(TextureCache::pendingLoads(), 0u);
    eng::MainThread::drain();
    EXPECT_EQ(completed_.size(), 20u);

    load("loading.jpg");
    step();
    ASSERT_EQ(completed_.size(), 21u);
    EXPECT_NE(completed_.back().texture, nullptr);
    TextureCache::shutdown();
    TextureCache::shutdown();  // idempotent
}

}  // namespace
