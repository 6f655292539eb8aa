// The home record, the setupHome reply that fills the whole home: resources,
// buildings, logs, tips, the building table, running jobs. Any body is
// read defensively: a refused record takes the consistency path, a bad
// element is skipped, and the home is still there afterwards.
#include "fuzz/support/VillageRig.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::VillageRig::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::VillageRig rig;
    VillageScene* home = rig.home();
    home->loginStep = 16;
    for (int i = 0; i < 16; ++i) home->loadingPartFinished();
    home->loadingPartFinished();
    home->initHome();
    home->setupHome();
    FUZZ_CHECK(rig.answerFront(fuzz::text(data, size)));
    return 0;
}
