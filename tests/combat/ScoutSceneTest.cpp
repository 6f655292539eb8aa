// The attack scene: opened from the home's attack button on the opponent's
// real base, scouted, left; its set-up's failures; its fixed battle step.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/Bridge.h"
#include "base/StructureManager.h"
#include "base/WeaponManager.h"
#include "combat/BattleRandom.h"
#include "combat/IDefense.h"
#include "combat/ISoldier.h"
#include "combat/support/BattleScenes.h"
#include "core/Comm.h"
#include "core/ErrorLayer.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/SceneRegistry.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/MissingAssets.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"

namespace {

using combattests::BattleScenes;
using Answer = eng::HttpScriptedTransport::Answer;

// Drives the attack scene from the home's attack button to the way back, against a scripted
// transport that answers each request by how its body starts. openRaid gives a loaded raid or
// null, so each test checks it before going on. The raid fills the same static lists the home uses
// (buildings, units, weapons) and takes over stepping the actions, so several tests check that
// these are handed back. The last tests run one raid under different frame times and compare where
// it ends up.
class ScoutSceneTest : public BattleScenes {};

TEST_F(ScoutSceneTest, TheAttackButtonOpensTheRaidOnTheOpponentsBase) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    EXPECT_TRUE(sent(kSetupAttack));
    EXPECT_FALSE(Comm::doPing);
    EXPECT_EQ(raid->loadingProgress, 100);
    EXPECT_EQ(raid->enemyId, 7);
    EXPECT_EQ(raid->energy, 30);
    EXPECT_EQ(raid->respectWin3, 12);
    EXPECT_EQ(FundManager::funds, 800);
    EXPECT_EQ(raid->world->nameLabel->string(), "Rival");
    EXPECT_TRUE(raid->world->infoLayer->childByName("nameBack")->isVisible());

    // The victim's buildings: team 1, listed, only the defense acts.
    ASSERT_EQ(raid->world->buildings.size(), 3u);
    // The world's own list and the static one must agree, since code may reach the buildings
    // through either.
    ASSERT_EQ(StructureManager::buildings.size(), 3u);
    for (Building* building : raid->world->buildings) {
        EXPECT_EQ(building->GetTeamId(), 1) << building->type;
        // A building under construction does not act, so the flag is set on everything that is not
        // a defense to keep it idle in battle.
        EXPECT_EQ(building->underConstruction, !dynamic_cast<IDefense*>(building)) << building->type;
    }
    // 42 bridges down column 0, in no building list.
    ASSERT_EQ(raid->world->bridges.size(), 42u);
    for (int row = 0; row < 42; ++row)
        EXPECT_EQ(raid->world->bridges[static_cast<std::size_t>(row)]->getLocation(),
                  eng::Vec2(0, static_cast<float>(row)));
    EXPECT_EQ(raid->built.citizens.size(), 30u);
    // Three teams meet in a raid: citizens are 0, the victim's buildings 1 and the attacker's
    // soldiers 2.
    for (const auto& citizen : raid->built.citizens) EXPECT_EQ(citizen->GetTeamId(), 0);

    // One soldier fights: the hire at level 0, the one without health and the
    // record that stands for no unit take no part.
    ASSERT_EQ(UnitManager::units.size(), 1u);
    auto* rocco = dynamic_cast<ISoldier*>(UnitManager::units.front());
    ASSERT_NE(rocco, nullptr);
    EXPECT_EQ(rocco->getId(), 41);
    EXPECT_EQ(rocco->GetTeamId(), 2);
    EXPECT_TRUE(rocco->fighting);
    ASSERT_NE(rocco->getWeapon(), nullptr);
    EXPECT_EQ(rocco->getWeapon()->getId(), 501);
    // The list holds only the weapon of the soldier who fights, even though the reply describes
    // other hires.
    EXPECT_EQ(WeaponManager::weapons.size(), 1u);
    EXPECT_EQ(raid->built.soldiers.size(), 1u);

    // From now on the raid steps the actions itself.
    EXPECT_FALSE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_NE(BattleRandom::active(), nullptr);
}

TEST_F(ScoutSceneTest, TheRewardsPanelShowsTheLootAndTheRespectAtStake) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    eng::ui::Widget* panel = raid->rewardsPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), raid->world->infoLayer);
    EXPECT_EQ(panel->position(), eng::Vec2(10, 350));
    EXPECT_FALSE(panel->isTouchEnabled());
    // The layout's placeholder title gave way to the looked-up text.
    EXPECT_EQ(eng::ui::LayoutReader::find(panel, "lblRewards"), nullptr);
    // The replacement is a plain label and not a widget, so it is found by node name where the
    // layout lookup above gives null.
    auto* title = dynamic_cast<eng::Label*>(panel->childByName("lblRewards"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->string(), Lang::getString("rewards") + ":");
    // Rules out the raw key being shown in place of the looked-up text.
    EXPECT_NE(title->string(), "rewards:");
    const auto shown = [panel](const char* name) {
        eng::Node* node = HHelper::GetNodeByText(eng::ui::LayoutReader::findAs<eng::ui::Text>(panel, name));
        auto* label = dynamic_cast<eng::Label*>(node);
        return label ? label->string() : std::string("<none>");
    };
    EXPECT_EQ(shown("lblFund"), std::to_string(FundManager::funds));
    EXPECT_EQ(shown("lblOil"), std::to_string(OilManager::oil));
    auto* lose = dynamic_cast<eng::Label*>(panel->childByName("respectLose"));
    auto* win = dynamic_cast<eng::Label*>(panel->childByName("respectWin3"));
    // Both pointers are used below, so the test must stop here if either is null.
    ASSERT_TRUE(lose && win);
    EXPECT_EQ(lose->string(), std::to_string(raid->respectLose));
    EXPECT_EQ(win->string(), "12");
    EXPECT_FALSE(eng::MissingAssets::contains("respect_icon.png"));
}

TEST_F(ScoutSceneTest, HomeActsOnceAndGivesTheActionsBack) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->homeButton));
    // The scheduler has to get the actions back on the tap itself, before any further frame; the
    // next scene depends on them being stepped.
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_EQ(raid->attackState, 2);
    EXPECT_FALSE(raid->homeAllowed);
    // The lists are the home's again; the bus was emptied.
    EXPECT_TRUE(UnitManager::units.empty());
    // These static lists would otherwise still hold the raid's objects when the next scene starts
    // to use them.
    EXPECT_TRUE(StructureManager::buildings.empty());
    EXPECT_EQ(BattleRandom::active(), nullptr);
    // The second tap still reaches the button. An unchanged pending scene shows that it did not
    // build another one.
    const eng::Scene* goingTo = SceneLoader::pendingScene();
    EXPECT_TRUE(eng::ui::tapWidget(raid->homeButton));
    EXPECT_EQ(SceneLoader::pendingScene(), goingTo);
    EXPECT_TRUE(backHome());
}

TEST_F(ScoutSceneTest, TheBackKeyAsksToQuitAndDecliningKeepsTheRaid) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    eng::InputDispatcher::instance().keyRelease(eng::KeyCode::Back);
    ModalLayer* question = topWindowOf(raid);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(answerBox(question, false));
    EXPECT_FALSE(eng::Director::instance().hasEnded());
    // The same pointer means the raid itself went on and was not rebuilt.
    EXPECT_EQ(shown<ScoutScene>(), raid);

    // The map layer's hook asks whether to end the attack; yes runs the time out.
    raid->remainingTime = 50;
    raid->onBackKeyClicked();
    ModalLayer* endAttack = topWindowOf(raid);
    ASSERT_NE(endAttack, nullptr);
    ASSERT_TRUE(answerBox(endAttack, true));
    // The attack ends through its clock running out, and not by leaving the scene or the app.
    EXPECT_EQ(raid->remainingTime, 0);
    EXPECT_FALSE(eng::Director::instance().hasEnded());
}

TEST_F(ScoutSceneTest, NextAsksForAnotherOpponentOnce) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->nextButton));
    // Checked before any frame runs, because the old scene may be gone after the change.
    EXPECT_FALSE(raid->nextAllowed);
    // From here `raid` serves only as an address to compare with, and is no longer dereferenced.
    ASSERT_TRUE(harness.stepUntil(
        [raid] { return shown<ScoutScene>() && shown<ScoutScene>() != raid && shown<ScoutScene>()->loaded; },
        10));
    std::size_t setups = 0;
    // rfind with position 0 tests only the start of the body, and the comparison adds 1 or 0 to
    // the count.
    for (const std::string& body : sentBodies()) setups += body.rfind(kSetupAttack, 0) == 0;
    // One request from openRaid and one from the button; a third would mean that Next had fired
    // twice.
    EXPECT_EQ(setups, 2u);
}

TEST_F(ScoutSceneTest, TapsInspectBeforeTheStartAndQueueADeploymentAfter) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    harness.stepSeconds(2);
    // A reference to the live list, so toasts raised later in the test show up in it.
    std::vector<std::string>& shownToasts = watchToasts();
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    // Aims one tile in from the building's location, so the tap lands on the office and not on its
    // corner.
    eng::InputDispatcher::instance().tap(3, screenPointOf(raid, office->getLocation() + eng::Vec2(1, 1)));
    EXPECT_EQ(raid->world->selectedObject, office);
    EXPECT_FALSE(raid->pendingDeploy);

    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    EXPECT_TRUE(raid->startPressed);
    EXPECT_FALSE(raid->nextButton->isVisible());
    // Column 42 is one past the last, as columns run from 0 to 41. The tap is refused with a toast
    // and nothing is queued.
    raid->onMapTap(eng::Vec2(42, 3), {});
    EXPECT_FALSE(raid->pendingDeploy);
    ASSERT_FALSE(shownToasts.empty());
    EXPECT_EQ(shownToasts.back(), Lang::getString("cannot_deploy_here"));
    // Row 41 is the last valid one, which makes this the accepted side of the same limit.
    raid->onMapTap(eng::Vec2(5, 41), {});
    EXPECT_TRUE(raid->pendingDeploy);
    harness.stepFrames(1);
    // A tap only marks the deployment; the next frame takes it up and clears the mark.
    EXPECT_FALSE(raid->pendingDeploy);
}

TEST_F(ScoutSceneTest, ARefusedSetupShowsAnErrorThatLeadsHome) {
    transport->clearRules();
    // The refusal must be what the set-up request meets, so it has its own rule ahead of the
    // general success for "ns=".
    transport->whenBodyStartsWith(kSetupAttack, Answer::deliver(200, R"({"success": false})"));
    transport->whenBodyStartsWith("ns=", Answer::deliver(200, R"({"success": true})"));
    ASSERT_TRUE(eng::ui::tapWidget(home->attackButton));
    // Waits for the failure flag, since `loaded` stays false for a refused set-up.
    ASSERT_TRUE(
        harness.stepUntil([] { return shown<ScoutScene>() && shown<ScoutScene>()->setupFailed; }, 10));
    ScoutScene* raid = shown<ScoutScene>();
    EXPECT_FALSE(raid->loaded);
    ErrorLayer* box = nullptr;
    for (eng::Node* child : raid->world->popupLayer->children())
        if (auto* found = dynamic_cast<ErrorLayer*>(child)) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMessageLabel()->string(), Lang::getString("base_not_available"));
    ASSERT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    EXPECT_TRUE(backHome());
}

TEST_F(ScoutSceneTest, AReplyAfterTheRaidIsGoneTouchesNothing) {
    // The raid's set-up waits; everything else is answered.
    transport->clearRules();
    transport->addRule([](const eng::HttpTransfer& transfer) -> std::optional<Answer> {
        // Returning no answer leaves the request open, so the test can deliver its reply later by
        // hand.
        if (transfer.body.rfind(kSetupAttack, 0) == 0) return std::nullopt;
        return Answer::deliver(200, R"({"success": true})");
    });
    ASSERT_TRUE(eng::ui::tapWidget(home->attackButton));
    // The request must be on its way before the home button is tapped, or there would be no late
    // reply to deliver.
    ASSERT_TRUE(harness.stepUntil([this] { return sent(kSetupAttack); }, 10));
    ScoutScene* raid = shown<ScoutScene>();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->homeButton));
    ASSERT_TRUE(backHome());
    harness.stepSeconds(1);
    const std::vector<std::size_t> open = transport->unanswered();
    // Guards front() and shows that leaving the raid did not remove its request from the
    // transport's list.
    ASSERT_FALSE(open.empty());
    // The new home's own requests may be waiting too; the raid's is the first.
    EXPECT_TRUE(transport->deliver(open.front(), 200, combattests::victimReply()));
    harness.stepSeconds(1);
    // Team 1 marks the victim's buildings, so finding one here would mean the late reply had built
    // the raid's base into the home's list.
    for (Building* building : StructureManager::buildings) EXPECT_NE(building->GetTeamId(), 1);
    EXPECT_TRUE(shown<VillageScene>());
}

TEST_F(ScoutSceneTest, AFullBaseStillLoadsWithTheCitizensThatFit) {
    // Barrels of 2 x 2 tiles on every tile of the grid.
    std::string structures = "[";
    int id = 100;
    // Steps of 2 over 42 tiles give 21 x 21 = 441 barrels, with ids 100 to 540, and no free tile
    // is left.
    for (int x = 0; x < 42; x += 2)
        for (int y = 0; y < 42; y += 2) {
            // The first id is 100, so a comma goes before every entry but the first.
            if (id > 100) structures += ",";
            structures += R"({"type": "barrel", "id": )" + std::to_string(id) + R"(, "level": 1, "loc_x": )" +
                          std::to_string(x) + R"(, "loc_y": )" + std::to_string(y) + "}";
            ++id;
        }
    structures += "]";
    transport->clearRules();
    answerSetups(combattests::victimReply(structures, ""));
    transport->whenBodyStartsWith("ns=", Answer::deliver(200, R"({"success": true})"));
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    // Placed and unplaced citizens must add up to the usual 30, so none gets lost without being
    // counted.
    EXPECT_EQ(raid->built.citizens.size() + static_cast<std::size_t>(raid->built.citizensNotPlaced), 30u);
    // With the grid full, all 30 fail to find a place, yet the base must still finish loading.
    EXPECT_EQ(raid->built.citizensNotPlaced, 30);
    EXPECT_FALSE(raid->world->infoLayer->childByName("nameBack")->isVisible());
}

// The ticks and where the citizens walked after 4 s of raid, for frames of
// the given times (cycled).
struct RaidTrace {
    long long ticks = 0;
    // Positions are kept as text with six decimals, in the order of the list. Being copies, they
    // outlive the raid, which restart() takes down before the next trace is compared.
    std::vector<std::string> citizens;
    bool operator==(const RaidTrace& o) const { return ticks == o.ticks && citizens == o.citizens; }
};

// Runs a raid over a chosen series of frame times and notes its end state. A comparison needs a
// fresh home for each run, so restart() must stand between two calls of traceWith.
class ScoutSceneStepTest : public BattleScenes {
protected:
    // The frames of 4 s: the cycle given `cycles` times, from the frame after
    // the one the base loaded in (whose time is not battle time).
    RaidTrace traceWith(const std::vector<double>& cycle, int cycles) {
        ScoutScene* raid = openRaid();
        RaidTrace trace;
        // The empty trace has 0 ticks and no citizens, so a raid that failed to open cannot pass
        // for a matching one.
        if (!raid) return trace;
        EXPECT_EQ(raid->fixedStep.ticks(), 0) << "ticks in the frame the base loaded in";
        for (int c = 0; c < cycles; ++c)
            for (double frame : cycle) {
                // The time must be set before the step, because it applies to the frame that step
                // runs.
                harness.setFrameSeconds(frame);
                harness.stepFrames(1);
            }
        trace.ticks = raid->fixedStep.ticks();
        // The replay log counts the same fixed ticks as the battle, which is what lets a recorded
        // tick be found again in playback.
        EXPECT_EQ(raid->eventLog.tickCount, trace.ticks);
        for (const auto& citizen : raid->built.citizens) {
            const eng::Vec2 at = citizen->getAccurateLocation();
            trace.citizens.push_back(std::to_string(at.x) + "," + std::to_string(at.y));
        }
        return trace;
    }
    // Back to a fresh home, as a new test would start.
    void restart() {
        TearDown();
        SetUp();
    }
};

// Each run lasts 4 s, which at 60 ticks a second makes 240. That is 240 frames of 1/60, or 120
// frames of 1/30 with two ticks each. The uneven cycle adds up to 0.013 + 0.021 + 0.008 + 0.035 +
// 0.023 = 0.1 s, so 40 rounds give 4 s as well.
TEST_F(ScoutSceneStepTest, FramesOfAThirtiethAndJitteredOnesGiveTheSameRaidAsASixtieth) {
    const RaidTrace at60 = traceWith({1.0 / 60}, 240);
    EXPECT_EQ(at60.ticks, 240);
    // Without this check, two traces with no citizens in them would count as equal.
    ASSERT_EQ(at60.citizens.size(), 30u);
    restart();
    EXPECT_EQ(traceWith({1.0 / 30}, 120), at60);
    restart();
    // 0.1 s in uneven frames, again and again.
    EXPECT_EQ(traceWith({0.013, 0.021, 0.008, 0.035, 0.023}, 40), at60);
}

}  // namespace
