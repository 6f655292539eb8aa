/*
 * Reads JSON frame lists into sprite frames and serves them by frame name from one process-wide
 * table. A list goes through two stages: the whole document is parsed into plain ParsedFrame
 * records, then the sheet texture is fetched from TextureCache and the frames are created and
 * stored. Each stored frame remembers the list that last supplied it, which is how a list can
 * later be removed as a group. The set of list names is kept apart from the frames, so the two can
 * change independently.
 */
#include "engine/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/TextureCache.h"

namespace eng {
namespace {

struct CachedFrame {
    RefPtr<SpriteFrame> frame;
    std::string listName;  // "" for frames added in code
};

struct FrameState {
    // Hashed: every building and unit picture change looks a frame up, and
    // with a few thousand frames a sorted map spent most of a home's load
    // comparing names. Nothing walks it in an order anyone can see: the
    // listing sorts its names, and frames are plain pictures whose release
    // order does not matter.
    std::unordered_map<std::string, CachedFrame> frames;
    // Names of lists added successfully. A name stays here even when its frames have been replaced
    // or removed one by one; only removeFrameList and clear take it out.
    std::set<std::string, std::less<>> lists;
};

FrameState& state() {
    static auto* s = new FrameState();
    return *s;
}

struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Size originalSize;
};

// Zero is accepted, negatives are not. The outputs are written before the sign check, so they may
// have changed even when this returns false.
bool readPair(const rapidjson::Value& v, float& a, float& b) {
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    a = v[0].GetFloat();
    b = v[1].GetFloat();
    return a >= 0 && b >= 0;
}

// Fills `out` or returns why the frame is unusable.
std::string parseFrame(const rapidjson::Value& v, ParsedFrame& out) {
    if (!v.IsObject()) return "is not an object";
    auto name = v.FindMember("name");
    if (name == v.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
        return "has no \"name\" string";
    // Copied with its explicit length, so a name containing an escaped NUL is not cut short.
    out.name.assign(name->value.GetString(), name->value.GetStringLength());

    auto rect = v.FindMember("rect");
    if (rect == v.MemberEnd() || !rect->value.IsArray() || rect->value.Size() != 4)
        return "has no \"rect\" [x, y, w, h]";
    const auto& r = rect->value;
    for (unsigned i = 0; i < 4; ++i)
        if (!r[i].IsNumber()) return "has a \"rect\" that is not four numbers";
    out.rect = Rect(r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat());
    if (out.rect.origin.x < 0 || out.rect.origin.y < 0 || out.rect.size.width < 0 || out.rect.size.height < 0)
        return "has a negative \"rect\"";

    auto rotated = v.FindMember("rotated");
    if (rotated != v.MemberEnd()) {
        if (!rotated->value.IsBool()) return "has a \"rotated\" that is not true or false";
        out.rotated = rotated->value.GetBool();
    }

    // An untrimmed frame may leave its original size out: it is the
    // rectangle's, turned back when the packer stored it rotated.
    auto original = v.FindMember("originalSize");
    if (original == v.MemberEnd()) {
        // A rotated frame with a 30 x 50 rectangle gets the original size 50 x 30; unrotated it
        // stays 30 x 50.
        out.originalSize = out.rotated ? Size(out.rect.size.height, out.rect.size.width) : out.rect.size;
    } else if (!readPair(original->value, out.originalSize.width, out.originalSize.height)) {
        return "has an \"originalSize\" that is not [w, h]";
    }
    return "";
}

// Returns false so that addFrameList can log, record and leave in one statement.
bool reject(const std::string& listName, const std::string& why) {
    Log::error("frames", "frame list \"" + listName + "\" " + why + "; no frames added");
    MissingAssets::record(listName, "frame list");
    return false;
}

}  // namespace

bool SpriteFrameCache::addFrameList(const std::string& listName) {
    ENG_ASSERT_MAIN_THREAD();
    auto file = FileUtils::readText(listName);
    if (!file.found) return reject(listName, "not found");
    rapidjson::Document doc;
    std::string problem;
    if (!parseJson(doc, file.text, &problem)) return reject(listName, "is not JSON (" + problem + ")");
    if (!doc.IsObject()) return reject(listName, "is not a JSON object");
    auto texture = doc.FindMember("texture");
    if (texture == doc.MemberEnd() || !texture->value.IsString() || texture->value.GetStringLength() == 0)
        return reject(listName, "has no \"texture\" string");
    auto frames = doc.FindMember("frames");
    if (frames == doc.MemberEnd() || !frames->value.IsArray())
        return reject(listName, "has no \"frames\" list");

    // Parse everything before touching the cache, so a bad frame leaves the
    // cache exactly as it was.
    std::vector<ParsedFrame> parsed(frames->value.Size());
    for (unsigned i = 0; i < frames->value.Size(); ++i) {
        std::string why = parseFrame(frames->value[i], parsed[i]);
        if (!why.empty()) return reject(listName, "frame " + std::to_string(i) + " " + why);
    }

    std::string textureName(texture->value.GetString(), texture->value.GetStringLength());
    // Fetched only after every frame has parsed, so a malformed list never loads a texture. The
    // result may be null, and the frames are then created without a sheet.
    Texture* sheet = TextureCache::find(textureName);
    if (!sheet) sheet = TextureCache::add(textureName);

    auto& cached = state().frames;
    for (auto& p : parsed) {
        auto* frame = SpriteFrame::create(p.name, textureName, sheet, p.rect, p.rotated, p.originalSize);
        if (!frame) continue;  // init only refuses what parseFrame already rejected
        // Overwriting also moves ownership. If lists A and B both hold "x" and B is added second,
        // removing A leaves "x" alone, and removing B drops it without bringing A's version back.
        // Within one list the later duplicate wins.
        cached[p.name] = CachedFrame{frame, listName};
    }
    // Reached for an empty "frames" array too, so such a list counts as loaded.
    state().lists.insert(listName);
    return true;
}

bool SpriteFrameCache::hasFrameList(const std::string& listName) {
    return state().lists.count(listName) > 0;
}

std::size_t SpriteFrameCache::removeFrameList(const std::string& listName) {
    ENG_ASSERT_MAIN_THREAD();
    std::size_t removed = 0;
    auto& cached = state().frames;
    // Frames are not indexed by list, so this scans the whole table. The iterator returned by
    // erase must be used, because the erased one is no longer valid.
    for (auto it = cached.begin(); it != cached.end();) {
        if (it->second.listName == listName) {
            it = cached.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    state().lists.erase(listName);
    return removed;
}

void SpriteFrameCache::add(SpriteFrame* frame) {
    ENG_ASSERT_MAIN_THREAD();
    if (!frame) return;
    state().frames[frame->name()] = CachedFrame{frame, ""};
}

// The pointer is borrowed: the cache's own reference may go away on a later remove, replace or
// clear.
SpriteFrame* SpriteFrameCache::find(const std::string& frameName) {
    auto it = state().frames.find(frameName);
    return it == state().frames.end() ? nullptr : it->second.frame.get();
}

bool SpriteFrameCache::remove(const std::string& frameName) {
    ENG_ASSERT_MAIN_THREAD();
    return state().frames.erase(frameName) > 0;
}

void SpriteFrameCache::clear() {
    ENG_ASSERT_MAIN_THREAD();
    // The shared tables are emptied before any frame is released. The frames go when this local
    // leaves scope, so code run by their destruction would find the cache already empty.
    FrameState dropped;
    std::swap(dropped.frames, state().frames);
    std::swap(dropped.lists, state().lists);
}

std::size_t SpriteFrameCache::count() {
    return state().frames.size();
}

std::vector<std::string> SpriteFrameCache::frameNames() {
    std::vector<std::string> out;
    out.reserve(state().frames.size());
    for (const auto& entry : state().frames) out.push_back(entry.first);
    // The hash table has no stable order, so sorting is what makes the listing repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
