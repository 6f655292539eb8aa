/*
 * Keeps the oil balance, its capacity and the running total of oil gained, and tells listeners
 * about changes. The changing methods write under oilMutex and call announce after leaving the
 * locked block, so handlers run without the lock taken here. Income comes through addOil, while
 * reconcileWithServer moves the balance toward the server's figure.
 */
#include "base/OilManager.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/UpgradeLookup.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/Log.h"

namespace {
constexpr const char* kTag = "OilManager";

// Expects a sum already computed in long long; the 0LL in the callers widens it before an int
// addition could overflow.
int toIntSaturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
}  // namespace

void OilManager::announce() {
    EventManager::Raise(EventManager::OilChanged, new Int2Arg(oil, totalStorage));
}

void OilManager::setupOil(int newOil, int newTotalStorage, int newTotalOil) {
    {
        std::lock_guard<std::recursive_mutex> lock(oilMutex);
        oil = newOil;
        totalStorage = newTotalStorage;
        totalOil = newTotalOil;
    }
    announce();
    // Registered after the first announce. Only the second value is used here; the balance stays
    // as it is.
    EventManager::Listen(EventManager::OilStorageChanged, [](IArg* arg) {
        auto* values = dynamic_cast<Int2Arg*>(arg);
        if (!values) {
            eng::Log::warn(kTag, "OilStorageChanged without its two values; ignored");
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> relock(oilMutex);
            totalStorage = values->value2;
        }
        announce();
    });
}

int OilManager::addOil(int amount, bool forced) {
    if (amount < 0) {
        eng::Log::warn(kTag, "negative oil income " + std::to_string(amount) + " refused");
        return 0;
    }
    int excess = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(oilMutex);
        if (forced) {
            oil = toIntSaturated(0LL + oil + amount);
            totalOil = toIntSaturated(0LL + totalOil + amount);
        } else {
            // Only the free room is filled; oil above the capacity (bought
            // with gems) is never taken away by income.
            const long long room = std::max<long long>(0LL + totalStorage - oil, 0);
            // With capacity 1000 and oil 900, an income of 250 finds room for 100 and returns 150.
            // At oil 1200 the room is 0 and the whole income is returned. The result never exceeds
            // amount, so it fits an int.
            const int accepted = static_cast<int>(std::min<long long>(amount, room));
            excess = amount - accepted;
            oil += accepted;
            totalOil = toIntSaturated(0LL + totalOil + accepted);
        }
    }
    // Raised even when nothing was accepted.
    announce();
    if (excess != 0) EventManager::showError(Lang::getString("oil_full"));
    return excess;
}

int OilManager::getCostForStructureUpgrade(const rapidjson::Value* buildingEntry, int level) {
    return UpgradeLookup::intAt(buildingEntry, level, "cost");
}

void OilManager::reconcileWithServer(int serverOil) {
    const long long difference = 0LL + serverOil - oil;
    if (difference > 0) {
        // The ping's own rule: at most the free room of the capacity.
        const long long over = std::min<long long>(0, 0LL + totalStorage - oil - difference);
        const long long accepted = difference + over;
        {
            std::lock_guard<std::recursive_mutex> lock(oilMutex);
            oil = toIntSaturated(oil + accepted);
            totalOil = toIntSaturated(totalOil + accepted);
        }
        announce();
        if (over != 0) EventManager::showError(Lang::getString("oil_full"));
        return;
    }
    if (difference < 0) {
        {
            std::lock_guard<std::recursive_mutex> lock(oilMutex);
            // Holds only when the server's figure is negative: oil 50 against -10 gives a
            // difference of -60, and 50 < 60 leaves the balance unchanged without an event. A
            // normal fall lowers oil but not totalOil.
            if (oil < -difference) return;
            oil = toIntSaturated(oil + difference);
        }
        announce();
    }
}

void OilManager::reset() {
    // No event is raised, so listeners keep their last values until the next announce.
    std::lock_guard<std::recursive_mutex> lock(oilMutex);
    oil = 0;
    totalStorage = 0;
    totalOil = 0;
}
