#pragma once
// The home scene the sign-in and home-record harnesses feed, built per input
// the way the game builds it: settings and protected storage in a scratch
// folder, a manual clock tied to the frame steps, seeded random sources, a
// scripted server link that answers nothing by itself, the scene loader
// showing a home whose own start is switched off (the harness sends what it
// fuzzes). A reply reaches its handler through the link's own completion,
// exactly as one from the server would.
//
// Between inputs every static of the game and the engine starts over, so no
// input sees another's state; the sprite sheets are read once per process.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Comm.h"
#include "core/SceneLoader.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpResponse.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/InputDispatcher.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SecureStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Settings.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "fuzz/support/FuzzSupport.h"
#include "village/GameStatics.h"
#include "village/VillageScene.h"

namespace fuzz {

// The home with its own sign-in switched off: the harness sends instead.
class QuietVillage : public VillageScene {
public:
    void signup() override {}
    void login(const std::string&, const std::string&) override {}
};

class VillageRig {
public:
    static constexpr double kStartSeconds = 1'700'000'000;

    VillageRig() {
        static const Scratch scratch;
        resetGameStatics();
        eng::MissingAssets::clear();
        eng::Settings::shared().reloadDefault();
        eng::SecureStore::setActive(std::make_unique<eng::MemorySecureStore>());
        eng::Clock::setManual(kStartSeconds);
        eng::Clock::tieToSteps(true);
        eng::Random::useSeededSequences(7);
        transport_ = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport_);
        eng::HttpClient::shared().setTimeoutCap(0);
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
        // The harness resets the director: the exit hook comes after it. A
        // failed sign-up ends the game through that hook.
        harness_ = std::make_unique<eng::testing::Harness>();
        eng::Director::instance().setExitHook([](int) {});
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
        eng::Scene* scene = eng::Scene::create();
        VillageScene::scene = scene;
        home_ = eng::makeObject<QuietVillage>();
        FUZZ_CHECK(home_ != nullptr);
        home_->unschedule(VillageScene::kStartKey);
        scene->addChild(home_);
        SceneLoader::getInstance()->Start(scene);
        harness_->stepFrames(2);
    }

    ~VillageRig() {
        SceneLoader::releaseInstance();
        harness_.reset();
        eng::HttpClient::shared().setTransport(nullptr);
        eng::MainThread::discardAll();
        eng::Director::instance().reset();
        eng::InputDispatcher::instance().reset();
        resetGameStatics();
        eng::SecureStore::setActive(nullptr);
        eng::Clock::tieToSteps(false);
        eng::AutoreleasePool::drain();
    }

    VillageRig(const VillageRig&) = delete;
    VillageRig& operator=(const VillageRig&) = delete;

    VillageScene* home() const { return home_; }
    eng::testing::Harness& harness() { return *harness_; }

    // Answers the request at the front of the link's queue with `body`, as
    // a 200 reply, and steps a few frames for what the handler started.
    // False when nothing was queued.
    bool answerFront(std::string_view body) {
        if (Comm::requestQueue.empty()) return false;
        Comm::Request request = std::move(Comm::requestQueue.front());
        Comm::requestQueue.pop_front();
        auto* response = new eng::HttpResponse(nullptr, true, 200, std::string(body), "");
        Comm::onHttpRequestCompleted(nullptr, response, request.first, request.second);
        response->release();
        harness_->stepFrames(3);
        return true;
    }

    // Once per process, from LLVMFuzzerInitialize: the sheets every building
    // draws from, and libFuzzer's leak scan after each input turned off. A
    // scene leaves caches behind it (textures, table look-ups), so the scan
    // would run after every input and take 85% of the time (40 inputs/s
    // instead of 300, measured with the log-in harness); leaks are still
    // reported once, when the process ends. A -detect_leaks given on the
    // command line still wins: it comes later.
    static void setUpProcess(int* argc, char*** argv) {
        static std::vector<char*> args;
        static char noLeakScan[] = "-detect_leaks=0";
        args.assign(*argv, *argv + *argc);
        args.insert(args.begin() + (args.empty() ? 0 : 1), noLeakScan);
        args.push_back(nullptr);
        *argc = static_cast<int>(args.size()) - 1;
        *argv = args.data();
        fuzz::setUp();
        for (const VillageScene::Sheet& sheet : VillageScene::spriteSheets())
            FUZZ_CHECK(eng::SpriteFrameCache::addFrameList(sheet.frameList));
    }

private:
    std::shared_ptr<eng::HttpScriptedTransport> transport_;
    std::unique_ptr<eng::testing::Harness> harness_;
    VillageScene* home_ = nullptr;
};

}  // namespace fuzz
