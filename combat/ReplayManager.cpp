/*
 * Stamps a battle's inputs with tick and step length, writes them as JSON text, and reads such
 * text back to raise the same inputs again. The add methods go through record, which copies the
 * values onTick last left, so the count has to be advanced before a step's inputs are recorded.
 * For playback, readEvents checks the text and returns a plain list, load installs that list and
 * restarts the count, and runEvent compares the front of the queue with the count. The queue is
 * shared by both directions, and loadedLeft_ marks how much of its front came from load.
 */
#include "combat/ReplayManager.h"

#include <cctype>
#include <climits>
#include <sstream>

#include "base/Unit.h"
#include "core/Base64Url.h"
#include "core/EventManager.h"
#include "core/HostInterface.h"
#include "core/IArg.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "replay";

// Reads as a stream extraction does: blanks skipped, an optional sign, the
// digits up to the first other character; no number gives 0. Values beyond
// an int are clamped rather than wrapped.
int leadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The index moves past either sign, but a plus leaves the number positive.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        any = true;
        // The value stops growing once it is above INT_MAX + 1, so the long long cannot overflow
        // however many digits follow. "99999999999" stops at 9999999999 and is clamped to INT_MAX
        // below.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    if (!any) return 0;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Text without a number gives 0, and so does a number too large for a float, since the extraction
// then fails.
float leadingFloat(std::string_view text) {
    std::istringstream in{std::string(text)};
    float value = 0;
    if (!(in >> value)) return 0;
    return value;
}

// Null comes back both for a missing member and for one that is no string; only the second sets
// wrongType. The flag is never cleared here, so one variable can gather the outcome of several
// calls.
const rapidjson::Value* stringMember(const rapidjson::Value& object, const char* name, bool& wrongType) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return nullptr;
    if (!it->value.IsString()) {
        wrongType = true;
        return nullptr;
    }
    return &it->value;
}

// Borrows the characters of the JSON value, so the view must not outlive it.
std::string_view view(const rapidjson::Value& text) {
    return std::string_view(text.GetString(), text.GetStringLength());
}

bool onMap(int v) {
    return v >= 0 && v < ReplayManager::kGridTiles;
}

// A stream keeps six significant digits, so a step of 1/60 becomes 0.0166667, where std::to_string
// would give 0.016667.
std::string floatText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// ---- Recording ---------------------------------------------------------------------

void ReplayManager::record(int kind, int unitId, eng::Vec2 tile) {
    ReplayEvent event;
    event.kind = kind;
    event.frameDelta = lastDelta;
    event.tick = tickCount;
    event.unitId = unitId;
    event.x = tile.x;
    event.y = tile.y;
    events.push_back(event);
}

void ReplayManager::addFlare(eng::Vec2 tile) {
    record(kFlare, 0, tile);
    writeToDebug();
}

void ReplayManager::addUnitDeploy(eng::Vec2 tile, Unit* unit) {
    // A missing unit is recorded with id 0.
    record(kUnitDeploy, unit ? unit->getId() : 0, tile);
    writeToDebug();
}

void ReplayManager::addHeal(eng::Vec2 tile) {
    record(kHeal, 0, tile);
    writeToDebug();
}

void ReplayManager::addFreeze(eng::Vec2 tile) {
    record(kFreeze, 0, tile);
    writeToDebug();
}

void ReplayManager::addFinish() {
    // The end has no place of its own; (0, 0) lies on the map, so the reader accepts the event.
    record(kFinish, 0, eng::Vec2(0, 0));
}

void ReplayManager::onTick(float stepSeconds) {
    ++tickCount;
    // In playback the ticks still count, but the step length stays as it was.
    if (!playing) lastDelta = stepSeconds;
}

// ---- Text --------------------------------------------------------------------------

std::string ReplayManager::eventText() const {
    std::string text;
    int base = 0;
    bool first = true;
    for (const ReplayEvent& e : events) {
        if (first) {
            // The first event fixes the shift for the whole list, which keeps the distances
            // between events. With events at ticks 500 and 560 the base is 380 and they are
            // written as 120 and 180; a first event at tick 90 gives base 0 and stays at 90.
            base = e.tick > kFirstTick ? e.tick - kFirstTick : 0;
            first = false;
        }
        const std::string t = std::to_string(e.tick - base);
        const std::string dt = floatText(e.frameDelta);
        text += ",{\"e\":\"" + std::to_string(e.kind) + "\",\"t\":\"" + t + "\"";
        if (e.kind != kUnused)
            text += ",\"u\":\"" + std::to_string(e.unitId) + "\",\"p\":\"" +
                    std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) +
                    "\"";
        text += ",\"dt\":\"" + dt + "\"}";
    }
    // Each entry was added with a leading comma, so the first one goes; an empty list has none and
    // gives "[]".
    if (!text.empty()) text.erase(0, 1);
    return "[" + text + "]";
}

std::string ReplayManager::dumpEvents() const {
    return base64_encode(eventText());
}

void ReplayManager::writeToDebug() const {
    HostInterface::writeToDebug(eventText());
}

// ---- Reading -------------------------------------------------------------------------

bool ReplayManager::addEventFromJson(const rapidjson::Value& object) {
    if (!object.IsObject()) return false;
    bool wrongType = false;
    const rapidjson::Value* e = stringMember(object, "e", wrongType);
    const rapidjson::Value* t = stringMember(object, "t", wrongType);
    const rapidjson::Value* dt = stringMember(object, "dt", wrongType);
    const rapidjson::Value* u = stringMember(object, "u", wrongType);
    const rapidjson::Value* p = stringMember(object, "p", wrongType);
    // The unit and the tile may be absent, as in entries of kind 3; they then read as id 0 and
    // tile (0, 0).
    if (wrongType || !e || !t || !dt) return false;

    ReplayEvent event;
    event.kind = leadingInt(view(*e));
    event.tick = leadingInt(view(*t));
    // The count starts at 0 and grows, so a negative tick would never come due and would block the
    // queue.
    if (event.tick < 0) return false;
    event.unitId = u ? leadingInt(view(*u)) : 0;
    event.frameDelta = leadingFloat(view(*dt));
    if (p) {
        const std::string_view tile = view(*p);
        const std::size_t comma = tile.find(',');
        if (comma == std::string_view::npos) return false;
        const int x = leadingInt(tile.substr(0, comma));
        const int y = leadingInt(tile.substr(comma + 1));
        // A tile off the map was never tapped in a raid; playing it would
        // put a soldier where none can stand.
        if (!onMap(x) || !onMap(y)) return false;
        event.x = static_cast<float>(x);
        event.y = static_cast<float>(y);
    }
    events.push_back(event);
    return true;
}

ReplayReadResult ReplayManager::readEvents(const rapidjson::Value& replayInfo) {
    // The text overload accepts nothing but an array, so the two overloads cannot call each other
    // endlessly.
    if (replayInfo.IsString()) return readEvents(view(replayInfo));
    ReplayReadResult result;
    if (!replayInfo.IsArray()) return result;
    result.isList = true;
    // A separate manager collects the events, so no live queue is touched.
    ReplayManager reader;
    for (const rapidjson::Value& entry : replayInfo.GetArray()) {
        // Past the cap an entry is counted as dropped without being looked at: 10805 sound entries
        // keep 10800 and report 5.
        if (reader.events.size() >= kMaxEvents || !reader.addEventFromJson(entry)) ++result.dropped;
    }
    result.events.assign(reader.events.begin(), reader.events.end());
    if (result.dropped > 0)
        eng::Log::warn(kTag, "replay record: " + std::to_string(result.dropped) + " entries dropped");
    return result;
}

ReplayReadResult ReplayManager::readEvents(std::string_view text) {
    rapidjson::Document document;
    if (!eng::parseJson(document, text) || !document.IsArray()) {
        eng::Log::warn(kTag, "replay record is not a JSON list; nothing to play");
        return ReplayReadResult{};
    }
    // The result holds copies, so it stays valid when the document goes.
    return readEvents(static_cast<const rapidjson::Value&>(document));
}

void ReplayManager::load(const ReplayReadResult& read) {
    events.assign(read.events.begin(), read.events.end());
    // Inputs recorded during playback are appended behind these, and this count keeps runEvent
    // from reaching them.
    loadedLeft_ = events.size();
    tickCount = 0;
}

void ReplayManager::runEvent() {
    // Events that share a tick are raised in one call, in list order.
    while (loadedLeft_ > 0 && !events.empty() && events.front().tick == tickCount) {
        // The event is copied and taken off the queue before it is raised, because its handler may
        // record new events into this same queue.
        const ReplayEvent event = events.front();
        events.pop_front();
        --loadedLeft_;
        const std::string* name = nullptr;
        switch (event.kind) {
            case kFlare:
                name = &EventManager::DeployFlare;
                break;
            case kUnitDeploy:
                name = &EventManager::DeployUnit;
                break;
            case kFinish:
                name = &EventManager::FinishAttack;
                break;
            case kHeal:
                name = &EventManager::DeployHeal;
                break;
            case kFreeze:
                name = &EventManager::DeployFreeze;
                break;
            // An unknown kind is still used up, so it does not hold back the events behind it.
            default:
                break;
        }
        if (name) EventManager::Raise(*name, new ReplayArg(event.unitId, event.x, event.y));
    }
}
