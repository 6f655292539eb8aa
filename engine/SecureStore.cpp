/*
 * Holds protected values in an in-memory map, with a file-backed variant that mirrors the map to
 * JSON. SecureStore::active() creates the file store on first use, and setActive() swaps in
 * another. FileSecureStore loads its file once, on construction; reads then come from memory, and
 * each set or effective remove rewrites the whole file.
 */
#include "engine/SecureStore.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

constexpr const char* kFormat = "dravolune-protected";
constexpr int kVersion = 1;

std::unique_ptr<SecureStore>& activeSlot() {
    // The holder is never deleted, so the store in it is not destroyed during static teardown.
    static auto* slot = new std::unique_ptr<SecureStore>();
    return *slot;
}

std::unique_ptr<SecureStore> defaultStore() {
    // The folder is looked up at each call, so a store made after the writable folder changes uses
    // the new one.
    return std::make_unique<FileSecureStore>(FileUtils::writableDir() + "/" + SecureStore::kFileName);
}

}  // namespace

SecureStore& SecureStore::active() {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    if (!slot) slot = defaultStore();
    return *slot;
}

std::unique_ptr<SecureStore> SecureStore::setActive(std::unique_ptr<SecureStore> store) {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    // Moved out first, so the caller takes ownership of the old store. It is null if no store had
    // been created yet.
    std::unique_ptr<SecureStore> previous = std::move(slot);
    slot = store ? std::move(store) : defaultStore();
    return previous;
}

std::string MemorySecureStore::get(std::string_view key, std::string_view fallback) const {
    ENG_ASSERT_MAIN_THREAD();
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

bool MemorySecureStore::has(std::string_view key) const {
    ENG_ASSERT_MAIN_THREAD();
    return values_.find(key) != values_.end();
}

bool MemorySecureStore::set(std::string_view key, std::string_view value) {
    ENG_ASSERT_MAIN_THREAD();
    values_[std::string(key)] = std::string(value);
    return true;
}

void MemorySecureStore::remove(std::string_view key) {
    ENG_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

FileSecureStore::FileSecureStore(std::string path) : path_(std::move(path)) {
    load();
}

// The value is kept in memory even when the file cannot be written, so the
// session goes on; the false tells the caller it will not survive a restart.
bool FileSecureStore::set(std::string_view key, std::string_view value) {
    MemorySecureStore::set(key, value);
    return save();
}

void FileSecureStore::remove(std::string_view key) {
    // An absent key returns early, so the file is not rewritten for nothing.
    if (!has(key)) return;
    MemorySecureStore::remove(key);
    save();
}

// Fills the map directly instead of through set(), which would rewrite the file for each entry.
// Each early return leaves the store empty.
void FileSecureStore::load() {
    Values& kept = values();
    kept.clear();
    bool narrowed = false;
    auto text = FileUtils::readOwnerOnly(path_, &narrowed);
    if (!text) return;
    if (narrowed)
        Log::warn("secure", "protected storage file was readable by others; made owner-only: " + path_);

    // Messages below name the file and the fault, never its contents.
    rapidjson::Document doc;
    std::string problem;
    if (!parseJson(doc, *text, &problem)) {
        Log::warn("secure",
                  "unreadable protected storage file " + path_ + " (" + problem + "), starting empty");
        return;
    }
    // The order matters: RapidJSON's operator[] requires the member to exist, so each HasMember
    // test must precede the access it guards.
    if (!doc.IsObject() || !doc.HasMember("format") || !doc["format"].IsString() ||
        doc["format"].GetString() != std::string(kFormat) || !doc.HasMember("version") ||
        !doc["version"].IsInt() || doc["version"].GetInt() != kVersion || !doc.HasMember("values") ||
        !doc["values"].IsObject()) {
        Log::warn("secure", "not a protected storage file of version 1: " + path_ + ", starting empty");
        return;
    }
    for (const auto& member : doc["values"].GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        // One bad entry costs only itself; the remaining values still load.
        if (!member.value.IsString()) {
            Log::warn("secure", "skipped \"" + Log::outside(key) + "\": not a string");
            continue;
        }
        // Built with the explicit length, so a value containing a NUL character is not cut short.
        // A repeated key keeps its last value.
        kept[key] = std::string(member.value.GetString(), member.value.GetStringLength());
    }
}

// Writes the complete map each time, with keys in map order, and returns whether the write
// succeeded.
bool FileSecureStore::save() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    writer.Key("format");
    writer.String(kFormat);
    writer.Key("version");
    writer.Int(kVersion);
    writer.Key("values");
    writer.StartObject();
    for (const auto& [key, value] : values()) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    return FileUtils::writeAtomically(path_, text, /*ownerOnly=*/true);
}

}  // namespace eng
