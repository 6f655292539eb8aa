#include "base/UnitFactory.h"

#include <cmath>
#include <set>
#include <utility>

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "core/HHelper.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "UnitFactory";
// Townsfolk are sturdier than their start health: a stray shot leaves them
// standing at half.
constexpr float kTownsfolkTotalHealth = 200;
constexpr float kCarHealth = 5000;

const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

const rapidjson::Value& memberOf(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

double numberOf(const rapidjson::Value& value) {
    return value.IsNumber() ? value.GetDouble() : 0.0;
}

int intOf(const rapidjson::Value& value) {
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNumber()) return 0;
    const double d = value.GetDouble();
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

std::string stringOf(const rapidjson::Value& record, const char* key, bool required) {
    const rapidjson::Value& value = memberOf(record, key);
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (required) eng::Log::error(kTag, std::string("unit record without a text \"") + key + "\"");
    return std::string();
}

bool isSoldierType(const std::string& type) {
    return type == "male" || type == "female" || type == "car" || type == "stealing_suit_soldier";
}

bool isKnownType(const std::string& type) {
    return isSoldierType(type) || type == "citizen" || type == "policeman" || type == "journalist" ||
           type == "journalist2";
}

}  // namespace

std::map<std::string, UnitFactory::KindMaker>& UnitFactory::makers() {
    static std::map<std::string, KindMaker> registered;
    return registered;
}

void UnitFactory::registerKind(const std::string& type, KindMaker maker) {
    makers()[type] = std::move(maker);
}

void UnitFactory::unregisterKind(const std::string& type) {
    makers().erase(type);
}

UnitRecord UnitFactory::readRecord(const rapidjson::Value& record) {
    UnitRecord read;
    read.type = stringOf(record, "type", true);
    read.id = intOf(memberOf(record, "id"));
    read.level = intOf(memberOf(record, "level"));
    read.tile = eng::Vec2(static_cast<float>(intOf(memberOf(record, "loc_x"))),
                          static_cast<float>(intOf(memberOf(record, "loc_y"))));
    if (!isSoldierType(read.type)) return read;

    read.title = stringOf(record, "title", true);
    read.age = intOf(memberOf(record, "age"));
    const double health = numberOf(memberOf(record, "health"));
    const double accuracy = numberOf(memberOf(record, "shootingAccuracy"));
    const double walkSpeed = numberOf(memberOf(record, "speed"));
    if (read.type == "car") {
        // The car's record holds its values, not factors.
        read.health = static_cast<float>(std::trunc(health));
        read.shootingAccuracy = static_cast<float>(std::trunc(accuracy));
        read.speed = static_cast<float>(walkSpeed);
    } else {
        const rapidjson::Value& entry = UnitManager::getUnitInfo(read.type);
        const std::string levelKey = std::to_string(read.level);
        const rapidjson::Value& stats = memberOf(memberOf(entry, "upgrades"), levelKey.c_str());
        // Products in double, then rounded the server's way: the client's
        // health must agree with the server's for the same record.
        read.health = static_cast<float>(
            HHelper::round(static_cast<float>(health * numberOf(memberOf(stats, "health")))));
        read.shootingAccuracy = static_cast<float>(
            HHelper::round(static_cast<float>(accuracy * numberOf(memberOf(stats, "shooting_accuracy")))));
        read.speed = static_cast<float>(walkSpeed * numberOf(memberOf(stats, "speed")));
    }
    if (read.type != "car") {
        const rapidjson::Value& weapons = memberOf(record, "weapons");
        if (weapons.IsArray())
            for (const rapidjson::Value& weaponId : weapons.GetArray())
                read.weaponIds.push_back(intOf(weaponId));
    }
    return read;
}

Unit* UnitFactory::newUnit(SceneManager* scene, const rapidjson::Value& record) {
    if (!record.IsObject()) eng::Log::error(kTag, "unit record is not a JSON object; a plain unit is made");
    UnitRecord read = readRecord(record);

    const auto maker = makers().find(read.type);
    Unit* unit = nullptr;
    if (maker != makers().end()) {
        unit = maker->second(scene, read);
        if (!unit) {
            eng::Log::error(kTag, "the \"" + read.type + "\" kind made no unit");
            return nullptr;
        }
    } else if (read.type == "stealing_suit_soldier") {
        // The record stands for no unit of its own.
        eng::Log::warn(kTag, "a \"stealing_suit_soldier\" record makes no unit");
        return nullptr;
    } else {
        if (!isKnownType(read.type)) {
            eng::Log::warn(kTag, "unknown unit type \"" + read.type + "\"; a plain unit is made");
            read.type = "unknown";
        } else {
            static std::set<std::string> reported;
            if (reported.insert(read.type).second)
                eng::Log::warn(kTag, "no kind registered for \"" + read.type + "\"; a plain unit stands in");
        }
        unit = new Unit(scene, read.id, read.type, read.title, read.level, read.tile);
        if (read.type == "male" || read.type == "female") {
            unit->SetTotalHealth(read.health);
            unit->SetCurrentHealth(read.health);
        }
        if (isSoldierType(read.type)) unit->speed = read.speed;
    }

    if (read.type == "citizen" || read.type == "policeman") {
        unit->SetTotalHealth(kTownsfolkTotalHealth);
    } else if (read.type == "car") {
        unit->SetTotalHealth(kCarHealth);
        unit->SetCurrentHealth(kCarHealth);
    }
    if ((read.type == "male" || read.type == "female") && !(read.health > 0))
        eng::Log::warn(kTag, "the units table gives a \"" + read.type + "\" of level " +
                                 std::to_string(read.level) + " no health; the soldier starts destroyed");

    unit->serial = UnitManager::index;
    ++UnitManager::index;
    unit->init();
    return unit;
}
