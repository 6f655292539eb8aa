#include "base/GemManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/EventManager.h"
#include "core/Lang.h"
#include "engine/Log.h"

namespace {
constexpr const char* kTag = "GemManager";

int gemsForMissingAmount(int amount) {
    if (amount <= 0) return 0;
    // Single precision, as the server computes it.
    return static_cast<int>(std::ceil(static_cast<float>(amount) / 1000.0f));
}
}  // namespace

void GemManager::setupGems(int newGems) {
    {
        std::lock_guard<std::recursive_mutex> lock(gemsMutex);
        gems = newGems;
    }
    EventManager::onGemChange(gems);
    EventManager::onStorageChangeListeners.push_back([](int) { EventManager::onGemChange(gems); });
}

int GemManager::addGem(int amount) {
    // Like money and oil: an add never takes away (a negative reward would
    // otherwise drain the count, even below zero).
    if (amount < 0) {
        eng::Log::warn(kTag, "negative gem gain " + std::to_string(amount) + " refused");
        return 0;
    }
    long long excess = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gemsMutex);
        // In 64 bits: the cap test of a large add must not overflow.
        excess = std::min<long long>(0LL + kMaxGems - gems - amount, 0);
        gems = static_cast<int>(0LL + gems + amount + excess);
    }
    // Listeners run once the lock is released.
    EventManager::onGemChange(gems);
    if (excess != 0) EventManager::showError(Lang::getString("bank_full"));
    return static_cast<int>(-excess);
}

bool GemManager::deductGem(int amount) {
    if (amount < 0) {
        eng::Log::warn(kTag, "negative gem price " + std::to_string(amount) + " refused");
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gemsMutex);
        if (gems < amount) return false;
        gems -= amount;
    }
    EventManager::onGemChange(gems);
    return true;
}

int GemManager::calculateGemRequiredForTime(int seconds) {
    if (seconds <= 0) return 0;
    // Single precision with a truncation after each floor, step by step as
    // the server prices it; the greedy blocks make the price drop at their
    // edges, on purpose.
    float rest = static_cast<float>(seconds);
    const int days = static_cast<int>(std::floor(rest / 86400.0f));
    rest -= 86400.0f * static_cast<float>(days);
    const int quarters = static_cast<int>(std::floor(rest / 21600.0f));
    rest -= 21600.0f * static_cast<float>(quarters);
    const int hours = static_cast<int>(std::floor(rest / 3600.0f));
    rest -= 3600.0f * static_cast<float>(hours);
    const int threeMinutes = static_cast<int>(std::ceil(rest / 180.0f));
    return 400 * days + 110 * quarters + 20 * hours + threeMinutes;
}

int GemManager::calculateGemRequiredForMoney(int amount) {
    return gemsForMissingAmount(amount);
}

int GemManager::calculateGemRequiredForOil(int amount) {
    return gemsForMissingAmount(amount);
}

void GemManager::reset() {
    std::lock_guard<std::recursive_mutex> lock(gemsMutex);
    gems = 0;
}
