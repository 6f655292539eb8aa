// The defenses as the game builds them: the factory gives each defense type
// its class and footprint through the kind registered at start-up, and each
// kind keeps its pictures, looks, own values and info rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/BuildingFactory.h"
#include "base/IGround.h"
#include "combat/Barrel.h"
#include "combat/Canon.h"
#include "combat/Dynamite.h"
#include "combat/Electro.h"
#include "combat/IDefense.h"
#include "combat/RocketLauncher.h"
#include "combat/Turret.h"
#include "combat/WatchTower.h"
#include "core/Lang.h"
#include "engine/Sprite.h"
#include "support/CombatWorld.h"

namespace {

using buildingtests::addFrame;
using combattests::is;
using eng::Vec2;
using Names = std::vector<std::string>;

class DefenseKindsTest : public combattests::CombatWorld {
protected:
    // A building without a sprite reads as "none", so a missing picture fails the comparison with
    // a readable value instead of dereferencing null.
    std::string picture(Building* b) { return b->getSprite() ? b->getSprite()->pictureName() : "none"; }
};

// The expected classes are checked with casts on what the factory returns, so a type registered
// with the wrong class fails here even if its footprint happens to fit.
TEST_F(DefenseKindsTest, EachDefenseTypeGivesItsClassFootprintAndGroundRole) {
    const struct {
        const char* type;
        std::function<bool(Building*)> isKind;
        Vec2 footprint;
        bool area;
        bool ground;
    } cases[] = {
        {"canon", is<Canon, Building>, Vec2(3, 3), true, false},
        {"rocketLauncher", is<RocketLauncher, Building>, Vec2(3, 3), false, false},
        {"electro", is<Electro, Building>, Vec2(3, 3), true, false},
        {"turret", is<Turret, Building>, Vec2(3, 3), false, false},
        {"watch_tower", is<WatchTower, Building>, Vec2(3, 3), false, false},
        {"dynamite", is<Dynamite, Building>, Vec2(2, 2), true, true},
        {"barrel", is<Barrel, Building>, Vec2(2, 2), true, false},
    };
    for (const auto& c : cases) {
        Building* b = make(c.type, 1, Vec2(10, 12), 31);
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(c.isKind(b));
        EXPECT_EQ(b->type, c.type);
        EXPECT_EQ(b->getId(), 31);
        EXPECT_EQ(b->getSize(), c.footprint);
        EXPECT_EQ(dynamic_cast<IDefenseArea*>(b) != nullptr, c.area);
        // The single-target interface is expected exactly when the area one is absent, so a class
        // that has both or neither fails.
        EXPECT_EQ(dynamic_cast<IDefenseSingle*>(b) != nullptr, !c.area);
        // The interface and the answer of isGround() are checked apart, because a kind could have
        // one without the other.
        EXPECT_EQ(dynamic_cast<IGround*>(b) != nullptr, c.ground);
        EXPECT_EQ(b->isGround(), c.ground);
        EXPECT_EQ(b->name, IDefense::kName) << "the battle ticks it";
        EXPECT_TRUE(b->blocksTile);
    }
}

TEST_F(DefenseKindsTest, ABarrelStandsOnAClearPlateAndDynamiteOnNone) {
    Building* barrel = make("barrel", 1, Vec2(2, 2));
    // The plate is read only after attaching, and it must hang on the world layer itself rather
    // than on the barrel's sprite.
    ASSERT_TRUE(barrel->attach(true));
    ASSERT_NE(barrel->groundSprite, nullptr);
    EXPECT_EQ(barrel->groundSprite->pictureName(), "icons3/transparent.png");
    EXPECT_EQ(barrel->groundSprite->parent(), worldLayer);
    Building* dynamite = make("dynamite", 1, Vec2(8, 2));
    ASSERT_TRUE(dynamite->attach(true));
    EXPECT_EQ(dynamite->groundSprite, nullptr) << "a ground piece draws no plate";
}

// For the defenses with three-tile footprints the levels above 0 share pictures in pairs, half the
// level rounded up: 3 gives 2, 4 gives 2, 5 gives 3. A barrel uses its level as it is, so 2 gives
// 2. Level 0 differs by kind: a turret shows picture 1 with a direction, a rocket launcher picture
// 0 without one.
TEST_F(DefenseKindsTest, EachDefenseShowsThePictureOfItsLevelAndDirection) {
    const struct {
        const char* type;
        int level;
        const char* picture;
    } cases[] = {
        {"turret", 0, "turret-1-0.png"},
        {"turret", 3, "turret-2-0.png"},
        {"canon", 5, "canon-3-0.png"},
        {"watch_tower", 1, "watch_tower-1-0.png"},
        {"rocketLauncher", 0, "rocketLauncher-0.png"},
        {"rocketLauncher", 4, "rocketLauncher-2-0.png"},
        {"electro", 3, "electro-2.png"},
        {"barrel", 0, "barrel-0.png"},
        {"barrel", 2, "barrel-2.png"},
        {"dynamite", 0, "dynamite-0.png"},
    };
    // All frames are registered before the first building is made, so each kind has to choose by
    // its level and not by which picture happens to exist.
    for (const auto& c : cases) addFrame(c.picture, 240, 200);
    for (const auto& c : cases)
        EXPECT_EQ(picture(make(c.type, c.level)), c.picture) << c.type << " " << c.level;
}

// The footprint scale is multiplied by the kind's own factor. A canon gets 180 / 200 = 0.9, times
// 0.55 = 0.495; a barrel, two tiles wide, gets 120 / 200 = 0.6, times 0.6 = 0.36. A negative
// anchor y lies below the picture's lower edge, which lifts the picture above the building's
// position.
TEST_F(DefenseKindsTest, ScalesAndAnchorsFollowTheKindsTable) {
    const struct {
        const char* type;
        const char* picture;
        float scale;
        Vec2 anchor;
    } cases[] = {
        // Every picture is 200 wide: the footprint scale is int(w x 60) / 200.
        {"canon", "canon-1-0.png", 180.0f / 200 * 0.55f, Vec2(0.52f, -0.35f)},
        {"rocketLauncher", "rocketLauncher-1-0.png", 180.0f / 200 * 1.2f, Vec2(0.48f, 0)},
        {"electro", "electro-1.png", 180.0f / 200 * 0.75f, Vec2(0.5f, -0.1f)},
        {"turret", "turret-1-0.png", 180.0f / 200 * 0.7f, Vec2(0.42f, -0.14f)},
        {"watch_tower", "watch_tower-1-0.png", 180.0f / 200 * 0.55f, Vec2(0.47f, -0.2f)},
        {"barrel", "barrel-1.png", 120.0f / 200 * 0.6f, Vec2(0.5f, -0.22f)},
    };
    // The width of 200 is the divisor in the expected scales, so changing it here means changing
    // the table too. The height plays no part in them.
    for (const auto& c : cases) addFrame(c.picture, 200, 160);
    for (const auto& c : cases) {
        Building* b = make(c.type, 1);
        ASSERT_NE(b->getSprite(), nullptr) << c.type;
        EXPECT_FLOAT_EQ(b->getScale(), c.scale) << c.type;
        EXPECT_FLOAT_EQ(b->getSprite()->anchor().x, c.anchor.x) << c.type;
        EXPECT_FLOAT_EQ(b->getSprite()->anchor().y, c.anchor.y) << c.type;
    }
}

// Asking for the picture name is not a plain read: each call moves the blink on. Unlit, a picture
// lasts 20 calls and the cycle 40; lit, 10 and 20. The third part of the name tells lit from
// unlit, the last which half of the blink is showing.
TEST_F(DefenseKindsTest, DynamiteBlinksTwiceAsFastOnceLit) {
    auto* dynamite = dynamic_cast<Dynamite*>(make("dynamite", 2));
    ASSERT_NE(dynamite, nullptr);
    // The count is set to 0 so that the indexes below are exact call numbers.
    dynamite->blinkCounter = 0;
    Names seen;
    // One call more than a full cycle, so that index 40 shows the return to the first picture.
    for (int i = 0; i < 41; ++i) seen.push_back(dynamite->pictureName());
    EXPECT_EQ(seen[19], "dynamite-2-0-1.png");
    EXPECT_EQ(seen[20], "dynamite-2-0-2.png");
    EXPECT_EQ(seen[39], "dynamite-2-0-2.png");
    EXPECT_EQ(seen[40], "dynamite-2-0-1.png");

    dynamite->lit = true;
    dynamite->blinkCounter = 0;
    seen.clear();
    for (int i = 0; i < 21; ++i) seen.push_back(dynamite->pictureName());
    EXPECT_EQ(seen[9], "dynamite-2-1-1.png");
    EXPECT_EQ(seen[10], "dynamite-2-1-2.png");
    EXPECT_EQ(seen[20], "dynamite-2-1-1.png");
}

TEST_F(DefenseKindsTest, DefensesKeepTheirKindsValues) {
    auto* turret = dynamic_cast<IDefense*>(make("turret", 2));
    auto* canon = dynamic_cast<IDefense*>(make("canon", 2));
    auto* electro = dynamic_cast<IDefense*>(make("electro", 2));
    ASSERT_TRUE(turret && canon && electro);
    // The literal pins the shared name itself; comparing with IDefense::kName alone would still
    // pass if the constant changed.
    EXPECT_EQ(turret->name, "IDefense");
    EXPECT_EQ(turret->range, 9);
    EXPECT_EQ(turret->dps, 30);
    // This is the Turret class's own value: a bare IDefenseSingle of type "turret" waits 2 seconds
    // between shots in the battle tests.
    EXPECT_FLOAT_EQ(turret->interval, 0.1f);
    EXPECT_FLOAT_EQ(turret->bulletSpeed, 20);
    EXPECT_EQ(turret->shotSound, "sounds/turret.mp3");
    EXPECT_EQ(canon->arc, 1);
    EXPECT_FLOAT_EQ(canon->interval, 3);
    // Fits its picture names, which carry no direction.
    EXPECT_FALSE(electro->rotating);
    EXPECT_FLOAT_EQ(electro->interval, 0.5f);
}

// The last number of a row depends on the level: the range row ends in 0 at level 5 but in 9 at
// level 2, although the range is 9 at both. The titles are looked up through Lang as well, so the
// test does not depend on their wording.
TEST_F(DefenseKindsTest, ADefenseListsItsRangeAndDamageAfterItsHealth) {
    using Row = Building::InfoItem;
    auto top = make("turret", 5)->getInfoItems();
    // Stops the test before rows 1 and 2 are indexed in a list that is too short.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[1], Row("range", Lang::getString("range"), 9, 0));
    EXPECT_EQ(top[2], Row("dps", Lang::getString("dps"), 30, 0));
    auto low = make("turret", 2)->getInfoItems();
    EXPECT_EQ(low[1], Row("range", Lang::getString("range"), 9, 9));
}

}  // namespace
