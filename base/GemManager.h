#pragma once
// The player's gems: bought in the store or earned, spent on time and on
// missing money or oil. Capped only by the int range. Gem listeners
// (EventManager::onGemChangeListeners) hear the count after every change and
// always run inside gemsMutex (recursive, see FundManager.h).

#include <climits>
#include <mutex>

class GemManager {
public:
    static constexpr int kMaxGems = INT_MAX;

    // The count of a home record; notifies the gem listeners and registers on
    // onStorageChangeListeners a listener that notifies them again.
    static void setupGems(int gems);

    // Adds up to kMaxGems; returns the part that did not fit ("bank_full"
    // shown when something did not fit). A negative amount is refused
    // (logged, nothing changes, 0 returned).
    static int addGem(int amount);
    // Subtracts when the player has at least the amount (true); otherwise,
    // or for a negative amount, false and nothing changes.
    static bool deductGem(int amount);

    // The gem price of a remaining time: 400 a whole day, then 110 each whole
    // 6-hour block of the rest, 20 each whole hour of what is left, and 1
    // each started 3 minutes. The blocks are taken greedily, so the price
    // drops at a block edge (21599 s cost 120, 21600 s cost 110): the server
    // charges the same, keep it. Zero or negative time costs 0.
    static int calculateGemRequiredForTime(int seconds);
    // Gems to buy a missing amount: one per started 1000 (0 for 0 or less).
    static int calculateGemRequiredForMoney(int amount);
    static int calculateGemRequiredForOil(int amount);

    // The count to 0.
    static void reset();

    static inline int gems = 0;
    static inline std::recursive_mutex gemsMutex;
};
