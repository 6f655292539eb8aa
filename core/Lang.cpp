#include "core/Lang.h"

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <set>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

constexpr const char* kTag = "Lang";
constexpr const char* kFaFont = "fonts/Yekan.ttf";
constexpr const char* kEnFont = "fonts/BerlinRFixed.ttf";

// The parsed table is copied into a sorted map: a RapidJSON object finds a
// member by walking all of them. With 600 keys (-O2) a lookup took about
// 1.3-1.8 us through FindMember and 60 ns through the map; pages look up
// dozens of texts each time they are built.
struct Table {
    std::map<std::string, std::string, std::less<>> texts;
    std::string file;
    // Keys already reported as missing from this table, so a page rebuilt
    // every few seconds logs a missing text once, not on every build.
    std::set<std::string, std::less<>> reportedMissing;
};

Table& table() {
    static auto* t = new Table();
    return *t;
}

// Stored values are shown in logs escaped and shortened: the settings file is
// the player's and may hold anything.
constexpr std::size_t kShownLanguageBytes = 16;

void parseInto(Table& t, const std::string& text) {
    // Editors on some machines save UTF-8 with a byte-order mark; the parse
    // takes one.
    rapidjson::Document doc;
    std::string problem;
    if (!eng::parseJson(doc, text, &problem)) {
        eng::Log::error(kTag, t.file + " does not parse (" + problem + "); texts show their keys");
        return;
    }
    if (!doc.IsObject()) {
        eng::Log::error(kTag, t.file + " is not an object of texts; texts show their keys");
        return;
    }
    std::size_t skipped = 0;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsString()) {
            ++skipped;
            continue;
        }
        // A repeated key keeps its first text, as a member lookup would.
        t.texts.emplace(std::string(it->name.GetString(), it->name.GetStringLength()),
                        std::string(it->value.GetString(), it->value.GetStringLength()));
    }
    if (skipped > 0)
        eng::Log::warn(kTag,
                       t.file + ": " + std::to_string(skipped) + " entries are not texts and were skipped");
}

}  // namespace

bool Lang::isKnownLanguage(std::string_view key) {
    return key == "fa" || key == "en";
}

std::string Lang::tableFileFor(std::string_view key) {
    return "json/" + std::string(isKnownLanguage(key) ? key : std::string_view(kDefaultKey)) + ".j";
}

void Lang::initLang() {
    if (!_initLang) return;
    _initLang = false;
    load();
}

void Lang::updateLang() {
    _initLang = false;
    load();
}

void Lang::load() {
    const std::string stored = eng::Settings::shared().getString(kSettingsKey, kDefaultKey);
    std::string key = stored;
    if (!isKnownLanguage(key)) {
        eng::Log::warn(kTag, "unknown language \"" + eng::Log::outside(stored, kShownLanguageBytes) +
                                 "\" in the settings; using " + kDefaultKey);
        key = kDefaultKey;
    }
    langKey = key;
    TEXT_FONT = key == "en" ? kEnFont : kFaFont;

    Table& t = table();
    t.texts.clear();
    t.reportedMissing.clear();
    t.file = tableFileFor(key);

    const eng::FileUtils::TextResult file = eng::FileUtils::readText(t.file);
    if (!file.found) {
        eng::Log::error(kTag, "text table " + t.file + " is missing; texts show their keys");
        return;
    }
    parseInto(t, file.text);
    eng::Log::info(kTag, "loaded " + t.file + " (" + std::to_string(t.texts.size()) + " texts)");
}

std::string Lang::getString(std::string_view key) {
    initLang();
    Table& t = table();
    const auto it = t.texts.find(key);
    if (it != t.texts.end()) return it->second;
    if (t.reportedMissing.emplace(key).second)
        eng::Log::warn(
            kTag, "no text for \"" + std::string(key) + "\" in " + (t.file.empty() ? "any table" : t.file));
    return std::string(key);
}

std::string Lang::GetLangKey() {
    return langKey;
}

bool Lang::IsLangRTL() {
    return langKey == "fa";
}

std::size_t Lang::textCount() {
    return table().texts.size();
}

void Lang::release() {
    Table& t = table();
    t.texts.clear();
    t.reportedMissing.clear();
    t.file.clear();
    langKey = kDefaultKey;
    TEXT_FONT = kFaFont;
    _initLang = true;
}
