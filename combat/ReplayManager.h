#pragma once
// The record of one attack: the attacker's inputs (deployments, the three
// spells, the end), each stamped with the battle tick it happened at. The
// battle itself is not recorded; a replay feeds the same inputs at the same
// ticks into the same fixed-step battle (FixedStep, BattleRandom) and gets
// the same fight.
//
// Text form, written by eventText (and uploaded base64url-encoded by
// dumpEvents): a JSON array of objects whose values are all strings,
//     [{"e":"2","t":"120","u":"57","p":"12,30","dt":"0.0166667"},...]
// "e" the kind, "t" the tick rebased so that the first event sits at tick
// 120 at the latest, "u" the unit id, "p" the tile, "dt" the step length.
//
// The server hands the text back as "replayInfo" of a replay's set-up. That
// text comes from outside, so its reader (readEvents) trusts nothing: every
// member must be a string, a tile off the 42 x 42 map drops its event, a
// negative tick drops its event and at most kMaxEvents are kept. Events are
// kept in the order given: one whose tick has already passed when it reaches
// the front holds back every event behind it, as the player always did.

#include <rapidjson/document.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Types.h"

class Unit;

struct ReplayEvent {
    // 1 flare, 2 unit deployment, 4 end of attack, 5 heal, 6 freeze; the
    // recorders never write 3, which the text writes without "u" and "p".
    int kind = 0;
    float frameDelta = 0;
    int tick = 0;
    int unitId = 0;
    float x = 0;
    float y = 0;

    bool operator==(const ReplayEvent& o) const {
        return kind == o.kind && frameDelta == o.frameDelta && tick == o.tick && unitId == o.unitId &&
               x == o.x && y == o.y;
    }
};

// What a reader of "replayInfo" kept and dropped.
struct ReplayReadResult {
    std::vector<ReplayEvent> events;
    // Entries dropped: not an object, a member of the wrong type, a tile off
    // the map, a negative tick, or past the cap.
    int dropped = 0;
    // False when the text as a whole was no list (nothing kept).
    bool isList = false;
};

class ReplayManager {
public:
    static constexpr int kFlare = 1;
    static constexpr int kUnitDeploy = 2;
    static constexpr int kUnused = 3;
    static constexpr int kFinish = 4;
    static constexpr int kHeal = 5;
    static constexpr int kFreeze = 6;
    // The first event is written at this tick at the latest.
    static constexpr int kFirstTick = 120;
    // More events than a three-minute raid at one input per tick.
    static constexpr std::size_t kMaxEvents = 180 * 60;
    static constexpr int kGridTiles = 42;

    // ---- Recording -------------------------------------------------------------
    void addFlare(eng::Vec2 tile);
    void addUnitDeploy(eng::Vec2 tile, Unit* unit);
    void addHeal(eng::Vec2 tile);
    void addFreeze(eng::Vec2 tile);
    void addFinish();
    // Appends one event as recorded now (the manager's tick and step).
    void record(int kind, int unitId, eng::Vec2 tile);

    // The battle's step: every tick, first thing, on both managers.
    void onTick(float stepSeconds);

    // ---- Text ------------------------------------------------------------------
    std::string eventText() const;
    // The event text in base64url with "." fill: "[]" gives "W10.".
    std::string dumpEvents() const;
    // Hands the plain text to the host's debug writer.
    void writeToDebug() const;

    // ---- Reading and playback -----------------------------------------------------
    // Reads one event object (members as strings); false, nothing appended,
    // when it is not sound (see the header comment).
    bool addEventFromJson(const rapidjson::Value& event);
    // A whole "replayInfo": a list, or a text holding one.
    static ReplayReadResult readEvents(const rapidjson::Value& replayInfo);
    static ReplayReadResult readEvents(std::string_view text);
    // Replaces the list with the events read, ready to play from tick 0.
    void load(const ReplayReadResult& read);
    // Raises the events due at the current tick (DeployFlare, DeployUnit,
    // FinishAttack, DeployHeal, DeployFreeze; other kinds silently).
    // Events recorded during playback are never run.
    void runEvent();

    // ---- State -----------------------------------------------------------------
    std::deque<ReplayEvent> events;
    int tickCount = 0;
    float lastDelta = 0;
    bool playing = false;

private:
    // Events still to play: only those that came from load.
    std::size_t loadedLeft_ = 0;
};
