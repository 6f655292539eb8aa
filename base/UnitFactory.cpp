/*
 * Turns a JSON unit record into an inited Unit: readRecord parses the record and works out the
 * stats, a registered maker or the plain Unit fallback builds the object, and finish numbers and
 * inits it. Soldiers are armed between making and finishing. Robots take the same path through
 * newRobot, but without weapons or a fallback. The makers sit in one registry for the whole
 * process and have to be registered before a record of their type is built. Reading is lenient: a
 * missing or wrongly typed member becomes 0 or an empty string instead of stopping the build.
 */
#include "base/UnitFactory.h"

#include <cmath>
#include <utility>

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/HHelper.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "UnitFactory";
// The server lists it among the units, but it stands for no unit of its own.
constexpr const char* kStealingSuitSoldier = "stealing_suit_soldier";

// One shared null that lives for the whole run, so the lookups below can return a reference even
// when they find nothing.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

// Lookups can be nested without checks, because a null result is itself not an object and gives
// null again. A found value is a reference into the document and must not outlive it.
const rapidjson::Value& memberOf(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

double numberOf(const rapidjson::Value& value) {
    return value.IsNumber() ? value.GetDouble() : 0.0;
}

// Fractions are cut towards zero (3.7 gives 3) and values beyond the int range stop at its ends,
// since casting a double that does not fit is undefined.
int intOf(const rapidjson::Value& value) {
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNumber()) return 0;
    const double d = value.GetDouble();
    // NaN is the one value unequal to itself; it would pass both range tests below and reach the
    // cast.
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

// The flag decides only whether the lack is logged; the caller gets an empty string either way.
std::string stringOf(const rapidjson::Value& record, const char* key, bool required) {
    const rapidjson::Value& value = memberOf(record, key);
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (required) eng::Log::error(kTag, std::string("unit record without a text \"") + key + "\"");
    return std::string();
}

bool isSoldierType(const std::string& type) {
    return type == "male" || type == "female" || type == "car" || type == kStealingSuitSoldier;
}

}  // namespace

// Built on first use, so a registration made while other statics are still being set up finds a
// ready registry.
KindRegistry<UnitFactory::KindMaker>& UnitFactory::kinds() {
    static KindRegistry<KindMaker> registry;
    return registry;
}

void UnitFactory::registerKind(const std::string& type, KindMaker maker) {
    kinds().add(type, std::move(maker));
}

void UnitFactory::resetKinds() {
    kinds().clear();
}

bool UnitFactory::isKnownType(const std::string& type) {
    return type == "male" || type == "female" || type == "car" || type == "citizen" || type == "policeman" ||
           type == "journalist" || type == "journalist2";
}

bool UnitFactory::isRobotType(const std::string& type) {
    return type == "heal" || type == "freeze";
}

UnitRecord UnitFactory::readRecord(const rapidjson::Value& record) {
    UnitRecord read;
    read.type = stringOf(record, "type", true);
    read.id = intOf(memberOf(record, "id"));
    read.level = intOf(memberOf(record, "level"));
    read.tile = eng::Vec2(static_cast<float>(intOf(memberOf(record, "loc_x"))),
                          static_cast<float>(intOf(memberOf(record, "loc_y"))));
    // Other types stop here with an empty title, zero stats and no weapon ids.
    if (!isSoldierType(read.type)) return read;

    read.title = stringOf(record, "title", true);
    read.age = intOf(memberOf(record, "age"));
    const double health = numberOf(memberOf(record, "health"));
    const double accuracy = numberOf(memberOf(record, "shootingAccuracy"));
    const double walkSpeed = numberOf(memberOf(record, "speed"));
    if (read.type == "car" || read.type == kStealingSuitSoldier) {
        // The car's record holds its values, not factors (and the table has
        // no entry for a record that stands for no unit).
        read.health = static_cast<float>(std::trunc(health));
        // Cut, not rounded as in the branch below: 79.8 becomes 79.
        read.shootingAccuracy = static_cast<float>(std::trunc(accuracy));
        read.speed = static_cast<float>(walkSpeed);
    } else {
        const rapidjson::Value& entry = UnitManager::getUnitInfo(read.type);
        // The table keys its levels by text, so level 3 is looked up as "3". A level the table
        // lacks gives null stats, and each product below becomes 0.
        const std::string levelKey = std::to_string(read.level);
        const rapidjson::Value& stats = memberOf(memberOf(entry, "upgrades"), levelKey.c_str());
        // Products in double, then rounded the server's way: the client's
        // health must agree with the server's for the same record.
        read.health = static_cast<float>(
            HHelper::round(static_cast<float>(health * numberOf(memberOf(stats, "health")))));
        read.shootingAccuracy = static_cast<float>(
            HHelper::round(static_cast<float>(accuracy * numberOf(memberOf(stats, "shooting_accuracy")))));
        // Speed keeps its fraction: a factor of 1.5 at a table speed of 1.5 stays 2.25.
        read.speed = static_cast<float>(walkSpeed * numberOf(memberOf(stats, "speed")));
    }
    if (read.type != "car") {
        const rapidjson::Value& weapons = memberOf(record, "weapons");
        // Without an array the list stays empty, which later earns the soldier its own pistol. An
        // entry that is not a number becomes id 0 and is looked up like the rest.
        if (weapons.IsArray())
            for (const rapidjson::Value& weaponId : weapons.GetArray())
                read.weaponIds.push_back(intOf(weaponId));
    }
    return read;
}

Unit* UnitFactory::newUnit(SceneManager* scene, const rapidjson::Value& record) {
    // Logging is enough here: each lookup on a non-object gives null, so the type reads as empty
    // and the unknown branch below builds the unit.
    if (!record.IsObject()) eng::Log::error(kTag, "unit record is not a JSON object; a plain unit is made");
    UnitRecord read = readRecord(record);
    if (read.type == kStealingSuitSoldier) {
        eng::Log::warn(kTag, "a \"stealing_suit_soldier\" record makes no unit");
        return nullptr;
    }

    Unit* unit = nullptr;
    const KindMaker* maker = kinds().find(read.type);
    // Both tests are needed: a robot type may have a maker, yet it is not a known unit type and
    // gets a plain Unit here.
    if (isKnownType(read.type) && maker) {
        unit = (*maker)(scene, read);
        if (!unit) {
            eng::Log::error(kTag, "the \"" + eng::Log::outside(read.type) + "\" kind made no unit");
            return nullptr;
        }
    } else {
        if (isKnownType(read.type))
            eng::Log::error(kTag, "no kind registered for \"" + eng::Log::outside(read.type) + "\"; an unknown unit stands in");
        else
            eng::Log::warn(kTag, "unknown unit type \"" + eng::Log::outside(read.type) + "\"; a plain unit is made");
        // Id, level and tile survive in the fallback; the record's own type is replaced.
        unit = new Unit(scene, read.id, "unknown", "", read.level, read.tile);
    }
    // The made object is asked, not the record, so the plain fallback is judged by its own kind.
    // Arming comes before finish, so init runs with the weapons already set.
    if (unit->isSoldier() && read.type != "car") arm(scene, unit, read);
    if ((read.type == "male" || read.type == "female") && !(unit->GetTotalHealth() > 0))
        eng::Log::warn(kTag, "the units table gives a \"" + eng::Log::outside(read.type) + "\" of level " +
                                 std::to_string(read.level) + " no health; the soldier starts destroyed");
    return finish(unit);
}

// Nothing stands in for a robot that cannot be made: each failure is logged and gives null.
Unit* UnitFactory::newRobot(SceneManager* scene, const rapidjson::Value& record) {
    const UnitRecord read = readRecord(record);
    if (!isRobotType(read.type)) {
        eng::Log::error(kTag, "no robot of type \"" + eng::Log::outside(read.type) + "\"");
        return nullptr;
    }
    const KindMaker* maker = kinds().find(read.type);
    if (!maker) {
        eng::Log::error(kTag, "no kind registered for the \"" + eng::Log::outside(read.type) + "\" robot");
        return nullptr;
    }
    Unit* robot = (*maker)(scene, read);
    if (!robot) {
        eng::Log::error(kTag, "the \"" + eng::Log::outside(read.type) + "\" robot kind made no robot");
        return nullptr;
    }
    return finish(robot);
}

// Keeps the record's order: ids 5, 99, 7 become weapons 5 and 7 when the player lacks 99.
void UnitFactory::arm(SceneManager* scene, Unit* soldier, const UnitRecord& record) {
    std::vector<Weapon*> weapons;
    for (int id : record.weaponIds) {
        if (Weapon* weapon = WeaponManager::getWeaponById(id)) {
            weapons.push_back(weapon);
        } else {
            // Kept as none, the id would arm the soldier with nothing and
            // still stop it from getting its own pistol.
            eng::Log::warn(kTag, "soldier " + std::to_string(record.id) + " lists weapon " +
                                     std::to_string(id) + ", which the player does not have; skipped");
        }
    }
    if (!weapons.empty()) {
        soldier->setWeapons(weapons);
        return;
    }
    // Built in memory in the shape of a weapon record, so the own pistol goes through the same
    // factory as the others.
    rapidjson::Document pistol(rapidjson::kObjectType);
    pistol.AddMember("type", "pistol", pistol.GetAllocator());
    pistol.AddMember("id", -1, pistol.GetAllocator());
    pistol.AddMember("level", 1, pistol.GetAllocator());
    Weapon* own = WeaponFactory::newWeapon(scene, pistol);
    soldier->setWeapons({own});
    // The soldier's reference is the only one left: the pistol dies with it.
    own->release();
}

// Takes the next number only for a unit that was really made; a maker that fails uses none up. The
// serial is set before init runs.
Unit* UnitFactory::finish(Unit* unit) {
    unit->serial = UnitManager::index;
    ++UnitManager::index;
    unit->init();
    return unit;
}
