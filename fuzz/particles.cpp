// Particle files (docs/format-particles.md): read, then run for a second as a
// scene would, so settings that parse but make no sense still cannot harm.
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string json(fuzz::text(data, size));
    const auto settings = eng::ParticleSettings::parse(json, "fuzz.plist");
    if (settings) {
        settings->effectiveEmissionRate();
        if (eng::ParticleSystem* system = eng::ParticleSystem::createWithSettings(*settings)) {
            for (int i = 0; i < 10; ++i) system->update(0.1f);
        }
    }
    eng::AutoreleasePool::drain();
    return 0;
}
