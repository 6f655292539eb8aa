// The home record, the setupHome reply that fills the whole home, read into
// plain records on its own (village/HomeRecord.h): the reader never fails,
// and what it hands the world keeps the record's promises.
#include "engine/TextMetrics.h"
#include "fuzz/support/FuzzSupport.h"
#include "village/HomeRecord.h"

namespace {

bool shownTextIsValid(const std::string& text) {
    return eng::toValidUtf8(text) == text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HomeRecord home = HomeRecord::readText(reinterpret_cast<const char*>(data), size);
    if (!home.success) {
        // A refused record hands the world nothing.
        FUZZ_CHECK(home.structures.empty() && home.units.empty() && home.weapons.empty());
        FUZZ_CHECK(home.jobs.empty() && home.healings.empty() && home.tips.empty());
        FUZZ_CHECK(home.attacks.empty() && home.messages.empty() && home.achievements.IsNull());
        return 0;
    }
    for (const std::vector<HomeRecord::ObjectEntry>* list : {&home.structures, &home.units, &home.weapons})
        for (const HomeRecord::ObjectEntry& entry : *list) FUZZ_CHECK(entry.record.IsObject());
    for (const HomeRecord::FightRow& row : home.attacks) {
        FUZZ_CHECK(!row.hasRevenge);
        FUZZ_CHECK(shownTextIsValid(row.enemy) && shownTextIsValid(row.weapons));
    }
    for (const HomeRecord::MessageRow& row : home.messages) {
        if (row.type != "user") FUZZ_CHECK(row.sender.empty() && row.senderId == 0);
        FUZZ_CHECK(shownTextIsValid(row.title) && shownTextIsValid(row.msg) && shownTextIsValid(row.sender));
    }
    for (const std::string& tip : home.tips) FUZZ_CHECK(shownTextIsValid(tip));
    return 0;
}
