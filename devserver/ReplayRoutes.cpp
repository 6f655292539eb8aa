/*
 * Serves prepared replay records for the sources in kSeededSources. Each source gets a route whose
 * handler reads the log id and asks seededReplay for the record; an empty text from there becomes
 * a logged refusal. A record is built from the source and id alone, so no state lock is taken.
 */
#include "devserver/ReplayRoutes.h"

#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
// Both the installed routes and the lookup in seededReplay run over this list, so a source added
// here gets both.
constexpr const char* kSeededSources[] = {"ChallengeManager"};

// One base per source, told apart by the victim's name; the record deploys
// the army's soldier early, throws a flare on the office and ends by time.
std::string seededRecord(const std::string& source, int logId) {
    // The deploy time grows with the id: 30 for log 1 and 40 for log 2, both ahead of the closing
    // event at 600.
    const std::string tick = std::to_string(20 + logId * 10);
    // The source is pasted into the JSON as it stands, so a listed name must not contain a quote
    // or backslash. Unit 8001 and weapon 9001 are referred to by id further down, so those ids
    // must change together.
    return R"({"success": true,
        "victim": {"enemyId": 900, "name": ")" +
           source + " " + std::to_string(logId) + R"(", "clan": "", "energy": 30,
                   "respect_win1": 4, "respect_win2": 8, "respect_win3": 12, "respect_lose": -6},
        "funds": {"funds": 500, "total_storage": 2000, "oil": 400, "total_oil_storage": 2000},
        "structures": {"structures": [
            {"type": "office", "id": 1, "level": 1, "loc_x": 20, "loc_y": 20},
            {"type": "turret", "id": 2, "level": 1, "loc_x": 12, "loc_y": 24},
            {"type": "bank", "id": 3, "level": 1, "loc_x": 28, "loc_y": 12},
            {"type": "road", "id": 4, "level": 1, "loc_x": 26, "loc_y": 20}]},
        "levelAndRespect": {"respect": 30, "level": 40},
        "weapons": {"weapons": [{"type": "rifle", "id": 9001, "level": 1}]},
        "units": {"units": [
            {"type": "male", "id": 8001, "title": "Seeded", "level": 1, "age": 30, "health": 1.0,
             "shootingAccuracy": 1.0, "speed": 1.0, "weapons": [9001], "currentHealth": 100}]},
        "replayInfo": [
            {"e": "2", "t": ")" +
           tick + R"(", "u": "8001", "p": "3,20", "dt": "0.0166667"},
            {"e": "1", "t": "600", "u": "0", "p": "21,21", "dt": "0.0166667"}]})";
}

}  // namespace

std::string seededReplay(const std::string& source, int logId) {
    if (logId != 1 && logId != 2) return "";
    for (const char* known : kSeededSources)
        if (source == known) return seededRecord(source, logId);
    return "";
}

std::string answerSeededReplay(const std::string& source, const DevRequest& request) {
    // A missing "logid" reads as -1, which has no record, and is refused like an unknown id.
    const std::string record = seededReplay(source, static_cast<int>(request.form.getInt("logid", -1)));
    if (record.empty()) {
        eng::Log::info(kTag, request.name() + " refused: unknown replay");
        return successReply(false);
    }
    return record;
}

void installReplayRoutes(DevServer& server) {
    for (const char* source : kSeededSources) {
        // The lambda keeps its own copy of the name, because the handler runs after this loop has
        // ended.
        const std::string name = source;
        server.route(source, "setupHomeForReplay",
                     requireEnvelope([name](const DevRequest& request, DevServer&) {
                         return answerSeededReplay(name, request);
                     }));
    }
}

}  // namespace devserver
