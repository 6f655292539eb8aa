// The weapon base: its figures from the weapons table by level, a bullet's
// flight from the shooter's picture to the target's, the bullet pool, the
// varying number of the looks, the refund of a cancelled build, and the
// weapon lists and table of WeaponManager, the packaged table included.

#include "base/Weapon.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/Unit.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/testing/Harness.h"

namespace {

// A small table with deliberate gaps. The rifle's entry "0" has no cost, its first level has an
// odd cost to show truncation, the uzi lacks both energy and upgrades, and "laser" is absent
// altogether.
constexpr const char* kTable = R"({
  "rifle": {"energy": 2, "range": 4, "upgrades": {"0": {"dps": 28, "shooting_speed": 1.6},
                                                  "1": {"cost": 301, "dps": 30, "shooting_speed": 1.5}}},
  "uzi": {"range": 3}
})";

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; a bad text is
// reported and the document is still returned.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// A figure standing at a fixed point of the picture, one tile in size.
class Mark : public Unit {
public:
    // The tile passed to Unit plays no part in the flights, because getIsoLocation() answers with
    // the fixed point instead. That lets a test choose exact distances.
    Mark(SceneManager* scene, eng::Vec2 iso) : Unit(scene, 0, "mark", "", 1, eng::Vec2(0, 0)), iso(iso) {}
    eng::Vec2 getIsoLocation() override { return iso; }
    eng::Vec2 iso;
};

// Holds a bare world with one layer for the bullets to appear on, and the small weapons table.
// Objects come from make(), plain() and mark(), which hand out raw pointers that stay valid until
// TearDown because kept holds a reference to each.
class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        worldLayer = eng::Layer::create();
        // The layer is retained here and released at the end of TearDown, so it outlasts the world
        // built on it.
        worldLayer->retain();
        world = new SceneManager(nullptr, worldLayer, nullptr, nullptr, nullptr, nullptr);
        // A table that is already loaded is not replaced, so the reset must come before
        // setWeaponsInfoText() or the call would be refused.
        WeaponManager::reset();
        ASSERT_TRUE(WeaponManager::setWeaponsInfoText(kTable));
    }
    void TearDown() override {
        // The objects were built with a pointer to the world, so they are dropped first, then the
        // world, then its layer.
        kept.clear();
        WeaponManager::reset();
        FundManager::reset();
        world->release();
        worldLayer->release();
    }

    Weapon* make(const std::string& record) {
        Weapon* weapon = WeaponFactory::newWeapon(world, parse(record));
        kept.emplace_back(weapon);
        // The order matters: kept takes its reference first, then the creator's own is given up.
        // The other way round, the weapon would be gone before it was stored.
        weapon->release();
        return weapon;
    }
    // A weapon of a type as the kinds would make it.
    Weapon* plain(const std::string& type, int id) {
        // Bypasses the factory so that the type stays as given, which the lookups by type and the
        // refund need. The three figures are just 1, as no caller reads them.
        auto* weapon = new Weapon(world, id, type, 1, 1, 1);
        kept.emplace_back(weapon);
        weapon->release();
        return weapon;
    }
    Mark* mark(eng::Vec2 iso) {
        auto* made = new Mark(world, iso);
        // The constructor does not do this step, so a mark made with new has to be initialised by
        // hand.
        made->init();
        kept.emplace_back(made);
        made->release();
        return made;
    }

    eng::testing::Harness harness;
    eng::Layer* worldLayer = nullptr;
    SceneManager* world = nullptr;
    // Typed by the common base so that weapons and marks can share one list.
    std::vector<eng::RefPtr<IGameObj>> kept;
};

TEST_F(WeaponTest, AWeaponTakesItsFiguresFromTheTableAtItsLevel) {
    // The range belongs to the type's entry while the other two figures belong to the level. That
    // is why a rifle at the absent level 7 still reads range 4, with 0 for damage and speed.
    const struct {
        const char* record;
        float dps;
        float shootingSpeed;
        float range;
    } cases[] = {
        {R"({"type": "rifle", "id": 12, "level": 1})", 30, 1.5f, 4},
        // Being built: the figures of the entry "0".
        {R"({"type": "rifle", "id": 12, "level": 0})", 28, 1.6f, 4},
        // A level or a type the table lacks reads as 0.
        {R"({"type": "rifle", "id": 12, "level": 7})", 0, 0, 4},
        {R"({"type": "uzi", "id": 12, "level": 1})", 0, 0, 3},
        {R"({"type": "laser", "id": 12, "level": 1})", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The record is checked before the weapon made from it, so a failure shows whether the
        // reading or the construction went wrong.
        const WeaponRecord read = WeaponFactory::readRecord(parse(c.record));
        EXPECT_EQ(read.id, 12) << c.record;
        EXPECT_FLOAT_EQ(read.dps, c.dps) << c.record;
        EXPECT_FLOAT_EQ(read.shootingSpeed, c.shootingSpeed) << c.record;
        EXPECT_FLOAT_EQ(read.range, c.range) << c.record;
        Weapon* weapon = make(c.record);
        EXPECT_FLOAT_EQ(weapon->GetDPS(), c.dps) << c.record;
        EXPECT_FLOAT_EQ(weapon->GetShootingSpeed(), c.shootingSpeed) << c.record;
        EXPECT_FLOAT_EQ(weapon->GetRange(), c.range) << c.record;
    }
}

TEST_F(WeaponTest, AnUnknownOrUnregisteredTypeGivesAPlainUnknownWeapon) {
    eng::LogCapture log;
    Weapon* laser = make(R"({"type": "laser", "id": 3, "level": 1})");
    EXPECT_EQ(laser->type, "unknown");
    EXPECT_FLOAT_EQ(laser->bulletSpeed, 4);
    EXPECT_EQ(laser->getIconAddress(), "weapons/unknown/icon.png");
    EXPECT_EQ(laser->getSound(), "sounds/shot.mp3");
    // A type unknown to the game is not reported as a missing registration; that message is kept
    // for known types.
    EXPECT_FALSE(log.contains("no kind registered"));

    // No kind registered for a type the game knows: logged, the same stand-in.
    Weapon* rifle = make(R"({"type": "rifle", "id": 4, "level": 1})");
    EXPECT_EQ(rifle->type, "unknown");
    EXPECT_EQ(rifle->getId(), 4);
    EXPECT_TRUE(log.contains("no kind registered for \"rifle\""));

    // An array instead of an object is logged and does not give null, so make() can store the
    // result as usual.
    Weapon* broken = make("[1]");
    EXPECT_EQ(broken->type, "unknown");
    EXPECT_TRUE(log.contains("not a JSON object"));
}

// A weapon is a game object without a place or picture: attaching fails, the hit tests answer
// false, even against itself, and there is no sprite or size.
TEST_F(WeaponTest, AWeaponIsNeverOnTheMap) {
    Weapon* weapon = make(R"({"type": "rifle", "id": 1, "level": 1})");
    EXPECT_FALSE(weapon->attach());
    EXPECT_FALSE(weapon->isFilled(eng::Vec2(0, 0)));
    EXPECT_FALSE(weapon->collide(weapon, eng::Vec2(0, 0)));
    EXPECT_FALSE(weapon->collideAccurate(eng::Vec2(0, 0)));
    EXPECT_FALSE(weapon->collidePixelBased(eng::Vec2(0, 0)));
    EXPECT_EQ(weapon->getSprite(), nullptr);
    EXPECT_EQ(weapon->getSize(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(weapon->GetCurrentHealth(), 100);
}

// Covers one whole flight. The centre of a mark lies 22 units above its point, so the path runs
// from y = 22 to y = 167 + 22 = 189, and the callback comes on landing.
TEST_F(WeaponTest, ABulletFliesFromPictureCentreToPictureCentreAtItsSpeed) {
    Weapon* weapon = make(R"({"type": "laser", "id": 1, "level": 1})");
    Mark* shooter = mark(eng::Vec2(0, 0));
    Mark* target = mark(eng::Vec2(0, 167));
    bool arrived = false;
    weapon->playBulletAnimation(shooter, target, [&] { arrived = true; });
    ASSERT_EQ(weapon->bulletPool.size(), 1u);
    // The pool keeps its reference when the bullet lands, so this pointer can still be used for
    // the checks after the flight.
    eng::Sprite* bullet = weapon->bulletPool.front().get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->parent(), worldLayer);
    EXPECT_EQ(bullet->localZ(), Weapon::kBulletZOrder);
    // It leaves 21 units along the line from the shooter's centre (0, 22).
    EXPECT_NEAR(bullet->position().y, 43, 1e-3);
    // (167 - 21) / (4 x 42) = 0.869 s.
    harness.stepSeconds(0.85);
    EXPECT_FALSE(arrived);
    harness.stepSeconds(0.05);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(bullet->isVisible()) << "back in the pool";
    // A landed bullet is hidden but left where it hit, so a new flight has to set its start
    // position again.
    EXPECT_NEAR(bullet->position().y, 189, 1e-3);
}

TEST_F(WeaponTest, ANearTargetIsHitAtOnceAndAGoneOneNotAtAll) {
    Weapon* weapon = make(R"({"type": "laser", "id": 1, "level": 1})");
    Mark* shooter = mark(eng::Vec2(0, 0));
    int hits = 0;
    // The marks are 20 units apart, less than the 21 a bullet skips at the start, so nothing is
    // left to fly. The callback runs inside the call, before any time is stepped.
    weapon->playBulletAnimation(shooter, mark(eng::Vec2(0, 20)), [&] { ++hits; });
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(weapon->bulletPool.empty()) << "no bullet";

    Mark* gone = mark(eng::Vec2(0, 300));
    // A destroyed target, a null shooter and a null target are treated alike: no bullet is made
    // and the callback is dropped, not delayed.
    gone->destroyed = true;
    weapon->playBulletAnimation(shooter, gone, [&] { ++hits; });
    weapon->playBulletAnimation(nullptr, mark(eng::Vec2(0, 300)), [&] { ++hits; });
    weapon->playBulletAnimation(shooter, nullptr, [&] { ++hits; });
    // A flight over 300 units would take (300 - 21) / 168 = 1.66 seconds, so 3 seconds would
    // reveal a late hit.
    harness.stepSeconds(3);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(weapon->bulletPool.empty());
}

// The pool grows only when no landed bullet is free. A null callback is accepted as well.
TEST_F(WeaponTest, BulletsInFlightArePooledAndLandedOnesReused) {
    Weapon* weapon = make(R"({"type": "laser", "id": 1, "level": 1})");
    Mark* shooter = mark(eng::Vec2(0, 0));
    Mark* target = mark(eng::Vec2(0, 167));
    weapon->playBulletAnimation(shooter, target, nullptr);
    weapon->playBulletAnimation(shooter, target, nullptr);
    ASSERT_EQ(weapon->bulletPool.size(), 2u);
    // Longer than the 0.869 second flight, so both bullets are back before the third shot.
    harness.stepSeconds(1);
    weapon->playBulletAnimation(shooter, target, nullptr);
    EXPECT_EQ(weapon->bulletPool.size(), 2u);
    EXPECT_TRUE(weapon->bulletPool.front().get()->isVisible()) << "the first bullet flies again";
}

TEST_F(WeaponTest, TheVaryingNumberCountsUpAndTheHitSparkRemovesItself) {
    Weapon* weapon = make(R"({"type": "rifle", "id": 1, "level": 1})");
    // The count starts at 1 for a new weapon and moves on with each call, so reading it changes
    // the next answer.
    EXPECT_EQ(weapon->getRand(), 1);
    EXPECT_EQ(weapon->getRand(), 2);
    eng::RefPtr<eng::ParticleSystem> spark(weapon->GetHitParticle());
    ASSERT_NE(spark.get(), nullptr);
    // Nobody has to take the spark off the scene afterwards; it goes once its particles have
    // finished.
    EXPECT_TRUE(spark->autoRemovesOnFinish());
    EXPECT_EQ(spark->localZ(), Weapon::kHitParticleZOrder);
}

TEST_F(WeaponTest, CancellingABuildRefundsHalfTheFirstLevelPriceAndDropsTheWeapon) {
    FundManager::setupFunds(1000, 5000, 0);
    Weapon* rifle = plain("rifle", 5);
    Weapon* other = plain("rifle", 6);
    // The list holds plain pointers and kept holds the references, so removing an entry here does
    // not free the weapon.
    WeaponManager::weapons = {rifle, other, rifle};
    // Adds 301 / 2 = 150 to the 1000. Entries are matched by object and not by type, so the other
    // rifle stays while both entries of the cancelled one go.
    rifle->onBuildCancelled();
    EXPECT_EQ(FundManager::funds, 1150) << "301 / 2, truncated";
    EXPECT_EQ(WeaponManager::weapons, std::vector<Weapon*>{other}) << "every entry of it";
}

// Two weapons share id 4 on purpose, so the order of the list decides the lookup. Missing entries
// and members read as 0, and an unknown id gives null.
TEST_F(WeaponTest, TheListsLookupsAndEnergy) {
    Weapon* a = plain("rifle", 4);
    Weapon* b = plain("uzi", 4);
    Weapon* c = plain("rifle", 9);
    EXPECT_TRUE(WeaponManager::getWeaponsByType("rifle").empty());
    WeaponManager::weapons = {b, a, c};
    EXPECT_EQ(WeaponManager::getWeaponById(4), b) << "the first with the id";
    EXPECT_EQ(WeaponManager::getWeaponById(5), nullptr);
    // The matches keep the order they have in the list.
    EXPECT_EQ(WeaponManager::getWeaponsByType("rifle"), (std::vector<Weapon*>{a, c}));
    EXPECT_EQ(WeaponManager::getEnergyForWeapon("rifle"), 2);
    EXPECT_EQ(WeaponManager::getEnergyForWeapon("uzi"), 0) << "no energy member";
    EXPECT_EQ(WeaponManager::getEnergyForWeapon("laser"), 0) << "no entry";
    EXPECT_EQ(WeaponManager::getLevelValue("rifle", 1, "cost"), 301);
}

TEST_F(WeaponTest, TheTableIsNeverReplacedAndABrokenHomeTableIsRefused) {
    // The refused text is valid, so only the table already loaded stands in its way; the energy
    // stays 2 and does not become 9.
    EXPECT_FALSE(WeaponManager::setWeaponsInfoText(R"({"rifle": {"energy": 9}})"));
    EXPECT_EQ(WeaponManager::getEnergyForWeapon("rifle"), 2);
    WeaponManager::reset();
    eng::LogCapture log;
    EXPECT_FALSE(WeaponManager::setWeaponsInfoText("{not json"));
    EXPECT_FALSE(WeaponManager::setWeaponsInfoText("[]"));
    EXPECT_TRUE(log.contains("weapons table"));
    // Deep nesting is an error, not a stack overflow.
    EXPECT_FALSE(WeaponManager::setWeaponsInfoText(std::string(100000, '[')));
    // Failed attempts leave no table behind, so a good text is still accepted after them without
    // another reset.
    EXPECT_TRUE(WeaponManager::setWeaponsInfoText(kTable));
}

// ---- The packaged table --------------------------------------------------

class PackagedWeaponsTableTest : public ::testing::Test {
protected:
    // No text is set after the reset, so getWeaponsInfo() has to come up with the packaged table
    // itself. The reset in TearDown then clears the way for the next test to set its own.
    void SetUp() override { WeaponManager::reset(); }
    void TearDown() override { WeaponManager::reset(); }
    eng::testing::Harness harness;
};

TEST_F(PackagedWeaponsTableTest, EveryTypeCarriesEveryMemberItsReadersUse) {
    const rapidjson::Document& table = WeaponManager::getWeaponsInfo();
    ASSERT_TRUE(table.IsObject());
    std::vector<std::string> types;
    // rapidjson keeps members in the order of the text, so the comparison below checks the order
    // as well as the names.
    for (const auto& member : table.GetObject()) types.emplace_back(member.name.GetString());
    EXPECT_EQ(types, (std::vector<std::string>{"pistol", "rifle", "uzi", "shotgun", "grenade", "bazooka",
                                               "stealing_suit"}))
        << "in weaponry page order";
    constexpr int kWeaponryMaxLevel = 10;
    // A required weaponry level above this marks a type that the weaponry does not offer, as
    // opposed to one that merely needs a bigger weaponry.
    constexpr int kHiddenRequirement = 500;
    bool someBuildable = false;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        const rapidjson::Value& entry = WeaponManager::getWeaponInfo(type);
        for (const char* language : {"title_en", "title_fa", "desc"}) EXPECT_TRUE(entry[language].IsString());
        // An ASSERT, because the calls below are only valid on an array.
        ASSERT_TRUE(entry["allowed_units"].IsArray());
        EXPECT_FALSE(entry["allowed_units"].Empty());
        for (const auto& unit : entry["allowed_units"].GetArray()) {
            const std::string unitType = unit.GetString();
            EXPECT_TRUE(unitType == "male" || unitType == "female") << unitType;
        }
        EXPECT_GT(WeaponManager::getEnergyForWeapon(type), 0);
        EXPECT_GT(entry["range"].GetDouble(), 0);
        int mostAllowed = 0;
        // Level 0 counts too, so eleven keys must be present. mostAllowed carries the count of the
        // level before: 0, 2, 2, 3 would pass and 3, 2 would fail. After the loop it holds the
        // largest count.
        for (int weaponry = 0; weaponry <= kWeaponryMaxLevel; ++weaponry) {
            const std::string key = std::to_string(weaponry);
            ASSERT_TRUE(entry["number_allowed"][key.c_str()].IsInt()) << key;
            const int allowed = entry["number_allowed"][key.c_str()].GetInt();
            EXPECT_GE(allowed, mostAllowed) << "a bigger weaponry never allows fewer";
            mostAllowed = allowed;
        }
        // Both entries are read: "0" while the weapon is being built and "1" once it is finished.
        for (const char* level : {"0", "1"}) {
            SCOPED_TRACE(level);
            const rapidjson::Value& stats = entry["upgrades"][level];
            for (const char* member : {"cost", "time", "weaponry_level_required"})
                EXPECT_TRUE(stats[member].IsInt()) << member;
            // A weapon still being built shows figures too.
            EXPECT_GT(stats["dps"].GetDouble(), 0);
            EXPECT_GT(stats["shooting_speed"].GetDouble(), 0);
        }
        // Splits the types in two. One that is offered needs a price, a level within reach and a
        // count above zero at that level; a hidden one must have a count of zero throughout.
        const int required = WeaponManager::getLevelValue(type, 1, "weaponry_level_required");
        if (required <= kHiddenRequirement) {
            someBuildable = true;
            EXPECT_GT(WeaponManager::getLevelValue(type, 1, "cost"), 0);
            EXPECT_LE(required, kWeaponryMaxLevel);
            EXPECT_GT(entry["number_allowed"][std::to_string(required).c_str()].GetInt(), 0)
                << "the weaponry level that offers it allows one";
        } else {
            EXPECT_EQ(mostAllowed, 0) << "a type the weaponry never offers is never allowed there";
        }
    }
    // Without this, a table in which all types were hidden would pass with the checks for
    // buildable ones never run.
    EXPECT_TRUE(someBuildable);
    EXPECT_GT(WeaponManager::getLevelValue("pistol", 1, "weaponry_level_required"), kHiddenRequirement)
        << "pistols are every soldier's own, never built";
}

}  // namespace
