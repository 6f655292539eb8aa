#pragma once
// A world for the gem and achievement code: a running scene with its world
// and popup layer (windows open there), the server link over a scripted
// transport that answers only when the test says so, protected storage in a
// scratch folder, a recording desktop host, and the competitive folder
// registered the way start-up registers it. `restart` starts the game again
// on the same device: every static goes, the folder stays.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "competitive/CompetitivePages.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/support/WindowsScene.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/MainThread.h"
#include "engine/ScratchFolder.h"
#include "engine/SecureStore.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "village/GameStatics.h"

namespace gemtests {

constexpr const char* kEndpoint = "http://gems.test/api/index.php?";

class GemWorld : public windows_test::WindowsScene {
protected:
    void SetUp() override {
        previousWritableDir = eng::FileUtils::writableDir();
        eng::FileUtils::setWritableDir(folder.path());
        eng::SecureStore::setActive(nullptr);
        desktop = std::make_shared<host::DesktopHost>();
        previousHost = host::setActiveBridge(desktop);
        transport = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport);
        eng::HttpClient::shared().setTimeoutCap(0);
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
        startGame();
        windows_test::WindowsScene::SetUp();
        // The home's loading has the icon sheet of the tiles' backgrounds.
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("icons3/icons0.plist"));
        listen();
    }

    void TearDown() override {
        windows_test::WindowsScene::TearDown();
        resetGameStatics();
        eng::HttpClient::shared().setTransport(nullptr);
        eng::MainThread::discardAll();
        host::setActiveBridge(previousHost);
        eng::SecureStore::setActive(nullptr);
        eng::FileUtils::setWritableDir(previousWritableDir);
    }

    // What a start of the game does for these pages.
    void startGame() {
        resetGameStatics();
        eng::SecureStore::setActive(nullptr);
        ASSERT_EQ(Comm::setEndpoints(kEndpoint, kEndpoint, kEndpoint), 3);
        CompetitivePages::registerAll();
    }

    // The app ends and starts again on the same device; the world the test
    // holds stays (its listeners are gone with the bus).
    void restart() {
        eng::MainThread::discardAll();
        startGame();
        listen();
    }

    void listen() {
        EventManager::onErrorListeners.push_back(
            [this](std::string text) { shown.push_back(std::move(text)); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
    }

    // One frame of a scene: deliveries, then the link's pump.
    void frame() {
        harness.stepFrames(1);
        Comm::tick(static_cast<float>(harness.frameSeconds()));
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // The body of the last request sent, and its index.
    std::string lastBody() const {
        const std::size_t n = transport->requestCount();
        return n == 0 ? std::string() : transport->request(n - 1).body;
    }
    std::size_t lastIndex() const { return transport->requestCount() - 1; }
    // Sends what is queued and answers the request in flight with `reply`.
    void answerNext(const std::string& reply) {
        frame();
        const std::vector<std::size_t> open = transport->unanswered();
        ASSERT_FALSE(open.empty()) << "nothing was sent";
        ASSERT_TRUE(transport->deliver(open.front(), 200, reply));
        frames(2);
    }
    void failNext() {
        frame();
        const std::vector<std::size_t> open = transport->unanswered();
        ASSERT_FALSE(open.empty()) << "nothing was sent";
        ASSERT_TRUE(transport->fail(open.front(), "connection refused"));
        frames(2);
    }

    ScratchFolder folder;
    std::string previousWritableDir;
    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    std::shared_ptr<eng::HttpScriptedTransport> transport;
    std::vector<std::string> shown;
    int consistencyFailures = 0;
};

}  // namespace gemtests
