#include "app/Session.h"

#include <memory>

#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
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
        schedule([this](double) { ++ticks; }, "tick", 0.1);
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

    steps.push_back({"reach the stand-in server",
                     [state](Runner& r) {
                         eng::HttpRequest* request = eng::HttpRequest::create();
                         request->setMethod(eng::HttpMethod::Post);
                         request->setUrl(r.server().endpointUrl(1));
                         request->setBody("ns=ping");
                         request->setTag("Post");
                         request->setCompletion([state, &r](eng::HttpClient*, eng::HttpResponse* response) {
                             state->replied = true;
                             r.note(std::string("reply to ping: ") +
                                    (response ? "status " + std::to_string(response->statusCode()) : "none"));
                         });
                         eng::HttpClient::shared().setConnectTimeout(50);
                         eng::HttpClient::shared().setReadTimeout(80);
                         eng::HttpClient::shared().send(request);
                         r.note("request sent: ping");
                     },
                     [state](Runner&) { return state->replied; }, 5});

    steps.push_back(
        {"idle on the placeholder scene",
         [state, quick](Runner& r) { state->idleUntil = r.simulatedSeconds() + (quick ? 2 : 10); },
         [state](Runner& r) { return r.simulatedSeconds() >= state->idleUntil; }, 15});

    steps.push_back({"end the engine", [](Runner&) { eng::Director::instance().end(); },
                     [](Runner&) { return eng::Director::instance().hasEnded(); }, 1});
    return steps;
}

}  // namespace app
