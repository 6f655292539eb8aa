// The achievements table: any text gives a table object, and every title,
// reward and description of every level reads without a crash, rewards
// never negative.
#include <rapidjson/document.h>

#include "competitive/AchievementManager.h"
#include "competitive/AchievementTable.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document table;
    achievementtable::parse(table, fuzz::text(data, size));
    FUZZ_CHECK(table.IsObject());
    for (const char* key : AchievementManager::kKeys) {
        const rapidjson::Value* entry = achievementtable::entry(table, key);
        (void)achievementtable::title(entry, "en");
        for (int level = 0; level <= 4; ++level) {
            FUZZ_CHECK(achievementtable::reward(entry, level) >= 0);
            (void)achievementtable::description(entry, level, "fa");
        }
    }
    return 0;
}
