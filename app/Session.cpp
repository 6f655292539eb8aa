/*
 * Builds the ordered list of steps that a Runner plays: each step pairs an act, run once, with a
 * done check that is polled between frames until it holds or its time runs out. The closures share
 * one SessionState, which carries phases, time stamps and followed objects from frame to frame and
 * from step to step. Steps drive the game mostly through injected touches, then read its managers
 * and the server's books to see the effect. Order matters: later steps use the buildings,
 * accounts, map slot and language that earlier ones leave behind, and the second start is compared
 * with the end of the first. New steps must reset the shared fields they use before they poll
 * them.
 */
#include "app/Session.h"

#include "app/HomeReport.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ArmyFlow.h"
#include "app/CompeteFlow.h"
#include "app/DuelFlow.h"
#include "app/FaultFlows.h"
#include "app/GangChatFlow.h"
#include "app/GangFlow.h"
#include "app/RaidFlow.h"
#include "app/SessionWords.h"
#include "app/ShopFlow.h"
#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Hospital.h"
#include "base/ISmallBusiness.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UnitManagerPage.h"
#include "base/UserManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "base/WeaponryPage.h"
#include "combat/CombatKinds.h"
#include "combat/ScoutScene.h"
#include "combat/VisitScene.h"
#include "competitive/CompetitivePages.h"
#include "core/AppDelegate.h"
#include "core/Comm.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "core/ScoreLabel.h"
#include "core/TabView.h"
#include "core/TileListPanel.h"
#include "core/TutorialsBillboard.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/PeripheryRoutes.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/InputDispatcher.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/MainThread.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollInjection.h"
#include "engine/ui/UiInjection.h"
#include "social/SocialPages.h"
#include "village/Comic.h"
#include "village/FreeGemGift.h"
#include "village/GameStatics.h"
#include "village/LoginManager.h"
#include "village/NameDialog.h"
#include "village/SettingsPage.h"
#include "village/VillageScene.h"

namespace app {
namespace {

// The player's chosen name: the ampersand checks that free text is encoded
// where the request is built.
const std::string kPlayerName = "Rustam & Sons";
// A building the office of level 1 allows whose next level it allows too,
// and whose two levels together cost less than the starting oil.
const std::string kBuildingType = "barrel";
// The barrel starts on this tile and is later dragged three tiles along x, so from (10, 10) it
// ends at (13, 10). Keep kStartTiles clear of both places when changing it.
constexpr int kBuildTileX = 10;
constexpr int kBuildTileY = 10;
// Frames between two taps on the comic: each page needs a frame to turn.
constexpr int kComicTapFrames = 3;
// Windows grow open before their buttons take touches.
constexpr double kWindowOpenSeconds = 2;

// One instance is shared by the closures through a shared_ptr, so it lives as long as the step
// list does. Game objects are held through weak references here: homes are torn down and rebuilt
// during the session, and a strong reference would also keep an object alive into the runner's
// leak check, which runs while the steps still exist.
struct SessionState {
    // Cleared in a step's act before the request or the listener that will set it; otherwise the
    // true left by an earlier reply would end the step at once.
    bool replied = false;
    // A moment on the runner's simulated clock, not a duration: the idle step adds its length to
    // the current time and waits for the sum.
    double idleUntil = 0;
    // Counts the taps really sent by tapScreenCentre, not its calls. The tutorial step sets it
    // back to zero, because the comic step has counted here before it.
    int comicTaps = 0;
    std::uint64_t lastComicTapFrame = 0;
    // Splits the naming step in two: while false the step types and presses OK, once true it waits
    // for the link to hold the new name.
    bool nameTyped = false;
    // The window last seen opening and whether its question was accepted
    // (the name dialog, the shop and its pages, the gem questions).
    QuestionState question;
    // The number of requests received before the second launch, used as the starting sequence when
    // counting sign-ups and log-ins, so those of the first process stay out.
    std::uint64_t requestsBeforeRestart = 0;
    // The building the current steps work on: the turret, the barrel, the watch tower, the road or
    // the office in turn. It becomes null when its home is torn down, so each check tests it
    // before use.
    eng::WeakRef<Building> building;
    // The server's id of the barrel, kept because it outlives the object. After the home is loaded
    // again, and again after the second start, the barrel is looked up by this number.
    int buildingId = 0;
    // The soldiers set on the map and the tiles they started on.
    std::vector<std::pair<eng::WeakRef<Unit>, eng::Vec2>> wanderers;
    // The HUD steps: a phase counter each step restarts, the time its phase
    // began, and the building the shop placed.
    int phase = 0;
    // Simulated time at which the present phase began; phases that wait for a slide or a scroll
    // measure from here.
    double phaseAt = 0;
    // The pending building from the shop's OK tap until the server knows it; placeFromShop then
    // hands it over to the building field.
    eng::WeakRef<Building> placed;
    // The gift step keeps the gem count here, taken before the tap, and sees the gift arrive when
    // the count differs.
    int fundsBeforePurchase = 0;
    bool purchasePaid = false;
    // The loading progress last printed, per home.
    eng::WeakRef<VillageScene> progressHome;
    // With -1 in both fields the first progress of a home is sure to be printed, since the
    // watchdog ignores totals of zero or less and so can never find a total equal to -1.
    int shownCount = -1;
    int shownTotal = -1;
    // The home as the first process left it, for the second start to find.
    std::vector<std::string> homeAtExit;
    // The raid and the visit.
    int rivalId = 0;
    // The runner's count of finished homes, read just before the home button is tapped. A later
    // count above it means that a new home has loaded since.
    int homesBefore = 0;
    // Marks where the visit begins in the server's record, so that move requests sent earlier for
    // the player's own buildings are not counted against the visit.
    std::size_t requestsBefore = 0;
};

// Answers null both when there is no home or popup layer yet and when the comic has gone. Steps
// that need to tell these apart must check the home themselves.
Comic* comicOf(VillageScene* home) {
    if (!home || !home->sceneManager || !home->sceneManager->getPopupLayer()) return nullptr;
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        if (auto* comic = dynamic_cast<Comic*>(child)) return comic;
    return nullptr;
}

// The requests of that name from the sequence `from` on.
std::size_t countReceived(Runner& r, const std::string& name, std::uint64_t from) {
    // Zero is an ordinary answer here, not an error: the second start is checked by finding no
    // "signup" and exactly one "login" from its starting sequence.
    std::size_t count = 0;
    for (const auto& request : r.server().receivedSince(from))
        if (request.name == name) ++count;
    return count;
}

// A start of the app: the home scene, the combat kinds and the battle scenes registered, the link pointed at
// the stand-in server before the first home exists, then the platform's launch.
void launch(Runner& r) {
    // Used for both starts, so whatever the restart step resets has to be set up again here. The
    // kinds and scenes are registered before the launch is announced, because a home or battle may
    // ask for them from then on.
    VillageScene::registerScene();
    CombatKinds::registerAll();
    ScoutScene::registerScene();
    CompetitivePages::registerAll();
    SocialPages::install();
    auto urls = r.server().endpointUrls();
    // The three addresses come from the server that the Runner's constructor has already started.
    // The later retry step relies on this list: one endpoint answers a ping with an error and the
    // link still has to get its reply.
    Comm::setEndpoints(urls[0], urls[1], urls[2]);
    // Short limits: a loopback server that takes seconds is broken.
    Comm::connectTimeoutSeconds = 5;
    // With the five seconds for connecting this makes 15, half of the 30 that the runner's
    // stepFrame allows a transfer. Keep the sum below that wait, so that the link's own limits run
    // out first.
    Comm::readTimeoutSeconds = 10;
    // On the second start the count still holds homes of the first process. It goes back to zero
    // before a new home can load, so an old home cannot satisfy a wait for this one.
    r.resetHomesReady();
    eng::Director& director = eng::Director::instance();
    // The listener is put in place before the launch is announced, and again on each start, since
    // the director has been reset in between.
    director.setAppListener(std::make_unique<AppDelegate>());
    director.notifyLaunch();
    director.startFrameLoop();
    r.note("launched");
}

// The player's army as a home record lists it: two weapons, a soldier with
// a rifle, one whose weapon id names nothing (she gets a pistol of her own),
// a hire still at level 0 (kept off the map) and a record that stands for no
// unit; then one of each kind of townsfolk.
const char* const kWeaponRecords[] = {
    R"({"type": "rifle", "id": 501, "level": 1})",
    R"({"type": "uzi", "id": 502, "level": 1})",
};
// Read by both setUpArmy and recordArmyOnServer, so ids, levels and titles agree on the two sides.
// The server's copy reads id, type, title and level without asking whether they are there, so each
// record must have these four. Age and weapons may be left out, as the last record does.
const char* const kUnitRecords[] = {
    R"({"type": "male", "id": 41, "title": "Rocco", "level": 2, "age": 31, "health": 1.0,
        "shootingAccuracy": 1.0, "speed": 1.0, "weapons": [501]})",
    R"({"type": "female", "id": 42, "title": "Mia", "level": 1, "age": 24, "health": 1.0,
        "shootingAccuracy": 1.0, "speed": 1.0, "weapons": [777]})",
    R"({"type": "male", "id": 43, "title": "Vito", "level": 0, "age": 19, "health": 1.0,
        "shootingAccuracy": 1.0, "speed": 1.0, "weapons": []})",
    R"({"type": "stealing_suit_soldier", "id": 44, "title": "Ghost", "level": 1})",
};
// These become units on the map but are not added to UnitManager's list, to the home's own units
// or to the watched wanderers. They therefore stay out of the army that is compared after the
// restart.
const char* const kTownsfolk[] = {"citizen", "policeman", "journalist", "journalist2"};
// Free tiles of the new home, away from the office and the built barrel.
const eng::Vec2 kStartTiles[] = {{30, 8}, {32, 12}, {28, 30}, {12, 32}, {34, 26}, {20, 36}};

// The text has to be valid JSON, as the parse result is not looked at and callers read members
// straight away. Each call parses afresh, so the factory and the server's record never share a
// document.
rapidjson::Document recordOf(const char* text) {
    rapidjson::Document record;
    eng::parseJson(record, text);
    return record;
}

// Builds the army and the townsfolk the way the home does and sets them on
// the map; the home owns the player's weapons and units, the world its
// townsfolk.
void setUpArmy(Runner& r, const std::shared_ptr<SessionState>& state) {
    // Weapons are made before the soldiers because a soldier's record names its weapon by id:
    // Rocco's 501 can only be found once that rifle is in WeaponManager's list.
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return;
    SceneManager* world = home->sceneManager;
    for (const char* text : kWeaponRecords) {
        Weapon* weapon = WeaponFactory::newWeapon(world, recordOf(text));
        WeaponManager::weapons.push_back(weapon);
        // The home takes its reference before the creation reference is released on the next line.
        // In the opposite order the count could reach zero and leave a dead pointer in
        // WeaponManager's list.
        home->ownWeapons.emplace_back(weapon);
        weapon->release();
    }
    // Shared by soldiers and townsfolk through the place helper. Two soldiers and four townsfolk
    // use the six start tiles once each; a seventh unit would wrap round, 6 % 6 = 0, and start on
    // the first tile again.
    std::size_t nextTile = 0;
    auto place = [&](Unit* unit) {
        // The location is set before the unit joins the world, so it never stands there at a
        // default place; settling at home comes last, when both the tile and the world are known.
        unit->setLocation(kStartTiles[nextTile++ % std::size(kStartTiles)]);
        unit->joinWorld();
        unit->settleAtHome();
    };
    for (const char* text : kUnitRecords) {
        Unit* unit = UnitFactory::newUnit(world, recordOf(text));
        // The factory answers null for a record that stands for no unit. Skipping it here, before
        // anything is listed or owned, keeps null pointers out of UnitManager's list and the
        // home's.
        if (!unit) {
            r.note("a record that makes no unit is skipped");
            continue;
        }
        UnitManager::units.push_back(unit);
        home->ownUnits.emplace_back(unit);
        unit->release();
        // By now the unit is already listed and owned, so a hire at level 0 counts among the
        // listed units but gets no tile. It must also stay out of the wanderers, or the wait for
        // everyone to move would never end.
        if (unit->level <= 0) {
            r.note(unit->type + " \"" + unit->title + "\" stays off the map at level 0");
            continue;
        }
        place(unit);
        // The tile is read back from the unit after it has settled rather than copied from
        // kStartTiles, so the later comparison starts from where the unit really stands.
        state->wanderers.emplace_back(unit, unit->getLocation());
        Weapon* weapon = unit->getWeapon();
        r.note(unit->type + " \"" + unit->title + "\" level " + std::to_string(unit->level) + ", health " +
               std::to_string(static_cast<int>(unit->GetTotalHealth())) + ", carries " +
               (weapon ? weapon->type + " " + std::to_string(weapon->getId()) : std::string("nothing")) +
               ", at " + tileText(unit->getLocation()));
    }
    for (const char* kind : kTownsfolk) {
        // Townsfolk get a record with just a type, id 0 and level 1. The kind is pasted into the
        // text unescaped, which works as long as the names hold no quotes or backslashes.
        const std::string text = std::string(R"({"type": ")") + kind + R"(", "id": 0, "level": 1})";
        Unit* unit = UnitFactory::newUnit(world, recordOf(text.c_str()));
        if (!unit) continue;
        // Joining the world comes before the release on the next line: the world has to hold its
        // own reference first, since nobody else keeps the townsfolk.
        place(unit);
        unit->release();
    }
    r.note(std::to_string(UnitManager::units.size()) + " units listed, " +
           std::to_string(world->units.size()) + " on the map");
}

// The server hires the same army: the game only mirrors what the server
// keeps, and the second start must find these soldiers in its home record.
// No hire request exists yet, so the runner writes them into the account.
void recordArmyOnServer(Runner& r) {
    // The lock is held until the function returns, so the server cannot answer a request from a
    // half-written army. The account is found by the link's username, so the sign-up must be
    // complete before this runs.
    auto server = r.server().lockState();
    devserver::BaseAccount& account = server.get<devserver::BaseBook>().account(Comm::username);
    for (const char* text : kWeaponRecords) {
        const rapidjson::Document record = recordOf(text);
        devserver::BaseWeapon weapon;
        weapon.id = record["id"].GetInt();
        weapon.type = record["type"].GetString();
        weapon.level = record["level"].GetInt();
        account.weapons.push_back(weapon);
        // Moves the server's counter past the ids written by hand, so a weapon it hands out later
        // cannot take one of them. After 501 and 502 the counter is at least 503; one that is
        // already higher stays as it is.
        account.nextWeaponId = std::max(account.nextWeaponId, weapon.id + 1);
    }
    // Each record goes in, even the hire at level 0 and the one that makes no unit, so the second
    // start must sort them out again from the server's answer.
    for (const char* text : kUnitRecords) {
        const rapidjson::Document record = recordOf(text);
        devserver::BaseUnit unit;
        unit.id = record["id"].GetInt();
        unit.type = record["type"].GetString();
        unit.title = record["title"].GetString();
        unit.level = record["level"].GetInt();
        // RapidJSON's operator[] asserts when the member is missing, so the optional fields are
        // asked for first; without a member the server's default value stands.
        if (record.HasMember("age")) unit.age = record["age"].GetInt();
        if (record.HasMember("weapons"))
            for (const auto& id : record["weapons"].GetArray()) unit.weapons.push_back(id.GetInt());
        // At full health, as the game made them.
        const Unit* made = UnitManager::getUnitById(unit.id);
        // Needs setUpArmy to have run, because the health is taken from the unit the game made,
        // with any fraction cut off. A record that produced no unit finds nothing here and is
        // stored with health 0.
        unit.currentHealth = made ? static_cast<int>(made->totalHealth) : 0;
        account.units.push_back(unit);
        // The same rule as for weapons: with 44 as the highest id, the next unit the server
        // creates gets at least 45.
        account.nextUnitId = std::max(account.nextUnitId, unit.id + 1);
    }
}

// Every soldier set on the map has walked off the tile it started on.
bool everyoneWandered(Runner& r, const std::shared_ptr<SessionState>& state) {
    // An empty list would pass the loop below without a single test. Answering false here makes
    // the step time out when no army was set up, for instance because there was no home.
    if (state->wanderers.empty()) return false;
    // The first loop only checks and the second only prints, so the lines appear once, when
    // everybody has moved. A soldier whose object is gone, or who happens to stand on the starting
    // tile in this frame, keeps the step waiting.
    for (const auto& [watched, start] : state->wanderers) {
        Unit* unit = watched.get();
        if (!unit || unit->getLocation() == start) return false;
    }
    for (const auto& [watched, start] : state->wanderers)
        r.note(watched->title + " wandered from " + tileText(start) + " to " +
               tileText(watched->getLocation()));
    return true;
}

// ---- Touches on the map and the HUD ---------------------------------------------

// A finger from one tile to another, one tile a move.
void dragTiles(PanZoomLayer* home, eng::Vec2 from, eng::Vec2 to) {
    // Down, moves and up are injected in one call, with no frame between them, so the caller can
    // read the building's new tile straight afterwards. The down lands on the starting tile, where
    // the object to be dragged must be.
    eng::InputDispatcher& input = eng::InputDispatcher::instance();
    input.touchDown(4, screenPointOfTile(home, from));
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The longer axis sets the number of moves: from (10, 10) to (13, 10) there are three, to x =
    // 11, 12 and 13. On a slanted path the shorter axis moves by fractions of a tile. Equal ends
    // give zero steps, so the loop is skipped and nothing is divided by zero.
    const int steps = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        input.touchMove(4, screenPointOfTile(home, eng::Vec2(from.x + dx * t, from.y + dy * t)));
    }
    input.touchUp(4, screenPointOfTile(home, to));
}

// The server's tile of a building of the runner's account.
bool serverTileOf(Runner& r, int id, eng::Vec2& tile) {
    // The accounts are searched one after another under the lock, and the first building with this
    // id wins, so ids should not repeat between accounts. The tile is written only when a building
    // is found; on false the caller's value is unchanged.
    auto server = r.server().lockState();
    devserver::BaseBook& book = server.get<devserver::BaseBook>();
    for (auto& [user, account] : book.accounts)
        if (const devserver::BaseBuilding* b = account.findBuilding(id)) {
            tile = eng::Vec2(b->x, b->y);
            return true;
        }
    return false;
}

// Waits for the open window to finish its pop-in; answers it once it has.
ModalLayer* settledWindow(Runner& r, const std::shared_ptr<SessionState>& state) {
    // Polled once per frame: the first call that sees a window notes the time, and later calls
    // answer null until two seconds have passed, so a window seen at 40.0 is returned from 42.0
    // on. With several open, the last one is answered.
    std::vector<ModalLayer*> windows = openWindows(currentHome());
    if (windows.empty()) return nullptr;
    // Below zero means that no window has been seen yet. The stamp belongs to the wait, not to one
    // window, so a second window opened without a reset would be taken as settled at once.
    if (state->question.windowSeenAt < 0) state->question.windowSeenAt = r.simulatedSeconds();
    if (r.simulatedSeconds() - state->question.windowSeenAt < kWindowOpenSeconds) return nullptr;
    return windows.back();
}

// The one place where a phase moves on. Clearing the window stamp here gives the next window its
// full opening time, and the new phaseAt is what timed phases measure from.
void nextPhase(Runner& r, const std::shared_ptr<SessionState>& state) {
    ++state->phase;
    state->phaseAt = r.simulatedSeconds();
    state->question.windowSeenAt = -1;
}

// Opens the shop, picks the tab and the type, drags the pending building to
// free ground when it stands on something, and accepts it; true once the
// server knows the new building and its job.
bool placeFromShop(Runner& r, const std::shared_ptr<SessionState>& state, int tab, const std::string& type,
                   const eng::Vec2* target = nullptr) {
    // A state machine called once per frame: a tap that does not land returns false and is tried
    // again in the next frame. The caller's act must set phase to 0 and windowSeenAt to -1 first,
    // or the previous step's final phase would be taken up here.
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return false;
    SceneManager* world = home->sceneManager;
    switch (state->phase) {
        case 0:
            if (!eng::ui::tapWidget(home->shopButton)) return false;
            r.note("tapped the shop button");
            nextPhase(r, state);
            return false;
        case 1: {
            ModalLayer* shop = settledWindow(r, state);
            // Whatever window has settled must be the shop itself; a message that opened on top
            // keeps the phase waiting instead of being searched for tabs.
            if (!shop || shop != home->shopWindow.get()) return false;
            for (eng::Node* child : shop->children())
                if (auto* tabs = dynamic_cast<TabView*>(child)) {
                    // The tab is an index into the shop's tab items and is not checked against
                    // their number, so callers have to pass one that exists. The session uses 0
                    // for the road and 1 for the turret and the watch tower.
                    if (!eng::ui::tapWidget(tabs->GetTabItems()[static_cast<std::size_t>(tab)])) return false;
                    r.note("the shop is open; chose tab " + std::to_string(tab));
                    nextPhase(r, state);
                }
            return false;
        }
        case 2: {
            // The tab slides in; then the tile is scrolled into view.
            if (r.simulatedSeconds() - state->phaseAt < TabView::kScrollSeconds + 0.1) return false;
            // A type without a tile gives null here; the climb below then finds no panel and the
            // phase simply waits until the step's time is up.
            eng::ui::Widget* tile = home->shopTiles[type].get();
            TileListPanel* panel = nullptr;
            // Climbs from the tile through its parents to the list panel around it, since the
            // scroll view to drag belongs to that panel and not to the tile.
            for (eng::Node* n = tile; n && !panel; n = n->parent()) panel = dynamic_cast<TileListPanel*>(n);
            if (!panel || !eng::ui::dragIntoView(panel->GetScrollView(), tile, 5)) return false;
            nextPhase(r, state);
            return false;
        }
        case 3: {
            // Half a second for the list to come to rest after the drag, so that the tap on the
            // tile's OK button does not hit a moving target.
            if (r.simulatedSeconds() - state->phaseAt < 0.5) return false;
            eng::ui::Widget* tile = home->shopTiles[type].get();
            auto* ok = tile ? eng::ui::LayoutReader::find(tile, TileListPanel::kTileOkButton) : nullptr;
            if (!ok || !eng::ui::tapWidget(ok)) return false;
            // The shop leaves the new building as the world's selection. Type and pending mode are
            // both checked, so a building that was selected before is not mistaken for the new
            // one.
            auto* building = dynamic_cast<Building*>(world->selectedObject);
            if (!building || building->type != type || !building->pendingMode) return false;
            state->placed = building;
            r.note("placed a pending " + type + " at " + tileText(building->getLocation()) +
                   (building->faultShown ? " (on something)" : ""));
            nextPhase(r, state);
            return false;
        }
        case 4: {
            Building* building = state->placed.get();
            if (!building) return false;
            // Each drag returns false, so the location and the fault mark are looked at afresh in
            // the next frame. With a target the building is dragged until it stands there, before
            // it can be accepted.
            if (target && building->getLocation() != *target) {
                dragTiles(home, building->getLocation(), *target);
                r.note("dragged it to " + tileText(building->getLocation()));
                return false;
            }
            if (building->faultShown) {
                eng::Vec2 free;
                // No free tile means waiting, not failing: the search is repeated each frame until
                // the step's own time limit.
                if (!freeTileFor(world, building, free)) return false;
                dragTiles(home, building->getLocation(), free);
                r.note("dragged it to " + tileText(building->getLocation()));
                return false;
            }
            // The pending menu must have exactly two entries, of which the second, at index 1,
            // accepts the placement. While the menu is not built yet the phase waits.
            if (!building->pendingOptionsMenu || building->pendingOptionsMenu->children().size() != 2)
                return false;
            auto* accept = dynamic_cast<eng::MenuItem*>(building->pendingOptionsMenu->children()[1]);
            // Read before the tap because accepting changes the amount at once, and the line
            // printed below shows both values.
            const int oil = OilManager::oil;
            if (!eng::ui::tapMenuItem(accept)) return false;
            r.note("accepted the placement; oil " + std::to_string(oil) + " -> " +
                   std::to_string(OilManager::oil));
            nextPhase(r, state);
            return false;
        }
        // Last phase: the building has left pending mode and must get a positive id from the
        // server.
        default: {
            // A build of no time may be over before the server's reply.
            Building* building = state->placed.get();
            if (!building || building->pendingMode || building->getId() <= 0) return false;
            // If a job exists it needs the server's job id as well, since finishing it with gems
            // refers to it; a building without any job counts as built and passes.
            if (building->job && !building->job->jid) return false;
            // From here the steps that follow, such as finishing with gems, find the building in
            // the common field.
            state->building = building;
            r.note("the server knows the " + type +
                   (building->job
                        ? " (job of " + std::to_string(static_cast<int>(building->job->totalSeconds)) + " s)"
                        : " (built at once)"));
            return true;
        }
    }
}

// ---- Another player's base: the raid and the visit --------------------------------

// The rival the stand-in server keeps beside the player: a second account
// with a few buildings, made on the server as another device's sign-up would.
const std::string kRivalName = "Rival Gang";
// The ids count up from here, so the three rival buildings become 1000, 1001 and 1002. They are
// given by hand because no build request creates them.
constexpr int kFirstRivalBuildingId = 1000;
struct RivalBuilding {
    const char* type;
    int x;
    int y;
};
// The visit step looks for the bank by its type and cannot go on without one, so a change to this
// table has to keep it. Positions are whole tiles and are turned into floats for the server's
// record.
const RivalBuilding kRivalBuildings[] = {{"turret", 12, 12}, {"bank", 26, 14}, {"barrel", 14, 26}};

// Made on the server, under its lock; answers the rival's user id.
int makeRival(Runner& r) {
    // Both the account and its base are written under one lock, so no request can see the rival
    // without buildings. The base is looked up by the username that createAccount has just given
    // the account.
    auto server = r.server().lockState();
    devserver::Account& account = server.get<devserver::AccountBook>().createAccount();
    account.name = kRivalName;
    devserver::BaseAccount& base = server.get<devserver::BaseBook>().account(account.username);
    int id = kFirstRivalBuildingId;
    for (const RivalBuilding& b : kRivalBuildings) {
        devserver::BaseBuilding building;
        building.id = id++;
        building.type = b.type;
        building.level = 1;
        building.x = static_cast<float>(b.x);
        building.y = static_cast<float>(b.y);
        base.buildings.push_back(building);
    }
    return account.userId;
}

// Call it once the layer has loaded: world is used without a test. A building that is not under
// construction is marked "(acts)", and a missing name label prints as an empty name.
void describeBase(Runner& r, const char* what, ForeignBaseLayer* layer) {
    SceneManager* world = layer->world;
    std::string buildings;
    for (Building* b : world->buildings)
        buildings += (buildings.empty() ? "" : ", ") + b->type + " at " + tileText(b->getLocation()) +
                     (b->underConstruction ? "" : " (acts)");
    r.note(std::string(what) + " of \"" + (world->nameLabel ? world->nameLabel->string() : "") + "\" (id " +
           std::to_string(layer->enemyId) + "): " + buildings + "; " + std::to_string(world->bridges.size()) +
           " bridges, " + std::to_string(layer->built.citizens.size()) + " citizens, " +
           std::to_string(layer->built.soldiers.size()) + " soldiers of ours");
}

// A new home has finished loading since `before` homes.
bool newHomeReady(Runner& r, int before) {
    // The caller reads the count before the tap that leaves for home: with 3 before, the wait ends
    // at 4. The count alone is not enough, as the scene switch has to be over before the next step
    // can touch the home.
    return r.homesReady() > before && currentHome() && !SceneLoader::isSwitching();
}

// A tap in the middle of the screen, at most every kComicTapFrames frames
// (a page of the comic or the tutorial's board needs a frame to turn).
void tapScreenCentre(Runner& r, const std::shared_ptr<SessionState>& state) {
    // With a gap of three frames, a tap in frame 100 is followed by the next in frame 103; calls
    // in between do nothing and are not counted. Done checks can therefore call this each frame.
    if (r.frames() - state->lastComicTapFrame < kComicTapFrames) return;
    state->lastComicTapFrame = r.frames();
    ++state->comicTaps;
    const eng::Size screen = eng::Director::instance().visibleSize();
    eng::InputDispatcher::instance().tap(2, eng::Vec2(screen.width / 2, screen.height / 2));
}

// Where the tutorial's arrow points, in the runner's words.
std::string arrowText(VillageScene* home) {
    // The arrow hangs on the node it points at, so its parent tells the place. Only three HUD
    // buttons have words of their own; another parent is shown by its node name, and a missing
    // home, world or arrow reads "no arrow".
    SceneManager* world = home ? home->sceneManager : nullptr;
    eng::Node* on = world && world->tutorialArrow ? world->tutorialArrow->parent() : nullptr;
    if (!on) return "no arrow";
    if (on == home->shopButton) return "the arrow on the shop button";
    if (on == home->unitsButton) return "the arrow on the unit button";
    if (on == home->attackButton) return "the arrow on the attack button";
    return "the arrow on \"" + on->name() + "\"";
}

// The text on the tutorial's board, or "" when none shows.
std::string tutorialText(VillageScene* home) {
    SceneManager* world = home ? home->sceneManager : nullptr;
    eng::Label* text = world && world->tutorialsBillboard ? world->tutorialsBillboard->getText() : nullptr;
    return text ? text->string() : std::string();
}

// Taps the widget of that name among the window's descendants.
bool tapNamed(eng::Node* window, const std::string& name) {
    // False covers a missing window, an unknown name, a node that is no widget and a tap that did
    // not land. Callers answer each of these the same way, by trying again in the next frame.
    auto* widget = window ? dynamic_cast<eng::ui::Widget*>(window->findDescendant(name)) : nullptr;
    return widget && eng::ui::tapWidget(widget);
}

// Searches the layer that also holds the comic, but for a popup menu; null means that none is
// open, which openSettings needs and the map slot steps wait to change.
PopupMenu* popupOf(VillageScene* home) {
    if (!home || !home->sceneManager || !home->sceneManager->getPopupLayer()) return nullptr;
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        if (auto* menu = dynamic_cast<PopupMenu*>(child)) return menu;
    return nullptr;
}

// The HUD's settings button; the next phase waits for the window.
bool openSettings(Runner& r, const std::shared_ptr<SessionState>& state, VillageScene* home) {
    // Windows pause the HUD until they have gone.
    if (!openWindows(home).empty() || popupOf(home)) return false;
    // Moves the phase on by itself when the tap lands, so callers must not call nextPhase again
    // for this tap.
    if (!eng::ui::tapWidget(home->settingsButton)) return false;
    r.note("opened the settings");
    nextPhase(r, state);
    return true;
}

// Prints what the labels are set to reach, not the digits they show at this moment, so a counter
// still running does not change the transcript. A missing label prints -1.
void printCounters(Runner& r, VillageScene* home) {
    SceneManager* world = home ? home->sceneManager : nullptr;
    if (!world) return;
    r.note("HUD: money " + std::to_string(world->moneyLabel ? world->moneyLabel->getTarget() : -1) +
           ", oil " + std::to_string(world->oilLabel ? world->oilLabel->getTarget() : -1) + ", gems " +
           std::to_string(world->gemLabel ? world->gemLabel->getTarget() : -1) + ", level " +
           std::to_string(UserManager::Level) + " (" + std::to_string(world->experience) + " points)");
}

// The home the player sees, printed line by line.
SessionStep showLoadedHome() {
    // A step limit of 0 works because play asks the done check before it looks at the deadline,
    // and this one holds at once. The step prints and uses up no frame.
    return {"show the loaded home",
            [](Runner& r) {
                for (const std::string& line : describeHome()) r.note(line);
            },
            [](Runner&) { return true; }, 0};
}

}  // namespace

// Only puts the list together; nothing here runs until the runner plays it. The quick session
// differs in two places: the barrel is finished with gems instead of waited for, and the idle time
// at the end of the first process is 2 seconds instead of 25.
std::vector<SessionStep> buildSession(bool quick) {
    auto state = std::make_shared<SessionState>();
    std::vector<SessionStep> steps;

    steps.push_back({"first start: sign up and reach the home",
                     [state](Runner& r) {
                         // Both watchdogs are added before the launch at the end of this act, so
                         // they see the very first load. They stay for the whole session, which is
                         // why they look up the home and the error scene afresh on each call.
                         r.addWatchdog("error scene", [](Runner& runner) -> std::string {
                             // Steps that provoke a recoverable fault switch this on for their
                             // time. Without the test, the error scene they expect would end the
                             // session as a failure.
                             if (runner.recoveryExpected()) return {};
                             ErrorScene* error = shownErrorScene();
                             return error ? "shown: \"" + ErrorScene::message + "\"" : std::string();
                         });
                         // Loading progress, printed whenever the count moves.
                         r.addWatchdog("loading", [state](Runner& runner) -> std::string {
                             // This one never fails a step, as each path returns an empty string;
                             // it is a watchdog only so that it gets called after each frame.
                             VillageScene* home = currentHome();
                             if (!home) return {};
                             // A rebuilt home may start with the same numbers as the one before
                             // it. Resetting both to -1 for a new home prints its progress from
                             // the first count again.
                             if (state->progressHome.get() != home) {
                                 state->progressHome = home;
                                 state->shownCount = state->shownTotal = -1;
                             }
                             // One above the total only marks the end of the loading.
                             if (home->loadingTotal <= 0 || home->loadingCount > home->loadingTotal)
                                 return {};
                             if (home->loadingCount == state->shownCount &&
                                 home->loadingTotal == state->shownTotal)
                                 return {};
                             state->shownCount = home->loadingCount;
                             state->shownTotal = home->loadingTotal;
                             runner.note("loading " + std::to_string(state->shownCount) + "/" +
                                         std::to_string(state->shownTotal));
                             return {};
                         });
                         launch(r);
                     },
                     homeReady, 60});
    steps.push_back(showLoadedHome());

    steps.push_back({"tap through the comic",
                     [](Runner& r) {
                         if (!comicOf(currentHome())) r.note("no comic shown");
                     },
                     [state](Runner& r) {
                         // Looked at before tapping, so the tap that closes the comic is the last
                         // one. If no comic was shown, the step ends at once and reports 0 taps.
                         if (!comicOf(currentHome())) {
                             r.note("comic closed after " + std::to_string(state->comicTaps) + " taps");
                             return true;
                         }
                         tapScreenCentre(r, state);
                         return false;
                     },
                     30});

    steps.push_back({"choose the player's name", [state](Runner&) { state->question.windowSeenAt = -1; },
                     [state](Runner& r) {
                         // Once the name is sent, the window no longer matters: the step ends when
                         // Comm::name holds the chosen text, with its ampersand intact.
                         if (state->nameTyped) return Comm::name == kPlayerName;
                         std::vector<ModalLayer*> windows = openWindows(currentHome());
                         if (windows.empty()) return false;
                         if (state->question.windowSeenAt < 0)
                             state->question.windowSeenAt = r.simulatedSeconds();
                         if (r.simulatedSeconds() - state->question.windowSeenAt < kWindowOpenSeconds)
                             return false;
                         eng::ui::EditBox* box = NameDialog::editBoxOf(windows.front());
                         // Typing and pressing OK belong to one attempt. If the tap does not land,
                         // nameTyped stays false and the next frame types the whole name again
                         // before another try.
                         if (!box || !eng::ui::typeIntoEditBox(box, kPlayerName, false)) return false;
                         if (!eng::ui::tapMenuItem(NameDialog::okButtonOf(windows.front()))) return false;
                         state->nameTyped = true;
                         r.note("typed the name \"" + kPlayerName + "\" and pressed OK");
                         return false;
                     },
                     20});

    // ---- The tutorial of a new player ---------------------------------------------
    steps.push_back({"the tutorial: tap through its first messages",
                     [state](Runner& r) {
                         state->comicTaps = 0;
                         r.note("tutorial " + std::string(SceneManager::GetTutorialMode() ? "on" : "off") +
                                " at \"" + SceneManager::GetTutorialState() + "\"");
                     },
                     [state](Runner& r) {
                         VillageScene* home = currentHome();
                         if (!home || !home->sceneManager) return false;
                         // The state is compared before the tap, so no tap is sent after the
                         // tutorial has reached the defense message, where the player is meant to
                         // use the shop instead.
                         if (SceneManager::GetTutorialState() == VillageScene::kTutorialDefenseState) {
                             r.note("after " + std::to_string(state->comicTaps) + " taps: \"" +
                                    SceneManager::GetTutorialState() + "\", " + arrowText(home));
                             return true;
                         }
                         tapScreenCentre(r, state);
                         return false;
                     },
                     10});
    steps.push_back({"the tutorial: a turret from the build shop",
                     [state](Runner&) {
                         state->phase = 0;
                         state->question.windowSeenAt = -1;
                     },
                     [state](Runner& r) {
                         // Leaves the turret in the shared building field, where the next step
                         // finds it to finish it with gems.
                         if (!placeFromShop(r, state, 1, "turret")) return false;
                         r.note("tutorial message: \"" + tutorialText(currentHome()) + "\"");
                         return true;
                     },
                     15});
    steps.push_back({"the tutorial: finish the turret with gems",
                     [state](Runner& r) { askGemFinish(r, state->question, state->building.get()); },
                     [state](Runner& r) {
                         // Polled in this order: the question must be answered before the job can
                         // end. The tutorial state is checked separately below, because it may
                         // change later than the job.
                         if (!acceptQuestion(r, state->question) || !jobOver(state->building.get()))
                             return false;
                         VillageScene* home = currentHome();
                         if (SceneManager::GetTutorialState() != VillageScene::kTutorialUnitManagerState)
                             return false;
                         r.note("tutorial at \"" + SceneManager::GetTutorialState() + "\", " +
                                arrowText(home) + ", message \"" + tutorialText(home) + "\"");
                         return true;
                     },
                     10});
    steps.push_back({"the tutorial: the unit page, then the attack button",
                     [state](Runner&) {
                         state->phase = 0;
                         state->question.windowSeenAt = -1;
                     },
                     [state](Runner& r) {
                         VillageScene* home = currentHome();
                         if (!home || !home->sceneManager) return false;
                         switch (state->phase) {
                             case 0:
                                 if (!eng::ui::tapWidget(home->unitsButton)) return false;
                                 r.note("tapped the unit button");
                                 nextPhase(r, state);
                                 return false;
                             case 1: {
                                 // The page needs its opening time before the close button takes a
                                 // touch. By then the arrow can be printed while the page is still
                                 // up.
                                 ModalLayer* page = settledWindow(r, state);
                                 if (!page) return false;
                                 r.note("the unit page is open, " + arrowText(home));
                                 if (!eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(
                                         page->findDescendant(ModalLayer::kCloseButtonName))))
                                     return false;
                                 nextPhase(r, state);
                                 return false;
                             }
                             default:
                                 // Closing the unit page is what leads on to the attack message;
                                 // the step waits for that state rather than assuming that the
                                 // close tap was enough.
                                 if (SceneManager::GetTutorialState() != VillageScene::kTutorialAttackState)
                                     return false;
                                 r.note("tutorial at \"" + SceneManager::GetTutorialState() + "\", " +
                                        arrowText(home) + ", message \"" + tutorialText(home) + "\"");
                                 return true;
                         }
                     },
                     15});

    steps.push_back({"send a request through the queue",
                     [state](Runner& r) {
                         // Must come before the request, whose callback sets it. The callback owns
                         // a copy of the shared state, so it stays valid even if it runs late.
                         state->replied = false;
                         Comm::get(Comm::kPingRequest, [state, &r](rapidjson::Document* reply) {
                             state->replied = true;
                             // The member is asked for before it is read, as RapidJSON asserts on
                             // a missing one. The result is only printed: a reply without success
                             // still ends the step.
                             bool ok = reply->HasMember("success") && (*reply)["success"].IsTrue();
                             r.note(std::string("reply to ping: success ") + (ok ? "true" : "false"));
                         });
                         r.note("queued: ping");
                     },
                     [state](Runner&) { return state->replied; }, 5});

    steps.push_back({"retry on the next endpoint after a server error",
                     [state](Runner& r) {
                         state->replied = false;
                         // Armed before the ping is queued, so the error is waiting when the next
                         // request comes in. The runner prints a request together with its fault,
                         // so the transcript shows the failed try as well as the repeated one.
                         r.server().armFault(devserver::FaultRule::next(devserver::Fault::Status500));
                         Comm::get(Comm::kPingRequest,
                                   [state](rapidjson::Document*) { state->replied = true; });
                         r.note("queued: ping (the server will fail it once)");
                     },
                     [state](Runner&) { return state->replied; }, 5});
    steps.push_back(baseAgreementStep("the server error"));

    steps.push_back(
        {"build a " + kBuildingType,
         [state](Runner& r) { state->building = placeAndBuild(r, kBuildingType, kBuildTileX, kBuildTileY); },
         [state](Runner& r) {
             Building* building = state->building.get();
             // A local object is not enough: the positive id and the job's id both come with the
             // server's reply, and the finishing step after this one needs them.
             if (!building || building->id <= 0 || !building->job || !building->job->jid) return false;
             // Kept now because the fault flows further down rebuild the home and leave the weak
             // reference empty.
             state->buildingId = building->id;
             r.note("the server knows the " + kBuildingType + " (job of " +
                    std::to_string(static_cast<int>(building->job->totalSeconds)) + " s)");
             return true;
         },
         5});

    // Both branches end with the barrel's job over, so the check that follows is the same for the
    // two kinds of session.
    if (quick) {
        steps.push_back({"finish the build with gems",
                         [state](Runner& r) { askGemFinish(r, state->question, state->building.get()); },
                         [state](Runner& r) {
                             return acceptQuestion(r, state->question) && jobOver(state->building.get());
                         },
                         10});
    } else {
        // There is no act, which play allows by testing for it. The 90 seconds are simulated time,
        // at most 5400 frames of 1/60 second.
        steps.push_back(
            {"wait for the build", nullptr, [state](Runner&) { return jobOver(state->building.get()); }, 90});
    }
    // The level is printed by the act, before the done check, so a failed check still leaves the
    // value in the transcript; -1 stands for a building that no longer exists.
    steps.push_back({"check the build",
                     [state](Runner& r) {
                         Building* building = state->building.get();
                         r.note(kBuildingType + " at level " +
                                std::to_string(building ? building->level : -1) + ", gems " +
                                std::to_string(GemManager::gems));
                     },
                     [state](Runner&) {
                         Building* building = state->building.get();
                         return building && building->level == 1;
                     },
                     1});

    steps.push_back({"upgrade the " + kBuildingType,
                     [state](Runner& r) {
                         Building* building = state->building.get();
                         const int oil = OilManager::oil;
                         // A refusal is only printed here. The step then fails by its time limit,
                         // since no job with a server id appears.
                         bool started = building && StructureManager::upgradeStructure(building);
                         r.note(std::string("upgrade ") + (started ? "started" : "refused") + ", oil " +
                                std::to_string(oil) + " -> " + std::to_string(OilManager::oil));
                     },
                     [state](Runner&) {
                         Building* building = state->building.get();
                         return building && building->job && building->job->jid;
                     },
                     5});
    steps.push_back(
        {"finish the upgrade with gems",
         [state](Runner& r) { askGemFinish(r, state->question, state->building.get()); },
         [state](Runner& r) { return acceptQuestion(r, state->question) && jobOver(state->building.get()); },
         10});
    steps.push_back({"check the upgrade",
                     [state](Runner& r) {
                         Building* building = state->building.get();
                         r.note(kBuildingType + " at level " +
                                std::to_string(building ? building->level : -1) + ", gems " +
                                std::to_string(GemManager::gems));
                     },
                     [state](Runner&) {
                         Building* building = state->building.get();
                         // Level 2 is also what the check after the second start expects of the
                         // barrel, so steps in between must not upgrade it further.
                         return building && building->level == 2;
                     },
                     1});

    addFaultFlows(steps);
    // Two of the faults start the home again: its buildings are new objects.
    steps.push_back(
        {"find the " + kBuildingType + " in the home loaded again",
         [state](Runner&) { state->building = StructureManager::getBuildingById(state->buildingId); },
         [state](Runner&) { return state->building.get() != nullptr; }, 1});

    // ---- The HUD and the buildings under the finger ------------------------------
    steps.push_back({"select the " + kBuildingType + " and move it",
                     [state](Runner& r) {
                         state->phase = 0;
                         printCounters(r, currentHome());
                     },
                     [state](Runner& r) {
                         VillageScene* home = currentHome();
                         Building* building = state->building.get();
                         if (!home || !building) return false;
                         // Read anew in each frame: before the drag this is the old tile,
                         // afterwards the new one. The target is three tiles further along x.
                         const eng::Vec2 from = building->getLocation();
                         const eng::Vec2 to = from + eng::Vec2(3, 0);
                         if (state->phase == 0) {
                             tapTile(home, from);
                             // The tap is handled at once, so the selection can be tested in the
                             // next statement. Dragging needs the building selected first; a tap
                             // that hit something else is tried again in the next frame.
                             if (home->sceneManager->selectedObject != building) return false;
                             r.note("tapped the " + kBuildingType + " at " + tileText(from) + ": selected");
                             dragTiles(home, from, to);
                             r.note("dragged it to " + tileText(building->getLocation()));
                             nextPhase(r, state);
                             return false;
                         }
                         // The move is proven by the server's copy, not by the map: the step waits
                         // until both sides name the same tile, for example (13, 10) after a start
                         // at (10, 10).
                         eng::Vec2 onServer;
                         if (!serverTileOf(r, building->getId(), onServer) ||
                             onServer != building->getLocation())
                             return false;
                         r.note("the server has it at " + tileText(onServer));
                         // The tile it left is free and on screen (a far
                         // tile may lie under the HUD's war button).
                         tapTile(home, onServer - eng::Vec2(3, 0));
                         // Tapping free ground must clear the selection, which ends the step and
                         // leaves no building selected for the steps that follow.
                         return home->sceneManager->selectedObject == nullptr;
                     },
                     5});

    // ---- The home's periphery -------------------------------------------------------
    steps.push_back({"open the free gem gift",
                     [state](Runner& r) {
                         // The count is taken before the tap, because the gems may already have
                         // changed when the tap returns, as the line printed after it shows.
                         state->fundsBeforePurchase = GemManager::gems;
                         VillageScene* home = currentHome();
                         eng::Node* gift = home ? home->childByName(FreeGemGift::kContainerName) : nullptr;
                         auto* picture = gift ? dynamic_cast<eng::ui::Widget*>(
                                                    gift->childByName(FreeGemGift::kPictureName))
                                              : nullptr;
                         r.note(std::string("the gift is ") + (picture ? "on the map" : "missing"));
                         if (picture && eng::ui::tapWidget(picture))
                             r.note("tapped the gift, gems " + std::to_string(GemManager::gems));
                     },
                     [state](Runner& r) {
                         // Any change of the count ends the step, and the difference is printed.
                         // Without the gift nothing changes, and the step runs into its time
                         // limit.
                         if (GemManager::gems == state->fundsBeforePurchase) return false;
                         r.note("the gift gave " +
                                std::to_string(GemManager::gems - state->fundsBeforePurchase) + " gems");
                         return true;
                     },
                     5});
    steps.push_back(
        {"the ping brings the other players' news",
         [state](Runner& r) {
             // The flag and the listeners are ready before the news is queued, so nothing can
             // arrive unheard. The listeners carry no tag of their own and go when the bus is next
             // emptied.
             state->replied = false;
             EventManager::Listen(EventManager::SendChatMessage, [&r](IArg* payload) {
                 // Payloads arrive as the common base type; the cast finds the expected kind and
                 // passes over another one silently.
                 if (auto* chat = dynamic_cast<ChatPackArg*>(payload))
                     r.note("chat message " + std::to_string(chat->msgId) + " from " + chat->username +
                            " in \"" + chat->scope + "\"");
             });
             EventManager::Listen(EventManager::RemoveChatItemByMessageId, [&r](IArg* payload) {
                 if (auto* id = dynamic_cast<Int1Arg*>(payload))
                     r.note("donation update of message " + std::to_string(id->value));
             });
             EventManager::Listen(EventManager::MsgReceived, [state](IArg*) { state->replied = true; });
             devserver::Pushes push;
             push.messages.push_back(
                 R"({"scope":"global","msg_id":501,"user_id":9,"username":"Kaveh","msg":"hello","date":"now","time":1,"type":"text","rank":"member"})");
             push.donationUpdates.push_back(77);
             push.notifications.push_back("Your gang won a war");
             push.systemMessages.emplace_back("News", "The season ends soon");
             {
                 // The inner block ends the lock before anything else happens. The ping that
                 // collects the news has to be answered by the server, which needs the same state.
                 auto server = r.server().lockState();
                 devserver::queuePush(server.get<devserver::PeripheryBook>(), LoginManager::storedUsername(),
                                      push);
             }
             r.note("queued the other players' news on the server");
         },
         [state](Runner& r) {
             if (!state->replied) return false;
             r.note("a system message window opened");
             // The system message window has to go, because openSettings refuses to tap while any
             // window is open and the next step begins there.
             for (ModalLayer* window : openWindows(currentHome())) window->close();
             return true;
         },
         15});
    // The stand-in server gives a new account English; Persian and back.
    for (const char* language : {"fa", "en"}) {
        steps.push_back({std::string("switch the language to \"") + language + "\"",
                         [state](Runner& r) {
                             state->phase = 0;
                             state->question.windowSeenAt = -1;
                             // Choosing a language rebuilds the home, so the count starts from
                             // zero and the last phase waits for a home made after this point.
                             r.resetHomesReady();
                         },
                         [state, language](Runner& r) {
                             VillageScene* home = currentHome();
                             if (!home || !home->sceneManager) return false;
                             switch (state->phase) {
                                 case 0:
                                     // Nothing else is done in this frame whether or not the tap
                                     // landed: openSettings has moved the phase on if it did, and
                                     // the window still needs time to open.
                                     if (!openSettings(r, state, home)) return false;
                                     return false;
                                 case 1: {
                                     ModalLayer* settings = settledWindow(r, state);
                                     // The same stamp serves this window and the language list
                                     // that opens next. Only nextPhase below clears it, so the
                                     // second window gets its own wait.
                                     if (!settings || !tapNamed(settings, "language")) return false;
                                     nextPhase(r, state);
                                     return false;
                                 }
                                 case 2: {
                                     ModalLayer* window = settledWindow(r, state);
                                     const char* name = std::string(language) == "en"
                                                            ? SettingsPage::kEnglish
                                                            : SettingsPage::kPersian;
                                     if (!window || !tapNamed(window, name)) return false;
                                     r.note(std::string("chose ") + name + "; the home is rebuilt");
                                     nextPhase(r, state);
                                     return false;
                                 }
                                 default:
                                     if (!homeReady(r)) return false;
                                     r.note("language \"" + Lang::GetLangKey() + "\", " +
                                            (Lang::IsLangRTL() ? "right to left" : "left to right") +
                                            "; \"settings\" reads \"" + Lang::getString("settings") + "\"");
                                     // The loop plays "fa" first and "en" last, so the session
                                     // goes on in English. Asking for the key after the rebuild
                                     // shows that the new home uses the language.
                                     return Lang::GetLangKey() == language;
                             }
                         },
                         30});
    }
    // Saving comes first because loading reads back the same slot. Both go through the same menus
    // and differ in the entry they tap and in how the end is recognised.
    for (const char* action : {"save_map", "load_map"}) {
        steps.push_back(
            {std::string(action == std::string("save_map") ? "save" : "load") + " map slot 2",
             [state](Runner& r) {
                 state->phase = 0;
                 state->question.windowSeenAt = -1;
                 // An earlier question may have left this true, and the new one would then be
                 // taken as answered before it was tapped.
                 state->question.acceptTapped = false;
                 state->replied = false;
                 r.resetHomesReady();
             },
             [state, action](Runner& r) {
                 VillageScene* home = currentHome();
                 if (!home || !home->sceneManager) return false;
                 const bool saving = action == std::string("save_map");
                 switch (state->phase) {
                     case 0:
                         openSettings(r, state, home);
                         return false;
                     case 1: {
                         ModalLayer* settings = settledWindow(r, state);
                         if (!settings || !tapNamed(settings, "switch_map")) return false;
                         nextPhase(r, state);
                         return false;
                     }
                     case 2: {
                         ModalLayer* page = settledWindow(r, state);
                         if (!page || !tapNamed(page, "slot2")) return false;
                         nextPhase(r, state);
                         return false;
                     }
                     case 3: {
                         PopupMenu* menu = popupOf(home);
                         if (!menu) return false;
                         // Entries are recognised by their text in the current language, looked up
                         // with the same key the action has, so the step does not depend on the
                         // language or on the order of the menu.
                         for (const auto& item : menu->getItems())
                             if (item.text == Lang::getString(action) &&
                                 eng::ui::tapWidget(item.node.get())) {
                                 r.note("slot 2: tapped \"" + item.text + "\"");
                                 nextPhase(r, state);
                             }
                         return false;
                     }
                     case 4:
                         if (!acceptQuestion(r, state->question)) return false;
                         nextPhase(r, state);
                         return false;
                     default:
                         if (saving) {
                             // Saving is judged by the server's book: the account must have an
                             // entry and that entry a slot 2. Until the request has arrived,
                             // either may be missing and the check waits.
                             auto server = r.server().lockState();
                             const auto& maps = server.get<devserver::PeripheryBook>().savedMaps;
                             const auto it = maps.find(LoginManager::storedUsername());
                             if (it == maps.end() || !it->second.count(2)) return false;
                             r.note("the server keeps " + std::to_string(it->second.at(2).size()) +
                                    " buildings in slot 2; the windows are closed");
                             // Saving leaves the settings open, and the load step that follows can
                             // only begin with no window in the way.
                             for (ModalLayer* window : openWindows(home)) window->close();
                             return true;
                         }
                         // Loading needs no windows closed: the home itself is replaced, and the
                         // step waits for the new one, counted from the reset in the act.
                         if (!homeReady(r)) return false;
                         r.note("the home was rebuilt from slot 2 with " +
                                std::to_string(StructureManager::buildings.size()) + " buildings");
                         return true;
                 }
             },
             30});
    }

    steps.push_back({"soldiers wander about the home",
                     [state](Runner& r) {
                         setUpArmy(r, state);
                         // Comes after setUpArmy because the server's copy takes each soldier's
                         // full health from the units made there.
                         recordArmyOnServer(r);
                     },
                     [state](Runner& r) { return everyoneWandered(r, state); }, 30});

    steps.push_back({"a second account on the stand-in server",
                     [state](Runner& r) {
                         // The id is kept for the visit, which names the rival by it.
                         state->rivalId = makeRival(r);
                         r.note("the server keeps \"" + kRivalName + "\" (id " +
                                std::to_string(state->rivalId) + ") with " +
                                std::to_string(std::size(kRivalBuildings) + 1) + " buildings");
                     },
                     [](Runner&) { return true; }, 1});
    steps.push_back({"scout the rival's base from the attack button",
                     [](Runner& r) {
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->attackButton);
                         r.note(std::string("tapped the attack button") + (tapped ? "" : " (not there)"));
                     },
                     [](Runner& r) {
                         ScoutScene* raid = shownLayer<ScoutScene>();
                         // The scene object exists before its base has arrived, so its loaded flag
                         // and the end of the switch are both needed before the world can be
                         // described.
                         if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                         describeBase(r, "the raid", raid);
                         return true;
                     },
                     15});
    steps.push_back({"inspect a building of the raid and go home", [state](Runner&) { state->phase = 0; },
                     [state](Runner& r) {
                         ScoutScene* raid = shownLayer<ScoutScene>();
                         // The raid layer is used only in this first phase. Once home has been
                         // tapped the lookup may well answer null, and the second phase looks at
                         // the home alone.
                         if (state->phase == 0) {
                             if (!raid || raid->world->buildings.empty()) return false;
                             Building* first = raid->world->buildings[0];
                             tapTile(raid, first->getLocation());
                             r.note("tapped the " + first->type + ": " +
                                    (raid->world->selectedObject == first ? "selected" : "not selected") +
                                    ", " + std::to_string(raid->fixedStep.ticks()) + " battle ticks so far");
                             // Read before the tap, so the home it leads to cannot be counted
                             // already. If the tap misses, the phase still moves on and the step
                             // ends by its time limit.
                             state->homesBefore = r.homesReady();
                             const bool tapped = eng::ui::tapWidget(raid->homeButton);
                             r.note(std::string("tapped home") + (tapped ? "" : " (not there)"));
                             nextPhase(r, state);
                             return false;
                         }
                         if (!newHomeReady(r, state->homesBefore)) return false;
                         r.note("home again; the ping is " + std::string(Comm::doPing ? "on" : "off"));
                         return true;
                     },
                     60});
    // The visit's way home loads the home again, with the cafe.
    steps.push_back(cafeBuiltElsewhereStep());
    steps.push_back({"visit the rival's base",
                     [state](Runner& r) {
                         state->phase = 0;
                         state->requestsBefore = r.server().received().size();
                         // What the player popup's "view_map" raises.
                         EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(state->rivalId));
                     },
                     [state](Runner& r) {
                         // The return is tested first because the visit's layer is gone by then;
                         // the lookup below would answer null and the step would never end.
                         if (state->phase > 0) {
                             if (!newHomeReady(r, state->homesBefore)) return false;
                             r.note("home again after the visit");
                             return true;
                         }
                         VisitScene* visit = shownLayer<VisitScene>();
                         if (!visit || !visit->loaded || SceneLoader::isSwitching()) return false;
                         {
                             describeBase(r, "the visit", visit);
                             Building* bank = nullptr;
                             for (Building* b : visit->world->buildings)
                                 if (b->type == "bank") bank = b;
                             // Without a bank there is nothing to try to move, so the step waits
                             // and finally times out.
                             if (!bank) return false;
                             const eng::Vec2 from = bank->getLocation();
                             tapTile(visit, from);
                             // The attempt to move another player's building: it is tapped and
                             // dragged three tiles like one's own. The tile and the number of move
                             // requests are printed for the transcript, and the step itself does
                             // not judge them.
                             dragTiles(visit, from, from + eng::Vec2(3, 0));
                             r.note("dragged the bank: it stays at " + tileText(bank->getLocation()) + ", " +
                                    std::to_string(countReceived(r, "StructureManager.execCommandOnStructure",
                                                                 state->requestsBefore)) +
                                    " move requests");
                             state->homesBefore = r.homesReady();
                             const bool tapped = eng::ui::tapWidget(visit->homeButton);
                             r.note(std::string("tapped home") + (tapped ? "" : " (not there)"));
                             nextPhase(r, state);
                             return false;
                         }
                         return false;
                     },
                     30});

    // Raid, gang and competition steps come after the rival was written to the server, and they
    // start from the home that the visit returned to.
    addRaidSteps(steps);
    addFirstGangSteps(steps);
    addGangChatSteps(steps);
    addCompeteSteps(steps, kRivalName);
    // After the war, which the player fights with the gang he founded first.
    addGangSteps(steps);
    addCoffeeshopSteps(steps);
    addDuelSetupSteps(steps);

    // The limit of 30 seconds has to stay above the longer idle time of 25, or the full session
    // would fail here while the quick one passed.
    steps.push_back({"idle on the home, pinging",
                     [state, quick](Runner& r) {
                         // Long enough in the full session for the link's own pings.
                         state->idleUntil = r.simulatedSeconds() + (quick ? 2 : 25);
                     },
                     [state](Runner& r) { return r.simulatedSeconds() >= state->idleUntil; }, 30});

    steps.push_back(accountEarningsStep());

    steps.push_back({"end the first process",
                     [state](Runner&) {
                         // Taken before the clean-up, while the home still stands. The second
                         // start has to produce exactly these lines, so nothing that changes the
                         // home may be put between this step and the end.
                         state->homeAtExit = describeHome();
                         // What a restart of the app ends with: the home's clean-up,
                         // then the application's exit releases and the engine's end.
                         if (VillageScene* home = currentHome()) VillageScene::cleanUpLayer(home);
                         eng::Director::instance().notifyDestroy();
                         eng::Director::instance().end();
                     },
                     [](Runner&) { return eng::Director::instance().hasEnded(); }, 1});

    steps.push_back({"second start: log in with the stored account",
                     [state](Runner& r) {
                         // The new process keeps the writable folder (settings and
                         // protected storage) and nothing in memory.
                         eng::TextureCache::shutdown();
                         // Work still queued for the main thread belongs to the first process and
                         // may refer to objects that are gone; it is dropped before the new launch
                         // can run it.
                         eng::MainThread::discardAll();
                         eng::Director::instance().reset();
                         eng::InputDispatcher::instance().reset();
                         // Stands for what a real new process gets for free: the game's static
                         // data back at its starting values, so that the second home can be filled
                         // only from the server and the stored files.
                         resetGameStatics();
                         ErrorScene::message.clear();
                         eng::Settings::shared().reloadDefault();
                         eng::SecureStore::setActive(nullptr);
                         // Read just before the launch, so the log-in of the second start is the
                         // first thing counted.
                         state->requestsBeforeRestart = r.server().receivedCount();
                         launch(r);
                     },
                     homeReady, 60});
    steps.push_back(showLoadedHome());

    steps.push_back(
        {"check the second start",
         [state](Runner& r) {
             const std::uint64_t from = state->requestsBeforeRestart;
             const std::size_t signups = countReceived(r, "signup", from);
             const std::size_t logins = countReceived(r, "login", from);
             int accounts = 0;
             {
                 // The lock covers just this one number; the inner block frees it before the home
                 // is described and compared.
                 auto server = r.server().lockState();
                 accounts = server.get<devserver::AccountBook>().signups;
             }
             r.note("since the restart: " + std::to_string(signups) + " sign-ups, " + std::to_string(logins) +
                    " log-ins; accounts signed up: " + std::to_string(accounts));
             Building* restored = StructureManager::getBuildingById(state->buildingId);
             r.note("player \"" + Comm::name + "\", " + kBuildingType + " at level " +
                    std::to_string(restored ? restored->level : -1));
             // The server kept the experience, so the level counter starts there.
             printCounters(r, currentHome());
             for (const std::string& line : describeArmy()) r.note("soldier: " + line);
             // On a difference the old lines are printed too, since the failed check below can
             // only say that something did not match.
             if (describeHome() == state->homeAtExit) {
                 r.note("the home is the one the first process left");
             } else {
                 r.note("the home differs from the one the first process left:");
                 for (const std::string& line : state->homeAtExit) r.note("  left: " + line);
             }
         },
         [state](Runner& r) {
             const std::uint64_t from = state->requestsBeforeRestart;
             Building* restored = StructureManager::getBuildingById(state->buildingId);
             // A stored account must lead to one log-in and no sign-up; together with the name,
             // the barrel's level and an equal home this shows that the player was found again.
             // With a limit of 0 it must hold at the first look.
             return countReceived(r, "signup", from) == 0 && countReceived(r, "login", from) == 1 &&
                    Comm::name == kPlayerName && restored && restored->level == 2 &&
                    !comicOf(currentHome()) && describeHome() == state->homeAtExit;
         },
         0});

    addDuelFlow(steps);

    // ---- The home through the HUD, on the second start ------------------------------
    steps.push_back(
        {"buy missing money with gems",
         [state](Runner& r) {
             // A payment of 500 more than the player has, as the paying
             // code of the game asks for it: the missing amount and a
             // retry of the payment.
             state->question.windowSeenAt = -1;
             // Both question fields are reset by hand here because the purchase window is raised
             // directly and not through askGemFinish.
             state->question.acceptTapped = false;
             state->purchasePaid = false;
             state->fundsBeforePurchase = FundManager::funds;
             // The payment only tests the money: nothing on the stand-in
             // server charges money yet, and a local charge would be
             // undone by the ping.
             const int price = FundManager::funds + 500;
             // The closure keeps the full price, not the missing part. With 2000 money the price
             // is 2500 and the first call falls short by 500; after the purchase the same closure
             // compares 2500 with the new amount and passes.
             auto pay = [state, price] { state->purchasePaid = FundManager::funds >= price; };
             pay();
             r.note("a payment of " + std::to_string(price) + " with " + std::to_string(FundManager::funds) +
                    " money: " + (state->purchasePaid ? "paid" : "short"));
             if (!state->purchasePaid) EventManager::onBuyMissingMoney(price - FundManager::funds, pay);
         },
         [state](Runner& r) {
             // Accepting is not enough: the game must also have called the payment again, which is
             // what turns purchasePaid true.
             if (!acceptQuestion(r, state->question) || !state->purchasePaid) return false;
             r.note("bought the rest; the payment now goes through: money " +
                    std::to_string(FundManager::funds) + ", gems " + std::to_string(GemManager::gems));
             return true;
         },
         10});

    steps.push_back({"gain experience: a watch tower from the shop",
                     [state](Runner& r) {
                         state->phase = 0;
                         state->question.windowSeenAt = -1;
                         // The counters are printed before the tower is placed and again once it
                         // is finished, so the transcript shows the gain in experience.
                         printCounters(r, currentHome());
                     },
                     [state](Runner& r) { return placeFromShop(r, state, 1, "watch_tower"); }, 15});
    steps.push_back({"finish the watch tower with gems",
                     [state](Runner& r) { askGemFinish(r, state->question, state->building.get()); },
                     [state](Runner& r) {
                         if (!acceptQuestion(r, state->question) || !jobOver(state->building.get()))
                             return false;
                         printCounters(r, currentHome());
                         return true;
                     },
                     10});

    steps.push_back({"a road beside the office from the shop",
                     [state](Runner&) {
                         state->phase = 0;
                         state->question.windowSeenAt = -1;
                     },
                     [state](Runner& r) {
                         // The office's right side: a road there makes it active,
                         // which its upgrade needs.
                         Building* office = StructureManager::getOffice();
                         // Without an office there is no tile to aim at, so the step waits.
                         if (!office) return false;
                         // Adding the width gives the first column to the right of the footprint:
                         // an office at x = 20 that is 4 tiles wide puts the road at x = 24, on
                         // the same y. It is worked out anew in each frame and used only during
                         // the call.
                         const eng::Vec2 beside = office->getLocation() + eng::Vec2(office->getSize().x, 0);
                         if (!placeFromShop(r, state, 0, "road", &beside)) return false;
                         r.note(std::string("the office is ") + (office->active ? "active" : "inactive"));
                         // Placing the road is not the goal; the step ends only if the office has
                         // become active through it.
                         return office->active;
                     },
                     15});

    steps.push_back(
        {"upgrade the office through its menu",
         [state](Runner& r) {
             state->phase = 0;
             state->question.windowSeenAt = -1;
             state->question.acceptTapped = false;
             state->building = StructureManager::getOffice();
             r.note("office at level " + std::to_string(state->building.get() ? state->building->level : -1) +
                    ", player level " + std::to_string(UserManager::Level));
         },
         [state](Runner& r) {
             VillageScene* home = currentHome();
             Building* office = state->building.get();
             if (!home || !office) return false;
             SceneManager* world = home->sceneManager;
             switch (state->phase) {
                 case 0: {
                     // The tap lands on a corner tile of its footprint, away from
                     // the title and the marker.
                     tapTile(home, office->getLocation() + eng::Vec2(1, 1));
                     // Both are needed: the selection shows that the tap hit the office, and the
                     // menu layer must have a child before the next phase takes its front one.
                     if (world->selectedObject != office || world->menuLayer->children().empty())
                         return false;
                     r.note("tapped the office: its menu shows");
                     nextPhase(r, state);
                     return false;
                 }
                 case 1: {
                     // The menu slides in; then its second button is the upgrade.
                     if (r.simulatedSeconds() - state->phaseAt < 1.0) return false;
                     auto* menu = dynamic_cast<eng::Menu*>(world->menuLayer->children().front());
                     // The upgrade button is the second child, at index 1, so a menu with fewer
                     // than two entries cannot be the one wanted.
                     if (!menu || menu->children().size() < 2) return false;
                     if (!eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1])))
                         return false;
                     r.note("tapped the upgrade button");
                     nextPhase(r, state);
                     return false;
                 }
                 case 2: {
                     ModalLayer* page = settledWindow(r, state);
                     if (!page) return false;
                     // The page may hold several menus, so each one among its children is asked
                     // for the named button; null makes the phase wait.
                     auto* button = dynamic_cast<eng::MenuItem*>([page]() -> eng::Node* {
                         for (eng::Node* child : page->children())
                             if (auto* menu = dynamic_cast<eng::Menu*>(child))
                                 if (eng::Node* found = menu->childByName("upgradeButton")) return found;
                         return nullptr;
                     }());
                     if (!button || !eng::ui::tapMenuItem(button)) return false;
                     r.note("the upgrade page is open; tapped its upgrade button, oil " +
                            std::to_string(OilManager::oil));
                     nextPhase(r, state);
                     return false;
                 }
                 default:
                     // Short of oil, the purchase is offered first and the
                     // upgrade runs once it is bought.
                     if (!(office->job && office->job->jid)) {
                         // The offer is answered only while a window is open and it has not been
                         // accepted yet, so that a window which appears later is not tapped by
                         // mistake. A player with enough oil never comes to this question.
                         if (!openWindows(home).empty() && !state->question.acceptTapped)
                             acceptQuestion(r, state->question);
                         return false;
                     }
                     r.note("the office upgrade runs (job of " +
                            std::to_string(static_cast<int>(office->job->totalSeconds)) + " s), oil " +
                            std::to_string(OilManager::oil) + ", gems " + std::to_string(GemManager::gems));
                     return true;
             }
         },
         15});
    steps.push_back({"finish the office upgrade with gems",
                     [state](Runner& r) { askGemFinish(r, state->question, state->building.get()); },
                     [state](Runner& r) {
                         Building* office = state->building.get();
                         if (!acceptQuestion(r, state->question) || !jobOver(state->building.get()) ||
                             !office)
                             return false;
                         r.note("office at level " + std::to_string(office->level));
                         printCounters(r, currentHome());
                         // Starting from level 1 the upgrade has to end at 2, which the army steps
                         // below depend on.
                         return office->level == 2;
                     },
                     10});

    // The army needs the office above level 1 and the tutorial's flag off
    // (the unit page hides its training button while the tutorial runs).
    addArmyFlow(steps);
    // Runs after the upgraded office and the army steps, as the last flow before the engine ends.
    addShopFlow(steps);

    steps.push_back({"end the engine",
                     [](Runner&) {
                         // The clean-up needs a home that is still running, so it comes before the
                         // director ends. After this last step the runner counts the live objects,
                         // and what the home still held would be reported there.
                         if (VillageScene* home = currentHome()) VillageScene::cleanUpLayer(home);
                         eng::Director::instance().notifyDestroy();
                         // The second launch filled the registry again; it is emptied before the
                         // engine ends so that nothing registered outlives the session.
                         SceneRegistry::reset();
                         eng::Director::instance().end();
                     },
                     [](Runner&) { return eng::Director::instance().hasEnded(); }, 1});
    return steps;
}

}  // namespace app
