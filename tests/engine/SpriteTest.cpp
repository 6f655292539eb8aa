/*
 * Checks how a sprite takes its picture and size from a texture file or a sprite-sheet frame,
 * follows a change of picture, and turns empty when the new name is unknown. The fixture lists the
 * units sheet first, so that its frames can be found by name; names that are not found gather in
 * MissingAssets, whose contents the tests compare with what they asked for. Animations advance
 * only when a test steps the director, so the timing does not depend on a clock.
 */
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureAssets.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/MissingAssets.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

using eng::MissingAssets;
using eng::Size;
using eng::Sprite;
using eng::SpriteFrameCache;

// Every test starts with the units sheet listed and the director fresh.
class SpriteTest : public eng::testing::FixtureAssetsTest {
protected:
    void SetUp() override {
        eng::Director::instance().reset();
        FixtureAssetsTest::SetUp();
        // Comes after the base SetUp(), which prepares the assets the sheet is looked up in. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(SpriteFrameCache::addFrameList("sheets/units.plist"));
    }
    void TearDown() override {
        // The director goes first, so that scenes still pushed, and the sprites in them, are let
        // go before the base fixture tears down.
        eng::Director::instance().reset();
        FixtureAssetsTest::TearDown();
    }
};

TEST_F(SpriteTest, NaturalSizeIsThePicturesOriginalSize) {
    struct Case {
        const char* name;
        Sprite* sprite;
        Size size;
    };
    // A frame that was trimmed or turned when packed into the sheet must still report the size of
    // the whole picture, not of its packed area. A sprite without a picture is valid and measures
    // 0 by 0.
    const Case cases[] = {
        {"file", Sprite::create("modal/frame.png"), {600, 400}},
        {"pngHeaderFile", Sprite::create("pictures/tiny.png"), {3, 5}},
        {"trimmedFrame", Sprite::createWithFrameName("soldier-1-1.png"), {64, 96}},
        {"rotatedFrame", Sprite::createWithFrameName("flag-turned.png"), {40, 30}},
        {"empty", Sprite::create(), {0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.sprite, nullptr) << c.name;
        EXPECT_EQ(c.sprite->naturalSize(), c.size) << c.name;
        EXPECT_EQ(c.sprite->contentSize(), c.size) << c.name;
    }
    EXPECT_EQ(MissingAssets::count(), 0u);
}

TEST_F(SpriteTest, FileSpriteShowsTheWholeTexture) {
    Sprite* sprite = Sprite::create("modal/frame.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), eng::TextureCache::find("modal/frame.png"));
    EXPECT_EQ(sprite->pictureName(), "modal/frame.png");
    EXPECT_TRUE(sprite->textureRect() == eng::Rect(0, 0, 600, 400));
    // Whole-texture frames stay out of the frame cache.
    EXPECT_EQ(SpriteFrameCache::find("modal/frame.png"), nullptr);
}

TEST_F(SpriteTest, UnknownNamesGiveNoneAndAreRecorded) {
    EXPECT_EQ(Sprite::create("no/such.png"), nullptr);
    EXPECT_EQ(Sprite::create("modal/frame.gif"), nullptr);
    EXPECT_EQ(Sprite::createWithFrameName("no-such-frame.png"), nullptr);
    // A frame name is not a file name: the sheet's frames are not pictures.
    EXPECT_EQ(Sprite::create("soldier-1-1.png"), nullptr);
    EXPECT_EQ(Sprite::createWithFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // Names are recorded in the order they were asked for. The null frame and null texture give no
    // sprite either, but have no name to record, so six failed calls leave four names.
    EXPECT_EQ(MissingAssets::names(), (std::vector<std::string>{"no/such.png", "modal/frame.gif",
                                                                "no-such-frame.png", "soldier-1-1.png"}));
}

TEST_F(SpriteTest, PictureChangesFollowTheNewPicture) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isEmpty());

    EXPECT_TRUE(sprite->setFrameByName("soldier-1-2.png"));
    EXPECT_EQ(sprite->contentSize(), Size(64, 96));
    EXPECT_EQ(sprite->pictureName(), "soldier-1-2.png");
    // The texture is that of the whole sheet, while pictureName() remains the name of the frame.
    EXPECT_EQ(sprite->texture(), eng::TextureCache::find("sheets/units.pvr.ccz"));

    EXPECT_TRUE(sprite->setTextureByName("loading.jpg"));
    // One sprite goes through all four setters, and the size must follow each time; a stale one
    // would still read 64 by 96 here.
    EXPECT_EQ(sprite->contentSize(), Size(1024, 600));

    sprite->setFrame(SpriteFrameCache::find("flag.png"));
    EXPECT_EQ(sprite->contentSize(), Size(30, 40));

    sprite->setTexture(eng::TextureCache::add("modal/frame.png"));
    EXPECT_EQ(sprite->contentSize(), Size(600, 400));

    EXPECT_EQ(MissingAssets::count(), 0u);
}

TEST_F(SpriteTest, UnknownPictureChangeLeavesAnEmptySprite) {
    Sprite* sprite = Sprite::createWithFrameName("soldier-1-1.png");
    ASSERT_NE(sprite, nullptr);
    // A scale other than the usual 1, so that its survival below means something.
    sprite->setScale(2);

    EXPECT_FALSE(sprite->setFrameByName("soldier-9-9.png"));
    EXPECT_TRUE(sprite->isEmpty());
    EXPECT_EQ(sprite->contentSize(), Size(0, 0));
    EXPECT_EQ(sprite->pictureName(), "");
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_FLOAT_EQ(sprite->scale(), 2);  // only the picture goes

    // Gives the sprite a picture again, so that the failed texture change has something to clear.
    EXPECT_TRUE(sprite->setFrameByName("flag.png"));
    EXPECT_FALSE(sprite->setTextureByName("no/such.png"));
    EXPECT_EQ(sprite->contentSize(), Size(0, 0));
    // A null frame is a plain request for no picture and adds nothing to the missing names.
    sprite->setFrame(nullptr);
    EXPECT_TRUE(sprite->isEmpty());
    EXPECT_EQ(MissingAssets::names(), (std::vector<std::string>{"soldier-9-9.png", "no/such.png"}));
}

TEST_F(SpriteTest, ShownFrameOutlivesTheCache) {
    // The RefPtr keeps the sprite through the drain below, which lets go of the pool's reference.
    eng::RefPtr<Sprite> sprite = Sprite::createWithFrameName("soldier-1-1.png");
    // With both caches cleared and the pool drained, the frame and its texture live only through
    // the sprite.
    SpriteFrameCache::clear();
    eng::TextureCache::clear();
    eng::AutoreleasePool::drain();
    ASSERT_NE(sprite->frame(), nullptr);
    EXPECT_EQ(sprite->contentSize(), Size(64, 96));
    EXPECT_EQ(sprite->texture()->pixelSize(), Size(512, 256));
    sprite.reset();
    // Both counts fall to 0 with the sprite, which shows that nothing else was holding the frame
    // or the texture.
    EXPECT_EQ(eng::LiveObjects::count("eng::SpriteFrame"), 0u);
    EXPECT_EQ(eng::LiveObjects::count("eng::Texture"), 0u);
}

TEST_F(SpriteTest, FrameAnimationShowsEachFrameAndKeepsTheLast) {
    auto& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    director.pushScene(scene);
    Sprite* sprite = Sprite::createWithFrameName("flag.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // Each of the three frames shows for 0.4. In steps of 0.1 the second appears at step 4, the
    // third at step 8, and the animation ends at step 12 with the third still showing.
    sprite->runAction(
        eng::FrameAnimation::create({"soldier-1-1.png", "soldier-1-2.png", "flag-turned.png"}, 0.4));
    EXPECT_EQ(sprite->pictureName(), "soldier-1-1.png");  // frame 0 at the start

    // (step after which to look, frame expected then)
    const std::vector<std::pair<int, std::string>> timeline = {
        {3, "soldier-1-1.png"}, {4, "soldier-1-2.png"},  {7, "soldier-1-2.png"},
        {8, "flag-turned.png"}, {12, "flag-turned.png"}, {30, "flag-turned.png"},
    };
    int steps = 0;
    // The step numbers must rise from row to row, since the inner loop can only move time forward.
    // Rows 3 and 4, and 7 and 8, look just before and just after a change.
    for (const auto& [at, frame] : timeline) {
        while (steps < at) {
            director.step(0.1);
            ++steps;
        }
        EXPECT_EQ(sprite->pictureName(), frame) << "after step " << at;
    }
    EXPECT_EQ(sprite->contentSize(), Size(40, 30));
    // An animation that has ended is taken off the sprite, although its last picture stays.
    EXPECT_EQ(sprite->runningActionCount(), 0u);
}

TEST_F(SpriteTest, AnimatedUnknownFrameEmptiesTheSprite) {
    auto& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    director.pushScene(scene);
    Sprite* sprite = Sprite::createWithFrameName("flag.png");
    scene->addChild(sprite);
    // The second name is not in the sheet. When its turn comes the sprite turns empty instead of
    // keeping "flag.png", and the name is recorded.
    sprite->runAction(eng::FrameAnimation::create({"flag.png", "dying-9.png"}, 0.1));
    // Two frames of 0.1 are over after two steps; the extra ones show that the sprite stays empty
    // once the animation has ended.
    for (int i = 0; i < 5; ++i) director.step(0.1);
    EXPECT_TRUE(sprite->isEmpty());
    EXPECT_EQ(sprite->contentSize(), Size(0, 0));
    EXPECT_TRUE(MissingAssets::contains("dying-9.png"));
}

}  // namespace
