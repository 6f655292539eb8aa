#pragma once
// A running home with the battle scenes registered as the game's start-up
// registers them, one soldier able to fight, and a scripted server that
// answers the raid's and the visit's set-ups with a victim base of the
// test's choosing.

#include <gtest/gtest.h>

#include <string>

#include "base/Building.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "combat/ScoutScene.h"
#include "combat/VisitScene.h"
#include "combat/support/CombatWorld.h"
#include "core/InfoLayer.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "village/support/RunningHome.h"

namespace combattests {

// A victim base: an office, a turret and a road, the attacker's rifle, and
// four unit records: a fighter, a hire at level 0, a wounded-out soldier and
// a record that stands for no unit.
inline std::string victimReply(const std::string& structures = R"([
        {"type": "office", "id": 11, "level": 2, "loc_x": 20, "loc_y": 20},
        {"type": "turret", "id": 12, "level": 1, "loc_x": 10, "loc_y": 10},
        {"type": "road", "id": 13, "level": 1, "loc_x": 24, "loc_y": 20}])",
                               const std::string& clan = "Wolves") {
    return R"({"success": true,
        "victim": {"enemyId": 7, "name": "Rival", "clan": ")" +
           clan + R"(", "energy": 30, "respect_win1": 4, "respect_win2": 8,
                   "respect_win3": 12, "respect_lose": -6},
        "funds": {"funds": 800, "total_storage": 4000, "oil": 600, "total_oil_storage": 3000},
        "structures": {"structures": )" +
           structures + R"(},
        "levelAndRespect": {"respect": 20, "level": 50},
        "weapons": {"weapons": [{"type": "rifle", "id": 501, "level": 1}]},
        "units": {"units": [
            {"type": "male", "id": 41, "title": "Rocco", "level": 2, "age": 31, "health": 1.0,
             "shootingAccuracy": 1.0, "speed": 1.0, "weapons": [501], "currentHealth": 100},
            {"type": "male", "id": 43, "title": "Vito", "level": 0, "weapons": [], "currentHealth": 100},
            {"type": "female", "id": 45, "title": "Lia", "level": 1, "health": 1.0, "weapons": [], "currentHealth": 0},
            {"type": "stealing_suit_soldier", "id": 44, "level": 1, "currentHealth": 100}]}})";
}

class BattleScenes : public villagetests::RunningHome {
protected:
    static constexpr const char* kSetupAttack = "ns=UserManager&m=setupHomeForAttack";
    static constexpr const char* kSetupVisit = "ns=UserManager&m=setupHomeForVisit";

    void SetUp() override {
        RunningHome::SetUp();
        ASSERT_TRUE(UnitManager::setUnitsInfoText(kUnitsTable));
        ASSERT_TRUE(WeaponManager::setWeaponsInfoText(kWeaponsTable));
        ScoutScene::registerScene();
        answerSetups(victimReply());
        startWith(villagetests::homeRecord());
        armTheHome();
    }

    // Rules are tried in the order they were added, so these come before the
    // home's catch-all.
    void answerSetups(const std::string& reply) {
        using Answer = eng::HttpScriptedTransport::Answer;
        transport->whenBodyStartsWith(kSetupAttack, Answer::deliver(200, reply));
        transport->whenBodyStartsWith(kSetupVisit, Answer::deliver(200, reply));
    }

    // One soldier of level 2 at home, so the attack button acts.
    void armTheHome() {
        rapidjson::Document record;
        record.Parse(
            R"({"type": "male", "id": 31, "title": "Home", "level": 2, "health": 1.0, "shootingAccuracy": 1.0,
                        "speed": 1.0, "weapons": []})");
        Unit* soldier = UnitFactory::newUnit(home->sceneManager, record);
        ASSERT_NE(soldier, nullptr);
        UnitManager::units.push_back(soldier);
        home->ownUnits.emplace_back(soldier);
        soldier->release();
    }

    // The layer named "mainLayer" of the scene shown (or coming), of the kind.
    template <class Layer>
    static Layer* shown() {
        for (eng::Scene* scene : {SceneLoader::pendingScene(), SceneLoader::currentScene()}) {
            if (!scene) continue;
            if (auto* layer = dynamic_cast<Layer*>(scene->childByName("mainLayer"))) return layer;
            for (eng::Node* child : scene->children())
                if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
        }
        return nullptr;
    }

    // Taps the home's attack button and waits for the raid to load.
    ScoutScene* openRaid() {
        EXPECT_TRUE(eng::ui::tapWidget(home->attackButton));
        harness.stepUntil([] { return shown<ScoutScene>() && shown<ScoutScene>()->loaded; }, 10);
        ScoutScene* raid = shown<ScoutScene>();
        EXPECT_TRUE(raid && raid->loaded) << "the raid did not load";
        return raid && raid->loaded ? raid : nullptr;
    }

    // A new home is shown once the clouds opened on it.
    bool backHome() {
        return harness.stepUntil(
            [] { return !SceneLoader::isSwitching() && shown<VillageScene>() && !shown<ScoutScene>(); }, 10);
    }

    // The front-most window of the scene's popup layer, or none.
    static ModalLayer* topWindowOf(ForeignBaseLayer* layer) {
        ModalLayer* top = nullptr;
        for (eng::Node* child : layer->world->popupLayer->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child)) top = window;
        return top;
    }

    static eng::Vec2 screenPointOf(ForeignBaseLayer* layer, eng::Vec2 tile) {
        const eng::Vec2 iso = SceneHelper::twoDToIso(eng::Vec2((tile.x + 0.5f) * 42, (tile.y + 0.5f) * 42));
        return eng::Vec2(layer->positionX() + iso.x * layer->scale(),
                         layer->positionY() + iso.y * layer->scale());
    }
};

}  // namespace combattests
