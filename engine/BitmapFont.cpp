/*
 * Turns a JSON resource into a read-only table of character advances and keeps each good result by
 * name. The load function tries the cache first, then reads the file and hands its text to parse,
 * which does all the validation and never touches the cache itself. Failures are logged and come
 * back as null; they are not cached, so a later load reads the file again.
 */
#include "engine/BitmapFont.h"

#include <rapidjson/document.h>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// Allocated once and never freed, so no static destructor releases the fonts at process exit.
std::map<std::string, std::shared_ptr<const BitmapFont>, std::less<>>& cache() {
    static auto* c = new std::map<std::string, std::shared_ptr<const BitmapFont>, std::less<>>();
    return *c;
}

// Leaves `out` untouched on failure. Zero passes, which is why the line height gets its own test
// for being positive.
bool readLength(const rapidjson::Value& v, float& out) {
    if (!v.IsNumber() || v.GetDouble() < 0) return false;
    out = v.GetFloat();
    return true;
}

std::shared_ptr<const BitmapFont> fail(const std::string& name, const std::string& why) {
    Log::error("fonts", "bitmap font \"" + name + "\" " + why);
    return nullptr;
}

}  // namespace

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& name) {
    ENG_ASSERT_MAIN_THREAD();
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
    auto file = FileUtils::readText(name);
    if (!file.found) return fail(name, "not found");
    auto font = parse(name, file.text);
    if (font) cache()[name] = font;
    return font;
}

// Drops only the cache's own references: a font still held elsewhere stays valid, and the next
// load makes a new object.
void BitmapFont::clearCache() {
    cache().clear();
}

std::shared_ptr<const BitmapFont> BitmapFont::parse(const std::string& name, std::string_view json) {
    rapidjson::Document doc;
    std::string problem;
    if (!parseJson(doc, json, &problem)) return fail(name, "is not JSON (" + problem + ")");
    if (!doc.IsObject()) return fail(name, "is not a JSON object");

    auto font = std::make_shared<BitmapFont>();
    font->name_ = name;
    auto lineHeight = doc.FindMember("lineHeight");
    // The end test must come first, because the end iterator has no value to read.
    if (lineHeight == doc.MemberEnd() || !readLength(lineHeight->value, font->lineHeight_) ||
        font->lineHeight_ <= 0)
        return fail(name, "has no positive \"lineHeight\"");
    // Optional: when absent the advance stays 0, but a present, unusable value rejects the whole
    // font.
    auto fallback = doc.FindMember("defaultAdvance");
    if (fallback != doc.MemberEnd() && !readLength(fallback->value, font->defaultAdvance_))
        return fail(name, "has a \"defaultAdvance\" that is not a length");
    auto advances = doc.FindMember("advances");
    if (advances == doc.MemberEnd() || !advances->value.IsObject())
        return fail(name, "has no \"advances\" object");

    for (const auto& entry : advances->value.GetObject()) {
        std::string_view key(entry.name.GetString(), entry.name.GetStringLength());
        // Counted in code points, not bytes, so a character of several UTF-8 bytes still makes one
        // entry while "ab" is skipped.
        auto codePoints = decodeUtf8(key);
        float advance = 0;
        // A bad entry costs only its own character, not the whole font.
        if (codePoints.size() != 1 || !readLength(entry.value, advance)) {
            Log::error("fonts", "bitmap font \"" + name + "\" entry \"" + std::string(key) +
                                    "\" is not one character with a length; skipped");
            continue;
        }
        // If two entries name the same character, the later one wins.
        font->advances_[codePoints[0].value] = advance;
    }
    return font;
}

float BitmapFont::advance(char32_t codePoint) const {
    auto it = advances_.find(codePoint);
    return it == advances_.end() ? defaultAdvance_ : it->second;
}

}  // namespace eng
