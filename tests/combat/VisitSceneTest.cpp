// The visit: another player's base shown read-only, and the way home.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/StructureManager.h"
#include "combat/BattleTextures.h"
#include "combat/IDefense.h"
#include "combat/support/BattleScenes.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/InputDispatcher.h"
#include "engine/MissingAssets.h"
#include "engine/TextureCache.h"

namespace {

// Opens another player's base through the event that starts a visit, with the server's answers
// scripted, and checks that looking changes nothing. Most cases wait in openVisit until the scene
// has loaded and then inspect the world, the texture lists or the requests sent. The last ones
// cover the ways out: the home button, the back key, a refused setup and a lost connection.
class VisitSceneTest : public combattests::BattleScenes {
protected:
    // Returns null when the visit did not load in time, so callers must assert on the result
    // before using it.
    VisitScene* openVisit(int userId) {
        EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(userId));
        // The scene is looked up afresh on each step because it does not exist yet when waiting
        // begins; a pointer taken beforehand would stay null.
        harness.stepUntil([] { return shown<VisitScene>() && shown<VisitScene>()->loaded; }, 10);
        VisitScene* visit = shown<VisitScene>();
        // An EXPECT, because the framework's fatal assertions can be used only in functions that
        // return void.
        EXPECT_TRUE(visit && visit->loaded) << "the visit did not load";
        return visit && visit->loaded ? visit : nullptr;
    }
};

TEST_F(VisitSceneTest, ShowsTheBaseWithNothingActingAndNoArmy) {
    VisitScene* visit = openVisit(7);
    ASSERT_NE(visit, nullptr);
    EXPECT_TRUE(sent("ns=UserManager&m=setupHomeForVisit&id=7"));
    EXPECT_EQ(VisitScene::sMapUserId, 7);
    EXPECT_FALSE(Comm::doPing);
    EXPECT_EQ(visit->loadingProgress, 100);
    ASSERT_EQ(visit->world->buildings.size(), 3u);
    for (Building* building : visit->world->buildings) {
        // Buildings of a visited base carry the construction flag, which keeps them from acting.
        EXPECT_TRUE(building->underConstruction) << building->type;
        EXPECT_EQ(building->GetTeamId(), 1);
    }
    EXPECT_EQ(visit->world->bridges.size(), 42u);
    EXPECT_EQ(visit->built.citizens.size(), 30u);
    EXPECT_TRUE(visit->built.soldiers.empty());
    EXPECT_TRUE(UnitManager::units.empty());
    EXPECT_EQ(FundManager::funds, 800);
    // A while later the ping is still off and no request went out.
    const std::size_t before = transport->requestCount();
    // Half a minute of running gives a ping or a timed request the chance to show up; the count
    // taken before must still hold.
    harness.stepSeconds(30);
    EXPECT_FALSE(Comm::doPing);
    EXPECT_EQ(transport->requestCount(), before);
}

TEST_F(VisitSceneTest, LoadingWarmsTheCacheWithTheKnownPicturesOnly) {
    VisitScene* visit = openVisit(7);
    ASSERT_NE(visit, nullptr);
    // An empty queue means that loading worked through its whole list, including names for which
    // there is no file.
    EXPECT_TRUE(visit->pendingTextures.empty());
    for (const char* picture :
         {"buildings/ground2.png", "buildings/ground6.png", "modal/frame.png", "bars/moneyFull.png"})
        EXPECT_NE(eng::TextureCache::find(picture), nullptr) << picture;
    // The per-type files this build does not ship are a warm-up only: they
    // are skipped, never reported as missing pictures.
    for (const std::string& name : eng::MissingAssets::names())
        EXPECT_NE(name.rfind("buildings/", 0), 0u) << name;
}

// The short list holds what the current base needs, the full one also the other levels and the
// frames of the defenses. Office pictures 0 to 5 exist but 6 does not, and weaponry frames stop at
// 13. These edges catch a loop that runs one step too far or too short.
TEST_F(VisitSceneTest, TheFullListHasEveryLevelAndTheDefensesFrameByFrame) {
    std::vector<std::string> current;
    std::vector<std::string> all;
    BattleTextures::queueCurrent(current);
    BattleTextures::queueAll(all);
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    struct Case {
        const char* path;
        bool inCurrent;
        bool inAll;
    };
    for (const Case& c : std::vector<Case>{{"buildings/office/icon.png", true, true},
                                           {"buildings/office/0.png", true, true},
                                           {"buildings/office/5.png", false, true},
                                           {"buildings/office/6.png", false, false},
                                           {"buildings/canon/5/15.png", false, true},
                                           {"buildings/canon/1.png", false, false},
                                           {"buildings/turret/1/0.png", false, true},
                                           {"buildings/weaponry/3/13.png", false, true},
                                           {"buildings/weaponry/3/14.png", false, false},
                                           {"menu/button_pressed.png", true, true}}) {
        EXPECT_EQ(has(current, c.path), c.inCurrent) << c.path;
        EXPECT_EQ(has(all, c.path), c.inAll) << c.path;
    }
    // The last entry shows that each list was filled to its end, after the parts that differ.
    EXPECT_EQ(current.back(), "bars/moneyFull.png");
    EXPECT_EQ(all.back(), "bars/moneyFull.png");
    BattleTextures::load(all);
    // Loading takes the names out of the list it is given, so a caller that needs them afterwards
    // must keep a copy.
    EXPECT_TRUE(all.empty());
}

TEST_F(VisitSceneTest, ADragMovesNothingAndSendsNoMove) {
    VisitScene* visit = openVisit(7);
    ASSERT_NE(visit, nullptr);
    harness.stepSeconds(2);
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    const eng::Vec2 from = office->getLocation();
    eng::InputDispatcher& input = eng::InputDispatcher::instance();
    // Tapped, it is selected (read-only); then dragged three tiles.
    input.tap(3, screenPointOf(visit, from + eng::Vec2(1, 1)));
    // The office must really be selected, or the drag below would prove nothing about moving a
    // selected building.
    ASSERT_EQ(visit->world->selectedObject, office);
    input.touchDown(4, screenPointOf(visit, from + eng::Vec2(1, 1)));
    // Moves one tile at a time, from one tile inside the corner to four, so the drag covers three
    // tiles in x and none in y.
    for (int i = 1; i <= 3; ++i) input.touchMove(4, screenPointOf(visit, from + eng::Vec2(1.0f + i, 1)));
    input.touchUp(4, screenPointOf(visit, from + eng::Vec2(4, 1)));
    harness.stepSeconds(1);
    EXPECT_EQ(office->getLocation(), from);
    EXPECT_FALSE(sent("ns=StructureManager&m=execCommandOnStructure&op=changeLocation"));
    // Even asked directly, another player's building sends no move.
    office->updateLocation();
    harness.stepSeconds(1);
    EXPECT_FALSE(sent("ns=StructureManager&m=execCommandOnStructure&op=changeLocation"));
}

TEST_F(VisitSceneTest, TheHomeButtonLeadsHomeAndTheBackKeyAsksFirst) {
    VisitScene* visit = openVisit(7);
    ASSERT_NE(visit, nullptr);
    visit->onKeyReleased(eng::KeyCode::Back);
    ModalLayer* question = nullptr;
    // Goes through the popups without stopping at the first, so the window added last, the
    // question just opened, is the one kept.
    for (eng::Node* child : visit->world->popupLayer->children())
        if (auto* window = dynamic_cast<ModalLayer*>(child)) question = window;
    ASSERT_NE(question, nullptr);
    // Declining keeps the visit.
    ASSERT_TRUE(answerBox(question, false));
    EXPECT_FALSE(eng::Director::instance().hasEnded());
    EXPECT_EQ(shown<VisitScene>(), visit);
    ASSERT_TRUE(eng::ui::tapWidget(visit->homeButton));
    // Leaving one scene for another must not detach the action manager, or actions in the next
    // scene would stand still.
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
    EXPECT_TRUE(backHome());
    // Home may not have its buildings yet at this point, so an empty list is accepted; what must
    // not remain is a building of the visited base, which has team 1.
    EXPECT_TRUE(StructureManager::buildings.empty() || StructureManager::buildings.front()->GetTeamId() != 1);
}

TEST_F(VisitSceneTest, AnUnknownPlayerShowsTheErrorInsteadOfLoadingForEver) {
    transport->clearRules();
    // The refusal arrives with status 200 and shows only in the body. This rule goes in ahead of
    // the general one for bodies that begin with "ns=", which a setup request fits as well.
    transport->whenBodyStartsWith(kSetupVisit,
                                  eng::HttpScriptedTransport::Answer::deliver(200, R"({"success": false})"));
    transport->whenBodyStartsWith("ns=",
                                  eng::HttpScriptedTransport::Answer::deliver(200, R"({"success": true})"));
    // Raised directly instead of through openVisit, which waits for a loaded scene and would
    // report a failure here.
    EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(999));
    ASSERT_TRUE(
        harness.stepUntil([] { return shown<VisitScene>() && shown<VisitScene>()->setupFailed; }, 10));
    EXPECT_FALSE(shown<VisitScene>()->loaded);
}

TEST_F(VisitSceneTest, AFailedConnectionLeavesForTheErrorScene) {
    VisitScene* visit = openVisit(7);
    ASSERT_NE(visit, nullptr);
    EventManager::Raise(EventManager::ConnectionFailed);
    // Checked without a step in between, so the change to the error scene has to begin while the
    // event is being handled.
    EXPECT_NE(errorSceneUnderWay(), nullptr);
    EXPECT_TRUE(eng::Director::instance().scheduler().isActionManagerAttached());
}

}  // namespace
