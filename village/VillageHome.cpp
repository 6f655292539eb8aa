// The request for the home record that fills the world initHome built
// (VillageHud.cpp). The record is read in HomeRecord.cpp and the world built
// from it in HomeLoad.cpp.

#include <rapidjson/document.h>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "village/HomeRecord.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "home";
constexpr const char* kSetupHomeRequest = "ns=UserManager&m=setupHome";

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
    const HomeRecord home = record ? HomeRecord::read(*record) : HomeRecord();
    // An invalid record must not leave the loading screen up for ever: it is
    // an inconsistency like any failed reply, and the home's consistency
    // handler takes the player to the error scene, whose button retries.
    if (!home.success) {
        eng::Log::warn(kTag, "the home record was refused");
        EventManager::onConsistencyFailed();
        return;
    }
    if (!sceneManager) {
        eng::Log::error(kTag, "a home record came before the world was built; ignored");
        return;
    }
    applyHomeRecord(home);
}
