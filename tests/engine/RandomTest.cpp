/*
 * Checks that random draws are repeatable, stay in range and come from the right seed source.
 * Plain generators, real or scripted, go straight into the static draw functions, which pins the
 * arithmetic without any seeding. The later tests go one level up: a source per use hands out
 * seeds, and engines and Rand48 objects are built from those seeds. Those sources and their
 * counters are shared static state, so a test must install its source before it makes an engine,
 * and the fixture puts the system sources back afterwards.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace {

using eng::Rand48;
using eng::Random;
using eng::RandomEngine;
using eng::RandomUse;
using eng::SequenceSeedSource;

// Hands out chosen outputs, to reach the edges a real generator rarely does.
struct ScriptedGenerator {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    // The full 32-bit range matches std::mt19937, so scripted values go through the same
    // arithmetic as real ones.
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    // Takes the next scripted value and counts the call. The queue must not be empty, because
    // front() on an empty deque is undefined, so a script needs one value for each expected draw,
    // rejected ones included.
    result_type operator()() {
        ++drawn;
        result_type v = outputs.front();
        outputs.pop_front();
        return v;
    }
    std::deque<result_type> outputs;
    int drawn = 0;
};

class RandomTest : public ::testing::Test {
protected:
    // The seed sources outlive a single test, so a seeded source left in place would carry over
    // into the next one.
    void TearDown() override { Random::useSystemSources(); }
};

TEST_F(RandomTest, TheStandardEngineIsTheSameEverywhere) {
    // The standard fixes this value; the library depends on it.
    std::mt19937 generator;
    // Skips 9999 outputs so that the next call gives the 10000th, the one the standard states for
    // a default-constructed mt19937.
    generator.discard(9999);
    EXPECT_EQ(generator(), 4123659995u);
}

// Pinned: these must not change with the compiler or the standard library,
// or the same seed would draw different idle turns and strolls.
TEST_F(RandomTest, PortableDrawsArePinned) {
    // 5489 is the default seed of std::mt19937. Its first output is 3499211612; 10001 values give
    // buckets of 429453, and 3499211612 / 429453 rounds down to 8148.
    std::mt19937 generator(5489u);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(Random::uniformInt(generator, 0, 10000));
    EXPECT_EQ(ints, (std::vector<int>{8148, 1354, 9058, 8350, 1269, 9689}));

    std::mt19937 dice(42u);
    std::vector<int> rolls;
    for (int i = 0; i < 8; ++i) rolls.push_back(Random::uniformInt(dice, 1, 8));
    EXPECT_EQ(rolls, (std::vector<int>{3, 7, 8, 2, 6, 7, 5, 5}));

    // The three draws share one generator, so the last value also pins how many outputs the two
    // floats before it used up.
    std::mt19937 floats(7u);
    EXPECT_EQ(Random::canonicalFloat(floats), 0x1.388fp-4f);
    EXPECT_EQ(Random::canonicalFloat(floats), 0x1.d1972p-3f);
    EXPECT_EQ(Random::canonicalDouble(floats), 0x1.8f5184146a0a7p-1);
}

TEST_F(RandomTest, UniformIntStaysInItsRangeAtEveryWidth) {
    struct Range {
        int lo, hi;
    };
    // Covers single values, ranges across zero, and spans up to all 2^32 ints, where the number of
    // values no longer fits in 32 bits.
    const Range kRanges[] = {{0, 0},
                             {5, 5},
                             {0, 1},
                             {-3, 3},
                             {1, 8},
                             {0, 10000},
                             {-1000000, 1000000},
                             {0, INT_MAX},
                             {INT_MIN, -1},
                             {INT_MIN, INT_MAX},
                             {INT_MAX, INT_MAX}};
    std::mt19937 generator(2024u);
    for (const auto& r : kRanges) {
        SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi));
        bool sawLo = r.lo == r.hi, sawHi = r.lo == r.hi;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::uniformInt(generator, r.lo, r.hi);
            ASSERT_GE(v, r.lo);
            ASSERT_LE(v, r.hi);
            sawLo = sawLo || v == r.lo;
            sawHi = sawHi || v == r.hi;
        }
        // The subtraction is done in 64 bits because INT_MAX - INT_MIN overflows an int. Only
        // narrow ranges must show both ends: 2000 draws over 8 values will hardly miss one, while
        // a range of millions usually would. The fixed seed keeps the outcome the same on each
        // run.
        if (static_cast<std::int64_t>(r.hi) - r.lo < 100) {
            EXPECT_TRUE(sawLo && sawHi);
        }
    }
}

TEST_F(RandomTest, UniformIntRejectsThePartialLastBucket) {
    // 0..2 cuts 2^32 outputs into three buckets of 1431655765; the top output
    // is left over and must be drawn again rather than favour a value.
    ScriptedGenerator g;
    // Six outputs serve five calls, since the first call uses two. The rest sit on bucket edges:
    // 1431655764 is the last output giving 0, 1431655765 the first giving 1, and 2863311530 the
    // first giving 2.
    g.outputs = {0xFFFFFFFFu, 0xFFFFFFFEu, 0u, 1431655764u, 1431655765u, 2863311530u};
    EXPECT_EQ(Random::uniformInt(g, 0, 2), 2);  // 0xFFFFFFFF rejected, 0xFFFFFFFE is the top of bucket 2
    EXPECT_EQ(g.drawn, 2);
    EXPECT_EQ(Random::uniformInt(g, 0, 2), 0);
    EXPECT_EQ(Random::uniformInt(g, 0, 2), 0);
    EXPECT_EQ(Random::uniformInt(g, 0, 2), 1);
    EXPECT_EQ(Random::uniformInt(g, 0, 2), 2);

    // The whole int range takes every output as it is.
    g.outputs = {0u, 0xFFFFFFFFu};
    // The output is an offset from lo: 0 stays at INT_MIN, and 0xFFFFFFFF steps up to INT_MAX.
    EXPECT_EQ(Random::uniformInt(g, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(Random::uniformInt(g, INT_MIN, INT_MAX), INT_MAX);

    // A reversed range answers lo and draws nothing.
    g.drawn = 0;
    // The script is used up by now, so a draw here would read an empty queue; the counter was
    // reset to cover this call alone.
    EXPECT_EQ(Random::uniformInt(g, 9, 3), 9);
    EXPECT_EQ(g.drawn, 0);
}

TEST_F(RandomTest, CanonicalDrawsNeverReachOne) {
    ScriptedGenerator g;
    // One output for each float and two for each double, in the order of the calls below.
    g.outputs = {0u, 0xFFFFFFFFu, 0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(Random::canonicalFloat(g), 0.0f);
    float top = Random::canonicalFloat(g);
    EXPECT_LT(top, 1.0f);
    // This is 1 - 2^-24, the largest float below one. Converting 0xFFFFFFFF to float and dividing
    // by 2^32 would round up to exactly 1.
    EXPECT_EQ(top, 1.0f - 1.0f / 16777216.0f);
    EXPECT_EQ(Random::canonicalDouble(g), 0.0);
    double topDouble = Random::canonicalDouble(g);
    EXPECT_LT(topDouble, 1.0);
    // This is 1 - 2^-53, the largest double below one, and it needs more bits than a single 32-bit
    // output holds.
    EXPECT_EQ(topDouble, 1.0 - 1.0 / 9007199254740992.0);
}

// Seeded sequences pinned against the C library's drand48 family, which the
// lightning was written against.
TEST_F(RandomTest, Rand48FollowsTheCLibrarySequence) {
    // Never seeded: the traditional start state 0x1234ABCD330E of the BSD
    // and phone C libraries (glibc starts from 0 instead).
    Rand48 unseeded;
    // The three calls advance one shared state, so each value belongs to a different step of the
    // same sequence.
    EXPECT_EQ(unseeded.nextDouble(), 0.39646477376027534);
    EXPECT_EQ(unseeded.nextNonNegative(), 1804928587);
    EXPECT_EQ(unseeded.nextSigned(), 1517566982);

    struct Case {
        std::uint32_t seed;
        double doubles[3];
        std::int32_t nonNegative[3];
        std::int32_t signedValues[3];
    };
    const Case kCases[] = {
        {42,
         {0.74452500006100664, 0.34270147871890799, 0.11108528244416149},
         {1598855263, 735945821, 238553827},
         {-1097256770, 1471891643, 477107655}},
    };
    for (const auto& c : kCases) {
        // One generator for each kind of draw, all from the same seed, so entry i of the three
        // arrays shows the same state in three forms. For seed 42 the first state is 0.744525 of
        // the range: times 2^31 it gives 1598855263, and times 2^32 it gives 3197710526, which
        // reads as -1097256770 in a signed 32-bit int.
        Rand48 d(c.seed), l(c.seed), m(c.seed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.nextDouble(), c.doubles[i]);
            EXPECT_EQ(l.nextNonNegative(), c.nonNegative[i]);
            EXPECT_EQ(m.nextSigned(), c.signedValues[i]);
        }
    }

    // A seed with all 32 bits set; the double continues from the state the integer draw left.
    Rand48 top(0xFFFFFFFFu);
    EXPECT_EQ(top.nextNonNegative(), 644300343);
    EXPECT_EQ(top.nextDouble(), 0.045311516241298477);

    Rand48 longRun(7);
    // Throws away 1000 draws so that the 1001st is pinned, which catches a state that drifts only
    // after many steps.
    for (int i = 0; i < 1000; ++i) longRun.nextNonNegative();
    EXPECT_EQ(longRun.nextNonNegative(), 1132861922);
}

TEST_F(RandomTest, SeededSequencesRepeatAndKeepTheUsesApart) {
    // Restarts both sequences, then draws in a fixed order: entries 0 to 3 are cosmetic seeds, 4
    // to 7 battle seeds, then one number from an engine and one from a Rand48. The slices below
    // depend on this order.
    auto drawSession = [] {
        Random::useSeededSequences(1234);
        std::vector<std::uint32_t> out;
        for (int i = 0; i < 4; ++i) out.push_back(Random::nextSeed(RandomUse::Cosmetic));
        for (int i = 0; i < 4; ++i) out.push_back(Random::nextSeed(RandomUse::Battle));
        RandomEngine engine = Random::makeEngine(RandomUse::Cosmetic);
        out.push_back(static_cast<std::uint32_t>(engine.uniformInt(0, 10000)));
        Rand48 sparks = Random::makeRand48();
        out.push_back(static_cast<std::uint32_t>(sparks.nextNonNegative()));
        return out;
    };
    std::vector<std::uint32_t> first = drawSession();
    EXPECT_EQ(drawSession(), first);

    std::vector<std::uint32_t> cosmetic(first.begin(), first.begin() + 4);
    std::vector<std::uint32_t> battle(first.begin() + 4, first.begin() + 8);
    EXPECT_NE(cosmetic, battle);
    // Four direct seeds, one for the engine and one for the Rand48 make six. The session ran
    // twice, so this also shows that reseeding restarts the counters; otherwise they would read 12
    // and 8.
    EXPECT_EQ(Random::seedsDrawn(RandomUse::Cosmetic), 6u);
    EXPECT_EQ(Random::seedsDrawn(RandomUse::Battle), 4u);

    // Cosmetic draws in between do not move the battle's sequence.
    Random::useSeededSequences(1234);
    for (int i = 0; i < 50; ++i) Random::nextSeed(RandomUse::Cosmetic);
    std::vector<std::uint32_t> battleAgain;
    for (int i = 0; i < 4; ++i) battleAgain.push_back(Random::nextSeed(RandomUse::Battle));
    EXPECT_EQ(battleAgain, battle);

    SequenceSeedSource a(1), b(2);
    EXPECT_NE(a.nextSeed(), b.nextSeed());
}

TEST_F(RandomTest, EnginesFromTheSameSeedDrawTheSame) {
    // Making an engine takes a seed from the source, so the source is installed afresh before each
    // one. Two engines from a single source would get its first and second seeds and differ.
    Random::setSeedSource(RandomUse::Cosmetic, std::make_unique<SequenceSeedSource>(99));
    RandomEngine a = Random::makeEngine();
    Random::setSeedSource(RandomUse::Cosmetic, std::make_unique<SequenceSeedSource>(99));
    RandomEngine b = Random::makeEngine();
    EXPECT_EQ(a.use(), RandomUse::Cosmetic);
    for (int i = 0; i < 100; ++i) {
        // Integer and float draws alternate, so both kinds must use up the same number of outputs
        // in each engine. ASSERT stops at the first difference, since later draws would differ as
        // well.
        ASSERT_EQ(a.uniformInt(1, 8), b.uniformInt(1, 8));
        ASSERT_EQ(a.canonicalFloat(), b.canonicalFloat());
    }
}

TEST_F(RandomTest, SystemSourceGivesSeeds) {
    // In a run of the whole suite, the exact count of 2 relies on this switch starting the counter
    // again from zero.
    Random::useSystemSources();
    // Nothing to pin: only that it answers and counts.
    Random::nextSeed();
    Random::nextSeed();
    EXPECT_EQ(Random::seedsDrawn(RandomUse::Cosmetic), 2u);
}

TEST_F(RandomTest, BattleDecisionsMayNotDrawCosmeticNumbers) {
    Random::useSeededSequences(5);
    // Both engines are made before the decision starts, because making a cosmetic one inside it is
    // itself forbidden.
    RandomEngine battle = Random::makeEngine(RandomUse::Battle);
    RandomEngine cosmetic = Random::makeEngine(RandomUse::Cosmetic);
    {
        Random::DecisionScope decision;
        EXPECT_TRUE(Random::inDecision());
        battle.uniformInt(0, 3);  // fine
        Random::makeEngine(RandomUse::Battle);
        // In a debug build the statement must die with this message, and it does so in a child
        // process, so this process goes on. With NDEBUG it simply runs here and no death is
        // expected.
        EXPECT_DEBUG_DEATH(cosmetic.uniformInt(0, 3), "cosmetic random draw");
        EXPECT_DEBUG_DEATH(Random::makeEngine(RandomUse::Cosmetic), "cosmetic random draw");
    }
    // The decision lasts as long as the scope object, so leaving the block has ended it.
    EXPECT_FALSE(Random::inDecision());
    cosmetic.canonicalFloat();  // fine again outside
}

}  // namespace
