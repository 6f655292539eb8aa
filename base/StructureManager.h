#pragma once
// The buildings of the current scene, the building data table, and the rules
// for building and upgrading: one building job at a time, the level and
// office prerequisites, the oil price, and the requests that tell the server.
//
// A class of statics: the list belongs to the current scene (its readers fill
// it, its clean-up empties it); the table is filled once per run, from the
// home record or from the packaged "json/structures.j", and never replaced.
// Main thread only, except that the oil is tested and paid under
// OilManager::oilMutex and the job list is changed under JobManager::jobsMutex.

#include <rapidjson/document.h>

#include <string>
#include <vector>

class Building;

class StructureManager {
public:
    // The packaged fallback of the table, read with the engine's file access.
    static constexpr const char* kPackagedTableFile = "json/structures.j";

    // The table: one member per building type name. Null until first filled.
    static rapidjson::Document structuresInfo;
    // The buildings of the current scene in home-record order; a started
    // build is appended. Not owned.
    static std::vector<Building*> buildings;

    // ---- Table ---------------------------------------------------------
    // The table, read from the packaged file on first use when no home record
    // filled it. A packaged file that is missing or malformed is logged and
    // leaves an empty object, so every lookup still answers (with nulls).
    static rapidjson::Document& getStructuresInfo();
    // The member named by the type; a null value (logged) when the type is
    // unknown.
    static const rapidjson::Value& getStructureInfo(const std::string& type);
    // The home record's "structuresInfo" text. Taken only while the table is
    // still null (or holds the empty stand-in of an unreadable packaged
    // file); a text that is not a JSON object is logged and ignored. Returns
    // whether it was taken.
    static bool setStructuresInfoText(const std::string& jsonText);

    // Convenience readers for the kinds and pages. The level entry of
    // `upgrades` (member named by the level in decimal), or null.
    static const rapidjson::Value& getLevelInfo(const std::string& type, int level);
    // An int member of a level entry; 0 when the type, the level or the
    // member is missing or not a number (a missing member reads as 0).
    static int getLevelValue(const std::string& type, int level, const char* key);
    // A storage capacity ("fundStorage", "oilStorage", "weaponStorage") of a
    // level. A table from the server that lacks the level's entry or the
    // member must not leave the player with no storage: the packaged table's
    // value serves, and the fault is logged once per type, level and member.
    // 0 only when neither table has it.
    static int getCapacityValue(const std::string& type, int level, const char* key);
    // The type's "maxLevel"; 0 when missing.
    static int getMaxLevel(const std::string& type);

    // ---- Lookups ---------------------------------------------------------
    static Building* getBuildingById(int id);
    // A new list of the buildings of that type, in `buildings` order.
    static std::vector<Building*> getBuildingsByType(const std::string& type);
    // The first building of type "office", "gym" or "weaponry", or null.
    static Building* getOffice();
    static Building* getGym();
    static Building* getWeaponry();

    // ---- Rules -------------------------------------------------------------
    // True when no building job is counting down (unit, weapon and healing
    // jobs do not count, nor a job at or below 0 waiting for its completion
    // tick). Otherwise shows "just_can_build_upgrade_one_building" when asked.
    // The building argument is not used.
    static bool isUserAllowedToBuildStructure(Building* building, bool showMessage);
    // Checks and pays for a new building of level 0; true when it started.
    static bool buildStructure(Building* building);
    // Checks and pays for the next level; true when it started.
    static bool upgradeStructure(Building* building);
    // Start the job and send the request, with no check: the cost is paid.
    // Always true.
    static bool _buildStructureForce(Building* building, int cost);
    static bool _upgradeStructureForce(Building* building, int cost);

    // Takes a building out of `buildings` (every entry of it). A cancelled
    // build does it, so the shop's count of owned buildings stays true and no
    // released building is left in the list. Unknown buildings are ignored.
    static void forgetBuilding(Building* building);

    // A reply member that the server sends as a string holding an integer
    // ("jid", "structureid"). A JSON integer is taken as well; a missing
    // member, or one that is not a whole decimal number, gives false.
    static bool readIdMember(const rapidjson::Value& reply, const char* name, int& out);

    // ---- Life cycle ----------------------------------------------------------
    // Frees the table (the application's exit); a later lookup reads the
    // packaged file again.
    static void releaseStructuresInfo();
    // Scene clean-up: forgets the buildings (the table stays).
    static void cleanUp();
    // Back to the start of a run, table included. For tests.
    static void reset();

private:
    // The packaged file's table, read on the first fallback lookup; an empty
    // object when the file cannot be read.
    static const rapidjson::Document& packagedTable();
    // The packaged file could not give a table; a home record may still.
    static bool fallbackFailed_;
};
