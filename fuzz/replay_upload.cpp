// The stand-in server's decoder of an uploaded replay (base64url, "."
// fill): any text is refused or gives a JSON list of at most the cap of
// objects; what the game's encoder writes is always accepted. A decoded list
// then feeds the settlement of a raid's result, which must keep every
// figure within its bounds whatever the list holds, and the log rows'
// weapons text, which names only the army's own soldiers' weapons.
#include <rapidjson/document.h>

#include "core/Base64Url.h"
#include "devserver/BattleRoutes.h"
#include "devserver/RaidResult.h"
#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    std::string json, why;
    if (devserver::decodeUploadedReplay(input, json, why)) {
        rapidjson::Document list;
        FUZZ_CHECK(eng::parseJson(list, json));
        FUZZ_CHECK(list.IsArray() && list.Size() <= devserver::kMaxReplayEvents);
        for (const rapidjson::Value& event : list.GetArray()) FUZZ_CHECK(event.IsObject());
        devserver::RaidFacts facts;
        const std::string snapshot =
            R"({"funds": {"funds": 500, "oil": 300}, "weapons": {"weapons": [{"id": 7, "type": "rifle"}]},
                "units": {"units": [{"id": 1, "type": "male", "weapons": [7]}, {"id": 2, "type": "female"}]}})";
        FUZZ_CHECK(devserver::readRaidFacts(snapshot, json, facts));
        // The weapons text names only what the army's soldiers could carry.
        FUZZ_CHECK(facts.weaponsUsed.empty() || facts.weaponsUsed == "rifle-1-male" ||
                   facts.weaponsUsed == "pistol-1-female" ||
                   facts.weaponsUsed == "pistol-1-female,rifle-1-male");
        devserver::ReportedResult reported;
        reported.percent = static_cast<double>(size % 130);
        reported.money = static_cast<long long>(size) * 1000;
        reported.oil = -static_cast<long long>(size);
        const devserver::SettledResult settled = devserver::settleResult(reported, facts, 400, 1000);
        FUZZ_CHECK(settled.percent >= 0 && settled.percent <= 100);
        FUZZ_CHECK(settled.money >= 0 && settled.money <= 400);
        FUZZ_CHECK(settled.oil >= 0 && settled.oil <= 300);
    }
    // The input as the game would upload it: the encoder's text decodes back.
    rapidjson::Document asJson;
    if (eng::parseJson(asJson, input) && asJson.IsArray() && asJson.Size() <= devserver::kMaxReplayEvents) {
        bool objects = true;
        for (const rapidjson::Value& event : asJson.GetArray()) objects = objects && event.IsObject();
        if (objects && size <= devserver::kMaxReplayUploadBytes / 2) {
            FUZZ_CHECK(devserver::decodeUploadedReplay(base64_encode(input), json, why));
            FUZZ_CHECK(json == input);
        }
    }
    return 0;
}
