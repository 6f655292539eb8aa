// Cost of loading a home: parsing the home record, reading it into plain
// records and building the world from them (buildings placed and activated,
// roads, the path map, thirty townsfolk, soldiers with their weapons,
// healing queues and running jobs). The base is a full late-game one: every
// building type the packaged table allows at its top office level, up to its
// allowed number as far as the 40 x 40 buildable tiles hold them with a row
// of road under every shelf of buildings (217 of 232), 60 soldiers with their
// weapons, a healing queue and a running job of every kind; the smaller
// runs take the first quarter, half and three quarters of its buildings, so
// the complexity fit shows how the load grows with them.
//
// Each iteration builds the world in a fresh home scene; the scene's set-up
// and tear-down are not timed. The game tables are parsed once per process
// (the first record), as in the game.
//
// Measured on a release build with
//   valgrind --tool=callgrind --toggle-collect='VillageScene::readHomeRecord*' \
//       bench_HomeLoadBench --benchmark_filter='BM_HomeLoad/100$'
// 15.1 M instructions for the full base (217 buildings), 7.9 M for a quarter
// of it (54): about 33,000 a building on top of a fixed 6 M for the 90 units
// and their weapons. Before the placement batch, the program table's
// amortised sweep, the hashed frame cache and the shared walking loops, 80
// buildings alone took 31.8 M (each placement re-ran the road pictures and
// the activation over every building). Wall time on the shared build machine
// (load 20-40): 3.9 ms for the full base, 1.9 ms for a quarter, linear within
// the fit's 5-20 %.

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/StructureManager.h"
#include "combat/CombatKinds.h"
#include "core/SceneLoader.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "village/GameStatics.h"
#include "village/VillageScene.h"

namespace {

using Allocator = rapidjson::Document::AllocatorType;

constexpr int kGrid = 42;
constexpr int kSoldiers = 60;

struct Placed {
    std::string type;
    int level = 1;
    int x = 0;
    int y = 0;
};

// A fresh home scene with its world, not shown (nothing here draws).
VillageScene* makeHome() {
    eng::Scene* scene = eng::Scene::create();
    VillageScene::scene = scene;
    auto* home = eng::makeObject<VillageScene>();
    home->unschedule(VillageScene::kStartKey);
    scene->addChild(home);
    scene->retain();
    home->initHome();
    return home;
}

void dropHome(VillageScene* home) {
    home->cleanUp();
    eng::Scene* scene = VillageScene::scene.get();
    if (scene) scene->release();
    eng::Director::instance().step(1.0 / 60.0);
}

int topOfficeLevel(const rapidjson::Value& table) {
    const auto office = table.FindMember("office");
    return office != table.MemberEnd() && office->value["maxLevel"].IsInt()
               ? office->value["maxLevel"].GetInt()
               : 1;
}

int allowed(const rapidjson::Value& entry, int officeLevel) {
    if (!entry.HasMember("number_allowed")) return 0;
    const rapidjson::Value& counts = entry["number_allowed"];
    const std::string key = std::to_string(officeLevel);
    return counts.HasMember(key.c_str()) && counts[key.c_str()].IsInt() ? counts[key.c_str()].GetInt() : 0;
}

// Every allowed building, laid out in shelves from the bottom of the map with
// a road under each shelf, so that the buildings touch roads.
std::vector<Placed> lateGameBase(SceneManager* world) {
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    const int officeLevel = topOfficeLevel(table);
    struct Wanted {
        std::string type;
        int level;
        int w;
        int h;
    };
    std::vector<Wanted> wanted;
    int roads = 0;
    for (const auto& entry : table.GetObject()) {
        const std::string type = entry.name.GetString();
        const int count = allowed(entry.value, officeLevel);
        if (type == "road") {
            roads = count;
            continue;
        }
        const int level = entry.value["maxLevel"].IsInt() ? entry.value["maxLevel"].GetInt() : 1;
        rapidjson::Document record(rapidjson::kObjectType);
        record.AddMember("type", rapidjson::Value(type.c_str(), record.GetAllocator()),
                         record.GetAllocator());
        record.AddMember("level", level, record.GetAllocator());
        record.AddMember("id", 0, record.GetAllocator());
        record.AddMember("loc_x", 0, record.GetAllocator());
        record.AddMember("loc_y", 0, record.GetAllocator());
        record.AddMember("last_fund_release_date_diff", 0, record.GetAllocator());
        Building* probe = BuildingFactory::newBuilding(world, record);
        const eng::Vec2 size = probe->getSize();
        probe->release();
        for (int i = 0; i < count; ++i)
            wanted.push_back(
                {type, level, std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y))});
    }
    // Tallest first, so the shelves waste little.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return a.h > b.h; });

    // Roads are 2 x 2, like every piece of road.
    constexpr int kRoad = 2;
    std::vector<Placed> base;
    int shelfY = 1;
    std::size_t next = 0;
    while (next < wanted.size() && shelfY < kGrid - 1 - kRoad) {
        for (int x = 1; x + kRoad <= kGrid - 1 && roads > 0; x += kRoad, --roads)
            base.push_back({"road", 1, x, shelfY});
        const int top = shelfY + kRoad;
        int x = 1;
        int shelfHeight = 0;
        while (next < wanted.size()) {
            const Wanted& w = wanted[next];
            if (top + w.h > kGrid - 1) break;
            if (x + w.w > kGrid - 1) break;
            base.push_back({w.type, w.level, x, top});
            x += w.w;
            shelfHeight = std::max(shelfHeight, w.h);
            ++next;
        }
        if (shelfHeight == 0) break;
        shelfY = top + shelfHeight;
    }
    // The office first, as the server lists it: every account starts with it.
    std::stable_partition(base.begin(), base.end(), [](const Placed& p) { return p.type == "office"; });
    return base;
}

rapidjson::Value buildingRecord(const Placed& p, int id, Allocator& a) {
    rapidjson::Value record(rapidjson::kObjectType);
    record.AddMember("id", id, a);
    record.AddMember("type", rapidjson::Value(p.type.c_str(), a), a);
    record.AddMember("level", p.level, a);
    record.AddMember("loc_x", p.x, a);
    record.AddMember("loc_y", p.y, a);
    // Small businesses carry the seconds since their last collection.
    record.AddMember("last_fund_release_date_diff", 600, a);
    return record;
}

rapidjson::Value listObject(const char* inner, rapidjson::Value list, Allocator& a) {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember(rapidjson::StringRef(inner), list, a);
    return object;
}

int firstIdOf(const std::vector<Placed>& base, const std::string& type) {
    for (std::size_t i = 0; i < base.size(); ++i)
        if (base[i].type == type) return static_cast<int>(i) + 1;
    return 0;
}

rapidjson::Value job(int structureId, int unitId, int weaponId, int parent, const char* op, int jid,
                     Allocator& a) {
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("total_seconds", 3600, a);
    entry.AddMember("remaining_seconds", 1800, a);
    entry.AddMember("parent_structure", parent, a);
    entry.AddMember("structure_id", structureId, a);
    entry.AddMember("unit_id", unitId, a);
    entry.AddMember("weapon_id", weaponId, a);
    entry.AddMember("client_jid", jid, a);
    entry.AddMember("op", rapidjson::StringRef(op), a);
    entry.AddMember("params", rapidjson::Value(rapidjson::kObjectType), a);
    entry.AddMember("id", rapidjson::Value(std::to_string(1000 + jid).c_str(), a), a);
    return entry;
}

// The home record of the first `count` buildings of the base.
std::string homeRecordText(const std::vector<Placed>& base, std::size_t count) {
    rapidjson::Document record(rapidjson::kObjectType);
    Allocator& a = record.GetAllocator();
    record.AddMember("success", true, a);
    rapidjson::Value funds(rapidjson::kObjectType);
    for (const char* name :
         {"funds", "total_storage", "total_funds", "oil", "total_oil_storage", "total_oil"})
        funds.AddMember(rapidjson::StringRef(name), 500000, a);
    funds.AddMember("gems", 900, a);
    record.AddMember("funds", funds, a);
    record.AddMember("tips", rapidjson::Value(rapidjson::kArrayType), a);
    rapidjson::Value level(rapidjson::kObjectType);
    level.AddMember("respect", 2400, a);
    level.AddMember("level", 90000, a);
    level.AddMember("fights_win", 310, a);
    record.AddMember("levelAndRespect", level, a);
    for (const char* log : {"attacksLog", "defendsLog", "messages"})
        record.AddMember(rapidjson::StringRef(log),
                         listObject("log", rapidjson::Value(rapidjson::kArrayType), a), a);
    record.AddMember("duels", listObject("duels", rapidjson::Value(rapidjson::kArrayType), a), a);

    rapidjson::Value structures(rapidjson::kArrayType);
    for (std::size_t i = 0; i < count; ++i)
        structures.PushBack(buildingRecord(base[i], static_cast<int>(i) + 1, a), a);
    record.AddMember("structures", listObject("structures", std::move(structures), a), a);
    record.AddMember("lastSendTroopRequestTime", 1700000000, a);

    rapidjson::Value weapons(rapidjson::kArrayType);
    rapidjson::Value units(rapidjson::kArrayType);
    for (int i = 0; i < kSoldiers; ++i) {
        rapidjson::Value weapon(rapidjson::kObjectType);
        weapon.AddMember("id", 5000 + i, a);
        weapon.AddMember("type",
                         rapidjson::StringRef(i % 3 == 0   ? "rifle"
                                              : i % 3 == 1 ? "uzi"
                                                           : "shotgun"),
                         a);
        weapon.AddMember("level", 1 + i % 5, a);
        weapons.PushBack(weapon, a);

        rapidjson::Value unit(rapidjson::kObjectType);
        unit.AddMember("id", 3000 + i, a);
        unit.AddMember("type", rapidjson::StringRef(i % 2 == 0 ? "male" : "female"), a);
        unit.AddMember("title", rapidjson::Value(("soldier " + std::to_string(i)).c_str(), a), a);
        unit.AddMember("level", 1 + i % 8, a);
        unit.AddMember("age", 20 + i % 30, a);
        unit.AddMember("health", 1.0, a);
        unit.AddMember("shootingAccuracy", 1.0, a);
        unit.AddMember("speed", 1.0, a);
        unit.AddMember("currentHealth", 50 + i, a);
        rapidjson::Value carried(rapidjson::kArrayType);
        carried.PushBack(5000 + i, a);
        unit.AddMember("weapons", carried, a);
        units.PushBack(unit, a);
    }
    record.AddMember("weapons", listObject("weapons", std::move(weapons), a), a);
    record.AddMember("units", listObject("units", std::move(units), a), a);

    const auto within = [count](int id) { return id > 0 && static_cast<std::size_t>(id) <= count ? id : 0; };
    const int hospital = within(firstIdOf(base, "hospital"));
    const int gym = within(firstIdOf(base, "gym"));
    const int weaponry = within(firstIdOf(base, "weaponry"));
    const int bank = within(firstIdOf(base, "bank"));
    rapidjson::Value healings(rapidjson::kArrayType);
    if (hospital) {
        rapidjson::Value healing(rapidjson::kObjectType);
        healing.AddMember("id", hospital, a);
        healing.AddMember("remainingSeconds", 50, a);
        rapidjson::Value queue(rapidjson::kArrayType);
        for (int i = 0; i < 3; ++i) queue.PushBack(3000 + i, a);
        healing.AddMember("queue", queue, a);
        healings.PushBack(healing, a);
    }
    // The record's own spelling.
    record.AddMember("hostpitalQueue", listObject("healings", std::move(healings), a), a);
    rapidjson::Value jobs(rapidjson::kArrayType);
    if (bank) jobs.PushBack(job(bank, 0, 0, 0, "StructureManager::upgradeStatic", 1, a), a);
    if (gym) {
        jobs.PushBack(job(0, 3010, 0, gym, "UnitManager::buildUnitFinalize", 2, a), a);
        jobs.PushBack(job(0, 3011, 0, gym, "UnitManager::upgradeStatic", 3, a), a);
    }
    if (weaponry) jobs.PushBack(job(0, 0, 5020, weaponry, "WeaponManager::buildWeaponFinalize", 4, a), a);
    record.AddMember("activeJobs", listObject("jobs", std::move(jobs), a), a);
    rapidjson::Value achievements(rapidjson::kObjectType);
    achievements.AddMember("achievements", rapidjson::Value(rapidjson::kObjectType), a);
    record.AddMember("achievements", achievements, a);

    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    record.Accept(writer);
    return text.GetString();
}

void BM_HomeLoad(benchmark::State& state) {
    eng::testing::Harness harness;
    resetGameStatics();
    // The kinds the game registers at start-up.
    CombatKinds::registerAll();
    eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
    eng::Clock::setManual(1'700'000'000);
    eng::Random::useSeededSequences(7);
    for (const VillageScene::Sheet& sheet : VillageScene::spriteSheets())
        eng::SpriteFrameCache::addFrameList(sheet.frameList);

    VillageScene* probe = makeHome();
    const std::vector<Placed> base = lateGameBase(probe->sceneManager);
    dropHome(probe);
    const std::size_t count = base.size() * static_cast<std::size_t>(state.range(0)) / 100;
    const std::string text = homeRecordText(base, count);

    std::size_t buildings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VillageScene* home = makeHome();
        state.ResumeTiming();
        rapidjson::Document record;
        record.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        home->readHomeRecord(&record);
        state.PauseTiming();
        buildings = StructureManager::buildings.size();
        dropHome(home);
        state.ResumeTiming();
    }
    state.SetComplexityN(static_cast<benchmark::IterationCount>(count));
    state.counters["buildings"] = static_cast<double>(buildings);
    state.counters["record_bytes"] = static_cast<double>(text.size());
    resetGameStatics();
    eng::SpriteFrameCache::clear();
    eng::TextureCache::clear();
}

BENCHMARK(BM_HomeLoad)
    ->Arg(25)
    ->Arg(50)
    ->Arg(75)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
