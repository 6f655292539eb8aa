/*
 * Carries values both ways between the world's counters and the managers: install fills static
 * hooks that the world calls, and listenToCounters adds event listeners that call the world. The
 * two are independent, and uninstall empties the hooks but leaves the listeners in place.
 */
#include "base/HudHooks.h"

#include <mutex>

#include "base/FundManager.h"
#include "base/Job.h"
#include "base/OilManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/ImplicitError.h"
#include "core/SceneManager.h"
#include "engine/Node.h"

void HudHooks::install() {
    SceneManager::onHudLevelComputed = [](int level) { UserManager::Level = level; };
    SceneManager::onHudRespectComputed = [](int respect) { UserManager::Respect = respect; };
    SceneManager::fundTotalStorage = [] {
        // The total is copied out under the manager's mutex, so a change made under the same lock
        // cannot overlap the read.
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

// Each call adds another set of listeners, so a second call would handle every event twice.
void HudHooks::listenToCounters(std::function<SceneManager*()> world) {
    EventManager::Listen(EventManager::OilChanged, [world](IArg* payload) {
        if (SceneManager* w = world()) w->updateOil(payload);
    });
    EventManager::onFundChangeListeners.push_back([world](int funds, int capacity) {
        if (SceneManager* w = world()) w->updateFunds(funds, capacity);
    });
    EventManager::onLevelChangeListeners.push_back([world](int points) {
        if (SceneManager* w = world()) w->updateLevel(points);
    });
    EventManager::onGemChangeListeners.push_back([world](int gems) {
        if (SceneManager* w = world()) w->updateGems(gems);
    });
    EventManager::onRespectChangeListeners.push_back([world](int respect) {
        if (SceneManager* w = world()) w->updateRespect(respect);
    });
    EventManager::onErrorListeners.push_back([world](const std::string& text) {
        SceneManager* w = world();
        if (w && w->implicitError) w->implicitError->showError(text);
    });
    EventManager::onJobFinishListeners.push_back([world](Job* job) {
        // A job may have no bar, and without a world there is no map to take it from.
        if (!job || !job->barNode || !world()) return;
        job->barNode->removeFromParent(true);
    });
}
