// The weapons table as the home record carries it: a text that is not an
// object is refused; any object is a table every lookup answers from.
#include <algorithm>

#include "base/WeaponManager.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WeaponManager::reset();
    if (!WeaponManager::setWeaponsInfoText(std::string(fuzz::text(data, size)))) return 0;
    static const char* const kKeys[] = {"cost",  "time",           "dps",
                                        "range", "shooting_speed", "weaponry_level_required"};
    std::vector<std::string> types;
    for (const auto& entry : WeaponManager::getWeaponsInfo().GetObject())
        types.emplace_back(entry.name.GetString(), entry.name.GetStringLength());
    types.emplace_back("no such weapon");
    for (const std::string& type : types) {
        WeaponManager::getWeaponInfo(type);
        WeaponManager::getEnergyForWeapon(type);
        for (int level = -1; level <= 12; ++level)
            for (const char* key : kKeys) WeaponManager::getLevelValue(type, level, key);
    }
    return 0;
}
