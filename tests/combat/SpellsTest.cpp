// The attack's spells on a raid: the flare's price and order, the heal and
// freeze robots' walk from the bridges and the effects they set off where
// they stop; and the robot on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/Bridge.h"
#include "base/StructureManager.h"
#include "base/UnitFactory.h"
#include "combat/ISoldier.h"
#include "combat/Robot.h"
#include "combat/support/BattleWorld.h"
#include "combat/support/RaidFlow.h"
#include "core/Lang.h"
#include "engine/Label.h"
#include "engine/ui/ImageView.h"

namespace {

using combattests::RaidFlow;

// Casts spells the way a player does and follows what they cost and do. The fixture brings a raid
// up to its attack, with the first listed unit as the soldier to watch; a case then picks a spell
// mode, taps a tile and looks at energy, price, event log and effect. A flare works at the next
// step, while heal and freeze send a robot that must first walk there, so those cases wait for it
// to leave the world. The robot cases at the end do without the scene: they lay their own bridges,
// tick the robot by hand and listen for the event it raises.
class SpellsTest : public RaidFlow {
protected:
    // The base has to be scripted before attacking() asks for it. A failed ASSERT in SetUp makes
    // the test framework skip the body, so the cases can use raid and rocco without checking them
    // again.
    void SetUp() override {
        RaidFlow::SetUp();
        answerWith(combattests::roadedBase());
        raid = attacking();
        ASSERT_NE(raid, nullptr);
        rocco = dynamic_cast<ISoldier*>(UnitManager::units.front());
        ASSERT_NE(rocco, nullptr);
    }
    // A spell tapped on the map, cast at the next step.
    void castAt(eng::Vec2 tile) {
        raid->onMapTap(tile, {});
        harness.stepFrames(1);
    }
    // Listeners of the battle's tick on the bus.
    static std::size_t tickListeners() {
        const auto& all = EventManager::namedEventsLisneters;
        // Looked up with find, because indexing the map would add an empty entry just by asking.
        const auto it = all.find(EventManager::EventTick);
        return it == all.end() ? 0 : it->second.size();
    }
    // A missing button or label gives a readable text that matches no price, so the comparison
    // fails with a message instead of a crash.
    static std::string costShown(eng::ui::ImageView* button) {
        auto* label = button ? dynamic_cast<eng::Label*>(button->childByName("label")) : nullptr;
        return label ? label->string() : "<none>";
    }
    // Waits until the robot sent last has set its spell off.
    bool robotArrived() {
        // A robot leaves the world's units when its spell goes off, so its absence is the sign.
        // The answer is also true when none was sent, so this is meaningful only after a cast.
        return harness.stepUntil(
            [this] {
                for (Unit* unit : raid->world->units)
                    if (dynamic_cast<Robot*>(unit)) return false;
                return true;
            },
            60);
    }

    ScoutScene* raid = nullptr;
    ISoldier* rocco = nullptr;
};

TEST(SpellCloudTest, TheCloudsScaleNeverDividesByAZeroOrBrokenStartSize) {
    EXPECT_EQ(ScoutScene::spellCloudScale(10), eng::Vec2(25.2f, 18.48f));
    // Not a number compares false with everything, so a test for zero or less would let it
    // through, and infinity passes as a positive size. Both need the fallback of (1, 1), as do 0
    // and -4.
    for (float broken : {0.0f, -4.0f, std::nanf(""), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(ScoutScene::spellCloudScale(broken), eng::Vec2(1, 1)) << broken;
}

TEST_F(SpellsTest, AFlareCostsMoreEachTimeAndOrdersTheAttackers) {
    int selected = 0, onOffice = 0;
    EventManager::Listen(EventManager::SelectFlare, [&selected](IArg*) { ++selected; });
    EventManager::Listen(EventManager::FlareOnOffice, [&onOffice](IArg*) { ++onOffice; });
    // The soldier must be on the map before the flare, since the order goes to attackers already
    // deployed.
    ASSERT_TRUE(rocco->Deploy(eng::Vec2(3, 20)));
    ASSERT_NE(raid->flareButton, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(raid->flareButton));
    EXPECT_EQ(raid->spellMode, 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(raid->flareButton->pictureName(), "flare_selected.png");

    Building* office = StructureManager::getOffice();
    ASSERT_TRUE(office->active);
    const int energy = raid->energy;
    // One tile in from the office's corner lies on the building itself, so the tap picks it as the
    // target instead of open ground.
    castAt(office->getLocation() + eng::Vec2(1, 1));
    EXPECT_EQ(raid->energy, energy - 2);
    EXPECT_EQ(raid->flareCost, 4);
    EXPECT_EQ(costShown(raid->flareButton), "4");
    EXPECT_EQ(onOffice, 1);
    EXPECT_EQ(rocco->orderedTarget.get(), office);
    EXPECT_TRUE(raid->flareMarker->isVisible());
    ASSERT_FALSE(raid->eventLog.events.empty());
    EXPECT_EQ(raid->eventLog.events.back().kind, ReplayManager::kFlare);
    // The cast has to reach both logs, as each keeps its own list of events.
    EXPECT_EQ(raid->eventLogCopy.events.back().kind, ReplayManager::kFlare);

    // The mode stays: the next tap, on open ground, sends them walking there.
    castAt(eng::Vec2(30, 5));
    // The first flare cost 2 and the second 4, which makes 6 in all; the price for the next one
    // then rises to 6.
    EXPECT_EQ(raid->energy, energy - 6);
    EXPECT_EQ(raid->flareCost, 6);
    // An order to open ground has no target but still counts as an order, so code must check the
    // ordered flag and not just the pointer.
    EXPECT_EQ(rocco->orderedTarget.get(), nullptr);
    EXPECT_TRUE(rocco->ordered);
    EXPECT_EQ(onOffice, 1);
    harness.stepSeconds(5.1);
    EXPECT_FALSE(raid->flareMarker->isVisible());

    // Too little energy: nothing is cast and the price stays.
    std::vector<std::string>& toasts = watchToasts();
    // Brings the energy to exactly 5 whatever is left, one short of the price of 6.
    raid->addEnergy(5 - raid->energy);
    castAt(eng::Vec2(30, 6));
    EXPECT_EQ(raid->energy, 5);
    EXPECT_EQ(raid->flareCost, 6);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), Lang::getString("not_enough_energy"));
}

TEST_F(SpellsTest, AHealRobotHealsTheAttackersAroundWhereItStoppedForSixSeconds) {
    ASSERT_TRUE(rocco->Deploy(eng::Vec2(3, 20)));
    harness.stepUntil([this] { return !rocco->walking; }, 20);
    rocco->Stop();
    rocco->fighting = false;  // it stays where the heal lands
    const eng::Vec2 at = rocco->getLocation();
    // Low health leaves room below the maximum, so the first second's gain is not cut off by the
    // cap.
    rocco->SetCurrentHealth(10);
    // Counted before the cast, so the later checks see just the listener that the heal adds and
    // drops.
    const std::size_t listeners = tickListeners();

    raid->selectSpell(2);
    const int energy = raid->energy;
    castAt(at);
    EXPECT_EQ(raid->energy, energy - 2);
    EXPECT_EQ(raid->eventLog.events.back().kind, ReplayManager::kHeal);
    EXPECT_EQ(raid->healCost, 2) << "the price grows when the robot arrives";
    ASSERT_TRUE(robotArrived());
    EXPECT_EQ(raid->healCost, 4);
    EXPECT_EQ(tickListeners(), listeners + 1);
    // The heal may already have worked for a moment when the wait ends, so the gain is measured
    // from here and not from 10. The rate is about 40 health a second.
    const float healed = rocco->GetCurrentHealth();
    EXPECT_GE(healed, 10);
    harness.stepSeconds(1);
    EXPECT_NEAR(rocco->GetCurrentHealth() - healed, 40, 2);
    EXPECT_TRUE(rocco->GetHealBlinkState());
    // Together with the second above this makes 7, safely past the 6 seconds of the heal.
    harness.stepSeconds(6);
    EXPECT_LE(rocco->GetCurrentHealth(), rocco->GetTotalHealth());
    const float after = rocco->GetCurrentHealth();
    harness.stepSeconds(1);
    EXPECT_FLOAT_EQ(rocco->GetCurrentHealth(), after) << "the heal ends after 6 s";
    EXPECT_FALSE(rocco->GetHealBlinkState());
    EXPECT_EQ(tickListeners(), listeners) << "an ended heal leaves no listener behind";
}

TEST_F(SpellsTest, AFreezeRobotFreezesEverythingAroundButRobots) {
    // Relies on the order of the scripted base, where the second building is the turret.
    Building* turret = StructureManager::buildings[1];
    const eng::Vec2 at = turret->getLocation() + eng::Vec2(1, 1);
    raid->selectSpell(3);
    castAt(at);
    EXPECT_EQ(raid->eventLog.events.back().kind, ReplayManager::kFreeze);
    ASSERT_TRUE(robotArrived());
    EXPECT_EQ(raid->freezeCost, 4);
    EXPECT_TRUE(turret->GetFreeze());
    EXPECT_FALSE(StructureManager::getOffice()->GetFreeze()) << "the office stands beyond 3 tiles";
    harness.stepSeconds(3.2);
    EXPECT_FALSE(turret->GetFreeze());
}

TEST_F(SpellsTest, NothingIsCastBeforeTheAttackOrAfterItsEnd) {
    raid->selectSpell(1);
    // The flare mode is chosen beforehand, so the tap would cast if the attack were still running.
    // Energy and the starting price of 2 must both stay as they are.
    raid->finishAttack();
    const int energy = raid->energy;
    castAt(eng::Vec2(30, 5));
    EXPECT_EQ(raid->energy, energy);
    EXPECT_EQ(raid->flareCost, 2);
}

// The robot on its own, on a battle world without a scene.
class RobotTest : public combattests::BattleWorld {
protected:
    Robot* robot(const char* type) {
        rapidjson::Document record = combattests::parse(std::string(R"({"type": ")") + type +
                                                        R"(", "id": 0, "level": 1, "loc_x": 0, "loc_y": 0})");
        auto* made = dynamic_cast<Robot*>(UnitFactory::newRobot(world, record));
        EXPECT_NE(made, nullptr);
        // The list takes its own reference and the maker's is released after that; the other way
        // round could free the robot in between. Held here, it can still be read once it has left
        // the world.
        kept.emplace_back(made);
        made->release();
        made->SetTeamId(2);
        return made;
    }
    // Lays one bridge on each row of column 0, rows 0 to 41 with ids 500 to 541, so a robot can
    // enter at any of these rows. Call it before findPathCreateMap, so that the path map is made
    // with the bridges in place.
    void bridges() {
        for (int row = 0; row < 42; ++row) {
            Building* bridge = make("bridge", 1, eng::Vec2(0, static_cast<float>(row)), 500 + row);
            // The extra reference belongs to the world's bridge list, which is filled by hand
            // here.
            bridge->retain();
            world->bridges.push_back(dynamic_cast<Bridge*>(bridge));
            bridge->attach(true);
        }
    }
    // Ticks the robot on the battle's step until its spell went off.
    bool walkUntil(Robot* r, const std::vector<eng::Vec2>& arrivals) {
        // At most 3600 steps, so a robot that never gets there fails the case instead of hanging
        // it. Frames keep running after the robot is destroyed, but it is no longer ticked.
        for (int step = 0; step < 60 * 60 && arrivals.empty(); ++step) {
            if (!r->destroyed) r->tick(combattests::kBattleStep);
            harness.stepFrames(1);
        }
        return !arrivals.empty();
    }
    std::vector<eng::RefPtr<Robot>> kept;
};

TEST_F(RobotTest, WithoutABridgeItStaysOffTheMap) {
    int raised = 0;
    EventManager::Listen(EventManager::HealMySoldiers, [&raised](IArg*) { ++raised; });
    Robot* heal = robot("heal");
    // No bridges were laid, so there is no way in: Deploy must refuse, and the spell must not go
    // off somewhere else.
    EXPECT_FALSE(heal->Deploy(eng::Vec2(10, 10)));
    harness.stepSeconds(2);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(world->units.contains(heal));
}

TEST_F(RobotTest, ItCannotBeHurtAndShowsNoTeam) {
    Robot* freeze = robot("freeze");
    EXPECT_EQ(freeze->GetTeamId(), 0);
    EXPECT_EQ(freeze->realTeam, 2);
    freeze->Hit(500);
    EXPECT_FLOAT_EQ(freeze->GetCurrentHealth(), Robot::kHealth);
}

TEST_F(RobotTest, SentToABuildingItStopsOnItsNearestBorderCell) {
    bridges();
    world->findPathCreateMap();
    Building* bank = enemy("bank", eng::Vec2(20, 20), 300);
    std::vector<eng::Vec2> arrivals;
    EventManager::Listen(EventManager::FreezeAll,
                         [&arrivals](IArg* arg) { arrivals.push_back(static_cast<Vec2Arg*>(arg)->value); });
    Robot* freeze = robot("freeze");
    // The tile (22, 22) lies inside the bank and cannot be stood on, which is what makes the robot
    // look for a border cell.
    ASSERT_TRUE(freeze->Deploy(bank->getLocation() + eng::Vec2(2, 2)));
    // It enters on column 0, where the bridges are, and not next to its goal.
    EXPECT_EQ(freeze->getLocation().x, 0);
    ASSERT_TRUE(walkUntil(freeze, arrivals));
    // Entering from row 22 on column 0, the nearest border cell of the 4 x 4
    // bank at (20, 20) is on its first column.
    EXPECT_EQ(arrivals[0].x, 20);
    EXPECT_TRUE(freeze->destroyed);
}

TEST_F(RobotTest, SentToOpenGroundItStopsOnTheTile) {
    bridges();
    world->findPathCreateMap();
    std::vector<eng::Vec2> arrivals;
    EventManager::Listen(EventManager::HealMySoldiers,
                         [&arrivals](IArg* arg) { arrivals.push_back(static_cast<Vec2Arg*>(arg)->value); });
    Robot* heal = robot("heal");
    ASSERT_TRUE(heal->Deploy(eng::Vec2(8, 30)));
    ASSERT_TRUE(walkUntil(heal, arrivals));
    // Open ground can be walked on, so the spell goes off on the exact tile asked for.
    EXPECT_EQ(arrivals[0], eng::Vec2(8, 30));
}

}  // namespace
