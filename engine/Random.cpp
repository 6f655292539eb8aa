/*
 * Keeps one seed slot per use in a process-wide table under a single mutex, and builds generators
 * from the seeds. A generator then runs on its own state and does not return to the table. Sources
 * must therefore be set before the generators whose numbers are to repeat. The decision depth is
 * kept per thread and checked when a cosmetic seed is taken and when a cosmetic RandomEngine
 * draws.
 */
#include "engine/Random.h"

#include <cassert>
#include <mutex>

#include "engine/Log.h"

namespace eng {
namespace {

struct UseSlot {
    std::unique_ptr<SeedSource> source;
    std::uint64_t drawn = 0;
};

struct Sources {
    std::mutex mutex;
    UseSlot slots[2];
};

Sources& sources() {
    // Never deleted, so the table outlives static destructors that may still draw.
    static auto* s = new Sources();
    return *s;
}

UseSlot& slotOf(Sources& s, RandomUse use) {
    return s.slots[use == RandomUse::Cosmetic ? 0 : 1];
}

// A count rather than a flag, so leaving an inner scope keeps the outer one in force.
thread_local int decisionDepth = 0;

// The log line appears in every build; with NDEBUG defined the assertion vanishes and the draw
// goes ahead.
void reportCosmeticDrawInDecision() {
    Log::error("random", "a cosmetic random draw inside a battle decision");
    assert(false && "cosmetic random draw inside a battle decision");
}

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t kMask48 = (1ULL << 48) - 1;

}  // namespace

std::uint32_t SystemSeedSource::nextSeed() {
    // The one place that reads the OS's entropy; everything else seeds from
    // a SeedSource so tests and the runner can replace it.
    std::random_device device;
    return device();
}

std::uint32_t SequenceSeedSource::nextSeed() {
    return static_cast<std::uint32_t>(splitmix64(state_) >> 32);
}

int RandomEngine::uniformInt(int lo, int hi) {
    checkUse();
    return Random::uniformInt(generator_, lo, hi);
}

float RandomEngine::canonicalFloat() {
    checkUse();
    return Random::canonicalFloat(generator_);
}

double RandomEngine::canonicalDouble() {
    checkUse();
    return Random::canonicalDouble(generator_);
}

std::uint32_t RandomEngine::next() {
    checkUse();
    return static_cast<std::uint32_t>(generator_());
}

void RandomEngine::checkUse() const {
    if (use_ == RandomUse::Cosmetic && decisionDepth > 0) reportCosmeticDrawInDecision();
}

void Rand48::seed(std::uint32_t seedValue) {
    // Seed 1 gives the state 0x1330E.
    state_ = (static_cast<std::uint64_t>(seedValue) << 16) | 0x330EULL;
}

void Rand48::step() {
    // The product may pass 64 bits, but unsigned wrap-around leaves the low 48 bits correct, and
    // the mask keeps just those.
    state_ = (0x5DEECE66DULL * state_ + 0xBULL) & kMask48;
}

double Rand48::nextDouble() {
    step();
    // 48 bits fit a double's 53-bit mantissa, so this is exact.
    return static_cast<double>(state_) / static_cast<double>(1ULL << 48);
}

std::int32_t Rand48::nextNonNegative() {
    step();
    // Dropping 17 of 48 bits leaves 31, so the result cannot be negative.
    return static_cast<std::int32_t>(state_ >> 17);
}

std::int32_t Rand48::nextSigned() {
    step();
    // Here 32 bits remain, and the highest becomes the sign.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(state_ >> 16));
}

std::uint32_t Random::nextSeed(RandomUse use) {
    if (use == RandomUse::Cosmetic && decisionDepth > 0) reportCosmeticDrawInDecision();
    Sources& s = sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    UseSlot& slot = slotOf(s, use);
    if (!slot.source) slot.source = std::make_unique<SystemSeedSource>();
    ++slot.drawn;
    // Runs with the lock held, so a source needs no locking for calls made here, but it must not
    // call back into nextSeed: the mutex is not recursive.
    return slot.source->nextSeed();
}

RandomEngine Random::makeEngine(RandomUse use) {
    return RandomEngine(nextSeed(use), use);
}

Rand48 Random::makeRand48(RandomUse use) {
    return Rand48(nextSeed(use));
}

void Random::setSeedSource(RandomUse use, std::unique_ptr<SeedSource> source) {
    Sources& s = sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    UseSlot& slot = slotOf(s, use);
    slot.source = std::move(source);
    slot.drawn = 0;
}

void Random::useSeededSequences(std::uint64_t seed) {
    // The battle's sequence starts from a mixed seed so the two uses never
    // run along the same splitmix stream shifted by a step.
    std::uint64_t mixed = seed ^ 0x42617474'6C65ULL;
    setSeedSource(RandomUse::Cosmetic, std::make_unique<SequenceSeedSource>(seed));
    setSeedSource(RandomUse::Battle, std::make_unique<SequenceSeedSource>(splitmix64(mixed)));
}

void Random::useSystemSources() {
    // An empty slot gets a fresh system source at its next request; both counts restart at 0.
    setSeedSource(RandomUse::Cosmetic, nullptr);
    setSeedSource(RandomUse::Battle, nullptr);
}

std::uint64_t Random::seedsDrawn(RandomUse use) {
    Sources& s = sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    return slotOf(s, use).drawn;
}

Random::DecisionScope::DecisionScope() {
    ++decisionDepth;
}

Random::DecisionScope::~DecisionScope() {
    --decisionDepth;
}

bool Random::inDecision() {
    return decisionDepth > 0;
}

}  // namespace eng
