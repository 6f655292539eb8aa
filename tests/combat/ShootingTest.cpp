// A soldier's shot through its weapon, the damage rule, the uzi's sound, the
// stealing suit's range and unmasking, the dying frames and what a dead
// soldier leaves behind; each weapon kind's flight; the defenses whose
// damage is a splash or a blast.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "combat/Barrel.h"
#include "combat/Canon.h"
#include "combat/Dynamite.h"
#include "combat/ISoldier.h"
#include "combat/SoldierKinds.h"
#include "combat/Turret.h"
#include "combat/WeaponKinds.h"
#include "combat/support/BattleWorld.h"
#include "engine/Audio.h"
#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

namespace {

using combattests::kBattleStep;
using eng::Vec2;

// Drives soldiers and defenses through single shots on a test map and checks health, states,
// sounds and the nodes left on the world layer. A test places its fighters with soldier() and
// enemy(), overrides the numbers it needs, then calls Shoot, tick or a weapon's animation
// directly. Bullets, fuses and dying frames run only as harness time is stepped, so assertions
// before and after a step separate what happens at once from what comes later. The audio call log
// is shared by the whole process, so the fixture empties it before each test.
class ShootingTest : public combattests::BattleWorld {
protected:
    void SetUp() override {
        BattleWorld::SetUp();
        // Cleared after the base set-up, so sounds made while the world is built don't reach the
        // counts of timesPlayed().
        eng::Audio::shared().clearCalls();
        // The targets' and defenses' pictures: a shot flies between pictures.
        for (int d = 0; d < 16; ++d)
            for (const char* kind : {"turret", "canon", "watch_tower", "rocketLauncher"})
                buildingtests::addFrame(std::string(kind) + "-1-" + std::to_string(d) + ".png");
        for (int i = 0; i < 8; ++i)
            buildingtests::addFrame("turret_fire_" + std::to_string(i) + ".png", 40, 40);
        for (const char* name : {"electro-1.png", "barrel-1.png", "dynamite-1-0-1.png", "dynamite-1-0-2.png",
                                 "dynamite-1-1-1.png", "dynamite-1-1-2.png"})
            buildingtests::addFrame(name, 80, 60);
    }

    // Effects played since the test began, by file.
    static int timesPlayed(const std::string& sound) {
        // Matches on the start of the logged call, so whatever the log writes after the file name
        // doesn't matter. A sound whose name merely begins with the given one would be counted
        // too.
        int n = 0;
        for (const std::string& call : eng::Audio::shared().calls())
            if (call.rfind("effect.play " + sound, 0) == 0) ++n;
        return n;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) harness.stepSeconds(kBattleStep);
    }
    // Collects the direct children of the world layer that are of the given class or derived from
    // it. Nodes nested deeper, such as a sprite inside a unit, are not found.
    template <class Node>
    std::vector<Node*> onMap() {
        std::vector<Node*> found;
        for (eng::Node* child : worldLayer->children())
            if (auto* node = dynamic_cast<Node*>(child)) found.push_back(node);
        return found;
    }
    std::vector<eng::RefPtr<IDefense>> keptDefenses;
};

// ---- The shot and its damage ------------------------------------------------------

TEST_F(ShootingTest, OneHitDealsDpsTimesDelayTimesAccuracy) {
    ISoldier* s = soldier({10, 10}, 2, 7, "rifle");
    Building* office = enemy("turret", {12, 10}, 60);
    Weapon* rifle = s->getWeapon();
    ASSERT_NE(rifle, nullptr);
    // These three numbers give 10 * 1.5 * 80 / 100 = 12 damage, the amount expected at the end.
    // They are set before Shoot so that the bullet in flight can't have used the table's values.
    rifle->dps = 10;
    rifle->shootingSpeed = 1.5f;
    s->shootingAccuracy = 80;
    office->SetTotalHealth(1000);
    office->SetCurrentHealth(1000);
    s->Shoot(office);
    EXPECT_EQ(s->state, SoldierState::Shooting);
    EXPECT_EQ(timesPlayed("sounds/rifle.mp3"), 1);
    // The damage comes when the bullet lands, not when it leaves.
    EXPECT_FLOAT_EQ(office->GetCurrentHealth(), 1000);
    harness.stepSeconds(1);
    EXPECT_FLOAT_EQ(office->GetCurrentHealth(), 1000 - 12);
}

TEST_F(ShootingTest, ASecondBulletAtAFallenTargetDoesNoDamageAndTheShooterChoosesAgain) {
    ISoldier* a = soldier({10, 10}, 2, 7, "rifle");
    ISoldier* b = soldier({10, 12}, 2, 8, "rifle");
    Building* office = enemy("turret", {14, 10}, 60);
    // b is given its target and state by hand because the last check is about b: when its bullet
    // lands on a fallen target, it must go from Shooting to ChangeTarget.
    b->currentTarget = office;
    b->state = SoldierState::Shooting;
    a->Shoot(office);
    b->Shoot(office);
    // Both bullets are still in the air here. Setting the health to 0 must mark the building
    // destroyed by itself, since the test relies on that rather than on a call to Hit.
    office->SetCurrentHealth(0);  // the first bullet's hit, or anyone's
    ASSERT_TRUE(office->destroyed);
    const float before = office->GetCurrentHealth();
    harness.stepSeconds(1);
    EXPECT_EQ(office->GetCurrentHealth(), before);
    EXPECT_EQ(b->state, SoldierState::ChangeTarget);
}

TEST_F(ShootingTest, NothingIsShotUnlessAFightingArmedSoldierAimsAtALiveTarget) {
    ISoldier* s = soldier({10, 10}, 2, 7, "rifle");
    Building* office = enemy("turret", {12, 10}, 60);
    // Three refusals in turn: a soldier that isn't fighting, a destroyed target and a null one.
    // Fighting is switched back on after the first, so the other two are refused for their target
    // alone.
    s->fighting = false;
    s->Shoot(office);
    s->fighting = true;
    office->destroyed = true;
    s->Shoot(office);
    s->Shoot(nullptr);
    EXPECT_NE(s->state, SoldierState::Shooting);
    EXPECT_EQ(timesPlayed("sounds/rifle.mp3"), 0);
}

TEST_F(ShootingTest, TheUziIsHeardOnEveryTenthShot) {
    ISoldier* s = soldier({10, 10}, 2, 7, "uzi");
    Building* office = enemy("turret", {12, 10}, 60);
    // Enough health to outlast all 25 shots, since a fallen target would end the shooting and the
    // count with it.
    office->SetTotalHealth(1e9f);
    office->SetCurrentHealth(1e9f);
    for (int i = 0; i < 25; ++i) s->Shoot(office);
    // Three sounds in 25 shots fit shots 1, 11 and 21. Sounding on shots 10 and 20 instead would
    // give only two.
    EXPECT_EQ(timesPlayed("sounds/uzi.mp3"), 3);
}

TEST_F(ShootingTest, TheSuitLaysItsBombOnlyInRangeAndItsFirstHitUnmasksTheWearer) {
    ISoldier* s = soldier({10, 10}, 2, 7, "stealing_suit");
    auto* suit = dynamic_cast<StealingSuit*>(s->getWeapon());
    ASSERT_NE(suit, nullptr);
    // While masked, the wearer reports team 0 instead of the team 2 it was created with. Team 0 is
    // never chosen as a target, which is what hides it.
    EXPECT_EQ(s->GetTeamId(), 0);
    Building* far = enemy("turret", {30, 30}, 60);
    s->Shoot(far);
    EXPECT_NE(s->state, SoldierState::Shooting);

    Building* near = enemy("turret", {11, 10}, 61);
    near->SetTotalHealth(1e6f);
    near->SetCurrentHealth(1e6f);
    s->Shoot(near);
    EXPECT_EQ(s->state, SoldierState::Shooting);
    // The bomb goes off after the suit's shooting speed.
    harness.stepSeconds(suit->GetShootingSpeed() - 0.2f);
    EXPECT_EQ(s->GetTeamId(), 0);
    harness.stepSeconds(0.4f);
    EXPECT_EQ(s->GetTeamId(), 2);
    EXPECT_LT(near->GetCurrentHealth(), 1e6f);
    // One sound for two calls of Shoot: the refused shot at the far building makes none.
    EXPECT_EQ(timesPlayed("sounds/canon_shot.mp3"), 1);
}

// ---- Death ------------------------------------------------------------------------

TEST_F(ShootingTest, ADyingSoldierPlaysItsFramesThenLeavesTheWorldAndItsCell) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    // Direction 1 has no dying picture of its own and uses picture 2, hence the 2 in the frame
    // names below.
    s->direction = 1;
    s->Hit(1e6f);
    EXPECT_FALSE(s->fighting);
    // Marked destroyed only at the end of its dying second.
    EXPECT_FALSE(s->destroyed);
    eng::Sprite* dying = s->dyingSprite.get();
    ASSERT_NE(dying, nullptr);
    EXPECT_FALSE(s->getSprite()->isVisible());
    // A short step before the animation is looked up by its tag, early enough that the frames are
    // still playing.
    harness.stepSeconds(0.05f);
    auto* frames = dynamic_cast<eng::FrameAnimation*>(dying->actionByTag(ISoldier::kDyingTag));
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->frameNames().size(), 10u);
    EXPECT_EQ(frames->frameNames().front(), "dying-pistol_male-2-0.png");
    EXPECT_EQ(frames->frameNames().back(), "dying-pistol_male-2-9.png");
    harness.stepSeconds(2.2f);
    EXPECT_TRUE(s->destroyed);
    EXPECT_FALSE(world->units.contains(s));
    // The soldier has to leave both the unit list and its grid cell. One left in the cell would
    // still be found by code that searches the map by cells.
    const SceneManager::Cell& cell = world->grid[10][10];
    EXPECT_EQ(std::count(cell.begin(), cell.end(), s), 0);
    EXPECT_FALSE(s->dyingSprite);
}

TEST_F(ShootingTest, DyingFramesFollowTheWeaponAndUnitType) {
    struct Case {
        const char* weapon;
        const char* unit;
        const char* prefix;
        int frames;
    };
    // The unit type matters only for some weapons: the pistol has separate male and female frames,
    // with 10 and 9 pictures, while grenade and stealing_suit have one set. An empty prefix with 0
    // frames means there is no dying animation, as for a car or an unlisted weapon.
    for (const Case& c :
         {Case{"pistol", "male", "pistol_male", 10}, Case{"pistol", "female", "pistol_female", 9},
          Case{"pistol", "car", "", 0}, Case{"grenade", "female", "grenade", 5},
          Case{"stealing_suit", "female", "stealing_suit", 10}, Case{"laser", "male", "", 0}}) {
        const auto [prefix, frames] = ISoldier::dyingFrames(c.weapon, c.unit);
        EXPECT_EQ(prefix, c.prefix) << c.weapon << " " << c.unit;
        EXPECT_EQ(frames, c.frames) << c.weapon << " " << c.unit;
    }
    // Eight facing codes share four pictures: an odd code takes the next even one, so 3 gives 4,
    // and an even code keeps its own.
    for (auto [code, picture] : {std::pair{1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 6}, {6, 6}, {7, 8}, {8, 8}})
        EXPECT_EQ(ISoldier::dyingDirection(code), picture) << code;
}

TEST_F(ShootingTest, ACarDiesAtOnce) {
    // Built from JSON and put on the map step by step, because the soldier() helper isn't used for
    // cars. The car joins the unit list last, after it has a team, a location and its nodes.
    auto* car = dynamic_cast<Car*>(unit(R"({"type": "car", "id": 70, "level": 1, "health": 1,
        "shootingAccuracy": 1, "speed": 1, "weapons": []})"));
    ASSERT_NE(car, nullptr);
    car->SetTeamId(2);
    car->init();
    car->setLocation({10, 10});
    car->attach();
    world->units.push_back(car);
    car->Hit(1e6f);
    // No time is stepped after the hit: the car must be destroyed and out of the unit list by the
    // time Hit returns.
    EXPECT_TRUE(car->destroyed);
    EXPECT_FALSE(car->dyingSprite);
    EXPECT_FALSE(world->units.contains(car));
}

// ---- Weapon kinds -----------------------------------------------------------------

TEST_F(ShootingTest, APistolShotTooCloseHitsAtOnceAndAFarOneFliesAtItsBulletSpeed) {
    ISoldier* s = soldier({10, 10}, 2, 7);
    Weapon* pistol = s->getWeapon();
    Building* office = enemy("turret", {20, 20}, 60);
    int hits = 0;
    // Moved by hand to the edge cases' distances from the raised muzzle.
    auto* kind = dynamic_cast<WeaponKind*>(pistol);
    ASSERT_NE(kind, nullptr);
    ShotPath path = kind->pathTo(s, office);
    ASSERT_TRUE(path.valid);
    // Where the bullet aims, from where the target's picture stands.
    const Vec2 raise = path.destination - office->getSprite()->position();
    office->getSprite()->setPosition(path.raised + Vec2(50, 0) - raise);
    path = kind->pathTo(s, office);
    EXPECT_TRUE(path.immediate);
    // Too close to fly: the callback must run inside this call, since no time is stepped before
    // the count is checked.
    pistol->playBulletAnimation(s, office, [&] { ++hits; });
    EXPECT_EQ(hits, 1);

    office->getSprite()->setPosition(path.raised + Vec2(450, 0) - raise);
    path = kind->pathTo(s, office);
    EXPECT_FALSE(path.immediate);
    // 450 units in 1 s gives the pistol's bullet speed. The steps below bracket the landing: no
    // hit at 0.9 s, a hit by 1.1 s.
    EXPECT_NEAR(path.seconds, 1.0, 1e-6);
    pistol->playBulletAnimation(s, office, [&] { ++hits; });
    harness.stepSeconds(0.9f);
    EXPECT_EQ(hits, 1);
    harness.stepSeconds(0.2f);
    EXPECT_EQ(hits, 2);
}

TEST_F(ShootingTest, PistolSparksOnEveryThirdHitAndTheRifleOnEvery) {
    ISoldier* s = soldier({5, 5}, 2, 7);
    ISoldier* r = soldier({5, 7}, 2, 8, "rifle");
    Building* office = enemy("turret", {25, 25}, 60);
    office->SetTotalHealth(1e9f);
    office->SetCurrentHealth(1e9f);
    auto sparks = [this] { return onMap<eng::ParticleSystem>().size(); };
    for (int i = 1; i <= 3; ++i) {
        s->getWeapon()->playBulletAnimation(s, office, [] {});
        // Long enough for the bullet to land and its tracer to hide before the next shot.
        // Overlapping shots would need more than one tracer and break the size check below.
        harness.stepSeconds(3);
        EXPECT_EQ(sparks(), i == 3 ? 1u : 0u) << "pistol hit " << i;
    }
    // The pistol's tracers are reused once hidden: one was enough.
    EXPECT_EQ(dynamic_cast<Pistol*>(s->getWeapon())->tracers.size(), 1u);
    harness.stepSeconds(5);
    // Read after a further wait that gives the pistol's spark time to burn out, so the rifle's
    // single hit shows as exactly one more.
    const std::size_t before = sparks();
    r->getWeapon()->playBulletAnimation(r, office, [] {});
    harness.stepSeconds(1.5f);
    EXPECT_EQ(sparks(), before + 1);
}

TEST_F(ShootingTest, TheShotgunFiresThreeToSixPelletsAndOneCarriesTheHit) {
    ISoldier* s = soldier({10, 10}, 2, 7, "shotgun");
    auto* gun = dynamic_cast<ShotGun*>(s->getWeapon());
    ASSERT_NE(gun, nullptr);
    Building* office = enemy("turret", {20, 10}, 60);
    // The number of pellets varies from shot to shot, so several rounds are fired. Each takes a
    // fresh count of draw nodes first, and after 2 s the map must be back at that count.
    for (int round = 0; round < 8; ++round) {
        const std::size_t before = onMap<eng::DrawNode>().size();
        int hits = 0;
        // However many pellets fly, the callback runs once. Were each pellet to carry it, one shot
        // would deal three to six times its damage.
        gun->playBulletAnimation(s, office, [&] { ++hits; });
        const std::size_t pellets = onMap<eng::DrawNode>().size() - before;
        EXPECT_EQ(pellets, static_cast<std::size_t>(gun->lastPellets));
        EXPECT_GE(gun->lastPellets, 3);
        EXPECT_LE(gun->lastPellets, 6);
        harness.stepSeconds(2);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(onMap<eng::DrawNode>().size(), before);
    }
}

TEST_F(ShootingTest, ArcingShotsLandAndLeaveNothingBehind) {
    for (const char* type : {"bazooka", "grenade"}) {
        // Both rounds share one world, so the first letter of the type picks different ids for
        // each round's soldier and building.
        ISoldier* s = soldier({10, 10}, 2, type[0] == 'b' ? 7 : 8, type);
        Building* office = enemy("turret", {20, 14}, type[0] == 'b' ? 60 : 61);
        const std::size_t before = worldLayer->children().size();
        int hits = 0;
        s->getWeapon()->playBulletAnimation(s, office, [&] { ++hits; });
        EXPECT_EQ(onMap<NormalMissile>().size(), 1u) << type;
        harness.stepSeconds(3);
        EXPECT_EQ(hits, 1) << type;
        EXPECT_TRUE(onMap<NormalMissile>().empty()) << type;
        // Only the spark of the hit stays until it burns out.
        EXPECT_LE(worldLayer->children().size(), before + 1) << type;
    }
}

// ---- Splashes and blasts ------------------------------------------------------------

TEST_F(ShootingTest, ACanonShellOnTheCornerCoversThreeByThreeWithTheOuterRingAtHalf) {
    auto* canon = dynamic_cast<Canon*>(enemy("canon", {30, 30}, 60));
    ASSERT_NE(canon, nullptr);
    // Full damage is 10 * 3 = 30, and half of it, 15, falls on the outer ring.
    canon->dps = 10;
    canon->interval = 3;
    struct Case {
        Vec2 tile;
        float damage;
    };
    std::vector<std::pair<ISoldier*, float>> soldiers;
    int id = 100;
    // The shell lands on (0, 0), so of the 5 x 5 square only columns and rows 0 to 2 lie on the
    // map. Tiles up to 1 away take 30, those 2 away take 15, and (3, 0) is out of reach. This also
    // checks that negative cells are skipped.
    for (const Case& c :
         {Case{{0, 0}, 30}, Case{{1, 1}, 30}, Case{{2, 2}, 15}, Case{{0, 2}, 15}, Case{{3, 0}, 0}}) {
        ISoldier* s = soldier(c.tile, 2, id++);
        s->SetTotalHealth(1000);
        s->SetCurrentHealth(1000);
        soldiers.emplace_back(s, c.damage);
    }
    // A friend of the canon on the shell's cell is spared.
    ISoldier* friendly = soldier({0, 1}, 1, id++);
    const float friendHealth = friendly->GetCurrentHealth();
    canon->DestroyTargetIn5in5Tiles(0, 0);
    for (const auto& [s, damage] : soldiers)
        EXPECT_FLOAT_EQ(1000 - s->GetCurrentHealth(), damage)
            << s->getLocation().x << "," << s->getLocation().y;
    EXPECT_FLOAT_EQ(friendly->GetCurrentHealth(), friendHealth);
}

TEST_F(ShootingTest, ABarrelShotDownBlastsTheSoldiersAroundItsShooterIncluded) {
    auto* barrel = dynamic_cast<Barrel*>(enemy("barrel", {20, 20}, 60));
    ASSERT_NE(barrel, nullptr);
    barrel->dps = 100000;
    // Three soldiers in reach, each killed by the blast that one of them set off.
    ISoldier* shooter = soldier({19, 20}, 2, 7, "rifle");
    soldier({22, 21}, 2, 8);
    soldier({21, 22}, 2, 9);
    ISoldier* far = soldier({35, 35}, 2, 10);
    shooter->currentTarget = barrel;
    // The immediate hit of a shot from right beside it.
    barrel->SetCurrentHealth(1);
    // One call runs the whole chain: the hit fells the barrel, its blast strikes everyone in
    // reach, and the shooter dies inside its own DestroyTarget. That method must therefore cope
    // with its soldier dying before it returns.
    shooter->DestroyTarget(barrel);
    EXPECT_TRUE(barrel->destroyed);
    int dying = 0;
    // The dead are still in the unit list while their dying frames play, so they can be counted
    // here. After the 3 s below only the far soldier remains.
    for (Unit* u : world->units.snapshot())
        if (auto* s = dynamic_cast<ISoldier*>(u); s && !(s->GetCurrentHealth() > 0)) ++dying;
    EXPECT_EQ(dying, 3);
    EXPECT_GT(far->GetCurrentHealth(), 0);
    harness.stepSeconds(3);
    EXPECT_EQ(world->units.size(), 1u);
}

TEST_F(ShootingTest, DynamiteIsLitByTheFirstSoldierInRangeAndBlowsThreeSecondsLater) {
    auto* charge = dynamic_cast<Dynamite*>(enemy("dynamite", {20, 20}, 60));
    ASSERT_NE(charge, nullptr);
    charge->dps = 50;
    // Even a huge hit doesn't destroy the charge. It goes off only through its fuse.
    charge->Hit(1e6f);
    EXPECT_FALSE(charge->destroyed);
    ISoldier* walker = soldier({21, 21}, 2, 7);
    walker->SetTotalHealth(1000);
    walker->SetCurrentHealth(1000);
    charge->tick(kBattleStep);
    EXPECT_TRUE(charge->lit);
    // It leaves before the blast; another one arrives.
    walker->setLocation({38, 38});
    // The grid is edited by hand because the test moves the walker without its usual walking. Left
    // in the old cell, it could still be found beside the charge and take the blast.
    world->grid[21][21].clear();
    world->grid[38][38].push_back(walker);
    ISoldier* late = soldier({20, 21}, 2, 8);
    late->SetTotalHealth(1000);
    late->SetCurrentHealth(1000);
    harness.stepSeconds(2.9f);
    EXPECT_FALSE(charge->destroyed);
    harness.stepSeconds(0.2f);
    EXPECT_TRUE(charge->destroyed);
    // The blast deals dps times 3, here 150, to whoever is in reach when it goes off. The soldier
    // that lit the fuse but has left loses nothing.
    EXPECT_FLOAT_EQ(late->GetCurrentHealth(), 1000 - 50 * 3);
    EXPECT_FLOAT_EQ(walker->GetCurrentHealth(), 1000);
    EXPECT_GE(charge->fuse, 90);
}

TEST_F(ShootingTest, EachDefenseKindFindsTurnsToAndHitsASoldierWithItsOwnShot) {
    struct Case {
        const char* type;
        // Whether the kind's own look of a shot is on the map (or the
        // turret's flash shows) at some tick of the fight.
        std::function<bool(Building*)> looks;
    };
    // Generic, so the same check serves the draw nodes of some kinds and the missiles of others.
    const auto any = [](auto found) { return !found.empty(); };
    const Case cases[] = {
        {"turret",
         [](Building* b) {
             eng::Sprite* flash = dynamic_cast<Turret*>(b)->fireSprite.get();
             // The flash sprite may not exist until the turret has fired, so it is checked for
             // null before its visibility.
             return flash && flash->isVisible();
         }},
        {"watch_tower", [this, any](Building*) { return any(onMap<eng::DrawNode>()); }},
        {"rocketLauncher", [this, any](Building*) { return any(onMap<NormalMissile>()); }},
        {"electro", [this, any](Building*) { return any(onMap<eng::DrawNode>()); }},
        {"canon", [this](Building*) { return countInWorld("buildings/bullet.png") > 0; }},
    };
    int id = 60;
    for (const Case& c : cases) {
        auto* defense = dynamic_cast<IDefense*>(enemy(c.type, {20, 20}, id++));
        ASSERT_NE(defense, nullptr) << c.type;
        ISoldier* s = soldier({25, 21}, 2, id++);
        s->SetTotalHealth(1e6f);
        s->SetCurrentHealth(1e6f);
        bool seen = false;
        // Ends at the first loss of health or after 480 ticks, so a kind that never hits fails
        // below instead of looping forever.
        for (int tick = 0; tick < 60 * 8 && !(s->GetCurrentHealth() < 1e6f); ++tick) {
            defense->tick(kBattleStep);
            harness.stepSeconds(kBattleStep);
            // Looked at on every tick, because a shot's picture may be gone again by the time the
            // damage shows.
            seen = seen || c.looks(defense);
        }
        EXPECT_LT(s->GetCurrentHealth(), 1e6f) << c.type << " never hit";
        EXPECT_TRUE(seen) << c.type << " showed none of its own shot";
        // The desired direction may lie outside 0 to 15, even below zero, so it is folded first:
        // -3 becomes 13 and 18 becomes 2. Kinds that don't rotate are left out.
        if (defense->rotating)
            EXPECT_EQ(defense->direction, (defense->desiredDirection % 16 + 16) % 16)
                << c.type << " did not turn";
        // The next kind fights alone.
        defense->SetCurrentHealth(0);
        s->SetCurrentHealth(0);
        // Time for the dying frames to end and for stray shots to clear. watch_tower and electro
        // are both recognised by draw nodes, so a leftover from one would pass for the other's
        // shot.
        harness.stepSeconds(4);
    }
}

TEST_F(ShootingTest, TheTurretsFlashSitsByItsTableAndCountsDownOnlyWhenNotFrozen) {
    EXPECT_EQ(Turret::flashPosition(0), Vec2(176, 144));
    EXPECT_EQ(Turret::flashPosition(-180), Vec2(18, 145));
    EXPECT_EQ(Turret::flashPosition(-22), Vec2(172, 118));
    EXPECT_EQ(Turret::flashPosition(13), Vec2(-78, 319));
    auto* turret = dynamic_cast<Turret*>(enemy("turret", {20, 20}, 60));
    ASSERT_NE(turret, nullptr);
    turret->fireTicks = Turret::kFlashTicks;
    // A frozen turret must keep its flash count through a tick. Setting the freeze back to 0 thaws
    // it, and the next tick takes off exactly one.
    turret->SetFreeze(5.0f);
    turret->tick(kBattleStep);
    EXPECT_EQ(turret->fireTicks, Turret::kFlashTicks);
    turret->SetFreeze(0.0f);
    turret->tick(kBattleStep);
    EXPECT_EQ(turret->fireTicks, Turret::kFlashTicks - 1);
}

TEST_F(ShootingTest, TheTurretIsHeardOnEveryOtherShot) {
    auto* turret = dynamic_cast<Turret*>(enemy("turret", {20, 20}, 60));
    ASSERT_NE(turret, nullptr);
    ISoldier* s = soldier({25, 20}, 2, 7);
    s->SetTotalHealth(1e9f);
    s->SetCurrentHealth(1e9f);
    // Five shots give three sounds, on shots 1, 3 and 5. Starting with the second shot would give
    // two.
    for (int i = 0; i < 5; ++i) turret->Shoot(s);
    EXPECT_EQ(timesPlayed("sounds/turret.mp3"), 3);
}

}  // namespace
