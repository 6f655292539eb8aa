// Making units from their records: the kind by "type", a soldier's stats as
// the record's factors times the units table, the car's raw values, the
// townsfolk's health, the running serial; the unit lookups; and the packaged
// units table, which must carry every member its readers use at every level.

#include "base/UnitFactory.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <climits>

#include <string>
#include <vector>

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"

namespace {

// Small on purpose of the tests: male has stats for level 2 only, female has health for levels 1
// and 2 only, and male allows a number for office level 1 only. Tests rely on these gaps as well
// as on the values, so adding a level here changes what they check.
constexpr const char* kTable = R"({
  "male": {"maxLevel": 3, "number_allowed": {"1": 2},
           "upgrades": {"2": {"cost": 100, "time": 60, "health": 120, "shooting_accuracy": 50, "speed": 1.2}}},
  "female": {"maxLevel": 3, "upgrades": {"1": {"health": 100.5}, "2": {"health": 100.51}}}
})";

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. The
// document is moved out, as rapidjson documents cannot be copied.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Gives each test a world over a bare layer and the small table above. The kinds, the unit list
// and the table are static and shared by all tests, so TearDown puts them back.
class UnitFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        worldLayer = eng::Layer::create();
        // The fixture holds its own reference to the layer for the length of the test; the release
        // in TearDown matches it.
        worldLayer->retain();
        world = new SceneManager(nullptr, worldLayer, nullptr, nullptr, nullptr, nullptr);
        // A filled table refuses new text, so it must be emptied before kTable can be set.
        UnitManager::resetUnitsInfo();
        ASSERT_TRUE(UnitManager::setUnitsInfoText(kTable));
    }
    void TearDown() override {
        // A registered kind may capture a test's locals by reference, so it must not outlive the
        // test that registered it.
        UnitFactory::resetKinds();
        // The list holds plain pointers, and the units behind them are owned by RefPtrs inside the
        // test body that are gone by now.
        UnitManager::units.clear();
        UnitManager::resetUnitsInfo();
        world->release();
        worldLayer->release();
    }

    // Takes the same way as the game from a record to a unit. The RefPtr adds a reference and the
    // creator's one is dropped, so the unit dies with the last RefPtr. A record that makes no unit
    // comes back as null.
    eng::RefPtr<Unit> make(const std::string& record) {
        eng::RefPtr<Unit> unit(UnitFactory::newUnit(world, parse(record)));
        if (unit) unit->release();
        return unit;
    }

    eng::testing::Harness harness;
    eng::Layer* worldLayer = nullptr;
    SceneManager* world = nullptr;
};

// Health, accuracy and speed are factors here, not final values. Level 2 is the one male level
// that kTable has stats for.
constexpr const char* kMaleRecord = R"({"type": "male", "title": "Rocco", "id": 7, "level": 2, "loc_x": 3,
    "loc_y": 4, "age": 30, "health": 1.1, "shootingAccuracy": 0.9, "speed": 1.05, "weapons": [12]})";

TEST_F(UnitFactoryTest, ASoldiersStatsAreItsFactorsTimesTheTableAtItsLevel) {
    const UnitRecord read = UnitFactory::readRecord(parse(kMaleRecord));
    EXPECT_EQ(read.type, "male");
    EXPECT_EQ(read.title, "Rocco");
    EXPECT_EQ(read.id, 7);
    EXPECT_EQ(read.level, 2);
    EXPECT_EQ(read.tile, eng::Vec2(3, 4));
    EXPECT_EQ(read.age, 30);
    // The factor 1.1 times the table's 120 gives 132; below, 0.9 times 50 gives 45.
    EXPECT_FLOAT_EQ(read.health, 132);
    EXPECT_FLOAT_EQ(read.shootingAccuracy, 45);
    // 1.05 times 1.2 is 1.26, kept with its fraction, unlike health, which is rounded to a whole
    // number.
    EXPECT_FLOAT_EQ(read.speed, 1.26f) << "speed is not rounded";
    EXPECT_EQ(read.weaponIds, std::vector<int>{12});
}

TEST_F(UnitFactoryTest, HealthRoundsAnExactHalfDown) {
    // The factor is 1.0, so the table's value is what gets rounded: 100.5 falls on the half and
    // goes down to 100, while 100.51 is just past it and goes up to 101.
    const struct {
        int level;
        float health;
    } cases[] = {{1, 100}, {2, 101}, {3, 0}};  // level 3 is missing from the table: factors read as 0
    for (const auto& c : cases) {
        const std::string record = R"({"type": "female", "title": "Mia", "level": )" +
                                   std::to_string(c.level) + R"(, "health": 1.0})";
        EXPECT_FLOAT_EQ(UnitFactory::readRecord(parse(record)).health, c.health) << c.level;
    }
}

TEST_F(UnitFactoryTest, ARegisteredKindBuildsTheSoldierFromTheWorkedOutRecord) {
    UnitRecord seen;
    // The kind runs inside newUnit and receives the record after the stats are worked out, so the
    // copy in seen shows what a soldier's maker gets to work with. The capture by reference is
    // fine only because TearDown drops the kinds.
    UnitFactory::registerKind("male", [&seen](SceneManager* scene, const UnitRecord& record) {
        seen = record;
        // The new unit is returned with the creator's reference still on it, which make releases
        // later.
        return new Unit(scene, record.id, record.type, record.title, record.level, record.tile);
    });
    eng::RefPtr<Unit> unit = make(kMaleRecord);
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(seen.health, 132);
    EXPECT_EQ(unit->title, "Rocco");
    EXPECT_EQ(unit->getId(), 7);
    // The half-tile position is twice the tile: (3, 4) becomes (6, 8).
    EXPECT_EQ(unit->getAccurateLocation(), eng::Vec2(6, 8));
    EXPECT_NE(unit->getSprite(), nullptr) << "inited";
    EXPECT_TRUE(UnitManager::units.empty()) << "the factory never lists a unit";
    EXPECT_EQ(unit->getSprite()->parent(), nullptr) << "not attached";
}

// No test setup registers a kind, so even a complete male record finds no maker. The unit then
// loses its type and title and gets the plain 100 health, not the 132 of the record.
TEST_F(UnitFactoryTest, AKindNobodyRegisteredIsLoggedAndMadeLikeAnUnknownType) {
    eng::LogCapture log;
    eng::RefPtr<Unit> unit = make(kMaleRecord);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->type, "unknown");
    EXPECT_EQ(unit->title, "");
    EXPECT_FLOAT_EQ(unit->GetCurrentHealth(), 100);
    EXPECT_FLOAT_EQ(unit->GetTotalHealth(), 100);
    EXPECT_FALSE(unit->isSoldier());
    EXPECT_TRUE(log.contains("no kind registered for \"male\""));
}

TEST_F(UnitFactoryTest, TheCarKeepsItsRawValues) {
    // The car has no entry in kTable and needs none: health and accuracy are cut to whole numbers,
    // 3.9 to 3 and 7.8 to 7, and speed keeps its fraction. The weapon id is there to show that it
    // is dropped.
    constexpr const char* record = R"({"type": "car", "title": "Van", "id": 2, "level": 1, "health": 3.9,
        "shootingAccuracy": 7.8, "speed": 1.5, "weapons": [4]})";
    const UnitRecord read = UnitFactory::readRecord(parse(record));
    EXPECT_FLOAT_EQ(read.health, 3);
    EXPECT_FLOAT_EQ(read.shootingAccuracy, 7);
    EXPECT_FLOAT_EQ(read.speed, 1.5f);
    EXPECT_TRUE(read.weaponIds.empty()) << "the car has no weapons";
}

TEST_F(UnitFactoryTest, ARecordOfNoKnownTypeGivesAPlainUnknownUnit) {
    // Covers an unknown name, an empty one, no type at all, a root that is an array and not an
    // object, and a type that exists but is not made from records.
    const char* const records[] = {R"({"type": "dragon", "level": 1})", R"({"type": "", "level": 1})",
                                   R"({"level": 1})", R"([1, 2])",
                                   // Robots come only from newRobot.
                                   R"({"type": "heal", "level": 1})"};
    for (const char* record : records) {
        eng::RefPtr<Unit> unit = make(record);
        ASSERT_NE(unit, nullptr) << record;
        EXPECT_EQ(unit->type, "unknown") << record;
        EXPECT_EQ(unit->title, "") << record;
        EXPECT_FLOAT_EQ(unit->GetCurrentHealth(), 100) << record;
        EXPECT_FLOAT_EQ(unit->GetTotalHealth(), 100) << record;
    }
    // The picture path is built from the replaced type, so it names unknown and not dragon.
    EXPECT_EQ(make(R"({"type": "dragon"})")->getIconAddress(), "units/unknown/icon.png");
}

TEST_F(UnitFactoryTest, AStealingSuitSoldierRecordMakesNoUnit) {
    // The counter is compared before and after, because a record that makes no unit must not use
    // up a serial either.
    const int before = UnitManager::index;
    EXPECT_EQ(make(R"({"type": "stealing_suit_soldier", "title": "Shade"})"), nullptr);
    EXPECT_EQ(UnitManager::index, before);
}

TEST_F(UnitFactoryTest, UnitsMadeInARowGetRunningSerials) {
    // The counter is static and carries on from earlier tests, so serials are checked against its
    // present value and not against 0.
    const int n = UnitManager::index;
    std::vector<eng::RefPtr<Unit>> made;
    // The units are kept in the vector so that all three are alive together when their serials are
    // compared.
    for (int i = 0; i < 3; ++i) made.push_back(make(R"({"type": "citizen"})"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(made[i]->serial, n + i);
    UnitManager::units.clear();  // a scene change empties the list, never the counter
    EXPECT_EQ(make(R"({"type": "citizen"})")->serial, n + 3);
}

TEST_F(UnitFactoryTest, LookupsByIdAndTypeFollowTheListOrder) {
    EXPECT_TRUE(UnitManager::getUnitsByType("female").empty());
    // Builds units directly, without the factory, so the types and ids are exactly as given.
    // Nothing lists them; the test fills the list by hand.
    auto plain = [this](const char* type, int id) {
        eng::RefPtr<Unit> unit(new Unit(world, id, type, "", 1, eng::Vec2(1, 1)));
        unit->release();
        return unit;
    };
    eng::RefPtr<Unit> a = plain("citizen", 4);
    eng::RefPtr<Unit> b = plain("policeman", 4);
    eng::RefPtr<Unit> c = plain("citizen", 9);
    // b is put before a and both have id 4, so the id lookup can tell list order from the order in
    // which the units were made.
    UnitManager::units = {b.get(), a.get(), c.get()};
    EXPECT_EQ(UnitManager::getUnitById(4), b.get()) << "the first with the id";
    EXPECT_EQ(UnitManager::getUnitById(5), nullptr);
    // The result keeps the list's order and skips b, whose type differs.
    EXPECT_EQ(UnitManager::getUnitsByType("citizen"), (std::vector<Unit*>{a.get(), c.get()}));
}

TEST_F(UnitFactoryTest, TheTableIsNeverReplacedOnceFilled) {
    // SetUp has already filled the table, so this text is turned down and the old top level of 3
    // stays in force below, not 9.
    EXPECT_FALSE(UnitManager::setUnitsInfoText(R"({"male": {"maxLevel": 9}})"));
    EXPECT_EQ(UnitManager::getMaxLevel("male"), 3);
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 1), 2);
    // An office level the table does not list allows nobody.
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 7), 0);
    // An unknown type gives a null JSON value that the caller can test, so no entry has to be
    // assumed.
    EXPECT_TRUE(UnitManager::getUnitInfo("tank").IsNull());
}

// A number of any size in the table is read without undefined behaviour (a
// 6e30 converted straight to an int was); one that is not an int reads as 0.
TEST_F(UnitFactoryTest, NumbersBeyondTheIntRangeReadAsZero) {
    // SetUp has filled the table, and a filled one would refuse the text below.
    UnitManager::resetUnitsInfo();
    ASSERT_TRUE(UnitManager::setUnitsInfoText(
        R"({"male": {"maxLevel": 6.4e30, "number_allowed": {"1": -1e300, "2": 2.9, "3": "x", "4": 4}}})"));
    EXPECT_EQ(UnitManager::getMaxLevel("male"), 0);
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 1), 0);
    // 2.9 would fit in an int, but it is not one, so it reads as 0 and is not cut to 2. The string
    // under "3" reads as 0 too, and the plain 4 shows that good entries beside bad ones still
    // count.
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 2), 0);
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 3), 0);
    EXPECT_EQ(UnitManager::getNumberAllowed("male", 4), 4);
}

TEST_F(UnitFactoryTest, ABrokenHomeTableIsRefusedWithALogLine) {
    UnitManager::resetUnitsInfo();
    eng::LogCapture log;
    // Refused text must leave the table empty: the good text two lines on is only accepted because
    // this one did not count as a filling.
    EXPECT_FALSE(UnitManager::setUnitsInfoText("{not json"));
    EXPECT_TRUE(log.contains("units table"));
    EXPECT_TRUE(UnitManager::setUnitsInfoText(kTable));
}

// ---- The packaged table --------------------------------------------------

class PackagedUnitsTableTest : public ::testing::Test {
protected:
    // Drops whatever text an earlier test set, so getUnitsInfo has to go to the packaged table.
    // The reset after the test does the same for the next one.
    void SetUp() override { UnitManager::resetUnitsInfo(); }
    void TearDown() override { UnitManager::resetUnitsInfo(); }
    eng::testing::Harness harness;
};

TEST_F(PackagedUnitsTableTest, EveryTypeCarriesEveryMemberAtEveryLevel) {
    const rapidjson::Document& table = UnitManager::getUnitsInfo();
    ASSERT_TRUE(table.IsObject());
    std::vector<std::string> types;
    // rapidjson keeps members in the order of the text, so the list below checks the order in the
    // file as well as the names.
    for (const auto& member : table.GetObject()) types.emplace_back(member.name.GetString());
    EXPECT_EQ(types, (std::vector<std::string>{"male", "female", "car"})) << "in hire page order";
    // The top levels of the two buildings are repeated here as numbers, so a change to either
    // building's top level has to be made here too.
    constexpr int kOfficeMaxLevel = 10;
    constexpr int kGymMaxLevel = 8;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        const rapidjson::Value& entry = UnitManager::getUnitInfo(type);
        const int maxLevel = UnitManager::getMaxLevel(type);
        ASSERT_GE(maxLevel, 1);
        int mostAllowed = 0;
        // Runs over office levels 0 to 10 with both ends included. mostAllowed carries the number
        // of the level before, so each step checks that it does not fall.
        for (int office = 0; office <= kOfficeMaxLevel; ++office) {
            const std::string key = std::to_string(office);
            // getNumberAllowed gives 0 for a missing key, so the key itself is checked first;
            // otherwise a gap in the table would look like a real 0.
            ASSERT_TRUE(entry["number_allowed"].HasMember(key.c_str())) << key;
            const int allowed = UnitManager::getNumberAllowed(type, office);
            EXPECT_GE(allowed, mostAllowed) << "a bigger office never allows fewer";
            mostAllowed = allowed;
        }
        EXPECT_GT(mostAllowed, 0) << "hireable at some office level";
        const rapidjson::Value& upgrades = entry["upgrades"];
        // Levels 0 to the top level are all needed, as stats are looked up by the unit's present
        // level.
        for (int level = 0; level <= maxLevel; ++level) {
            const std::string key = std::to_string(level);
            SCOPED_TRACE(key);
            // The next line's lookup by name is only valid for a member that exists, so a missing
            // level has to stop the test here.
            ASSERT_TRUE(upgrades.HasMember(key.c_str()));
            const rapidjson::Value& stats = upgrades[key.c_str()];
            // IsInt is strict: a number written as 100.0 is a double to rapidjson and fails.
            for (const char* member : {"cost", "time", "office_level"})
                EXPECT_TRUE(stats[member].IsInt()) << member;
            // Level 0 too: a hire is built at level 0 and must not start destroyed.
            for (const char* member : {"health", "shooting_accuracy", "speed"})
                EXPECT_GT(stats[member].GetDouble(), 0) << member;
            // The level 1 entry carries the price of a hire, and its office_level is read against
            // the office.
            if (level == 1) {
                EXPECT_GT(stats["cost"].GetInt(), 0);
                EXPECT_LE(stats["office_level"].GetInt(), kOfficeMaxLevel);
                // Follows the two tables together: the office level that first offers the type
                // must also allow at least one of it, or the hire would be listed and never
                // possible.
                EXPECT_GT(UnitManager::getNumberAllowed(type, stats["office_level"].GetInt()), 0)
                    << "the office level that lists the type allows one";
            }
            // From level 2 on, the entry is the price of training up to that level, so each must
            // cost more than the one before. Its office_level is compared with the gym's top
            // level, since training takes place there.
            if (level >= 2) {
                EXPECT_GT(stats["cost"].GetInt(),
                          upgrades[std::to_string(level - 1).c_str()]["cost"].GetInt());
                EXPECT_LE(stats["office_level"].GetInt(), kGymMaxLevel) << "a gym can reach it";
            }
        }
    }
}

}  // namespace
