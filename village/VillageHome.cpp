// The home record that fills the world initHome built (VillageHud.cpp):
// setupHome and its reader. The townsfolk, the soldiers, weapons and healing
// queues join it with their own code.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/Office.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/SceneManager.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "home";
constexpr const char* kSetupHomeRequest = "ns=UserManager&m=setupHome";

// ---- Reading the record ---------------------------------------------------------
// A member that is missing reads as the JSON null value: 0, "" or an empty
// list. A member of another type reads the same and is logged, so a broken
// record still builds what it can.

const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

bool isTrue(const rapidjson::Value& value) {
    return value.IsBool() && value.GetBool();
}

int intOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("home record: \"") + name + "\" is not an int; 0 taken");
    return 0;
}

std::int64_t int64Of(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsInt64()) return value.GetInt64();
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("home record: \"") + name + "\" is not an integer; 0 taken");
    return 0;
}

// The record's texts (names, titles, messages, tips) are shown as they are,
// so they are made valid UTF-8 here, where they leave the reply.
std::string shownText(const rapidjson::Value& text) {
    return eng::toValidUtf8(std::string_view(text.GetString(), text.GetStringLength()));
}

std::string stringOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsString()) return shownText(value);
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("home record: \"") + name + "\" is not a text; \"\" taken");
    return std::string();
}

// The array at object.outer.inner ("structures"."structures"), or an empty one.
const rapidjson::Value& listOf(const rapidjson::Value& object, const char* outer, const char* inner) {
    static const rapidjson::Value emptyList(rapidjson::kArrayType);
    const rapidjson::Value& list = member(member(object, outer), inner);
    if (list.IsArray()) return list;
    if (!list.IsNull())
        eng::Log::warn(kTag, std::string("home record: \"") + outer + "\".\"" + inner + "\" is not a list");
    return emptyList;
}

}  // namespace

// ---- setupHome and the home record ---------------------------------------------------

void VillageScene::setupHome() {
    eng::WeakRef<VillageScene> self(this);
    Comm::get(kSetupHomeRequest, [self](rapidjson::Document* record) {
        if (VillageScene* home = self.get()) home->readHomeRecord(record);
    });
    // Counted when queued, not when answered.
    loadingPartFinished();
}

void VillageScene::readHomeRecord(rapidjson::Document* record) {
    // An invalid record must not leave the loading screen up for ever: it is
    // an inconsistency like any failed reply, and the home's consistency
    // handler takes the player to the error scene, whose button retries.
    if (!record || !isTrue(member(*record, "success"))) {
        eng::Log::warn(kTag, "the home record was refused");
        EventManager::onConsistencyFailed();
        return;
    }
    if (!sceneManager) {
        eng::Log::error(kTag, "a home record came before the world was built; ignored");
        return;
    }
    const rapidjson::Value& home = *record;

    const rapidjson::Value& funds = member(home, "funds");
    FundManager::setupFunds(intOf(funds, "funds"), intOf(funds, "total_storage"),
                            intOf(funds, "total_funds"));
    OilManager::setupOil(intOf(funds, "oil"), intOf(funds, "total_oil_storage"), intOf(funds, "total_oil"));
    GemManager::setupGems(intOf(funds, "gems"));
    loadingPartFinished();

    const rapidjson::Value& levelAndRespect = member(home, "levelAndRespect");
    PageServices::achievementSetTotalWinCount(intOf(levelAndRespect, "fights_win"));
    EventManager::onRespectChangeListeners.notifyEach(intOf(levelAndRespect, "respect"));
    EventManager::onLevelChangeListeners.notifyEach(intOf(levelAndRespect, "level"));

    if (!firstSceneIsLoaded) {
        firstSceneIsLoaded = true;
        const rapidjson::Value& tips = member(home, "tips");
        if (tips.IsArray())
            for (const auto& tip : tips.GetArray())
                if (tip.IsString()) msgTips.push_back(shownText(tip));
    }

    for (const auto& row : listOf(home, "attacksLog", "log").GetArray()) {
        if (isTrue(member(row, "new"))) {
            EventManager::Raise(EventManager::AddNewMessage);
            newAttackLog = true;
        }
        auto item = std::make_unique<AttackLogItem>(
            intOf(row, "logId"), intOf(row, "enemy_id"), intOf(row, "stars"), stringOf(row, "enemy"),
            intOf(row, "destruction"), intOf(row, "fund"), intOf(row, "oil"), int64Of(row, "timestamp"),
            intOf(row, "defender_respect"), intOf(row, "respect"), stringOf(row, "weapons"));
        item->replayAvailable = isTrue(member(row, "has_replay"));
        attackLogItems.push_back(std::move(item));
    }
    for (const auto& row : listOf(home, "defendsLog", "log").GetArray()) {
        if (isTrue(member(row, "new"))) {
            EventManager::Raise(EventManager::AddNewMessage);
            newDefendLog = true;
        }
        auto item = std::make_unique<DefendLogItem>(
            intOf(row, "logId"), intOf(row, "enemy_id"), intOf(row, "stars"), stringOf(row, "enemy"),
            intOf(row, "destruction"), intOf(row, "fund"), intOf(row, "oil"), int64Of(row, "timestamp"),
            intOf(row, "attacker_respect"), intOf(row, "respect"), stringOf(row, "weapons"));
        item->replayAvailable = isTrue(member(row, "has_replay"));
        item->revengePossible = isTrue(member(row, "has_revenge"));
        defendLogItems.push_back(std::move(item));
    }
    for (const auto& row : listOf(home, "duels", "duels").GetArray()) {
        if (isTrue(member(row, "new"))) {
            EventManager::Raise(EventManager::AddNewMessage);
            newDuelLog = true;
        }
        duelLogItems.push_back(std::make_unique<DuelLogItem>(
            intOf(row, "id"), intOf(row, "user_id"), intOf(row, "gang_id"), stringOf(row, "user_title"),
            stringOf(row, "gang_title"), intOf(row, "prize"), intOf(row, "level"), intOf(row, "respect"),
            int64Of(row, "finish_date"), intOf(row, "state"), isTrue(member(row, "pending"))));
    }
    for (const auto& row : listOf(home, "messages", "log").GetArray()) {
        if (isTrue(member(row, "new"))) {
            EventManager::Raise(EventManager::AddNewMessage);
            newMessageLog = true;
        }
        const std::string type = stringOf(row, "type");
        const bool fromPlayer = type == "user";
        messageLogItems.push_back(std::make_unique<MessageLogItem>(
            stringOf(row, "title"), stringOf(row, "msg"), int64Of(row, "timestamp"), stringOf(row, "link"),
            type, fromPlayer ? stringOf(row, "sender") : std::string(),
            fromPlayer ? intOf(row, "senderid") : 0));
    }

    const rapidjson::Value& structuresInfo = member(home, "structuresInfo");
    if (structuresInfo.IsString()) StructureManager::setStructuresInfoText(structuresInfo.GetString());

    for (const auto& entry : listOf(home, "structures", "structures").GetArray()) {
        Building* building = BuildingFactory::newBuilding(sceneManager, entry);
        if (!building) continue;
        StructureManager::buildings.push_back(building);
        ownBuildings.emplace_back(building);
        // The list holds the creator's reference from here on.
        building->release();
        building->attach();
        sceneManager->buildings.push_back(building);
        building->finalize();
    }

    loadCurrentTextures();
    sceneManager->updateRoads();
    sceneManager->findPathCreateMap();
    sceneManager->activateBuildings();

    if (auto* office = dynamic_cast<Office*>(StructureManager::getOffice()))
        office->lastRequestTime = int64Of(home, "lastSendTroopRequestTime");

    EventManager::Listen(EventManager::BeforeSceneChange,
                         [](IArg*) { PageServices::clanChatSetUp(ChatScopeFilter::None, nullptr); });
    if (UserManager::hasClan) PageServices::clansPageSetUp(sceneManager);
    PageServices::clanChatSetUp(ChatScopeFilter::All, sceneManager);
    loadingPartFinished();

    // Building jobs still running on the server; units and weapons are not
    // built here, so their jobs wait for their own readers.
    for (const auto& entry : listOf(home, "activeJobs", "jobs").GetArray()) {
        const int structureId = intOf(entry, "structure_id");
        if (structureId <= 0 || intOf(entry, "unit_id") > 0 || intOf(entry, "weapon_id") > 0) continue;
        Building* target = StructureManager::getBuildingById(structureId);
        if (!target) {
            eng::Log::warn(
                kTag, "a running job names building " + std::to_string(structureId) + ", which is not there");
            continue;
        }
        JobManager::RestoredJobKeys keys;
        keys.structureId = structureId;
        keys.op = stringOf(entry, "op");
        keys.target = target;
        const JobManager::JobActions actions = JobManager::restoredJobActions(keys);
        const rapidjson::Value& params = member(entry, "params");
        Job* job =
            new Job(intOf(entry, "client_jid"), target, static_cast<float>(intOf(entry, "total_seconds")),
                    static_cast<float>(intOf(entry, "remaining_seconds")), params, keys.op.c_str(),
                    actions.onFinish, actions.onCancel);
        if (const int parentId = intOf(entry, "parent_structure"); parentId > 0)
            job->parent = StructureManager::getBuildingById(parentId);
        job->jid = static_cast<unsigned>(HHelper::stoi(stringOf(entry, "id")));
        target->setJob(job);
        JobManager::addJob(job);
    }

    const rapidjson::Value& achievements = member(member(home, "achievements"), "achievements");
    PageServices::achievementSetUp(achievements);
    loadingPartFinished();
}
