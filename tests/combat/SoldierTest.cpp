// Soldiers, townsfolk and robots as the game builds them: the unit factory on
// a table of records (every kind, unknown types, the record that stands for
// no unit, weapon ids that name nothing), the soldier's weapons and who owns
// them, its pictures by weapon, settling and wandering at home, the
// townsfolk's strolls, and the free-weapon lookup.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/support/UnitLooks.h"
#include "combat/ISoldier.h"
#include "combat/Robot.h"
#include "combat/SoldierKinds.h"
#include "combat/Townsfolk.h"
#include "combat/WeaponKinds.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/SceneManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "support/CombatWorld.h"

namespace {

using combattests::is;
using eng::Vec2;

// Builds units from JSON records and checks what comes out, then drives some of them by hand.
// Weapons are registered with ownWeapon before the record that names them is read, because a unit
// resolves its weapon ids while it is being built. Units made through unit() stay in keptUnits, so
// their pointers remain valid to the end of a case; units taken straight from UnitFactory come
// with one reference that the case must release. Behaviour runs by calling tick on the unit, while
// walks and animations advance with the harness clock, so the two have to be stepped together.
class SoldierTest : public combattests::CombatWorld {
protected:
    // The base fixture goes first because it creates the world whose path map is built here;
    // without that map the cases that call goTo or wait for a stroll would have no routes to
    // follow.
    void SetUp() override {
        CombatWorld::SetUp();
        // A fixed seed makes the random choices, such as when a stroll sets out or how long a
        // soldier idles, come out the same on each run.
        eng::Random::useSeededSequences(12);
        world->findPathCreateMap();
    }
    // The random sources are put back before the base tears down, so the seed does not leak into
    // tests that run later in the same process.
    void TearDown() override {
        eng::Random::useSystemSources();
        CombatWorld::TearDown();
    }
    // The scene's tick of 0.1 s, for that many seconds.
    void tickFor(Unit* u, double seconds) {
        // Adding 0.1 in binary is inexact, so the sum can land just below the limit and give one
        // step more than expected: 3 seconds means 30 ticks, or 31. Use it where one extra tick
        // does no harm.
        for (double t = 0; t < seconds; t += 0.1) {
            u->tick(0.1f);
            harness.stepSeconds(0.1);
        }
    }
};

// The numbers are worked out by hand. Mia's factors are both 1.0, so her row shows a level 1
// female's plain 90 health and 1.1 speed. The van gets 5000 whatever its health factor says,
// townsfolk start at 100 of 200, and a missing or unknown type gives a plain Unit called "unknown"
// with its title dropped.
TEST_F(SoldierTest, EachRecordTypeGivesItsKind) {
    const struct {
        const char* record;
        // A function instead of a type name, because the last two rows need an exact typeid match:
        // a cast to the base class Unit would succeed for a soldier or a car as well and prove
        // nothing.
        std::function<bool(Unit*)> isKind;
        const char* type;
        const char* title;
        float current;
        float total;
        float speed;
        bool soldier;
    } cases[] = {
        // Level 2: health 1.1 x 120, speed 1.05 x 1.2 (not rounded).
        {R"({"type": "male", "title": "Rocco", "id": 7, "level": 2, "health": 1.1, "shootingAccuracy": 0.9,
             "speed": 1.05})",
         is<Male, Unit>, "male", "Rocco", 132, 132, 1.26f, true},
        {R"({"type": "female", "title": "Mia", "level": 1, "health": 1.0, "speed": 1.0})", is<Female, Unit>,
         "female", "Mia", 90, 90, 1.1f, true},
        {R"({"type": "car", "title": "Van", "level": 1, "health": 3.9, "speed": 1.5})", is<Car, Unit>, "car",
         "Van", 5000, 5000, 1.5f, true},
        {R"({"type": "citizen", "title": "ignored", "level": 1})", is<Citizen, Unit>, "citizen", "", 100, 200,
         1.2f, false},
        {R"({"type": "policeman", "level": 1})", is<Policeman, Unit>, "policeman", "", 100, 200, 1.2f, false},
        {R"({"type": "journalist", "level": 1})", is<Journalist, Unit>, "journalist", "", 100, 200, 1.2f,
         false},
        {R"({"type": "journalist2", "level": 1})", is<Journalist, Unit>, "journalist2", "", 100, 200, 1.2f,
         false},
        {R"({"type": "dragon", "title": "Puff", "level": 1})",
         [](Unit* u) { return typeid(*u) == typeid(Unit); }, "unknown", "", 100, 100, 1.2f, false},
        {R"({"level": 1})", [](Unit* u) { return typeid(*u) == typeid(Unit); }, "unknown", "", 100, 100, 1.2f,
         false},
    };
    // The loop stops at the first record that yields null, since the checks after it read through
    // the pointer; the trace names the record in a failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Unit* u = unit(c.record);
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(c.isKind(u));
        EXPECT_EQ(u->type, c.type);
        EXPECT_EQ(u->title, c.title);
        EXPECT_FLOAT_EQ(u->GetCurrentHealth(), c.current);
        EXPECT_FLOAT_EQ(u->GetTotalHealth(), c.total);
        EXPECT_FLOAT_EQ(u->speed, c.speed);
        EXPECT_EQ(u->isSoldier(), c.soldier);
        EXPECT_EQ(u->GetTeamId(), 0);
        EXPECT_NE(u->getSprite(), nullptr) << "inited";
    }
    EXPECT_TRUE(UnitManager::units.empty()) << "the factory never lists a unit";
    // The indexes follow the order of the table above: entry 0 is Rocco and entry 2 is the van.
    // Adding or moving rows before them means changing these numbers too.
    auto* car = dynamic_cast<Car*>(keptUnits[2].get());
    // This field is separate from the hit points: the same record gave 5000 from GetCurrentHealth,
    // while 3.9 is cut to 3 here.
    EXPECT_FLOAT_EQ(car->health, 3) << "the record's value, truncated";
    EXPECT_TRUE(car->weapons.empty()) << "a car carries nothing";
    EXPECT_TRUE(car->isFilled(Vec2(30, 30)));
    // A new unit has been sent nowhere, which shows as (-1, -1), a pair of coordinates that no
    // tile has. The soldier's targetTile starts the same way.
    EXPECT_EQ(car->destination, Vec2(-1, -1));
    auto* male = dynamic_cast<Male*>(keptUnits[0].get());
    EXPECT_EQ(male->state, SoldierState::ChangeTarget);
    EXPECT_FALSE(male->deployed);
    EXPECT_EQ(male->targetTile, Vec2(-1, -1));
}

TEST_F(SoldierTest, AStealingSuitSoldierRecordMakesNoUnitAndUsesNoNumber) {
    // The counter is static, so the case compares it with its earlier value instead of a fixed
    // number. An unchanged counter shows that the type is turned away before a number is handed
    // out.
    const int before = UnitManager::index;
    eng::LogCapture log;
    EXPECT_EQ(unit(R"({"type": "stealing_suit_soldier", "title": "Shade", "level": 1, "weapons": [1]})"),
              nullptr);
    EXPECT_EQ(UnitManager::index, before);
    EXPECT_TRUE(log.contains("stealing_suit_soldier"));
    EXPECT_FALSE(log.contains("no entry in the units table")) << "nothing is looked up for it";
}

// The weapons are registered rifle first but named uzi first, so the result shows that the
// record's order decides. It matters because getWeapon gives the first of the list, and the
// pictures and the free-weapon lookup go by that one.
TEST_F(SoldierTest, ASoldierCarriesThePlayersWeaponsItNamesAndSkipsIdsThatNameNone) {
    Weapon* rifle = ownWeapon("rifle", 501);
    Weapon* uzi = ownWeapon("uzi", 502);
    eng::LogCapture log;
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 7, 1, "[999, 502, 501]")));
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->weapons, (std::vector<Weapon*>{uzi, rifle})) << "in record order, 999 skipped";
    EXPECT_EQ(soldier->getWeapon(), uzi);
    EXPECT_TRUE(log.contains("999"));
}

// Three ways to end up without a weapon: an empty list, an id that matches nothing, and a JSON
// null in place of a list. Each must end with exactly one usable weapon, so callers of getWeapon
// need no null check.
TEST_F(SoldierTest, ASoldierWithoutAWeaponThatExistsGetsAPistolOfItsOwn) {
    // The player does own a rifle, which shows that the fallback does not hand out a weapon the
    // record never named. It is also the single entry counted at the end.
    ownWeapon("rifle", 501);
    const char* const lists[] = {"[]", "[999]", "null"};
    std::vector<Weapon*> pistols;
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("female", 8, 1, list)));
        ASSERT_EQ(soldier->weapons.size(), 1u) << "never a list holding none";
        Weapon* pistol = soldier->getWeapon();
        ASSERT_NE(pistol, nullptr);
        EXPECT_TRUE(dynamic_cast<Pistol*>(pistol));
        // The id -1 sets the soldier's own pistol apart from weapons that records refer to by id.
        EXPECT_EQ(pistol->getId(), -1);
        EXPECT_FLOAT_EQ(pistol->GetDPS(), 12) << "level 1";
        pistols.push_back(pistol);
    }
    // Both soldiers are still alive in keptUnits, so two different addresses really mean two
    // pistols and not one address used again after a free.
    EXPECT_NE(pistols[0], pistols[1]) << "one pistol per soldier";
    EXPECT_EQ(WeaponManager::weapons.size(), 1u) << "never in the player's list";
}

TEST_F(SoldierTest, AnOwnPistolDiesWithItsSoldierAndASharedWeaponOutlivesIt) {
    Weapon* rifle = ownWeapon("rifle", 501);
    eng::WeakRef<Weapon> pistol;
    eng::WeakRef<Unit> gone;
    {
        // The factory's result already carries one reference and RefPtr adds another. Releasing
        // the first leaves the RefPtr as sole owner, so the soldier dies at the closing brace;
        // without the release it would outlive the block and the weak references would not clear.
        eng::RefPtr<Unit> armed(
            UnitFactory::newUnit(world, combattests::parse(soldierRecord("male", 1, 1, "[501]"))));
        armed->release();
        eng::RefPtr<Unit> unarmed(
            UnitFactory::newUnit(world, combattests::parse(soldierRecord("male", 2, 1, "[]"))));
        unarmed->release();
        // Weak references watch the pistol and its soldier without keeping them alive, so they
        // read null once the objects are gone.
        pistol = unarmed->getWeapon();
        gone = unarmed.get();
        EXPECT_EQ(armed->getWeapon(), rifle);
    }
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(pistol.get(), nullptr) << "the soldier held the only reference";
    EXPECT_FLOAT_EQ(rifle->GetDPS(), 30) << "the player's rifle lives on";

    // Handing over a new list gives up the old one: the own pistol goes.
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 3, 1, "[]")));
    // The weak reference has to be taken before the new list is handed over, as afterwards nothing
    // leads to the old pistol any more.
    eng::WeakRef<Weapon> own(soldier->getWeapon());
    soldier->setWeapons({rifle});
    EXPECT_EQ(own.get(), nullptr);
    EXPECT_EQ(soldier->weapons, std::vector<Weapon*>{rifle});
    soldier->setWeapons({rifle});  // the same weapon again must not die in between
    EXPECT_EQ(soldier->getWeapon(), rifle);
    EXPECT_FLOAT_EQ(rifle->GetRange(), 6.5f);
}

TEST_F(SoldierTest, AStealingSuitHidesItsWearersTeam) {
    ownWeapon("stealing_suit", 601);
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("female", 4, 1, "[601]")));
    auto* suit = dynamic_cast<StealingSuit*>(soldier->getWeapon());
    ASSERT_NE(suit, nullptr);
    // The sign is dropped and the number goes to the suit: -2 is stored there as 2 while the
    // wearer itself reports 0. Whoever needs the wearer's real side has to ask the suit.
    soldier->SetTeamId(-2);
    EXPECT_EQ(soldier->GetTeamId(), 0) << "the defenses pass over team 0";
    EXPECT_EQ(suit->team, 2);

    auto* plain = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 5, 1, "[]")));
    // The same call on a soldier without a suit reads back as 2, so the 0 above comes from the
    // suit and not from the negative argument.
    plain->SetTeamId(-2);
    EXPECT_EQ(plain->GetTeamId(), 2);
    // A suit handed to a soldier of a team takes the team over.
    Weapon* second = ownWeapon("stealing_suit", 602);
    // Here the order is reversed: the team is set first and the suit comes later. The hand-over
    // must move the 2 into the suit and leave 0 behind, or a soldier would stay visible to the
    // defenses after changing into it.
    plain->setWeapons({second});
    EXPECT_EQ(plain->GetTeamId(), 0);
    EXPECT_EQ(dynamic_cast<StealingSuit*>(second)->team, 2);
}

// Picture names are built as prefix, direction, frame number. Standing uses frame 9 and shooting
// frame 10, so a female with a pistol facing 2 and shooting shows pistol_female-2-10.png. The
// pistol's prefix also names the kind of soldier, while a male's rifle pictures do without it.
TEST_F(SoldierTest, ASoldiersPicturesFollowItsFirstWeapon) {
    ownWeapon("rifle", 501);
    ownWeapon("stealing_suit", 601);
    const struct {
        const char* type;
        const char* weapons;
        int direction;
        bool shooting;
        const char* shadow;
        const char* standing;
    } cases[] = {
        {"male", "[]", 1, false, "pistol_male_shadow.png", "pistol_male-1-9.png"},
        {"female", "[]", 2, true, "pistol_female_shadow.png", "pistol_female-2-10.png"},
        {"male", "[501]", 3, false, "rifle_shadow.png", "rifle-3-9.png"},
        {"male", "[501]", 3, true, "rifle_shadow.png", "rifle-3-10.png"},
        {"female", "[601]", 5, false, "stealing_suit_shadow.png", "stealing_suit-5-9.png"},
    };
    // The shadow pictures have to be in the frame cache before a soldier is built, because its
    // shadow sprite is made along with it.
    for (const auto& c : cases) buildingtests::addFrame(c.shadow, 10, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standing);
        auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord(c.type, 1, 1, c.weapons)));
        // The sprite's first picture is replaced at once by the standing
        // loop; the shadow keeps the prefix the sprite was made with.
        ASSERT_NE(soldier->shadowSprite, nullptr);
        EXPECT_EQ(soldier->shadowSprite->pictureName(), c.shadow);
        EXPECT_NEAR(soldier->getScale(), 0.608f, 1e-6);
        soldier->direction = c.direction;
        // Direction and state are set by hand, and loadAnimation then picks the frames from them.
        // Changing the fields alone does not change the picture; the animation has to be loaded
        // again.
        soldier->state = c.shooting ? SoldierState::Shooting : SoldierState::Hunt;
        soldier->loadAnimation();
        const unittests::ShownLoop shown = unittests::shownLoop(soldier->getSprite());
        EXPECT_TRUE(shown.loops);
        EXPECT_EQ(shown.frames, std::vector<std::string>{c.standing});
    }
    auto* rifleman = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 2, 1, "[501]")));
    const std::vector<std::string> walk = unittests::walkFrames(*rifleman, 7);
    // The size is asserted first because front and back on an empty list are undefined. Walking
    // takes frames 1 to 8, just below the standing frame 9.
    ASSERT_EQ(walk.size(), 8u);
    EXPECT_EQ(walk.front(), "rifle-7-1.png");
    EXPECT_EQ(walk.back(), "rifle-7-8.png");
}

// Unlike the shooting pistol and rifle, whose single frame loops, the suit's sequence plays
// through once and ends.
TEST_F(SoldierTest, AShootingStealingSuitPlaysItsFifteenFramesOnce) {
    ownWeapon("stealing_suit", 601);
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 1, 1, "[601]")));
    soldier->direction = 4;
    soldier->state = SoldierState::Shooting;
    soldier->loadAnimation();
    const unittests::ShownLoop shown = unittests::shownLoop(soldier->getSprite());
    EXPECT_FALSE(shown.loops);
    std::vector<std::string> expected;
    // Ten frames run down from 18 to 9, then five go back up in steps of two: 9, 11, 13, 15, 17.
    // The 9 therefore appears twice in a row at the turn, and the total is 15.
    for (int n : {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 9, 11, 13, 15, 17})
        expected.push_back("stealing_suit-4-" + std::to_string(n) + ".png");
    EXPECT_EQ(shown.frames, expected);
}

TEST_F(SoldierTest, ASoldierSettledAtHomeWandersAndNeverFights) {
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 1, 1, "[]")));
    // Place and team are set before the soldier is settled, so the later checks can tell that it
    // moved from (20, 20) and that settling cleared team 2.
    soldier->setLocation(Vec2(20, 20));
    soldier->SetTeamId(2);
    // Not yet deployed: the behaviour does not run.
    tickFor(soldier, 3);
    // With about one chance in five per tick, some 30 ticks would leave a deployed soldier in
    // place only about once in 800 runs (0.8 to the power of 30), so standing still points to the
    // missing deployment rather than to luck.
    EXPECT_EQ(soldier->getLocation(), Vec2(20, 20));

    ASSERT_TRUE(soldier->joinWorld());
    soldier->settleAtHome();
    EXPECT_TRUE(world->units.contains(soldier));
    EXPECT_EQ(soldier->state, SoldierState::Wander);
    EXPECT_TRUE(soldier->deployed);
    EXPECT_EQ(soldier->GetTeamId(), 0);
    EXPECT_EQ(soldier->currentTarget.get(), nullptr);

    // The soldier is ticked inside the condition, once each time the harness asks, because the
    // decision to set out is taken in tick.
    ASSERT_TRUE(harness.stepUntil(
        [&] {
            soldier->tick(0.1f);
            return soldier->walking;
        },
        10))
        << "about one standing tick in five sets out";
    EXPECT_EQ(soldier->state, SoldierState::Wander);
    // No tick here: once started, the walk is carried by the harness clock alone.
    ASSERT_TRUE(harness.stepUntil([&] { return !soldier->walking; }, 120));
    EXPECT_NE(soldier->getLocation(), Vec2(20, 20));
    EXPECT_EQ(soldier->state, SoldierState::Wander) << "at home it never leaves its stroll";
    // Joining made the world a second owner, and removing the soldier gives that share up again.
    world->remove(soldier);
}

TEST_F(SoldierTest, ASoldierSentToAKnownTileEndsOnIt) {
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("female", 1, 1, "[]")));
    soldier->setLocation(Vec2(5, 5));
    ASSERT_TRUE(soldier->joinWorld());
    // goTo reports whether the walk could start, so a missing route fails here and not as a
    // timeout below.
    ASSERT_TRUE(soldier->goTo(Vec2(9, 7)));
    ASSERT_TRUE(harness.stepUntil([&] { return !soldier->walking; }, 20));
    EXPECT_EQ(soldier->getLocation(), Vec2(9, 7));
    // The accurate location counts in half tiles: tile (9, 7) reads as (18, 14). Mixing the two
    // scales puts a unit at twice its distance from the origin.
    EXPECT_EQ(soldier->getAccurateLocation(), Vec2(18, 14));
    world->remove(soldier);
}

TEST_F(SoldierTest, AnIdleSoldierAtHomeTurnsNowAndThen) {
    auto* soldier = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 1, 1, "[]")));
    // The fields are set by hand instead of through settleAtHome, which would put the soldier into
    // Wander and hide the fall back from Hunt to Idle.
    soldier->deployed = true;
    soldier->state = SoldierState::Hunt;
    soldier->tick(0.1f);
    EXPECT_EQ(soldier->state, SoldierState::Idle) << "a soldier that does not fight only idles";
    EXPECT_GE(soldier->idleTimer, 1);
    EXPECT_LT(soldier->idleTimer, 3);
    EXPECT_GE(soldier->direction, 1);
    EXPECT_LE(soldier->direction, 8);
    // The timer is at least 1 at this point, so one tick of 0.1 cannot run it out. The second tick
    // therefore just counts down, for example from 1.5 to 1.4, and draws no new time or direction.
    const float timer = soldier->idleTimer;
    soldier->tick(0.1f);
    EXPECT_FLOAT_EQ(soldier->idleTimer, timer - 0.1f);
}

TEST_F(SoldierTest, TownsfolkStrollShowNoBarAndAFleeingOneLeavesWhenItArrives) {
    auto* citizen = dynamic_cast<Townsfolk*>(unit(R"({"type": "citizen", "level": 1})"));
    citizen->setLocation(Vec2(20, 20));
    ASSERT_TRUE(citizen->joinWorld());
    citizen->settleAtHome();
    // Damage is the moment a bar would be expected, so the citizen is hurt before the node is
    // checked.
    citizen->Hit(30);
    EXPECT_EQ(citizen->healthBarNode, nullptr) << "townsfolk show no health bar";
    ASSERT_TRUE(harness.stepUntil(
        [&] {
            citizen->tick(0.1f);
            return citizen->walking;
        },
        10));

    // The stroll under way is ended first, so the walk to (22, 20) starts from rest.
    citizen->Stop();
    citizen->fleeing = true;
    ASSERT_TRUE(citizen->goTo(Vec2(22, 20)));
    // Speed rises from the usual 1.2 to 3.3 in tick, not when the flag is set, so one tick is
    // needed before the check.
    citizen->tick(0.1f);
    EXPECT_FLOAT_EQ(citizen->speed, 3.3f);
    EXPECT_FALSE(citizen->removed) << "still running";
    ASSERT_TRUE(harness.stepUntil([&] { return !citizen->walking; }, 10));
    // Arriving does not remove the citizen by itself; the next tick finds it fleeing and no longer
    // walking, and takes it out. The flag can still be read afterwards because keptUnits holds the
    // object.
    citizen->tick(0.1f);
    EXPECT_TRUE(citizen->removed);
    // The grid is indexed by x, then y, so tile (22, 20) is grid[22][20]. A removed unit must
    // leave its cell as well, or the cell would keep a pointer to something no longer in the
    // world.
    const SceneManager::Cell& cell = world->grid[22][20];
    EXPECT_EQ(std::find(cell.begin(), cell.end(), static_cast<IGameObj*>(citizen)), cell.end());
}

TEST_F(SoldierTest, ATownsfolkRecordInTheUnitsListIsFreedOnceByEachOwner) {
    // A home record may list townsfolk among the player's units: the scene's
    // own list and the world both hold it, and each gives up its own.
    eng::WeakRef<Unit> watch;
    {
        eng::RefPtr<Unit> own(
            UnitFactory::newUnit(world, combattests::parse(R"({"type": "citizen", "level": 1})")));
        own->release();
        own->setLocation(Vec2(12, 30));
        ASSERT_TRUE(own->joinWorld());
        ASSERT_TRUE(own->joinWorld()) << "joining twice lists it once";
        EXPECT_EQ(world->units.size(), 1u);
        watch = own.get();
        world->release();
        // Cleared so that the fixture's teardown does not touch the released world.
        world = nullptr;
        EXPECT_NE(watch.get(), nullptr) << "the scene's list still holds it";
    }
    EXPECT_EQ(watch.get(), nullptr);
}

// The lookup goes through the player's weapons in order and passes over those that are some listed
// soldier's first weapon. Soldiers count only once they are in UnitManager::units, which is why
// the case adds them there itself.
TEST_F(SoldierTest, TheFreeWeaponIsTheFirstThatNoSoldierCarriesFirst) {
    Weapon* five = ownWeapon("rifle", 5);
    Weapon* six = ownWeapon("rifle", 6);
    EXPECT_EQ(UnitManager::getFreeWeapon("rifle"), five);
    UnitManager::units.push_back(unit(soldierRecord("male", 1, 1, "[5]")));
    EXPECT_EQ(UnitManager::getFreeWeapon("rifle"), six);
    // Carried second, a weapon still counts as free.
    UnitManager::units.push_back(unit(soldierRecord("male", 2, 1, "[501, 6]")));
    // No weapon 501 exists in this case, so [501, 6] shrinks to 6 alone and 6 moves up to first
    // place. With 5 held by the first soldier, no rifle is left.
    EXPECT_EQ(UnitManager::getFreeWeapon("rifle"), nullptr) << "the second soldier carries 6 first";
    // Replacing the second soldier with one that carries 5 first and 6 second makes 6 free again.
    // The list holds plain pointers; the replaced soldier stays alive in keptUnits.
    UnitManager::units.back() = unit(soldierRecord("male", 3, 1, "[5, 6]"));
    EXPECT_EQ(UnitManager::getFreeWeapon("rifle"), six);
    EXPECT_EQ(UnitManager::getFreeWeapon("uzi"), nullptr);
    EXPECT_TRUE(UnitManager::getUnitsByType("female").empty());
}

TEST_F(SoldierTest, RobotsComeFromTheirOwnMakerAndCannotBeHurt) {
    const int before = UnitManager::index;
    eng::RefPtr<Unit> made(UnitFactory::newRobot(
        world, combattests::parse(R"({"type": "freeze", "id": 0, "level": 1, "loc_x": 4, "loc_y": 6})")));
    made->release();
    auto* robot = dynamic_cast<Robot*>(made.get());
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->serial, before);
    EXPECT_EQ(UnitManager::index, before + 1);
    EXPECT_EQ(robot->title, "robot_freeze");
    EXPECT_FLOAT_EQ(robot->speed, 2);
    EXPECT_FLOAT_EQ(robot->GetTotalHealth(), 10000);
    EXPECT_NEAR(robot->getScale(), 0.96f, 1e-6);
    // Five times its total health of 10000, so surviving cannot be a matter of hit points left
    // over.
    robot->Hit(50000);
    EXPECT_FALSE(robot->destroyed);
    // As with the suit, the robot reports team 0 and keeps the real number, without its sign, in
    // realTeam.
    robot->SetTeamId(-2);
    EXPECT_EQ(robot->GetTeamId(), 0);
    EXPECT_EQ(robot->realTeam, 2);
    EXPECT_EQ(UnitFactory::newRobot(world, combattests::parse(R"({"type": "male", "level": 1})")), nullptr);

    // Sent out and stopped at its goal, it sets its spell off where it stands.
    std::vector<Vec2> frozenAt;
    // The listener writes to a local vector by reference, so the vector must outlive each raise of
    // the event.
    EventManager::Listen(EventManager::FreezeAll, [&](IArg* arg) {
        if (auto* at = dynamic_cast<Vec2Arg*>(arg)) frozenAt.push_back(at->value);
    });
    // The robot was never sent anywhere, so clearing the flag by hand puts it in the state of one
    // that has just stopped: not walking and not yet marked as arrived. The next tick then sets
    // off the spell at the record's tile, (4, 6).
    robot->arrived = false;
    robot->tick(0.1f);
    harness.stepSeconds(0.5);
    // Comparing the whole vector also checks the count: a spell raised twice would fail here.
    EXPECT_EQ(frozenAt, std::vector<Vec2>{Vec2(4, 6)});
    EXPECT_TRUE(robot->destroyed);
}

}  // namespace
