#pragma once
// The world a sign-in test runs in: a fresh writable folder (settings file
// and protected-storage file), a recording host and analytics, a manual
// clock tied to the frame steps, the scene loader with its master scene, and
// the home scene registered with start-up. `newProcess` tears down every
// static of the game and the engine but keeps the folder, as a second start
// of the app on the same device does.
//
// The transport is the test's choice: the scripted one (no threads) or the
// real client against the stand-in server (thread tests only).

#include <gtest/gtest.h>

#include <cstdint>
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
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/InputDispatcher.h"
#include "engine/MainThread.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ScratchFolder.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/UiInjection.h"
#include "host/Analytics.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "village/GameStatics.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

class SignInWorld : public ::testing::Test {
protected:
    static constexpr double kTickSeconds = 0.1;
    static constexpr double kStartEpochSeconds = 1'700'000'000;

    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        previousWritableDir = eng::FileUtils::writableDir();
        eng::FileUtils::setWritableDir(folder.path());
        desktop = std::make_shared<host::DesktopHost>();
        previousHost = host::setActiveBridge(desktop);
        analytics = std::make_shared<host::RecordingAnalytics>();
        previousAnalytics = host::setActiveAnalytics(analytics);
        startProcess();
    }

    void TearDown() override {
        stopProcess();
        host::setActiveBridge(previousHost);
        host::setActiveAnalytics(previousAnalytics);
        eng::FileUtils::setWritableDir(previousWritableDir);
        eng::Settings::shared().reloadDefault();
        eng::SecureStore::setActive(nullptr);
    }

    // ---- Process life -----------------------------------------------------------
    // Everything a start of the app begins with, reading the folder's files.
    void startProcess() {
        eng::MainThread::bindToCurrentThread();
        eng::Director::instance().reset();
        eng::MainThread::discardAll();
        eng::Director::instance().createView("test", eng::Size(1024, 600));
        eng::Director::instance().setExitHook([this](int code) { exitCodes.push_back(code); });
        eng::Clock::setManual(kStartEpochSeconds);
        eng::Clock::tieToSteps(true);
        eng::Settings::shared().reloadDefault();
        eng::SecureStore::setActive(nullptr);
        resetGameStatics();
        ErrorScene::message.clear();
        VillageScene::registerScene();
        CombatKinds::registerAll();
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
    }

    void stopProcess() {
        SceneLoader::releaseInstance();
        eng::HttpClient::shared().shutdown();
        eng::TextureCache::shutdown();
        eng::MainThread::discardAll();
        eng::Director::instance().reset();
        eng::InputDispatcher::instance().reset();
        eng::HttpClient::shared().setTransport(nullptr);
        resetGameStatics();
        eng::SpriteFrameCache::clear();
        eng::TextureCache::clear();
        eng::Clock::tieToSteps(false);
        eng::Clock::useSystem();
    }

    // A second start on the same device: every static and the engine start
    // over, the writable folder stays.
    void newProcess() {
        stopProcess();
        startProcess();
    }

    // ---- The home ---------------------------------------------------------------------
    // The first home of the process, shown through the scene loader as
    // start-up does.
    VillageScene* startHome() {
        eng::Scene* scene = SceneRegistry::createHomeScene();
        if (!scene) return nullptr;
        SceneLoader::getInstance()->Start(scene);
        return homeOf(scene);
    }

    static VillageScene* homeOf(eng::Scene* scene) {
        if (!scene) return nullptr;
        for (eng::Node* child : scene->children())
            if (auto* home = dynamic_cast<VillageScene*>(child)) return home;
        return nullptr;
    }
    // The home the player sees, or the one a running switch brings in.
    static VillageScene* currentHome() {
        if (VillageScene* pending = homeOf(SceneLoader::pendingScene())) return pending;
        return homeOf(SceneLoader::currentScene());
    }
    static ErrorScene* shownErrorScene() {
        eng::Scene* scene = SceneLoader::currentScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->children())
            if (auto* error = dynamic_cast<ErrorScene*>(child)) return error;
        return nullptr;
    }

    // One 0.1 s step of the engine, which runs the home's tick once.
    virtual void frame() { eng::Director::instance().step(kTickSeconds); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    void seconds(double total) { frames(static_cast<int>(total / kTickSeconds + 0.5)); }

    // The OK button of an error box, pressed as a finger would.
    static void pressOk(eng::Node* okButton) {
        const eng::Vec2 centre = okButton->parent()->localToWorld(okButton->position());
        eng::InputDispatcher::instance().tap(1, centre);
    }

    // The modal windows open in the home's popup layer, oldest first.
    static std::vector<ModalLayer*> openWindows(VillageScene* home) {
        std::vector<ModalLayer*> windows;
        if (!home || !home->sceneManager || !home->sceneManager->getPopupLayer()) return windows;
        for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child)) windows.push_back(window);
        return windows;
    }

    // Accepts the front-most question box of the home (its two-item menu's
    // second item) once it has slid in.
    bool acceptFrontBox(VillageScene* home) {
        seconds(1.5);
        std::vector<ModalLayer*> windows = openWindows(home);
        if (windows.empty()) return false;
        for (eng::Node* child : windows.back()->children()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            if (!menu || menu == windows.back()->getCloseMenu() || menu->children().size() != 2) continue;
            const bool tapped = eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
            frames(1);
            return tapped;
        }
        return false;
    }

    // The settings file as written on disk.
    std::string settingsFileText() const { return folder.read(eng::Settings::kFileName); }

    ScratchFolder folder;
    std::string previousWritableDir;
    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    std::shared_ptr<host::RecordingAnalytics> analytics;
    std::shared_ptr<host::Analytics> previousAnalytics;
    std::vector<int> exitCodes;
};
