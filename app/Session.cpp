#include "app/Session.h"

#include <memory>
#include <string>

#include "core/AppDelegate.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "devserver/DevServer.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace app {

// Stands in for the game's first scene until the library provides one: a
// title that breathes, so the frame step has actions and timers to run. It
// is registered as the home scene, so start-up opens the clouds on it and
// every later switch to "home" makes a new one.
class PlaceholderScene : public eng::Scene {
public:
    bool init() override {
        if (!eng::Scene::init()) return false;
        setName("placeholder");
        eng::Label* title = eng::Label::createWithSystemFont("Dravolune", "Arial", 48);
        if (!title) return false;
        eng::Size size = contentSize();
        title->setPosition(size.width / 2, size.height / 2);
        addChild(title, 1, "title");
        auto* breathe =
            eng::Sequence::create({eng::ScaleTo::create(1.0, 1.1f), eng::ScaleTo::create(1.0, 1.0f)});
        title->runAction(eng::RepeatForever::create(breathe));
        // The game's scenes pump the server link from their 0.1 s tick.
        schedule(
            [this](double dt) {
                ++ticks;
                Comm::tick(static_cast<float>(dt));
            },
            "tick", 0.1);
        return true;
    }
    int ticks = 0;
};

namespace {

struct SessionState {
    bool replied = false;
    double idleUntil = 0;
    // The scene switch under way: its target and when it was asked for.
    eng::WeakRef<eng::Scene> switchTarget;
    bool swapNoted = false;
    int placeholdersMade = 0;
};

void registerPlaceholderHome(const std::shared_ptr<SessionState>& state) {
    SceneRegistry::registerHomeScene(
        [state] {
            auto* scene = eng::makeObject<PlaceholderScene>();
            if (scene) scene->setName("placeholder " + std::to_string(++state->placeholdersMade));
            return static_cast<eng::Scene*>(scene);
        },
        // The placeholder has no layer of its own to clean up.
        [](eng::Layer*) { return false; });
}

std::string stackNote() {
    return std::to_string(eng::Director::instance().stackDepth()) + " scenes on the stack";
}

}  // namespace

std::vector<SessionStep> buildSession(bool quick) {
    auto state = std::make_shared<SessionState>();
    std::vector<SessionStep> steps;

    steps.push_back(
        {"launch the application",
         [state](Runner& r) {
             registerPlaceholderHome(state);
             eng::Director& director = eng::Director::instance();
             director.setAppListener(std::make_unique<AppDelegate>());
             director.notifyLaunch();
             director.startFrameLoop();
             bool masterBelow =
                 SceneLoader::masterScene() && SceneLoader::currentScene() != SceneLoader::masterScene();
             r.note(std::string("launched: ") + (masterBelow ? "master scene below the first scene, " : "") +
                    stackNote() + ", clouds opening");
         },
         [](Runner& r) {
             auto* scene = dynamic_cast<PlaceholderScene*>(eng::Director::instance().runningScene());
             eng::Sprite* cloud = SceneLoader::cloudTop();
             if (!scene || !cloud || cloud->runningActionCount() > 0) return false;
             r.note("clouds open on " + scene->name());
             return true;
         },
         5});

    steps.push_back({"send a request through the queue",
                     [state](Runner& r) {
                         auto urls = r.server().endpointUrls();
                         Comm::setEndpoints(urls[0], urls[1], urls[2]);
                         Comm::get(Comm::kPingRequest, [state, &r](rapidjson::Document* reply) {
                             state->replied = true;
                             bool ok = reply->HasMember("success") && (*reply)["success"].IsTrue();
                             r.note(std::string("reply to ping: success ") + (ok ? "true" : "false"));
                         });
                         r.note("queued: ping");
                     },
                     [state](Runner&) { return state->replied; }, 5});

    steps.push_back({"retry on the next endpoint after a server error",
                     [state](Runner& r) {
                         state->replied = false;
                         r.server().armFault(devserver::FaultRule::next(devserver::Fault::Status500));
                         Comm::get(Comm::kPingRequest,
                                   [state](rapidjson::Document*) { state->replied = true; });
                         r.note("queued: ping (the server will fail it once)");
                     },
                     [state](Runner&) { return state->replied; }, 5});

    steps.push_back({"switch to a new home scene behind the clouds",
                     [state](Runner& r) {
                         // The scene-change pattern: the leaving scene's clean-up, the
                         // next scene, then the cloud switch.
                         Comm::cleanUp();
                         eng::Scene* next = SceneRegistry::createHomeScene();
                         state->switchTarget = next;
                         SceneLoader::getInstance()->Switch(next);
                         r.note("switch asked for: " + (next ? next->name() : std::string("(none)")));
                     },
                     [state](Runner& r) {
                         eng::Scene* target = state->switchTarget.get();
                         if (!target || SceneLoader::currentScene() != target) return false;
                         if (!state->swapNoted) {
                             state->swapNoted = true;
                             r.note("swapped under the clouds, " + stackNote());
                         }
                         eng::Sprite* cloud = SceneLoader::cloudTop();
                         if (cloud && cloud->runningActionCount() > 0) return false;
                         r.note("clouds open again, " + stackNote());
                         return true;
                     },
                     6});

    steps.push_back({"idle on the placeholder scene, pinging",
                     [state, quick](Runner& r) {
                         // Long enough in the full session for the link's own first ping.
                         Comm::doPing = true;
                         state->idleUntil = r.simulatedSeconds() + (quick ? 2 : 25);
                     },
                     [state](Runner& r) { return r.simulatedSeconds() >= state->idleUntil; }, 30});

    steps.push_back({"end the engine",
                     [](Runner&) {
                         // The application object lets go of the master scene and
                         // the clouds before the engine pops what is left.
                         eng::Director::instance().notifyDestroy();
                         SceneRegistry::reset();
                         eng::Director::instance().end();
                     },
                     [](Runner&) { return eng::Director::instance().hasEnded(); }, 1});
    return steps;
}

}  // namespace app
