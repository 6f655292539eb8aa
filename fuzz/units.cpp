// The units table as the home record carries it: a text that is not an
// object is refused; any object is a table every lookup answers from.
#include "base/UnitManager.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UnitManager::resetUnitsInfo();
    if (!UnitManager::setUnitsInfoText(std::string(fuzz::text(data, size)))) return 0;
    std::vector<std::string> types;
    for (const auto& entry : UnitManager::getUnitsInfo().GetObject())
        types.emplace_back(entry.name.GetString(), entry.name.GetStringLength());
    types.emplace_back("no such unit");
    for (const std::string& type : types) {
        UnitManager::getUnitInfo(type);
        UnitManager::getMaxLevel(type);
        for (int officeLevel = -1; officeLevel <= 11; ++officeLevel)
            UnitManager::getNumberAllowed(type, officeLevel);
    }
    return 0;
}
