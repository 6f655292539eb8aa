// Particle systems: the live count follows scheduler time alone, a finished
// system removes itself with clean-up, stopping emission lets the particles
// live out, and particle files (packaged and broken) are read safely.

#include "engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "engine/ActionsInstant.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// Steps particle systems through a harness that moves time by hand, then checks how many particles
// live, which system is still on the scene and what was logged. Settings come from code, a stock
// effect or a particle file; the system goes onto the scene, and only stepped frames there make it
// emit and age. Random sources, the settings and texture caches and the missing-asset list are
// shared by the whole program, so the fixture resets them around each test. It also compares the
// live object count with a baseline, so a test must leave nothing retained.
class ParticleTest : public ::testing::Test {
protected:
    // The scene is pushed and the pool drained before the baseline is read, so the scene itself is
    // part of the baseline and passing temporaries are not.
    void SetUp() override {
        MissingAssets::clear();
        ParticleSettings::clearCache();
        Random::useSeededSequences(11);
        scene_ = harness_.pushEmptyScene();
        AutoreleasePool::drain();
        baseline_ = LiveObjects::total();
    }
    // Children and cached textures are live objects too, so they must go before the count is
    // compared, or a healthy test would look like a leak.
    void TearDown() override {
        scene_->removeAllChildren();
        ParticleSettings::clearCache();
        TextureCache::clear();
        EXPECT_EQ(harness_.liveNow(), baseline_) << "a particle system or texture leaked";
        MissingAssets::clear();
        Random::useSystemSources();
    }

    // Sets just the four values that decide the live count and leaves the rest at their defaults.
    // A duration of -1 means emission without an end.
    static ParticleSettings steady(double rate, double life, unsigned total, double duration) {
        ParticleSettings s;
        s.emissionRate = rate;
        s.lifeSeconds = life;
        s.totalParticles = total;
        s.durationSeconds = duration;
        return s;
    }

    Harness harness_;
    Scene* scene_ = nullptr;
    std::size_t baseline_ = 0;
};

// The counter starts at one, so t seconds of emission have given birth to
// 1 + floor(rate x t) particles (up to the total); each lives `life` seconds.
// The frame step must not change any of these counts.
TEST_F(ParticleTest, LiveCountFollowsSchedulerTimeAtAnyFrameStep) {
    struct Case {
        const char* what;
        double rate, life;
        unsigned total;
        double duration;
        double atSeconds;
        std::size_t live;
    };
    // By 2 s at rate 10, 1 + 20 particles are born and the 11 born by 1 s have died, which leaves
    // 10. At rate 100 the first second would give 101, but the total holds it at 25. With a 0.5 s
    // duration at rate 20, births stop at 1 + 10 = 11, and the last of them dies at 1.5 s when the
    // life is 1 s.
    const Case cases[] = {
        {"first second: its first particle and ten more", 10, 1.0, 100, -1, 1.0, 11},
        {"steady state: rate x life", 10, 1.0, 100, -1, 2.0, 10},
        {"still steady", 10, 1.0, 100, -1, 3.0, 10},
        {"the total caps the live count", 100, 2.0, 25, -1, 1.0, 25},
        {"a 0.5 s emission of a 10 s life keeps what it made", 20, 10.0, 100, 0.5, 3.0, 11},
        {"all born in 0.5 s have died by 1.75 s", 20, 1.0, 100, 0.5, 1.75, 0},
        {"rate 0 shows only the first particle", 0, 5.0, 100, -1, 2.0, 1},
    };
    // Each time in the table is a whole number of steps at all three sizes, for example 1.75 s is
    // 105, 35 or 7 steps. A new time must keep to this, or the elapsed time check cannot hold.
    for (double dt : {1.0 / 60, 0.05, 0.25}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at dt " + std::to_string(dt));
            harness_.setFrameSeconds(dt);
            ParticleSystem* system =
                ParticleSystem::createWithSettings(steady(c.rate, c.life, c.total, c.duration));
            ASSERT_NE(system, nullptr);
            scene_->addChild(system);
            harness_.stepSeconds(c.atSeconds);
            EXPECT_EQ(system->liveCount(), c.live);
            EXPECT_NEAR(system->elapsedSeconds(), c.atSeconds, 1e-6);
            // An endless system would stay on the scene and go on emitting through the later
            // cases.
            system->removeFromParent();
        }
    }
}

// Runs the same settings under two seeds and compares the live count frame by frame, so a random
// draw that crept into births or lives would show.
TEST_F(ParticleTest, CountDoesNotDependOnTheRandomSeed) {
    std::vector<std::size_t> counts[2];
    std::vector<float> firstX[2];
    for (int run = 0; run < 2; ++run) {
        Random::useSeededSequences(run == 0 ? 1 : 999);
        ParticleSettings s = steady(30, 0.7, 100, -1);
        // The variances give the seed something to act on, which the last check needs in order to
        // see two different spreads.
        s.angleVariance = 180;
        s.speed = 50;
        s.speedVariance = 20;
        ParticleSystem* system = ParticleSystem::createWithSettings(s);
        scene_->addChild(system);
        // 90 frames are 1.5 s, more than twice the 0.7 s life, so the comparison covers both the
        // growing count and the steady one.
        for (int i = 0; i < 90; ++i) {
            harness_.stepFrames(1);
            counts[run].push_back(system->liveCount());
        }
        firstX[run].push_back(system->particles().front().position.x);
        system->removeFromParent();
    }
    EXPECT_EQ(counts[0], counts[1]);
    // The spread is decorative and does follow the seed.
    EXPECT_NE(firstX[0], firstX[1]);
}

TEST_F(ParticleTest, SystemOffStageOrPausedDoesNotAdvance) {
    ParticleSystem* waiting = ParticleSystem::createWithSettings(steady(10, 1, 100, -1));
    // No parent owns the system yet, so this reference keeps it alive while the frames are
    // stepped.
    waiting->retain();
    harness_.stepSeconds(1.0);
    EXPECT_EQ(waiting->liveCount(), 0u) << "a system waiting to be added emits nothing";

    scene_->addChild(waiting);
    // Given up only after the scene has taken the system; the other way round could drop the last
    // reference.
    waiting->release();
    harness_.stepFrames(1);
    EXPECT_EQ(waiting->liveCount(), 1u) << "the first particle shows on the first step on stage";

    waiting->pause();
    harness_.stepSeconds(2.0);
    EXPECT_EQ(waiting->liveCount(), 1u);
    // Just the one frame on stage counts: neither the second spent waiting nor the two seconds
    // paused were added.
    EXPECT_NEAR(waiting->elapsedSeconds(), 1.0 / 60, 1e-9);
}

// A burst set to remove itself is gone, with every action and timer it had,
// one life after its emission ends; one not set so stays, empty.
TEST_F(ParticleTest, FinishedSystemRemovesItselfWithCleanUp) {
    // 1 + floor(400 x 0.1) would be 41 births, so the total of 40 is what limits the burst.
    ParticleSystem* burst = ParticleSystem::createWithSettings(steady(400, 0.5, 40, 0.1));
    burst->setAutoRemoveOnFinish(true);
    int calls = 0;
    burst->runAction(Call::create([&calls] { ++calls; }));
    // The test runs for 0.6 s, so this timer never comes due; it is there to be cleaned up while
    // still pending.
    burst->schedule([&calls](double) { ++calls; }, "tick", 10.0);
    ParticleSystem* kept = ParticleSystem::createWithSettings(steady(400, 0.5, 40, 0.1));
    scene_->addChild(burst);
    scene_->addChild(kept);
    // Watches without owning. Once it has expired the raw pointer dangles, so after that the test
    // looks only at the watch and the scene.
    WeakRef<ParticleSystem> watch(burst);

    harness_.stepSeconds(0.1);
    EXPECT_EQ(burst->liveCount(), 40u);
    EXPECT_FALSE(burst->isEmitting());

    // Stops one frame short: 6 frames of emission and 29 more make 35, while the last particles,
    // born at 0.1 s, die on frame 36.
    harness_.stepSeconds(0.5 - 1.0 / 60);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(burst->parent(), scene_) << "the last particles are still alive";

    harness_.stepFrames(1);
    EXPECT_TRUE(watch.expired()) << "removed and released at 0.1 + 0.5 s";
    EXPECT_EQ(scene_->childCount(), 1u);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->parent(), scene_);
    EXPECT_EQ(calls, 1) << "only the call action ran; the 10 s timer went with the clean-up";
}

// The gift's smoke: speed, rate and total set in code, then emission stops
// and the particles alive live out their life before the system goes.
TEST_F(ParticleTest, StoppedSystemLetsItsParticlesLiveOutThenGoes) {
    ParticleSystem* smoke = ParticleSystem::create("particles/lightSmoke/particle.plist");
    ASSERT_NE(smoke, nullptr);
    smoke->setAutoRemoveOnFinish(true);
    // These setters replace what the file gave, and they run before the system is on stage, so the
    // very first birth already uses them.
    smoke->setSpeed(200);
    smoke->setEmissionRate(1.0);
    smoke->setTotalParticles(250);
    EXPECT_EQ(smoke->speed(), 200);
    EXPECT_EQ(smoke->emissionRate(), 1.0);
    EXPECT_EQ(smoke->totalParticles(), 250u);
    scene_->addChild(smoke);
    WeakRef<ParticleSystem> watch(smoke);

    harness_.stepSeconds(1.5);
    EXPECT_EQ(smoke->liveCount(), 2u) << "born at the first step and at 1 s";
    // Without this a third particle would be born at 2 s, and the next check would find two alive
    // instead of one.
    smoke->stopEmitting();
    harness_.stepSeconds(0.5);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(smoke->liveCount(), 1u) << "the first died at its 1.5 s life";
    harness_.stepSeconds(1.0);
    EXPECT_TRUE(watch.expired()) << "the 1 s particle died at 2.5 s and the system went";
}

TEST_F(ParticleTest, StockEffectsTakeTextureAndColours) {
    for (StockParticles kind : {StockParticles::Explosion, StockParticles::Smoke}) {
        ParticleSystem* system = ParticleSystem::createStock(kind);
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->setTextureByName("particles/texture.png"));
        ASSERT_NE(system->texture(), nullptr);
        EXPECT_EQ(system->texture()->pixelSize(), Size(32, 32));
        system->setStartColor({0, 0, 0, 255});
        system->setEndColor({100, 100, 100, 0});
        system->setAutoRemoveOnFinish(true);
        scene_->addChild(system);
        WeakRef<ParticleSystem> watch(system);

        // One step is enough for a birth, and the newborn still shows the exact start colour
        // before the fade to the end colour has moved it.
        harness_.stepFrames(1);
        ASSERT_GT(system->liveCount(), 0u);
        EXPECT_EQ(system->particles().front().color, Color4B(0, 0, 0, 255));
        EXPECT_GT(system->duration(), 0) << "a stock effect ends by itself";
        // The condition asks the weak reference, not the system, because the system is destroyed
        // during the stepping. The 5 s limit turns an effect that never ends into a failure
        // instead of an endless loop.
        EXPECT_TRUE(harness_.stepUntil([&] { return watch.expired(); }, 5.0));
    }
    EXPECT_EQ(MissingAssets::count(), 0u);
}

TEST_F(ParticleTest, PackagedParticleFilesLoadCleanly) {
    const char* files[] = {
        "particles/lightSmoke/particle.plist",
        "particles/explosion/hit_small.plist",
        "particles/explosion/explosion.plist",
        "particles/canon_smoke/particle.plist",
        "particles/flare.plist",
        "particles/heal.plist",
        "particles/freeze.plist",
        "particles/achievementParticle/AchievementParticle.plist",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A fresh capture for each file, so a logged line is blamed on the file that caused it.
        LogCapture log;
        ParticleSystem* system = ParticleSystem::create(file);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(log.lines().size(), 0u) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_NE(system->texture(), nullptr);
        EXPECT_GT(system->startSize(), 0);
        system->setAutoRemoveOnFinish(true);
        scene_->addChild(system);
        harness_.stepSeconds(0.2);
        EXPECT_GT(system->liveCount(), 0u);
        system->stopEmitting();
        // An empty scene stands for the end of this one system, which works because each pass
        // waits for its own effect to go before the next is added.
        EXPECT_TRUE(harness_.stepUntil([&] { return scene_->childCount() == 0; }, 10.0))
            << "every packaged effect ends once stopped";
    }
    EXPECT_EQ(MissingAssets::count(), 0u);
}

// The heal and freeze areas are scaled by 252 / start size: the start size
// is what makes them the right width.
TEST_F(ParticleTest, AreaEffectsScaleByTheirStartSize) {
    for (const char* file : {"particles/heal.plist", "particles/freeze.plist"}) {
        ParticleSystem* effect = ParticleSystem::create(file);
        ASSERT_NE(effect, nullptr);
        const float s = effect->startSize();
        // A start size of 30, for instance, gives a scale of 252 / 30 = 8.4, and 30 x 8.4 is 252
        // again. The size is a divisor here, so it must not be zero.
        effect->setScale(252 / s, 184.8f / s);
        EXPECT_FLOAT_EQ(s * effect->scaleX(), 252);
    }
}

// Covers both ways in: a zero in the settings falls back to the default on creation, while the
// setter ignores zero and negative values and logs them, keeping the size it had.
TEST_F(ParticleTest, StartSizeIsNeverZero) {
    ParticleSettings zero;
    zero.startSize = 0;
    ParticleSystem* system = ParticleSystem::createWithSettings(zero);
    EXPECT_EQ(system->startSize(), ParticleSettings::kDefaultStartSize);

    LogCapture log;
    system->setStartSize(0);
    system->setStartSize(-3);
    EXPECT_EQ(system->startSize(), ParticleSettings::kDefaultStartSize);
    EXPECT_TRUE(log.contains("start size"));
    system->setStartSize(30);
    EXPECT_EQ(system->startSize(), 30);
    EXPECT_EQ(system->endSize(), 30) << "an unset end size follows the start size";
}

TEST_F(ParticleTest, LoweringTheTotalEndsTheNewestAtOnce) {
    ParticleSystem* system = ParticleSystem::createWithSettings(steady(60, 5, 100, -1));
    scene_->addChild(system);
    harness_.stepSeconds(0.5);
    // 1 + floor(60 x 0.5) = 31, and with a 5 s life none has died yet.
    ASSERT_EQ(system->liveCount(), 31u);
    const double oldest = system->particles().front().ageSeconds;
    system->setTotalParticles(5);
    EXPECT_EQ(system->liveCount(), 5u);
    // The list is ordered oldest first, so an unchanged front shows that the cut was made at the
    // other end. No time passes in between, hence the exact comparison.
    EXPECT_EQ(system->particles().front().ageSeconds, oldest);
    harness_.stepSeconds(1.0);
    // The lower total also holds back new births: another second at rate 60 adds none while the
    // five are alive.
    EXPECT_EQ(system->liveCount(), 5u);
}

// Points the resource root at a scratch folder, so that a test can write its own particle file and
// load it by its bare name.
class ParticleFileTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // The root is shared by the whole program, so the old one is saved before it is replaced
        // and put back in TearDown.
        previousRoot_ = FileUtils::resourceRoot();
        FileUtils::setResourceRoot(folder_.path());
    }
    void TearDown() override {
        FileUtils::setResourceRoot(previousRoot_);
        ParticleTest::TearDown();
    }
    ScratchFolder folder_;
    std::string previousRoot_;
};

TEST_F(ParticleFileTest, MissingOrMalformedFileGivesNoneAndIsRecorded) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        const char* logged;
    };
    // The names end in .plist, but the content is read as JSON. The array parses well and still
    // fails, because the top level must be an object.
    const Case cases[] = {
        {"missing.plist", nullptr, "not found"},
        {"notjson.plist", "{ \"maxParticles\": 10,", "not JSON"},
        {"array.plist", "[1, 2, 3]", "not an object"},
        {"empty.plist", "", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null content writes nothing, which makes the "not found" case.
        if (c.content != nullptr) folder_.write(c.name, c.content);
        LogCapture log;
        EXPECT_EQ(ParticleSystem::create(c.name), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(MissingAssets::contains(c.name));
    }
}

TEST_F(ParticleFileTest, BadMemberKeepsItsDefaultAndTheRestIsUsed) {
    // Each bad member is wrong in its own way: text for a number, a zero size, a colour channel
    // above 255, an unknown blend name and an unknown key. "life" and "speed" are good and must
    // survive their neighbours.
    folder_.write("odd.plist", R"({
        "maxParticles": "many",
        "life": 2,
        "startSize": 0,
        "startColor": [300, 0, 0, 255],
        "speed": 75,
        "blend": "glow",
        "sped": 10
    })");
    LogCapture log;
    ParticleSystem* system = ParticleSystem::create("odd.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->totalParticles(), ParticleSettings{}.totalParticles);
    EXPECT_EQ(system->life(), 2);
    EXPECT_EQ(system->startSize(), ParticleSettings::kDefaultStartSize);
    // The whole colour falls back to its default; the 300 is not clamped to 255 with the other
    // channels kept.
    EXPECT_EQ(system->startColor(), ParticleSettings{}.startColor);
    EXPECT_EQ(system->speed(), 75);
    for (const char* member :
         {"\"maxParticles\"", "\"startSize\"", "\"startColor\"", "\"blend\"", "\"sped\""})
        EXPECT_TRUE(log.contains(member)) << member;
    // A bad member is only logged; the missing list is for files that could not be used at all.
    EXPECT_EQ(MissingAssets::count(), 0u);
}

TEST_F(ParticleFileTest, MissingTextureIsRecordedAndTheEffectStillRuns) {
    folder_.write("bare.plist", R"({"texture": "particles/none.png", "maxParticles": 3, "life": 1})");
    ParticleSystem* system = ParticleSystem::create("bare.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->texture(), nullptr);
    // Recorded under the texture's own name, since the particle file itself was found and read.
    EXPECT_TRUE(MissingAssets::contains("particles/none.png"));
    scene_->addChild(system);
    harness_.stepSeconds(1.0);
    EXPECT_EQ(system->liveCount(), 3u);
}

}  // namespace
}  // namespace eng
