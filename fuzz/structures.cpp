// The building table as the home record carries it ("structuresInfo"): a
// text that is not an object is refused; any object is a table every lookup
// answers from, for every type, level and member the kinds read.
#include "base/StructureManager.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StructureManager::reset();
    if (!StructureManager::setStructuresInfoText(std::string(fuzz::text(data, size)))) return 0;
    static const char* const kKeys[] = {"cost",     "time",       "office_level",
                                        "health",   "experience", "dps",
                                        "capacity", "range",      "experience_required"};
    std::vector<std::string> types;
    for (const auto& entry : StructureManager::getStructuresInfo().GetObject())
        types.emplace_back(entry.name.GetString(), entry.name.GetStringLength());
    types.emplace_back("no such type");
    for (const std::string& type : types) {
        StructureManager::getStructureInfo(type);
        const int maxLevel = StructureManager::getMaxLevel(type);
        for (int level = -1; level <= std::min(maxLevel, 20) + 1; ++level) {
            StructureManager::getLevelInfo(type, level);
            for (const char* key : kKeys) StructureManager::getLevelValue(type, level, key);
        }
    }
    return 0;
}
