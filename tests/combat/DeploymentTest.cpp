// Deployment and energy in a raid built the way the game builds it: the
// unit bar's groups and their best soldiers, placing soldiers for their
// weapon's energy, the start of the attack at the first placement, the
// selection moving on when a group runs out, the energy of destroyed
// buildings; and the car's entry, refusal and drive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Bridge.h"
#include "base/StructureManager.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "combat/ISoldier.h"
#include "combat/SoldierKinds.h"
#include "combat/Townsfolk.h"
#include "combat/support/BattleScenes.h"
#include "combat/support/BattleWorld.h"
#include "core/Lang.h"
#include "engine/ShaderProgram.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"

namespace {

using Answer = eng::HttpScriptedTransport::Answer;
using combattests::BattleScenes;
using eng::Vec2;

// Five soldiers: two riflemen of equal health (the higher level leads), a
// male and a female with pistols, and a wounded man who cannot fight. The
// raid starts with 4 energy; a pistol costs 1, a rifle 2.
std::string armyReply() {
    std::string reply = combattests::victimReply(R"([
        {"type": "office", "id": 11, "level": 2, "loc_x": 20, "loc_y": 20},
        {"type": "turret", "id": 12, "level": 1, "loc_x": 10, "loc_y": 10},
        {"type": "dynamite", "id": 14, "level": 1, "loc_x": 30, "loc_y": 30},
        {"type": "road", "id": 13, "level": 1, "loc_x": 24, "loc_y": 20}])");
    const std::string units = R"("units": {"units": [
            {"type": "male", "id": 41, "title": "Rocco", "level": 1, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [501], "currentHealth": 100},
            {"type": "male", "id": 42, "title": "Nico", "level": 2, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [502], "currentHealth": 100},
            {"type": "female", "id": 46, "title": "Lia", "level": 1, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [], "currentHealth": 90},
            {"type": "male", "id": 48, "title": "Gino", "level": 1, "health": 1.0, "shootingAccuracy": 1.0,
             "speed": 1.0, "weapons": [], "currentHealth": 100},
            {"type": "male", "id": 49, "title": "Hurt", "level": 1, "health": 1.0, "weapons": [],
             "currentHealth": 0}]}})";
    reply = reply.substr(0, reply.find("\"units\":")) + units;
    const std::string rifle = R"({"type": "rifle", "id": 501, "level": 1})";
    reply.replace(reply.find(rifle), rifle.size(), rifle + R"(, {"type": "rifle", "id": 502, "level": 1})");
    const std::string energy = R"("energy": 30)";
    reply.replace(reply.find(energy), energy.size(), R"("energy": 4)");
    return reply;
}

class DeploymentTest : public BattleScenes {
protected:
    void SetUp() override {
        BattleScenes::SetUp();
        transport->clearRules();
        transport->whenBodyStartsWith(kSetupAttack, Answer::deliver(200, armyReply()));
        transport->whenBodyStartsWith("ns=", Answer::deliver(200, R"({"success": true})"));
    }

    // The tap queues the deployment; the next step places the soldier.
    void deployAt(ScoutScene* raid, Vec2 tile) {
        raid->onMapTap(tile, {});
        harness.stepFrames(1);
    }
    static ISoldier* selected(ScoutScene* raid) { return dynamic_cast<ISoldier*>(raid->selectedSoldier); }
    static int idOf(ISoldier* s) { return s ? s->getId() : -1; }
    static eng::ui::Widget* card(ScoutScene* raid, const std::string& name) {
        for (const SoldierGroup& group : raid->groups)
            if (group.card && group.card->name() == name) return group.card;
        return nullptr;
    }
    static std::string boxOf(eng::ui::Widget* card) {
        auto* box = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(card, "imgBox");
        return box ? box->pictureName() : "";
    }
    static bool grey(eng::ui::Widget* card) {
        auto* icon = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(card, "imgUnitIcon");
        return icon &&
               eng::NodePrograms::programOf(icon->picture())->look() == eng::ShaderProgram::Look::Grayscale;
    }
};

TEST_F(DeploymentTest, TheBarGroupsTheFightersAndSelectsTheFirstGroupsBest) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    // Both pistol groups, then the table's rifle (one unit type, an early
    // weaponry); the pistol's two unit types give it no group of its own.
    ASSERT_EQ(raid->groups.size(), 3u);
    eng::ui::Widget* men = card(raid, "item-pistol-male");
    eng::ui::Widget* women = card(raid, "item-pistol-female");
    eng::ui::Widget* rifles = card(raid, "item-rifle-male");
    ASSERT_TRUE(men && women && rifles);
    // The wounded man is in no group; the woman with a pistol only in hers.
    EXPECT_EQ(men->tag(), 1);
    EXPECT_EQ(women->tag(), 1);
    EXPECT_EQ(rifles->tag(), 2);
    EXPECT_EQ(raid->selectedGroup, men);
    EXPECT_EQ(idOf(selected(raid)), 48);
    EXPECT_EQ(boxOf(men), "unit_back_small_selected.png");
    EXPECT_EQ(boxOf(rifles), "unit_back_small.png");
    // Equal health: the higher level leads the rifles.
    ASSERT_TRUE(eng::ui::tapWidget(rifles));
    EXPECT_EQ(raid->selectedGroup, rifles);
    EXPECT_EQ(idOf(selected(raid)), 42);
    EXPECT_EQ(boxOf(men), "unit_back_small.png");
}

TEST_F(DeploymentTest, TheFirstPlacementStartsTheAttackAndEachCostsItsWeaponsEnergy) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    std::vector<std::string>& toasts = watchToasts();
    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    EXPECT_EQ(raid->attackState, 0);
    EXPECT_FALSE(sent(ScoutScene::kStartRequest));

    ISoldier* gino = selected(raid);
    deployAt(raid, Vec2(35, 5));
    ASSERT_TRUE(gino->deployed);
    EXPECT_EQ(raid->energy, 3);
    EXPECT_EQ(raid->attackState, 1);
    // The clock starts in the step that placed the soldier.
    EXPECT_NEAR(raid->remainingTime, ScoutScene::kAttackSeconds, 0.05f);
    EXPECT_TRUE(sent(std::string(ScoutScene::kStartRequest) + "7"));
    EXPECT_FALSE(raid->nextButton->isVisible());
    EXPECT_FALSE(raid->homeButton->isVisible());
    ASSERT_NE(raid->surrenderButton, nullptr);
    ASSERT_NE(raid->timerLabel, nullptr);
    EXPECT_EQ(raid->timerLabel->string(), "02:59");
    ASSERT_EQ(raid->eventLog.events.size(), 1u);
    // The men's group is empty now: grey, and the next group in bar order leads.
    eng::ui::Widget* men = card(raid, "item-pistol-male");
    EXPECT_EQ(men->tag(), 0);
    EXPECT_TRUE(grey(men));
    EXPECT_FALSE(men->isEnabled());
    EXPECT_EQ(raid->selectedGroup, card(raid, "item-pistol-female"));
    EXPECT_EQ(idOf(selected(raid)), 46);
    // Every citizen runs for the office.
    for (const eng::RefPtr<Unit>& held : raid->built.citizens)
        if (auto* citizen = dynamic_cast<Townsfolk*>(held.get()); citizen && !citizen->removed)
            EXPECT_TRUE(citizen->fleeing);

    // A rifle costs 2: with 1 left it is refused and nothing changes.
    ASSERT_TRUE(eng::ui::tapWidget(card(raid, "item-rifle-male")));
    raid->energy = 1;
    ISoldier* nico = selected(raid);
    deployAt(raid, Vec2(35, 6));
    EXPECT_FALSE(nico->deployed);
    EXPECT_EQ(raid->energy, 1);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), Lang::getString("not_enough_energy"));
    // Exactly enough is enough and leaves none.
    raid->energy = 2;
    deployAt(raid, Vec2(35, 6));
    EXPECT_TRUE(nico->deployed);
    EXPECT_EQ(raid->energy, 0);
    EXPECT_EQ(idOf(selected(raid)), 41);
    // The attack started once.
    int starts = 0;
    for (const std::string& body : sentBodies()) starts += body.rfind(ScoutScene::kStartRequest, 0) == 0;
    EXPECT_EQ(starts, 1);
}

// Deploying builds the soldier's pictures again; the picture the factory
// made, which no layer took but which ran its standing loop, must go with
// it rather than be kept alive by its own loop.
TEST_F(DeploymentTest, APlacedSoldiersFirstPictureIsFreedNotKeptByItsLoop) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    ISoldier* gino = selected(raid);
    ASSERT_NE(gino, nullptr);
    ASSERT_NE(gino->getSprite(), nullptr);
    ASSERT_EQ(gino->getSprite()->parent(), nullptr);
    eng::WeakRef<eng::Sprite> first(gino->getSprite());
    deployAt(raid, Vec2(35, 5));
    ASSERT_TRUE(gino->deployed);
    EXPECT_NE(gino->getSprite(), first.get());
    harness.stepFrames(2);
    EXPECT_FALSE(first) << "the factory's picture outlived its soldier's new look";
}

TEST_F(DeploymentTest, WhenEveryGroupIsEmptyTheNextTapSaysAllAreDeployed) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    std::vector<std::string>& toasts = watchToasts();
    ASSERT_TRUE(eng::ui::tapWidget(raid->startButton));
    raid->energy = 100;
    for (int i = 0; i < 4; ++i) deployAt(raid, Vec2(35, static_cast<float>(5 + i)));
    for (const SoldierGroup& group : raid->groups) EXPECT_EQ(group.card->tag(), 0) << group.card->name();
    const int energy = raid->energy;
    deployAt(raid, Vec2(35, 12));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), Lang::getString("all_units_deployed"));
    EXPECT_EQ(raid->energy, energy);
    EXPECT_EQ(raid->eventLog.events.size(), 4u);
}

TEST_F(DeploymentTest, EveryDestroyedBuildingButDynamiteGivesThreeEnergy) {
    ScoutScene* raid = openRaid();
    ASSERT_NE(raid, nullptr);
    EXPECT_EQ(raid->energy, 4);
    std::vector<Building*> dynamite = StructureManager::getBuildingsByType("dynamite");
    std::vector<Building*> turrets = StructureManager::getBuildingsByType("turret");
    ASSERT_EQ(dynamite.size(), 1u);
    ASSERT_EQ(turrets.size(), 1u);
    dynamite.front()->SetCurrentHealth(0);
    EXPECT_EQ(raid->energy, 4);
    turrets.front()->Hit(1e9f);
    EXPECT_EQ(raid->energy, 7);
    StructureManager::getOffice()->Hit(1e9f);
    EXPECT_EQ(raid->energy, 10);
}

TEST_F(DeploymentTest, GroupsComeFromTheWeaponsTableInItsOrder) {
    WeaponManager::releaseWeaponsInfo();
    ASSERT_TRUE(WeaponManager::setWeaponsInfoText(R"({
        "pistol": {"energy": 1, "allowed_units": ["male", "female"], "upgrades": {"1": {"weaponry_level_required": 1}}},
        "uzi": {"energy": 2, "allowed_units": ["female"], "upgrades": {"1": {"weaponry_level_required": 500}}},
        "laser": {"energy": 9, "allowed_units": ["male"], "upgrades": {"1": {"weaponry_level_required": 501}}},
        "rifle": {"energy": 2, "allowed_units": ["male"], "upgrades": {"1": {"weaponry_level_required": 3}}},
        "odd": {"energy": 2, "allowed_units": "male", "upgrades": {"1": {"weaponry_level_required": 3}}}})"));
    std::vector<std::string> names;
    for (const SoldierGroup& group : ScoutScene::groupList())
        names.push_back(group.weaponType + "-" + group.unitType);
    EXPECT_EQ(names, (std::vector<std::string>{"pistol-male", "pistol-female", "uzi-female", "rifle-male"}));
}

// ---- The car ------------------------------------------------------------------------------

// Stands in the way of every unit without filling its cell: nothing a car
// could drive beside.
class Blocker : public Unit {
public:
    explicit Blocker(SceneManager* scene) : Unit(scene, 900, "blocker", "", 1, Vec2(20, 20)) {}
    bool collide(IGameObj*, Vec2) override { return true; }
};

class CarTest : public combattests::BattleWorld {
protected:
    Car* car() {
        auto* made = dynamic_cast<Car*>(unit(R"({"type": "car", "id": 70, "title": "Van", "level": 1,
            "health": 1, "shootingAccuracy": 3.7, "speed": 2, "weapons": []})"));
        EXPECT_NE(made, nullptr);
        made->SetTeamId(2);
        return made;
    }
    void bridges() {
        for (int row = 0; row < 42; ++row) {
            Building* b = placed("bridge", 1, Vec2(0, static_cast<float>(row)), 300 + row);
            world->buildings.remove(b);
            if (auto* bridge = dynamic_cast<Bridge*>(b)) {
                bridge->retain();
                world->bridges.push_back(bridge);
            }
        }
    }
};

TEST_F(CarTest, ACarIsSturdyAndFillsEveryCell) {
    Car* c = car();
    EXPECT_FLOAT_EQ(c->GetTotalHealth(), Car::kHealth);
    EXPECT_FLOAT_EQ(c->GetCurrentHealth(), Car::kHealth);
    EXPECT_FLOAT_EQ(c->shootingAccuracy, 3);
    EXPECT_TRUE(c->isFilled(Vec2(5, 5)));
    EXPECT_EQ(c->getWeapon(), nullptr);
}

TEST_F(CarTest, ACarWithNothingToDriveBesideIsRefusedAndTakenOffTheMapAgain) {
    bridges();
    eng::RefPtr<Blocker> blocker(new Blocker(world));
    blocker->release();
    world->grid[20][20].push_back(blocker.get());
    Car* c = car();
    EXPECT_FALSE(c->Deploy(Vec2(20, 20)));
    EXPECT_FALSE(c->deployed);
    EXPECT_FALSE(world->units.contains(c));
    for (const SceneManager::Cell& cell : world->grid[0])
        EXPECT_EQ(std::count(cell.begin(), cell.end(), c), 0);
    world->grid[20][20].clear();
    // Refunded and off the map, it can be sent again.
    EXPECT_TRUE(c->Deploy(Vec2(25, 25)));
    EXPECT_TRUE(world->units.contains(c));
}

TEST_F(CarTest, ACarSentOntoABuildingDrivesBesideItAndStops) {
    bridges();
    Building* target = enemy("turret", Vec2(20, 20), 60);
    world->findPathCreateMap();
    Car* c = car();
    ASSERT_TRUE(c->Deploy(Vec2(21, 21)));
    EXPECT_TRUE(world->units.contains(c));
    EXPECT_EQ(c->destinationObject.get(), target);
    const Vec2 goal = c->destination;
    EXPECT_FALSE(world->doesCollide(c, goal));
    for (int i = 0; i < 60 * 60 && c->walking; ++i) {
        c->tick(combattests::kBattleStep);
        harness.stepSeconds(combattests::kBattleStep);
    }
    EXPECT_FALSE(c->walking);
    EXPECT_EQ(c->getLocation(), goal);
    EXPECT_EQ(c->destination, Vec2(-1, -1));
    // Nobody rides, so nobody gets out.
    EXPECT_TRUE(c->exitPoints.empty());
}

}  // namespace

namespace {

TEST_F(CarTest, PassengersStepOutOneEveryHalfSecondOnTheRingAroundTheCar) {
    bridges();
    Car* c = car();
    c->init();
    c->setLocation(Vec2(20, 20));
    c->attach();
    world->units.push_back(c);
    c->deployed = true;
    // Nothing in the game boards a car; these two are put in by hand.
    auto* rider = dynamic_cast<ISoldier*>(unit(soldierRecord("male", 80, 1, "[]")));
    auto* walker = unit(R"({"type": "citizen", "id": 81, "level": 1})");
    ASSERT_TRUE(rider && walker);
    rider->SetTeamId(2);
    c->passengers = {rider, walker};
    c->GetOutAllUnits();
    ASSERT_EQ(c->exitPoints.size(), 2u);
    for (const Vec2& p : c->exitPoints) {
        const bool ring = p.x == 19 || p.x == 21 || p.y == 19 || p.y == 21;
        EXPECT_TRUE(ring && std::abs(p.x - 20) <= 1 && std::abs(p.y - 20) <= 1) << p.x << "," << p.y;
    }
    const Vec2 first = c->exitPoints.front();
    for (int i = 0; i < 29; ++i) c->tick(combattests::kBattleStep);  // under 0.5 s: not yet
    EXPECT_EQ(c->passengers.size(), 2u);
    for (int i = 0; i < 2; ++i) c->tick(combattests::kBattleStep);
    // The last one boarded leaves first, at the first exit point.
    ASSERT_EQ(c->passengers.size(), 1u);
    EXPECT_TRUE(world->units.contains(walker));
    EXPECT_EQ(walker->getLocation(), first);
    for (int i = 0; i < 32; ++i) c->tick(combattests::kBattleStep);
    EXPECT_TRUE(c->passengers.empty());
    EXPECT_TRUE(rider->fighting);
    EXPECT_TRUE(world->units.contains(rider));
}

}  // namespace
