// The replies of the army's requests, each through the handler the game
// gave its request: the hire (the soldier's id, name and stats), the unit
// upgrade, the weapon build (the weapon's id) and the weapon assignment.
// Any body is read defensively: a reply without "success" true is a
// consistency failure and changes nothing; the ids are taken only when they
// are whole numbers.
#include <rapidjson/document.h>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/FundManager.h"
#include "base/JobManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/SceneManager.h"
#include "engine/Json.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// The tables hold only what the three requests below look up: the level 1 buildings placed in the
// world, a "male" going from level 0 to 1 and from 1 to 2, and a "rifle" at level 1. Renaming a
// type here means renaming it in the registered kinds and in the records too.
constexpr const char* kStructures = R"({
  "office": {"maxLevel": 2, "upgrades": {"1": {"health": 400}, "2": {"health": 450}}},
  "gym": {"maxLevel": 2, "upgrades": {"1": {"health": 400}, "2": {"health": 450}}},
  "weaponry": {"maxLevel": 2, "upgrades": {"1": {"health": 400}, "2": {"health": 450}}}
})";
constexpr const char* kUnits = R"({"male": {"maxLevel": 3, "number_allowed": {"1": 5},
  "upgrades": {"0": {"health": 100}, "1": {"cost": 10, "time": 60, "office_level": 1, "health": 120,
  "shooting_accuracy": 50, "speed": 1}, "2": {"cost": 20, "time": 60, "office_level": 1, "health": 140}}}})";
constexpr const char* kWeapons = R"({"rifle": {"range": 8, "allowed_units": ["male"],
  "upgrades": {"1": {"cost": 30, "time": 60, "dps": 20, "shooting_speed": 2}}}})";

// Lists the building with StructureManager and also returns it, so the caller still has the
// creation reference to give up. The x position is the id times 7, which puts ids 1, 2 and 3 at 7,
// 14 and 21, each in its own place.
Building* place(SceneManager* world, const char* type, int id) {
    rapidjson::Document record;
    eng::parseJson(record, std::string("{\"type\": \"") + type + "\", \"id\": " + std::to_string(id) +
                               ", \"level\": 1, \"loc_x\": " + std::to_string(id * 7) + ", \"loc_y\": 5}");
    Building* building = BuildingFactory::newBuilding(world, record);
    StructureManager::buildings.push_back(building);
    return building;
}

// Hands the body to the callback of the oldest queued request.
void answer(const rapidjson::Document& body) {
    FUZZ_CHECK(!Comm::requestQueue.empty());
    // The request is copied before the pop because the pop destroys the queue's element. Popping
    // before the callback runs also means that a request queued by the callback cannot be mistaken
    // for this one.
    Comm::Request request = Comm::requestQueue.front();
    Comm::requestQueue.pop_front();
    // Each handler gets a deep copy with its own allocator, so whatever it does to the reply
    // cannot alter the body that later requests are answered with.
    rapidjson::Document copy;
    copy.CopyFrom(body, copy.GetAllocator());
    if (request.second) request.second(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document body;
    // A body that does not parse becomes JSON null, so the handlers still run and must treat it as
    // a failure.
    if (!eng::parseJson(body, fuzz::text(data, size))) body.SetNull();
    // IsObject comes first because HasMember may only be asked of an object. Only a literal true
    // counts: {"success": 1} is a failure here.
    const bool success = body.IsObject() && body.HasMember("success") && body["success"].IsTrue();
    {
        eng::testing::Harness harness;
        StructureManager::setStructuresInfoText(kStructures);
        UnitManager::setUnitsInfoText(kUnits);
        WeaponManager::setWeaponsInfoText(kWeapons);
        UnitFactory::registerKind("male", [](SceneManager* scene, const UnitRecord& r) {
            return new Unit(scene, r.id, r.type, r.title, r.level, r.tile);
        });
        WeaponFactory::registerKind("rifle", [](SceneManager* scene, const WeaponRecord& r) {
            return new Weapon(scene, r.id, r.type, r.dps, r.shootingSpeed, r.range);
        });
        int failures = 0;
        // The listener holds a reference to the local counter, so clearAll() has to run before
        // this block ends.
        EventManager::onConsistencyFailedListeners.push_back([&failures] { ++failures; });
        eng::RefPtr<eng::Layer> layers[4];
        for (auto& layer : layers) layer = eng::Layer::create();
        auto* world = new SceneManager(layers[0].get(), layers[1].get(), nullptr, layers[2].get(),
                                       layers[3].get(), nullptr);
        // The table's costs for the three steps are 10, 20 and 30, well below these amounts, so
        // funds do not stop a request from being made.
        FundManager::setupFunds(1000, 5000, 1000);
        {
            eng::RefPtr<Building> office(place(world, "office", 1));
            eng::RefPtr<Building> gym(place(world, "gym", 2));
            eng::RefPtr<Building> weaponry(place(world, "weaponry", 3));
            // The RefPtr took its own reference, so this gives up the one from creation and leaves
            // the RefPtr to end the building's life.
            office->release();
            gym->release();
            weaponry->release();

            rapidjson::Document record;
            eng::parseJson(record, R"({"type": "male", "id": -1, "level": 0, "weapons": []})");
            eng::RefPtr<Unit> recruit(UnitFactory::newUnit(world, record));
            recruit->release();
            // The call has to queue its request, since answer() insists on a non-empty queue and
            // takes the front one.
            FUZZ_CHECK(UnitManager::buildUnit(recruit.get(), office.get(), nullptr));
            answer(body);
            // Only the failing side is pinned down: without success the id stays -1. A successful
            // reply may still lack a usable id, so nothing is claimed about it.
            FUZZ_CHECK(success || recruit->getId() == -1);

            eng::parseJson(record, R"({"type": "male", "id": 9, "level": 1, "weapons": []})");
            eng::RefPtr<Unit> veteran(UnitFactory::newUnit(world, record));
            veteran->release();
            // This soldier did not come through a hire, so it is put on the list by hand before
            // its upgrade from level 1 to 2.
            UnitManager::units.push_back(veteran.get());
            FUZZ_CHECK(UnitManager::upgradeUnit(veteran.get()));
            answer(body);

            eng::parseJson(record, R"({"type": "rifle", "id": -1, "level": 0})");
            eng::RefPtr<Weapon> rifle(WeaponFactory::newWeapon(world, record));
            rifle->release();
            FUZZ_CHECK(WeaponManager::buildWeapon(rifle.get(), weaponry.get(), nullptr));
            answer(body);
            FUZZ_CHECK(success || rifle->getId() == -1);

            // One failure for each of the three answers; a handler that stayed silent or reported
            // twice would break the count.
            FUZZ_CHECK(success || failures == 3);
            // The managers are emptied while the RefPtrs still hold the objects, and the objects
            // go before the world they were built with.
            JobManager::reset();
            UnitManager::reset();
            WeaponManager::reset();
        }
        world->release();
        StructureManager::reset();
        FundManager::reset();
        UserManager::reset();
        EventManager::clearAll();
        Comm::reset();
        UnitFactory::resetKinds();
        WeaponFactory::resetKinds();
        BuildingFactory::resetKinds();
        eng::SpriteFrameCache::clear();
    }
    // Drained after the harness and layers are gone, so autoreleased objects do not pile up from
    // one input to the next.
    eng::AutoreleasePool::drain();
    return 0;
}
