// The challenge, war, duel and revenge raids: entered from the home as the
// game enters them, with their own requests, buttons and the challenge's
// reward; refused set-ups; leaving hands the actions back.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "combat/AttackVariants.h"
#include "combat/WinPage.h"
#include "combat/support/BattleScenes.h"
#include "core/ErrorLayer.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/TutorialsBillboard.h"
#include "engine/Label.h"

namespace {

using combattests::BattleScenes;
using Answer = eng::HttpScriptedTransport::Answer;

// Tests fill replies with request prefixes and JSON bodies, then enter a raid from the running
// home and read the sent requests back. The home is started for real, so the events reach the
// listeners that the game uses.
class AttackVariantsTest : public BattleScenes {
protected:
    void SetUp() override {
        // As BattleScenes, with the variants' answers ahead of the home's:
        // "setupHomeForRevenge" begins like the home's own set-up.
        RunningHome::SetUp();
        // RunningHome's set-up is called directly, so the unit and weapon tables and the scene
        // registration have to be supplied here.
        ASSERT_TRUE(UnitManager::setUnitsInfoText(combattests::kUnitsTable));
        ASSERT_TRUE(WeaponManager::setWeaponsInfoText(combattests::kWeaponsTable));
        ScoutScene::registerScene();
        // The rule reads replies when a request arrives, not when it is added, so a test may fill
        // the map after SetUp.
        transport->addRule([this](const eng::HttpTransfer& transfer) -> std::optional<Answer> {
            // The map is walked in key order and the first matching prefix wins. If one key is the
            // beginning of another, the shorter one sorts first and hides the longer, so keep the
            // keys distinct.
            for (const auto& [prefix, body] : replies)
                if (transfer.body.rfind(prefix, 0) == 0) return Answer::deliver(200, body);
            // No answer here passes the request on to the rules added later, such as the home's
            // own.
            return std::nullopt;
        });
        answerSetups(combattests::victimReply());
        startWith(villagetests::homeRecord());
        armTheHome();
    }

    // A variant's base, with the challenge's best destruction when given.
    static std::string baseReply(int best = -1) {
        std::string reply = combattests::victimReply();
        // Index 1 is just behind the opening brace, and the trailing comma joins the new field to
        // the old ones. A best of 0 is still written; a negative one leaves the field out.
        if (best >= 0) reply.insert(1, "\"best_destruction\": " + std::to_string(best) + ", ");
        return reply;
    }

    // Waits for either outcome, loaded or refused, so a refused set-up does not use up the whole
    // limit. The result is null if the scene never showed, which is why callers test the pointer
    // before its flags.
    template <class Variant>
    Variant* enter(std::string_view event, IArg* payload) {
        EventManager::Raise(event, payload);
        harness.stepUntil(
            [] { return shown<Variant>() && (shown<Variant>()->loaded || shown<Variant>()->setupFailed); },
            10);
        return shown<Variant>();
    }

    std::string lastBodyStartingWith(const std::string& prefix) const {
        // Later matches overwrite earlier ones, so the newest request is returned. An empty string
        // means that none was sent, and callers assert on that first.
        std::string found;
        for (const std::string& body : sentBodies())
            if (body.rfind(prefix, 0) == 0) found = body;
        return found;
    }

    static ErrorLayer* errorBoxOf(ScoutScene* raid) {
        for (eng::Node* child : raid->world->popupLayer->children())
            if (auto* box = dynamic_cast<ErrorLayer*>(child)) return box;
        return nullptr;
    }

    // Every building of the victim's base falls.
    static void destroyEverything() {
        // Sets the flag without calling Destruct, so the score counts the building as fallen while
        // nothing else of a real destruction runs.
        for (Building* building : StructureManager::buildings) building->destroyed = true;
    }

    // Maps the beginning of a request body to the JSON sent back with status 200.
    std::map<std::string, std::string> replies;
};

TEST_F(AttackVariantsTest, AChallengeRunsToItsRewardAndClosingMessage) {
    // The id in the key makes this answer fit only if the scene asks for the challenge named in
    // the event.
    replies["ns=ChallengeManager&m=setupHome&id=9"] = baseReply(40);
    replies["ns=ChallengeManager&m=finishAttack"] = R"({"success": true, "msg_type": 2, "rank": 3})";
    // The first number is the challenge and the second its entry fee.
    auto* raid = enter<ChallengeScene>(EventManager::StartChallenge, new Int2Arg(9, 300));
    ASSERT_TRUE(raid && raid->loaded);
    EXPECT_EQ(raid->bestDestruction, 40);
    EXPECT_EQ(ChallengeScene::entryCost, 0) << "the fee stays paid once the base loaded";
    EXPECT_FALSE(raid->nextButton->isVisible());
    EXPECT_FALSE(raid->homeButton->isVisible());
    EXPECT_NE(raid->world->infoLayer->childByName(VariantHome::kButtonName), nullptr);

    raid->startAttackReq(raid->enemyId);
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=ChallengeManager&m=startAttack&challengeid=9"));
    // The challenge's start request has to replace the plain raid's, not go out beside it.
    EXPECT_FALSE(sent("ns=AttackManager&m=startAttack"));

    destroyEverything();
    // With 30 left, the finish request reports a time of 150, so it carries the time used and not
    // the time remaining.
    raid->remainingTime = 30;
    // Read before the raid finishes, so that nothing the ending does to the funds can shift the
    // expected value.
    const int pool = FundManager::funds;
    raid->finishAttack();
    // Best 40, 100 % now: the share of the improvement, 60 of 60.
    EXPECT_EQ(raid->result.stars, 3);
    EXPECT_EQ(raid->reward.money, pool);
    EXPECT_FLOAT_EQ(raid->reward.shownPercent, 100);
    ASSERT_NE(WinPage::GetReturnButton(), nullptr);
    harness.stepSeconds(0.5);
    const std::string body =
        lastBodyStartingWith("ns=ChallengeManager&m=finishAttack&enemyId=7&destructionPercent=100");
    ASSERT_FALSE(body.empty());
    EXPECT_NE(body.find("&challengeid=9&time=150"), std::string::npos) << body;
    // The shared finish body begins with the AttackManager name, so this shows that the challenge
    // swapped it for its own.
    EXPECT_EQ(body.find("AttackManager"), std::string::npos);
    // The reply's rank of 3 takes the place of the marker in the text.
    EXPECT_EQ(raid->closingMessage,
              HHelper::ReplaceStringPieceBy(Lang::getString("challenge_semi_desutruction"), "%XXX%", "3"));
    EXPECT_NE(raid->world->popupLayer->childByName("challengeMessage"), nullptr);

    // The result's return leads home, the actions handed back.
    ASSERT_TRUE(eng::ui::tapWidget(WinPage::GetReturnButton()));
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_TRUE(backHome());
}

TEST_F(AttackVariantsTest, ARefusedChallengeGivesTheEntryFeeBackAndLeadsHome) {
    replies["ns=ChallengeManager&m=setupHome"] = R"({"success": false})";
    const int before = FundManager::funds;
    // The fee must be affordable, or the exact drop of 300 checked below would not be a fair
    // expectation.
    ASSERT_GE(before, 300);
    EventManager::Raise(EventManager::StartChallenge, new Int2Arg(4, 300));
    // The home took the fee before leaving.
    EXPECT_EQ(FundManager::funds, before - 300);
    // The enter helper is not used here, because the funds have to be checked between the event
    // and the server's refusal.
    ASSERT_TRUE(harness.stepUntil(
        [] { return shown<ChallengeScene>() && shown<ChallengeScene>()->setupFailed; }, 10));
    auto* raid = shown<ChallengeScene>();
    EXPECT_EQ(FundManager::funds, before);
    // The stored fee is cleared along with the refund, so it is no longer there to be given back
    // again.
    EXPECT_EQ(ChallengeScene::entryCost, 0);
    ErrorLayer* box = errorBoxOf(raid);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMessageLabel()->string(), Lang::getString("base_not_available"));
    ASSERT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    EXPECT_TRUE(backHome());
}

TEST_F(AttackVariantsTest, ChallengeRewardsPayOnlyTheImprovementOnTheBest) {
    struct Case {
        float percent;
        int best;
        float shown;
        int money;
        int oil;
    };
    // Above the best, the percent is cut to a whole number and the gain is divided by what was
    // left to win. For 64.7 over 40 that is 64 - 40 = 24 of 60, or 0.4, which pays 4000 of 10000
    // money and 1200 of 3000 oil. Below the best, the percent is shown uncut and pays nothing.
    const Case cases[] = {
        {64.7f, 40, 64, 4000, 1200},  // the share of 24 points of 60
        {100, 0, 100, 10000, 3000},   // the whole pool
        {100, 100, 100, 0, 0},        // nothing left to improve
        {40, 40, 40, 0, 0},           // equal to the best: nothing, unrounded
        {40.5f, 40, 40, 0, 0},        // above the best but not by a whole point
        {30.25f, 50, 30.25f, 0, 0},   // below the best
        {47.5f, 0, 47, 4700, 1410},   // a loss still pays its improvement
    };
    for (const Case& c : cases) {
        const ChallengeScene::Reward reward = ChallengeScene::rewardFor(c.percent, c.best, 10000, 3000);
        EXPECT_FLOAT_EQ(reward.shownPercent, c.shown) << c.percent << " over " << c.best;
        EXPECT_EQ(reward.money, c.money) << c.percent << " over " << c.best;
        EXPECT_EQ(reward.oil, c.oil) << c.percent << " over " << c.best;
    }
}

TEST_F(AttackVariantsTest, AWarAttackNamesTheWarEnemyAndRunsToItsResult) {
    replies["ns=WarManager&m=setupHome&id=12"] = baseReply();
    replies["ns=WarManager&m=finishAttack"] = R"({"success": true, "logId": 4})";
    auto* raid = enter<WarScene>(EventManager::WarAttackStart, new Int1Arg(12));
    ASSERT_TRUE(raid && raid->loaded);
    // The base says 7; the war page chose 12.
    EXPECT_EQ(raid->enemyId, 7);
    raid->startAttackReq(raid->enemyId);
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=WarManager&m=startAttack&enemyId=12"));
    // The office stays up, so this raid ends short of full destruction, unlike the challenge
    // above.
    for (Building* building : StructureManager::buildings)
        if (building->type != "office") building->destroyed = true;
    raid->finishAttack();
    harness.stepSeconds(0.5);
    // The finish request names the base's own id 7, although the start request named the chosen
    // enemy 12.
    const std::string body = lastBodyStartingWith("ns=WarManager&m=finishAttack&enemyId=7");
    ASSERT_FALSE(body.empty());
    EXPECT_NE(body.find("&replayInfo="), std::string::npos);
    EXPECT_NE(WinPage::GetReturnButton(), nullptr);
    EXPECT_EQ(raid->world->popupLayer->childByName("challengeMessage"), nullptr);
}

TEST_F(AttackVariantsTest, ADuelsHomeButtonLeavesOnceAndHandsTheActionsBack) {
    replies["ns=DuelManager&m=setupHome&duelId=5"] = baseReply();
    auto* raid = enter<DuelScene>(EventManager::DuelAttackStart, new Int1Arg(5));
    ASSERT_TRUE(raid && raid->loaded);
    // A loaded raid holds the action manager detached from the scheduler, so leaving has to attach
    // it again or the home's actions would not run.
    EXPECT_FALSE(eng::Director::instance().scheduler().isActionManagerAttached());
    auto* home =
        dynamic_cast<eng::ui::Widget*>(raid->world->infoLayer->childByName(VariantHome::kButtonName));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(home));
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_EQ(raid->attackState, 0) << "the duel's home button leaves the state alone";
    const eng::Scene* goingTo = SceneLoader::pendingScene();
    // The second tap may be refused or accepted; what counts is that it does not replace the scene
    // already on its way.
    EXPECT_FALSE(eng::ui::tapWidget(home) && SceneLoader::pendingScene() != goingTo);
    EXPECT_EQ(SceneLoader::pendingScene(), goingTo);
    EXPECT_TRUE(backHome());
}

TEST_F(AttackVariantsTest, ADuelRaidSendsItsDuelWithEveryRequest) {
    replies["ns=DuelManager&m=setupHome&duelId=5"] = baseReply();
    replies["ns=DuelManager&m=finishAttack"] = R"({"success": true, "logId": 8})";
    auto* raid = enter<DuelScene>(EventManager::DuelAttackStart, new Int1Arg(5));
    ASSERT_TRUE(raid && raid->loaded);
    // Start and finish are called back to back, and the steps that follow give both requests time
    // to go out.
    raid->startAttackReq(raid->enemyId);
    raid->finishAttack();
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=DuelManager&m=startAttack&duelId=5"));
    const std::string body = lastBodyStartingWith("ns=DuelManager&m=finishAttack&enemyId=7");
    ASSERT_FALSE(body.empty());
    // The expected text is nine characters long, so this checks that the duel's id closes the
    // body.
    EXPECT_EQ(body.substr(body.size() - 9), "&duelId=5");
}

TEST_F(AttackVariantsTest, ARevengeKeepsItsHomeButtonAndMarksItsRequests) {
    replies["ns=UserManager&m=setupHomeForRevenge&logid=21"] = baseReply();
    replies["ns=AttackManager&m=finishAttack"] = R"({"success": false})";
    int failures = 0;
    // A revenge begins with a call on the home and not with an event, so the wait is written out
    // here.
    home->startRevenge(21);
    harness.stepUntil([] { return shown<RevengeScene>() && shown<RevengeScene>()->loaded; }, 10);
    auto* raid = shown<RevengeScene>();
    ASSERT_TRUE(raid && raid->loaded);
    // Added once the raid has loaded, so the count covers the attack's own requests and not the
    // set-up.
    EventManager::onConsistencyFailedListeners.push_back([&failures] { ++failures; });
    EXPECT_FALSE(raid->nextButton->isVisible());
    EXPECT_TRUE(raid->homeButton->isVisible());
    EXPECT_EQ(raid->world->infoLayer->childByName(VariantHome::kButtonName), nullptr);
    raid->startAttackReq(raid->enemyId);
    raid->finishAttack();
    harness.stepSeconds(0.5);
    // The start request carries the mark before the enemy's id, while the finish request carries
    // it at the very end.
    EXPECT_TRUE(sent("ns=AttackManager&m=startAttack&revenge=1&enemyId=7"));
    const std::string body = lastBodyStartingWith("ns=AttackManager&m=finishAttack&enemyId=7");
    ASSERT_FALSE(body.empty());
    const std::size_t replay = body.find("&replayInfo=");
    ASSERT_NE(replay, std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 10), "&revenge=1");
    // The mark is the last ten characters; starting behind the replay field, it was appended after
    // the replay and not placed before it.
    EXPECT_GT(body.size() - 10, replay);
    // Its own reply: a refusal is a consistency failure.
    EXPECT_EQ(failures, 1);
}

TEST_F(AttackVariantsTest, ARefusedWarSetupShowsAnErrorThatLeadsHome) {
    replies["ns=WarManager&m=setupHome"] = R"({"success": false})";
    auto* raid = enter<WarScene>(EventManager::WarAttackStart, new Int1Arg(12));
    ASSERT_TRUE(raid && raid->setupFailed);
    ErrorLayer* box = errorBoxOf(raid);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(eng::ui::tapMenuItem(box->getOkButton()));
    // Checked before the home is back, so it is the tap on the error box that hands the actions
    // over, even though no attack was ever started.
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_TRUE(backHome());
}

}  // namespace
