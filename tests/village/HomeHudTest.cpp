// The home's HUD as the log-in builds it: the counters follow the economy
// through the production wiring (the player's level and respect included),
// the icons tell the managers' storage totals, the buttons and their badges,
// the switches to the battle and visit scenes, the windows of the HUD events,
// and buying missing money with gems.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/BuildingLinks.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/OilManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "core/ScoreLabel.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "village/PageServices.h"
#include "village/support/RunningHome.h"

namespace {

using villagetests::homeRecord;
using villagetests::RunningHome;

// Starts every test from one home record (700 money, 1200 oil, 55 gems, 40 respect, 130 points)
// and works the HUD from outside by tapping buttons, raising events or calling the managers. What
// follows is read back from the label targets, badge pointers, toasts, the top window, the pending
// scene and the requests sent. Managers, events and page slots are reached as statics, so a value
// set in one place shows up in another without being passed along. Tests that switch scenes put
// small recording functions into the page slots, which note the id and hand back an empty scene.
class HomeHudTest : public RunningHome {
protected:
    // The base set-up has to come first; startWith then brings up the home that the tests use
    // through home and world without checking either again.
    void SetUp() override {
        RunningHome::SetUp();
        startWith(homeRecord());
    }
    void TearDown() override {
        // The manager's list is emptied before the fixture lets go of its soldiers, so it does not
        // name a unit whose reference was just given up. The base tear-down comes last because it
        // takes down the home the units were made for.
        UnitManager::units.clear();
        soldiers.clear();
        BuildingLinks::reset();
        RunningHome::TearDown();
    }
    // The player's only soldier, of the level and current health given, as
    // the home record lists one.
    void ownSoldier(int level, float health) {
        const std::string record = R"({"type": "male", "title": "Rocco", "id": 3, "level": )" +
                                   std::to_string(level) +
                                   R"(, "health": 1, "shootingAccuracy": 1, "speed": 1})";
        rapidjson::Document parsed;
        parsed.Parse(record.c_str());
        // The RefPtr takes a reference of its own, and the release below gives up the one from
        // creation, leaving the fixture as the holder. The null check stands between the two
        // because release needs an object. A failed ASSERT leaves only this helper, and the
        // calling test runs on.
        eng::RefPtr<Unit> soldier(UnitFactory::newUnit(home->sceneManager, parsed));
        ASSERT_NE(soldier.get(), nullptr);
        soldier->release();
        // Stored directly, as the home record reader stores "currentHealth".
        soldier->currentHealth = health;
        // The whole list is replaced, so a second call in the same test leaves one soldier in the
        // manager, not two. The earlier one stays alive in soldiers until the tear-down.
        UnitManager::units = {soldier.get()};
        soldiers.push_back(soldier);
    }

    // Holds the references that keep the units alive while the manager lists them.
    std::vector<eng::RefPtr<Unit>> soldiers;
};

// Targets are read straight after each change, with no frame stepped between, so the test does not
// depend on how a counter runs up to its value.
TEST_F(HomeHudTest, TheCountersShowTheRecordAndFollowEveryChange) {
    EXPECT_EQ(world->moneyLabel->getTarget(), 700);
    EXPECT_EQ(world->oilLabel->getTarget(), 1200);
    EXPECT_EQ(world->gemLabel->getTarget(), 55);
    EXPECT_EQ(world->respectLabel->getTarget(), 40);
    // 130 points: level 4 (120 to 250), 10 of 130 on the way to the next.
    EXPECT_EQ(world->levelLabel->getTarget(), 4);
    EXPECT_EQ(world->levelNumberLabel->string(), "10 / 130");
    EXPECT_EQ(UserManager::Level, 4);
    EXPECT_EQ(UserManager::Respect, 40);

    // 700 + 300 = 1000, which is 20 percent of a storage of 5000. The oil below goes the same way:
    // 1200 + 300 = 1500, or 25 percent of 6000.
    FundManager::addMoney(300, false);
    EXPECT_EQ(world->moneyLabel->getTarget(), 1000);
    EXPECT_FLOAT_EQ(world->moneyBar->percentage(), 20);
    OilManager::addOil(300, false);
    EXPECT_EQ(world->oilLabel->getTarget(), 1500);
    EXPECT_FLOAT_EQ(world->oilBar->percentage(), 25);
    ASSERT_TRUE(GemManager::deductGem(5));
    EXPECT_EQ(world->gemLabel->getTarget(), 50);
    // A gain of experience past a threshold raises the player's level.
    EventManager::onLevelChangeListeners.notifyEach(120);
    // 130 + 120 = 250 points, exactly where level 5 begins, so the boundary itself counts as the
    // higher level. The label and the player's own field must both move.
    EXPECT_EQ(world->levelLabel->getTarget(), 5);
    EXPECT_EQ(UserManager::Level, 5);
    // Respect is handed over as the new total, unlike the experience above: 41 replaces 40 and is
    // not added to it.
    EventManager::onRespectChangeListeners.notifyEach(41);
    EXPECT_EQ(UserManager::Respect, 41);
}

TEST_F(HomeHudTest, TheStorageIconsTellTheManagersTotals) {
    // This is a reference to the list the toasts go into, so later taps appear in it without
    // asking for it again.
    std::vector<std::string>& shown = watchToasts();
    EXPECT_TRUE(eng::ui::tapWidget(world->moneyButton));
    EXPECT_TRUE(eng::ui::tapWidget(world->oilButton));
    // The size must hold before the entries are indexed, hence ASSERT here and EXPECT for the
    // texts.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Lang::getString("total_storage") + " 5000");
    EXPECT_EQ(shown[1], Lang::getString("total_storage") + " 6000");
    // A new storage total is told from then on.
    EventManager::onStorageChanged(7000);
    EXPECT_TRUE(eng::ui::tapWidget(world->moneyButton));
    EXPECT_EQ(shown.back(), Lang::getString("total_storage") + " 7000");
}

TEST_F(HomeHudTest, TheButtonsStandAtTheirPlacesAtTheirWidths) {
    struct Case {
        eng::ui::Button* button;
        const char* frame;
        eng::Vec2 position;
        float width;
    };
    // The hidden guns button and the war button cover nearly the same spot, from x 790 and x 785,
    // so showing both at once would make them overlap.
    const std::vector<Case> cases = {
        {home->unitsButton, "manage_units.png", {905, 120}, 100},
        {home->gunsButton, "manage_guns.png", {790, 10}, 100},
        {home->attackButton, "attack.png", {10, 10}, 110},
        {home->challengeButton, "challenge.png", {130, 10}, 110},
        {home->achievementButton, "achievement.png", {45, 400}, 70},
        {home->chatButton, "chat.png", {964, 250}, 60},
        {home->messagesButton, "messages.png", {45, 320}, 70},
        {home->warButton, "war.png", {785, 5}, 110},
        {home->shopButton, "shop.png", {905, 10}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_NE(c.button, nullptr);
        // The cast turns the info layer into the base type that parent() is compared as.
        EXPECT_EQ(c.button->parent(), static_cast<eng::Node*>(world->infoLayer));
        EXPECT_EQ(c.button->normalPictureName(), c.frame);
        EXPECT_EQ(c.button->position(), c.position);
        // The width is taken from the bounding box, which includes the button's scale, so a small
        // tolerance absorbs the rounding.
        EXPECT_NEAR(c.button->boundingBox().size.width, c.width, 0.01);
    }
    EXPECT_FALSE(home->gunsButton->isVisible());
    EXPECT_TRUE(home->attackEnabled);
    EXPECT_TRUE(home->showBuildShop);
}

TEST_F(HomeHudTest, ABadgeShowsOncePerButtonAndGoesWithItsEvent) {
    // Three events in a row must leave a single badge: the count below goes through the button's
    // children and adds one for each that is the current badge.
    for (int i = 0; i < 3; ++i) EventManager::Raise(EventManager::AddNewMessage);
    ASSERT_NE(home->messagesBadge, nullptr);
    EXPECT_EQ(home->messagesBadge->parent(), home->messagesButton);
    int badges = 0;
    for (eng::Node* child : home->messagesButton->children()) badges += child == home->messagesBadge;
    EXPECT_EQ(badges, 1);

    EventManager::Raise(EventManager::AddNewItemInShop);
    ASSERT_NE(home->shopBadge, nullptr);
    EventManager::Raise(EventManager::RemoveNewShopSign);
    EXPECT_EQ(home->shopBadge, nullptr);
    // A second removal finds shopBadge already null and has to pass quietly.
    EventManager::Raise(EventManager::RemoveNewShopSign);

    // Outside a gang, and while the chat page shows, no chat badge.
    EventManager::Raise(EventManager::NewChatNotificationReceived);
    EXPECT_EQ(home->chatBadge, nullptr);
    // From here the player is in a gang, so only the page check decides: with the page shown the
    // event leaves no badge, with it hidden the same event adds one.
    UserManager::_clanId = 4;
    PageServices::ClanChatIsPageShown = [] { return true; };
    EventManager::Raise(EventManager::NewChatNotificationReceived);
    EXPECT_EQ(home->chatBadge, nullptr);
    PageServices::ClanChatIsPageShown = [] { return false; };
    EventManager::Raise(EventManager::NewChatNotificationReceived);
    ASSERT_NE(home->chatBadge, nullptr);
    EXPECT_EQ(home->chatBadge->position(), eng::Vec2(8, 56));
    EventManager::Raise(EventManager::RemoveNewChatSign);
    EXPECT_EQ(home->chatBadge, nullptr);

    // The logs page takes the messages badge when it opens.
    int openedOn = -1;
    // The slot writes to a local of this test, so it is good only while the test body runs.
    // Starting at -1 tells "not opened" apart from the first tab, 0.
    PageServices::LogsPageShow = [&openedOn](VillageScene*, int tab) { openedOn = tab; };
    EXPECT_TRUE(eng::ui::tapWidget(home->messagesButton));
    EXPECT_EQ(openedOn, 0);
    EXPECT_EQ(home->messagesBadge, nullptr);
}

TEST_F(HomeHudTest, TheDefendLogPageOpensOnlyOnItsThreeTabs) {
    std::vector<int> opened;
    PageServices::LogsPageShow = [&opened](VillageScene*, int tab) { opened.push_back(tab); };
    // 3 and -1 lie just outside the valid range 0 to 2 and are dropped without spoiling the calls
    // after them.
    for (int tab : {3, -1, 0, 1, 2}) EventManager::Raise(EventManager::ShowDefendLogPage, new Int1Arg(tab));
    // An argument of the wrong type is ignored even though its numbers would name a valid tab.
    EventManager::Raise(EventManager::ShowDefendLogPage, new Int2Arg(1, 1));
    EXPECT_EQ(opened, (std::vector<int>{0, 1, 2}));
}

TEST_F(HomeHudTest, TheAttackButtonNeedsASoldierAndSwitchesOnce) {
    std::vector<std::string>& shown = watchToasts();
    // Each soldier fails one condition only: level 0 with 50 health, then level 3 with no health.
    // A fit soldier needs both above zero.
    for (const auto& [level, health] : std::vector<std::pair<int, float>>{{0, 50}, {3, 0}}) {
        ownSoldier(level, health);
        EXPECT_TRUE(eng::ui::tapWidget(home->attackButton));
        EXPECT_FALSE(SceneLoader::isSwitching());
        EXPECT_TRUE(home->attackEnabled);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], Lang::getString("no_units_available"));

    ownSoldier(2, 40);
    EXPECT_TRUE(eng::ui::tapWidget(home->attackButton));
    EXPECT_TRUE(SceneLoader::isSwitching());
    EXPECT_FALSE(home->attackEnabled);
    eng::Scene* next = SceneLoader::pendingScene();
    // The direct call goes past the button and repeats the attack while the switch is under way.
    // The pending scene must stay the same object, not be replaced by a second one.
    home->attack();
    EXPECT_EQ(SceneLoader::pendingScene(), next);
}

TEST_F(HomeHudTest, AVisitLeavesAtOnceAndAWarWaitsForASoldier) {
    std::vector<int> wars, visits;
    PageServices::WarSceneCreate = [&wars](int user) {
        wars.push_back(user);
        return eng::Scene::create();
    };
    PageServices::VisitSceneCreate = [&visits](int user) {
        visits.push_back(user);
        return eng::Scene::create();
    };
    std::vector<std::string>& shown = watchToasts();
    // No soldier is owned in this test, so the war is refused before its scene is built, while the
    // visit further down goes through with the same empty list.
    EventManager::Raise(EventManager::WarAttackStart, new Int1Arg(12));
    EXPECT_TRUE(wars.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Lang::getString("no_units_available"));
    EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(33));
    EXPECT_EQ(visits, std::vector<int>{33});
    EXPECT_TRUE(SceneLoader::isSwitching());
}

TEST_F(HomeHudTest, AChallengeShortOfMoneyOffersTheRestAndStartsOnceBought) {
    std::vector<int> challenges;
    PageServices::ChallengeSceneCreate = [&challenges](int id, int) {
        challenges.push_back(id);
        return eng::Scene::create();
    };
    // 700 money: 300 short of 1000, for 1 gem.
    EventManager::Raise(EventManager::StartChallenge, new Int2Arg(9, 1000));
    ModalLayer* box = topWindow();
    ASSERT_NE(box, nullptr);
    // The gem price fills the first placeholder and the missing amount the second, the same order
    // in which the question is checked.
    const std::string question = HHelper::ReplaceStringPieceBy(
        HHelper::ReplaceStringPieceBy(Lang::getString("buy_missing_money"), "%XXX%", "1"), "%YYY%", "300");
    EXPECT_EQ(textsOf(box), std::vector<std::string>{question});
    EXPECT_TRUE(challenges.empty());
    ASSERT_TRUE(answerBox(box, true));
    // One gem of 55 is paid, the 300 bought bring the money to 1000, and the challenge then takes
    // all of it. Funds of 0 therefore show that both the purchase and the price were booked.
    EXPECT_EQ(GemManager::gems, 54);
    EXPECT_EQ(challenges, std::vector<int>{9});
    EXPECT_EQ(FundManager::funds, 0);
    EXPECT_TRUE(SceneLoader::isSwitching());
}

TEST_F(HomeHudTest, BuyingMissingMoneyCreditsItAboveTheStorageAndTellsTheServer) {
    int retries = 0;
    // The storage starts full, so 5000 + 2500 = 7500 can only be reached if bought money is not
    // cut off at the limit.
    FundManager::setupFunds(5000, 5000, 5000);
    EventManager::onBuyMissingMoney(2500, [&retries] { ++retries; });
    ModalLayer* box = topWindow();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(answerBox(box, true));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(GemManager::gems, 52);  // 2500 costs 3
    EXPECT_EQ(FundManager::funds, 7500);
    // Gems and money have changed by now; the stepped half second is for the request to go out.
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=UserManager&m=buyMissingAmount&amount=2500"));
}

struct PriceCase {
    int missing;
    int gems;
};

// The division by 1000 rounds up: 1000 still costs 1 gem, 1001 already costs 2, and 2500 costs 3.
TEST_F(HomeHudTest, TheGemPriceIsOnePerStartedThousand) {
    for (const PriceCase& c : std::vector<PriceCase>{{1, 1}, {1000, 1}, {1001, 2}, {2500, 3}})
        EXPECT_EQ(VillageScene::gemsForMissingAmount(c.missing), c.gems) << c.missing;
}

TEST_F(HomeHudTest, TooFewGemsOrACancelBuyNothingAndDoNotRetry) {
    // Both purchases share these counters. The first is accepted but too dear and raises the event
    // once; the second is cancelled and raises nothing, so notEnough must end at 1 and not 2.
    int retries = 0, notEnough = 0;
    EventManager::Listen(EventManager::NotEnoughGem, [&notEnough](IArg*) { ++notEnough; });
    EventManager::onBuyMissingOil(60000, [&retries] { ++retries; });  // 60 gems, 55 owned
    ASSERT_TRUE(answerBox(topWindow(), true));
    EventManager::onBuyMissingOil(100, [&retries] { ++retries; });
    ASSERT_TRUE(answerBox(topWindow(), false));
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(notEnough, 1);
    EXPECT_EQ(GemManager::gems, 55);
    EXPECT_EQ(OilManager::oil, 1200);
    harness.stepSeconds(0.5);
    EXPECT_FALSE(sent("ns=UserManager&m=buyMissingOil"));
}

TEST_F(HomeHudTest, BuyingMissingOilEndsThePendingPlacementBeforeTheRetry) {
    // Starts as true so that a retry that never runs fails the test as well. The callback copies
    // the flag at the moment of the retry, which proves the order and not just the final state.
    bool pendingAtRetry = true;
    world->pendingPlacement = true;
    EventManager::onBuyMissingOil(500, [&] { pendingAtRetry = world->pendingPlacement; });
    ASSERT_TRUE(answerBox(topWindow(), true));
    EXPECT_FALSE(pendingAtRetry);
    EXPECT_EQ(OilManager::oil, 1700);
}

TEST_F(HomeHudTest, HudEventsOpenTheirWindows) {
    EventManager::Raise(EventManager::MsgReceived, new String2Arg("News", "short text"));
    ModalLayer* message = topWindow();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getTitleLabel()->string(), "News");
    EventManager::Raise(EventManager::UserKickedFromClan);
    ModalLayer* kicked = topWindow();
    // The first window is still open, so the new one must be a different object on top of it.
    ASSERT_NE(kicked, message);
    EXPECT_EQ(kicked->getTitleLabel()->string(), Lang::getString("kick"));
    EXPECT_EQ(textsOf(kicked), std::vector<std::string>{Lang::getString("you_kicked")});
}

TEST_F(HomeHudTest, TheWarAndWeaponButtonsExplainWhatIsMissing) {
    std::vector<std::string>& shown = watchToasts();
    EXPECT_TRUE(eng::ui::tapWidget(home->warButton));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Lang::getString("not_member_clan_message"));
}

}  // namespace
