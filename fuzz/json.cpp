// The one JSON parse of the project (engine/Json.h): any bytes give a value
// or a refusal, never a crash or undefined behaviour; a value is never
// deeper than the cap, and writing it out gives text that parses again to
// a value written the same way.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

int depthOf(const rapidjson::Value& value) {
    int deepest = 0;
    if (value.IsArray())
        for (const auto& element : value.GetArray()) deepest = std::max(deepest, depthOf(element));
    else if (value.IsObject())
        for (const auto& member : value.GetObject()) deepest = std::max(deepest, depthOf(member.value));
    else
        return 0;
    return deepest + 1;
}

std::string written(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        writer(buffer);
    FUZZ_CHECK(value.Accept(writer));
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    const auto numbers =
        size > 0 && data[0] == ' ' ? eng::JsonNumbers::WithNanAndInfinity : eng::JsonNumbers::Standard;
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(doc, input, &error, numbers)) {
        FUZZ_CHECK(doc.IsNull() && !error.empty());
        return 0;
    }
    FUZZ_CHECK(depthOf(doc) <= eng::kMaxJsonDepth);
    // Written out, the value parses again and writes the same text: a
    // document compares by its first member of each name, so a repeated
    // name would make even a value unequal to itself; the text does not.
    const std::string text = written(doc);
    rapidjson::Document again;
    FUZZ_CHECK(eng::parseJson(again, text, &error, eng::JsonNumbers::WithNanAndInfinity));
    FUZZ_CHECK(written(again) == text);
    return 0;
}
