// The packaged building table ("json/structures.j"), the game data a player
// without a home record sees and the stand-in server charges from: every
// building type has an entry with every member its readers need at every
// level, and the progression can actually be played (every price fits in a
// storage the player can own by then, every level is reachable).

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/StructureManager.h"
#include "devserver/BaseRoutes.h"

namespace {

// The names are looked up in the table exactly as written, capitals included. A type added to the
// game belongs here too, or its entry goes unchecked; "unknown" needs a complete entry like the
// rest.
const std::vector<std::string> kFactoryTypes = {
    "office",         "bank",       "oil_storage", "weapon_storage", "hospital",   "gym",      "weaponry",
    "cafe",           "gasstation", "circus",      "hotel",          "restaurant", "oil_pump", "road",
    "bridge",         "home",       "fountain",    "monument_ww2",   "tree1",      "tree2",    "canon",
    "rocketLauncher", "electro",    "turret",      "watch_tower",    "dynamite",   "barrel",   "unknown"};
// This list and the next must match the table's categories in both directions: a listed type in
// another category fails, and so does an unlisted type in this one.
const std::vector<std::string> kDefenses = {"canon",       "rocketLauncher", "electro", "turret",
                                            "watch_tower", "dynamite",       "barrel"};
const std::vector<std::string> kSmallBusinesses = {"gasstation", "circus", "hotel", "restaurant", "oil_pump"};
// An office level this high marks a type that is not for sale. The progression test skips such a
// type, since no office could unlock it.
constexpr int kNeverOffered = 999;

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class StructureDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty table makes the next access load the packaged one. If that fails, the
        // assertions here keep the test body from running on missing data.
        StructureManager::reset();
        ASSERT_TRUE(StructureManager::getStructuresInfo().IsObject());
        ASSERT_GT(StructureManager::getStructuresInfo().MemberCount(), 0u)
            << "the packaged table did not load";
    }
    // The table is static, and once filled it is not replaced, so it is dropped here for tests
    // that bring their own.
    void TearDown() override { StructureManager::reset(); }

    static const rapidjson::Value& entry(const std::string& type) {
        return StructureManager::getStructureInfo(type);
    }
    static int value(const std::string& type, int level, const char* key) {
        return StructureManager::getLevelValue(type, level, key);
    }
    static int maxLevel(const std::string& type) { return StructureManager::getMaxLevel(type); }
    static int officeMax() { return maxLevel("office"); }
    static int allowedAt(const std::string& type, int officeLevel) {
        // The counts are keyed by the office level written as text, such as "3". The lookup needs
        // that key to exist, so the level must lie between 1 and officeMax(), the range that the
        // completeness test checks.
        const rapidjson::Value& allowed = entry(type)["number_allowed"];
        return allowed[std::to_string(officeLevel).c_str()].GetInt();
    }
    // The highest level of a type that an office of that level permits.
    static int topLevelAt(const std::string& type, int officeLevel) {
        // Walks up the levels and keeps the last one that qualifies, or 0 if none does. With
        // required office levels 1, 1, 2 and 3, an office of level 2 permits level 3.
        int top = 0;
        for (int level = 1; level <= maxLevel(type); ++level)
            if (value(type, level, "office_level") <= officeLevel) top = level;
        return top;
    }
    // The oil a player can hold under an office of that level.
    static int oilCapacityAt(int officeLevel) {
        // The upper bound: the office's own store plus the full number of storages, each at the
        // highest level permitted. If the office held 1000 and two storages 500 each, the result
        // would be 2000.
        const int storages = allowedAt("oil_storage", officeLevel);
        return value("office", officeLevel, "oilStorage") +
               storages * value("oil_storage", topLevelAt("oil_storage", officeLevel), "oilStorage");
    }
};

TEST_F(StructureDataTest, EveryBuildingTypeHasACompleteEntry) {
    for (const std::string& type : kFactoryTypes) {
        SCOPED_TRACE(type);
        const rapidjson::Value& e = entry(type);
        // A fatal assertion ends the test at the first broken entry. That is intended for the
        // shape checks, because the reads that follow need the member to be there with the right
        // kind.
        ASSERT_TRUE(e.IsObject());
        for (const char* member : {"title_en", "title_fa"}) {
            ASSERT_TRUE(e.HasMember(member) && e[member].IsString()) << member;
            EXPECT_GT(e[member].GetStringLength(), 0u) << member;
        }
        ASSERT_TRUE(e.HasMember("maxLevel") && e["maxLevel"].IsInt());
        EXPECT_GE(maxLevel(type), 1);
        ASSERT_TRUE(e.HasMember("category") && e["category"].IsString());
        const std::string category = e["category"].GetString();
        EXPECT_TRUE(category == "other" || category == "defense" || category == "small_business" ||
                    category == "decoration")
            << category;
        // Comparing two truth values checks both directions at once: the category says defense
        // exactly when the list does.
        EXPECT_EQ(category == "defense", contains(kDefenses, type));
        EXPECT_EQ(category == "small_business", contains(kSmallBusinesses, type));
        ASSERT_TRUE(e.HasMember("number_allowed") && e["number_allowed"].IsObject());
        for (int office = 1; office <= officeMax(); ++office) {
            const std::string key = std::to_string(office);
            ASSERT_TRUE(e["number_allowed"].HasMember(key.c_str()) &&
                        e["number_allowed"][key.c_str()].IsInt())
                << "number_allowed " << key;
            // For the first office the count is compared with 0, which rules out negative numbers.
            // From then on each count is compared with the one before.
            EXPECT_GE(allowedAt(type, office), office > 1 ? allowedAt(type, office - 1) : 0)
                << "a higher office never allows fewer, at " << key;
        }
        ASSERT_TRUE(e.HasMember("upgrades") && e["upgrades"].IsObject());
        // Level 0 is left out here because only the types with a capacity need it; the next test
        // looks at those.
        for (int level = 1; level <= maxLevel(type); ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const rapidjson::Value& u = StructureManager::getLevelInfo(type, level);
            ASSERT_TRUE(u.IsObject());
            for (const char* member : {"cost", "time", "experience", "office_level", "health"}) {
                ASSERT_TRUE(u.HasMember(member) && u[member].IsInt()) << member;
                EXPECT_GE(u[member].GetInt(), 0) << member;
            }
            // The loop above accepts 0, which is right for a free or instant level, but a building
            // without health could not stand.
            EXPECT_GT(value(type, level, "health"), 0);
            // Either both are 0 or both are positive. A level that takes no time must not give
            // experience, and one that takes time must give some.
            EXPECT_EQ(value(type, level, "experience") > 0, value(type, level, "time") > 0)
                << "experience comes with the time spent";
            if (level > 1) {
                EXPECT_GT(value(type, level, "cost"), value(type, level - 1, "cost")) << "prices grow";
                // Prices have to rise strictly, but two levels in a row may ask for the same
                // office.
                EXPECT_GE(value(type, level, "office_level"), value(type, level - 1, "office_level"));
            }
        }
    }
}

TEST_F(StructureDataTest, KindsCarryTheValuesTheirPagesAndBattlesRead) {
    // Capacities change by the difference to the previous level, so these
    // types need an entry for level 0 as well.
    const struct {
        const char* type;
        const char* key;
    } storages[] = {{"office", "fundStorage"},
                    {"bank", "fundStorage"},
                    {"oil_storage", "oilStorage"},
                    {"weapon_storage", "weaponStorage"}};
    for (const auto& s : storages) {
        SCOPED_TRACE(s.type);
        ASSERT_TRUE(StructureManager::getLevelInfo(s.type, 0).IsObject());
        // With 0 at level 0, the first level adds its full capacity, since the difference is level
        // 1 minus 0.
        EXPECT_EQ(value(s.type, 0, s.key), 0);
        for (int level = 1; level <= maxLevel(s.type); ++level) {
            // Strictly more at each level, so that the difference an upgrade adds is positive.
            EXPECT_GT(value(s.type, level, s.key), value(s.type, level - 1, s.key)) << level;
        }
    }
    for (const std::string& type : kDefenses) {
        SCOPED_TRACE(type);
        // The range belongs to the type and holds for all its levels, while the damage below is
        // read for each level.
        ASSERT_TRUE(entry(type).HasMember("range") && entry(type)["range"].IsInt());
        EXPECT_GT(entry(type)["range"].GetInt(), 0);
        for (int level = 1; level <= maxLevel(type); ++level)
            EXPECT_GT(value(type, level, "dps"), 0) << level;
    }
    for (const std::string& type : kSmallBusinesses) {
        SCOPED_TRACE(type);
        for (int level = 1; level <= maxLevel(type); ++level) {
            const rapidjson::Value& u = StructureManager::getLevelInfo(type, level);
            ASSERT_TRUE(u["moneyRate"].IsNumber() && u["moneyLimit"].IsNumber()) << level;
            // Read as a double because rates can be fractions. At 0.5 per second, two minutes make
            // 60, so the limit must be above 60 or the store would fill up before the bubble could
            // show.
            const double rate = u["moneyRate"].GetDouble();
            EXPECT_GT(rate, 0) << level;
            // The collect bubble shows after two minutes of production.
            EXPECT_GT(u["moneyLimit"].GetDouble(), rate * 120) << level;
        }
    }
    for (int level = 1; level <= maxLevel("cafe"); ++level) EXPECT_GT(value("cafe", level, "capacity"), 0);
    // The weaponry's and the cafe's looks have stages up to 5, ceil(L / 2).
    EXPECT_LE(maxLevel("weaponry"), 10);
    // Levels 9 and 10 both give stage 5; a level 11 would give 6, for which there is no look.
    EXPECT_LE(maxLevel("cafe"), 10);
    // The healing time shrinks by 5 % per hospital level: it must stay positive.
    EXPECT_LT(maxLevel("hospital"), 20);
}

TEST_F(StructureDataTest, TheProgressionCanBePlayed) {
    // A new player: an office of level 1 and the stand-in server's starting oil.
    EXPECT_EQ(value("office", 1, "office_level"), 1);
    for (int level = 2; level <= officeMax(); ++level) {
        SCOPED_TRACE("office level " + std::to_string(level));
        // The office is tested against its own current level when it is upgraded. If level 3 asked
        // for an office of level 3, an office of level 2 could not get there, and all that depends
        // on it would stay locked.
        EXPECT_LE(value("office", level, "office_level"), level - 1) << "the office passes its own test";
        // Strictly rising, so each office level asks for more experience than the one before.
        EXPECT_GT(value("office", level, "experience_required"),
                  value("office", level - 1, "experience_required"));
    }
    for (const std::string& type : kFactoryTypes) {
        SCOPED_TRACE(type);
        const int first = value(type, 1, "office_level");
        if (first >= kNeverOffered) continue;
        EXPECT_LE(first, officeMax());
        // The office is left out because a new player already has one and does not need to be
        // offered another.
        if (type != "office") {
            EXPECT_GE(allowedAt(type, first), 1) << "offered once unlocked";
        }
        for (int level = 1; level <= maxLevel(type); ++level) {
            const int office = value(type, level, "office_level");
            EXPECT_LE(office, officeMax()) << "level " << level << " can be reached";
            // An upgrade of the office happens under the level before.
            const int payingOffice = type == "office" ? level - 1 : office;
            // Level 1 of the office has no office before it that could pay, so there is no storage
            // to compare the price with.
            if (payingOffice < 1) continue;
            // A price above the capacity could not be saved up, however long the player waits, and
            // the level would be out of reach.
            EXPECT_LE(value(type, level, "cost"), oilCapacityAt(payingOffice))
                << "level " << level << " fits in the oil an office of level " << payingOffice
                << " can store";
        }
    }
    // The tutorial's buildings are there from the start and fit the first oil.
    for (const char* type : {"hospital", "gasstation", "turret", "weaponry", "road"}) {
        EXPECT_EQ(value(type, 1, "office_level"), 1) << type;
        EXPECT_GE(allowedAt(type, 1), 1) << type;
        EXPECT_LE(value(type, 1, "cost"), devserver::BaseAccount::kStartOil) << type;
    }
    EXPECT_GE(allowedAt("road", 1), 3) << "the tutorial lays three roads";
    // The starting amounts must fit in the office alone, since a new player has no other storage
    // yet.
    EXPECT_LE(devserver::BaseAccount::kStartOil, value("office", 1, "oilStorage"));
    EXPECT_LE(devserver::BaseAccount::kStartMoney, value("office", 1, "fundStorage"));
}

}  // namespace
