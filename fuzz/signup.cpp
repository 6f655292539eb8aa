// The sign-up reply: a good one stores the new credentials and logs in with
// them; anything else shows the sign-up failure box. Never a crash, and the
// password never lands in the settings file.
#include "fuzz/support/VillageRig.h"
#include "village/LoginManager.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::VillageRig::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::VillageRig rig;
    LoginManager::signup(rig.home());
    FUZZ_CHECK(rig.answerFront(fuzz::text(data, size)));
    FUZZ_CHECK(!eng::Settings::shared().has(LoginManager::kPasswordKey));
    return 0;
}
