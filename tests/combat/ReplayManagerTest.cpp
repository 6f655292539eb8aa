// The replay record: recorders, the text both ways, the reader of the
// server's untrusted "replayInfo", and playback.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/ReplayManager.h"
#include "core/Base64Url.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace {

// Exercises the replay record through its whole path: actions are recorded, written as text, read
// back and played. Playback leaves the manager as events on the static EventManager bus, where the
// fixture's listeners turn each one into a line in `raised`, so a test must call listenToPlayback
// before play. The bus and the active host bridge are global, so both are set up and put back
// around each test. The parameterized part feeds hand-written texts through the same reader and
// player to fix what is kept, dropped and raised.
class ReplayManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventManager::clearAll();
        desktop = std::make_shared<host::DesktopHost>();
        // The call hands back the bridge it replaces, which TearDown needs in order to restore the
        // global for whatever test runs next.
        previous = host::setActiveBridge(desktop);
    }
    void TearDown() override {
        // The listeners capture `this`, and one test's listener captures a local player, so none
        // may stay on the static bus once the test is over.
        EventManager::clearAll();
        host::setActiveBridge(previous);
    }
    // Records every playback event as "Name unit x,y".
    std::vector<std::string>& listenToPlayback() {
        for (const std::string* name :
             {&EventManager::DeployFlare, &EventManager::DeployUnit, &EventManager::FinishAttack,
              &EventManager::DeployHeal, &EventManager::DeployFreeze}) {
            // Captured by value, because the listener runs long after this loop has ended.
            const std::string event = *name;
            EventManager::Listen(event, [this, event](IArg* payload) {
                auto* arg = dynamic_cast<ReplayArg*>(payload);
                // A failed ASSERT only leaves the lambda: the test is marked as failed, but
                // playback continues without this event.
                ASSERT_NE(arg, nullptr);
                // The casts cut the coordinates to whole numbers; std::to_string on the float
                // itself would give "5.000000" instead of "5".
                raised.push_back(event + " " + std::to_string(arg->unitId) + " " +
                                 std::to_string(static_cast<int>(arg->x)) + "," +
                                 std::to_string(static_cast<int>(arg->y)));
            });
        }
        return raised;
    }
    // Plays from tick 0 for `ticks` ticks the way the replay scene does.
    void play(ReplayManager& manager, int ticks) {
        // The event check comes before the increment, so a player starting at 0 is asked at ticks
        // 0 to ticks - 1. An event at tick 31 therefore needs at least 32 rounds.
        for (int i = 0; i < ticks; ++i) {
            manager.runEvent();
            ++manager.tickCount;
        }
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previous;
    // Lines stand in the order the events were raised and tests compare the whole list, so a
    // missing, extra or swapped event fails.
    std::vector<std::string> raised;
};

constexpr float kStep = 1.0f / 60;

TEST_F(ReplayManagerTest, TextRebasesTheFirstEventToTick120AndWritesStrings) {
    ReplayManager log;
    // Nothing calls onTick here, so the step and the tick are set by hand; each recorded event
    // takes both as they stand at that moment.
    log.lastDelta = kStep;
    log.tickCount = 400;
    log.record(ReplayManager::kUnitDeploy, 57, eng::Vec2(12, 30));
    log.tickCount = 900;
    log.addFinish();
    // The first event moves from 400 to 120, a shift of 280, and the finish moves by the same
    // amount from 900 to 620. The gap of 500 ticks survives.
    EXPECT_EQ(log.eventText(), R"([{"e":"2","t":"120","u":"57","p":"12,30","dt":"0.0166667"},)"
                               R"({"e":"4","t":"620","u":"0","p":"0,0","dt":"0.0166667"}])");
    EXPECT_EQ(base64_decode(log.dumpEvents()), log.eventText());

    // A first event before tick 120 is not moved: 100 stays 100. With no step set, dt is written
    // as "0".
    ReplayManager early;
    early.tickCount = 100;
    early.addFlare(eng::Vec2(3, 4));
    EXPECT_EQ(early.eventText(), R"([{"e":"1","t":"100","u":"0","p":"3,4","dt":"0"}])");
}

TEST_F(ReplayManagerTest, AnEmptyRecordIsAnEmptyListAndKindThreeHasNoUnitOrTile) {
    ReplayManager log;
    EXPECT_EQ(log.eventText(), "[]");
    // Two bytes encode to three characters and one pad, and the pad in this alphabet is "." where
    // standard Base64 has "=".
    EXPECT_EQ(log.dumpEvents(), "W10.");
    // Unit 9 and tile 1,1 are handed in on purpose, to show that neither reaches the text of this
    // kind.
    log.record(ReplayManager::kUnused, 9, eng::Vec2(1, 1));
    EXPECT_EQ(log.eventText(), R"([{"e":"3","t":"0","dt":"0"}])");
}

TEST_F(ReplayManagerTest, EveryRecordingButTheFinishReachesTheHostsDebugWriter) {
    ReplayManager log;
    log.addFlare(eng::Vec2(1, 2));
    // The null second argument must not stop the recording: the list below still has to hold five
    // events.
    log.addUnitDeploy(eng::Vec2(3, 4), nullptr);
    log.addHeal(eng::Vec2(5, 6));
    log.addFreeze(eng::Vec2(7, 8));
    log.addFinish();
    // Five actions were recorded but four were written out; the finish is the one left out, though
    // it is still in the list.
    EXPECT_EQ(desktop->countOf("writeToDebug"), 4u);
    ASSERT_EQ(log.events.size(), 5u);
    EXPECT_EQ(log.events.back().kind, ReplayManager::kFinish);
}

TEST_F(ReplayManagerTest, TheTickCountsAndTheStepStaysWhilePlaying) {
    ReplayManager log;
    log.onTick(kStep);
    log.onTick(kStep);
    EXPECT_EQ(log.tickCount, 2);
    EXPECT_EQ(log.lastDelta, kStep);
    log.playing = true;
    // A step of 0.5 arrives during playback and must not replace the one already held.
    log.onTick(0.5f);
    EXPECT_EQ(log.lastDelta, kStep);
}

TEST_F(ReplayManagerTest, TheWrittenTextReadsBackAndPlaysInOrder) {
    ReplayManager log;
    log.lastDelta = kStep;
    // Tick 10 lies below 120, so the text is not rebased and the ticks read back can be compared
    // directly with the log's.
    log.tickCount = 10;
    log.record(ReplayManager::kUnitDeploy, 41, eng::Vec2(0, 5));
    // Two events on one tick: both must be raised in that tick, in the order they were recorded.
    log.record(ReplayManager::kUnitDeploy, 42, eng::Vec2(0, 6));
    log.tickCount = 30;
    log.record(ReplayManager::kFreeze, 0, eng::Vec2(20, 21));
    log.tickCount = 31;
    log.addFinish();

    const ReplayReadResult read = ReplayManager::readEvents(log.eventText());
    ASSERT_TRUE(read.isList);
    EXPECT_EQ(read.dropped, 0);
    ASSERT_EQ(read.events.size(), 4u);
    for (std::size_t i = 0; i < read.events.size(); ++i) {
        // The step is written with six significant digits.
        EXPECT_NEAR(read.events[i].frameDelta, kStep, 1e-6) << i;
        // The delta went through rounded text, so a copy takes the log's exact value and the
        // equality check then covers the other fields without tolerance.
        ReplayEvent same = read.events[i];
        same.frameDelta = log.events[i].frameDelta;
        EXPECT_EQ(same, log.events[i]) << i;
    }

    ReplayManager player;
    player.playing = true;
    player.load(read);
    listenToPlayback();
    // Forty rounds cover ticks 0 to 39, which passes the last event at 31.
    play(player, 40);
    EXPECT_EQ(raised, (std::vector<std::string>{"DeployUnit 41 0,5", "DeployUnit 42 0,6",
                                                "DeployFreeze 0 20,21", "FinishAttack 0 0,0"}));
}

TEST_F(ReplayManagerTest, ActionsRecordedWhilePlayingAreNeverPlayed) {
    ReplayManager player;
    player.playing = true;
    player.load(ReplayManager::readEvents(R"([{"e":"1","t":"2","u":"0","p":"4,4","dt":"0.0166667"}])"));
    listenToPlayback();
    // This second listener calls back into the manager while it is still raising the event. If the
    // record were appended to the list being played, the size check below would see two events.
    EventManager::Listen(EventManager::DeployFlare, [&player](IArg*) {
        // The deployment code records what it repeats.
        player.record(ReplayManager::kFlare, 0, eng::Vec2(4, 4));
    });
    play(player, 10);
    EXPECT_EQ(raised, std::vector<std::string>{"DeployFlare 0 4,4"});
    EXPECT_EQ(player.events.size(), 1u);
}

// One hand-written text with its expected outcome. `kept` and `dropped` add up to the entries of
// the list, and both are 0 when the text is no list at all. `raised` can be shorter than `kept`,
// since a well-formed event may never come due or may have a kind that raises nothing.
struct CraftedCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* text;
    // Events kept, entries dropped, and what playing 300 ticks raises.
    std::size_t kept;
    int dropped;
    std::vector<std::string> raised;
};

class CraftedReplayTest : public ReplayManagerTest, public ::testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedReplayTest, IsPlayedAsSpecifiedOrRefusedCleanly) {
    const CraftedCase& c = GetParam();
    const ReplayReadResult read = ReplayManager::readEvents(std::string(c.text));
    EXPECT_EQ(read.events.size(), c.kept);
    EXPECT_EQ(read.dropped, c.dropped);
    ReplayManager player;
    player.playing = true;
    player.load(read);
    listenToPlayback();
    // 300 rounds go well past tick 150, the latest at which one of these cases expects an event.
    play(player, 300);
    EXPECT_EQ(raised, c.raised);
}

// Playback takes events strictly from the front, on their exact tick. In the out-of-order case the
// list holds ticks 20, 10 and 30: after 20 is played the counter has passed 10, so that event
// never matches and the finish at 30 stays stuck behind it. The tile cases show the map's range:
// "42,0" is dropped, while " 41,0x" is read as 41,0.
INSTANTIATE_TEST_SUITE_P(
    Texts, CraftedReplayTest,
    ::testing::Values(
        CraftedCase{"not_json", "[{\"e\":", 0, 0, {}}, CraftedCase{"not_a_list", R"({"e":"2"})", 0, 0, {}},
        CraftedCase{"numbers_not_strings",
                    R"([{"e":2,"t":"5","dt":"0"},{"e":"1","t":5,"dt":"0"},
                     {"e":"1","t":"6","u":7,"dt":"0"},{"e":"1","t":"7","p":[1,2],"dt":"0"}])",
                    0,
                    4,
                    {}},
        CraftedCase{"missing_members",
                    R"([{"t":"5","dt":"0"},{"e":"1","dt":"0"},{"e":"1","t":"5"},
                     {"e":"1","t":"8","dt":"0"}])",
                    1,
                    3,
                    {"DeployFlare 0 0,0"}},
        CraftedCase{
            "not_objects", R"([1,"two",null,[],{"e":"4","t":"3","dt":"0"}])", 1, 4, {"FinishAttack 0 0,0"}},
        CraftedCase{"tiles_off_the_map",
                    R"([{"e":"2","t":"5","u":"1","p":"42,0","dt":"0"},
                     {"e":"2","t":"5","u":"2","p":"-1,3","dt":"0"},{"e":"2","t":"5","u":"3","p":"12","dt":"0"},
                     {"e":"2","t":"6","u":"4","p":" 41,0x","dt":"0"}])",
                    1,
                    3,
                    {"DeployUnit 4 41,0"}},
        CraftedCase{"huge_and_negative_numbers",
                    R"([{"e":"2","t":"-5","u":"1","p":"1,1","dt":"0"},
                     {"e":"2","t":"99999999999999","u":"1","p":"1,1","dt":"0"},
                     {"e":"99999999999","t":"7","u":"-99999999999","p":"1,1","dt":"nan"}])",
                    2,
                    1,
                    {}},
        CraftedCase{"unknown_kind_consumed_silently",
                    R"([{"e":"3","t":"150","dt":"0"},
                     {"e":"5","t":"150","p":"2,2","dt":"0"}])",
                    2,
                    0,
                    {"DeployHeal 0 2,2"}},
        CraftedCase{"out_of_tick_order_holds_back_the_rest",
                    R"([{"e":"1","t":"20","p":"1,1","dt":"0"},
                     {"e":"1","t":"10","p":"2,2","dt":"0"},{"e":"4","t":"30","dt":"0"}])",
                    3,
                    0,
                    {"DeployFlare 0 1,1"}},
        CraftedCase{"text_after_numbers_is_ignored",
                    R"([{"e":"2x","t":" 4 ","u":"5u","p":"3 , 4","dt":"1e-2"}])",
                    1,
                    0,
                    {"DeployUnit 5 3,4"}}),
    [](const ::testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });

TEST_F(ReplayManagerTest, AHugeListIsCappedAndTheServersTextFormIsReadToo) {
    std::string text = "[";
    // Fifty entries beyond the cap, which the reader must count as dropped rather than lose
    // silently.
    const std::size_t count = ReplayManager::kMaxEvents + 50;
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"({"e":"1","t":"1","dt":"0"})";
    text += "]";
    const ReplayReadResult read = ReplayManager::readEvents(text);
    EXPECT_EQ(read.events.size(), ReplayManager::kMaxEvents);
    EXPECT_EQ(read.dropped, 50);

    rapidjson::Document holder;
    // Here the member is a JSON string whose content is itself the list, so the reader has to
    // parse a second time.
    holder.Parse(R"({"replayInfo": "[{\"e\":\"4\",\"t\":\"1\",\"dt\":\"0\"}]"})");
    EXPECT_EQ(ReplayManager::readEvents(holder["replayInfo"]).events.size(), 1u);
    // A value that is neither a list nor a text must be reported through isList, so that it can be
    // told apart from an empty list.
    holder.Parse(R"({"replayInfo": 12})");
    EXPECT_FALSE(ReplayManager::readEvents(holder["replayInfo"]).isList);
}

}  // namespace
