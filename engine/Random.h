#pragma once
// Every random number of the engine and the game starts here.
//
// A seed source stands in for the system's random device: the OS in
// production, a seeded sequence in tests and in the runner, so two runs draw
// the same numbers. Engines are the 32-bit Mersenne Twister (std::mt19937,
// whose output the standard fixes), but the draws on top of it are our own:
// std::uniform_int_distribution and std::generate_canonical give different
// numbers on different standard libraries.
//
// Two uses are kept apart, each with its own seed source: draws that only
// decorate (idle turns, strolls, tracer alphas, lightning) and draws that
// decide the battle. A `Random::DecisionScope` marks code that decides; in
// debug builds a cosmetic draw inside one is an assertion failure, so a replay
// can never come to depend on a decorative number.

#include <cstdint>
#include <memory>
#include <random>

namespace eng {

class SeedSource {
public:
    virtual ~SeedSource() = default;
    virtual std::uint32_t nextSeed() = 0;
};

// Production: one value of the OS random device per seed.
class SystemSeedSource final : public SeedSource {
public:
    std::uint32_t nextSeed() override;
};

// Tests and the runner: a fixed sequence of well-mixed values derived from one
// number (splitmix64, top 32 bits), the same on every machine.
class SequenceSeedSource final : public SeedSource {
public:
    explicit SequenceSeedSource(std::uint64_t seed) : state_(seed) {}
    std::uint32_t nextSeed() override;

private:
    std::uint64_t state_;
};

enum class RandomUse { Cosmetic, Battle };

// An MT19937 that knows which use it serves, with the portable draws.
class RandomEngine {
public:
    RandomEngine(std::uint32_t seed, RandomUse use) : generator_(seed), use_(use) {}

    // Uniform integer in [lo, hi], both inclusive; lo > hi gives lo, no draw.
    int uniformInt(int lo, int hi);
    // Uniform in [0, 1), never 1.
    float canonicalFloat();
    double canonicalDouble();
    // One raw 32-bit output of the generator.
    std::uint32_t next();

    RandomUse use() const { return use_; }
    std::mt19937& generator() { return generator_; }

private:
    void checkUse() const;

    std::mt19937 generator_;
    RandomUse use_;
};

// The C library's 48-bit linear congruential generator (a = 0x5DEECE66D,
// c = 0xB, m = 2^48), for code written against drand48 and lrand48: the same
// sequence for the same seed everywhere, which the C library does not promise.
class Rand48 {
public:
    // The traditional start state of a never-seeded generator (BSD and the
    // phone's C library; glibc starts from 0).
    Rand48() = default;
    explicit Rand48(std::uint32_t seedValue) { seed(seedValue); }

    // The high 32 bits of the state become the seed, the low 16 bits 0x330E.
    void seed(std::uint32_t seedValue);
    // Uniform in [0, 1) from all 48 bits (drand48).
    double nextDouble();
    // Uniform in [0, 2^31) (lrand48).
    std::int32_t nextNonNegative();
    // Uniform in [-2^31, 2^31) (mrand48).
    std::int32_t nextSigned();

    std::uint64_t state() const { return state_; }

private:
    void step();

    std::uint64_t state_ = 0x1234ABCD330EULL;
};

class Random {
public:
    static std::uint32_t nextSeed(RandomUse use = RandomUse::Cosmetic);
    static RandomEngine makeEngine(RandomUse use = RandomUse::Cosmetic);
    static Rand48 makeRand48(RandomUse use = RandomUse::Cosmetic);

    // Replaces the seed source of one use; null restores the OS source.
    static void setSeedSource(RandomUse use, std::unique_ptr<SeedSource> source);
    // Both uses get seeded sequences from one number, distinct from each other.
    static void useSeededSequences(std::uint64_t seed);
    static void useSystemSources();
    // Seeds handed out for a use since its source was last set.
    static std::uint64_t seedsDrawn(RandomUse use);

    // The portable draws, on any generator of 32-bit outputs (std::mt19937;
    // tests script one). They are templates only so that a test can feed
    // chosen outputs; the game uses RandomEngine.
    //
    // Uniform integer in [lo, hi] by rejection sampling: the 2^32 outputs are
    // cut into (hi - lo + 1) equal buckets and an output past the last whole
    // bucket is drawn again, so every value is exactly equally likely.
    // Taking the bucket (a division) rather than a remainder uses the
    // generator's high bits. lo > hi gives lo without a draw.
    template <class Generator>
    static int uniformInt(Generator& generator, int lo, int hi);
    // The top 24 bits of one output, exact and below 1 (dividing all 32 bits
    // can round up to 1.0f).
    template <class Generator>
    static float canonicalFloat(Generator& generator);
    // 27 high and 26 low bits of two outputs, in that order, for all 53 bits.
    template <class Generator>
    static double canonicalDouble(Generator& generator);

    // Marks, on this thread, code whose numbers decide the battle.
    class DecisionScope {
    public:
        DecisionScope();
        ~DecisionScope();
        DecisionScope(const DecisionScope&) = delete;
        DecisionScope& operator=(const DecisionScope&) = delete;
    };
    static bool inDecision();
};

namespace random_detail {
template <class Generator>
std::uint64_t draw32(Generator& generator) {
    static_assert(Generator::min() == 0 && Generator::max() == 0xFFFFFFFFu,
                  "needs a generator of 32-bit outputs");
    return static_cast<std::uint64_t>(generator());
}
}  // namespace random_detail

template <class Generator>
int Random::uniformInt(Generator& generator, int lo, int hi) {
    if (lo > hi) return lo;
    constexpr std::uint64_t kOutputs = 1ULL << 32;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t bucket = kOutputs / span;
    const std::uint64_t limit = bucket * span;
    std::uint64_t draw = 0;
    do {
        draw = random_detail::draw32(generator);
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(draw / bucket));
}

template <class Generator>
float Random::canonicalFloat(Generator& generator) {
    return static_cast<float>(random_detail::draw32(generator) >> 8) * (1.0f / 16777216.0f);
}

template <class Generator>
double Random::canonicalDouble(Generator& generator) {
    const std::uint64_t high = random_detail::draw32(generator) >> 5;
    const std::uint64_t low = random_detail::draw32(generator) >> 6;
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

}  // namespace eng
