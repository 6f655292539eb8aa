/*
 * Returns the game's process-wide state to its starting point by calling the reset of each
 * manager, factory, page service and host hook in turn. The order matters where one entry is
 * needed to clean up another, as with the page services.
 */
#include "village/GameStatics.h"

#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/HudHooks.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UnitManagerPage.h"
#include "base/UserManager.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/AppDelegate.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "host/NativeCallbacks.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

// C++ initialises statics once per process, so a second start would otherwise see the first one's
// values. A new static that holds game state needs its reset added here.
void resetGameStatics() {
    Comm::reset();
    EventManager::clearAll();
    UserManager::reset();
    JobManager::reset();
    StructureManager::reset();
    UnitManager::reset();
    UnitManagerPage::reset();
    WeaponManager::reset();
    UnitFactory::resetKinds();
    WeaponFactory::resetKinds();
    BuildingFactory::resetKinds();
    FundManager::reset();
    OilManager::reset();
    GemManager::reset();
    HudHooks::uninstall();
    // The pages' own statics first, while their slots still name them.
    PageServices::clanChatReset();
    PageServices::competitiveReset();
    // The pages' own statics go with them (the achievement tiles and table).
    PageServices::achievementCleanUp();
    PageServices::reset();
    // A plain static handler with no reset of its own in this list, so it is emptied by hand.
    SceneManager::onGemTapped = nullptr;
    host::NativeCallbacks::clearAll();
    HHelper::ClearAll();
    Lang::release();
    VillageScene::resetStatics();
    SceneRegistry::reset();
    AppDelegate::clearExitReleases();
    SceneManager::SetTutorialMode(false, "");
    SceneManager::SetTutorialState("");
}
