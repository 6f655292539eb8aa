// A raid run to its end by each way a battle ends (everything destroyed,
// the office's fall and the collapse, the timer, surrender, the back key's
// quit, nothing left to deploy), scored, reported, shown on the result page
// and left for home; and the rules that keep a battle going.

#include <gtest/gtest.h>

#include <string>

#include "base/Job.h"
#include "base/StructureManager.h"
#include "combat/ISoldier.h"
#include "combat/support/RaidFlow.h"
#include "core/ErrorLayer.h"
#include "core/Lang.h"
#include "core/ScoreLabel.h"
#include "engine/ActionManager.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"

namespace {

using combattests::RaidFlow;
using combattests::victimReply;

// Adds three readers to the raid fixture: the result page's picture, the first soldier and the
// count of buildings left. The raid itself, the canned server answers and the lists of sent
// requests come from RaidFlow.
class BattleEndTest : public RaidFlow {
protected:
    // Hands back a marker text instead of failing on a null, so a mismatch in EXPECT_EQ prints
    // which lookup came up empty, the page or its image.
    static std::string resultPicture() {
        eng::Node* container = WinPage::GetContainer();
        if (!container) return "<no page>";
        auto* image = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(container, "_imgResult");
        return image ? image->pictureName() : "<no image>";
    }
    // The first entry of the unit list, or null when the list is empty or the entry is not an
    // ISoldier. It relies on the victim reply listing the wanted soldier first.
    static ISoldier* rocco() {
        return UnitManager::units.empty() ? nullptr : dynamic_cast<ISoldier*>(UnitManager::units.front());
    }
    // Counts what is still in the world's list, leaving out ground pieces such as roads. It does
    // not look at the destroyed flag, so a count of 0 means the fallen buildings have also left
    // the list.
    static int standing(ScoutScene* raid) {
        int n = 0;
        for (Building* b : raid->world->buildings)
            if (!b->isGround()) ++n;
        return n;
    }
};

// An empty base is noticed at the start of the next step, before the tick: the state turns to 2
// while the tick counter stays at 0.
TEST_F(BattleEndTest, NoBuildingLeftEndsTheNextStepWithoutATickAndScoresThreeStars) {
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    int& ticks = countTicks();
    harness.stepFrames(2);
    // Shows that the counter is really running. Without this, the 0 expected after the end would
    // also pass with a counter that counts nothing.
    EXPECT_GT(ticks, 0);
    // Destroyed in one frame by something other than the office's fall.
    for (Building* b : raid->world->buildings.snapshot())
        if (!b->isGround() && b->type != "office") b->Destruct();
    StructureManager::getOffice()->Destruct();
    // The name is a reference to the live counter, so this assignment restarts the count just
    // before the frame under test.
    ticks = 0;
    harness.stepFrames(1);
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(raid->result.percent, 100);
    EXPECT_EQ(raid->result.stars, 3);
    EXPECT_EQ(resultPicture(), "menu/victory.png");
    harness.stepFrames(5);
    ASSERT_EQ(results().size(), 1u);
    // The whole pools: the office first, holding the total storage.
    EXPECT_NE(results()[0].find("&destructionPercent=100&moneyGained=800&oilGained=600&"), std::string::npos)
        << results()[0];
    EXPECT_EQ(raid->starsShown, 3);
}

// The collapse runs in real time while the world is paused: the turret is down within two frames,
// the fountain within a further 0.45 s. After those two frames the result is still open at 0.45 +
// 1.8 = 2.25 s and must be in by 2.25 + 0.6 = 2.85 s.
TEST_F(BattleEndTest, TheOfficesFallCollapsesEveryOtherBuildingThenScores) {
    answerWith(victimReply(R"([
        {"type": "office", "id": 11, "level": 2, "loc_x": 20, "loc_y": 20},
        {"type": "turret", "id": 12, "level": 1, "loc_x": 10, "loc_y": 10},
        {"type": "road", "id": 13, "level": 1, "loc_x": 24, "loc_y": 14},
        {"type": "fountain", "id": 14, "level": 1, "loc_x": 30, "loc_y": 30}])"));
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    // The indexes follow the order of the reply above: 0 is the office, 1 the turret, 2 the road,
    // 3 the fountain. Reordering the reply would make these pointers name the wrong buildings.
    Building* turret = StructureManager::buildings[1];
    Building* road = StructureManager::buildings[2];
    Building* fountain = StructureManager::buildings[3];
    StructureManager::getOffice()->Destruct();
    harness.stepFrames(2);
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_TRUE(raid->world->paused);
    EXPECT_TRUE(turret->destroyed);
    EXPECT_FALSE(fountain->destroyed);
    harness.stepSeconds(0.45);
    EXPECT_TRUE(fountain->destroyed);
    EXPECT_FALSE(road->destroyed) << "ground pieces never collapse";
    EXPECT_FALSE(raid->finished);
    harness.stepSeconds(1.8);
    EXPECT_FALSE(raid->finished) << "the result waits 0.4 s and then 2 s after the last building";
    harness.stepSeconds(0.6);
    ASSERT_TRUE(raid->finished);
    EXPECT_FLOAT_EQ(raid->result.percent, 100);
    EXPECT_EQ(raid->result.stars, 3);
    harness.stepFrames(5);
    EXPECT_EQ(results().size(), 1u);
}

// With no office in the reply the collapse begins by itself once the raid is open, though the
// start button was not pressed. It still runs through to a finished, three-star result.
TEST_F(BattleEndTest, ABaseWithoutAnOfficeCollapsesBeforeTheStart) {
    answerWith(victimReply(R"([
        {"type": "turret", "id": 12, "level": 1, "loc_x": 10, "loc_y": 10},
        {"type": "fountain", "id": 14, "level": 1, "loc_x": 30, "loc_y": 30}])"));
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    harness.stepFrames(3);
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_FALSE(raid->startPressed);
    harness.stepSeconds(3);
    EXPECT_EQ(standing(raid), 0);
    EXPECT_TRUE(raid->finished);
    EXPECT_EQ(raid->result.stars, 3);
}

// The label drops the fraction of the second: 0.9 s in, it still reads 02:59, and at 0.9 + 0.2 =
// 1.1 s it reads 178 seconds.
TEST_F(BattleEndTest, TheTimerCountsBlinksOnceAtThirtyAndEndsTheAttack) {
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    ASSERT_NE(raid->timerLabel, nullptr);
    EXPECT_EQ(raid->timerLabel->string(), "02:59");
    harness.stepSeconds(0.9);
    EXPECT_EQ(raid->timerLabel->string(), "02:59");
    harness.stepSeconds(0.2);
    EXPECT_EQ(raid->timerLabel->string(), Job::createLabel(178));

    eng::ActionManager& actions = eng::Director::instance().actionManager();
    // Jumps close to the threshold instead of playing two and a half minutes. After 0.3 s about
    // 30.7 s are left and no blink runs; after 0.6 s about 30.4 s are left and it does.
    raid->remainingTime = 31;
    harness.stepSeconds(0.3);
    EXPECT_FALSE(raid->timerBlinkStarted);
    harness.stepSeconds(0.3);
    EXPECT_TRUE(raid->timerBlinkStarted);
    // The pointer is kept so that the lookup five seconds later can tell this same action from a
    // fresh one started under the same tag.
    eng::Action* blink = actions.actionByTag(raid->timerLabel, 3130);
    ASSERT_NE(blink, nullptr);
    harness.stepSeconds(5);
    EXPECT_EQ(actions.actionByTag(raid->timerLabel, 3130), blink) << "the blink starts once";

    int& ticks = countTicks();
    // Of the 31 s set above, 0.6 + 5 have gone by, which leaves about 25.4, so 26 s carries the
    // battle just past zero.
    harness.stepSeconds(26);
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_TRUE(raid->finished);
    EXPECT_EQ(resultPicture(), "menu/defeat.png");
    ticks = 0;
    harness.stepSeconds(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(results().size(), 1u);
}

// Arming alone must not end anything: a full second passes with the state still at 1 before the
// confirming tap. The button's changed picture and title are what tell the player that a second
// tap is needed.
TEST_F(BattleEndTest, TheFirstSurrenderTapArmsAndTheSecondEndsAtTheNextStep) {
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    ASSERT_NE(raid->surrenderButton, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->surrenderButton));
    EXPECT_TRUE(raid->surrenderArmed);
    EXPECT_EQ(raid->surrenderButton->normalPictureName(), "buttons/btn_green.png");
    EXPECT_EQ(raid->surrenderButton->titleText(), Lang::getString("confirm"));
    harness.stepSeconds(1);
    EXPECT_EQ(raid->attackState, 1);
    ASSERT_TRUE(eng::ui::tapWidget(raid->surrenderButton));
    harness.stepFrames(2);
    EXPECT_EQ(raid->attackState, 2);
    harness.stepFrames(5);
    EXPECT_EQ(results().size(), 1u);
}

// Two taps, because one would only arm the button in an ordinary raid. In the tutorial each is
// answered with a toast and neither arms it.
TEST_F(BattleEndTest, TheTutorialRaidCannotBeSurrendered) {
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    ScoutScene::tutorialMode = true;
    std::vector<std::string>& toasts = watchToasts();
    for (int tap = 0; tap < 2; ++tap) ASSERT_TRUE(eng::ui::tapWidget(raid->surrenderButton));
    EXPECT_FALSE(raid->surrenderArmed);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts.back(), Lang::getString("tut_must_win"));
    harness.stepSeconds(1);
    EXPECT_EQ(raid->attackState, 1);
}

// What the attacker has left, and whether the battle goes on.
struct ArmyCase {
    const char* name;
    // The attacker's only weapon.
    const char* weapon;
    // The total the attacker is brought to, not an amount to add or take away.
    int energyLeft;
    bool soldierOnTheMap;
    // False leaves the raid in scouting, with the start button not pressed.
    bool attackStarted;
    bool goesOn;
};

class ArmyLeftTest : public BattleEndTest, public ::testing::WithParamInterface<ArmyCase> {};

// Each case alters the one weapon in the reply, then sets the soldier and the energy, and lets two
// seconds pass. That is long enough for an end to be both noticed and scored, so the state and the
// finished flag must agree.
TEST_P(ArmyLeftTest, TheBattleGoesOnOnlyWhileTheAttackerCanStillAct) {
    const ArmyCase& c = GetParam();
    std::string reply = victimReply();
    // The 7 is the length of the word rifle with its two quotes. Only the first match is replaced,
    // and a reply without one would make replace throw.
    reply.replace(reply.find("\"rifle\""), 7, std::string("\"") + c.weapon + "\"");
    answerWith(reply);
    ScoutScene* raid = c.attackStarted ? attacking() : openRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_NE(rocco(), nullptr);
    // Deploys directly, not through the unit bar, and before the energy is set, so whatever
    // deploying costs cannot shift the case's figure.
    if (c.soldierOnTheMap) ASSERT_TRUE(rocco()->Deploy(eng::Vec2(3, 20)));
    // addEnergy takes a difference: with 10 in hand and 1 wanted, it is given -9.
    raid->addEnergy(c.energyLeft - raid->energy);
    harness.stepSeconds(2);
    EXPECT_EQ(raid->attackState != 2, c.goesOn);
    EXPECT_EQ(raid->finished, !c.goesOn);
}

// The first two cases sit on either side of the limit: with a rifleman waiting, 2 energy keeps the
// battle going and 1 ends it. The third shows that a soldier on the map outweighs an empty energy
// bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArmyLeftTest,
    ::testing::Values(ArmyCase{"EnergyForTheCheapest", "rifle", 2, false, true, true},
                      ArmyCase{"TooLittleEnergyAndNoneOnTheMap", "rifle", 1, false, true, false},
                      ArmyCase{"OneStillOnTheMap", "rifle", 0, true, true, true},
                      // An uzi has no group in the unit bar: its soldier can
                      // never be deployed, whatever the energy.
                      ArmyCase{"OnlyAnUndeployableSoldier", "uzi", 30, false, true, false},
                      ArmyCase{"ScoutingNeverEndsByTheArmy", "rifle", 0, false, false, true}),
    [](const ::testing::TestParamInfo<ArmyCase>& info) { return std::string(info.param.name); });

TEST_F(BattleEndTest, TheResultBodyListsThePercentLootSoldiersAndTheReplay) {
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(rocco()->Deploy(eng::Vec2(3, 20)));
    // A fraction is used on purpose: the report carries whole health, so soldier 41 with 37.5 left
    // appears as 41-37.
    rocco()->SetCurrentHealth(37.5f);
    Building* turret = StructureManager::buildings[1];
    turret->Destruct();
    harness.stepFrames(1);
    raid->finishAttack();
    harness.stepFrames(5);
    ASSERT_EQ(results().size(), 1u);
    // The office (36 tiles) stands, the turret (9) fell, the road does not count.
    EXPECT_EQ(results()[0],
              "ns=AttackManager&m=finishAttack&enemyId=7&destructionPercent=20&moneyGained=0"
              "&oilGained=0&unitsStats=41-37&replayInfo=" +
                  raid->eventLog.dumpEvents());
    EXPECT_EQ(raid->eventLog.events.back().kind, ReplayManager::kFinish);
    EXPECT_EQ(raid->eventLogCopy.events.back().kind, ReplayManager::kFinish);
    EXPECT_EQ(resultPicture(), "menu/defeat.png");
    // A second end (a recorded end during a collapse) reports nothing more.
    raid->finishAttack();
    harness.stepFrames(5);
    EXPECT_EQ(results().size(), 1u);
}

// The refusal is set before the raid opens, so it is ready when the result is sent. One refused
// answer must raise the failure exactly once.
TEST_F(BattleEndTest, ARefusedResultIsAConsistencyFailure) {
    finishReply = R"({"success": false})";
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    int failures = 0;
    EventManager::onConsistencyFailedListeners.push_back([&failures] { ++failures; });
    raid->finishAttack();
    harness.stepSeconds(1);
    EXPECT_EQ(failures, 1);
}

TEST_F(BattleEndTest, TheReturnButtonActsOnceAndTheResultWaitingInTheQueueStillGoesOut) {
    // Must be set before attacking(), because the start request goes out on that path.
    holdStart = true;
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    harness.stepFrames(3);
    // Makes sure the start is out and unanswered; otherwise the empty result list further down
    // would say nothing about the queue.
    ASSERT_TRUE(sent(kStart));
    raid->finishAttack();
    harness.stepFrames(3);
    // Behind the unanswered start, the result waits in the queue while the
    // page shows its button.
    harness.stepSeconds(3.5);
    EXPECT_TRUE(results().empty());
    // Held here: the first tap leaves the scene, which frees the page.
    eng::RefPtr<eng::ui::Button> back(WinPage::GetReturnButton());
    ASSERT_NE(back.get(), nullptr);
    // The page goes with the scene it leaves, so the tap is seen by where it
    // leads, not by the button.
    eng::ui::tapWidget(back.get());
    // The scene about to be shown is the trace a tap leaves. If the second tap acted too, a new
    // scene would take its place and the pointers would differ.
    const eng::Scene* goingTo = SceneLoader::pendingScene();
    ASSERT_NE(goingTo, nullptr);
    eng::ui::tapWidget(back.get());
    EXPECT_EQ(SceneLoader::pendingScene(), goingTo);
    // The start's late answer frees the link; the result follows it.
    answerHeld(kStart, R"({"success": true})");
    ASSERT_TRUE(backHome());
    harness.stepSeconds(1);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_NE(results()[0].find("&enemyId=7&"), std::string::npos);
    // The page went with its scene; nothing points at its freed button.
    EXPECT_EQ(WinPage::GetReturnButton(), nullptr);
    EXPECT_EQ(WinPage::GetContainer(), nullptr);
}

TEST_F(BattleEndTest, QuittingByTheBackKeyAfterTheStartSendsTheResultFirst) {
    // Keeps the result unanswered, so the moment between sending it and ending the game can be
    // observed.
    holdFinish = true;
    ScoutScene* raid = attacking();
    ASSERT_NE(raid, nullptr);
    harness.stepFrames(3);
    eng::InputDispatcher::instance().keyRelease(eng::KeyCode::Back);
    ModalLayer* question = topWindowOf(raid);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(answerBox(question, true));
    harness.stepFrames(3);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_FALSE(eng::Director::instance().hasEnded()) << "the game waits for the result's answer";
    answerHeld(kFinish, R"({"success": true, "logId": 1})");
    harness.stepSeconds(1);
    EXPECT_TRUE(eng::Director::instance().hasEnded());
}

// Before the start there is nothing to report, so the game ends within the confirming tap itself:
// no frame is stepped between the answer and the check.
TEST_F(BattleEndTest, QuittingWhileScoutingEndsAtOnceWithoutAResult) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    eng::InputDispatcher::instance().keyRelease(eng::KeyCode::Back);
    ASSERT_TRUE(answerBox(topWindowOf(raid), true));
    EXPECT_TRUE(eng::Director::instance().hasEnded());
    EXPECT_TRUE(results().empty());
}

}  // namespace
