#pragma once
// The player's oil, the price of every building and upgrade. Like money it
// comes with the home record, changes at once on the player's actions and
// is kept in step by the ping; unlike money it is announced through the
// named event OilChanged with an Int2Arg(oil, capacity), which the HUD and
// the buildings' upgrade markers follow.
//
// There is no deduction operation: the building rules test and lower the
// oil themselves under oilMutex, so that the test and the payment cannot be
// split by another change. The mutex is recursive (see FundManager.h).

#include <rapidjson/document.h>

#include <mutex>

class OilManager {
public:
    // The values of a home record. Raises OilChanged and listens to
    // OilStorageChanged, whose Int2Arg second value becomes the capacity
    // (OilChanged is raised again). Each call registers one more handler; the
    // bus is emptied at every scene change.
    static void setupOil(int oil, int totalStorage, int totalOil);

    // Adds oil. Clamped (forced false): only what fits under the capacity is
    // added (and counted in totalOil); the rest is returned and "oil_full"
    // is shown; a balance above the capacity is never lowered and the result
    // is never more than the amount. Forced: the whole amount, even above the
    // capacity; returns 0. A negative amount is refused (logged, 0 returned).
    // OilChanged is raised after the lock is released.
    static int addOil(int amount, bool forced);

    // "upgrades" -> level -> "cost" of a building data entry; 0 when missing.
    static int getCostForStructureUpgrade(const rapidjson::Value* buildingEntry, int level);

    // Takes the server's oil from a ping reply, by the rule of
    // FundManager::reconcileWithServer ("oil_full" when capped; OilChanged
    // after the lock, on a rise and on a fall).
    static void reconcileWithServer(int serverOil);

    // Raises OilChanged with (oil, totalStorage) now.
    static void announce();

    // Everything to 0.
    static void reset();

    static inline int oil = 0;
    static inline int totalStorage = 0;
    // Oil ever gained; only grows.
    static inline int totalOil = 0;
    static inline std::recursive_mutex oilMutex;
};
