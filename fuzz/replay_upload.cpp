// The stand-in server's decoder of an uploaded replay (base64url, "."
// fill): any text is refused or gives a JSON list of at most the cap of
// objects; what the game's encoder writes is always accepted.
#include <rapidjson/document.h>

#include "core/Base64Url.h"
#include "devserver/BattleRoutes.h"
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
