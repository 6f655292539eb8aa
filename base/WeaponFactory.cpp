/*
 * Turns a JSON weapon record into an inited weapon object. newWeapon has readRecord join the
 * record's own type, id and level with the figures of the weapons table, then looks for a maker
 * registered under that type. Where no maker is found, or the maker returns nothing, a plain
 * Weapon takes its place. The makers sit in one registry shared by the whole process, so a kind
 * has to be registered before the first weapon of its type is made.
 */
#include "base/WeaponFactory.h"

#include <utility>

#include "base/KindLooks.h"
#include "base/UpgradeLookup.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "WeaponFactory";

const char* const kKnownTypes[] = {"pistol",  "rifle",   "uzi",    "stealing_suit",
                                   "bazooka", "shotgun", "grenade"};

float numberOf(const rapidjson::Value& value) {
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : 0.0f;
}

// A null value gives 0 without a word; a value that is there but is not an int, such as 2.5 or
// "2", gives 0 with a warning.
int wholeNumberOf(const rapidjson::Value& record, const char* key) {
    const rapidjson::Value& value = KindLooks::member(record, key);
    if (value.IsInt()) return value.GetInt();
    if (!value.IsNull())
        eng::Log::warn(kTag, std::string("weapon record: \"") + key + "\" is not an int; 0 taken");
    return 0;
}

}  // namespace

KindRegistry<WeaponFactory::KindMaker>& WeaponFactory::kinds() {
    // A function-local static is constructed on the first call, so a registration made from
    // another file's static initializer still finds the registry ready.
    static KindRegistry<KindMaker> registry;
    return registry;
}

void WeaponFactory::registerKind(const std::string& type, KindMaker maker) {
    kinds().add(type, std::move(maker));
}

void WeaponFactory::resetKinds() {
    kinds().clear();
}

bool WeaponFactory::isKnownType(const std::string& type) {
    for (const char* known : kKnownTypes)
        if (type == known) return true;
    return false;
}

WeaponRecord WeaponFactory::readRecord(const rapidjson::Value& record) {
    WeaponRecord read;
    const rapidjson::Value& type = KindLooks::member(record, "type");
    if (type.IsString())
        read.type.assign(type.GetString(), type.GetStringLength());
    else
        eng::Log::error(kTag, "weapon record without a text \"type\"");
    read.id = wholeNumberOf(record, "id");
    read.level = wholeNumberOf(record, "level");
    const rapidjson::Value& entry = WeaponManager::getWeaponInfo(read.type);
    const rapidjson::Value* stats = UpgradeLookup::levelEntry(&entry, read.level);
    // With no entry for the level, dps and shooting speed stay 0. The range is read from the
    // type's entry below, outside this test, because it does not depend on the level.
    if (stats) {
        read.dps = numberOf(KindLooks::member(*stats, "dps"));
        read.shootingSpeed = numberOf(KindLooks::member(*stats, "shooting_speed"));
    }
    read.range = numberOf(KindLooks::member(entry, "range"));
    return read;
}

Weapon* WeaponFactory::newWeapon(SceneManager* scene, const rapidjson::Value& record) {
    if (!record.IsObject())
        eng::Log::error(kTag, "weapon record is not a JSON object; an unknown weapon is made");
    WeaponRecord read = readRecord(record);

    Weapon* weapon = nullptr;
    if (const KindMaker* maker = kinds().find(read.type)) {
        weapon = (*maker)(scene, read);
        if (!weapon)
            eng::Log::error(kTag, "the \"" + read.type + "\" kind made no weapon; an unknown one stands in");
    } else if (isKnownType(read.type)) {
        eng::Log::error(kTag, "no kind registered for \"" + read.type + "\"; an unknown weapon stands in");
    } else {
        eng::Log::warn(kTag, "unknown weapon type \"" + read.type + "\"");
    }
    // Only the type is replaced: a type without a maker whose table entry says dps 12 becomes an
    // "unknown" weapon that still has dps 12.
    if (!weapon) weapon = new Weapon(scene, read.id, "unknown", read.dps, read.shootingSpeed, read.range);
    weapon->init();
    return weapon;
}
