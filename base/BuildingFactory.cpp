/*
 * Makes a building from a JSON record in three steps: read the fields with defaults, choose a
 * maker by type, and init the result. The fixed table is asked first and the registered kinds
 * second, so a registration cannot replace a type that the table holds. Whatever neither of them
 * can make becomes a plain "unknown" building. The registry is shared by the whole program, so a
 * kind has to be registered before the first record that needs it is read.
 */
#include "base/BuildingFactory.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "base/Bank.h"
#include "base/Bridge.h"
#include "base/Building.h"
#include "base/Cafe.h"
#include "base/Circus.h"
#include "base/GasStation.h"
#include "base/Gym.h"
#include "base/Hospital.h"
#include "base/Hotel.h"
#include "base/Office.h"
#include "base/OilPump.h"
#include "base/OilStorage.h"
#include "base/Restaurant.h"
#include "base/Road.h"
#include "base/WeaponStorage.h"
#include "base/Weaponry.h"
#include "engine/Log.h"

namespace {
constexpr const char* kTag = "BuildingFactory";

using Record = BuildingRecord;

// The record must be a JSON object, which newBuilding checks before it calls this. Only a number
// stored as an integer that fits an int is accepted: 3.5, "3" and 5000000000 are logged and read
// as 0.
int readInt(const rapidjson::Value& record, const char* key, const std::string& type) {
    const auto member = record.FindMember(key);
    if (member != record.MemberEnd() && member->value.IsInt()) return member->value.GetInt();
    eng::Log::warn(kTag,
                   std::string("a \"") + type + "\" record has no whole number \"" + key + "\"; 0 is used");
    return 0;
}

using Maker = BuildingFactory::KindMaker;

template <class Kind>
Maker plain() {
    return [](SceneManager* scene, const Record& r) -> Building* {
        return new Kind(scene, r.id, r.level, r.tile);
    };
}

// Like plain, but the kind's constructor also takes the seconds since the last collection.
template <class Kind>
Maker business() {
    return [](SceneManager* scene, const Record& r) -> Building* {
        return new Kind(scene, r.id, r.level, r.tile, r.secondsSinceCollection);
    };
}

// The lambda keeps the bare pointer, so type must outlive the maker; the callers here pass string
// literals. The building gets this type and not the one in the record, which is how "unknown"
// replaces an unusable name.
Maker building(const char* type) {
    return [type](SceneManager* scene, const Record& r) -> Building* {
        return new Building(scene, r.id, r.level, type, r.tile);
    };
}

// Type name -> class. A lookup table, so the order carries no meaning.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> table = {
        {"office", plain<Office>()},
        {"bank", plain<Bank>()},
        {"oil_storage", plain<OilStorage>()},
        {"weapon_storage", plain<WeaponStorage>()},
        {"hospital", plain<Hospital>()},
        {"gym", plain<Gym>()},
        {"weaponry", plain<Weaponry>()},
        {"cafe", plain<Cafe>()},
        {"gasstation", business<GasStation>()},
        {"circus", business<Circus>()},
        {"hotel", business<Hotel>()},
        {"restaurant", business<Restaurant>()},
        {"oil_pump", business<OilPump>()},
        {"road", plain<Road>()},
        {"bridge", plain<Bridge>()},
        {"home", building("home")},
        {"fountain", building("fountain")},
        {"monument_ww2", building("monument_ww2")},
        {"tree1", building("tree1")},
        {"tree2", building("tree2")},
    };
    return table;
}

// The defenses: built only through the makers their folder registers.
const char* const kDefenseTypes[] = {"canon",       "rocketLauncher", "electro", "turret",
                                     "watch_tower", "dynamite",       "barrel"};

// Has to name the same types as the business rows of the table. A type missing here would be built
// with 0 seconds whatever its record says.
bool isSmallBusiness(const std::string& type) {
    return type == "gasstation" || type == "circus" || type == "hotel" || type == "restaurant" ||
           type == "oil_pump";
}
}  // namespace

Building* BuildingFactory::newBuilding(SceneManager* scene, const rapidjson::Value& record) {
    Record r;
    // Such a record keeps the defaults, an empty type and zeros, and goes on through the lookup
    // below to end as "unknown" at tile (0, 0).
    if (!record.IsObject()) {
        eng::Log::warn(kTag, "a building record that is not an object makes an \"unknown\" building");
    } else {
        const auto type = record.FindMember("type");
        if (type != record.MemberEnd() && type->value.IsString()) {
            r.type = type->value.GetString();
        } else {
            eng::Log::warn(kTag, "a building record has no text \"type\"");
        }
        // The type is read before the numbers because readInt names it in its warnings.
        r.id = readInt(record, "id", r.type);
        r.level = readInt(record, "level", r.type);
        r.tile = eng::Vec2(static_cast<float>(readInt(record, "loc_x", r.type)),
                           static_cast<float>(readInt(record, "loc_y", r.type)));
        // Other types are not asked for this member, since its absence would log a warning for
        // each of them.
        if (isSmallBusiness(r.type))
            r.secondsSinceCollection = readInt(record, "last_fund_release_date_diff", r.type);
    }

    Building* made = nullptr;
    const auto& table = makers();
    if (const auto maker = table.find(r.type); maker != table.end()) {
        made = maker->second(scene, r);
    } else if (const KindMaker* kind = kinds().find(r.type)) {
        // A registered maker may return null. The result is then logged and replaced below like a
        // type without a maker.
        made = (*kind)(scene, r);
        if (!made)
            eng::Log::error(kTag, "the \"" + r.type + "\" kind made no building; \"unknown\" stands in");
    } else if (isDefenseType(r.type)) {
        // Only a defense type is reported here; other names without a maker become "unknown" with
        // no log entry from this chain.
        eng::Log::error(kTag, "no kind registered for \"" + r.type + "\"; an \"unknown\" building stands in");
    }
    if (!made) made = building("unknown")(scene, r);
    // Runs once the constructor has finished, so virtual calls made inside it reach the overrides
    // of the kind.
    made->init();
    return made;
}

KindRegistry<BuildingFactory::KindMaker>& BuildingFactory::kinds() {
    // Created on first use, so code that registers during static initialisation finds it ready in
    // whatever order the files start.
    static KindRegistry<KindMaker> registry;
    return registry;
}

void BuildingFactory::registerKind(const std::string& type, KindMaker maker) {
    kinds().add(type, std::move(maker));
}

// The fixed table is not touched, so the types in it can still be built afterwards.
void BuildingFactory::resetKinds() {
    kinds().clear();
}

bool BuildingFactory::isDefenseType(const std::string& type) {
    for (const char* defense : kDefenseTypes)
        if (type == defense) return true;
    return false;
}
