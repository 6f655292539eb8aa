// The endpoints the log-in reply hands over: a URL is taken only when it is
// plainly an http(s) endpoint, so a garbled reply cannot aim the game's
// requests (which carry the session token) at something else.
#include <cctype>

#include "core/Comm.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url = fuzz::text(data, size);
    if (!Comm::isEndpointUrl(url)) return 0;
    std::string scheme;
    for (char c : url.substr(0, 8)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FUZZ_CHECK(scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0);
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
    }
    const std::string_view rest = url.substr(scheme.rfind("https://", 0) == 0 ? 8 : 7);
    const std::size_t hostEnd = rest.find_first_of("/?#");
    FUZZ_CHECK(rest.substr(0, hostEnd).find('@') == std::string_view::npos);
    FUZZ_CHECK(!rest.empty() && rest[0] != '/' && rest[0] != ':');
    return 0;
}
