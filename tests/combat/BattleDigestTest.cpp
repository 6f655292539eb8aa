// The proof of the battle's fixed step: a scripted raid's per-tick digest
// (every unit's tile, health and state, every building's health, the energy
// and the timer, from tick 0 after the base loaded) is the same under
// jittered frame times, and the same again in its replay at 1x, 2x and 4x.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/StructureManager.h"
#include "combat/BattleDigest.h"
#include "combat/ReplayScene.h"
#include "combat/support/RaidFlow.h"
#include "core/IArg.h"

namespace {

using combattests::RaidFlow;

// Three soldiers: two riflemen and a pistol, on a base with two defenses.
std::string digestBase() {
    std::string reply = combattests::victimReply(R"([
        {"type": "office", "id": 11, "level": 2, "loc_x": 20, "loc_y": 20},
        {"type": "turret", "id": 12, "level": 1, "loc_x": 12, "loc_y": 24},
        {"type": "watch_tower", "id": 15, "level": 1, "loc_x": 28, "loc_y": 12},
        {"type": "bank", "id": 16, "level": 1, "loc_x": 14, "loc_y": 12},
        {"type": "road", "id": 13, "level": 1, "loc_x": 26, "loc_y": 20}])");
    const std::string units = R"("units": {"units": [
            {"type": "male", "id": 41, "title": "Rocco", "level": 2, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [501], "currentHealth": 100},
            {"type": "male", "id": 42, "title": "Nico", "level": 1, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [502], "currentHealth": 100},
            {"type": "male", "id": 48, "title": "Gino", "level": 1, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [], "currentHealth": 100}]}})";
    reply = reply.substr(0, reply.find("\"units\":")) + units;
    const std::string rifle = R"({"type": "rifle", "id": 501, "level": 1})";
    reply.replace(reply.find(rifle), rifle.size(), rifle + R"(, {"type": "rifle", "id": 502, "level": 1})");
    return reply;
}

// The player's inputs, by the tick they are applied at.
struct Input {
    int tick;
    int spell;  // 0 the selected soldier, 1 flare, 3 freeze
    eng::Vec2 tile;
};
const std::vector<Input> kScript = {
    {30, 0, {4, 18}}, {45, 0, {4, 22}}, {70, 0, {4, 26}}, {400, 1, {21, 21}}, {900, 1, {13, 25}}};
// What every run of the script records (the soldiers come from the unit bar
// in its order).
const std::string kRecord = R"([{"e":"2","t":"30","u":"48","p":"4,18","dt":"0.0166667"},)"
                            R"({"e":"2","t":"45","u":"41","p":"4,22","dt":"0.0166667"},)"
                            R"({"e":"2","t":"70","u":"42","p":"4,26","dt":"0.0166667"},)"
                            R"({"e":"1","t":"400","u":"0","p":"21,21","dt":"0.0166667"},)"
                            R"({"e":"1","t":"900","u":"0","p":"13,25","dt":"0.0166667"},)"
                            R"({"e":"4","t":"1900","u":"0","p":"0,0","dt":"0.0166667"}])";
// The raid is left to run this many ticks, then surrendered.
constexpr int kSurrenderAtTick = 2400;

class BattleDigestTest : public RaidFlow {
protected:
    void SetUp() override {
        RaidFlow::SetUp();
        answerWith(digestBase());
    }
    void TearDown() override {
        ScoutScene::onTicked = nullptr;
        RaidFlow::TearDown();
    }

    // Runs the script on a raid with frames of the given times (cycled);
    // the digests up to the end, and the record's text.
    std::vector<std::uint64_t> raidWith(const std::vector<double>& frames, std::string& record) {
        BattleDigest digest;
        ScoutScene::onTicked = [&digest](ScoutScene& raid) {
            if (raid.attackState != 2) digest.record(raid);
            const int next = raid.eventLog.tickCount;
            for (const Input& input : kScript) {
                if (input.tick != next) continue;
                if (input.spell) raid.selectSpell(input.spell);
                raid.onMapTap(input.tile, {});
            }
            if (next == kSurrenderAtTick && raid.surrenderButton) {
                raid.onSurrender();
                raid.onSurrender();
            }
        };
        ScoutScene* raid = openRaid();
        EXPECT_NE(raid, nullptr);
        if (!raid) return {};
        EXPECT_TRUE(eng::ui::tapWidget(raid->startButton));
        for (std::size_t i = 0; raid->attackState != 2 && i < 200000; ++i) {
            harness.setFrameSeconds(frames[i % frames.size()]);
            harness.stepFrames(1);
        }
        harness.setFrameSeconds(1.0 / 60);
        EXPECT_EQ(raid->attackState, 2);
        record = raid->eventLog.eventText();
        ScoutScene::onTicked = nullptr;
        // Home from the result page, once its button has grown in: replays
        // are watched from the home.
        harness.stepSeconds(3.5);
        EXPECT_TRUE(eng::ui::tapWidget(WinPage::GetReturnButton()));
        EXPECT_TRUE(backHome());
        return digest.ticks;
    }

    std::vector<std::uint64_t> replayAt(const std::string& record, int speed) {
        std::string reply = digestBase();
        reply.insert(reply.rfind('}'), R"(, "replayInfo": )" + record);
        extraAnswers = {{"ns=UserManager&m=setupHomeForReplay", reply}};
        answerWith(digestBase());
        BattleDigest digest;
        ScoutScene::onTicked = [&digest](ScoutScene& replay) {
            if (replay.attackState != 2) digest.record(replay);
        };
        EventManager::Raise(EventManager::ChangeToWatchReplayScene, new Int1Arg(1));
        EXPECT_TRUE(
            harness.stepUntil([] { return shown<ReplayScene>() && shown<ReplayScene>()->loaded; }, 10));
        ReplayScene* replay = shown<ReplayScene>();
        if (!replay) return {};
        while (ReplayScene::replaySpeed != speed) EXPECT_TRUE(eng::ui::tapWidget(replay->speedButton));
        for (int i = 0; replay->attackState != 2 && i < 200000; ++i) harness.stepFrames(1);
        EXPECT_EQ(replay->attackState, 2);
        ScoutScene::onTicked = nullptr;
        EXPECT_TRUE(eng::ui::tapWidget(replay->replayHomeButton));
        EXPECT_TRUE(backHome());
        return digest.ticks;
    }
};

// The frame times a raid is played with (cycled), and the replay's speed.
struct Run {
    const char* name;
    std::vector<double> frames;
    int speed;
};

class BattleDigestRuns : public BattleDigestTest, public ::testing::WithParamInterface<Run> {};

TEST_P(BattleDigestRuns, TheReplayGivesTheRaidsStateEveryTick) {
    std::string record;
    const std::vector<std::uint64_t> raid = raidWith(GetParam().frames, record);
    // The raid fought past its last scripted input, to an end of its own
    // or the surrender.
    ASSERT_GT(raid.size(), static_cast<std::size_t>(kScript.back().tick + 100));
    // Every run records the same inputs on the same ticks, whatever its
    // frame times; with the replays' digests equal to their raids', the
    // jittered raids' states are the steady raid's tick for tick.
    EXPECT_EQ(record, kRecord);

    const std::vector<std::uint64_t> replayed = replayAt(record, GetParam().speed);
    // The replay ends at the recorded end, one step after the raid's.
    ASSERT_GE(replayed.size(), raid.size());
    EXPECT_EQ(std::vector<std::uint64_t>(replayed.begin(), replayed.begin() + raid.size()), raid)
        << "first difference at tick " << BattleDigest::firstDifference(replayed, raid);
}

const std::vector<double> kSteady = {1.0 / 60};
const std::vector<double> kJittered = {1.0 / 60, 1.0 / 30, 1.0 / 144, 0.05, 1.0 / 90, 0.3};

INSTANTIATE_TEST_SUITE_P(FramesAndSpeeds, BattleDigestRuns,
                         ::testing::Values(Run{"Steady1x", kSteady, 1}, Run{"Steady2x", kSteady, 2},
                                           Run{"Steady4x", kSteady, 4}, Run{"Jittered1x", kJittered, 1},
                                           Run{"Jittered4x", kJittered, 4}),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
