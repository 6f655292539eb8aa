/*
 * Stateless helpers for a store's picture step and its next-level figure.
 */
#include "base/StorageLooks.h"

#include "base/StructureManager.h"

int StorageLooks::fillStep(int amount, int capacity) {
    if (capacity <= 0) return 2;
    // The cast avoids integer division: 50 of 200 gives 25, not 0, hence step 1.
    const double percent = static_cast<double>(amount) / capacity * 100;
    if (percent < 15) return 0;
    if (percent < 60) return 1;
    return 2;
}

int StorageLooks::nextLevelValue(const std::string& type, int level, const char* key) {
    if (level >= StructureManager::getMaxLevel(type)) return 0;
    return StructureManager::getLevelValue(type, level + 1, key);
}
