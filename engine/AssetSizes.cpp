/*
 * Keeps a table of picture sizes and answers lookups from it, falling back to reading a PNG header
 * from disk. Sizes from the manifest file and sizes defined in code live in separate maps behind
 * one mutex. Lookups do not load the manifest themselves: until loadManifest or ensureLoaded has
 * run, they see only defined entries.
 */
#include "engine/AssetSizes.h"

#include <rapidjson/document.h>

#include <map>
#include <mutex>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace eng {
namespace {

// Larger than any texture a phone of the game's time could hold; a bigger
// value is a typo in the manifest, not a picture.
constexpr double kMaxSide = 16384;

// The mutex guards both maps and the flag. The transparent comparator lets find take a string_view
// without building a string.
struct SizesState {
    std::mutex mutex;
    // Ordered so a dump of the manifest reads the same on every run.
    std::map<std::string, Size, std::less<>> sizes;
    // Entries made in code; kept apart so that reading the file (which may
    // happen lazily, after a test defined its pictures) never drops them.
    std::map<std::string, Size, std::less<>> defined;
    bool loaded = false;
};

// Created on first use and never deleted, so a lookup while the program exits still finds a live
// mutex and maps.
SizesState& state() {
    static auto* s = new SizesState();
    return *s;
}

bool validSide(const rapidjson::Value& v) {
    // The type test has to come first, as GetDouble may only be called on a number.
    return v.IsNumber() && v.GetDouble() > 0 && v.GetDouble() <= kMaxSide;
}

std::uint32_t readBigEndian32(std::string_view bytes, std::size_t at) {
    auto b = [&](std::size_t i) {
        // Through unsigned char first: where char is signed, a byte of 0x80 or more would
        // otherwise fill the upper bits with ones. Bytes 00 00 01 2C read as 300. The caller must
        // make sure that four bytes exist from `at`.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

}  // namespace

bool AssetSizes::loadManifest(std::string_view name) {
    std::map<std::string, Size, std::less<>> sizes;
    bool usable = false;
    auto file = FileUtils::readText(name);
    rapidjson::Document doc;
    std::string problem;
    if (!file.found) {
        Log::warn("assets", "size manifest \"" + std::string(name) + "\" not found; no picture sizes");
    } else if (!parseJson(doc, file.text, &problem)) {
        Log::error("assets", "size manifest \"" + std::string(name) + "\" is not JSON (" + problem +
                                 "); no picture sizes");
    } else if (!doc.IsObject() || !doc.HasMember("pictures") || !doc["pictures"].IsObject()) {
        Log::error("assets", "size manifest \"" + std::string(name) +
                                 "\" has no \"pictures\" object; no picture sizes");
    } else {
        usable = true;
        for (const auto& entry : doc["pictures"].GetObject()) {
            std::string picture(entry.name.GetString(), entry.name.GetStringLength());
            const auto& v = entry.value;
            if (!v.IsArray() || v.Size() != 2 || !validSide(v[0]) || !validSide(v[1])) {
                Log::error("assets",
                           "size manifest entry \"" + picture + "\" is not [width, height]; skipped");
                continue;
            }
            sizes[picture] = Size(v[0].GetFloat(), v[1].GetFloat());
        }
    }
    // Reading and parsing are done without the lock, so lookups wait only for the swap and see
    // either the old table or the new one. Failed loads come through here as well: they install an
    // empty table and set loaded, which keeps ensureLoaded from trying and logging again.
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sizes = std::move(sizes);
    state().loaded = true;
    return usable;
}

void AssetSizes::ensureLoaded() {
    {
        // Scoped so that the lock is released before loadManifest, which takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().loaded) return;
    }
    loadManifest(kManifestName);
}

void AssetSizes::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sizes.clear();
    state().defined.clear();
    state().loaded = false;
}

void AssetSizes::define(std::string_view name, Size pixels) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().defined[std::string(name)] = pixels;
}

std::optional<Size> AssetSizes::manifestSize(std::string_view name) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Defined entries are searched first, which is what makes them win over the file's.
    for (const auto* entries : {&state().defined, &state().sizes}) {
        auto it = entries->find(name);
        if (it != entries->end()) return it->second;
    }
    return std::nullopt;
}

std::size_t AssetSizes::count() {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::size_t total = state().sizes.size();
    // A name in both maps counts once: a and b from the file with b and c defined make 3.
    for (const auto& entry : state().defined) total += state().sizes.count(entry.first) ? 0 : 1;
    return total;
}

std::optional<Size> AssetSizes::pngHeaderSize(std::string_view bytes) {
    // 8-byte signature, then the first chunk, which must be IHDR: length (4),
    // type (4), width (4), height (4), all big-endian.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach exactly to the end of the height field, so the reads below stay in range.
    if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(kSignature, 8)) return std::nullopt;
    if (bytes.substr(12, 4) != "IHDR") return std::nullopt;
    std::uint32_t w = readBigEndian32(bytes, 16);
    std::uint32_t h = readBigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

std::optional<Size> AssetSizes::pictureSize(std::string_view name, const std::string& fullPath) {
    if (auto listed = manifestSize(name)) return listed;
    if (fullPath.empty()) return std::nullopt;
    auto bytes = FileUtils::readAbsolute(fullPath);
    if (!bytes) return std::nullopt;
    auto size = pngHeaderSize(*bytes);
    // Only a file that was read but has no usable header is logged; a failed read returns none
    // silently.
    if (!size)
        Log::warn("assets", "\"" + std::string(name) + "\" exists but is not listed and is no readable PNG");
    return size;
}

}  // namespace eng
