#pragma once
// The home record: the reply of "ns=UserManager&m=setupHome", the one source
// of the player's state when the home starts. This file only reads it into
// plain records; VillageHome.cpp builds the world from them. Keeping the two
// apart lets the reader be fuzzed without a scene, and keeps the scene code
// about what the record does rather than how it is spelt.
//
// Reading never fails: a member that is missing reads as the JSON null value
// (0, "" or an empty list), a member of another JSON type reads the same and
// is logged, and a list entry that is not an object is logged and dropped.
// So a broken record still yields what it can.
//
// The building, unit and weapon records belong to their factories, which
// read them when the world is built: the reader keeps each as an intact copy
// of its JSON value, next to the few members it reads itself.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct HomeRecord {
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    struct Funds {
        int funds = 0;
        int totalStorage = 0;
        int totalFunds = 0;
        int oil = 0;
        int totalOilStorage = 0;
        int totalOil = 0;
        int gems = 0;
    };

    struct LevelAndRespect {
        int respect = 0;
        // The player's total experience points; the HUD derives the level.
        int level = 0;
        int fightsWin = 0;
    };

    // An attack row ("attacksLog") or a defend row ("defendsLog"): the other
    // side's respect is the defender's for an attack and the attacker's for
    // a defence; only defend rows carry "has_revenge".
    struct FightRow {
        bool unread = false;
        int logId = 0;
        int enemyId = 0;
        int stars = 0;
        std::string enemy;
        int destruction = 0;
        int fund = 0;
        int oil = 0;
        std::int64_t timestamp = 0;
        int otherRespect = 0;
        int respect = 0;
        std::string weapons;
        bool hasReplay = false;
        bool hasRevenge = false;
    };

    struct DuelRow {
        bool unread = false;
        int id = 0;
        int userId = 0;
        int gangId = 0;
        std::string userTitle;
        std::string gangTitle;
        int prize = 0;
        int level = 0;
        int respect = 0;
        std::int64_t finishDate = 0;
        int state = 0;
        bool pending = false;
    };

    struct MessageRow {
        bool unread = false;
        std::string type;
        // Read only when the type is "user"; empty and 0 otherwise, whatever
        // the record carries.
        std::string sender;
        int senderId = 0;
        std::string title;
        std::string msg;
        std::int64_t timestamp = 0;
        std::string link;
    };

    // A record of "structures", "weapons" or "units" as its factory reads it.
    struct ObjectEntry {
        rapidjson::Value record;
        int id = 0;
        std::string type;
        // Units only: the health now and the level (0 or less: off the map).
        float currentHealth = 0;
        int level = 0;
    };

    struct Healing {
        int hospitalId = 0;
        int remainingSeconds = 0;
        std::vector<int> queue;
    };

    struct JobEntry {
        int totalSeconds = 0;
        int remainingSeconds = 0;
        int parentStructure = 0;
        int structureId = 0;
        int unitId = 0;
        int weaponId = 0;
        int clientJid = 0;
        std::string op;
        rapidjson::Value params;
        // The server's job id, decimal text (a JSON integer is taken too).
        std::string id;
    };

    // Reads a parsed reply. `success` is false when the reply's "success" is
    // not the literal true; nothing else is read then.
    static HomeRecord read(const rapidjson::Value& reply);
    // Parses the text (eng::parseJson) and reads it; a text that is not JSON
    // reads as a refused record.
    static HomeRecord readText(const char* text, std::size_t size);

    HomeRecord();
    HomeRecord(HomeRecord&&) noexcept;
    HomeRecord& operator=(HomeRecord&&) noexcept;
    ~HomeRecord();

    // Holds every JSON value copied out of the reply; declared first so that
    // it goes last.
    std::unique_ptr<Allocator> allocator;

    bool success = false;
    Funds funds;
    std::vector<std::string> tips;
    LevelAndRespect levelAndRespect;
    std::vector<FightRow> attacks;
    std::vector<FightRow> defends;
    std::vector<DuelRow> duels;
    std::vector<MessageRow> messages;
    // The game tables as the record sends them: JSON text inside a string.
    // Empty when the member is missing or not a string.
    std::optional<std::string> structuresInfo;
    std::optional<std::string> unitsInfo;
    std::optional<std::string> weaponsInfo;
    std::vector<ObjectEntry> structures;
    std::int64_t lastSendTroopRequestTime = 0;
    std::vector<ObjectEntry> weapons;
    std::vector<ObjectEntry> units;
    // "hostpitalQueue"."healings" in the record: the server's spelling.
    std::vector<Healing> healings;
    std::vector<JobEntry> jobs;
    // "achievements"."achievements", for the achievements page to read.
    rapidjson::Value achievements;
};
