// Frame lists (docs/format-resources.md): a bad list adds no frame at all; a
// good one adds its frames, and the cache empties cleanly.
#include "engine/MissingAssets.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Scratch scratch(/*resourceRoot=*/true);
    scratch.write("fuzz.plist", fuzz::text(data, size));
    const bool added = eng::SpriteFrameCache::addFrameList("fuzz.plist");
    FUZZ_CHECK(added || eng::SpriteFrameCache::count() == 0);
    FUZZ_CHECK(added == eng::SpriteFrameCache::hasFrameList("fuzz.plist"));
    for (const std::string& name : eng::SpriteFrameCache::frameNames())
        FUZZ_CHECK(eng::SpriteFrameCache::find(name) != nullptr);
    eng::SpriteFrameCache::clear();
    eng::TextureCache::clear();
    eng::MissingAssets::clear();
    return 0;
}
