// The settings file (docs/format-settings.md): whatever is on disk, the store
// reads what it can, never holds the protected key, and what it holds
// survives its own save and a second read.
#include "engine/Settings.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Scratch scratch;
    const std::string path = scratch.write(eng::Settings::kFileName, fuzz::text(data, size));
    eng::Settings store;
    store.loadFrom(path);
    FUZZ_CHECK(!store.has("password") && !store.has("Password"));
    // A set writes the whole store; a second store reads it all back.
    store.setInt("fuzz.probe", 1);
    eng::Settings again;
    again.loadFrom(path);
    FUZZ_CHECK(again.size() == store.size());
    FUZZ_CHECK(again.getInt("fuzz.probe", 0) == 1);
    return 0;
}
