#include "base/HudHooks.h"

#include <mutex>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "base/UserManager.h"
#include "core/SceneManager.h"

void HudHooks::install() {
    SceneManager::onHudLevelComputed = [](int level) { UserManager::Level = level; };
    SceneManager::onHudRespectComputed = [](int respect) { UserManager::Respect = respect; };
    SceneManager::fundTotalStorage = [] {
        std::lock_guard<std::recursive_mutex> lock(FundManager::fundsMutex);
        return FundManager::totalStorage;
    };
    SceneManager::oilTotalStorage = [] {
        std::lock_guard<std::recursive_mutex> lock(OilManager::oilMutex);
        return OilManager::totalStorage;
    };
}

void HudHooks::uninstall() {
    SceneManager::onHudLevelComputed = nullptr;
    SceneManager::onHudRespectComputed = nullptr;
    SceneManager::fundTotalStorage = nullptr;
    SceneManager::oilTotalStorage = nullptr;
}
