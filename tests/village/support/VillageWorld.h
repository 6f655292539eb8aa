#pragma once
// A home scene on a fresh engine for the scene's own tests: a director with a
// scene loader already showing the home, a manual clock tied to the frame
// steps, seeded random sources, a scripted server link, settings and
// protected storage in a scratch folder, and every static the home touches
// reset before and after each test.
//
// The home layer is a RecordingVillage: the sign-up and log-in are recorded
// instead of sent, so a test walks the loading steps itself, and the sprite
// sheets are not loaded (that needs the texture loader thread; the thread
// tests do it for real).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "combat/CombatKinds.h"
#include "core/Comm.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/InputDispatcher.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ScratchFolder.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "village/GameStatics.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace villagetests {

// The home with its sign-in recorded rather than sent.
class RecordingVillage : public VillageScene {
public:
    void signup() override { signIns.push_back("signup"); }
    void login(const std::string& username, const std::string& password) override {
        signIns.push_back("login " + username + " " + password);
    }

    std::vector<std::string> signIns;
};

class VillageWorld : public ::testing::Test {
protected:
    static constexpr double kStartSeconds = 1'700'000'000;

    void SetUp() override {
        resetStatics();
        // What the game's start-up registers before the first home.
        CombatKinds::registerAll();
        eng::FileUtils::setWritableDir(folder.path());
        eng::Settings::shared().reloadDefault();
        eng::SecureStore::setActive(std::make_unique<eng::MemorySecureStore>());
        eng::Clock::setManual(kStartSeconds);
        eng::Clock::tieToSteps(true);
        eng::Random::useSeededSequences(7);
        transport = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport);
        eng::HttpClient::shared().setTimeoutCap(0);
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
        exitCodes.clear();
        eng::Director::instance().setExitHook([this](int code) { exitCodes.push_back(code); });
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
    }

    void TearDown() override {
        SceneLoader::releaseInstance();
        eng::HttpClient::shared().setTransport(nullptr);
        eng::MainThread::discardAll();
        eng::Director::instance().reset();
        eng::InputDispatcher::instance().reset();
        resetStatics();
        eng::SecureStore::setActive(nullptr);
        eng::Clock::tieToSteps(false);
        eng::Clock::useSystem();
        eng::Random::useSystemSources();
        eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
    }

    static void resetStatics() {
        resetGameStatics();
        eng::SpriteFrameCache::clear();
        eng::TextureCache::clear();
        eng::MissingAssets::clear();
    }

    // A home layer in its own engine scene, shown through the scene loader
    // (the clouds open on it), its sheet loading switched off.
    RecordingVillage* showHome() {
        eng::Scene* scene = eng::Scene::create();
        VillageScene::scene = scene;
        auto* home = eng::makeObject<RecordingVillage>();
        EXPECT_NE(home, nullptr);
        if (!home) return nullptr;
        home->unschedule(VillageScene::kStartKey);
        scene->addChild(home);
        SceneLoader::getInstance()->Start(scene);
        homeScene = scene;
        return home;
    }

    // What the sprite sheets would do: the count of sheets is known, then
    // each loaded sheet counts a loading step.
    static void loadSheets(VillageScene* home, int sheets = 16) {
        home->loginStep = sheets;
        for (int i = 0; i < sheets; ++i) home->loadingPartFinished();
    }

    // The error scene the loader is switching to, or none.
    static ErrorScene* errorSceneUnderWay() {
        eng::Scene* next = SceneLoader::pendingScene();
        if (!next || next->children().empty()) return nullptr;
        return dynamic_cast<ErrorScene*>(next->children().front());
    }

    ScratchFolder folder;
    eng::testing::Harness harness;
    std::shared_ptr<eng::HttpScriptedTransport> transport;
    std::vector<int> exitCodes;
    eng::Scene* homeScene = nullptr;
};

}  // namespace villagetests
