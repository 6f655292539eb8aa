/*
 * Checks buildings through their life: picture and health on construction, ground, shadow and grid
 * on attach, scaffold and job bar, build and cancel, menus, placement and road rules. Cases get a
 * building from the fixture's make, or from placed when it has to stand on the grid, act on it and
 * read the effect in its fields, the nodes of worldLayer, the grid or the static managers. Picture
 * frames have to be added before make, as a building without its frame has no sprite. The managers
 * and the event bus are static state that the cases share.
 */
#include "base/Building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/ShaderProgram.h"
#include "engine/Sprite.h"
#include "support/BuildingWorld.h"

namespace {

using buildingtests::addFrame;
using eng::Vec2;

// The body is empty because the class is there to give the suite its name; worldLayer, menu,
// harness, kept, make and placed are all inherited.
class BuildingTest : public buildingtests::BuildingWorld {};

// ---- Construction -------------------------------------------------------------

TEST_F(BuildingTest, TitleAndHealthComeFromTheTableAndAMissingHealthKeeps100) {
    Building* bank = make("bank", 3);
    // The language key is part of the expected title, so the check holds whichever language is
    // set.
    EXPECT_EQ(bank->title, "bank " + Lang::GetLangKey());
    EXPECT_FLOAT_EQ(bank->GetTotalHealth(), 550);
    EXPECT_FLOAT_EQ(bank->GetCurrentHealth(), 550);
    EXPECT_TRUE(bank->blocksTile);

    // Level 9 is not in the table: the defaults stay.
    Building* beyond = make("bank", 9);
    EXPECT_FLOAT_EQ(beyond->GetTotalHealth(), 100);
    EXPECT_FLOAT_EQ(beyond->GetCurrentHealth(), 100);
}

TEST_F(BuildingTest, InitShowsThePictureAndAHiddenUpgradeMarker) {
    // Added before make, since the sprite is taken from this frame. Its width of 200 is the
    // divisor in the scale below.
    addFrame("fountain-1.png", 200, 100);
    Building* fountain = make("fountain", 1, Vec2(5, 6));
    ASSERT_NE(fountain->getSprite(), nullptr);
    EXPECT_EQ(fountain->getSprite()->pictureName(), "fountain-1.png");
    EXPECT_EQ(fountain->getLocation(), Vec2(5, 6));
    EXPECT_EQ(fountain->getSize(), Vec2(2, 2));
    // 2 tiles are 120 units; 120 / 200, and a fountain is drawn at 0.8 of that.
    EXPECT_FLOAT_EQ(fountain->getScale(), 0.48f);
    EXPECT_EQ(fountain->getSprite()->anchor(), Vec2(0.5f, -0.1f));

    ASSERT_NE(fountain->upgradeMarker, nullptr);
    // The marker is hidden by opacity, not by being absent: it already hangs in the world layer
    // and later only has to fade in.
    EXPECT_EQ(fountain->upgradeMarker->opacity(), 0);
    EXPECT_EQ(fountain->upgradeMarker->parent(), worldLayer);
    EXPECT_EQ(fountain->attached.size(), 2u);
}

TEST_F(BuildingTest, AnyOtherTypeIsAThreeByThreeUnknownPicture) {
    // Three tiles of 60 units are 180, exactly the width of this frame, so the expected scale is
    // 1. The fountain's factor of 0.8 must not apply here.
    addFrame(Building::kUnknownPicture, 180, 120);
    Building* home = make("home", 1);
    ASSERT_NE(home->getSprite(), nullptr);
    // The path is written out instead of using the constant, so a changed kUnknownPicture fails
    // here.
    EXPECT_EQ(home->getSprite()->pictureName(), "buildlings/unknown.png");
    EXPECT_EQ(home->getSize(), Vec2(3, 3));
    EXPECT_FLOAT_EQ(home->getScale(), 1.0f);
}

// ---- Attaching: ground and shadow -----------------------------------------------

TEST_F(BuildingTest, GroundPlatesFollowTheType) {
    struct Case {
        const char* type;
        int level;
        const char* ground;  // "" for none
    };
    const Case cases[] = {
        {"bank", 1, "buildings/ground4.png"},
        {"office", 1, "buildings/ground6.png"},
        {"tree1", 1, ""},
        {"tree2", 1, ""},
        {"monument_ww2", 1, ""},
        {"road", 1, ""},
    };
    int x = 2;
    // Steps of 6 keep the footprints apart: the six rows stand at x = 2, 8, 14, 20, 26 and 32. The
    // wrap takes effect only after the last one, so a seventh row would land on the tile of the
    // first bank.
    for (const Case& c : cases) {
        Building* b = make(c.type, c.level, Vec2(static_cast<float>(x), 2));
        x += 6;
        if (x > 36) x = 2;
        ASSERT_TRUE(b->attach(true)) << c.type;
        if (c.ground[0] == '\0') {
            EXPECT_EQ(b->groundSprite, nullptr) << c.type;
        } else {
            // An ASSERT, because the checks after it dereference the pointer.
            ASSERT_NE(b->groundSprite, nullptr) << c.type;
            EXPECT_EQ(b->groundSprite->pictureName(), c.ground) << c.type;
            EXPECT_EQ(b->groundSprite->tag(), 0) << c.type;
            EXPECT_EQ(b->groundSprite->parent(), worldLayer) << c.type;
        }
    }
}

TEST_F(BuildingTest, BanksAndWeaponriesUseAShadowPerTwoLevels) {
    struct Case {
        const char* type;
        int level;
        const char* shadow;
    };
    // The number in the picture is (level + 1) / 2 in whole numbers: levels 1 and 2 give 1, 3 and
    // 4 give 2, 5 gives 3. The gym's picture has no number, whatever its level.
    const Case cases[] = {{"bank", 1, "bank-1-shadow.png"},         {"bank", 2, "bank-1-shadow.png"},
                          {"bank", 3, "bank-2-shadow.png"},         {"bank", 4, "bank-2-shadow.png"},
                          {"weaponry", 5, "weaponry-3-shadow.png"}, {"gym", 3, "gym-shadow.png"}};
    // The shadows have to be known before attach looks for them. Both bank pictures appear in two
    // rows, so addFrame must accept a name it already has.
    for (const Case& c : cases) addFrame(c.shadow);
    float x = 2;
    for (const Case& c : cases) {
        Building* b = make(c.type, c.level, Vec2(x, 20));
        x += 6;
        b->attach(true);
        ASSERT_NE(b->shadowSprite, nullptr) << c.type << " " << c.level;
        EXPECT_EQ(b->shadowSprite->pictureName(), c.shadow);
        EXPECT_EQ(b->shadowSprite->tag(), 0);
    }
}

TEST_F(BuildingTest, AttachPutsTheBuildingOnTheGridAndRedrawsItsScaffold) {
    Building* bank = make("bank", 1, Vec2(10, 12));
    // The field is set directly, not through setUnderConstruction, which would draw the scaffold
    // itself. The one found below can therefore only come from attach.
    bank->underConstruction = true;
    ASSERT_TRUE(bank->attach(false));
    // Opposite corners of the 4 x 4 footprint: from (10, 12) it covers x 10 to 13 and y 12 to 15.
    EXPECT_EQ(world->grid[10][12].size(), 1u);
    EXPECT_EQ(world->grid[13][15].size(), 1u);
    ASSERT_NE(bank->constructionSprite, nullptr);
    EXPECT_EQ(bank->constructionSprite->pictureName(), "buildings/construction4.png");
}

// ---- Construction display --------------------------------------------------------

TEST_F(BuildingTest, TheScaffoldIsDrawnOnceAndHidingNothingIsHarmless) {
    Building* bank = placed("bank", 1, Vec2(10, 12));
    // No scaffold has been drawn yet, so this call must cope with a null constructionSprite.
    bank->hideConstruction();
    EXPECT_EQ(bank->constructionSprite, nullptr);

    // This already draws the scaffold; the showConstruction after it must notice that. The nodes
    // in the world are counted because the pointer alone would not reveal a second, orphaned
    // sprite.
    bank->setUnderConstruction(true);
    bank->showConstruction();
    EXPECT_EQ(countInWorld("buildings/construction4.png"), 1);
    // One above the building's tile id, scaled to the footprint.
    EXPECT_EQ(bank->constructionSprite->localZ(), world->getTileId(bank) + 1);
    // Four tiles of 60 units each.
    EXPECT_FLOAT_EQ(bank->constructionSprite->boundingBox().size.width, 240);

    bank->setUnderConstruction(false);
    EXPECT_EQ(countInWorld("buildings/construction4.png"), 0);
    EXPECT_EQ(bank->constructionSprite, nullptr);
}

TEST_F(BuildingTest, AJobShowsTheScaffoldAndItsBarAboveTheBuilding) {
    addFrame("bank-1-2.png", 200, 160);
    Building* bank = placed("bank", 1, Vec2(10, 12));
    Job* job = new Job(
        1, bank, 100, 30, Job::emptyData(), "test", [] {}, [] {});
    JobManager::addJob(job);
    // Handing over the job is enough to set the flag, draw the scaffold and hang the bar in the
    // world; the case calls none of those steps itself.
    bank->setJob(job);

    EXPECT_EQ(bank->job, job);
    EXPECT_TRUE(bank->underConstruction);
    EXPECT_NE(bank->constructionSprite, nullptr);
    ASSERT_TRUE(job->barNode);
    EXPECT_EQ(job->barNode->parent(), worldLayer);
    EXPECT_EQ(job->barNode->localZ(), Building::kJobBarZ);
    EXPECT_TRUE(job->showsProgress);
    const float spriteHeight = bank->getSprite()->boundingBox().size.height;
    // The bar floats 30 units above the top edge of the sprite, measured with its scaled height,
    // so a taller picture pushes it up.
    EXPECT_FLOAT_EQ(job->barNode->positionY(), bank->getIsoLocation().y + spriteHeight + 30);
    // 200 units wide by the job (the full bar is 160 wide), then 1.5 times that.
    EXPECT_FLOAT_EQ(job->barBackground->scale(), 200.0f / 160 * 1.5f);
    EXPECT_FLOAT_EQ(job->bar->scale(), 200.0f / 160 * 1.5f);

    bank->hideUpgradeBar();
    // Hiding keeps barNode alive and only makes it invisible, so the job can go on while its bar
    // is not shown.
    EXPECT_FALSE(job->showsProgress);
    EXPECT_FALSE(job->barNode->isVisible());

    // Showing the bar again after a drag does not pile up hidden bars.
    bank->showUpgradeBar();
    bank->showUpgradeBar();
    int bars = 0;
    // Bars are recognised by their z order alone, visible or not, so a hidden leftover would be
    // counted as well. One hide and two shows must still end with a single bar.
    for (eng::Node* child : worldLayer->children()) bars += child->localZ() == Building::kJobBarZ ? 1 : 0;
    EXPECT_EQ(bars, 1);
}

// ---- Road activation ---------------------------------------------------------------

TEST_F(BuildingTest, DeactivateGreysTheSpriteAndActivateGivesItsColourBack) {
    // Without this frame there would be no sprite whose program could be read.
    addFrame("bank-1-2.png");
    Building* bank = make("bank", 1);
    bank->deactivate();
    EXPECT_FALSE(bank->active);
    EXPECT_TRUE(eng::NodePrograms::programOf(bank->getSprite())->isGrayscale());
    bank->activate();
    EXPECT_TRUE(bank->active);
    EXPECT_FALSE(eng::NodePrograms::programOf(bank->getSprite())->isGrayscale());
    // The shaders are static and outlive the building. The next case takes a null
    // HHelper::rgbShader as proof that none was made, so they have to be released here.
    HHelper::releaseShaders();
}

TEST_F(BuildingTest, DeactivatingABuildingWithoutSpriteOnlyClearsActive) {
    Building* bank = make("bank", 1);  // no frames: no sprite
    ASSERT_EQ(bank->getSprite(), nullptr);
    bank->deactivate();
    EXPECT_FALSE(bank->active);
    // With no sprite to grey, deactivate must not create the shader at all.
    EXPECT_EQ(HHelper::rgbShader, nullptr);
}

// ---- Build and upgrade hooks ---------------------------------------------------------

TEST_F(BuildingTest, ACompletedBuildIsLevelOneWithItsExperienceAndBothEventsInOrder) {
    // A new building starts at level 0 with id -1, which stands for no server id yet.
    Building* bank = placed("bank", 0, Vec2(10, 12), -1);
    std::vector<std::string> events;
    // Starts at -1 so that a listener that was not called differs from one that was told 0 points.
    int experience = -1;
    // These lambdas hold references to locals of the case, so the events must not be raised on
    // them after it has ended.
    EventManager::Listen(EventManager::BuildingUpgradeComplete, [&](IArg* arg) {
        events.push_back("upgrade");
        EXPECT_EQ(static_cast<IGameObjectArg*>(arg)->obj, bank);
    });
    EventManager::Listen(EventManager::BuildingCreationComplete,
                         [&](IArg*) { events.push_back("creation"); });
    EventManager::onLevelChangeListeners.push_back([&](int points) { experience = points; });
    bank->setUnderConstruction(true);

    // This one call does everything checked below: level 0 becomes 1, the construction flag is
    // cleared, 10 points are reported, and the upgrade event goes out before the creation event.
    bank->onBuildComplete();

    EXPECT_EQ(bank->level, 1);
    EXPECT_FALSE(bank->underConstruction);
    EXPECT_EQ(experience, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"upgrade", "creation"}));
}

TEST_F(BuildingTest, CancellingRefundsHalfTheCostRoundedDown) {
    // Oil starts at 0, so the balance read later is exactly the sum of the refunds.
    OilManager::setupOil(0, 100000, 0);
    // Level 2 costs 2001: half is 1000.
    Building* bank = placed("bank", 1, Vec2(10, 12));
    bank->setUnderConstruction(true);
    bank->onUpgradeCancelled();
    EXPECT_EQ(OilManager::oil, 1000);
    EXPECT_EQ(bank->level, 1);
    EXPECT_FALSE(bank->underConstruction);

    // A cancelled new building: half of level 1's 1001, and off the grid.
    Building* fresh = placed("bank", 0, Vec2(20, 20), -1);
    fresh->setUnderConstruction(true);
    fresh->onBuildCancelled();
    // Each refund is rounded by itself: 1000 + 500 = 1500. Half of the combined cost of 3002 would
    // be 1501.
    EXPECT_EQ(OilManager::oil, 1500);
    EXPECT_TRUE(world->grid[20][20].empty());
    // A cancelled new building has to leave three places: the grid, the world's list and the list
    // by type, where just the first bank remains.
    EXPECT_FALSE(world->buildings.contains(fresh));
    EXPECT_EQ(StructureManager::getBuildingsByType("bank").size(), 1u);
}

TEST_F(BuildingTest, TheUpgradeMarkerShowsOnlyWhenTheNextLevelIsAffordableAndAllowed) {
    Building* office = placed("office", 2, Vec2(2, 2), 1);
    Building* bank = placed("bank", 1, Vec2(20, 20), 2);
    // finalize puts the bank's listeners on the bus. Without it the OilChanged event and the new
    // job below would not reach the marker.
    bank->finalize();
    auto markerAfterFade = [&] {
        // The marker fades, so its opacity is read after 0.6 seconds; read at once it could still
        // be on its way.
        harness.stepSeconds(0.6);
        return bank->upgradeMarker->opacity();
    };

    // One unit short of the price, to pin the limit: 2000 is too little, while exactly 2001 is
    // enough.
    OilManager::setupOil(2000, 5000, 0);  // level 2 costs 2001
    bank->toggleUgradeAvailable();
    EXPECT_EQ(markerAfterFade(), 0);

    OilManager::setupOil(2001, 5000, 0);
    // From here on the marker is not toggled by hand; it has to follow the event.
    EventManager::Raise(EventManager::OilChanged, new Int2Arg(2001, 5000));
    EXPECT_EQ(markerAfterFade(), 255);

    // Any running building job hides it, even one on another building.
    Job* job = new Job(
        1, office, 60, 60, Job::emptyData(), "test", [] {}, [] {});
    JobManager::addJob(job);
    EXPECT_EQ(markerAfterFade(), 0);
}

// ---- Listeners live as long as the building ---------------------------------------------

// Every named listener on the bus, whatever its name: a count of names alone
// would not see a listener left under a name that others still use.
std::size_t namedListenerCount() {
    // Sums the listeners under all names, so the result changes even when the set of names does
    // not.
    std::size_t count = 0;
    for (const auto& [name, listeners] : EventManager::namedEventsLisneters) count += listeners.size();
    return count;
}

TEST_F(BuildingTest, AReleasedBuildingLeavesNoListenerBehind) {
    // Another listener keeps each of the building's event names on the bus.
    int heard = 0;
    for (const std::string* name :
         {&EventManager::OnJobStarted, &EventManager::SetupHomeComplete, &EventManager::OilChanged})
        EventManager::Listen(*name, [&heard](IArg*) { ++heard; });
    // Taken after the three listeners above, so they are part of the base and the difference is
    // the building's own.
    const std::size_t namedBefore = namedListenerCount();
    {
        // kept also holds a handle to whatever make returns. With that one dropped, the end of
        // this block destroys the building.
        eng::RefPtr<Building> gone = make("bank", 1);
        kept.clear();  // the handle above is the last one
        gone->finalize();
        // Only an increase is required, so a building may listen to further named events without
        // breaking the case.
        EXPECT_GT(namedListenerCount(), namedBefore);
        EXPECT_EQ(EventManager::onJobFinishListeners.size(), 1u);
        EXPECT_EQ(EventManager::onFundChangeListeners.size(), 1u);
    }
    EXPECT_EQ(EventManager::onJobFinishListeners.size(), 0u);
    EXPECT_EQ(EventManager::onFundChangeListeners.size(), 0u);
    EXPECT_EQ(namedListenerCount(), namedBefore);
    // The events still reach the listeners that are alive, and only them.
    EventManager::Raise(EventManager::OilChanged, new Int2Arg(1, 2));
    // The fund listeners are a separate list: this call must not raise heard, which stays at 1
    // from the OilChanged event. A listener left by the released building would run here on a dead
    // object.
    EventManager::onFundChange(1, 2);
    EXPECT_EQ(heard, 1);
}

TEST_F(BuildingTest, ReleasingOneBuildingKeepsTheListenersOfAnother) {
    Building* stays = make("bank", 1, Vec2(2, 2), 1);
    stays->finalize();
    {
        eng::RefPtr<Building> gone = make("bank", 1, Vec2(20, 20), 2);
        // Drops just the newest handle; the one for stays remains in kept and keeps that building
        // alive.
        kept.pop_back();
        gone->finalize();
    }
    // The one listener left belongs to stays. A building that cleared the whole list on release
    // would leave 0.
    EXPECT_EQ(EventManager::onJobFinishListeners.size(), 1u);
    EXPECT_EQ(EventManager::namedEventsLisneters[EventManager::OilChanged].size(), 1u);
}

// ---- Menus ---------------------------------------------------------------------------------

std::vector<std::string> buttonNames(eng::Node* menu) {
    // Names come in child order, and the callers compare that order too. A child that is not a
    // sprite button is listed as "?" instead of being skipped, so an extra node cannot go
    // unnoticed.
    std::vector<std::string> names;
    for (eng::Node* child : menu->children()) {
        auto* item = dynamic_cast<eng::MenuItemSprite*>(child);
        auto* sprite = item ? dynamic_cast<eng::Sprite*>(item->normalImage()) : nullptr;
        names.push_back(sprite ? sprite->pictureName() : "?");
    }
    return names;
}

TEST_F(BuildingTest, TheMenuOffersWhatTheStateAllows) {
    using Names = std::vector<std::string>;
    Building* bank = placed("bank", 1, Vec2(10, 12));
    // The states are set directly on the fields, so each menu depends on these values alone and
    // not on side effects of a setter.
    bank->active = true;

    EXPECT_EQ(buttonNames(bank->createMenu(false)), (Names{"info.png", "upgrade.png"}));
    bank->active = false;
    EXPECT_EQ(buttonNames(bank->createMenu(false)), (Names{"info.png"}));
    bank->active = true;
    bank->underConstruction = true;
    EXPECT_EQ(buttonNames(bank->createMenu(false)), (Names{"cancel.png", "info.png", "btn_gem.png"}));
    // With true the menu shrinks to the info button, even during construction, when false gives
    // three.
    EXPECT_EQ(buttonNames(bank->createMenu(true)), (Names{"info.png"}));
    bank->underConstruction = false;
    bank->level = 5;  // the top level
    EXPECT_EQ(buttonNames(bank->createMenu(false)), (Names{"info.png"}));
}

TEST_F(BuildingTest, TheMenuSlidesInCentredAndTheTitleShowsTheLevel) {
    Building* bank = placed("bank", 1, Vec2(10, 12));
    bank->underConstruction = true;  // three buttons
    ASSERT_TRUE(bank->showMenu(menu, false));
    ASSERT_EQ(menu->childCount(), 1u);
    eng::Node* shown = menu->children().front();
    EXPECT_FLOAT_EQ(shown->positionX(), 392);
    EXPECT_FLOAT_EQ(shown->positionY(), 0);
    // The slide takes up to a second, during which y goes from 0 to 100. The menu is in its parent
    // from the start.
    harness.stepSeconds(1.0);
    EXPECT_FLOAT_EQ(shown->positionY(), 100);
    ASSERT_NE(bank->menuTitleNode, nullptr);

    // No time is stepped after this call: the menu has to go at once and menuTitleNode must be
    // reset, so that it does not point to a removed node.
    EXPECT_TRUE(bank->hideMenu(menu));
    EXPECT_EQ(menu->childCount(), 0u);
    EXPECT_EQ(bank->menuTitleNode, nullptr);
}

TEST_F(BuildingTest, RoadsAndPendingBuildingsShowNoMenu) {
    Building* road = placed("road", 1, Vec2(10, 12));
    EXPECT_FALSE(road->showMenu(menu, false));
    Building* bank = placed("bank", 1, Vec2(20, 20));
    bank->pendingMode = true;
    EXPECT_FALSE(bank->showMenu(menu, false));
    // A refused menu must return false and also leave no half-built node behind.
    EXPECT_EQ(menu->childCount(), 0u);
}

TEST_F(BuildingTest, TheHealthRowRepeatsTheValueAtTheTopLevel) {
    using Row = Building::InfoItem;
    Building* fountain = make("fountain", 1);
    ASSERT_EQ(fountain->getInfoItems().size(), 1u);
    // The row holds the health of this level and of the next: 450 at level 1, 500 at level 2. At
    // level 2 there is no next, so 500 stands twice; level 7 has no table entry and so no row.
    EXPECT_EQ(fountain->getInfoItems()[0], Row("health", Lang::getString("health"), 450, 500));
    Building* top = make("fountain", 2);
    EXPECT_EQ(top->getInfoItems()[0], Row("health", Lang::getString("health"), 500, 500));
    Building* beyond = make("fountain", 7);
    EXPECT_TRUE(beyond->getInfoItems().empty());
}

// ---- Placement ------------------------------------------------------------------------------

TEST_F(BuildingTest, FootprintTestsShareEdgesAndLeaveAHalfTileMargin) {
    // Both are 2 x 2, so a covers x and y from 10 up to 12. At x = 12 the other one shares its
    // edge, which counts for collide; at 13 there is a gap.
    Building* a = make("fountain", 1, Vec2(10, 10));
    Building* b = make("fountain", 1, Vec2(12, 10));
    EXPECT_TRUE(a->collide(b, Vec2(12, 10)));
    EXPECT_FALSE(a->collide(b, Vec2(13, 10)));
    EXPECT_TRUE(a->isFilled(Vec2(11, 11)));
    // Here the far edge is excluded: tiles 10 and 11 are filled, 12 is not.
    EXPECT_FALSE(a->isFilled(Vec2(12, 11)));
    // The coordinates are half tiles. The footprint spans 20 to 23, and the outermost half tile on
    // each side is left out, so 21 and 22 collide while 20 and 23 do not.
    EXPECT_FALSE(a->collideAccurate(Vec2(20, 21)));
    EXPECT_TRUE(a->collideAccurate(Vec2(21, 21)));
    EXPECT_TRUE(a->collideAccurate(Vec2(22, 22)));
    EXPECT_FALSE(a->collideAccurate(Vec2(23, 22)));
}

TEST_F(BuildingTest, AMoveWaitsForTheServerIdAndGoesOutOnTheFirstTickAfter) {
    Building* bank = placed("bank", 0, Vec2(10, 12), -1);
    bank->updateLocation();
    EXPECT_TRUE(bank->locationUpdatePending);
    // With id -1 the tick has to hold the move back, because the request names the building by its
    // id.
    bank->tick(0.1f);
    EXPECT_TRUE(Comm::requestQueue.empty());

    // Setting the id sends nothing by itself; the next tick does, and clears the flag so that the
    // move goes out once.
    bank->setId(31);
    bank->tick(0.1f);
    EXPECT_FALSE(bank->locationUpdatePending);
    ASSERT_EQ(Comm::requestQueue.size(), 1u);
    EXPECT_EQ(Comm::requestQueue.front().first,
              "ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=31&x=10&y=12");
}

// Roads at the given tiles around a road dragged to (10, 10).
class RoadFaultTest : public buildingtests::BuildingWorld {
protected:
    // The neighbours stand on the grid, while the dragged road is made at (30, 30), away from
    // them, and only asked about (10, 10). A road covers 2 x 2 tiles, so each of its sides touches
    // two cells.
    bool faultWith(const std::vector<Vec2>& neighbours) {
        for (Vec2 at : neighbours) placed("road", 1, at, 0);
        Building* road = make("road", 1, Vec2(30, 30));
        return road->checkRoadForFault(Vec2(10, 10));
    }
};

TEST_F(RoadFaultTest, ARoadLinedUpWithItsNeighboursPasses) {
    EXPECT_FALSE(faultWith({}));
    // Covers x 10 and 11, y 8 and 9, so row y = 9 meets the full width of the dragged road.
    EXPECT_FALSE(faultWith({Vec2(10, 8)}));  // both cells of side (1)
}

TEST_F(RoadFaultTest, AOneCellContactIsAFaultUnlessAnEarlierSideTouchedTwice) {
    // Shifted by one tile it covers x 11 and 12, and only the cell (11, 9) touches.
    EXPECT_TRUE(faultWith({Vec2(11, 8)}));  // one cell of side (1)
}

TEST_F(RoadFaultTest, AfterATwoCellSideALaterOneCellSidePasses) {
    // The second road covers x 8 and 9 from y = 11 and touches just (9, 11). Alone that would be a
    // fault, but the full contact at y = 9 is found first.
    EXPECT_FALSE(faultWith({Vec2(10, 8), Vec2(8, 11)}));
}

TEST_F(RoadFaultTest, TwoDifferentRoadsOnOneSideAreAFault) {
    // The cells (10, 9) and (11, 9) are both taken, but by different roads: two contacts on a side
    // count as lined up only when they are the same road.
    EXPECT_TRUE(faultWith({Vec2(9, 8), Vec2(11, 8)}));
}

}  // namespace
