/*
 * Plays a raid from the home's attack button to the middle of the fight: it starts the attack,
 * deploys soldiers by tapping the map, and waits until the base has lost health under fire. The
 * two steps built here share a RaidState, which the first resets when it runs and the second reads
 * for its baseline. The digest step is added before them and the end steps after them, so
 * recording is already on when the battle opens and the surrender comes last.
 */
#include "app/RaidFlow.h"

#include <memory>
#include <string>

#include "app/RaidEndFlow.h"
#include "app/SessionWords.h"
#include "base/Building.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "combat/ISoldier.h"
#include "combat/ScoutScene.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "village/VillageScene.h"

namespace app {
namespace {

struct RaidState {
    int phase = 0;
    int homesBefore = 0;
    // Counts taps on the map, whether or not a soldier landed; it also picks the next tile.
    int deployed = 0;
    float baseHealth = 0;
    // Negative until the base is first seen losing health under fire.
    double shootingSince = -1;
};

// Summed over the buildings, so damage to a single one lowers the total. The raid and its world
// must not be null.
float healthOfBase(ScoutScene* raid) {
    float total = 0;
    for (Building* b : raid->world->buildings) total += b->GetCurrentHealth();
    return total;
}

// Soldiers of ours on the map, and how many of them are firing or hunting.
std::string soldiersText(ScoutScene* raid, int& firing) {
    std::string text;
    // Reset here, so the caller gets the count of this call alone.
    firing = 0;
    for (const eng::RefPtr<Unit>& held : raid->built.soldiers) {
        auto* s = dynamic_cast<ISoldier*>(held.get());
        if (!s || !s->deployed) continue;
        // Hunting counts as firing too, so a soldier in either state adds one.
        const bool fires = s->state == SoldierState::Shooting || s->state == SoldierState::Hunt;
        firing += fires ? 1 : 0;
        IGameObj* target = s->currentTarget.get();
        // The cast gives null for a missing target as well as for one that isn't a building, and
        // the text then falls back to the soldier's state. A soldier with a building as target
        // reads "at the" that building even when he isn't counted as firing.
        auto* building = dynamic_cast<Building*>(target);
        text += (text.empty() ? "" : "; ") + s->title + " (" + s->firstWeaponType() + ", health " +
                std::to_string(static_cast<int>(s->GetCurrentHealth())) + ")" +
                (building ? " at the " + building->type : std::string(fires ? " firing" : " looking"));
    }
    return text;
}

}  // namespace

void addRaidSteps(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<RaidState>();
    // Must come before the attack step, or the raid's first ticks would be missing from the
    // digest.
    addRaidDigestStart(steps);
    steps.push_back({"raid the rival: start the attack and deploy from the unit bar",
                     [state](Runner& r) {
                         *state = RaidState();
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->attackButton);
                         r.note(std::string("tapped the attack button") + (tapped ? "" : " (not there)"));
                     },
                     [state](Runner& r) {
                         ScoutScene* raid = shownLayer<ScoutScene>();
                         if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                         // Runs once, on the first poll with the raid loaded and no switch under
                         // way; later polls go on to deploying.
                         if (state->phase == 0) {
                             std::string groups;
                             for (const SoldierGroup& g : raid->groups)
                                 groups += (groups.empty() ? "" : ", ") + g.weaponType + "-" + g.unitType +
                                           " x" + std::to_string(g.card ? g.card->tag() : 0);
                             r.note("the unit bar: " + groups + "; energy " + std::to_string(raid->energy));
                             const bool started = eng::ui::tapWidget(raid->startButton);
                             r.note(std::string("tapped start") + (started ? "" : " (not there)"));
                             // The baseline is taken before any soldier is deployed, so later
                             // losses can be measured against it.
                             state->baseHealth = healthOfBase(raid);
                             state->phase = 1;
                             return false;
                         }
                         // One tap a frame on open ground by the bridges, until
                         // every soldier stands on the map or the energy is gone.
                         if (raid->pendingDeploy) return false;
                         auto* next = dynamic_cast<ISoldier*>(raid->selectedSoldier);
                         // Deploying goes on while an undeployed soldier is selected, the energy
                         // covers his price and fewer than six taps were made. The cap keeps taps
                         // that place nobody from repeating for ever.
                         if (next && !next->deployed && raid->energy >= ScoutScene::priceOf(next) &&
                             state->deployed < 6) {
                             // Kept from before the tap, so the note shows the energy the soldier
                             // was paid from.
                             const int before = raid->energy;
                             // The tiles run down one column: taps 0 to 5 land at x 4 and y 18,
                             // 20, 22, 24, 26 and 28.
                             tapTile(raid, eng::Vec2(4, static_cast<float>(18 + 2 * state->deployed)));
                             ++state->deployed;
                             r.note("tapped the map for " + next->title + " (" + next->firstWeaponType() +
                                    ", energy " + std::to_string(before) + ")");
                             return false;
                         }
                         r.note("attack state " + std::to_string(raid->attackState) + ", " +
                                std::to_string(static_cast<int>(raid->remainingTime)) +
                                " s on the clock, energy " + std::to_string(raid->energy) + " left");
                         // Having no more to deploy isn't enough: the attack must be in state 1,
                         // while the end steps wait for state 2.
                         return raid->attackState == 1;
                     },
                     30});
    steps.push_back(
        {"watch the soldiers walk and shoot", [](Runner&) {},
         [state](Runner& r) {
             ScoutScene* raid = shownLayer<ScoutScene>();
             if (!raid || !raid->world) return false;
             int firing = 0;
             const std::string soldiers = soldiersText(raid, firing);
             const float health = healthOfBase(raid);
             // Both must hold in the same poll: a soldier firing or hunting now, and a base weaker
             // than at the start.
             if (firing == 0 || !(health < state->baseHealth)) return false;
             // Set once and kept if the firing pauses. First seen at 41 s, the step passes at the
             // first poll from 44 s on where both conditions hold again. The time is simulated,
             // not wall-clock.
             if (state->shootingSince < 0) state->shootingSince = r.simulatedSeconds();
             // A few seconds of fighting before looking.
             if (r.simulatedSeconds() - state->shootingSince < 3) return false;
             r.note("after " + std::to_string(raid->fixedStep.ticks()) + " battle ticks: " + soldiers);
             r.note("the base's health fell from " + std::to_string(static_cast<int>(state->baseHealth)) +
                    " to " + std::to_string(static_cast<int>(health)) + ", energy " +
                    std::to_string(raid->energy));
             return true;
         },
         60});
    // Comes last, because its first step surrenders and so ends the fight watched above.
    addRaidEndSteps(steps);
}

}  // namespace app
