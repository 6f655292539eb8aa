/*
 * Turns a server's set-up reply into a plain record, then turns that record into live objects in a
 * world. The first step copies and type-checks values and touches no world; the second hands the
 * record's JSON values to the factories, so the reply must still be alive then. Building follows a
 * fixed order: buildings, roads and path map, citizens, bridges and, for a battle, weapons and
 * units. Each object kept for the scene gets a reference in a BuiltBase list before its creator's
 * reference is released. Random placement draws from BattleRandom, so the order and number of
 * placements affect later draws.
 */
#include "combat/VictimBase.h"

#include <cmath>

#include "base/Bridge.h"
#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UpgradeLookup.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "combat/IDefense.h"
#include "combat/ISoldier.h"
#include "core/SceneManager.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "victim";

// A missing member, or any member of a value that is no object, reads as null.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    return KindLooks::member(object, name);
}

// A number such as 2.5 or 3000000000 fails IsInt too, so it reads as 0 and is logged; a missing or
// null member gives 0 without a log line.
int intOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("base record: \"") + name + "\" is not an int; 0 taken");
    return 0;
}

std::string stringOf(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value& value = member(object, name);
    // The length is passed along so that a text with a zero character inside is not cut short
    // there.
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("base record: \"") + name + "\" is not a text; \"\" taken");
    return std::string();
}

// The objects of the list at object.outer.inner; other entries are logged
// and skipped.
std::vector<const rapidjson::Value*> recordsOf(const rapidjson::Value& object, const char* outer,
                                               const char* inner) {
    // The pointers refer to values inside the reply, so they are good only while its document
    // lives and its list is not changed.
    std::vector<const rapidjson::Value*> records;
    const rapidjson::Value& list = member(member(object, outer), inner);
    if (!list.IsArray()) {
        if (!list.IsNull())
            eng::Log::warn(kTag,
                           std::string("base record: \"") + outer + "\".\"" + inner + "\" is not a list");
        return records;
    }
    for (const rapidjson::Value& entry : list.GetArray()) {
        if (entry.IsObject())
            records.push_back(&entry);
        else
            eng::Log::warn(kTag, std::string("base record: an entry of \"") + inner + "\" is not an object");
    }
    return records;
}

// A building's number on the grid: the record's, or 0 for a value of
// another form (the factory reads it the same way). A number beyond the int
// range (the server's text is untrusted) is held to it, never converted
// straight, which would be undefined.
int tileOf(const rapidjson::Value& record, const char* name) {
    const rapidjson::Value& value = member(record, name);
    if (value.IsInt()) return value.GetInt();
    if (value.IsNumber()) return UpgradeLookup::clampedInt(value);
    return 0;
}

// StringRef keeps the pointer and copies nothing, so the type text must outlive the record; the
// callers pass literals. The row goes to loc_y and the column stays 0: row 5 gives a record for
// tile (0, 5).
rapidjson::Document generatedRecord(const char* type, int row) {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& a = record.GetAllocator();
    record.AddMember("type", rapidjson::StringRef(type), a);
    record.AddMember("id", 0, a);
    record.AddMember("level", 1, a);
    record.AddMember("loc_x", 0, a);
    record.AddMember("loc_y", row, a);
    return record;
}

}  // namespace

// Emptying a list releases one reference per entry; an object goes away here only if nobody else
// holds it. The count restarts as well, since build only adds to it.
void BuiltBase::clear() {
    soldiers.clear();
    weapons.clear();
    citizens.clear();
    buildings.clear();
    citizensNotPlaced = 0;
}

bool VictimBase::read(const rapidjson::Value& reply, VictimBaseRecord& out, std::string& why) {
    // Cleared first, because the unit and key lists below are appended to, and so that a refused
    // reply leaves an empty record instead of older values.
    out = VictimBaseRecord{};
    if (!reply.IsObject()) {
        why = "the reply is not an object";
        return false;
    }
    const rapidjson::Value& success = member(reply, "success");
    // Only a JSON true passes: a missing member, the number 1 or the text "true" counts as a
    // refusal.
    if (!success.IsBool() || !success.GetBool()) {
        why = "the server refused the set-up";
        return false;
    }
    // If a whole section is missing, it reads as null and so do its members, so its fields become
    // 0 or "" without a log line each.
    const rapidjson::Value& victim = member(reply, "victim");
    out.enemyId = intOf(victim, "enemyId");
    out.name = stringOf(victim, "name");
    out.clan = stringOf(victim, "clan");
    out.energy = intOf(victim, "energy");
    out.respectWin1 = intOf(victim, "respect_win1");
    out.respectWin2 = intOf(victim, "respect_win2");
    out.respectWin3 = intOf(victim, "respect_win3");
    out.respectLose = intOf(victim, "respect_lose");
    const rapidjson::Value& funds = member(reply, "funds");
    out.funds = intOf(funds, "funds");
    out.totalStorage = intOf(funds, "total_storage");
    out.oil = intOf(funds, "oil");
    out.totalOilStorage = intOf(funds, "total_oil_storage");
    const rapidjson::Value& levelAndRespect = member(reply, "levelAndRespect");
    out.respect = intOf(levelAndRespect, "respect");
    out.level = intOf(levelAndRespect, "level");
    out.structures = recordsOf(reply, "structures", "structures");
    // One key is made per structure record, whether or not a factory can later build it, so a
    // key's index matches that of its structure.
    for (const rapidjson::Value* s : out.structures)
        out.buildingKeys.push_back({intOf(*s, "id"), stringOf(*s, "type"), intOf(*s, "level"),
                                    tileOf(*s, "loc_x"), tileOf(*s, "loc_y")});
    out.weapons = recordsOf(reply, "weapons", "weapons");
    // The temporary list lives until the loop ends, and the entries keep only pointers into the
    // reply, which outlast it.
    for (const rapidjson::Value* u : recordsOf(reply, "units", "units"))
        out.units.push_back({u, intOf(*u, "level"), intOf(*u, "currentHealth")});
    return true;
}

bool VictimBase::freeTileFor(SceneManager* world, Unit* unit, eng::Vec2& tile) {
    // Each try takes two draws, x before y, and folds them onto the grid: a draw of 100 gives 100
    // % 42 = 16. The unit itself is not moved; the caller sets the location from the tile it gets.
    for (int i = 0; i < kMaxPlacementDraws; ++i) {
        const int x = BattleRandom::uniformInt(0, kDrawMax) % kGridTiles;
        const int y = BattleRandom::uniformInt(0, kDrawMax) % kGridTiles;
        const eng::Vec2 at(static_cast<float>(x), static_cast<float>(y));
        if (!world->doesCollide(unit, at)) {
            tile = at;
            return true;
        }
    }
    // The scan takes no draws and goes through x within a row first, so (1, 0) is tried before (0,
    // 1). If all 1764 tiles collide, tile keeps the value it came with.
    for (int y = 0; y < kGridTiles; ++y)
        for (int x = 0; x < kGridTiles; ++x) {
            const eng::Vec2 at(static_cast<float>(x), static_cast<float>(y));
            if (!world->doesCollide(unit, at)) {
                tile = at;
                return true;
            }
        }
    return false;
}

void VictimBase::build(SceneManager* world, const VictimBaseRecord& record, const Options& options,
                       BuiltBase& into) {
    if (!world) return;
    for (const rapidjson::Value* entry : record.structures) {
        Building* building = BuildingFactory::newBuilding(world, *entry);
        if (!building) continue;
        // The list must take its reference before the release below; the other way round, the
        // building could be destroyed while it is still in use.
        into.buildings.emplace_back(building);
        // The scene's list holds the creator's reference from here on.
        building->release();
        if (options.tutorial && building->type == "office") {
            // Total and current health are lowered together, so the office starts at full health
            // on a smaller scale: 1000 becomes 200 of 200.
            const float health = std::round(building->GetTotalHealth() / 5);
            building->SetTotalHealth(health);
            building->SetCurrentHealth(health);
        }
        StructureManager::buildings.push_back(building);
        building->SetTeamId(1);
        building->attach(true);
        world->buildings.push_back(building);
        // Another player's building never builds, collects or upgrades here;
        // in a raid the defenses must still turn and fight.
        building->underConstruction = !(options.battle && dynamic_cast<IDefense*>(building));
    }
    // Run once after the loop, when the whole set of buildings has been placed.
    world->updateRoads();
    world->findPathCreateMap();

    const rapidjson::Document citizenRecord = generatedRecord("citizen", 0);
    for (int i = 0; i < kCitizens; ++i) {
        Unit* citizen = UnitFactory::newUnit(world, citizenRecord);
        if (!citizen) continue;
        // Keeps the citizen alive past the release. When no tile is found, leaving this pass drops
        // the reference, and the citizen has not joined the world yet.
        eng::RefPtr<Unit> held(citizen);
        citizen->release();
        eng::Vec2 tile;
        if (!freeTileFor(world, citizen, tile)) {
            ++into.citizensNotPlaced;
            continue;
        }
        // The tile is set before joinWorld, so the citizen does not enter the world at the place
        // given in the shared record.
        citizen->setLocation(tile);
        citizen->SetTeamId(0);
        citizen->joinWorld();
        citizen->Stop();
        into.citizens.push_back(held);
    }
    if (into.citizensNotPlaced > 0)
        eng::Log::warn(kTag, std::to_string(into.citizensNotPlaced) + " citizens found no free tile");

    for (int row = 0; row < kGridTiles; ++row) {
        const rapidjson::Document bridgeRecord = generatedRecord("bridge", row);
        Building* bridge = BuildingFactory::newBuilding(world, bridgeRecord);
        // The cast gives null both for a failed creation and for a building of another type; only
        // in the second case is there a reference to release.
        auto* asBridge = dynamic_cast<Bridge*>(bridge);
        if (!asBridge) {
            if (bridge) bridge->release();
            continue;
        }
        // The world's list takes the creator's reference.
        world->bridges.push_back(asBridge);
        // Column 0 is barred to buildings; the bridges are what stands there.
        asBridge->attach(true);
    }

    // A visit ends here; the weapons and units of its record stay unused.
    if (!options.battle) return;
    for (const rapidjson::Value* entry : record.weapons) {
        Weapon* weapon = WeaponFactory::newWeapon(world, *entry);
        if (!weapon) continue;
        into.weapons.emplace_back(weapon);
        weapon->release();
        WeaponManager::weapons.push_back(weapon);
    }
    for (const VictimBaseRecord::UnitEntry& entry : record.units) {
        // A record that stands for no unit ("stealing_suit_soldier") gives
        // none, and is skipped before its location is read.
        Unit* unit = UnitFactory::newUnit(world, *entry.record);
        if (!unit) continue;
        eng::RefPtr<Unit> held(unit);
        unit->release();
        // Draws are taken only if the recorded place is occupied. A unit that finds no free tile
        // stays at its recorded place.
        if (world->doesCollide(unit, unit->getLocation())) {
            eng::Vec2 tile;
            if (freeTileFor(world, unit, tile)) unit->setLocation(tile);
        }
        // A health of 0 would destroy a unit that never stood on the map.
        if (entry.currentHealth > 0) unit->SetCurrentHealth(static_cast<float>(entry.currentHealth));
        // Such a unit is dropped when its held reference ends. The test comes after the placement,
        // so even a dropped unit may have taken draws; testing earlier would shift the draws that
        // follow.
        if (entry.level <= 0 || entry.currentHealth <= 0) continue;
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        if (!soldier) continue;
        UnitManager::units.push_back(unit);
        soldier->SetTeamId(2);
        soldier->fighting = true;
        into.soldiers.push_back(held);
    }
}
