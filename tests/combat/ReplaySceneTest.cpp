// The replay scene: opened from the home's replay events for each source,
// its record fed back on the ticks it was recorded at at every speed, its
// buttons, and its refused set-up.

#include "combat/ReplayScene.h"

#include <gtest/gtest.h>

#include <string>

#include "base/StructureManager.h"
#include "combat/Robot.h"
#include "combat/support/RaidFlow.h"
#include "core/ErrorLayer.h"
#include "core/IArg.h"
#include "engine/ui/UiInjection.h"

namespace {

using combattests::RaidFlow;
using combattests::victimReply;

// The raid's base with a record: a freeze on the turret at tick 5, then a
// deployment naming a soldier the army does not hold.
std::string replayReply(const std::string& record) {
    std::string reply = victimReply();
    // Inserting at the last brace makes the record a member of the outermost object. It is pasted
    // as raw JSON, so it must be valid by itself, and the leading comma relies on the object
    // already having a member.
    reply.insert(reply.rfind('}'), R"(, "replayInfo": )" + record);
    return reply;
}
// The order matters to the tests: the freeze has to be the first event repeated, and the
// deployment at tick 9 must come after it and leave no trace.
constexpr const char* kFreezeRecord =
    R"([{"e": "6", "t": "5", "u": "0", "p": "11,11", "dt": "0.0166667"},
        {"e": "2", "t": "9", "u": "999", "p": "3,20", "dt": "0.0166667"}])";

class ReplaySceneTest : public RaidFlow {
protected:
    void SetUp() override {
        RaidFlow::SetUp();
        ReplayScene::registerScene();
        answerReplays(replayReply(kFreezeRecord));
    }
    void answerReplays(const std::string& reply) {
        // The refusal test calls this again after SetUp; without the clear, both replies would be
        // listed for every source.
        extraAnswers.clear();
        // All four sources get the same reply, so only the request sent tells which one was asked.
        for (const char* source : {"UserManager", "ChallengeManager", "WarManager", "DuelManager"})
            extraAnswers.emplace_back(std::string("ns=") + source + "&m=setupHomeForReplay", reply);
        answerWith(victimReply());
    }
    // What the logs page's replay button raises, then the replay loaded.
    ReplayScene* watch(const std::string& event, int logId) {
        EventManager::Raise(event, new Int1Arg(logId));
        // The scene does not exist at first, so the condition looks it up on every step. The
        // result is ignored because the check below also covers a timeout.
        harness.stepUntil([] { return shown<ReplayScene>() && shown<ReplayScene>()->loaded; }, 10);
        ReplayScene* replay = shown<ReplayScene>();
        // ASSERT cannot be used in a function that returns a value, so a failure is noted here and
        // null goes back; callers must check for it.
        EXPECT_TRUE(replay && replay->loaded) << "the replay did not load";
        return replay && replay->loaded ? replay : nullptr;
    }
};

TEST_F(ReplaySceneTest, EachSourceAsksItsOwnServerPart) {
    const struct {
        const std::string* event;
        const char* request;
    } sources[] = {{&EventManager::ChangeToWatchReplayScene, "ns=UserManager&m=setupHomeForReplay&logid=31"},
                   {&EventManager::WatchChallengeReplay, "ns=ChallengeManager&m=setupHomeForReplay&logid=31"},
                   {&EventManager::WatchWarReplay, "ns=WarManager&m=setupHomeForReplay&logid=31"},
                   {&EventManager::WatchDuelReplay, "ns=DuelManager&m=setupHomeForReplay&logid=31"}};
    // Each round starts at home and has to end there, since the next event is raised from the home
    // scene.
    for (const auto& source : sources) {
        ReplayScene* replay = watch(*source.event, 31);
        ASSERT_NE(replay, nullptr) << source.request;
        EXPECT_TRUE(sent(source.request)) << source.request;
        // Nobody tapped start: a replay counts as started by itself and hides the button.
        EXPECT_TRUE(replay->startPressed);
        EXPECT_FALSE(replay->startButton->isVisible());
        EXPECT_FALSE(ScoutScene::tutorialMode);
        ASSERT_TRUE(eng::ui::tapWidget(replay->replayHomeButton));
        ASSERT_TRUE(backHome()) << source.request;
    }
    // Source 7 gives the same UserManager request as the home's own log event, with the given log
    // id filled in.
    EXPECT_EQ(ReplayScene::requestFor(7, 2), "ns=UserManager&m=setupHomeForReplay&logid=2");
    // Four replays were opened and left through the home button by now, and none of them may have
    // sent a battle result.
    EXPECT_TRUE(results().empty()) << "a replay reports nothing";
}

TEST_F(ReplaySceneTest, TheSpeedButtonCyclesAndEachSpeedRunsThatManyTicksAFrame) {
    ReplayScene* replay = watch(EventManager::ChangeToWatchReplayScene, 1);
    ASSERT_NE(replay, nullptr);
    harness.stepFrames(2);
    // The loop's tap comes last, so each round checks the speed the previous tap chose. The fourth
    // tap wraps from 4 back to 1.
    for (int speed = 1; speed <= 4; ++speed) {
        EXPECT_EQ(ReplayScene::replaySpeed, speed);
        EXPECT_EQ(replay->speedButton->titleText(), std::to_string(speed) + "X");
        const int before = replay->eventLog.tickCount;
        harness.stepFrames(3);
        // Speed adds ticks per frame and does not lengthen them: at speed 4, three frames move the
        // counter by 12.
        EXPECT_EQ(replay->eventLog.tickCount - before, 3 * speed);
        ASSERT_TRUE(eng::ui::tapWidget(replay->speedButton));
    }
    EXPECT_EQ(ReplayScene::replaySpeed, 1);
    EXPECT_EQ(replay->speedButton->titleText(), "1X");
}

class ReplaySpeedTest : public ReplaySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReplaySpeedTest, ARecordedFreezeFallsOnItsTickWithoutEnergy) {
    ReplayScene* replay = watch(EventManager::ChangeToWatchReplayScene, 1);
    ASSERT_NE(replay, nullptr);
    while (ReplayScene::replaySpeed != GetParam()) ASSERT_TRUE(eng::ui::tapWidget(replay->speedButton));
    // Taken before the freeze falls, so the later comparison shows whether it was charged.
    const int energy = replay->energy;
    // Index 1 relies on the order of the buildings in the victim's base.
    Building* turret = StructureManager::buildings[1];
    ASSERT_TRUE(harness.stepUntil([turret] { return turret->GetFreeze(); }, 60));
    EXPECT_EQ(replay->energy, energy);
    // The freeze still has a price of 4, so the unchanged energy means the replay did not charge
    // it.
    EXPECT_EQ(replay->freezeCost, 4);
    ASSERT_FALSE(replay->eventLogCopy.events.empty());
    EXPECT_EQ(replay->eventLogCopy.events.front().kind, ReplayManager::kFreeze);
    // With several ticks in a frame, tick 5 need not begin one; the repeated action must still
    // carry the tick and not the frame's start.
    EXPECT_EQ(replay->eventLogCopy.events.front().tick, 5);
    // The deployment that names no soldier was dropped: nothing selected,
    // nothing cast again, nothing recorded.
    harness.stepSeconds(1);
    // The extra second carries the counter past tick 9, where unit 999 should have been deployed.
    EXPECT_EQ(replay->selectedSoldier, nullptr);
    EXPECT_EQ(replay->eventLogCopy.events.size(), 1u);
    for (Unit* unit : replay->world->units) EXPECT_EQ(dynamic_cast<Robot*>(unit), nullptr);
}

// The test taps the speed button until the value matches, so a value outside the cycle of 1 to 4
// would never end that loop.
INSTANTIATE_TEST_SUITE_P(Speeds, ReplaySpeedTest, ::testing::Values(1, 2, 4));

TEST_F(ReplaySceneTest, TapsOnTheMapDoNothing) {
    ReplayScene* replay = watch(EventManager::ChangeToWatchReplayScene, 1);
    ASSERT_NE(replay, nullptr);
    // The same kind of tap queues a deployment in a started raid. A replay also counts as started,
    // so it has to refuse the tap by itself.
    replay->onMapTap(eng::Vec2(5, 30), {});
    EXPECT_FALSE(replay->pendingDeploy);
    EXPECT_EQ(replay->world->selectedObject, nullptr);
}

TEST_F(ReplaySceneTest, ARefusedReplayShowsAnErrorThatLeadsHome) {
    answerReplays(R"({"success": false})");
    EventManager::Raise(EventManager::WatchWarReplay, new Int1Arg(5));
    // watch() is no use here, as it waits for `loaded`, which a refused set-up does not reach.
    ASSERT_TRUE(
        harness.stepUntil([] { return shown<ReplayScene>() && shown<ReplayScene>()->setupFailed; }, 10));
    ReplayScene* replay = shown<ReplayScene>();
    // The loop keeps the last match, so with several boxes the one added latest is used.
    ErrorLayer* box = nullptr;
    for (eng::Node* child : replay->world->popupLayer->children())
        if (auto* found = dynamic_cast<ErrorLayer*>(child)) box = found;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    EXPECT_TRUE(backHome());
}

}  // namespace
