// The army at work: buildings set in place, a soldier hired at the office,
// a rifle built at the weaponry and given to it on the unit management page,
// the soldier trained at the gym, a gas station's takings collected and a
// wounded soldier healed at the hospital.
#include "app/ArmyFlow.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SessionWords.h"
#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/Hospital.h"
#include "base/ISmallBusiness.h"
#include "base/Job.h"
#include "base/Office.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/UnitManagerPage.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "base/WeaponryPage.h"
#include "core/Comm.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/ui/UiInjection.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace app {
namespace {

// Seconds a window takes to open before the runner taps it.
constexpr double kWindowOpenSeconds = 2;

// What the army steps keep between them.
struct ArmyState {
    // Set by the poll that taps the hire page, then read by the arming and training steps. Until
    // the server has answered the hire the unit's id is -1; the hire step ends only when it is
    // positive.
    eng::WeakRef<Unit> recruit;
    // Picked in the first step, before the hire, so it is a soldier the player already had and not
    // the recruit.
    eng::WeakRef<Unit> wounded;
    eng::WeakRef<Weapon> rifle;
    // The gas station, seeded as last collected 600 seconds ago so that the collection step has
    // some time to collect for.
    eng::WeakRef<Building> business;
    // The building whose job the gem question finishes.
    eng::WeakRef<Building> host;
    // One question state serves the hire page and the later questions in turn. A windowSeenAt of
    // -1 means that no window has been seen yet, so a step that waits for a new window puts it
    // back first.
    QuestionState question;
    // Length of the weapon list before the build. With 2 weapons before, the rifle counts as built
    // once the list holds 3.
    std::size_t weaponsBefore = 0;
    // The question the runner answers next, once it has come up.
    eng::WeakRef<ModalLayer> questionWindow;
    // Money with the hire page open but nothing tapped yet; it serves only the note that shows the
    // price being taken.
    int fundsBefore = 0;
};

// A building of level 1 set in place on both sides, as the army's soldiers
// are: the stand-in server's account and the home's map hold the same
// building at the same tile.
Building* seedBuilding(Runner& r, const std::string& type, int secondsSinceCollection) {
    // The id comes from the server's counter first, then the home's building is made and placed,
    // and the server's record is written last, because only then is the tile known. Returns null
    // when there is no home, the factory makes nothing or no tile is free.
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return nullptr;
    SceneManager* world = home->sceneManager;
    int id = 0;
    {
        // The braces give the lock back before the building is made; it is taken again for the
        // record below. Raising the counter here keeps a later structure from getting the same id.
        auto server = r.server().lockState();
        id = server.get<devserver::BaseBook>().account(Comm::username).nextStructureId++;
    }
    rapidjson::Document record;
    // The factory reads a building from JSON, so one is written here. The location 0, 0 only fills
    // the fields; setLocation gives the real tile further down.
    eng::parseJson(record,
                   "{\"type\": \"" + type + "\", \"id\": " + std::to_string(id) +
                       ", \"level\": 1, \"loc_x\": 0, \"loc_y\": 0, \"last_fund_release_date_diff\": " +
                       std::to_string(secondsSinceCollection) + "}");
    Building* building = BuildingFactory::newBuilding(world, record);
    if (!building) return nullptr;
    // The home's list takes its own reference, so the one held since creation is given up. From
    // here on the list keeps the building alive and the raw pointers in the other lists rely on
    // it.
    home->ownBuildings.emplace_back(building);
    building->release();
    eng::Vec2 tile;
    if (!freeTileFor(world, building, tile)) return nullptr;
    // The building gets its tile before it is attached and listed. It must join both lists: the
    // world's, and the one of StructureManager, through which later steps find the office,
    // weaponry, gym and hospital.
    building->setLocation(tile);
    building->attach();
    world->buildings.push_back(building);
    StructureManager::buildings.push_back(building);
    {
        auto server = r.server().lockState();
        devserver::BaseAccount& account = server.get<devserver::BaseBook>().account(Comm::username);
        devserver::BaseBuilding kept;
        kept.id = id;
        kept.type = type;
        kept.level = 1;
        kept.x = tile.x;
        kept.y = tile.y;
        // The same age as in the JSON above, turned into a point in time. For the gas station's
        // 600 this is ten minutes before now, so both sides reckon the takings from the same
        // moment.
        kept.lastReleaseAtSeconds = eng::Clock::nowSecondsPrecise() - secondsSinceCollection;
        account.buildings.push_back(kept);
    }
    r.note(type + " " + std::to_string(id) + " stands at " + tileText(tile));
    return building;
}

// The first soldier comes back from a fight with 60 health lost, on both sides.
Unit* woundSoldier(Runner& r) {
    // Takes the first soldier of level 1 or more and returns at once, so one soldier at most is
    // wounded. Null means that no unit qualified, and the first step then never reports itself
    // done.
    for (Unit* unit : UnitManager::units) {
        if (!unit->isSoldier() || unit->level < 1) continue;
        // Reckoned from total health, not current: a soldier with a total of 200 stands at 140
        // whatever he had before.
        unit->SetCurrentHealth(unit->GetTotalHealth() - 60);
        auto server = r.server().lockState();
        // The server keeps whole numbers, so the home's health is cut to an int as armyMismatches
        // does when it compares the two.
        if (devserver::BaseUnit* kept =
                server.get<devserver::BaseBook>().account(Comm::username).findUnit(unit->getId()))
            kept->currentHealth = static_cast<int>(unit->GetCurrentHealth());
        r.note(unit->title + " is wounded: " + std::to_string(static_cast<int>(unit->GetCurrentHealth())) +
               " of " + std::to_string(static_cast<int>(unit->GetTotalHealth())));
        return unit;
    }
    return nullptr;
}

// The first type's box on the open hire page.
eng::ui::Widget* hireBoxOf(ModalLayer* window) {
    if (!window) return nullptr;
    // Walks the window's tree with its own stack instead of recursion. Null when there is no
    // window, no matching box, or the matching node is not a widget.
    std::vector<eng::Node*> pending{window};
    while (!pending.empty()) {
        eng::Node* node = pending.back();
        pending.pop_back();
        // The first box of the page, the first type of the table: "male".
        if (node->name() == "unit_hospital_box" && node->position().y == 0)
            return dynamic_cast<eng::ui::Widget*>(node);
        for (eng::Node* child : node->children()) pending.push_back(child);
    }
    return nullptr;
}

// Gives a line such as: male "Recruit" 12 level 1, health 140/200, carries rifle 5. Health is cut
// to whole numbers, and a unit without a weapon carries "nothing". The unit must not be null.
std::string armyLine(Unit* unit) {
    Weapon* weapon = unit->getWeapon();
    return unit->type + " \"" + unit->title + "\" " + std::to_string(unit->getId()) + " level " +
           std::to_string(unit->level) + ", health " +
           std::to_string(static_cast<int>(unit->GetCurrentHealth())) + "/" +
           std::to_string(static_cast<int>(unit->GetTotalHealth())) + ", carries " +
           (weapon ? weapon->type + " " + std::to_string(weapon->getId()) : std::string("nothing"));
}

// What the home's soldiers and money differ in from the stand-in server's
// account: a soldier's level, health or weapon, or the money. Empty when
// they agree.
std::vector<std::string> armyMismatches(Runner& r) {
    // The server stays locked for the whole comparison, so its account cannot change between the
    // soldiers and the money.
    std::vector<std::string> found;
    auto server = r.server().lockState();
    devserver::BaseAccount& account = server.get<devserver::BaseBook>().account(Comm::username);
    for (Unit* unit : UnitManager::units) {
        // A unit whose id is not positive has no number from the server yet, so there is nothing
        // to look it up by.
        if (!unit->isSoldier() || unit->getId() <= 0) continue;
        const devserver::BaseUnit* kept = account.findUnit(unit->getId());
        Weapon* weapon = unit->getWeapon();
        // On both sides -1 stands for no weapon; of the server's weapons only the first is looked
        // at.
        const int carried = weapon ? weapon->getId() : -1;
        const int keptWeapon = kept && !kept->weapons.empty() ? kept->weapons.front() : -1;
        // A soldier unknown to the server is a mismatch by itself. The weapon is compared only if
        // the home's soldier carries one with a positive id: 7 here against 5 there is reported,
        // while -1 here is not.
        if (!kept || kept->level != unit->level ||
            kept->currentHealth != static_cast<int>(unit->GetCurrentHealth()) ||
            (carried > 0 && carried != keptWeapon))
            found.push_back("soldier " + std::to_string(unit->getId()) + ": " + armyLine(unit));
    }
    if (account.money != FundManager::funds)
        found.push_back("money " + std::to_string(FundManager::funds) + " here, " +
                        std::to_string(account.money) + " on the server");
    return found;
}
}  // namespace

// Appends the steps in the order they must run, since each builds on what earlier ones left in the
// shared state. The lambdas hold the state by shared pointer because they run long after this
// function has returned.
void addArmyFlow(std::vector<SessionStep>& steps) {
    auto army = std::make_shared<ArmyState>();
    // The job is looked at only after the question has been accepted; until then the step goes on
    // polling for the question.
    auto hostJobOver = [army](Runner& r) {
        return acceptQuestion(r, army->question) && jobOver(army->host.get());
    };
    // Works on whatever building host names at that moment, so the step before a gem step has to
    // set host.
    auto finishWithGems = [army](Runner& r) { askGemFinish(r, army->question, army->host.get()); };

    steps.push_back({"the army's buildings and a wounded soldier",
                     [army](Runner& r) {
                         // These three count as just collected; only their presence matters to the
                         // later steps.
                         for (const char* type : {"gym", "weaponry", "hospital"}) seedBuilding(r, type, 0);
                         army->business = seedBuilding(r, "gasstation", 600);
                         // Activated right after seeding, so that it is a working business by the
                         // time the collection step asks it for money.
                         if (Building* business = army->business.get()) business->activate();
                         army->wounded = woundSoldier(r);
                     },
                     [army](Runner&) { return army->business.get() && army->wounded.get(); }, 2});

    steps.push_back({"hire a soldier at the office",
                     [army](Runner& r) {
                         // Clears the sighting so that the opening wait is measured from this hire
                         // page.
                         army->question.windowSeenAt = -1;
                         Building* office = StructureManager::getOffice();
                         if (auto* headquarters = dynamic_cast<Office*>(office)) headquarters->hire();
                         army->fundsBefore = FundManager::funds;
                         r.note("opened the hire page, money " + std::to_string(FundManager::funds));
                     },
                     [army](Runner& r) {
                         // The first half runs until the box has been tapped and a recruit is
                         // known; later polls skip it and wait for the server's id.
                         if (!army->recruit.get()) {
                             std::vector<ModalLayer*> windows = openWindows(currentHome());
                             if (windows.empty()) return false;
                             if (army->question.windowSeenAt < 0)
                                 army->question.windowSeenAt = r.simulatedSeconds();
                             // A page first seen at simulated second 30 is tapped on the first
                             // poll at second 32 or later, when it has finished opening.
                             if (r.simulatedSeconds() - army->question.windowSeenAt < kWindowOpenSeconds)
                                 return false;
                             if (!eng::ui::tapWidget(hireBoxOf(windows.back()))) return false;
                             // The tap adds the new unit at once under the id -1, which tells it
                             // from the soldiers the server already knows.
                             for (Unit* unit : UnitManager::units)
                                 if (unit->getId() == -1) army->recruit = unit;
                             r.note("tapped the male box; money " + std::to_string(army->fundsBefore) +
                                    " -> " + std::to_string(FundManager::funds));
                             return false;
                         }
                         Unit* recruit = army->recruit.get();
                         if (!recruit || recruit->getId() <= 0) return false;
                         // The hire runs as the office's job, so the office is what the next step
                         // finishes with gems.
                         army->host = StructureManager::getOffice();
                         r.note("the server hired " + armyLine(recruit));
                         return true;
                     },
                     10});
    steps.push_back({"finish the hire with gems", finishWithGems, hostJobOver, 10});

    steps.push_back({"build a rifle at the weaponry",
                     [army](Runner& r) {
                         // Counted before the build starts, so that the finish step can tell the
                         // new rifle from weapons already owned.
                         army->weaponsBefore = WeaponManager::weapons.size();
                         const int funds = FundManager::funds;
                         const bool started = WeaponryPage::build("rifle");
                         // Set whether or not the build started; a refusal shows up below, because
                         // the weaponry then has no job for the step to find.
                         army->host = StructureManager::getWeaponry();
                         r.note(std::string("rifle build ") + (started ? "started" : "refused") + ", money " +
                                std::to_string(funds) + " -> " + std::to_string(FundManager::funds));
                     },
                     [army](Runner&) {
                         // The step ends only when the job also has a jid other than zero, so the
                         // gem step never starts on a job without one.
                         Building* weaponry = army->host.get();
                         return weaponry && weaponry->job && weaponry->job->jid;
                     },
                     5});
    steps.push_back({"finish the rifle with gems", finishWithGems,
                     [army, hostJobOver](Runner& r) {
                         // The job being over is not enough: the weapon list must have grown too,
                         // because its last entry is taken as the rifle.
                         if (!hostJobOver(r) || WeaponManager::weapons.size() <= army->weaponsBefore)
                             return false;
                         army->rifle = WeaponManager::weapons.back();
                         r.note("built " + army->rifle->type + " " + std::to_string(army->rifle->getId()));
                         return true;
                     },
                     10});

    steps.push_back({"arm the new soldier on the unit page",
                     [army](Runner& r) {
                         Unit* recruit = army->recruit.get();
                         VillageScene* home = currentHome();
                         if (!recruit || !home) return;
                         // The page comes first, then the soldier on it, then the tap on the slot.
                         // The page is left open, and the training step works from it.
                         PageServices::unitManagerShow(home->sceneManager);
                         UnitManagerPage::showSoldier(recruit);
                         UnitManagerPage::tapSlot(1, "rifle", WeaponryPage::titleOf("rifle"), recruit);
                         r.note("gave the rifle: " + armyLine(recruit));
                     },
                     [army](Runner&) {
                         // Both must hold: the recruit carries this very rifle, and no request is
                         // still queued that would tell the server about it.
                         Unit* recruit = army->recruit.get();
                         return recruit && recruit->getWeapon() == army->rifle.get() &&
                                Comm::requestQueue.empty();
                     },
                     5});

    steps.push_back({"train the soldier at the gym",
                     [army](Runner& r) {
                         // Both fields go back, because the last gem question left them as
                         // answered and the training question would pass as accepted.
                         army->question.windowSeenAt = -1;
                         army->question.acceptTapped = false;
                         // Names no soldier: it acts on the unit page, where the arming step has
                         // shown the recruit.
                         UnitManagerPage::tapUpgrade();
                         r.note("asked to train " + armyLine(army->recruit.get()) + ", money " +
                                std::to_string(FundManager::funds));
                     },
                     [army](Runner& r) {
                         // Followed until the accept tap and then left alone, so it keeps pointing
                         // at the question just answered. The test below uses it to tell that
                         // window from a new one.
                         if (!army->question.acceptTapped) army->questionWindow = topWindow();
                         if (!acceptQuestion(r, army->question)) return false;
                         Unit* recruit = army->recruit.get();
                         ModalLayer* top = topWindow();
                         // Accepted, yet no job, and the top window is neither the unit page nor
                         // the answered question: another question has come up. The state is reset
                         // so that the next polls answer it as well.
                         if (recruit && !recruit->job && top && top != UnitManagerPage::window.get() &&
                             top != army->questionWindow.get()) {
                             // Short of money: the missing money was bought and
                             // the training asks again.
                             army->question.windowSeenAt = -1;
                             army->question.acceptTapped = false;
                             return false;
                         }
                         if (!recruit || !recruit->job || !recruit->job->jid) return false;
                         // Training hangs on the recruit as a job, but it is the gym that is
                         // finished with gems, so the gym becomes the host.
                         army->host = StructureManager::getGym();
                         r.note("training runs (" +
                                std::to_string(static_cast<int>(recruit->job->totalSeconds)) + " s), money " +
                                std::to_string(FundManager::funds));
                         return true;
                     },
                     10});
    steps.push_back({"finish the training with gems", finishWithGems,
                     [army, hostJobOver](Runner& r) {
                         // The level is checked as well as the job, so the step does not end
                         // before the training has shown its effect.
                         Unit* recruit = army->recruit.get();
                         if (!hostJobOver(r) || !recruit || recruit->level < 2) return false;
                         r.note("trained: " + armyLine(recruit));
                         return true;
                     },
                     10});

    steps.push_back({"collect from the gas station",
                     [army](Runner& r) {
                         // Goes through the business interface, which has collectMoney. The step
                         // passes once the queue is empty, even if nothing was collected; the note
                         // tells the two cases apart.
                         auto* business = dynamic_cast<ISmallBusiness*>(army->business.get());
                         if (!business) return;
                         const int funds = FundManager::funds;
                         const bool taken = business->collectMoney();
                         r.note(std::string("collected ") + (taken ? "" : "nothing, ") + "money " +
                                std::to_string(funds) + " -> " + std::to_string(FundManager::funds));
                     },
                     [](Runner&) { return Comm::requestQueue.empty(); }, 5});

    steps.push_back(
        {"heal the wounded soldier at the hospital",
         [army](Runner& r) {
             // Taking the front needs at least one hospital in the list, which the first step
             // provides.
             auto* hospital =
                 dynamic_cast<Hospital*>(StructureManager::getBuildingsByType("hospital").front());
             Unit* wounded = army->wounded.get();
             if (!hospital || !wounded) return;
             hospital->showHealingMenu();
             // A ping goes out just before the payment: the server answers it
             // before the queued heal, so its money is from before the charge.
             Comm::ping();
             const bool queued = hospital->addToHealingQueue(wounded, 0, true);
             r.note(std::string("queued ") + wounded->title + (queued ? "" : " (refused)") + ", " +
                    std::to_string(hospital->totalTimeToHeal()) + " s to heal");
             // Cleared just before the gem question is raised, so that an answer given in the
             // training step does not count for it.
             army->question.windowSeenAt = -1;
             army->question.acceptTapped = false;
             hospital->finishJobUsingGem(wounded->getId(), false);
         },
         [army](Runner& r) {
             // Done when the question is accepted, health is back to the total and the queue is
             // empty, so that the final comparison does not run ahead of the heal.
             Unit* wounded = army->wounded.get();
             if (!acceptQuestion(r, army->question) || !wounded ||
                 wounded->GetCurrentHealth() < wounded->GetTotalHealth() || !Comm::requestQueue.empty())
                 return false;
             r.note("healed: " + armyLine(wounded) + "; money " + std::to_string(FundManager::funds));
             return true;
         },
         10});

    // The army's work reached the server: what a later start would load.
    // The pages the army opened close first, so the HUD takes taps again.
    steps.push_back({"the army and the money as on the server",
                     [](Runner&) {
                         for (ModalLayer* window : openWindows(currentHome())) window->close();
                     },
                     [](Runner& r) {
                         // The cheap checks come first, and the queue must be empty before the two
                         // sides are compared: with a request still waiting, the server would
                         // rightly hold older values.
                         if (!openWindows(currentHome()).empty() || !Comm::requestQueue.empty() ||
                             !armyMismatches(r).empty())
                             return false;
                         r.note("the server holds the same soldiers, weapons and money");
                         return true;
                     },
                     5});
}

// The player's soldiers as the home holds them.
std::vector<std::string> describeArmy() {
    // Unlike armyMismatches, this also lists soldiers who have no id from the server yet.
    std::vector<std::string> lines;
    for (Unit* unit : UnitManager::units)
        if (unit->isSoldier()) lines.push_back(armyLine(unit));
    return lines;
}

}  // namespace app
