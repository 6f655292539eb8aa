#pragma once
// Small rules the storages share: how full a store looks, and the value of a
// capacity row at the next level.

#include <string>

class StorageLooks {
public:
    // 0 below 15 %, 1 below 60 %, else 2; a store without capacity looks
    // full.
    static int fillStep(int amount, int capacity);
    // The key at level + 1, or 0 at the type's top level.
    static int nextLevelValue(const std::string& type, int level, const char* key);
};
