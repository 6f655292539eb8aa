#include "app/Session.h"

#include <memory>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "devserver/DevServer.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace app {

// Stands in for the game's first scene until the library provides one: a
// title that breathes, so the frame step has actions and timers to run.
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
};

}  // namespace

std::vector<SessionStep> buildSession(bool quick) {
    auto state = std::make_shared<SessionState>();
    std::vector<SessionStep> steps;

    steps.push_back({"boot the engine",
                     [](Runner& r) {
                         eng::Director& director = eng::Director::instance();
                         director.notifyLaunch();
                         director.startFrameLoop();
                         director.pushScene(eng::makeObject<PlaceholderScene>());
                     },
                     [](Runner&) {
                         auto* scene =
                             dynamic_cast<PlaceholderScene*>(eng::Director::instance().runningScene());
                         return scene && scene->ticks >= 5;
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

    steps.push_back({"idle on the placeholder scene, pinging",
                     [state, quick](Runner& r) {
                         // Long enough in the full session for the link's own first ping.
                         Comm::doPing = true;
                         state->idleUntil = r.simulatedSeconds() + (quick ? 2 : 25);
                     },
                     [state](Runner& r) { return r.simulatedSeconds() >= state->idleUntil; }, 30});

    steps.push_back({"end the engine", [](Runner&) { eng::Director::instance().end(); },
                     [](Runner&) { return eng::Director::instance().hasEnded(); }, 1});
    return steps;
}

}  // namespace app
