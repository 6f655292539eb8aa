// Outside text made safe for a log line (eng::Log::outside): whatever the
// bytes, the result holds no control character, so it cannot end the line
// or forge another, and it stays within its cap and the note of the length.
#include "engine/Log.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    constexpr std::size_t kCap = 64;
    const std::string shown = eng::Log::outside(input, kCap);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
    }
    // Each byte kept becomes at most four ("\x1b"); a cut adds its note.
    FUZZ_CHECK(shown.size() <= 4 * kCap + 32);
    if (size <= kCap && input.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos) {
        bool plain = true;
        for (const char c : input) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        if (plain) FUZZ_CHECK(shown == input);
    }
    return 0;
}
