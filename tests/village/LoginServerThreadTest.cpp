// Whole starts of the home against the stand-in server, over the real HTTP
// client and with the sprite sheets loaded on the texture loader thread: a
// first start signs up, shows the comic and the name dialog and reaches the
// home; a second start of the app on the same device logs in with what the
// first stored; a refused log-in, a client too old and maintenance each end
// where they must. The password never reaches the settings file or the log.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/ErrorLayer.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "devserver/AccountRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/MenuItemSprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/UiInjection.h"
#include "village/Comic.h"
#include "village/LoginManager.h"
#include "village/NameDialog.h"
#include "village/VillageScene.h"
#include "village/support/ServerHomeWorld.h"

namespace {

class LoginServerTest : public ServerHomeWorld {
protected:
    std::vector<std::string> requestNames() const {
        std::vector<std::string> names;
        for (const auto& request : server.received()) names.push_back(request.name);
        return names;
    }

    devserver::Account* account(const std::string& user) {
        auto state = server.lockState();
        return state.get<devserver::AccountBook>().find(user);
    }

    static Comic* comicOf(VillageScene* home) {
        for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
            if (auto* comic = dynamic_cast<Comic*>(child)) return comic;
        return nullptr;
    }

};

TEST_F(LoginServerTest, AFirstStartSignsUpNamesThePlayerAndASecondStartLogsInWithTheStoredAccount) {
    eng::LogCapture log;
    VillageScene* home = startHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(runUntil([&] { return homesReady > 0; })) << "the first home never finished loading";
    EXPECT_EQ(homesReady, 1);

    std::vector<std::string> names = requestNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "signup");
    EXPECT_EQ(names[1], "login");
    EXPECT_EQ(names[2], "UserManager.setupHome");
    const std::string user = eng::Settings::shared().getString("username");
    const std::string password = eng::SecureStore::active().get("password");
    ASSERT_FALSE(user.empty());
    ASSERT_NE(account(user), nullptr);
    EXPECT_EQ(password, account(user)->password)
        << "the password arrived unchanged through the form encoding";
    EXPECT_EQ(Comm::username, user);
    EXPECT_FALSE(Comm::token.empty());
    EXPECT_EQ(Comm::domain, server.endpointUrl(1));

    // The new player's comic, then the name dialog.
    Comic* comic = comicOf(home);
    ASSERT_NE(comic, nullptr);
    const eng::Size screen = eng::Director::instance().visibleSize();
    for (int tap = 0; tap < 6; ++tap) {
        eng::InputDispatcher::instance().tap(2, eng::Vec2(screen.width / 2, screen.height / 2));
        frames(3);
    }
    EXPECT_EQ(eng::Settings::shared().getString("lang"), "en") << "the server's choice for the account";
    const std::vector<ModalLayer*> windows = openWindows(home);
    ASSERT_EQ(windows.size(), 1u);
    seconds(2);
    eng::ui::EditBox* box = NameDialog::editBoxOf(windows[0]);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, "Amir & Co", false));
    ASSERT_TRUE(eng::ui::tapMenuItem(NameDialog::okButtonOf(windows[0])));
    ASSERT_TRUE(runUntil([&] { return account(user)->name == "Amir & Co"; }, 50));
    frames(2);
    EXPECT_EQ(Comm::name, "Amir & Co");
    EXPECT_TRUE(SceneManager::GetTutorialMode());

    // Only the user name is an ordinary setting.
    EXPECT_NE(settingsFileText().find(user), std::string::npos);
    EXPECT_EQ(settingsFileText().find(password), std::string::npos);
    EXPECT_TRUE(folder.exists(eng::SecureStore::kFileName));
    EXPECT_EQ(folder.mode(eng::SecureStore::kFileName), 0600u);

    // A second start of the app on the same device.
    server.clearReceived();
    secondStart();
    home = startHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(runUntil([&] { return homesReady > 0; })) << "the second home never finished loading";
    names = requestNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "login") << "no second sign-up";
    EXPECT_EQ(server.received()[0].body.rfind("ns=login&u=" + devserver::formEncode(user) + "&p=", 0), 0u);
    {
        auto state = server.lockState();
        EXPECT_EQ(state.get<devserver::AccountBook>().signups, 1);
    }
    EXPECT_EQ(Comm::name, "Amir & Co");
    EXPECT_EQ(comicOf(home), nullptr) << "a named player sees no comic";
    EXPECT_TRUE(openWindows(home).empty());

    EXPECT_FALSE(log.contains(password));
    EXPECT_FALSE(log.contains(devserver::formEncode(password)));
    EXPECT_FALSE(log.contains(Comm::token));
}

TEST_F(LoginServerTest, ARefusedLogInGoesToTheErrorSceneWhoseOkLogsInAgain) {
    eng::Settings::shared().setString("username", "ghost");
    eng::SecureStore::active().set("password", "boo&=");
    VillageScene* first = startHome();
    ASSERT_NE(first, nullptr);
    eng::RefPtr<VillageScene> keepFirst(first);
    ASSERT_TRUE(runUntil([] { return shownErrorScene() != nullptr && !SceneLoader::isSwitching(); }));
    EXPECT_EQ(ErrorScene::message, "Login failed!");
    EXPECT_EQ(homesReady, 0);

    // Meanwhile the account has come to exist on the server.
    {
        auto state = server.lockState();
        devserver::Account ghost;
        ghost.username = "ghost";
        ghost.password = "boo&=";
        ghost.name = "Ghost";
        ghost.userId = 77;
        state.get<devserver::AccountBook>().accounts["ghost"] = ghost;
    }
    seconds(2);  // the box has opened
    pressOk(shownErrorScene()->getErrorBox()->getOkButton());
    // The retry's new home has its own listeners; count its completion.
    ASSERT_TRUE(runUntil([] { return currentHome() != nullptr && !SceneLoader::isSwitching(); }));
    VillageScene* second = currentHome();
    ASSERT_NE(second, first) << "a new home scene";
    EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homesReady; });
    ASSERT_TRUE(runUntil([&] { return homesReady > 0; }));
    EXPECT_EQ(Comm::name, "Ghost");
    EXPECT_EQ(Comm::username, "ghost");
}

TEST_F(LoginServerTest, AnOldClientAndMaintenanceStopTheLogInWhereTheyMust) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool errorScene;
        int forceUpdates;
    };
    const std::vector<Case> cases = {
        {"client too old",
         [this] {
             auto state = server.lockState();
             state.get<devserver::AccountBook>().minimumVersion = 99;
         },
         false, 1},
        {"maintenance",
         [this] {
             server.armFault(devserver::FaultRule::matching(devserver::Fault::Maintenance, "login")
                                 .withMaintenanceSeconds(600));
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secondStart();
        server.resetState();
        server.clearFaults();
        server.clearReceived();
        desktop->clearCalls();
        c.arrange();
        VillageScene* home = startHome();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(runUntil([&] {
            for (const auto& request : server.received())
                if (request.name == "login") return true;
            return false;
        }));
        seconds(5);
        EXPECT_EQ(desktop->countOf("forceUpdate"), static_cast<std::size_t>(c.forceUpdates));
        EXPECT_EQ(shownErrorScene() != nullptr, c.errorScene);
        EXPECT_NE(ErrorScene::message, "Login failed!");
        EXPECT_EQ(homesReady, 0);
        if (!c.errorScene) {
            EXPECT_EQ(currentHome(), home);
            EXPECT_NE(home->loadingLayer->parent(), nullptr) << "the loading screen stays";
        }
    }
}

// ---- Transport faults through the start --------------------------------------------

struct StartFault {
    const char* label;
    devserver::Fault kind;
    int count;  // matching requests it applies to
    // Whether the start stops at the error scene (whose OK starts again) or
    // recovers on its own by the link's retry on the next endpoint.
    bool errorScene;
};

// Each fault once, and a hang-up on every endpoint, which the link's retries
// cannot get past.
const StartFault kStartFaults[] = {
    {"CloseConnection", devserver::Fault::CloseConnection, 1, false},
    {"CloseOnEveryEndpoint", devserver::Fault::CloseConnection, 4, true},
    {"Stall", devserver::Fault::Stall, 1, false},
    {"Status500", devserver::Fault::Status500, 1, false},
    {"NotJson", devserver::Fault::NotJson, 1, true},
    {"Maintenance", devserver::Fault::Maintenance, 1, true},
};

class StartFaultTest : public LoginServerTest, public ::testing::WithParamInterface<StartFault> {
protected:
    // Runs the start to the home, through the error scene when the fault
    // leads there; answers whether the error scene was shown.
    bool reachTheHome() {
        bool errorShown = false;
        EXPECT_TRUE(runUntil([&] {
            if (shownErrorScene() && !SceneLoader::isSwitching()) errorShown = true;
            return errorShown || homesReady > 0;
        }));
        if (!errorShown) return false;
        EXPECT_EQ(homesReady, 0);
        seconds(2);  // the box has opened
        pressOk(shownErrorScene()->getErrorBox()->getOkButton());
        EXPECT_TRUE(runUntil([] { return currentHome() != nullptr && !SceneLoader::isSwitching(); }));
        // The retry's new home has its own listeners; count its completion.
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homesReady; });
        EXPECT_TRUE(runUntil([&] { return homesReady > 0; })) << "the retry never reached the home";
        return true;
    }

    int signups() {
        auto state = server.lockState();
        return state.get<devserver::AccountBook>().signups;
    }

    devserver::FaultRule ruleFor(const char* ns, const char* m) const {
        const StartFault& c = GetParam();
        return devserver::FaultRule::matching(c.kind, ns, m, c.count).withMaintenanceSeconds(600);
    }
};

TEST_P(StartFaultTest, ASignUpThatMeetsAFaultEndsInOneAccountAndTheHome) {
    server.armFault(ruleFor("signup", ""));
    ASSERT_NE(startHome(), nullptr);
    EXPECT_EQ(reachTheHome(), GetParam().errorScene);
    EXPECT_EQ(signups(), 1) << "a faulted sign-up made no account, its retry one";
    const std::string user = eng::Settings::shared().getString("username");
    ASSERT_NE(account(user), nullptr);
    EXPECT_EQ(eng::SecureStore::active().get("password"), account(user)->password);
    EXPECT_EQ(Comm::username, user);
}

TEST_P(StartFaultTest, AHomeRecordThatMeetsAFaultStillEndsInTheHome) {
    if (GetParam().kind == devserver::Fault::Stall) {
        // Stalled on every endpoint, which only the error scene gets past:
        // shorter read limits keep that to seconds.
        Comm::readTimeoutSeconds = 1;
        server.armFault(
            devserver::FaultRule::matching(devserver::Fault::Stall, "UserManager", "setupHome", 4));
    } else {
        server.armFault(ruleFor("UserManager", "setupHome"));
    }
    ASSERT_NE(startHome(), nullptr);
    const bool stalledEverywhere = GetParam().kind == devserver::Fault::Stall;
    EXPECT_EQ(reachTheHome(), GetParam().errorScene || stalledEverywhere);
    EXPECT_EQ(signups(), 1) << "the retry logs in with the stored account";
    ASSERT_NE(currentHome(), nullptr);
    EXPECT_NE(currentHome()->sceneManager, nullptr);
    EXPECT_EQ(currentHome()->loadingCount, currentHome()->loadingTotal + 1) << "the loading ended";
}

INSTANTIATE_TEST_SUITE_P(Faults, StartFaultTest, ::testing::ValuesIn(kStartFaults),
                         [](const ::testing::TestParamInfo<StartFault>& info) { return info.param.label; });

}  // namespace
