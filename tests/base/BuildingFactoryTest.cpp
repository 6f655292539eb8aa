/*
 * Checks how the factory turns a JSON record into a building: which class a type name gives, what
 * is read from the record and what happens when parts of it are missing or wrong. Most tests go
 * through the fixture's make, which takes type, level, tile, id and extra JSON members; malformed
 * records go to the factory directly. Registered kinds are shared by the whole program, so a test
 * that adds one must reset them. Log captures show whether a problem was reported as well as
 * survived.
 */
#include "base/BuildingFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Bank.h"
#include "base/Bridge.h"
#include "base/Cafe.h"
#include "base/Circus.h"
#include "base/GasStation.h"
#include "base/Gym.h"
#include "base/Hospital.h"
#include "base/Hotel.h"
#include "base/IGround.h"
#include "base/Office.h"
#include "base/OilPump.h"
#include "base/OilStorage.h"
#include "base/Restaurant.h"
#include "base/Road.h"
#include "base/WeaponStorage.h"
#include "base/Weaponry.h"
#include "engine/Log.h"
#include "support/BuildingWorld.h"

namespace {

using eng::Vec2;

class BuildingFactoryTest : public buildingtests::BuildingWorld {};

// Also true for a class derived from Kind, and false for null. Plain buildings are therefore
// compared by typeid in the table below, since is<Building> would accept every type.
template <class Kind>
bool is(Building* b) {
    return dynamic_cast<Kind*>(b) != nullptr;
}

TEST_F(BuildingFactoryTest, EveryTypeNameGivesItsClassAndFootprint) {
    struct Case {
        const char* type;
        std::function<bool(Building*)> isKind;
        Vec2 footprint;
        const char* typeText;
    };
    // The expected text differs from the type name only in the last three rows, where an
    // unrecognised name becomes "unknown" with a 3 by 3 footprint.
    const Case cases[] = {
        {"office", is<Office>, Vec2(6, 6), "office"},
        {"bank", is<Bank>, Vec2(4, 4), "bank"},
        {"oil_storage", is<OilStorage>, Vec2(4, 4), "oil_storage"},
        {"weapon_storage", is<WeaponStorage>, Vec2(4, 4), "weapon_storage"},
        {"hospital", is<Hospital>, Vec2(4, 4), "hospital"},
        {"gym", is<Gym>, Vec2(4, 4), "gym"},
        {"weaponry", is<Weaponry>, Vec2(5, 5), "weaponry"},
        {"cafe", is<Cafe>, Vec2(4, 4), "cafe"},
        {"gasstation", is<GasStation>, Vec2(3, 3), "gasstation"},
        {"circus", is<Circus>, Vec2(3, 3), "circus"},
        {"hotel", is<Hotel>, Vec2(4, 4), "hotel"},
        {"restaurant", is<Restaurant>, Vec2(4, 4), "restaurant"},
        {"oil_pump", is<OilPump>, Vec2(3, 3), "oil_pump"},
        {"road", is<Road>, Vec2(2, 2), "road"},
        {"bridge", is<Bridge>, Vec2(1, 1), "bridge"},
        {"home", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(3, 3), "home"},
        {"fountain", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(2, 2), "fountain"},
        {"monument_ww2", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(3, 2),
         "monument_ww2"},
        {"tree1", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(2, 2), "tree1"},
        {"tree2", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(2, 2), "tree2"},
        // Exact and case-sensitive: anything else is a plain unknown building.
        {"Bank", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(3, 3), "unknown"},
        {"castle", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(3, 3), "unknown"},
        {"", [](Building* b) { return typeid(*b) == typeid(Building); }, Vec2(3, 3), "unknown"},
    };
    for (const Case& c : cases) {
        // The extra text begins with a comma because it continues the record's members. Every type
        // gets it, so the small businesses find the seconds they need; 0 means nothing has been
        // produced.
        Building* b = make(c.type, 1, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 0");
        // Stops the test on null, because the typeid checks dereference the building.
        ASSERT_NE(b, nullptr) << c.type;
        EXPECT_TRUE(c.isKind(b)) << c.type;
        EXPECT_EQ(b->getSize(), c.footprint) << c.type;
        EXPECT_EQ(b->type, c.typeText) << c.type;
        EXPECT_EQ(b->getBuildingType(), c.typeText) << c.type;
    }
}

TEST_F(BuildingFactoryTest, TheRecordGivesIdLevelAndTile) {
    // Id, level and both coordinates all differ, so a mix-up of two members, or of x and y, would
    // show.
    Building* bank = make("bank", 3, Vec2(10, 12), 7);
    EXPECT_TRUE(is<Bank>(bank));
    EXPECT_EQ(bank->getId(), 7);
    EXPECT_EQ(bank->level, 3);
    EXPECT_EQ(bank->getLocation(), Vec2(10, 12));
    EXPECT_EQ(bank->getSize(), Vec2(4, 4));
    EXPECT_EQ(bank->sceneManager, world);
    // Made, not placed.
    EXPECT_TRUE(world->grid[10][12].empty());
}

TEST_F(BuildingFactoryTest, GroundPiecesAndBlockingFollowTheKind) {
    struct Case {
        const char* type;
        bool ground;
        bool blocks;
    };
    const Case cases[] = {
        {"road", true, true}, {"bridge", true, false}, {"bank", false, true}, {"office", false, true}};
    for (const Case& c : cases) {
        Building* b = make(c.type, 1);
        // Being a ground piece can be asked in two ways, by the interface and by isGround, and
        // both must agree. The bridge is the row that is ground without blocking its tile.
        EXPECT_EQ(dynamic_cast<IGround*>(b) != nullptr, c.ground) << c.type;
        EXPECT_EQ(b->isGround(), c.ground) << c.type;
        EXPECT_EQ(b->blocksTile, c.blocks) << c.type;
    }
}

TEST_F(BuildingFactoryTest, SmallBusinessesStartWithWhatWasProducedSinceTheLastCollection) {
    auto* station = dynamic_cast<GasStation*>(
        make("gasstation", 1, Vec2(10, 12), 7, ", \"last_fund_release_date_diff\": 100"));
    ASSERT_NE(station, nullptr);
    EXPECT_FLOAT_EQ(station->moneyRate, 0.5f);
    // 100 seconds at 0.5 per second.
    EXPECT_FLOAT_EQ(station->stored, 50);
    EXPECT_EQ(station->resource, "fund");
    // Capped at the limit.
    auto* pump = dynamic_cast<OilPump*>(
        make("oil_pump", 1, Vec2(10, 12), 8, ", \"last_fund_release_date_diff\": 100000"));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->resource, "oil");
    // The limit holds the store at 300 however long ago the last collection was.
    EXPECT_FLOAT_EQ(pump->stored, 300);
}

TEST_F(BuildingFactoryTest, ABrokenRecordIsLoggedAndStillYieldsABuilding) {
    eng::LogCapture log;
    // A small business needs the seconds since its last collection; a bank does not.
    auto* station = dynamic_cast<GasStation*>(make("gasstation", 1));
    ASSERT_NE(station, nullptr);
    EXPECT_FLOAT_EQ(station->stored, 0);
    EXPECT_TRUE(log.contains("last_fund_release_date_diff"));
    // Without this the station's entry would still be in the capture, and the check on the bank
    // would fail.
    log.clear();
    make("bank", 1);
    EXPECT_FALSE(log.contains("last_fund_release_date_diff"));

    rapidjson::Document record;
    // Three faults in one record: the id is a string, the level is a fraction and loc_y is absent.
    // The type and loc_x are good and must still be used.
    record.Parse(R"({"type": "bank", "id": "7", "level": 2.5, "loc_x": 3})");
    eng::RefPtr<Building> odd(BuildingFactory::newBuilding(world, record));
    // The factory hands over a reference of its own and the RefPtr has taken another. Releasing
    // the first leaves the RefPtr as the only owner, so the building goes at the end of the test.
    odd->release();
    EXPECT_TRUE(is<Bank>(odd.get()));
    EXPECT_EQ(odd->getId(), 0);
    // A level of 2.5 is not rounded; it reads as 0 like a missing one.
    EXPECT_EQ(odd->level, 0);
    EXPECT_EQ(odd->getLocation(), Vec2(3, 0));
    EXPECT_TRUE(log.contains("\"id\""));
    EXPECT_TRUE(log.contains("\"loc_y\""));

    rapidjson::Document notAnObject;
    notAnObject.Parse("[1, 2]");
    eng::RefPtr<Building> unknown(BuildingFactory::newBuilding(world, notAnObject));
    unknown->release();
    // A record that is an array has no type to read, yet still gives a building.
    EXPECT_EQ(unknown->type, "unknown");
}

TEST_F(BuildingFactoryTest, ADefenseNobodyRegisteredIsLoggedAndStandsInAsUnknown) {
    eng::LogCapture log;
    // The factory knows "turret" as a name, but its class has to be registered first. This test
    // relies on no other test leaving such a kind behind.
    Building* turret = make("turret", 2);
    EXPECT_EQ(turret->type, "unknown");
    EXPECT_EQ(typeid(*turret), typeid(Building));
    EXPECT_TRUE(log.contains("no kind registered for \"turret\""));

    log.clear();
    make("skyscraper", 1);
    EXPECT_FALSE(log.contains("no kind registered")) << "a name the game does not know is no missing kind";
}

TEST_F(BuildingFactoryTest, ARegisteredKindBuildsTheTypeFromTheReadRecord) {
    // The registered function copies its record here, which shows that it receives id, level and
    // tile already read from the JSON.
    BuildingRecord seen;
    BuildingFactory::registerKind("barrel",
                                  [&seen](SceneManager* scene, const BuildingRecord& r) -> Building* {
                                      seen = r;
                                      return new Building(scene, r.id, r.level, "barrel", r.tile);
                                  });
    Building* barrel = make("barrel", 2, Vec2(5, 6), 9);
    // Reset as soon as the barrel is made: the registered function refers to the local record
    // above and must not be called after this test.
    BuildingFactory::resetKinds();
    EXPECT_EQ(barrel->type, "barrel");
    EXPECT_EQ(seen.id, 9);
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.tile, Vec2(5, 6));
}

}  // namespace
