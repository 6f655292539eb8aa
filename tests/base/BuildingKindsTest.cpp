// The kinds' looks by level, their menu entries, notice badges, capacity
// announcements and info rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Bank.h"
#include "base/BuildingLinks.h"
#include "base/Cafe.h"
#include "base/FundManager.h"
#include "base/GasStation.h"
#include "base/Gym.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/OilPump.h"
#include "base/OilStorage.h"
#include "base/Unit.h"
#include "base/UserManager.h"
#include "base/Weaponry.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "support/BuildingWorld.h"

namespace {

using buildingtests::addFrame;
using eng::Vec2;
using Names = std::vector<std::string>;

// Fixture that judges a building by the names of the pictures it shows, both for its sprite and
// for its menu buttons, so tests can compare looks and menus as plain strings.
class BuildingKindsTest : public buildingtests::BuildingWorld {
protected:
    // A building without a sprite gives "none", which matches no picture name in the tables and so
    // fails readably instead of crashing.
    std::string picture(Building* b) { return b->getSprite() ? b->getSprite()->pictureName() : "none"; }

    // The pictures the building's animation shows, in order, over that time;
    // none when no animation runs.
    Names animationFrames(Building* b, double seconds) {
        Names seen;
        eng::Sprite* sprite = b->getSprite();
        // The animation is looked up as the action with tag 1. An empty result therefore means a
        // still picture, not an animation that failed to change in time.
        if (!sprite || !sprite->actionByTag(1)) return seen;
        seen.push_back(sprite->pictureName());
        const double end = harness.elapsedSeconds() + seconds;
        // The small margin keeps rounding in the summed frame times from adding one more frame at
        // the end of the window.
        while (harness.elapsedSeconds() < end - 1e-9) {
            harness.stepFrames(1);
            // A picture is noted when it differs from the one before it. A long pause on one frame
            // gives one entry, while a frame that comes round again is listed again.
            if (sprite->pictureName() != seen.back()) seen.push_back(sprite->pictureName());
        }
        return seen;
    }

    // Button pictures in menu order. A child that is no sprite button yields "?" and keeps its
    // place, so a mismatch shows where the odd entry sits.
    Names entries(eng::Node* menu) {
        Names names;
        for (eng::Node* child : menu->children()) {
            auto* item = dynamic_cast<eng::MenuItemSprite*>(child);
            auto* sprite = item ? dynamic_cast<eng::Sprite*>(item->normalImage()) : nullptr;
            names.push_back(sprite ? sprite->pictureName() : "?");
        }
        return names;
    }
};

// ---- Looks --------------------------------------------------------------------------

TEST_F(BuildingKindsTest, EachKindShowsThePictureOfItsLevel) {
    struct Case {
        const char* type;
        int level;
        const char* picture;
        Vec2 footprint;
    };
    // Level 0 does not mean picture 0 for every kind: the circus starts with circus-1.png and the
    // oil pump with oil_pump-1-1.png, the first frame of its first stage.
    const Case cases[] = {
        {"office", 3, "office-3.png", Vec2(6, 6)},
        {"bank", 0, "bank-0.png", Vec2(4, 4)},
        {"oil_storage", 0, "oil_storage-0.png", Vec2(4, 4)},
        {"weapon_storage", 0, "weapon_storage-0.png", Vec2(4, 4)},
        {"weapon_storage", 4, "weapon_storage-4.png", Vec2(4, 4)},
        {"hospital", 2, "hospital-2.png", Vec2(4, 4)},
        {"gym", 0, "gym-0.png", Vec2(4, 4)},
        {"weaponry", 0, "weaponry-0.png", Vec2(5, 5)},
        {"cafe", 3, "cafe-3.png", Vec2(4, 4)},
        {"gasstation", 2, "gasstation-2.png", Vec2(3, 3)},
        {"circus", 0, "circus-1.png", Vec2(3, 3)},
        {"hotel", 1, "hotel-1.png", Vec2(4, 4)},
        {"restaurant", 4, "restaurant-4.png", Vec2(4, 4)},
        {"oil_pump", 0, "oil_pump-1-1.png", Vec2(3, 3)},
    };
    // The frames go in before the first building is made, because a building already has its
    // picture when make returns.
    for (const Case& c : cases) addFrame(c.picture, 240, 200);
    for (const Case& c : cases) {
        // The extra record member goes to every kind so that one call serves the whole table; the
        // other tests here pass it just for gasstation and oil_pump.
        Building* b = make(c.type, c.level, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 0");
        EXPECT_EQ(picture(b), c.picture) << c.type << " " << c.level;
        EXPECT_EQ(b->getSize(), c.footprint) << c.type;
    }
}

TEST_F(BuildingKindsTest, ScalesAndAnchorsFollowTheKindsTable) {
    // A row's scale is the footprint scale times a factor of the kind. The office is 6 tiles wide:
    // 360 / 200 = 1.8, times 0.85 gives 1.53. The hospital's factor and anchor change with its
    // level: 1.44 at level 2, 0.9 at level 3 and 1.2 at level 5.
    struct Case {
        const char* type;
        int level;
        const char* picture;
        float scale;
        Vec2 anchor;
    };
    // Every picture is 200 wide: the footprint scale is int(w x 60) / 200.
    const Case cases[] = {
        {"office", 1, "office-1.png", 360.0f / 200 * 0.85f, Vec2(0.5f, -0.14f)},
        {"bank", 0, "bank-0.png", 240.0f / 200 * 0.8f, Vec2(0.5f, 0.02f)},
        {"oil_storage", 0, "oil_storage-0.png", 240.0f / 200 * 0.55f, Vec2(0.5f, -0.5f)},
        {"weapon_storage", 1, "weapon_storage-1.png", 240.0f / 200, Vec2(0.5f, 0.04f)},
        {"hospital", 2, "hospital-2.png", 240.0f / 200 * 1.2f, Vec2(0.5f, -0.05f)},
        {"hospital", 3, "hospital-3.png", 240.0f / 200 * 0.75f, Vec2(0.5f, -0.3f)},
        {"hospital", 5, "hospital-5.png", 240.0f / 200, Vec2(0.5f, -0.15f)},
        {"gym", 0, "gym-0.png", 240.0f / 200 * 0.7f, Vec2(0.5f, -0.22f)},
        {"weaponry", 0, "weaponry-0.png", 0.6f, Vec2(0.5f, -0.4f)},
        {"cafe", 3, "cafe-3.png", 0.7f, Vec2(0.5f, -0.25f)},
        {"cafe", 5, "cafe-5.png", 0.9f, Vec2(0.5f, -0.15f)},
        {"gasstation", 1, "gasstation-1.png", 180.0f / 200 * 0.9f, Vec2(0.5f, -0.15f)},
        {"circus", 1, "circus-1.png", 180.0f / 200 * 0.85f, Vec2(0.5f, -0.3f)},
        {"hotel", 1, "hotel-1.png", 240.0f / 200 * 0.65f, Vec2(0.45f, -0.2f)},
        {"restaurant", 1, "restaurant-1.png", 240.0f / 200 * 0.65f, Vec2(0.5f, -0.2f)},
        {"oil_pump", 0, "oil_pump-1-1.png", 180.0f / 200 * 0.65f, Vec2(0.5f, -0.25f)},
    };
    // The width of 200 is what the expected scales divide by; another width here would make the
    // footprint rows wrong.
    for (const Case& c : cases) addFrame(c.picture, 200, 160);
    for (const Case& c : cases) {
        Building* b = make(c.type, c.level, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 0");
        ASSERT_NE(b->getSprite(), nullptr) << c.type;
        // The building's own scale and the sprite's are checked apart, since the first is the
        // resting value that the sprite returns to after the pop of a selection.
        EXPECT_FLOAT_EQ(b->getScale(), c.scale) << c.type << " " << c.level;
        EXPECT_FLOAT_EQ(b->getSprite()->scale(), c.scale) << c.type;
        EXPECT_FLOAT_EQ(b->getSprite()->anchor().x, c.anchor.x) << c.type;
        EXPECT_FLOAT_EQ(b->getSprite()->anchor().y, c.anchor.y) << c.type;
    }
}

TEST_F(BuildingKindsTest, AWeaponryAnimatesByStageFromLevelOne) {
    // Frames for stages 1 and 6 are enough: levels 1 and 2 share stage 1, and level 11 below falls
    // into stage 6, two levels to a stage.
    for (int i = 1; i <= 13; ++i) {
        addFrame("weaponry-1-" + std::to_string(i) + ".png");
        addFrame("weaponry-6-" + std::to_string(i) + ".png");
    }
    addFrame("weaponry-0.png");
    Building* zero = make("weaponry", 0);
    // Level 0 has a single still picture, so no animation may run.
    EXPECT_TRUE(animationFrames(zero, 0.5).empty());

    for (int level : {1, 2}) {
        Building* w = make("weaponry", level);
        // 1.25 s is long enough to reach the 13th frame and short enough to stop before the first
        // one returns, which would add a 14th entry.
        const Names frames = animationFrames(w, 1.25);
        ASSERT_EQ(frames.size(), 13u) << level;
        EXPECT_EQ(frames.front(), "weaponry-1-1.png");
        EXPECT_EQ(frames.back(), "weaponry-1-13.png");
        EXPECT_FLOAT_EQ(w->getScale(), 0.6f);
    }
    // Past stage 5 the table has no looks: scale 0, anchor (0, 0).
    Building* beyond = make("weaponry", 11);
    EXPECT_FLOAT_EQ(beyond->getScale(), 0);
    EXPECT_EQ(beyond->getSprite()->anchor(), Vec2(0, 0));
}

TEST_F(BuildingKindsTest, AGymAnimatesTwoFramesWithAPause) {
    addFrame("gym-2-1.png");
    addFrame("gym-2-2.png");
    Building* gym = make("gym", 2);
    EXPECT_EQ(picture(gym), "gym-2-1.png");
    // Two frames of 0.1 s, then 1.6 s on the last one.
    EXPECT_EQ(animationFrames(gym, 1.65), (Names{"gym-2-1.png", "gym-2-2.png"}));
    // This call goes on from where the last one stopped, at 1.65 s. One round lasts 0.1 + 0.1 +
    // 1.6 = 1.8 s, so the window from 1.65 to 1.95 s opens in the pause on the second frame, shows
    // the first from 1.8 s and the second again from 1.9 s.
    EXPECT_EQ(animationFrames(gym, 0.3), (Names{"gym-2-2.png", "gym-2-1.png", "gym-2-2.png"}));
    EXPECT_EQ(gym->frameCount, 2);
    EXPECT_FLOAT_EQ(gym->framePause, 1.6f);
}

TEST_F(BuildingKindsTest, AnOilPumpShowsItsStageAndVariesItsPause) {
    for (int i = 1; i <= 5; ++i) addFrame("oil_pump-2-" + std::to_string(i) + ".png");
    // Level 3 shows stage 2: the oil pump, too, keeps one set of frames for two levels.
    Building* pump = make("oil_pump", 3, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 0");
    // The window closes just under half a second, with each of the five frames seen once.
    const Names frames = animationFrames(pump, 0.49);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames.front(), "oil_pump-2-1.png");
    EXPECT_EQ(frames.back(), "oil_pump-2-5.png");
    std::vector<float> pauses;
    for (int i = 0; i < 8; ++i) {
        // A new pause is drawn whenever the sprite is updated, so eight updates give eight
        // samples, and each must lie between 3 and 4.99 s.
        pump->updateSprite(false);
        pauses.push_back(pump->framePause);
        EXPECT_GE(pump->framePause, 3.0f);
        EXPECT_LE(pump->framePause, 4.99f);
    }
    // One sample that differs from the first is enough; no particular sequence is expected.
    bool varied = false;
    for (float p : pauses) varied = varied || p != pauses.front();
    EXPECT_TRUE(varied);
}

TEST_F(BuildingKindsTest, StoragesShowHowFullThePlayersStoreIs) {
    struct Case {
        int amount;
        int capacity;
        const char* bank;
        const char* oilStorage;
    };
    // The last digit is the fill: 0 below 15 %, 1 from 15 % up to but not including 60 %, 2 from
    // 60 %. Both limits belong to the fuller picture. The middle digit differs by kind: at level 3
    // the bank shows 2 and the oil storage 3.
    const Case cases[] = {
        {600, 1000, "bank-2-2.png", "oil_storage-3-2.png"},  // exactly 60 %
        {599, 1000, "bank-2-1.png", "oil_storage-3-1.png"},
        {150, 1000, "bank-2-1.png", "oil_storage-3-1.png"},  // exactly 15 %
        {149, 1000, "bank-2-0.png", "oil_storage-3-0.png"},  // 14.9 %
        {0, 0, "bank-2-2.png", "oil_storage-3-2.png"},       // no capacity looks full
    };
    for (const Case& c : cases) {
        addFrame(c.bank);
        addFrame(c.oilStorage);
    }
    for (const Case& c : cases) {
        // Funds and oil are set before the buildings are made because the fill is read from the
        // player's totals, not from the building, when the picture is chosen.
        FundManager::setupFunds(c.amount, c.capacity, 0);
        OilManager::setupOil(c.amount, c.capacity, 0);
        EXPECT_EQ(picture(make("bank", 3)), c.bank) << c.amount << "/" << c.capacity;
        EXPECT_EQ(picture(make("oil_storage", 3)), c.oilStorage) << c.amount << "/" << c.capacity;
    }
}

// ---- Menus ----------------------------------------------------------------------------

TEST_F(BuildingKindsTest, KindsAppendTheirEntriesAsTheStateAllows) {
    // A gang and no coffeeshop are the state in which the office's gang entry and the cafe's own
    // entry are both offered.
    UserManager::hasClan = true;
    UserManager::_cafeId = 0;
    struct Case {
        const char* type;
        bool underConstruction;
        Names expected;
    };
    // Under construction, cancel comes first and the gem button takes the place of upgrade. The
    // office keeps its gang entry and the gym its unit entry meanwhile, while weaponry, cafe and
    // hospital lose their own entry.
    const Case cases[] = {
        {"office", false, {"info.png", "upgrade.png", "hire.png", "icons3/clan.png"}},
        {"office", true, {"cancel.png", "info.png", "btn_gem.png", "icons3/clan.png"}},
        {"gym", false, {"info.png", "upgrade.png", "manage_units.png"}},
        {"gym", true, {"cancel.png", "info.png", "btn_gem.png", "manage_units.png"}},
        {"weaponry", false, {"info.png", "upgrade.png", "build_weapon.png"}},
        {"weaponry", true, {"cancel.png", "info.png", "btn_gem.png"}},
        {"cafe", false, {"info.png", "upgrade.png", "build_weapon.png"}},
        {"cafe", true, {"cancel.png", "info.png", "btn_gem.png"}},
        {"hospital", false, {"info.png", "upgrade.png", "heal.png"}},
        {"hospital", true, {"cancel.png", "info.png", "btn_gem.png"}},
        {"gasstation", false, {"info.png", "upgrade.png"}},
    };
    for (const Case& c : cases) {
        Building* b = placed(c.type, 1, Vec2(10, 12));
        // No road touches these buildings, so the test sets active itself; underConstruction is
        // likewise set without a job behind it.
        b->active = true;
        b->underConstruction = c.underConstruction;
        EXPECT_EQ(entries(b->createMenu(false)), c.expected) << c.type << " " << c.underConstruction;
        // With true, the menu shrinks to the info button whatever the building is doing.
        EXPECT_EQ(entries(b->createMenu(true)), Names{"info.png"}) << c.type;
        // Taken off the map so that the next kind can stand on the same tiles.
        world->remove(b);
    }
}

TEST_F(BuildingKindsTest, TheOfficesGangEntryNeedsAGangAndTheCafesEntryNoCoffeeshop) {
    UserManager::hasClan = false;
    // Any id but 0 stands for an existing coffeeshop; here the cafe's entry has to go.
    UserManager::_cafeId = 4;
    Building* office = placed("office", 1, Vec2(2, 2));
    office->active = true;
    EXPECT_EQ(entries(office->createMenu(false)), (Names{"info.png", "upgrade.png", "hire.png"}));
    Building* cafe = placed("cafe", 1, Vec2(20, 20));
    cafe->active = true;
    EXPECT_EQ(entries(cafe->createMenu(false)), (Names{"info.png", "upgrade.png"}));
}

TEST_F(BuildingKindsTest, MenuEntriesOpenTheirPagesAndRaiseTheirHooks) {
    // Three kinds open their page through a BuildingLinks hook and two raise an event, so the
    // vector and the counters together cover the five taps.
    std::vector<std::string> opened;
    BuildingLinks::hire = [&](Building*) { opened.push_back("hire"); };
    BuildingLinks::buildWeapon = [&](Building*) { opened.push_back("weapons"); };
    BuildingLinks::healingMenu = [&](Building*) { opened.push_back("healing"); };
    int selectOffice = 0, openUnitManager = 0, newCafePage = 0;
    EventManager::Listen(EventManager::SelectOffice, [&](IArg* arg) {
        ++selectOffice;
        EXPECT_NE(static_cast<NodeNameArg*>(arg)->node, nullptr);
    });
    EventManager::Listen(EventManager::OpenUnitManager, [&](IArg*) { ++openUnitManager; });
    EventManager::Listen(EventManager::OpenNewCafeCreationPage, [&](IArg*) { ++newCafePage; });

    // The kind's own entry comes after the common ones, so it is the last child. For the office
    // this holds while the player has no gang, since the gang entry would follow hire.
    auto tapLast = [](eng::Node* menu) { static_cast<eng::MenuItem*>(menu->children().back())->activate(); };
    tapLast(placed("office", 1, Vec2(2, 2))->createMenu(false));
    tapLast(placed("weaponry", 1, Vec2(10, 2))->createMenu(false));
    tapLast(placed("hospital", 1, Vec2(20, 2))->createMenu(false));
    tapLast(placed("gym", 1, Vec2(30, 2))->createMenu(false));
    tapLast(placed("cafe", 1, Vec2(2, 20))->createMenu(false));

    EXPECT_EQ(opened, (std::vector<std::string>{"hire", "weapons", "healing"}));
    EXPECT_EQ(selectOffice, 1);
    EXPECT_EQ(openUnitManager, 1);
    EXPECT_EQ(newCafePage, 1);
    // The hook was raised once: its listeners are gone.
    EXPECT_EQ(EventManager::namedEventsLisneters.count(EventManager::SelectOffice), 0u);
}

TEST_F(BuildingKindsTest, AHospitalWithQueuedUnitsOffersNoCancelOrGem) {
    auto* hospital = dynamic_cast<Hospital*>(placed("hospital", 1, Vec2(10, 12)));
    ASSERT_NE(hospital, nullptr);
    // The new unit starts with a reference of its own and the RefPtr adds one. Releasing the first
    // leaves wounded as the owner, so the unit goes when the test ends.
    eng::RefPtr<Unit> wounded(new Unit(world, 99, "male", "", 1, Vec2(30, 30)));
    wounded->release();
    hospital->queue.push_back(wounded.get());
    hospital->underConstruction = true;
    // Healing also sets underConstruction, but there is no build to cancel or to finish with a
    // gem, so neither button nor the upgrade is offered.
    hospital->healing = true;
    EXPECT_EQ(entries(hospital->createMenu(false)), (Names{"info.png", "heal.png"}));
    // The queue and the healing flag stay as they are; clearing underConstruction alone brings the
    // upgrade entry back.
    hospital->underConstruction = false;
    EXPECT_EQ(entries(hospital->createMenu(false)), (Names{"info.png", "upgrade.png", "heal.png"}));
}

// ---- Notice badges ------------------------------------------------------------------------

TEST_F(BuildingKindsTest, ABadgeMovesWithItsBuildingAndSitsAboveIt) {
    auto* cafe = dynamic_cast<Cafe*>(placed("cafe", 5, Vec2(10, 12)));
    cafe->CheckAndShowNewItem();
    ASSERT_TRUE(cafe->badge.shown());
    eng::Node* holder = cafe->badge.holder();
    // The holder hangs in the world layer and not under the building, so it does not move along by
    // itself; setLocation has to carry it, as checked below.
    EXPECT_EQ(holder->parent(), worldLayer);
    // 44 for each of the 4 tiles of the footprint is 176, and the 30 extra make 206.
    EXPECT_FLOAT_EQ(cafe->badge.item()->positionY(), 44 * 4 + 30);  // above level 3: 30 higher
    EXPECT_FLOAT_EQ(cafe->badge.item()->boundingBox().size.width, 140);

    cafe->setLocation(Vec2(20, 20));
    EXPECT_EQ(holder->position(), cafe->getIsoLocation());
}

TEST_F(BuildingKindsTest, TheCafeBadgeGoesForGoodWithItsListenersOnceThereIsACoffeeshop) {
    auto* cafe = dynamic_cast<Cafe*>(placed("cafe", 1, Vec2(10, 12)));
    int otherListenerRuns = 0;
    // This listener belongs to the test, not to the cafe, and shows that the cafe takes away just
    // its own.
    EventManager::Listen(EventManager::myCafeWasBuilt, [&](IArg*) { ++otherListenerRuns; });

    EventManager::Raise(EventManager::SetupHomeComplete);
    ASSERT_TRUE(cafe->badge.shown());

    // Setting the id raises myCafeWasBuilt, the first of the two runs counted below; the second
    // comes from the Raise further down.
    UserManager::SetMyCafeId(9);
    EXPECT_TRUE(cafe->badge.shown());  // fading out
    // 0.6 s is enough for the fade to end, and the badge counts as shown until then.
    harness.stepSeconds(0.6);
    EXPECT_FALSE(cafe->badge.shown());
    // The event's whole entry is gone, not just empty, because the cafe was the one listener it
    // had here.
    EXPECT_EQ(EventManager::namedEventsLisneters.count(EventManager::OnJobStarted), 0u);
    // Others' listeners of the same events stay.
    EventManager::Raise(EventManager::myCafeWasBuilt);
    EXPECT_EQ(otherListenerRuns, 2);

    // With a coffeeshop, opening one does nothing.
    EXPECT_FALSE(cafe->openCoffeeshop());
}

TEST_F(BuildingKindsTest, AReleasedKindDropsItsBadgeListeners) {
    // The world listens too (it rebuilds its path map on BuildingDestroyed).
    const auto before = EventManager::namedEventsLisneters;
    {
        eng::RefPtr<Building> office = make("office", 1);
        // make left a reference in kept. Clearing it makes the RefPtr the last holder, so the
        // office is destroyed at the closing brace.
        kept.clear();
        EXPECT_EQ(EventManager::onJobFinishListeners.size(), 1u);
    }
    EXPECT_EQ(EventManager::onJobFinishListeners.size(), 0u);
    EXPECT_EQ(EventManager::namedEventsLisneters.size(), before.size());
    EXPECT_EQ(EventManager::namedEventsLisneters.count(EventManager::JoinClan), 0u);
    // Raising the office's events reaches nothing that is gone.
    EventManager::Raise(EventManager::JoinClan);
    EventManager::Raise(EventManager::SetupHomeComplete);
}

// ---- Capacity and info rows -------------------------------------------------------------

TEST_F(BuildingKindsTest, UpgradedStoresAnnounceTheCapacityTheyGained) {
    // The test table's capacities do not change with the level; give the bank
    // and the oil storage levels that do.
    rapidjson::Document& table = StructureManager::getStructuresInfo();
    auto& alloc = table.GetAllocator();
    // Level 1 keeps its 5000, so the bank gains 3000. The oil storage likewise goes from 3000 to
    // 4500 and gains 1500.
    table["bank"]["upgrades"]["2"]["fundStorage"].SetInt(8000);
    table["oil_storage"]["upgrades"]["2"]["oilStorage"].SetInt(4500);
    (void)alloc;

    FundManager::setupFunds(100, 20000, 0);
    OilManager::setupOil(300, 9000, 0);
    int announcedMoney = -1;
    EventManager::onStorageChangeListeners.push_back([&](int capacity) { announcedMoney = capacity; });
    int announcedOil = -1, oilNow = -1;
    // The oil event carries two numbers, the oil held now and then the new capacity, whereas the
    // money listener gets the capacity alone.
    EventManager::Listen(EventManager::OilStorageChanged, [&](IArg* arg) {
        oilNow = static_cast<Int2Arg*>(arg)->value1;
        announcedOil = static_cast<Int2Arg*>(arg)->value2;
    });

    // The gain is added to the player's total capacity instead of replacing it: 20000 + 3000 =
    // 23000. The amount of money plays no part.
    placed("bank", 1, Vec2(2, 2))->onUpgradeComplete();
    EXPECT_EQ(announcedMoney, 20000 + 3000);
    placed("oil_storage", 1, Vec2(20, 2))->onUpgradeComplete();
    EXPECT_EQ(oilNow, 300);
    EXPECT_EQ(announcedOil, 9000 + 1500);
}

TEST_F(BuildingKindsTest, AServerTableWithoutALevelsCapacityFallsBackToThePackagedOne) {
    // The server's table lost level 2 of the bank and level 3's oil storage
    // member: the packaged table's values serve (logged), never 0.
    rapidjson::Document& table = StructureManager::getStructuresInfo();
    table["bank"]["upgrades"].RemoveMember("2");
    table["oil_storage"]["upgrades"]["3"].RemoveMember("oilStorage");
    rapidjson::Document packaged;
    const eng::FileUtils::TextResult file = eng::FileUtils::readText(StructureManager::kPackagedTableFile);
    ASSERT_TRUE(file.found);
    packaged.Parse(file.text.c_str());
    // The expected values are read from the packaged file itself, so the test keeps working when
    // the numbers in that file change.
    const int packagedBank2 = packaged["bank"]["upgrades"]["2"]["fundStorage"].GetInt();
    const int packagedOil3 = packaged["oil_storage"]["upgrades"]["3"]["oilStorage"].GetInt();
    // With a packaged value of 0, a lookup that wrongly gave 0 would pass unnoticed.
    ASSERT_GT(packagedBank2, 0);

    auto* bank = static_cast<Bank*>(make("bank", 2));
    EXPECT_EQ(bank->getFundStorage(), packagedBank2);
    auto* oil = static_cast<OilStorage*>(make("oil_storage", 3, Vec2(20, 2), 8));
    EXPECT_EQ(oil->getOilStorage(), packagedOil3);

    // The upgrade to the lost level announces the real gain.
    FundManager::setupFunds(0, 10000, 0);
    int announced = -1;
    EventManager::onStorageChangeListeners.push_back([&](int capacity) { announced = capacity; });
    placed("bank", 1, Vec2(2, 2), 9)->onUpgradeComplete();
    // The bank's level 1 capacity of 5000 is still in the table and is taken off. A packaged level
    // 2 value of 8000, say, would announce 10000 + 8000 - 5000 = 13000.
    EXPECT_EQ(announced, 10000 + packagedBank2 - 5000);
}

TEST_F(BuildingKindsTest, InfoRowsOfTheKinds) {
    using Row = Building::InfoItem;
    const std::string health = Lang::getString("health");
    const std::string storage = Lang::getString("storage");

    auto office = make("office", 5)->getInfoItems();
    ASSERT_EQ(office.size(), 2u);
    EXPECT_EQ(office[0], Row("health", health, 650, 650));
    // The office's storage row ends in 0, while the bank's row below repeats its 5000; both
    // numbers are part of the comparison.
    EXPECT_EQ(office[1], Row("fundStorage", storage, 1000, 0));

    auto bank = make("bank", 2)->getInfoItems();
    EXPECT_EQ(bank[1], Row("fundStorage", storage, 5000, 5000));

    auto station =
        make("gasstation", 1, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 0")->getInfoItems();
    // The size is asserted before rows 1 and 2 are read, since an index past the end would be
    // undefined behaviour.
    ASSERT_EQ(station.size(), 3u);
    EXPECT_EQ(station[1], Row("moneyRate", Lang::getString("money_rate"), 1800, 1800));
    EXPECT_EQ(station[2], Row("moneyLimit", Lang::getString("money_capacity"), 600, 600));

    auto cafe = make("cafe", 5)->getInfoItems();
    // The cafe has a capacity row and no health row. At level 9 there is no row at all, rather
    // than one filled with zeros.
    EXPECT_EQ(cafe, (Building::InfoItems{Row("capacity", Lang::getString("capacity"), 20, 20)}));
    EXPECT_TRUE(make("cafe", 9)->getInfoItems().empty());
}

}  // namespace
