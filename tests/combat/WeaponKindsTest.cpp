// The weapon kinds as the game builds them: each type its class, bullet
// speed and sound, with the table's figures for the record's level.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/WeaponKinds.h"
#include "support/CombatWorld.h"

namespace {

using combattests::is;

// Builds weapons through the factory from small JSON records and checks where their figures come
// from. Class, bullet speed and sound belong to the kind, while damage, shooting speed and range
// come from the fixture's weapons table, at the record's level. The fixture loads that table in
// SetUp and holds a reference to the weapons it makes until TearDown, so the raw pointers used
// here stay valid through a test.
class WeaponKindsTest : public combattests::CombatWorld {};

TEST_F(WeaponKindsTest, EachTypeGivesItsKindWithTheTablesFigures) {
    const struct {
        const char* type;
        // Both template arguments are spelled out in the rows because std::function gives the
        // compiler nothing to deduce the object type from.
        std::function<bool(Weapon*)> isKind;
        float bulletSpeed;
        const char* sound;
        float dps;
        float shootingSpeed;
        float range;
    } cases[] = {
        {"pistol", is<Pistol, Weapon>, 10, "sounds/magnum.mp3", 12, 1.0f, 4},
        {"rifle", is<Rifle, Weapon>, 25, "sounds/rifle.mp3", 30, 1.5f, 6.5f},
        {"uzi", is<Uzi, Weapon>, 40, "sounds/uzi.mp3", 36, 0.3f, 3},
        {"stealing_suit", is<StealingSuit, Weapon>, 20, "sounds/canon_shot.mp3", 400, 4, 1},
        {"bazooka", is<Bazooka, Weapon>, 12, "sounds/bazooka.mp3", 80, 3, 7},
        {"shotgun", is<ShotGun, Weapon>, 20, "sounds/shotgun.mp3", 45, 1.2f, 2},
        {"grenade", is<Grenade, Weapon>, 12, "sounds/grenade.mp3", 60, 2.5f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The level defaults to 1, so the rows repeat the table's "1" entries: the pistol's 12,
        // not the 11 of level 0.
        Weapon* w = weapon(c.type, 12);
        EXPECT_TRUE(c.isKind(w));
        EXPECT_EQ(w->type, c.type);
        EXPECT_EQ(w->getId(), 12);
        EXPECT_FLOAT_EQ(w->bulletSpeed, c.bulletSpeed);
        EXPECT_EQ(w->getSound(), c.sound);
        EXPECT_FLOAT_EQ(w->GetDPS(), c.dps);
        EXPECT_FLOAT_EQ(w->GetShootingSpeed(), c.shootingSpeed);
        EXPECT_FLOAT_EQ(w->GetRange(), c.range);
        EXPECT_EQ(w->getIconAddress(), std::string("weapons/") + c.type + "/icon.png");
        EXPECT_EQ(w->getRand(), 1);
    }
    auto* shotgun = dynamic_cast<ShotGun*>(weapon("shotgun", 1));
    EXPECT_EQ(shotgun->spread, 25);
    auto* suit = dynamic_cast<StealingSuit*>(weapon("stealing_suit", 1));
    EXPECT_EQ(suit->team, 0);
    EXPECT_TRUE(dynamic_cast<Pistol*>(weapon("pistol", 1))->tracers.empty());
}

TEST_F(WeaponKindsTest, AWeaponBeingBuiltShowsTheFiguresOfLevelZero) {
    Weapon* building = weapon("rifle", -1, 0);
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((is<Rifle, Weapon>(building)));
    EXPECT_FLOAT_EQ(building->GetDPS(), 30);
    // The rifle has 30 at both levels, so only the pistol proves the level: 11 and 1.1 against 12
    // and 1.0.
    Weapon* pistol = weapon("pistol", -1, 0);
    EXPECT_FLOAT_EQ(pistol->GetDPS(), 11);
    EXPECT_FLOAT_EQ(pistol->GetShootingSpeed(), 1.1f);
}

}  // namespace
