// The loading scene's view of the texture loader thread: it counts the
// completions of the sheets it asked for, a missing one included, and each
// arrives inside a frame step, never while the director sits in the
// background.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetSizes.h"
#include "engine/MissingAssets.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace {

using eng::TextureCache;

TEST(RequiredThreadTest, AFailedAsynchronousLoadStillCompletesInsideAFrameStep) {
    eng::testing::Harness harness;
    eng::MissingAssets::clear();
    eng::AssetSizes::define("loading/backdrop.png", eng::Size(1024, 576));
    std::vector<std::string> done;
    for (const std::string name : {"loading/backdrop.png", "loading/never_packaged.png"}) {
        TextureCache::addAsync(name, [&done, name](eng::Texture* texture) {
            done.push_back(name + (texture ? " loaded" : " missing"));
        });
    }
    TextureCache::waitUntilIdle();
    EXPECT_TRUE(done.empty()) << "finished on the loader thread, but not yet handed over";

    harness.director().pause();
    harness.stepFrames(2);
    EXPECT_TRUE(done.empty());

    harness.director().resume();
    harness.stepFrames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"loading/backdrop.png loaded",
                                              "loading/never_packaged.png missing"}));
    EXPECT_TRUE(eng::MissingAssets::contains("loading/never_packaged.png"));

    TextureCache::shutdown();
    TextureCache::clear();
    eng::AssetSizes::reset();
    eng::MissingAssets::clear();
}

}  // namespace
