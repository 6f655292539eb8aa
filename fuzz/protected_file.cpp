// The protected storage file (docs/format-settings.md): whatever is on disk,
// the store starts with what it can read, and what it holds survives its
// own save and a second read.
#include "engine/SecureStore.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Scratch scratch;
    const std::string path = scratch.write("protected.json", fuzz::text(data, size));
    eng::FileSecureStore store(path);
    store.get("password", "");
    FUZZ_CHECK(store.set("fuzz.probe", "1"));
    eng::FileSecureStore again(path);
    FUZZ_CHECK(again.get("fuzz.probe", "") == "1");
    FUZZ_CHECK(again.has("password") == store.has("password"));
    FUZZ_CHECK(again.get("password", "") == store.get("password", ""));
    return 0;
}
