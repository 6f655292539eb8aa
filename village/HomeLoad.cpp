// Building the home from its record: the steps run in the order the server
// and the pages expect (resources before the HUD's level, tables before the
// factories, buildings before the road activation, units before the healing
// queues and jobs that name them). The record has been read into plain
// records already (HomeRecord.h); nothing here looks at JSON text except the
// factories' own records.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "village/HomePlacement.h"
#include "village/HomeRecord.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "home";

// Thirty townsfolk walk the home: i = 0 and 15 are policemen; of the rest,
// i mod 4 picks a journalist (0), the other journalist (1) or a citizen.
constexpr int kTownsfolk = 30;

// The order of the tests matters: 0 is also a multiple of 4, and 15 would otherwise be a citizen.
// Over 0 to 29 this gives 2 policemen, 7 of "journalist", 8 of "journalist2" and 13 citizens.
std::string townsfolkKind(int i) {
    if (i % 15 == 0) return "policeman";
    if (i % 4 == 0) return "journalist";
    if (i % 4 == 1) return "journalist2";
    return "citizen";
}

// The rate prompt is offered once the office is past this level.
constexpr int kRatePromptOfficeLevel = 2;
// RatePrompt in FeedbackPages.h holds the same key and the same level. Change them together, or
// this load would test something else than the prompt does.
constexpr const char* kRateVoteKey = "Rate_Vote";

// The defend warning window.
constexpr int kWarningWidth = 800;
constexpr int kWarningHeight = 500;
constexpr const char* kWarningPicture = "icons3/uzi_girl.png";
constexpr float kWarningPictureHeight = 600;
constexpr const char* kWarningButton = "buttons/btn_green.png";
constexpr const char* kWarningButtonPressed = "buttons/btn_green_selected.png";
constexpr const char* kWarningButtonFont = "fonts/BerlinBFixed.ttf";
// U+200F, an invisible character with strong right-to-left direction.
constexpr const char* kRightToLeftMark = "\u200F";

template <class Item>
void appendFightRows(const std::vector<HomeRecord::FightRow>& rows, std::vector<std::unique_ptr<Item>>& items,
                     bool& unreadFlag) {
    for (const HomeRecord::FightRow& row : rows) {
        if (row.unread) {
            // Raised once for each unread row, while the flag is only ever set here, never
            // cleared, so one unread row among many is enough.
            EventManager::Raise(EventManager::AddNewMessage);
            unreadFlag = true;
        }
        auto item =
            std::make_unique<Item>(row.logId, row.enemyId, row.stars, row.enemy, row.destruction, row.fund,
                                   row.oil, row.timestamp, row.otherRespect, row.respect, row.weapons);
        item->replayAvailable = row.hasReplay;
        // Compiled only for defend items, so the attack item needs no such member.
        if constexpr (std::is_same_v<Item, DefendLogItem>) item->revengePossible = row.hasRevenge;
        items.push_back(std::move(item));
    }
}

// A table text of the first record goes in while no table is loaded yet.
// One that does not parse is not kept: the packaged table serves instead, and
// the fault is logged (a table is never left holding a broken document).
template <class IsLoaded, class SetText, class LoadPackaged>
void takeTable(const char* name, const std::optional<std::string>& text, IsLoaded isLoaded, SetText setText,
               LoadPackaged loadPackaged) {
    // A table that is already loaded wins over the record's text, so a later load keeps the first
    // table even if the record brings another. With no text and no table, nothing is loaded at
    // this point.
    if (!text || isLoaded()) return;
    if (setText(*text)) return;
    eng::Log::error(
        kTag, std::string("the home record's \"") + name + "\" does not parse; the packaged table is used");
    loadPackaged();
}

}  // namespace

// Applies a whole record in one pass. Later steps look up by id what earlier ones registered, so a
// step moved up finds nothing and skips its entries. loadingPartFinished marks three stages: after
// the resources, after gang and chat, and after the jobs and the warning.
void VillageScene::applyHomeRecord(const HomeRecord& home) {
    // Resources first: the HUD counters and the storage listeners follow them.
    FundManager::setupFunds(home.funds.funds, home.funds.totalStorage, home.funds.totalFunds);
    OilManager::setupOil(home.funds.oil, home.funds.totalOilStorage, home.funds.totalOil);
    GemManager::setupGems(home.funds.gems);
    loadingPartFinished();

    PageServices::achievementSetTotalWinCount(home.levelAndRespect.fightsWin);
    EventManager::onRespectChangeListeners.notifyEach(home.levelAndRespect.respect);
    EventManager::onLevelChangeListeners.notifyEach(home.levelAndRespect.level);

    // Lets the tips in on the first run only; without the flag a further load would append the
    // same tips again.
    if (!firstSceneIsLoaded) {
        firstSceneIsLoaded = true;
        msgTips.insert(msgTips.end(), home.tips.begin(), home.tips.end());
    }

    appendFightRows<AttackLogItem>(home.attacks, attackLogItems, newAttackLog);
    appendFightRows<DefendLogItem>(home.defends, defendLogItems, newDefendLog);
    // Same unread handling as appendFightRows, written out because duel and message items are
    // built from other fields.
    for (const HomeRecord::DuelRow& row : home.duels) {
        if (row.unread) {
            EventManager::Raise(EventManager::AddNewMessage);
            newDuelLog = true;
        }
        duelLogItems.push_back(std::make_unique<DuelLogItem>(row.id, row.userId, row.gangId, row.userTitle,
                                                             row.gangTitle, row.prize, row.level, row.respect,
                                                             row.finishDate, row.state, row.pending));
    }
    for (const HomeRecord::MessageRow& row : home.messages) {
        if (row.unread) {
            EventManager::Raise(EventManager::AddNewMessage);
            newMessageLog = true;
        }
        messageLogItems.push_back(std::make_unique<MessageLogItem>(
            row.title, row.msg, row.timestamp, row.link, row.type, row.sender, row.senderId));
    }

    // The loaded test looks at the document itself. getStructuresInfo cannot serve for it, since
    // it is also the call that brings in the packaged table. The units' table below works the same
    // way.
    takeTable(
        "structuresInfo", home.structuresInfo, [] { return !StructureManager::structuresInfo.IsNull(); },
        StructureManager::setStructuresInfoText, [] { StructureManager::getStructuresInfo(); });
    takeTable(
        "unitsInfo", home.unitsInfo, [] { return !UnitManager::unitsInfo.IsNull(); },
        UnitManager::setUnitsInfoText, [] { UnitManager::getUnitsInfo(); });

    placeBuildings(home);

    // The cast gives null both for a missing office and for an object of another class, and the
    // time is then dropped.
    if (auto* office = dynamic_cast<Office*>(StructureManager::getOffice()))
        office->lastRequestTime = home.lastSendTroopRequestTime;

    placeTownsfolk();
    placeWeapons(home);
    placeUnits(home);
    restoreHealings(home);

    wireGangAndChat();
    loadingPartFinished();

    restoreJobs(home);

    PageServices::achievementSetUp(home.achievements);

    // appendFightRows set the flag above, so there is one window however many unread defends the
    // record holds.
    if (newDefendLog) showDefendWarning();
    loadingPartFinished();

    // Goes to the rate prompt through the upgrade event, so whatever else listens to
    // BuildingUpgradeComplete hears it too, although nothing was upgraded just now. An office of
    // level 3 passes, one of level 2 does not, and a stored vote ends the offer.
    Building* office = StructureManager::getOffice();
    if (office && office->level > kRatePromptOfficeLevel &&
        !eng::Settings::shared().getBool(kRateVoteKey, false))
        EventManager::Raise(EventManager::BuildingUpgradeComplete, new IGameObjectArg(office));
}

void VillageScene::placeBuildings(const HomeRecord& home) {
    // Each placement would re-pick every road's picture and re-run the road
    // activation over every building, which made loading a big base
    // quadratic; the batch runs both once, when the last building and the
    // path map are in place.
    SceneManager::PlacementBatch batch(sceneManager);
    for (const HomeRecord::ObjectEntry& entry : home.structures) {
        Building* building = BuildingFactory::newBuilding(sceneManager, entry.record);
        // An entry the factory cannot build is left out and the rest go on; healings and jobs that
        // name it are skipped later with a warning.
        if (!building) continue;
        StructureManager::buildings.push_back(building);
        // Must come before the release below: the scene's list takes its own reference here, and
        // releasing first could destroy the building while StructureManager still lists its
        // pointer.
        ownBuildings.emplace_back(building);
        // The scene's list holds the factory's reference from here on.
        building->release();
        building->attach();
        sceneManager->buildings.push_back(building);
        // Runs when the building is attached and already in both the manager's and the scene's
        // list.
        building->finalize();
    }
    loadCurrentTextures();
    // The batch is still open during these calls. What it held back runs when it goes out of scope
    // at the closing brace, so the path map has to be built inside this function.
    sceneManager->updateRoads();
    sceneManager->findPathCreateMap();
    sceneManager->activateBuildings();
}

// Townsfolk come from the same factory as soldiers, which wants a record, so a minimal one is made
// up for each. They are not put into UnitManager::units or ownUnits, and so do not count among the
// player's units.
void VillageScene::placeTownsfolk() {
    for (int i = 0; i < kTownsfolk; ++i) {
        rapidjson::Document record(rapidjson::kObjectType);
        auto& a = record.GetAllocator();
        const std::string kind = townsfolkKind(i);
        record.AddMember("type", rapidjson::Value(kind.c_str(), a), a);
        // All of them share id 0, so the id cannot tell one from another.
        record.AddMember("id", 0, a);
        record.AddMember("level", 1, a);
        record.AddMember("loc_x", 0, a);
        record.AddMember("loc_y", 0, a);
        Unit* person = UnitFactory::newUnit(sceneManager, record);
        if (!person) continue;
        // Where a passer-by stands only decorates the home.
        eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
        // Settles the real position; the 0, 0 in the record only fills the fields. On failure
        // nothing else has taken the person yet, so the factory's reference must be released
        // before going on.
        if (!HomePlacement::placeAtRandom(sceneManager, person, random)) {
            eng::Log::warn(kTag, "no free tile for a passer-by; left out");
            person->release();
            continue;
        }
        // The world takes a reference of its own and releases the townsfolk
        // when it goes; the factory's reference goes now.
        person->joinWorld();
        person->settleAtHome();
        person->release();
    }
}

// Registers the weapons with WeaponManager without putting them on the map. This has to run before
// placeUnits and restoreJobs, which both look for them.
void VillageScene::placeWeapons(const HomeRecord& home) {
    for (const HomeRecord::ObjectEntry& entry : home.weapons) {
        Weapon* weapon = WeaponFactory::newWeapon(sceneManager, entry.record);
        if (!weapon) continue;
        WeaponManager::weapons.push_back(weapon);
        // As with the buildings, the scene's own reference is taken before the factory's is given
        // up.
        ownWeapons.emplace_back(weapon);
        weapon->release();
    }
}

// Every unit the factory builds is registered, even one that never appears on the map, because
// healing queues and jobs find units by id in UnitManager.
void VillageScene::placeUnits(const HomeRecord& home) {
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    for (const HomeRecord::ObjectEntry& entry : home.units) {
        // The factory arms a soldier with the weapons placed just before.
        Unit* unit = UnitFactory::newUnit(sceneManager, entry.record);
        if (!unit) continue;
        const bool placed = HomePlacement::placeAtRandom(sceneManager, unit, random);
        // Set after the factory has built the unit, so the record's health replaces whatever it
        // started with.
        unit->currentHealth = entry.currentHealth;
        UnitManager::units.push_back(unit);
        ownUnits.emplace_back(unit);
        unit->release();
        // A unit of level 0 or less stays in the lists but does not join the world. The same goes
        // for one without a free tile, except that this is logged.
        if (entry.level <= 0) continue;
        if (!placed) {
            eng::Log::warn(kTag,
                           "no free tile for soldier " + std::to_string(entry.id) + "; kept off the map");
            continue;
        }
        unit->joinWorld();
        // Team 0, standing; a soldier also wanders about the home with no
        // target, its behaviour and health bar running.
        unit->settleAtHome();
    }
}

// Refills each hospital's queue from unit ids and restarts its healing. Needs buildings and units
// to be registered already.
void VillageScene::restoreHealings(const HomeRecord& home) {
    for (const HomeRecord::Healing& entry : home.healings) {
        auto* hospital = dynamic_cast<Hospital*>(StructureManager::getBuildingById(entry.hospitalId));
        if (!hospital) {
            // Also a building of another kind: its queue must not be taken
            // for a hospital's.
            eng::Log::warn(kTag, "a healing queue names building " + std::to_string(entry.hospitalId) +
                                     ", which is no hospital here; skipped");
            continue;
        }
        for (int unitId : entry.queue) {
            // Ids that match no unit are passed over silently, and the others keep their order in
            // the queue.
            if (Unit* unit = UnitManager::getUnitById(unitId)) hospital->queue.push_back(unit);
        }
        // Called once the queue is complete. It may leave the hospital without a job, hence the
        // test before the time is corrected.
        hospital->heal();
        // The server's clock decides how long the running healing has left.
        if (hospital->job) hospital->job->remainingSeconds = static_cast<float>(entry.remainingSeconds);
    }
}

// Connects the chat button and the gang events to this scene. The callbacks hold it weakly because
// the event manager's listeners are not owned by the scene and may be called when it is gone.
void VillageScene::wireGangAndChat() {
    eng::WeakRef<VillageScene> self(this);
    if (chatButton) {
        chatButton->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
            VillageScene* home = self.get();
            if (!home || type != eng::ui::TouchEventType::Ended) return;
            if (home->chatBadge && home->chatBadge->isVisible()) home->HideChatSign(nullptr);
            PageServices::clanChatDisplay();
        });
    }
    // Shared by joining and leaving: it shows or hides the HUD's name plate, clears the chat sign
    // and sets or empties the gang label.
    auto showGang = [self](bool inGang) {
        VillageScene* home = self.get();
        if (!home || !home->sceneManager) return;
        if (InfoLayer* hud = home->sceneManager->getInfoLayer())
            if (eng::Node* nameBack = hud->childByName("nameBack")) nameBack->setVisible(inGang);
        home->HideChatSign(nullptr);
        // The title is read when the event arrives, not when the listener is made, so _clanTitle
        // must be set before JoinClan is raised.
        if (home->sceneManager->gangLabel)
            home->sceneManager->gangLabel->setString(inGang ? UserManager::_clanTitle : std::string());
    };
    EventManager::Listen(EventManager::JoinClan, [showGang](IArg*) { showGang(true); });
    EventManager::Listen(EventManager::LeaveClan, [showGang](IArg*) { showGang(false); });
    // Gives the chat no scope and a null scene before the change, so it is not left set up with
    // the scene manager passed at the end of this function.
    EventManager::Listen(EventManager::BeforeSceneChange,
                         [](IArg*) { PageServices::clanChatSetUp(ChatScopeFilter::None, nullptr); });
    if (UserManager::hasClan) PageServices::clansPageSetUp(sceneManager);
    PageServices::clanChatSetUp(ChatScopeFilter::All, sceneManager);
}

// Recreates the running jobs. An id above 0 means the entry names that kind of object. Units and
// weapons also need the building that works on them, taken from parentStructure.
void VillageScene::restoreJobs(const HomeRecord& home) {
    for (const HomeRecord::JobEntry& entry : home.jobs) {
        // A later key overrides an earlier one: a job naming a unit and a
        // weapon is the weapon's.
        IGameObj* target = nullptr;
        Building* parent = nullptr;
        if (entry.structureId > 0) target = StructureManager::getBuildingById(entry.structureId);
        if (entry.unitId > 0) {
            target = UnitManager::getUnitById(entry.unitId);
            parent = StructureManager::getBuildingById(entry.parentStructure);
        }
        if (entry.weaponId > 0) {
            // Overwrites the unit found above even when the weapon is missing, so such an entry is
            // skipped rather than falling back to the unit.
            target = WeaponManager::getWeaponById(entry.weaponId);
            parent = StructureManager::getBuildingById(entry.parentStructure);
        }
        // With structureId 5 and no unit or weapon, building 5 is the target and needs no parent.
        // With unitId 7 and parentStructure 3, unit 7 and building 3 must both exist, or the job
        // is skipped.
        const bool onBuilding = entry.unitId <= 0 && entry.weaponId <= 0;
        if (!target || (!onBuilding && !parent)) {
            eng::Log::warn(kTag, "a running job (" + entry.op + ", server id " + entry.id +
                                     ") names an object that is not there; skipped");
            continue;
        }
        JobManager::RestoredJobKeys keys;
        keys.structureId = entry.structureId;
        keys.op = entry.op;
        keys.target = target;
        keys.unitId = entry.unitId;
        keys.parent = parent;
        keys.weaponId = entry.weaponId;
        // The record carries only the operation's name and ids, so what to do on finish and on
        // cancel is worked out again from these keys.
        const JobManager::JobActions actions = JobManager::restoredJobActions(keys);
        Job* job = new Job(entry.clientJid, target, static_cast<float>(entry.totalSeconds),
                           static_cast<float>(entry.remainingSeconds), entry.params, entry.op.c_str(),
                           actions.onFinish, actions.onCancel);
        if (entry.parentStructure > 0) job->parent = StructureManager::getBuildingById(entry.parentStructure);
        // The server's id is text in the record and becomes the job's jid; the client's own id
        // went in through the constructor.
        job->jid = static_cast<unsigned>(HHelper::stoi(entry.id));
        if (onBuilding) {
            target->setJob(job);
        } else {
            // The job is set on both, so it can be reached from the building that does the work
            // and from the unit or weapon it is for.
            parent->setJob(job);
            target->setJob(job);
            parent->hideConstruction();
        }
        // Comes last, when parent, jid and both links are set, so the manager never receives a
        // half-filled job.
        JobManager::addJob(job);
    }
}

// Builds the window piece by piece; a picture, button or label that cannot be created is left out
// and the rest still shows.
void VillageScene::showDefendWarning() {
    ModalLayer* window = sceneManager->createModalLayer(false);
    if (!window) return;
    window->setSize(kWarningWidth, kWarningHeight);
    window->setTitle(Lang::getString("defend_warning_title"));

    if (eng::ui::ImageView* picture = eng::ui::ImageView::create(kWarningPicture)) {
        picture->setPosition(eng::Vec2(150, 250));
        picture->setAnchor(eng::Vec2(0.5f, 0.5f));
        const float height = picture->contentSize().height;
        // Scaled by height: a picture 1200 high gets 0.5. At 600 it is taller than the 500 window,
        // and centred on 250 it reaches from -50 to 550.
        if (height > 0) picture->setScale(kWarningPictureHeight / height);
        window->addChild(picture);
    }

    eng::ui::Button* button = eng::ui::Button::create(kWarningButton, kWarningButtonPressed, kWarningButton);
    if (button) {
        button->setName("vButton");
        button->setAnchor(eng::Vec2(0.5f, 0.5f));
        button->setScale(0.4f);
        button->setPosition(eng::Vec2(340, 80));
        window->addChild(button);
        eng::Label* label =
            eng::Label::createWithSystemFont(Lang::getString("defend_show"), kWarningButtonFont, 60);
        // As a child of the button the label shrinks with it: size 60 at the button's scale of 0.4
        // shows as 24. Its position is likewise in the button's unscaled size.
        if (label) {
            label->setAnchor(eng::Vec2(0.5f, 0.5f));
            const eng::Size size = button->contentSize();
            label->setPosition(eng::Vec2(size.width / 2, size.height / 2));
            label->setTextColor(eng::Color4B(0, 0, 0, 255));
            button->addChild(label);
        }
        // The window owns the button and the button owns this callback, so a strong reference
        // would keep the window from ever being freed.
        eng::WeakRef<ModalLayer> weakWindow(window);
        button->setTouchCallback([weakWindow](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            if (ModalLayer* open = weakWindow.get()) open->close();
            EventManager::Raise(EventManager::ShowDefendLogPage, new Int1Arg(1));
        });
    }

    std::string text =
        HHelper::ReplaceStringPieceBy(Lang::getString("defend_warning_msg"), "%XXX%", Comm::name);
    // Plain text takes its direction from its first strong character. The mark in front makes that
    // right-to-left even when the message begins with a name in Latin letters.
    if (Lang::IsLangRTL()) text = kRightToLeftMark + text;
    eng::Label* message = eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, 26, eng::Size(500, 250),
                                                           eng::TextHAlign::Left, eng::TextVAlign::Top);
    if (message) {
        message->setAnchor(eng::Vec2(0.5f, 0.5f));
        message->setTextColor(eng::Color4B(0, 0, 0, 255));
        message->setPosition(eng::Vec2(515, 270));
        window->addChild(message);
    }
}
