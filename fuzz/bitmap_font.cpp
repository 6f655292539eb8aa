// Bitmap font files (docs/format-resources.md): read, then used to lay out a
// line, so an advance that parses but is absurd shows up too.
#include "engine/BitmapFont.h"
#include "engine/TextMetrics.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto font = eng::BitmapFont::parse("fuzz.fnt", fuzz::text(data, size));
    if (!font) return 0;
    FUZZ_CHECK(font->lineHeight() > 0);
    const eng::TextLayout layout =
        eng::layoutText("Gang 42 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\nline", *font, eng::Size(), 100);
    FUZZ_CHECK(layout.lineCount() >= 2);
    return 0;
}
