#pragma once
// The game signed in as Amir against a stand-in server that also knows
// Sara and a rival, each of whom plays from a second device (`as`). The
// app's launch is played as the game does it (the social pages installed,
// every game route on the server); nobody starts in a gang or a
// coffeeshop. Shown texts (EventManager::showError) are recorded in
// `shown`, consistency failures counted.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GameRoutes.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/TextureCache.h"
#include "engine/ui/UiInjection.h"
#include "engine/ui/Widget.h"
#include "social/SocialPages.h"
#include "village/support/LoopbackLink.h"
#include "village/support/SignInWorld.h"

namespace socialtests {

constexpr int kAmirId = 101;
constexpr int kSaraId = 102;
constexpr int kRivalId = 103;

class ServerSocialWorld : public SignInWorld {
protected:
    void SetUp() override {
        SignInWorld::SetUp();
        SocialPages::install();
        devserver::installGameRoutes(server);
        ASSERT_TRUE(server.start());
        villagetests::pointLinkAt(server);
        Lang::langKey = "en";
        {
            auto state = server.lockState();
            auto& accounts = state.get<devserver::AccountBook>();
            for (auto [user, name, id] :
                 {std::tuple{"amir", "Amir", kAmirId}, std::tuple{"sara", "Sara", kSaraId},
                  std::tuple{"rival", "Rival", kRivalId}}) {
                devserver::Account account;
                account.username = user;
                account.password = std::string(user) + "&=+ %";
                account.name = name;
                account.userId = id;
                account.lang = "en";
                accounts.accounts[user] = account;
            }
        }
        eng::Settings::shared().setString("username", "amir");
        eng::SecureStore::active().set("password", "amir&=+ %");
    }

    void TearDown() override {
        SignInWorld::TearDown();
        server.stop();
    }

    void frame() override {
        SignInWorld::frame();
        EXPECT_TRUE(eng::HttpClient::shared().waitUntilIdle(15));
        eng::TextureCache::waitUntilIdle();
    }

    bool runUntil(const std::function<bool()>& done, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }

    // Amir's home, loaded and shown, with its first requests answered.
    void startSignedIn() {
        ASSERT_NE(startHome(), nullptr);
        ASSERT_TRUE(runUntil(
            [] { return currentHome() && currentHome()->sceneManager && !SceneLoader::isSwitching(); }));
        EventManager::onErrorListeners.push_back([this](const std::string& text) { shown.push_back(text); });
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        seconds(2);
    }
    SceneManager* world() const { return currentHome()->sceneManager; }

    // A request of another device, and one of its reply's bools.
    std::string as(const std::string& user, const std::string& body) {
        return devserver::answerAs(server, user, body);
    }
    bool flagOf(const std::string& user, const std::string& body, const char* name) {
        rapidjson::Document reply;
        eng::parseJson(reply, as(user, body));
        return reply.IsObject() && reply.HasMember(name) && reply[name].IsBool() && reply[name].GetBool();
    }

    bool sawText(const char* key) const {
        const std::string text = Lang::getString(key);
        for (const std::string& each : shown)
            if (each == text) return true;
        return false;
    }

    // The newest shown window on the home's popup layer.
    ModalLayer* topWindow() const {
        ModalLayer* top = nullptr;
        for (ModalLayer* window : openWindows(currentHome()))
            if (window->isVisible()) top = window;
        return top;
    }
    // Taps the accept button of the question box on top, once it has opened.
    bool acceptQuestion() {
        seconds(2);
        ModalLayer* box = topWindow();
        if (!box) return false;
        for (eng::Node* child : box->children()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
            return eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
        }
        return false;
    }
    static bool tap(eng::Node* node) { return eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(node)); }
    // The row of `list` tagged `tag`, or none.
    template <class List>
    static eng::ui::Widget* rowTagged(List* list, int tag) {
        if (!list) return nullptr;
        for (eng::ui::Widget* item : list->items())
            if (item->tag() == tag) return item;
        return nullptr;
    }

    devserver::DevServer server;
    std::vector<std::string> shown;
    int consistencyFailures = 0;
};

}  // namespace socialtests
