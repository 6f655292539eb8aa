// The log-in reply, member by member: a good one builds the world, the HUD
// and the account's flags; a refused or garbled one goes to its failure
// path. Never a crash, and the endpoints only ever change to real URLs.
#include "fuzz/support/VillageRig.h"
#include "village/LoginManager.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::VillageRig::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::VillageRig rig;
    LoginManager::login(rig.home(), "gang_boss_42", "s3cret");
    FUZZ_CHECK(rig.answerFront(fuzz::text(data, size)));
    for (const std::string* endpoint : {&Comm::domain, &Comm::domain2, &Comm::domain3})
        FUZZ_CHECK(Comm::isEndpointUrl(*endpoint));
    return 0;
}
