/*
 * Turns JSON text into game-data tables and looks up entries in them. Both ways of filling a table
 * parse into a separate document and swap it in only on success, so a failed parse never leaves a
 * half-filled table. The null state and the standIn flag together decide whether a table may still
 * be filled.
 */
#include "base/GameDataTable.h"

#include <set>
#include <utility>

#include "base/KindLooks.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"

bool GameDataTable::parseObject(rapidjson::Document& into, const std::string& text, const char* what,
                                const char* tag) {
    std::string problem;
    if (!eng::parseJson(into, text, &problem)) {
        eng::Log::error(tag, std::string("the ") + what + " is not JSON: " + problem);
        return false;
    }
    if (!into.IsObject()) {
        eng::Log::error(tag, std::string("the ") + what + " is not a JSON object");
        return false;
    }
    return true;
}

void GameDataTable::loadPackaged(rapidjson::Document& table, bool& standIn, const char* file,
                                 const char* what, const char* tag) {
    if (!table.IsNull()) return;
    const eng::FileUtils::TextResult read = eng::FileUtils::readText(file);
    rapidjson::Document parsed;
    bool good = false;
    if (!read.found) {
        eng::Log::error(tag, std::string("the packaged ") + what + " \"" + file + "\" is missing");
    } else {
        good = parseObject(parsed, read.text, (std::string("packaged ") + what).c_str(), tag);
    }
    // The swap hands over the allocator along with the values, so table keeps its memory when
    // parsed is destroyed.
    if (good)
        table.Swap(parsed);
    else
        table.SetObject();
    standIn = !good;
}

bool GameDataTable::takeText(rapidjson::Document& table, bool& standIn, const std::string& text,
                             const char* what, const char* tag) {
    // A table filled from the packaged file also counts as filled, so home record text that comes
    // after it is refused.
    if (!table.IsNull() && !standIn) return false;
    rapidjson::Document parsed;
    if (!parseObject(parsed, text, (std::string("home record's ") + what).c_str(), tag)) {
        eng::Log::error(tag, std::string("the home record's ") + what + " is ignored");
        return false;
    }
    table.Swap(parsed);
    standIn = false;
    return true;
}

const rapidjson::Value& GameDataTable::entryOf(const rapidjson::Value& table, const std::string& type,
                                               const char* what, const char* tag) {
    const rapidjson::Value& entry = KindLooks::member(table, type.c_str());
    static std::set<std::pair<std::string, std::string>> reported;
    // The insert runs only for a missing entry, and its second is true just the first time a pair
    // is seen.
    if (entry.IsNull() && reported.insert({what, type}).second)
        eng::Log::warn(tag, "no entry in the " + std::string(what) + " for \"" + eng::Log::outside(type) + "\"");
    return entry;
}
