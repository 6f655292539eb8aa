/*
 * Checks that the texture cache keeps one texture per picture name, gives null for names it
 * refuses or cannot find, and records those names in MissingAssets. The tests add pictures by name
 * and then compare the cache's own count with the counts of missing names and live textures, so
 * both the returned pointer and what is left behind are covered. Those counts are exact, which
 * requires every test to start with an empty cache and an empty record.
 */
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <string>

#include "FixtureAssets.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"

namespace {

using eng::Size;
using eng::TextureCache;

using TextureCacheTest = eng::testing::FixtureAssetsTest;

TEST_F(TextureCacheTest, AcceptedPictureFormsTakeTheirSizes) {
    struct Case {
        const char* name;
        Size size;
    };
    const Case cases[] = {
        {"modal/frame.png", {600, 400}},
        {"loading.jpg", {1024, 600}},
        {"sheets/units.pvr.ccz", {512, 256}},
        {"pictures/tiny.png", {3, 5}},  // not listed: read from the PNG header
    };
    for (const auto& c : cases) {
        eng::Texture* texture = TextureCache::add(c.name);
        // Stops the test on null, because the next checks dereference the texture.
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->name(), c.name);
        EXPECT_EQ(texture->pixelSize(), c.size) << c.name;
    }
    EXPECT_EQ(TextureCache::count(), 4u);
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(TextureCacheTest, OneTexturePerName) {
    eng::Texture* first = TextureCache::add("modal/frame.png");
    EXPECT_EQ(TextureCache::add("modal/frame.png"), first);
    EXPECT_EQ(TextureCache::find("modal/frame.png"), first);
    EXPECT_EQ(TextureCache::count(), 1u);
}

// A name can fail at different stages: its path, its ending, the lookup or the PNG header. The
// path is judged before the ending, as the empty name is reported as unsafe and not as no picture
// name.
TEST_F(TextureCacheTest, RefusedAndUnknownNamesGiveNoneAndAreRecordedOnce) {
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown/picture.png", "missing picture: \"unknown/picture.png\""},
        {"pictures/fake.png", "is no readable PNG"},
        {"modal/frame.gif", "not a picture name"},
        {"modal/frame", "not a picture name"},
        {"../modal/frame.png", "unsafe picture name"},
        {"/etc/frame.png", "unsafe picture name"},
        {"modal\\frame.png", "unsafe picture name"},
        {"", "unsafe picture name"},
    };
    for (const auto& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(TextureCache::add(c.name), nullptr) << c.name;
        // The second try must fail like the first without adding a record, or the final count
        // would exceed the number of cases.
        EXPECT_EQ(TextureCache::add(c.name), nullptr) << c.name;
        EXPECT_TRUE(eng::MissingAssets::contains(c.name)) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    EXPECT_EQ(eng::MissingAssets::count(), std::size(cases));
    EXPECT_EQ(TextureCache::count(), 0u);
}

TEST_F(TextureCacheTest, RemoveAndClearLetTexturesGoButHoldersKeepTheirs) {
    TextureCache::add("modal/frame.png");
    TextureCache::add("loading.jpg");
    eng::RefPtr<eng::Texture> held = TextureCache::add("sheets/units.pvr.ccz");
    // The names come back sorted, not in the order they were added.
    EXPECT_EQ(TextureCache::names(),
              (std::vector<std::string>{"loading.jpg", "modal/frame.png", "sheets/units.pvr.ccz"}));

    EXPECT_TRUE(TextureCache::remove("loading.jpg"));
    EXPECT_FALSE(TextureCache::remove("loading.jpg"));
    EXPECT_EQ(TextureCache::find("loading.jpg"), nullptr);

    TextureCache::clear();
    // Textures waiting in the autorelease pool stay alive until it is drained, so the live count
    // is read only afterwards. The one left is kept by "held" alone.
    eng::AutoreleasePool::drain();
    EXPECT_EQ(TextureCache::count(), 0u);
    EXPECT_EQ(eng::LiveObjects::count("eng::Texture"), 1u);
    EXPECT_EQ(held->pixelSize(), Size(512, 256));
    held.reset();
    EXPECT_EQ(eng::LiveObjects::count("eng::Texture"), 0u);
}

// The ending is matched with its case and needs a name before it, so ".png" fails. For compressed
// pictures both parts are required: ".pvr" or ".ccz" alone is not enough.
TEST_F(TextureCacheTest, PictureNamesAreJudgedByTheirEnding) {
    EXPECT_TRUE(eng::Texture::isPictureName("a.png"));
    EXPECT_TRUE(eng::Texture::isPictureName("dir/a.jpg"));
    EXPECT_TRUE(eng::Texture::isPictureName("bg0.pvr.ccz"));
    EXPECT_FALSE(eng::Texture::isPictureName(".png"));
    EXPECT_FALSE(eng::Texture::isPictureName("a.ccz"));
    EXPECT_FALSE(eng::Texture::isPictureName("a.pvr"));
    EXPECT_FALSE(eng::Texture::isPictureName("a.PNG"));
    EXPECT_FALSE(eng::Texture::isPictureName("a.png.plist"));
}

}  // namespace
