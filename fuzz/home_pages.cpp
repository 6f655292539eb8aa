// The replies of the home's own pages, read apart from what the pages do
// with them: the map slot's "success" and "done", the gift's "success",
// "done" and "val". Any document: a member counts only as the JSON true (or
// an int for "val"); nothing else is read into a flag or an amount.
#include <rapidjson/document.h>

#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"
#include "village/FreeGemGift.h"
#include "village/MapSlots.h"

namespace {

bool literalTrue(const rapidjson::Document& doc, const char* name) {
    return doc.IsObject() && doc.HasMember(name) && doc[name].IsTrue();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document doc;
    if (!eng::parseJson(doc, fuzz::text(data, size))) return 0;
    const MapSlots::Reply slot = MapSlots::readReply(doc);
    FUZZ_CHECK(slot.success == literalTrue(doc, "success"));
    FUZZ_CHECK(slot.done == literalTrue(doc, "done"));
    const FreeGemGift::Reply gift = FreeGemGift::readReply(doc);
    FUZZ_CHECK(gift.success == slot.success && gift.done == slot.done);
    const bool intVal = doc.IsObject() && doc.HasMember("val") && doc["val"].IsInt();
    FUZZ_CHECK(gift.gems == (intVal ? doc["val"].GetInt() : 0));
    return 0;
}
