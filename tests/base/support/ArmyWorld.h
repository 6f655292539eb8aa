/*
 * Lets a test drive hires and weapon builds from the first call to the finished job with no server
 * behind them. Soldiers and weapons are made from JSON records through the factories, whose kinds
 * are registered in SetUp before any record is read. A started job queues a request, which a test
 * reads with sent() and replies to with answer(), while runJobs() moves the time on. Refusals and
 * offers land in the fixture's lists through event listeners. The managers' lists hold plain
 * pointers, so the fixture keeps the references that hold the objects alive until TearDown.
 */
#pragma once
// The building world with an army's tables: a units table ("male", "female")
// and a weapons table ("pistol", "rifle", "uzi"), an office, a gym and a
// weaponry on the map, the requests the game queued and a way to answer
// them, the toasts and buy-missing-money offers it showed, and the device
// notifications that reached the desktop host.

#include <memory>
#include <string>
#include <vector>

#include "BuildingWorld.h"
#include "base/Unit.h"
#include "base/Weapon.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace armytests {

// The figures differ between types and levels, so a value read from the wrong entry shows up in a
// test. Hiring a male costs the 100 of level "1".
inline const char* unitsTable() {
    return R"({
      "male": {"maxLevel": 3, "number_allowed": {"1": 1, "2": 2, "3": 2},
               "upgrades": {"1": {"cost": 100, "time": 60, "office_level": 1, "health": 100,
                                  "shooting_accuracy": 50, "speed": 1},
                            "2": {"cost": 300, "time": 120, "office_level": 2, "health": 120,
                                  "shooting_accuracy": 55, "speed": 1},
                            "3": {"cost": 600, "time": 240, "office_level": 3, "health": 140,
                                  "shooting_accuracy": 60, "speed": 1}}},
      "female": {"maxLevel": 2, "number_allowed": {"1": 0, "2": 1, "3": 1},
               "upgrades": {"1": {"cost": 150, "time": 90, "office_level": 4, "health": 90,
                                  "shooting_accuracy": 60, "speed": 1.5},
                            "2": {"cost": 350, "time": 150, "office_level": 2, "health": 100,
                                  "shooting_accuracy": 65, "speed": 1.5}}}
    })";
}

// Only the pistol has an entry "0", so the other types show 0 damage and speed while being built.
// The laser has no such figures at all, and its required level of 501 lies above the 500 up to
// which a type is offered.
inline const char* weaponsTable() {
    return R"({
      "pistol": {"title_en": "Pistol", "title_fa": "Pistol fa", "range": 5, "energy": 1,
                 "allowed_units": ["male", "female"], "number_allowed": {"0": 5, "1": 5, "2": 5},
                 "upgrades": {"0": {"dps": 8, "shooting_speed": 1},
                              "1": {"cost": 50, "time": 30, "dps": 10, "shooting_speed": 1,
                                    "weaponry_level_required": 0}}},
      "rifle": {"title_en": "Rifle", "title_fa": "Rifle fa", "range": 8, "energy": 2, "desc_en": "Long",
                "allowed_units": ["male"], "number_allowed": {"0": 0, "1": 2, "2": 3},
                "upgrades": {"1": {"cost": 300, "time": 120, "dps": 20, "shooting_speed": 2,
                                   "weaponry_level_required": 1}}},
      "uzi": {"title_en": "Uzi", "title_fa": "Uzi fa", "range": 4, "energy": 2,
              "allowed_units": ["female"], "number_allowed": {"0": 0, "1": 1, "2": 2},
              "upgrades": {"1": {"cost": 400, "time": 100, "dps": 25, "shooting_speed": 0.5,
                                 "weaponry_level_required": 2}}},
      "laser": {"title_en": "Laser", "title_fa": "Laser fa", "range": 4, "energy": 2,
                "allowed_units": ["male"], "number_allowed": {"1": 1},
                "upgrades": {"1": {"cost": 1, "time": 1, "weaponry_level_required": 501}}}
    })";
}

// The soldier kinds live in a higher folder; this stands in for them with
// what the lower folder asks of a soldier: its weapons and its stats.
class TestSoldier : public Unit {
public:
    // The record's health becomes the strength. The speed is assigned in the body because it is a
    // member of Unit, which this class's initialiser list cannot set.
    TestSoldier(SceneManager* scene, const UnitRecord& record)
        : Unit(scene, record.id, record.type, record.title, record.level, record.tile),
          strength(record.health),
          accuracy(record.shootingAccuracy) {
        speed = record.speed;
    }
    bool isSoldier() const override { return true; }
    // The first weapon in the list counts as the one in hand; a soldier without weapons gives
    // null.
    Weapon* getWeapon() override { return carried.empty() ? nullptr : carried.front().get(); }
    // Replaces what was carried instead of adding to it, and keeps the order given, which decides
    // what getWeapon() returns. An empty list disarms the soldier.
    void setWeapons(const std::vector<Weapon*>& list) override {
        carried.clear();
        for (Weapon* weapon : list) carried.emplace_back(weapon);
    }
    // Overwrites both figures at once, without regard to the ones the record brought.
    void setSoldierStats(float health, float shootingAccuracy) override {
        strength = health;
        accuracy = shootingAccuracy;
    }
    float soldierStrength() override { return strength; }
    float soldierAccuracy() override { return accuracy; }

    // Holds references, so a carried weapon lives on even when the managers and the fixture have
    // let go of it.
    std::vector<eng::RefPtr<Weapon>> carried;
    float strength;
    float accuracy;
};

class ArmyWorld : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        // The base comes first because the placed buildings and the records below rely on the
        // world it prepares.
        BuildingWorld::SetUp();
        desktop = std::make_shared<host::DesktopHost>();
        // The bridge is global to the process. The one it replaces is remembered so that TearDown
        // can put it back.
        previousHost = host::setActiveBridge(desktop);
        for (const char* type : {"male", "female"})
            UnitFactory::registerKind(type, [](SceneManager* scene, const UnitRecord& record) -> Unit* {
                // Both soldier types share this one class; the record's type is what tells them
                // apart.
                return new TestSoldier(scene, record);
            });
        for (const char* type : {"pistol", "rifle", "uzi", "laser"})
            WeaponFactory::registerKind(type, [](SceneManager* scene, const WeaponRecord& record) {
                // The plain Weapon is enough here. Registering it keeps the record's type, which
                // would otherwise become "unknown" and fail the lookups in the weapons table.
                return new Weapon(scene, record.id, record.type, record.dps, record.shootingSpeed,
                                  record.range);
            });
        ASSERT_TRUE(UnitManager::setUnitsInfoText(unitsTable()));
        // A weapons table that is already loaded is not replaced, so one left by an earlier test
        // would stop the set-up here.
        ASSERT_TRUE(WeaponManager::setWeaponsInfoText(weaponsTable()));
        // The last argument is the building's id: the weaponry's 8 comes back as structureId=8 in
        // the build request.
        office = placed("office", 3, eng::Vec2(20, 20), 5);
        gym = placed("gym", 2, eng::Vec2(5, 5), 6);
        weaponry = placed("weaponry", 1, eng::Vec2(30, 5), 8);
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        EventManager::onBuyMissingMoneyListeners.push_back(
            [this](int missing, const EventManager::RetryCallback& retry) {
                // The offers pile up in order, but only the newest retry is kept, so lastRetry()
                // repeats the latest refused purchase.
                offers.push_back(missing);
                lastRetry = retry;
            });
    }

    void TearDown() override {
        // The kept objects and the retry, with whatever it captured, are let go while the world
        // they were made in still exists.
        units.clear();
        weapons.clear();
        lastRetry = nullptr;
        BuildingWorld::TearDown();
        // Comes last, so the base's own clean-up still runs against this test's desktop host.
        host::setActiveBridge(previousHost);
    }

    // A soldier of the player's list, as the home record gives it.
    Unit* soldier(const std::string& type, int id, int level = 1) {
        // The stats in the record are all 1, far from the table's values such as health 100, so a
        // test can tell which of the two a soldier shows.
        rapidjson::Document record;
        const std::string text = "{\"type\": \"" + type + "\", \"id\": " + std::to_string(id) +
                                 ", \"level\": " + std::to_string(level) +
                                 ", \"loc_x\": 10, \"loc_y\": 10, \"health\": 1, \"shootingAccuracy\": 1,"
                                 " \"speed\": 1, \"weapons\": []}";
        record.Parse(text.c_str());
        Unit* unit = UnitFactory::newUnit(world, record);
        // The fixture takes its reference before the creator's is released; only then does the
        // plain pointer go into the manager's list.
        units.emplace_back(unit);
        unit->release();
        UnitManager::units.push_back(unit);
        return unit;
    }

    // A new soldier as the hire page makes it.
    Unit* recruit(const std::string& type) {
        // Id -1 and level 0 stand for a soldier not hired yet. Unlike soldier(), this does not add
        // the unit to UnitManager::units.
        rapidjson::Document record;
        const std::string text = "{\"type\": \"" + type +
                                 "\", \"id\": -1, \"level\": 0, \"title\": \"My Name\", \"loc_x\": 10,"
                                 " \"loc_y\": 10, \"age\": 0, \"health\": 1, \"shootingAccuracy\": 1,"
                                 " \"speed\": 1, \"weapons\": []}";
        record.Parse(text.c_str());
        Unit* unit = UnitFactory::newUnit(world, record);
        units.emplace_back(unit);
        unit->release();
        return unit;
    }

    // An owned weapon has level 1 and stands in the manager's list. With owned false it has level
    // 0 and is left out, which is the state buildWeapon() starts from: weapon("rifle", -1, false).
    Weapon* weapon(const std::string& type, int id, bool owned = true) {
        rapidjson::Document record;
        const std::string text = "{\"type\": \"" + type + "\", \"id\": " + std::to_string(id) +
                                 ", \"level\": " + (owned ? "1" : "0") + ", \"loc_x\": 10, \"loc_y\": 10}";
        record.Parse(text.c_str());
        Weapon* made = WeaponFactory::newWeapon(world, record);
        weapons.emplace_back(made);
        made->release();
        if (owned) WeaponManager::weapons.push_back(made);
        return made;
    }

    // Gives the texts oldest first and leaves the queue as it is, so a request stays there until
    // answer() takes it.
    static std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const Comm::Request& request : Comm::requestQueue) texts.push_back(request.first);
        return texts;
    }

    // Answers the oldest queued request with the reply text.
    static void answer(const char* replyText) {
        // Inside a helper, a failed ASSERT ends only the helper; the test is marked as failed but
        // goes on.
        ASSERT_FALSE(Comm::requestQueue.empty());
        // Copied and removed before its callback runs, since the callback may itself queue a
        // request and the next answer() must not meet this one again.
        Comm::Request request = Comm::requestQueue.front();
        Comm::requestQueue.pop_front();
        rapidjson::Document reply;
        reply.Parse(replyText);
        // A request may have no callback. The reply lives only for the length of this call, so a
        // callback must not keep the pointer.
        if (request.second) request.second(&reply);
    }

    // Writes a notification as its text and two numbers joined by "|", in the order shown. An
    // argument of another type would make std::get throw.
    std::vector<std::string> notificationsShown() const {
        std::vector<std::string> shown;
        for (const auto& call : desktop->calls())
            if (call.call.method == "showLocalNotification")
                shown.push_back(std::get<std::string>(call.call.args[0]) + "|" +
                                std::to_string(std::get<int>(call.call.args[1])) + "|" +
                                std::to_string(std::get<int>(call.call.args[2])));
        return shown;
    }

    static void runJobs(float seconds) {
        // Runs in steps of a tenth of a second, as a game loop would, instead of one big jump.
        // Adding 0.5 rounds to the nearest step: 120.2 seconds gives 1202 ticks even if the
        // product falls just short of 1202.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) JobManager::tick(0.1f);
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    Building* office = nullptr;
    Building* gym = nullptr;
    Building* weaponry = nullptr;
    // These references keep the objects alive behind the plain pointers in UnitManager::units and
    // WeaponManager::weapons.
    std::vector<eng::RefPtr<Unit>> units;
    std::vector<eng::RefPtr<Weapon>> weapons;
    std::vector<std::string> toasts;
    std::vector<int> offers;
    EventManager::RetryCallback lastRetry;
    int consistencyFailures = 0;
};

}  // namespace armytests
