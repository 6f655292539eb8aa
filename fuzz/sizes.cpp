// The picture-size manifest (docs/format-resources.md): every size it gives
// is a usable one, and a bad file gives none.
#include "engine/AssetSizes.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Scratch scratch(/*resourceRoot=*/true);
    scratch.write("sizes.json", fuzz::text(data, size));
    eng::AssetSizes::reset();
    eng::AssetSizes::loadManifest("sizes.json");
    for (const char* name : {"office-2.png", "a", ""}) {
        if (const auto found = eng::AssetSizes::manifestSize(name))
            FUZZ_CHECK(found->width > 0 && found->height > 0);
    }
    // The same bytes as a picture: its header is the other size source.
    eng::AssetSizes::pngHeaderSize(fuzz::text(data, size));
    return 0;
}
