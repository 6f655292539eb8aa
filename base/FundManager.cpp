#include "base/FundManager.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/UpgradeLookup.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "engine/Log.h"

namespace {
constexpr const char* kTag = "FundManager";

int toIntSaturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Called after the lock is released: a listener may read or spend money
// itself (the mutex is recursive, but another thread's wait on it would
// then hang on the listener's work).
void notifyMoney() {
    EventManager::onFundChange(FundManager::funds, FundManager::totalStorage);
}
}  // namespace

void FundManager::setupFunds(int newFunds, int newTotalStorage, int newTotalFunds) {
    {
        std::lock_guard<std::recursive_mutex> lock(fundsMutex);
        funds = newFunds;
        totalStorage = newTotalStorage;
        totalFunds = newTotalFunds;
    }
    notifyMoney();
    EventManager::onStorageChangeListeners.push_back([](int capacity) {
        {
            std::lock_guard<std::recursive_mutex> relock(fundsMutex);
            totalStorage = capacity;
        }
        notifyMoney();
    });
}

int FundManager::addMoney(int amount, bool forced) {
    if (forced) return addMoneyUnclamped(amount);
    if (amount < 0) {
        eng::Log::warn(kTag, "negative income " + std::to_string(amount) + " refused");
        return 0;
    }
    int excess = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(fundsMutex);
        // Only the free room is filled: money that is above the capacity
        // already (bought with gems) stays where it is.
        const long long room = std::max<long long>(0LL + totalStorage - funds, 0);
        const int accepted = static_cast<int>(std::min<long long>(amount, room));
        excess = amount - accepted;
        funds += accepted;
        totalFunds = toIntSaturated(0LL + totalFunds + accepted);
    }
    notifyMoney();
    if (excess != 0) EventManager::showError(Lang::getString("bank_full"));
    return excess;
}

int FundManager::addMoneyUnclamped(int amount) {
    if (amount < 0) {
        eng::Log::warn(kTag, "negative income " + std::to_string(amount) + " refused");
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(fundsMutex);
        funds = toIntSaturated(0LL + funds + amount);
        totalFunds = toIntSaturated(0LL + totalFunds + amount);
    }
    notifyMoney();
    return 0;
}

bool FundManager::deductMoney(int amount) {
    if (amount < 0) {
        eng::Log::warn(kTag, "negative price " + std::to_string(amount) + " refused");
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(fundsMutex);
        if (funds < amount) return false;
        funds -= amount;
    }
    notifyMoney();
    return true;
}

int FundManager::getCostForUnitUpgrade(const rapidjson::Value* unitEntry, int level) {
    return UpgradeLookup::intAt(unitEntry, level, "cost");
}

void FundManager::reconcileWithServer(int serverFunds) {
    const long long difference = 0LL + serverFunds - funds;
    if (difference > 0) {
        // The ping's own rule (the clamped add's mend does not apply here):
        // at most the free room of the capacity is taken.
        const long long over = std::min<long long>(0, 0LL + totalStorage - funds - difference);
        const long long accepted = difference + over;
        {
            std::lock_guard<std::recursive_mutex> lock(fundsMutex);
            funds = toIntSaturated(funds + accepted);
            totalFunds = toIntSaturated(totalFunds + accepted);
        }
        notifyMoney();
        if (over != 0) EventManager::showError(Lang::getString("bank_full"));
        return;
    }
    if (difference < 0) {
        {
            std::lock_guard<std::recursive_mutex> lock(fundsMutex);
            // A negative server value would need more than the player has.
            if (funds < -difference) return;
            funds = toIntSaturated(funds + difference);
        }
        notifyMoney();
    }
}

void FundManager::reset() {
    std::lock_guard<std::recursive_mutex> lock(fundsMutex);
    funds = 0;
    totalStorage = 0;
    totalFunds = 0;
}
