/*
 * Gives the building tests a JSON rule table, a SceneManager over four layers and two ways to get
 * a building. SetUp loads the table and adds the button frames, so a test can go straight to
 * making buildings. A type and level go through make, which writes a home record, has
 * BuildingFactory build from it and stores the result in kept. The placed helper calls make, then
 * lists the building and attaches it. TearDown empties kept while the world and its layers are
 * still alive.
 */
#pragma once
// A small world for the building tests: a director, the scene's layers and
// its SceneManager, a building data table of our own, and sprite frames for
// the pictures the buildings ask for. Every static the buildings touch is
// reset before and after each test, so the tests do not lean on each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/BuildingLinks.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"

namespace buildingtests {

// Levels 0..5 of every type the tests build, with what the rules read.
inline std::string dataTable() {
    // Writes the rows 0 to maxLevel inclusive, so a maxLevel of 5 gives six rows. Level 3 costs
    // 3001, takes 180, gives 30 experience, needs office level 2 and has 550 health; levels 0 and
    // 1 need office level 0. The extra text follows the health value inside every row, so it has
    // to begin with a comma.
    auto levels = [](int maxLevel, const std::string& extra) {
        std::string text = "\"maxLevel\": " + std::to_string(maxLevel) + ", \"upgrades\": {";
        for (int l = 0; l <= maxLevel; ++l) {
            if (l) text += ",";
            text += "\"" + std::to_string(l) + "\": {\"cost\": " + std::to_string(l * 1000 + 1) +
                    ", \"time\": " + std::to_string(l * 60) + ", \"experience\": " + std::to_string(l * 10) +
                    ", \"office_level\": " + std::to_string(l > 1 ? l - 1 : 0) +
                    ", \"health\": " + std::to_string(400 + 50 * l) + extra + "}";
        }
        return text + "}";
    };
    // The top text stands once, before maxLevel, so it has to end with a comma, while extra is
    // repeated in the level rows.
    auto type = [&](const std::string& name, int maxLevel, const std::string& extra = "",
                    const std::string& top = "") {
        return "\"" + name + "\": {\"title_en\": \"" + name + " en\", \"title_fa\": \"" + name + " fa\", " +
               top + levels(maxLevel, extra) + "}";
    };
    // The defenses pass their range as top text, one value for the type, and their dps as extra,
    // so it can be read from any level row.
    std::vector<std::string> types = {
        type("office", 5, ", \"fundStorage\": 1000"),
        type("bank", 5, ", \"fundStorage\": 5000"),
        type("oil_storage", 5, ", \"oilStorage\": 3000"),
        type("weapon_storage", 5, ", \"weaponStorage\": 10"),
        type("hospital", 5),
        type("gym", 5),
        type("weaponry", 12),
        type("cafe", 5, ", \"capacity\": 20"),
        type("gasstation", 5, ", \"moneyRate\": 0.5, \"moneyLimit\": 600"),
        type("circus", 5, ", \"moneyRate\": 1, \"moneyLimit\": 900"),
        type("hotel", 5, ", \"moneyRate\": 1, \"moneyLimit\": 900"),
        type("restaurant", 5, ", \"moneyRate\": 1, \"moneyLimit\": 900"),
        type("oil_pump", 5, ", \"moneyRate\": 0.2, \"moneyLimit\": 300"),
        type("road", 1),
        type("bridge", 1),
        type("home", 1),
        type("fountain", 2),
        type("monument_ww2", 1),
        type("tree1", 1),
        type("tree2", 1),
        type("turret", 5, ", \"dps\": 30", "\"range\": 9, "),
        type("watch_tower", 5, ", \"dps\": 20", "\"range\": 11, "),
        type("rocketLauncher", 5, ", \"dps\": 50", "\"range\": 10, "),
        type("canon", 5, ", \"dps\": 40", "\"range\": 8, "),
        type("electro", 5, ", \"dps\": 40", "\"range\": 6, "),
        type("dynamite", 3, ", \"dps\": 300", "\"range\": 2, "),
        type("barrel", 3, ", \"dps\": 200", "\"range\": 3, "),
        type("unknown", 1),
    };
    std::string text = "{";
    // The comma goes before an entry, except at index 0, because JSON allows none after the last
    // one.
    for (std::size_t i = 0; i < types.size(); ++i) text += (i ? "," : "") + types[i];
    return text + "}";
}

// A sheet frame of that size (no texture: nothing is drawn).
inline void addFrame(const std::string& name, float width = 200, float height = 150) {
    // The rectangle starts at the sheet's origin and has the same width and height as the frame's
    // size.
    eng::SpriteFrameCache::add(eng::SpriteFrame::create(
        name, "test_sheet.png", nullptr, eng::Rect(0, 0, width, height), false, eng::Size(width, height)));
}

class BuildingWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before anything is loaded, because it empties the sprite frame cache that the end
        // of this method fills.
        resetStatics();
        ASSERT_TRUE(StructureManager::setStructuresInfoText(dataTable()));
        // Loops over the addresses of the member pointers, so the fields themselves are filled.
        // The retain is paired with the release in TearDown.
        for (eng::Layer** layer : {&loading, &worldLayer, &menu, &popup}) {
            *layer = eng::Layer::create();
            (*layer)->retain();
        }
        // The third and sixth arguments stay null, so tests here must not count on those two. The
        // fixture owns the reference from new and gives it up in TearDown.
        world = new SceneManager(loading, worldLayer, nullptr, menu, popup, nullptr);
        for (const char* button :
             {"info.png", "info_pressed.png", "upgrade.png", "upgrade_pressed.png", "cancel.png",
              "cancel_pressed.png", "btn_gem.png", "btn_gem_pressed.png", "hire.png", "hire_pressed.png",
              "build_weapon.png", "build_weapon_pressed.png", "manage_units.png", "heal.png",
              "heal_pressed.png", "accept.png", "accept_pressed.png"})
            addFrame(button, 100, 100);
    }

    void TearDown() override {
        // The order matters: the buildings go first, then the jobs, then the world, and last the
        // layers that the world was built on.
        kept.clear();
        JobManager::reset();
        if (world) world->release();
        for (eng::Layer* layer : {loading, worldLayer, menu, popup}) layer->release();
        resetStatics();
    }

    static void resetStatics() {
        EventManager::clearAll();
        JobManager::reset();
        StructureManager::reset();
        OilManager::reset();
        FundManager::reset();
        GemManager::reset();
        BuildingLinks::reset();
        UnitManager::reset();
        WeaponManager::reset();
        BuildingFactory::resetKinds();
        UnitFactory::resetKinds();
        WeaponFactory::resetKinds();
        UserManager::reset();
        Comm::reset();
        eng::SpriteFrameCache::clear();
    }

    // A building made by the factory from a record; the test keeps it.
    Building* make(const std::string& type, int level, eng::Vec2 tile = eng::Vec2(10, 12), int id = 7,
                   const std::string& extra = "") {
        // With the defaults, make("bank", 2) writes type bank, id 7, level 2, loc_x 10 and loc_y
        // 12. The cast drops fractions, so a tile of 10.9 becomes 10. The extra text lands before
        // the closing brace and has to begin with a comma.
        const std::string text = "{\"type\": \"" + type + "\", \"id\": " + std::to_string(id) +
                                 ", \"level\": " + std::to_string(level) +
                                 ", \"loc_x\": " + std::to_string(static_cast<int>(tile.x)) +
                                 ", \"loc_y\": " + std::to_string(static_cast<int>(tile.y)) + extra + "}";
        rapidjson::Document record;
        record.Parse(text.c_str());
        Building* b = BuildingFactory::newBuilding(world, record);
        // The handle in kept takes its own reference before the factory's is released; the other
        // order could destroy the building at once. The caller gets a borrowed pointer that needs
        // no release.
        kept.emplace_back(b);
        b->release();
        return b;
    }

    // Made, put on the grid and listed, as the home record reader does.
    Building* placed(const std::string& type, int level, eng::Vec2 tile, int id = 7) {
        Building* b = make(type, level, tile, id);
        // Both lists are filled before attach, so whatever attach runs already finds the building
        // in them. Several buildings placed with the default id would all carry 7.
        world->buildings.push_back(b);
        StructureManager::buildings.push_back(b);
        b->attach(true);
        return b;
    }

    // Looks at direct children of the world layer; a sprite nested deeper is not counted, and
    // children that are not sprites are passed over.
    int countInWorld(const std::string& pictureName) const {
        int n = 0;
        for (eng::Node* child : worldLayer->children()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->pictureName() == pictureName) ++n;
        }
        return n;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both can rely on it.
    eng::testing::Harness harness;
    eng::Layer *loading = nullptr, *worldLayer = nullptr, *menu = nullptr, *popup = nullptr;
    SceneManager* world = nullptr;
    std::vector<eng::RefPtr<Building>> kept;
};

}  // namespace buildingtests
