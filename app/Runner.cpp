#include "app/Runner.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "devserver/GameRoutes.h"
#include "engine/BitmapFont.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ShaderProgram.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace app {
namespace {

// Where a keep-alive touch lands: the bottom-left corner, which no page uses.
constexpr eng::Vec2 kKeepAlivePoint{1, 1};
constexpr int kKeepAliveTouchId = 99;
// The tag of the runner's own listeners on the bus, far above the tags the
// game's pages and labels use.
constexpr int kRunnerListenerTag = 2'000'000'000;
// A loopback transfer that takes longer than this is a broken server.
constexpr double kTransferWaitSeconds = 30;

std::string sceneName(const eng::Scene* scene) {
    if (!scene) return "(none)";
    std::string type = eng::LiveObjects::demangle(typeid(*scene).name());
    if (!scene->name().empty()) return type + " \"" + scene->name() + "\"";
    // The game's scenes are plain engine scenes around a layer of their own
    // (after the engine's own layers); that layer says which scene it is.
    for (const eng::Node* child : scene->children()) {
        std::string layer = eng::LiveObjects::demangle(typeid(*child).name());
        if (layer.rfind("eng::", 0) != 0) return type + " of " + layer;
    }
    return type;
}

}  // namespace

Runner::Runner() : server_(std::make_unique<devserver::DevServer>()) {
    eng::Director& director = eng::Director::instance();
    director.reset();
    eng::InputDispatcher::instance().reset();
    eng::Clock::setZoneOffsetSeconds(0);
    // A fixed epoch, moved on by the frame step, so times in the transcript
    // and in requests are the same on every run.
    eng::Clock::setManual(1'800'000'000);
    eng::Clock::tieToSteps(true);
    eng::Random::useSeededSequences(kSessionSeed);
    // A fresh writable folder per run: no settings or stored password from an
    // earlier run may change what this one does.
    char folder[] = "/tmp/dravolune-run-XXXXXX";
    if (::mkdtemp(folder)) writableDir_ = folder;
    eng::FileUtils::setWritableDir(writableDir_);
    eng::Settings::shared().reloadDefault();
    if (!director.hasView()) director.createView("Dravolune", {1280, 720});

    devserver::installGameRoutes(*server_);
    server_->start();
    eng::HttpClient::shared().setDeliveryDelaySteps(kReplyDelayFrames);
    // The session's launch points the link at the server and sets its limits.
    Comm::reset();
    liveBaseline_ = eng::LiveObjects::total();
}

void Runner::listenToLinkEvents() {
    // The bus is emptied on every scene change, so the runner listens again
    // whenever a scene is entered.
    // Not every scene empties it (the error scene keeps it), so the runner's
    // own listeners go first: a second copy would count each home twice.
    for (const std::string* event : {&EventManager::WeakConnection, &EventManager::ConnectionFailed,
                                     &EventManager::Maintenance, &EventManager::SetupHomeComplete})
        EventManager::CleanByTag(*event, kRunnerListenerTag);
    EventManager::onConsistencyFailedListeners.removeOwnedBy(this);
    for (const std::string* event :
         {&EventManager::WeakConnection, &EventManager::ConnectionFailed, &EventManager::Maintenance}) {
        EventManager::ListenByTag(
            *event, [this, name = *event](IArg*) { note("event: " + name); }, kRunnerListenerTag);
    }
    EventManager::ListenByTag(
        EventManager::SetupHomeComplete,
        [this](IArg*) {
            ++homesReady_;
            note("event: " + EventManager::SetupHomeComplete);
        },
        kRunnerListenerTag);
    // A home whose record disagrees with the game is a failed session, even
    // when the game recovers by reloading, unless the step expects it.
    EventManager::onConsistencyFailedListeners.add(
        [this] {
            if (!recoveryExpected_) consistencyFailed_ = true;
            note("event: consistency failure");
        },
        this);
}

Runner::~Runner() {
    eng::HttpClient::shared().shutdown();
    server_->stop();
    eng::Clock::tieToSteps(false);
    eng::Clock::useSystem();
    if (!writableDir_.empty()) std::filesystem::remove_all(writableDir_);
}

void Runner::addWatchdog(std::string name, Watchdog check) {
    watchdogs_.emplace_back(std::move(name), std::move(check));
}

void Runner::note(const std::string& text) {
    std::printf("[%9.3fs] %s\n", simulatedSeconds_, text.c_str());
    std::fflush(stdout);
}

void Runner::stepFrame() {
    if (simulatedSeconds_ - lastKeepAlive_ >= kKeepAliveSeconds) {
        lastKeepAlive_ = simulatedSeconds_;
        eng::InputDispatcher::instance().tap(kKeepAliveTouchId, kKeepAlivePoint);
    }
    eng::Director::instance().step(kFrameSeconds);
    ++frames_;
    simulatedSeconds_ = static_cast<double>(frames_) * kFrameSeconds;
    // Lockstep: nothing moves on while the server is still answering.
    eng::HttpClient::shared().waitUntilIdle(kTransferWaitSeconds);
    eng::TextureCache::waitUntilIdle();
    reportServerTraffic();
    reportSceneChange();
}

// Only the entries since the last frame: a copy of the whole record every
// frame grew with the session (frames x requests).
void Runner::reportServerTraffic() {
    for (const devserver::ReceivedRequest& r : server_->receivedSince(serverRequestsSeen_)) {
        serverRequestsSeen_ = r.sequence + 1;
        std::string line =
            "server <- " + eng::Log::outside(r.name) + " (endpoint " + std::to_string(r.endpoint) + ")";
        if (r.fault) line += std::string(" fault: ") + devserver::faultName(*r.fault);
        note(line);
    }
}

void Runner::reportSceneChange() {
    eng::Scene* scene = eng::Director::instance().runningScene();
    if (sceneNoted_ && scene == lastScene_.get()) return;
    sceneNoted_ = true;
    lastScene_ = scene;
    note("scene entered: " + sceneName(scene));
    listenToLinkEvents();
}

std::string Runner::checkWatchdogs() {
    if (consistencyFailed_) return "the game's state and the server's disagree";
    if (eng::MissingAssets::count() > 0) return "missing asset: " + eng::MissingAssets::names().front();
    for (auto& [name, check] : watchdogs_) {
        std::string failure = check(*this);
        if (!failure.empty()) return name + ": " + failure;
    }
    return {};
}

std::string Runner::leakReport() {
    eng::Director::instance().popAllScenes();
    eng::HttpClient::shared().shutdown();
    eng::MainThread::discardAll();
    EventManager::clearAll();
    Comm::reset();
    eng::InputDispatcher::instance().reset();
    eng::SpriteFrameCache::clear();
    eng::TextureCache::shutdown();
    eng::TextureCache::clear();
    eng::BitmapFont::clearCache();
    eng::ShaderProgram::dropDefault();
    eng::AutoreleasePool::drain();
    // The node-program table keeps the programs of dead nodes until its next
    // sweep; sweep once the nodes are gone.
    eng::NodePrograms::dropDead();
    eng::AutoreleasePool::drain();
    std::size_t live = eng::LiveObjects::total();
    if (live <= liveBaseline_) return {};
    std::ostringstream out;
    out << (live - liveBaseline_) << " objects outlived the session:";
    for (const auto& [type, count] : eng::LiveObjects::byType()) out << ' ' << type << "×" << count;
    return out.str();
}

int Runner::play(const std::vector<SessionStep>& steps) {
    note("session of " + std::to_string(steps.size()) + " steps");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SessionStep& step = steps[i];
        std::string label =
            "step " + std::to_string(i + 1) + "/" + std::to_string(steps.size()) + " " + step.name;
        note(label + " ...");
        if (step.act) step.act(*this);
        double deadline = simulatedSeconds_ + step.timeoutSeconds;
        while (true) {
            if (std::string failure = checkWatchdogs(); !failure.empty()) {
                note("FAILED " + label + ": " + failure);
                return 1;
            }
            if (!step.done || step.done(*this)) break;
            if (simulatedSeconds_ >= deadline) {
                note("FAILED " + label + ": timed out after " + std::to_string(step.timeoutSeconds) + " s");
                return 1;
            }
            stepFrame();
        }
        note(label + " ok");
    }
    if (std::string leaks = leakReport(); !leaks.empty()) {
        note("FAILED leak check: " + leaks);
        return 1;
    }
    note("session complete");
    return 0;
}

}  // namespace app
