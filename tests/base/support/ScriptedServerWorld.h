#pragma once
// A fixture for the managers that talk to the server: the HTTP client runs
// over a scripted transport that answers only when a test says so, the
// server link points at one test endpoint, and a desktop host stands in for
// the device. The job list and the event listeners are cleared before and
// after each test, so the tests do not lean on each other.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "base/JobManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IGameObj.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace servertests {

constexpr const char* kEndpoint = "http://one.test/api/index.php?";
constexpr float kTick = 0.1f;

// Makes an object owned by the returned handle alone.
template <class T, class... Args>
eng::RefPtr<T> make(Args&&... args) {
    eng::RefPtr<T> handle(new T(std::forward<Args>(args)...));
    handle->release();
    return handle;
}

// A map object that fills no tile and hits nothing: something for a job to
// point at without a building's rules.
class InertObject : public IGameObj {
public:
    explicit InertObject(std::string iconAddress) : iconAddress_(std::move(iconAddress)) {}

    bool isFilled(eng::Vec2) override { return false; }
    bool collide(IGameObj*, eng::Vec2) override { return false; }
    bool collideAccurate(eng::Vec2) override { return false; }
    bool collidePixelBased(eng::Vec2) override { return false; }
    bool attach() override { return true; }
    std::string getIconAddress() override { return iconAddress_; }

private:
    std::string iconAddress_;
};

class ScriptedServerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MainThread::bindToCurrentThread();
        eng::Director::instance().reset();
        eng::MainThread::discardAll();
        transport = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport);
        eng::HttpClient::shared().setTimeoutCap(0);
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
        Comm::reset();
        ASSERT_EQ(Comm::setEndpoints(kEndpoint, kEndpoint, kEndpoint), 3);
        EventManager::clearAll();
        JobManager::reset();
        desktop = std::make_shared<host::DesktopHost>();
        previousHost = host::setActiveBridge(desktop);
    }

    // Jobs go first: ending one may still reach the server link and the
    // listeners. Objects the test holds are let go only once nothing queued
    // can call back into them, and before the pool drains.
    void TearDown() override {
        JobManager::reset();
        resetManagers();
        EventManager::clearAll();
        eng::HttpClient::shared().setTransport(nullptr);
        eng::MainThread::discardAll();
        Comm::reset();
        host::setActiveBridge(previousHost);
        releaseHeldObjects();
        eng::AutoreleasePool::drain();
        eng::Director::instance().reset();
    }

    // The other managers a test file uses, reset after the job list.
    virtual void resetManagers() {}
    virtual void releaseHeldObjects() {}

    // One scene tick: deliveries, the server link, then the jobs.
    void frame(float dt = kTick) {
        eng::Director::instance().step(dt);
        Comm::tick(dt);
        JobManager::tick(dt);
    }

    std::shared_ptr<eng::HttpScriptedTransport> transport;
    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
};

}  // namespace servertests
