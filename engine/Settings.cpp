/*
 * Keeps typed settings in a map and mirrors them to a JSON file in which each value carries its
 * type name. Setters funnel through store(), which rejects empty and protected keys and then
 * saves; getters go through find() and return the fallback on a missing key or a different type.
 * Loading replaces the whole map, moves an unusable file aside and skips single bad entries. All
 * of it works on one path, set by loadFrom(), so loading another file also redirects later saves.
 */
#include "engine/Settings.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

constexpr const char* kFormat = "dravolune-settings";
constexpr int kVersion = 1;

// Without this flag the writer refuses NaN and the infinities and emits no value, which would
// leave the file malformed.
constexpr unsigned kWriteFlags = rapidjson::kWriteNanAndInfFlag;

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                 rapidjson::CrtAllocator, kWriteFlags>;

// Returns the text quoted and escaped, for keys that save() places by hand outside a writer.
std::string jsonString(std::string_view text) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// NaN and the infinities are floats too; a finite double beyond the float
// range is not (the conversion would be undefined, and no float was ever
// written as one).
bool fitsFloat(double d) {
    return !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
}

// Maps the variant's index() to the type name in the file. The names must stay in the order of the
// alternatives in Value, and they must match the strings that loadFrom() compares.
const char* typeName(std::size_t index) {
    static const char* const kNames[] = {"string", "bool", "int", "float", "double"};
    return kNames[index];
}

}  // namespace

Settings& Settings::shared() {
    // The load runs inside the initializer, so it happens once, on first use. The object is never
    // deleted.
    static Settings* store = [] {
        auto* s = new Settings();
        s->reloadDefault();
        return s;
    }();
    return *store;
}

bool Settings::isProtectedKey(std::string_view key) {
    // However it is spelt: "Password" must not slip into the plain file.
    constexpr std::string_view kProtected = "password";
    // The whole key must match: "PassWord" is protected, "password2" is not.
    if (key.size() != kProtected.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != kProtected[i]) return false;
    return true;
}

// The pointer leads into the map, so it is good only until the key is removed or a file is loaded.
const Settings::Value* Settings::find(std::string_view key) const {
    ENG_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    const Value* v = find(key);
    // Types are not converted: a value stored with setInt reads back through getFloat or getString
    // as the fallback.
    if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::string(fallback);
    return std::get<std::string>(*v);
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<bool>(*v) ? std::get<bool>(*v) : fallback;
}

int Settings::getInt(std::string_view key, int fallback) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<int>(*v) ? std::get<int>(*v) : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<float>(*v) ? std::get<float>(*v) : fallback;
}

double Settings::getDouble(std::string_view key, double fallback) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<double>(*v) ? std::get<double>(*v) : fallback;
}

bool Settings::has(std::string_view key) const {
    return find(key) != nullptr;
}

void Settings::setString(std::string_view key, std::string_view value) {
    // The variant remembers which setter was used, and only the getter of the same type will
    // return the value.
    store(key, std::string(value));
}
void Settings::setBool(std::string_view key, bool value) {
    store(key, value);
}
void Settings::setInt(std::string_view key, int value) {
    store(key, value);
}
void Settings::setFloat(std::string_view key, float value) {
    store(key, value);
}
void Settings::setDouble(std::string_view key, double value) {
    store(key, value);
}

// Common path of the setters. Rejected values leave both the map and the file untouched; accepted
// ones rewrite the file at once, so many changes in a row mean as many writes.
void Settings::store(std::string_view key, Value value) {
    ENG_ASSERT_MAIN_THREAD();
    if (key.empty()) {
        Log::warn("settings", "ignored a value with an empty key");
        return;
    }
    if (isProtectedKey(key)) {
        // The value itself is never logged: it is a secret.
        Log::error("settings",
                   "refused to store \"" + std::string(key) + "\": it belongs in protected storage");
        return;
    }
    // Looked up by string_view first, so a key string is built only for a new entry. Overwriting
    // may change the value's type.
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    save();
}

void Settings::remove(std::string_view key) {
    ENG_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    // Removing an absent key does not touch the disk.
    if (it == values_.end()) return;
    values_.erase(it);
    save();
}

void Settings::reloadDefault() {
    loadFrom(FileUtils::writableDir() + "/" + kFileName);
}

void Settings::loadFrom(std::string path) {
    ENG_ASSERT_MAIN_THREAD();
    // Cleared before reading, so a failed load leaves an empty store and not the values of the
    // previous file.
    values_.clear();
    path_ = std::move(path);

    auto text = FileUtils::readAbsolute(path_);
    if (!text) {
        Log::info("settings", "no settings file at " + path_ + ", starting empty");
        return;
    }

    rapidjson::Document doc;
    std::string problem;
    // NaN and the infinities are written as words rather than failing the
    // whole file; the parse reads every double back bit for bit.
    if (!parseJson(doc, *text, &problem, JsonNumbers::WithNanAndInfinity)) {
        // From here on problem doubles as the failure flag: non-empty means that the file is
        // rejected as a whole.
        problem = "not JSON: " + problem;
    } else if (!doc.IsObject() || !doc.HasMember("values") || !doc["values"].IsObject()) {
        problem = "no \"values\" object";
    } else if (!doc.HasMember("format") || !doc["format"].IsString() ||
               doc["format"].GetString() != std::string(kFormat) || !doc.HasMember("version") ||
               !doc["version"].IsInt() || doc["version"].GetInt() != kVersion) {
        problem = "not a settings file of version " + std::to_string(kVersion);
    }
    if (!problem.empty()) {
        // Keep the unreadable file for a look, out of the way of the next save.
        std::string aside = path_ + ".corrupt";
        // On POSIX systems the rename replaces an earlier .corrupt file, so the latest one is
        // kept.
        std::rename(path_.c_str(), aside.c_str());
        Log::warn("settings", "unreadable settings file " + path_ + " (" + problem + "), moved to " + aside +
                                  ", starting empty");
        return;
    }

    // Saving waits until the loop is done; a save in the middle would write out only the entries
    // read so far.
    bool droppedAny = false;
    for (const auto& member : doc["values"].GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const auto& entry = member.value;
        // Every skipped entry goes through here, so any of them, not just a protected one, causes
        // the rewrite that removes it from the file.
        auto skip = [&](const std::string& why) {
            Log::warn("settings", "skipped \"" + Log::outside(key) + "\": " + why);
            droppedAny = true;
        };
        // Tested before the entry's shape, so a malformed protected entry is reported in the same
        // way and its contents are not examined.
        if (isProtectedKey(key)) {
            skip("it belongs in protected storage");
            continue;
        }
        // Empty keys are refused here as they are in store(). The HasMember tests must come before
        // the operator[] accesses that rely on them.
        if (key.empty() || !entry.IsObject() || !entry.HasMember("type") || !entry["type"].IsString() ||
            !entry.HasMember("value")) {
            skip("not a {\"type\", \"value\"} entry");
            continue;
        }
        std::string type = entry["type"].GetString();
        const auto& v = entry["value"];
        if (type == "string" && v.IsString()) {
            values_[key] = std::string(v.GetString(), v.GetStringLength());
        } else if (type == "bool" && v.IsBool()) {
            values_[key] = v.GetBool();
        } else if (type == "int" && v.IsInt()) {
            // IsInt() also checks the range: 3000000000 is a number but not a 32-bit int, so that
            // entry is skipped.
            values_[key] = v.GetInt();
        } else if (type == "float" && v.IsNumber() && fitsFloat(v.GetDouble())) {
            // Whole numbers are accepted too, so a hand-written 1 loads as 1.0f. A finite 1e39 is
            // beyond the float range and is skipped, which keeps this cast defined.
            values_[key] = static_cast<float>(v.GetDouble());
        } else if (type == "double" && v.IsNumber()) {
            values_[key] = v.GetDouble();
        } else {
            skip("value does not fit type \"" + type + "\"");
        }
    }
    // Rewrite at once so a dropped secret does not linger on disk.
    if (droppedAny) save();
}

void Settings::save() const {
    // No file has been loaded yet, so there is nowhere to write and the values stay in memory.
    if (path_.empty()) return;
    // One entry per line, so the file reads (and diffs) well by hand. The
    // values go through RapidJSON's writer for escaping and number text.
    std::string text = "{\n  \"format\": \"" + std::string(kFormat) +
                       "\",\n  \"version\": " + std::to_string(kVersion) + ",\n  \"values\": {";
    // Stays true when there are no settings, which also selects the closing text: an empty map
    // ends as "values": {} on one line.
    bool first = true;
    // std::map order: the file is the same for the same settings.
    for (const auto& [key, value] : values_) {
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        writer.StartObject();
        writer.Key("type");
        writer.String(typeName(value.index()));
        writer.Key("value");
        std::visit(
            [&writer](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The tests name exact types, so a bool is written as true or false and not as a
                // number. The last branch takes both float and double.
                if constexpr (std::is_same_v<T, std::string>)
                    writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
                else if constexpr (std::is_same_v<T, bool>)
                    writer.Bool(v);
                else if constexpr (std::is_same_v<T, int>)
                    writer.Int(v);
                else
                    // A float widens to double exactly; text that reads back
                    // as that double also reads back as the float.
                    writer.Double(static_cast<double>(v));
            },
            value);
        writer.EndObject();
        // The comma goes before each entry except the first, so none is left trailing after the
        // last.
        text += first ? "\n    " : ",\n    ";
        first = false;
        // Gives a line such as "volume": {"type":"float","value":0.5}.
        text += jsonString(key) + ": " + std::string(buffer.GetString(), buffer.GetSize());
    }
    text += first ? "}\n}\n" : "\n  }\n}\n";
    FileUtils::writeAtomically(path_, text);
}

}  // namespace eng
