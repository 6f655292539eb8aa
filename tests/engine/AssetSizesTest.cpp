/*
 * Checks where picture sizes come from: a JSON manifest, entries defined in code, and the header
 * bytes of a PNG. AssetSizes is called through static functions, so its table outlives a single
 * call and each load, define or reset changes what later lookups see. Cases therefore load the
 * manifest themselves, or define entries first and let the lazy read fill in the rest. Failures
 * show up as an empty size plus, for bad input, a log line that is checked by its text.
 */
#include "engine/AssetSizes.h"

#include <gtest/gtest.h>

#include <string>

#include "FixtureAssets.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

using eng::AssetSizes;
using eng::Size;

class AssetSizesTest : public ::testing::Test {
    eng::testing::ResourceRoot root_;
};

TEST_F(AssetSizesTest, ManifestKeepsGoodEntriesAndNamesTheBadOnes) {
    eng::LogCapture log;
    EXPECT_TRUE(AssetSizes::loadManifest("sizes.json"));
    // The four are the three looked up below and pictures/listed.png; rejected entries are not
    // counted.
    EXPECT_EQ(AssetSizes::count(), 4u);
    EXPECT_EQ(AssetSizes::manifestSize("modal/frame.png"), Size(600, 400));
    EXPECT_EQ(AssetSizes::manifestSize("loading.jpg"), Size(1024, 600));
    EXPECT_EQ(AssetSizes::manifestSize("sheets/units.pvr.ccz"), Size(512, 256));
    // One malformed entry must not spoil the rest: each is skipped and logged under its own name,
    // while the load still returns true.
    for (const char* bad : {"broken/entry.png", "broken/zero.png", "broken/text.png"}) {
        EXPECT_FALSE(AssetSizes::manifestSize(bad)) << bad;
        EXPECT_TRUE(log.contains(std::string("\"") + bad + "\" is not [width, height]")) << bad;
    }
    EXPECT_FALSE(AssetSizes::manifestSize("not/listed.png"));
}

TEST_F(AssetSizesTest, UnusableManifestLeavesItEmptyWithALogLine) {
    struct Bad {
        const char* file;
        const char* logged;
    };
    const Bad cases[] = {
        {"sizes_truncated.json", "is not JSON"},
        {"sizes_wrong_shape.json", "has no \"pictures\" object"},
        {"no_such_manifest.json", "not found"},
        {"../sizes.json", "not found"},
    };
    for (const auto& c : cases) {
        // A good load before each case puts four entries in the table, so the count of 0 below
        // proves that the failed load cleared them.
        ASSERT_TRUE(AssetSizes::loadManifest("sizes.json"));
        eng::LogCapture log;
        EXPECT_FALSE(AssetSizes::loadManifest(c.file)) << c.file;
        EXPECT_EQ(AssetSizes::count(), 0u) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
    }
}

// Entries left over from an earlier definition would upset the counts here.
TEST_F(AssetSizesTest, DefinedEntriesSurviveTheLazyFirstRead) {
    // A test defines its pictures before anything loads the file.
    AssetSizes::define("runtime/made.png", Size(8, 9));
    AssetSizes::define("modal/frame.png", Size(60, 40));
    AssetSizes::ensureLoaded();
    EXPECT_EQ(AssetSizes::manifestSize("runtime/made.png"), Size(8, 9));
    EXPECT_EQ(AssetSizes::manifestSize("modal/frame.png"), Size(60, 40));  // defined wins
    EXPECT_EQ(AssetSizes::manifestSize("loading.jpg"), Size(1024, 600));
    // Four listed plus two defined makes five, because modal/frame.png is in both sets and counts
    // once.
    EXPECT_EQ(AssetSizes::count(), 5u);
    EXPECT_FALSE(AssetSizes::loadManifest("sizes_truncated.json"));
    // A failed load drops what came from the file but keeps the two defined entries.
    EXPECT_EQ(AssetSizes::count(), 2u);

    // Unlike a failed load, reset also forgets defined entries, and it lets ensureLoaded read the
    // file again.
    AssetSizes::reset();
    EXPECT_EQ(AssetSizes::count(), 0u);
    AssetSizes::ensureLoaded();
    EXPECT_EQ(AssetSizes::count(), 4u);
    EXPECT_EQ(AssetSizes::manifestSize("modal/frame.png"), Size(600, 400));
}

// Builds the first 29 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk name, 8 of
// dimensions and 5 of remaining header data. The explicit lengths matter, since the literals hold
// zero bytes that would otherwise end the string early.
std::string pngHeader(std::uint32_t w, std::uint32_t h, const char* chunk = "IHDR") {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0d", 4);
    bytes += chunk;
    // PNG stores numbers with the high byte first, so 258 (0x0102) becomes 00 00 01 02.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

// Height ends at byte 24 (8 + 4 + 4 + 8), so the 23-byte case lacks just its last byte. The absurd
// height, 0x80000000, is one more than a signed 32-bit integer can hold.
TEST(PngHeader, ReadsOnlyWellFormedHeaders) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Size> size;
    };
    std::string badSignature = pngHeader(3, 5);
    badSignature[1] = 'Q';
    const Case cases[] = {
        {"small", pngHeader(3, 5), Size(3, 5)},
        {"wide", pngHeader(2048, 1), Size(2048, 1)},
        {"bigEndian", pngHeader(0x0102, 0x0304), Size(258, 772)},
        {"cutShort", pngHeader(3, 5).substr(0, 23), std::nullopt},
        {"badSignature", badSignature, std::nullopt},
        {"firstChunkNotHeader", pngHeader(3, 5, "IDAT"), std::nullopt},
        {"zeroWidth", pngHeader(0, 5), std::nullopt},
        {"absurdHeight", pngHeader(3, 0x80000000u), std::nullopt},
        {"empty", "", std::nullopt},
        {"jpegBytes", std::string("\xff\xd8\xff\xe0", 4) + std::string(40, '\0'), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetSizes::pngHeaderSize(c.bytes), c.size) << c.name;
}

TEST_F(AssetSizesTest, PictureSizeTakesTheManifestFirstThenThePngHeader) {
    AssetSizes::loadManifest("sizes.json");
    auto path = [](const char* name) { return eng::FileUtils::fullPath(name); };
    // Listed and present as a 3 x 5 PNG: the manifest decides.
    EXPECT_EQ(AssetSizes::pictureSize("pictures/listed.png", path("pictures/listed.png")), Size(40, 20));
    // Not in the manifest, so the size comes from the file's own header.
    EXPECT_EQ(AssetSizes::pictureSize("pictures/tiny.png", path("pictures/tiny.png")), Size(3, 5));
    // Listed and absent is fine: nothing is decoded.
    EXPECT_EQ(AssetSizes::pictureSize("modal/frame.png", path("modal/frame.png")), Size(600, 400));

    eng::LogCapture log;
    EXPECT_FALSE(AssetSizes::pictureSize("pictures/fake.png", path("pictures/fake.png")));
    EXPECT_TRUE(log.contains("\"pictures/fake.png\" exists but is not listed and is no readable PNG"));
    EXPECT_FALSE(AssetSizes::pictureSize("pictures/absent.png", path("pictures/absent.png")));
    // The same picture gave 3 x 5 above; without a path there is no header to read.
    EXPECT_FALSE(AssetSizes::pictureSize("pictures/tiny.png", ""));
}

}  // namespace
