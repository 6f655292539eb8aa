// The URL-safe base64 of replay uploads: any text decodes without harm, any
// bytes survive encoding and decoding, and the encoder writes only what a
// form body carries unchanged.
#include "core/Base64Url.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);

    const std::string encoded = base64_encode(input);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    for (const char c : encoded) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        FUZZ_CHECK(plain);
    }
    FUZZ_CHECK(base64_decode(encoded) == input);

    // Text from outside decodes to at most three bytes per four characters.
    FUZZ_CHECK(base64_decode(input).size() <= size / 4 * 3 + 2);
    return 0;
}
