/*
 * Loads frame lists from the fixtures folder into the process-wide sprite frame cache and checks
 * what can be looked up afterwards. Adding a list also loads its sheet picture into the texture
 * cache, and the frames point at that shared texture. A list that fails to load is logged and
 * recorded as missing, while a look-up of an unknown frame is not recorded. The shared fixture
 * empties the caches around each test, which is what makes exact counts and name lists possible
 * here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureAssets.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

using eng::Rect;
using eng::Size;
using eng::SpriteFrameCache;

using FrameListTest = eng::testing::FixtureAssetsTest;

TEST_F(FrameListTest, ListAddsEveryFrameWithItsRectangleAndOriginalSize) {
    ASSERT_TRUE(SpriteFrameCache::addFrameList("sheets/units.plist"));
    EXPECT_TRUE(SpriteFrameCache::hasFrameList("sheets/units.plist"));
    // The names come back in byte order, not in list order: flag-turned.png precedes flag.png
    // because a hyphen sorts before a dot.
    EXPECT_EQ(
        SpriteFrameCache::frameNames(),
        (std::vector<std::string>{"flag-turned.png", "flag.png", "soldier-1-1.png", "soldier-1-2.png"}));

    struct Expect {
        const char* name;
        Rect rect;
        bool rotated;
        Size original;
    };
    // The rectangle is the area as it lies in the sheet, while the original size is upright and
    // untrimmed. soldier-1-2.png covers 80 x 60 in the sheet, which is 60 x 80 upright within its
    // 64 x 96. flag-turned.png covers 30 x 40 and has nothing trimmed, so swapping the sides gives
    // 40 x 30.
    const Expect cases[] = {
        {"soldier-1-1.png", {0, 0, 60, 80}, false, {64, 96}},   // trimmed
        {"soldier-1-2.png", {60, 0, 80, 60}, true, {64, 96}},   // trimmed and turned
        {"flag.png", {140, 0, 30, 40}, false, {30, 40}},        // untrimmed: the rectangle
        {"flag-turned.png", {170, 0, 30, 40}, true, {40, 30}},  // untrimmed, turned back
    };
    eng::Texture* sheet = eng::TextureCache::find("sheets/units.pvr.ccz");
    // Checked first because frames without a texture would otherwise equal a null sheet in the
    // loop below.
    ASSERT_NE(sheet, nullptr);
    for (const auto& c : cases) {
        eng::SpriteFrame* frame = SpriteFrameCache::find(c.name);
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->name(), c.name);
        EXPECT_TRUE(frame->rectInTexture() == c.rect) << c.name;
        EXPECT_EQ(frame->rotated(), c.rotated) << c.name;
        EXPECT_EQ(frame->originalSize(), c.original) << c.name;
        EXPECT_EQ(frame->texture(), sheet) << c.name;
        EXPECT_EQ(frame->textureName(), "sheets/units.pvr.ccz");
    }
    EXPECT_EQ(sheet->pixelSize(), Size(512, 256));
}

TEST_F(FrameListTest, LookupOfAMissingFrameGivesNoneWithoutRecordingIt) {
    SpriteFrameCache::addFrameList("sheets/units.plist");
    EXPECT_EQ(SpriteFrameCache::find("soldier-9-9.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::find(""), nullptr);
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(FrameListTest, LaterListReplacesAFrameAndRemovalTakesOnlyItsOwn) {
    SpriteFrameCache::addFrameList("sheets/units.plist");
    // The counted reference keeps the old frame alive once the cache replaces its entry.
    eng::RefPtr<eng::SpriteFrame> oldFlag = SpriteFrameCache::find("flag.png");
    ASSERT_TRUE(SpriteFrameCache::addFrameList("sheets/units_again.plist"));
    EXPECT_TRUE(SpriteFrameCache::find("flag.png")->rectInTexture() == Rect(200, 0, 32, 48));
    EXPECT_EQ(SpriteFrameCache::count(), 4u);
    // A holder of the replaced frame keeps a whole frame.
    EXPECT_TRUE(oldFlag->rectInTexture() == Rect(140, 0, 30, 40));
    oldFlag.reset();

    // The first list brought four frames, but flag.png now belongs to the later list, so 4 - 1 = 3
    // go and that one stays.
    EXPECT_EQ(SpriteFrameCache::removeFrameList("sheets/units.plist"), 3u);
    EXPECT_FALSE(SpriteFrameCache::hasFrameList("sheets/units.plist"));
    EXPECT_EQ(SpriteFrameCache::frameNames(), (std::vector<std::string>{"flag.png"}));
    EXPECT_EQ(SpriteFrameCache::removeFrameList("sheets/units_again.plist"), 1u);
    EXPECT_EQ(SpriteFrameCache::count(), 0u);
}

TEST_F(FrameListTest, BadListAddsNothingAndSaysWhy) {
    struct Bad {
        const char* list;
        const char* logged;
    };
    // Between them the rows fail at each stage: finding the file, parsing it, its outer shape, its
    // frames list and a single frame. The last row leads back to a real list, but its step out of
    // the root makes it read as not found.
    const Bad cases[] = {
        {"sheets/missing.plist", "\"sheets/missing.plist\" not found"},
        {"sheets/truncated.plist", "is not JSON"},
        {"sheets/bad_frame.plist", "frame 1 has no \"rect\" [x, y, w, h]"},
        {"sheets/no_frames.plist", "has no \"frames\" list"},
        {"sizes_wrong_shape.json", "is not a JSON object"},
        {"../fixtures/sheets/units.plist", "not found"},
    };
    // A good list goes in first so that the comparison also catches a bad list that removes or
    // replaces existing frames.
    ASSERT_TRUE(SpriteFrameCache::addFrameList("sheets/units.plist"));
    const auto before = SpriteFrameCache::frameNames();
    for (const auto& c : cases) {
        // A fresh capture for each row keeps one row's message from satisfying the next row's
        // check.
        eng::LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::addFrameList(c.list)) << c.list;
        EXPECT_TRUE(log.contains(c.logged)) << c.list;
        EXPECT_TRUE(log.contains("no frames added")) << c.list;
        EXPECT_TRUE(eng::MissingAssets::contains(c.list)) << c.list;
        EXPECT_FALSE(SpriteFrameCache::hasFrameList(c.list)) << c.list;
        EXPECT_EQ(SpriteFrameCache::frameNames(), before) << c.list;
    }
    EXPECT_EQ(SpriteFrameCache::find("good.png"), nullptr);  // the good frame of a bad list
}

// A list without its picture still counts as loaded, so code that uses a frame must be ready for a
// null texture. The name and the sizes come from the list and stay usable, and only the picture is
// recorded as missing.
TEST_F(FrameListTest, MissingSheetPictureIsRecordedButTheFramesStillServe) {
    ASSERT_TRUE(SpriteFrameCache::addFrameList("sheets/no_texture_picture.plist"));
    eng::SpriteFrame* ghost = SpriteFrameCache::find("ghost.png");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->texture(), nullptr);
    EXPECT_EQ(ghost->textureName(), "sheets/not-in-manifest.png");
    EXPECT_EQ(ghost->originalSize(), Size(10, 12));
    EXPECT_EQ(eng::MissingAssets::names(), (std::vector<std::string>{"sheets/not-in-manifest.png"}));
}

TEST_F(FrameListTest, FramesMadeInCodeAndSingleRemoval) {
    eng::Texture* texture = eng::TextureCache::add("modal/frame.png");
    // The frame spans the whole texture and takes the texture's name as its own, which is the key
    // used to find and remove it.
    SpriteFrameCache::add(eng::SpriteFrame::createWithTexture(texture));
    SpriteFrameCache::add(nullptr);
    eng::SpriteFrame* whole = SpriteFrameCache::find("modal/frame.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->rectInTexture() == Rect(0, 0, 600, 400));
    EXPECT_EQ(whole->originalSize(), Size(600, 400));
    EXPECT_TRUE(SpriteFrameCache::remove("modal/frame.png"));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(SpriteFrameCache::remove("modal/frame.png"));
    EXPECT_EQ(eng::SpriteFrame::createWithTexture(nullptr), nullptr);
}

}  // namespace
