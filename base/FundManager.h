#pragma once
// The player's money. The value comes with the home record, changes at once
// on the player's spending and income, and is kept in step with the server
// by the ping. Money listeners (EventManager::onFundChangeListeners) hear
// (funds, capacity) after every change: the HUD counter follows them.
//
// A class of statics for the whole run; every read-modify-write happens
// under fundsMutex, and the listeners run after it is released, so a
// listener may spend or read money itself.

#include <rapidjson/document.h>

#include <mutex>

class FundManager {
public:
    // The values of a home record. Notifies the money listeners, and
    // registers on onStorageChangeListeners a listener that adopts a new
    // capacity (the money storages announce theirs) and notifies again. The
    // bus is emptied at every scene change, so each home load registers once.
    static void setupFunds(int funds, int totalStorage, int totalFunds);

    // Adds income. Clamped (forced false): only what fits under the capacity
    // is added (and counted in totalFunds); the rest is returned and
    // "bank_full" is shown. A balance already above the capacity (after a
    // forced add) is never lowered, and the result is never more than the
    // amount. Forced: see addMoneyUnclamped. A negative amount is refused
    // (logged, nothing changes, 0 returned).
    static int addMoney(int amount, bool forced);
    // Adds the whole amount, even above the capacity (money bought with
    // gems); returns 0. Values stop at the int limit.
    static int addMoneyUnclamped(int amount);
    // Subtracts when the player has at least the amount and answers true.
    // Otherwise (or for a negative
    // amount) false and nothing changes.
    static bool deductMoney(int amount);

    // "upgrades" -> level -> "cost" of a unit data entry; 0 when missing.
    static int getCostForUnitUpgrade(const rapidjson::Value* unitEntry, int level);

    // Takes the server's money from a ping reply. A rise adds at most what
    // fits under the capacity (counted in totalFunds; "bank_full" when
    // capped); a fall is applied only when the local money covers it; equal
    // does nothing.
    // The server has already charged every action the client reported, so
    // this only brings in what the client could not know (raids, donations).
    static void reconcileWithServer(int serverFunds);

    // Everything to 0 (tests, and a process that starts the game again).
    static void reset();

    static inline int funds = 0;
    static inline int totalStorage = 0;
    // Money ever gained; only grows (achievements read it).
    static inline int totalFunds = 0;
    static inline std::recursive_mutex fundsMutex;
};
