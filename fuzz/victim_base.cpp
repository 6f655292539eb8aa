// The victim base record of a raid's, a visit's or a replay's set-up: any
// reply is refused or read into a record whose factory records are all
// objects, with one seed key per building record.
#include <rapidjson/document.h>

#include "combat/VictimBase.h"
#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    if (!eng::parseJson(reply, fuzz::text(data, size))) return 0;
    VictimBaseRecord record;
    std::string why;
    if (!VictimBase::read(reply, record, why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(record.buildingKeys.size() == record.structures.size());
    for (const rapidjson::Value* s : record.structures) FUZZ_CHECK(s && s->IsObject());
    for (const rapidjson::Value* w : record.weapons) FUZZ_CHECK(w && w->IsObject());
    for (const auto& u : record.units) FUZZ_CHECK(u.record && u.record->IsObject());
    (void)BattleRandom::seedOf(record.buildingKeys);
    return 0;
}
