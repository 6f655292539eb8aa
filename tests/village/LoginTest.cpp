// Sign-up, log-in, the account choice, the comic and the name dialog of the
// home scene, over the scripted transport: what each request says, what each
// reply member does, and where every failure leads. The sprite sheets are
// not loaded here (that takes the loader thread); each test starts its home
// as if they had just finished, so the next tick is the log-in step.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/JobManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ErrorLayer.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Scene.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "village/Comic.h"
#include "village/LoginManager.h"
#include "village/NameDialog.h"
#include "village/VillageScene.h"
#include "village/support/SignInWorld.h"

namespace {

// The whole sign-up body, not just its beginning. waitForRequest accepts it as a prefix, so the
// sign-up test also compares the full text, which would catch anything appended to it.
constexpr const char* kSignupBody = "ns=signup";
// Ends right after "u=", so it matches a log-in for whatever user name is stored; tests that care
// about the name compare the rest of the body themselves.
constexpr const char* kLoginPrefix = "ns=login&u=";
constexpr const char* kSetupHomePrefix = "ns=UserManager&m=setupHome";
// Must stay the same text as "token" in loginReply. Its '+', '/' and '=' change under form
// encoding, so a raw token and an encoded one ("tok%2B...") can be told apart when the log is
// searched.
constexpr const char* kToken = "tok+/=9";
// The three addresses repeat server1 to server3 of loginReply, because the tests compare Comm's
// domains with these constants. A change in one place needs the same change in the other.
constexpr const char* kServer1 = "http://s1.test/api/index.php?";
constexpr const char* kServer2 = "http://s2.test/api/index.php?";
constexpr const char* kServer3 = "http://10.1.2.3:8080/api/index.php?";
// Loading steps counted before the sign-in begins. Tests derive later counts from it: 16 + 1 = 17
// once the log-in step has run, and 16 + 3 = 19 after the log-in reply and the home request.
constexpr int kSheets = 16;
constexpr const char* kEmptyHome = R"({"success":true})";

// A Persian letter: one character, two UTF-8 bytes.
constexpr const char* kTwoByteLetter = "\xD8\xA7";

// `times` counts copies of the piece, not bytes: 15 copies of the two-byte letter give 30 bytes.
// Zero or a negative count gives an empty text.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The writer runs with its default flags, which copy string bytes without checking that they are
// valid UTF-8. The HUD test depends on this to get a stray 0xFF byte into a reply.
std::string textOf(const rapidjson::Document& doc) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

// A log-in reply with every member; `edit` changes it for one case.
std::string loginReply(const std::function<void(rapidjson::Document&)>& edit = {}) {
    rapidjson::Document doc;
    // The defaults describe a player who has a name, so no comic appears, with enableReport and
    // multiplePlayGames off, so neither the report call nor the account box gets in the way of
    // tests that don't ask for them. The numbers (41, 9001, 150, 4) are repeated as expectations
    // in the member-by-member test.
    doc.Parse(R"({"success":true,"token":"tok+/=9","name":"Amir","clan":"Wolves","lang":"en",
        "hasWar":true,"hasChallenge":true,"hasClan":true,"enableReport":false,"isAdmin":true,
        "hasDuel":true,"hasGift":true,"changeNameGem":150,"canChangeNameFree":true,
        "freeGemPerShare":7,"freeGemPerVideo":4,"isDebug":false,"client_jid":41,"user_id":9001,
        "server1":"http://s1.test/api/index.php?","server2":"http://s2.test/api/index.php?",
        "server3":"http://10.1.2.3:8080/api/index.php?","multiplePlayGames":false})");
    // The default `edit` is an empty std::function, and calling one throws, so it is tested first.
    if (edit) edit(doc);
    return textOf(doc);
}

// Replaces a member or adds it. AddMember does not look for an existing name, so without the
// HasMember branch an edit would leave two members of the same name and a lookup would still find
// the first. RapidJSON moves values on assignment, so strings and arrays passed in must belong to
// this document's allocator.
void setMember(rapidjson::Document& doc, const char* name, rapidjson::Value value) {
    auto& allocator = doc.GetAllocator();
    if (doc.HasMember(name))
        doc[name] = value;
    else
        doc.AddMember(rapidjson::Value(name, allocator), value, allocator);
}

// Copies the text into the document's allocator, so the caller's buffer need not outlive the call.
void setString(rapidjson::Document& doc, const char* name, const char* text) {
    setMember(doc, name, rapidjson::Value(text, doc.GetAllocator()));
}

// Fixture for the sign-in tests. A test usually gets a home from homeAtLoginStep or signedInHome,
// finds a request by its prefix with waitForRequest, and answers it with reply. Tests that loop
// over cases call newProcess and useScriptedTransport and set `checked` back to 0 for each case,
// because a new transport numbers its requests from 0 again.
class LoginTest : public SignInWorld {
protected:
    void SetUp() override {
        SignInWorld::SetUp();
        useScriptedTransport();
    }

    void useScriptedTransport() {
        // A new transport starts with an empty request list. A `checked` left over from an earlier
        // one would make waitForRequest skip the first requests, so callers in a loop reset it as
        // well.
        transport = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport);
        eng::HttpClient::shared().setTimeoutCap(0);
        // reply() steps a single frame and expects the handler to have run by then, so a delivered
        // answer must not be held back for further steps.
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
        // The least home record, answered at once: the tests here are about
        // what comes before and beside it.
        transport->whenBodyStartsWith(kSetupHomePrefix,
                                      eng::HttpScriptedTransport::Answer::deliver(200, kEmptyHome));
    }

    // A home whose sheets have all loaded: its next tick starts the sign-in.
    VillageScene* homeAtLoginStep() {
        // Before the home registers its own, so these hear every failure
        // even when the home's handler then empties the bus.
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        // Counts instead of setting a flag, so a test can tell one report of an inconsistency from
        // two.
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        VillageScene* home = startHome();
        // ASSERT macros need a void function, so this helper records the failure with EXPECT and
        // returns null. Callers are expected to check the pointer before using it.
        EXPECT_NE(home, nullptr);
        if (!home) return nullptr;
        // Takes the scene's own start off the schedule, then puts the counters where finished
        // sheets would have left them: loginStep is set to 16 and loadingPartFinished runs 16
        // times. Both must use the same number, since the tests then expect the log-in step to
        // bring loadingCount to 17.
        home->unschedule(VillageScene::kStartKey);
        home->loginStep = kSheets;
        for (int i = 0; i < kSheets; ++i) home->loadingPartFinished();
        return home;
    }

    // Steps until a request whose body starts with the prefix has been sent;
    // its index, or -1.
    int waitForRequest(const std::string& prefix, int maxFrames = 20) {
        // Looks once before stepping and once after each frame, so maxFrames = 2 means three looks
        // with two frames between them. A request that was already sent is found without any step.
        for (int i = 0; i <= maxFrames; ++i) {
            // The search starts after the last match, so the same request is not returned twice.
            // Requests passed over on the way to a match are behind `checked` from then on: if
            // request 3 matches, a later call cannot find 0 to 2. Wait for requests in the order
            // they are sent. A result of -1 leaves `checked` where it was.
            for (std::size_t r = checked; r < transport->requestCount(); ++r) {
                // rfind with position 0 can match at the very beginning and nowhere else, which
                // makes it a "starts with" test.
                if (transport->request(r).body.rfind(prefix, 0) == 0) {
                    checked = r + 1;
                    return static_cast<int>(r);
                }
            }
            // No frame is stepped after the last look; a request sent in such a frame would go
            // unseen while the -1 says there was none.
            if (i < maxFrames) frame();
        }
        return -1;
    }
    // Answers the request and steps once, which runs the reply's handler.
    void reply(int index, const std::string& json) {
        // Catches the -1 of a failed wait before the cast below turns it into a huge index. The
        // ASSERT leaves this helper but not the test that called it, so the expectations after a
        // failed reply still run.
        ASSERT_GE(index, 0);
        ASSERT_TRUE(transport->deliver(static_cast<std::size_t>(index), 200, json));
        frame();
    }
    // The index must come from a successful wait; -1 would be cast to a huge value. Tests
    // therefore assert the index before they read the body.
    std::string body(int index) const { return transport->request(static_cast<std::size_t>(index)).body; }

    // A signed-in home whose log-in reply was `json`.
    VillageScene* signedInHome(const std::string& json = loginReply()) {
        // The credentials go in before the home is built, so the home goes straight to the log-in
        // and sends no sign-up.
        eng::Settings::shared().setString(LoginManager::kUsernameKey, "amir");
        eng::SecureStore::active().set(LoginManager::kPasswordKey, "s3cret");
        VillageScene* home = homeAtLoginStep();
        if (!home) return nullptr;
        const int login = waitForRequest(kLoginPrefix);
        // Returns the home whatever the reply says, including replies that make the log-in fail.
        // The failure tests use this and then look at the state of the home that is left.
        EXPECT_GE(login, 0);
        if (login < 0) return nullptr;
        transport->deliver(static_cast<std::size_t>(login), 200, json);
        frame();
        return home;
    }

    // Steps until the loading screen has gone after the last loading step.
    void finishLoading(VillageScene* home) {
        // Gives the loading screen up to 20 frames to go. The home record needs no reply from the
        // test, because useScriptedTransport has scripted its answer.
        for (int i = 0; i < 20 && loadingScreenShown(home); ++i) frame();
        ASSERT_FALSE(loadingScreenShown(home));
    }

    bool loadingScreenShown(VillageScene* home) const {
        // The home may still hold a pointer to the layer after it has been taken off the scene, so
        // having a parent is what decides whether it is shown.
        return home->loadingLayer && home->loadingLayer->parent() != nullptr;
    }

    // Held by the fixture as well as by the HTTP client, so that tests can read requests and
    // deliver answers while the client uses it.
    std::shared_ptr<eng::HttpScriptedTransport> transport;
    // Index of the first request that waitForRequest has not passed yet. It is valid for the
    // current transport and must be 0 for a new one.
    std::size_t checked = 0;
    // The texts given to the error listeners, in order of arrival; tests usually look at the last
    // one.
    std::vector<std::string> toasts;
    int consistencyFailures = 0;
};

// ---- Request texts ------------------------------------------------------------------

TEST(LoginRequestTextTest, EveryRequestIsItsFixedPartsWithEncodedValues) {
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    // Values are form encoded and the separators are not. A blank becomes '+', a real '+' becomes
    // %2B and '%' becomes %25, so the password "p=1&t=x +%" is sent as p%3D1%26t%3Dx+%2B%25 and
    // cannot add a `t` member of its own. An empty device or Play Games id keeps its key with
    // nothing after the '='.
    const std::vector<Case> cases = {
        {"log-in without Play Games",
         LoginManager::loginRequest("amir", "s3cret", "fa", 10.4, "desktop-device-0001", ""),
         "ns=login&u=amir&p=s3cret&lang=fa&v=10.4&os=android&device=desktop-device-0001&playgamesid="},
        {"log-in with Play Games and an empty device id",
         LoginManager::loginRequest("amir", "s3cret", "en", 10.4, "", "g:123"),
         "ns=login&u=amir&p=s3cret&lang=en&v=10.4&os=android&device=&playgamesid=g%3A123"},
        {"credentials holding form characters",
         LoginManager::loginRequest("a&u=b", "p=1&t=x +%", "fa", 10.4, "d", ""),
         "ns=login&u=a%26u%3Db&p=p%3D1%26t%3Dx+%2B%25&lang=fa&v=10.4&os=android&device=d&playgamesid="},
        {"another version in the default stream format",
         LoginManager::loginRequest("u", "p", "fa", 11.25, "d", ""),
         "ns=login&u=u&p=p&lang=fa&v=11.25&os=android&device=d&playgamesid="},
        {"name with blanks and an ampersand", LoginManager::setNameRequest("Amir & Co"),
         "ns=UserManager&m=setName&name=Amir+%26+Co"},
        {"name in Persian letters", LoginManager::setNameRequest("\xD8\xA7\xD9\x85"),
         "ns=UserManager&m=setName&name=%D8%A7%D9%85"},
        {"keep the account", LoginManager::updatePlayGamesIdRequest("g:1"),
         "ns=UserManager&m=updatePlayGamesId&id=g%3A1"},
        {"the other account", LoginManager::getAccountForAnotherPlayGamesIdRequest("g:1"),
         "ns=UserManager&m=getAccountForAnotherPlayGamesId&id=g%3A1"},
        {"check the other account", LoginManager::checkLoginInfoRequest("b&c", "x=y"),
         "ns=UserManager&m=checkLoginInfo&username=b%26c&password=x%3Dy"},
    };
    // The case name is printed on a mismatch, because the loop reports the same source line for
    // every case.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(LoginNameCheckTest, LengthsAreCountedInBytesAsTyped) {
    using Check = LoginManager::NameCheck;
    // Two bytes each: 15 letters make 30 bytes, the longest accepted length, and 16 make 32, which
    // is refused although a count of characters would let it pass.
    const std::string fifteen = repeated(kTwoByteLetter, 15);
    const std::string sixteen = repeated(kTwoByteLetter, 16);
    struct Case {
        const char* name;
        std::string text;
        Check expected;
    };
    // Both ends of the accepted range, 3 to 30 bytes inclusive, are tried with the nearest length
    // outside it. An empty text has its own result, which lets the dialog show a different message
    // for it than for a bad length.
    const std::vector<Case> cases = {
        {"empty", "", Check::Empty},
        {"2 bytes", "ab", Check::BadLength},
        {"3 bytes", "abc", Check::Accepted},
        {"three blanks, not trimmed", "   ", Check::Accepted},
        {"30 bytes", std::string(30, 'a'), Check::Accepted},
        {"31 bytes", std::string(31, 'a'), Check::BadLength},
        {"15 two-byte letters", fifteen, Check::Accepted},
        {"16 two-byte letters", sixteen, Check::BadLength},
    };
    for (const Case& c : cases) EXPECT_EQ(LoginManager::checkName(c.text), c.expected) << c.name;
}

TEST(LoginLanguageTest, TheStoredLanguageAlwaysNamesATable) {
    // The match is exact and case-sensitive: "en" and "fa" are kept, and the other texts here,
    // including "EN" and one with a path in it, become "fa".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en", "en"}, {"fa", "fa"}, {"de", "fa"}, {"", "fa"}, {"../en", "fa"}, {"EN", "fa"},
    };
    for (const auto& [reply, stored] : cases)
        EXPECT_EQ(LoginManager::languageToStore(reply), stored) << reply;
}

// ---- Sign-up ------------------------------------------------------------------------

TEST_F(LoginTest, AFreshDeviceSignsUpThenLogsInWithTheReturnedCredentials) {
    // Starts capturing before the home exists, so the searches at the end of the test cover the
    // sign-up, its reply and the log-in.
    eng::LogCapture log;
    VillageScene* home = homeAtLoginStep();
    ASSERT_NE(home, nullptr);

    const int signup = waitForRequest(kSignupBody);
    ASSERT_EQ(signup, 0) << "the sign-up is the first request";
    EXPECT_EQ(body(signup), kSignupBody) << "no envelope before a session exists";
    EXPECT_EQ(home->loadingCount, kSheets + 1) << "the log-in step counts one loading step";

    // The user name and password contain '&', '=', '+', '%' and a blank, so the log-in body below
    // comes out right only if both are stored as received and encoded when sent.
    reply(signup, R"({"success":true,"username":"player&7","password":"p=&x +%"})");
    EXPECT_EQ(eng::Settings::shared().getString("username"), "player&7");
    EXPECT_EQ(eng::SecureStore::active().get("password"), "p=&x +%");

    const int login = waitForRequest(kLoginPrefix);
    ASSERT_EQ(login, 1) << "the log-in follows the sign-up directly";
    // The comparison stops at "os=android"; the device and Play Games ids that follow are covered
    // by the test for stored credentials.
    EXPECT_EQ(body(login).rfind("ns=login&u=player%267&p=p%3D%26x+%2B%25&lang=fa&v=10.4&os=android", 0), 0u)
        << body(login);

    // The password is in protected storage only: not in the settings file,
    // not in the log.
    EXPECT_EQ(settingsFileText().find("p=&x"), std::string::npos);
    // Shows that the settings text really holds the new account. Without this, an empty file would
    // satisfy the check that the password is absent.
    EXPECT_NE(settingsFileText().find("player&7"), std::string::npos);
    EXPECT_FALSE(log.contains("p=&x"));
    // The password as it appears in the request body, in case the body itself were logged.
    EXPECT_FALSE(log.contains("p%3D%26x"));
}

TEST_F(LoginTest, AFailedSignUpShowsItsBoxWithoutAWorldAndOkQuits) {
    // Each reply lacks something the sign-up needs. The number 1 does not count as success, even
    // with both credentials present, and a user name without a password is not enough to create an
    // account.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"success false", R"({"success":false})"},
        {"success not the literal true", R"({"success":1,"username":"u","password":"p"})"},
        {"no password", R"({"success":true,"username":"u"})"},
        {"user name not a text", R"({"success":true,"username":5,"password":"p"})"},
        {"empty user name", R"({"success":true,"username":"","password":"p"})"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        // Each case begins as a new process with its own transport. Exit codes are cleared too,
        // because the OK press of the previous case added a 0.
        newProcess();
        useScriptedTransport();
        checked = 0;
        exitCodes.clear();
        VillageScene* home = homeAtLoginStep();
        ASSERT_NE(home, nullptr);
        reply(waitForRequest(kSignupBody), json);

        EXPECT_EQ(home->sceneManager, nullptr) << "no world exists before the log-in";
        // Holds for the replies that carry a usable user name as well: nothing is stored unless
        // the whole reply is accepted, so the next start would sign up again instead of logging in
        // with half an account.
        EXPECT_TRUE(eng::Settings::shared().getString("username").empty());
        ErrorLayer* box = nullptr;
        for (eng::Node* child : VillageScene::scene.get()->children())
            if (auto* b = dynamic_cast<ErrorLayer*>(child)) box = b;
        ASSERT_NE(box, nullptr);
        // OK takes the box off the scene, which could free it. This reference keeps it alive for
        // the parent() check afterwards.
        eng::RefPtr<ErrorLayer> keep(box);
        EXPECT_EQ(box->getMessageLabel()->string(), "Signup failed!");
        EXPECT_EQ(box->localZ(), LoginManager::kSignupErrorZ);
        EXPECT_GT(box->localZ(), VillageScene::kLoadingLayerZ) << "the box shows above the loading screen";
        // Three more frames without a log-in: a failed sign-up must not carry on with missing
        // credentials.
        EXPECT_EQ(waitForRequest(kLoginPrefix, 3), -1);
        EXPECT_TRUE(exitCodes.empty());

        seconds(2);  // the box has opened
        pressOk(box->getOkButton());
        EXPECT_EQ(box->parent(), nullptr);
        EXPECT_EQ(exitCodes, std::vector<int>{0}) << "OK quits the app";
    }
}

// ---- Log-in -------------------------------------------------------------------------

TEST_F(LoginTest, StoredCredentialsLogInAtOnceWithTheHostsIds) {
    // Set before the home is built, so the id is there when the log-in request is put together.
    desktop->setResult("getPlayGamesPlayerId", "g:77");
    // The keys are written out here, while signedInHome uses LoginManager's constants. If a
    // constant changed, this account would not be found and the test would see a sign-up.
    eng::Settings::shared().setString("username", "amir");
    eng::SecureStore::active().set("password", "s3cret");
    VillageScene* home = homeAtLoginStep();
    ASSERT_NE(home, nullptr);
    const int login = waitForRequest(kLoginPrefix);
    ASSERT_EQ(login, 0) << "no sign-up with an account on the device";
    EXPECT_EQ(
        body(login),
        "ns=login&u=amir&p=s3cret&lang=fa&v=10.4&os=android&device=desktop-device-0001&playgamesid=g%3A77");
    EXPECT_EQ(home->playGamesId, "g:77");
}

TEST_F(LoginTest, TheLogInReplyIsAppliedMemberByMember) {
    struct Case {
        const char* name;
        bool flags;
        int gems;
    };
    // Two passes with opposite values. The targets are mostly static members, so one pass alone
    // could succeed on a value that was already there and not set by the reply.
    for (const Case& c : {Case{"every flag on", true, 5}, Case{"every flag off", false, 0}}) {
        SCOPED_TRACE(c.name);
        newProcess();
        useScriptedTransport();
        checked = 0;
        // A new recorder and an empty call list for each pass; otherwise the second pass would
        // also count the first one's login event and report call.
        analytics = std::make_shared<host::RecordingAnalytics>();
        host::setActiveAnalytics(analytics);
        desktop->clearCalls();
        const bool on = c.flags;
        VillageScene* home = signedInHome(loginReply([&](rapidjson::Document& doc) {
            // Sets all the yes/no members together. enableReport and isDebug also have effects
            // outside UserManager, which are checked below as the report call to the host and the
            // statistics display.
            for (const char* flag : {"hasWar", "hasChallenge", "hasClan", "enableReport", "isAdmin",
                                     "hasDuel", "hasGift", "canChangeNameFree", "isDebug"})
                setMember(doc, flag, rapidjson::Value(on));
            setMember(doc, "freeGemPerShare", rapidjson::Value(c.gems));
        }));
        ASSERT_NE(home, nullptr);

        EXPECT_EQ(Comm::token, kToken);
        // The reply has no member for the user name, so this value has to come from the stored
        // credentials.
        EXPECT_EQ(Comm::username, "amir") << "the name the log-in was sent with";
        EXPECT_EQ(Comm::name, "Amir");
        EXPECT_EQ(Comm::domain, kServer1);
        EXPECT_EQ(Comm::domain2, kServer2);
        EXPECT_EQ(Comm::domain3, kServer3);
        EXPECT_EQ(Comm::freeGemPerShare, c.gems);
        EXPECT_EQ(Comm::freeGemPerVideo, 4);
        EXPECT_EQ(UserManager::hasWar, on);
        EXPECT_EQ(UserManager::hasClan, on);
        EXPECT_EQ(UserManager::enableReport, on);
        EXPECT_EQ(UserManager::isAdmin, on);
        EXPECT_EQ(UserManager::hasDuel, on);
        EXPECT_EQ(UserManager::canChangeNameFree, on);
        EXPECT_EQ(UserManager::changeNameGem, 150);
        EXPECT_EQ(UserManager::userId, 9001);
        EXPECT_EQ(JobManager::clientJid, 41);
        EXPECT_EQ(home->hasGift, on);
        EXPECT_EQ(eng::Director::instance().isDisplayingStats(), on);
        EXPECT_EQ(desktop->countOf("reportAttackLog"), on ? 1u : 0u);

        // Exactly one login event per log-in, carrying the name as its label and the user id as
        // its value.
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].category, "main");
        EXPECT_EQ(analytics->events()[0].action, "login");
        EXPECT_EQ(analytics->events()[0].label, "Amir");
        EXPECT_EQ(analytics->events()[0].value, 9001);

        // Loading steps 17 (log-in step), 18 (this reply) and 19 (the home request).
        EXPECT_EQ(home->loadingCount, kSheets + 3);
        EXPECT_NE(home->sceneManager, nullptr) << "the reply builds the world";
        EXPECT_GE(waitForRequest(kSetupHomePrefix, 2), 0) << "the home record is asked for";
    }
}

TEST_F(LoginTest, TheReportGoesToTheHostWithTheUserNameAndToken) {
    VillageScene* home = signedInHome(
        loginReply([](rapidjson::Document& doc) { setMember(doc, "enableReport", rapidjson::Value(true)); }));
    ASSERT_NE(home, nullptr);
    // Requires exactly one call, so the loop below cannot pass simply by finding nothing to check.
    ASSERT_EQ(desktop->countOf("reportAttackLog"), 1u);
    for (const auto& call : desktop->calls()) {
        if (call.call.method != "reportAttackLog") continue;
        ASSERT_EQ(call.call.args.size(), 2u);
        EXPECT_EQ(std::get<std::string>(call.call.args[0]), "amir");
        // The host gets the token as it came in the reply, without form encoding.
        EXPECT_EQ(std::get<std::string>(call.call.args[1]), kToken);
    }
}

TEST_F(LoginTest, TheChallengeAndWarButtonsStayOnlyWhenTheReplyOffersThem) {
    struct Case {
        const char* name;
        // Null leaves the member out of the reply altogether, which is a different case from
        // sending false.
        const char* hasChallenge;  // the member's JSON, or none
        const char* hasWar;
        bool challengeKept;
        bool warKept;
    };
    const std::vector<Case> cases = {
        {"both true", "true", "true", true, true},
        {"challenge missing", nullptr, "true", false, true},
        {"war false", "true", "false", true, false},
        {"challenge not the literal true", "1", "true", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProcess();
        useScriptedTransport();
        checked = 0;
        // The test stores just a user name. The wait for a log-in below relies on that being
        // enough to skip the sign-up.
        eng::Settings::shared().setString("username", "amir");
        VillageScene* home = homeAtLoginStep();
        ASSERT_NE(home, nullptr);
        // The HUD set-up (run by the reply) makes both buttons; the reply's
        // flags then take them off again.
        reply(waitForRequest(kLoginPrefix), loginReply([&](rapidjson::Document& doc) {
                  // loginReply already has both members set to true, so they are removed first;
                  // otherwise "challenge missing" would still send one.
                  doc.RemoveMember("hasChallenge");
                  doc.RemoveMember("hasWar");
                  rapidjson::Document values;
                  if (c.hasChallenge) {
                      values.Parse(c.hasChallenge);
                      // A deep copy into the reply's allocator. `values` is parsed again for
                      // hasWar and is gone when the lambda ends, so the reply must not point into
                      // its memory.
                      setMember(doc, "hasChallenge", rapidjson::Value(values, doc.GetAllocator()));
                  }
                  values.Parse(c.hasWar);
                  setMember(doc, "hasWar", rapidjson::Value(values, doc.GetAllocator()));
              }));
        // The home's pointers and the HUD's children are checked separately. A button could stay
        // on the HUD after its pointer was cleared, or be taken off while the pointer still refers
        // to it.
        EXPECT_EQ(home->challengeButton != nullptr, c.challengeKept);
        EXPECT_EQ(home->warButton != nullptr, c.warKept);
        ASSERT_NE(home->sceneManager, nullptr);
        eng::Layer* hud = home->sceneManager->infoLayer;
        int challenges = 0, wars = 0;
        for (eng::Node* child : hud->children()) {
            if (auto* button = dynamic_cast<eng::ui::Button*>(child)) {
                // Adds 1 for each match, so a button created twice shows up as a count of 2.
                challenges += button->normalPictureName() == "challenge.png";
                wars += button->normalPictureName() == "war.png";
            }
        }
        EXPECT_EQ(challenges, c.challengeKept ? 1 : 0);
        EXPECT_EQ(wars, c.warKept ? 1 : 0);
    }
}

TEST_F(LoginTest, AFailedLogInEndsInTheErrorSceneWithLoginFailed) {
    // The first two replies report no success; the other three report success but have a missing
    // or wrongly typed member. All must end the same way, and a maintenance value of 1 is not
    // taken as maintenance.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"success false", R"({"success":false})"},
        {"maintenance not the literal true", R"({"success":false,"maintenance":1})"},
        {"token not a text",
         loginReply([](rapidjson::Document& doc) { setMember(doc, "token", rapidjson::Value(5)); })},
        {"name missing", loginReply([](rapidjson::Document& doc) { doc.RemoveMember("name"); })},
        {"language not a text", loginReply([](rapidjson::Document& doc) {
             setMember(doc, "lang", rapidjson::Value(rapidjson::kArrayType));
         })},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        newProcess();
        useScriptedTransport();
        checked = 0;
        VillageScene* home = signedInHome(json);
        ASSERT_NE(home, nullptr);
        // The replies with a missing name or a bad language carry a good token, so this holds only
        // if the members are checked before the session is set.
        EXPECT_TRUE(Comm::token.empty()) << "no session from a failed log-in";
        EXPECT_EQ(home->sceneManager, nullptr);
        EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey)) << "the scene was cleaned up";
        // Gives the switch to the error scene time to finish before the shown scene is examined.
        seconds(4);
        ErrorScene* error = shownErrorScene();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(ErrorScene::message, "Login failed!");
        EXPECT_EQ(error->getPrevious(), home) << "its OK cleans this scene up and builds a new home";
    }
}

TEST_F(LoginTest, AVersionErrorHandsOverToTheHostAndKeepsTheLoadingScreen) {
    VillageScene* home = signedInHome(R"({"success":false,"version_error":true})");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(desktop->countOf("forceUpdate"), 1u);
    // Waits as long as the failure tests do, so an error scene on its way would have appeared by
    // now. The home must still be ticking behind its loading screen.
    seconds(4);
    EXPECT_EQ(shownErrorScene(), nullptr);
    EXPECT_FALSE(SceneLoader::isSwitching());
    EXPECT_EQ(currentHome(), home);
    EXPECT_TRUE(loadingScreenShown(home));
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));
}

TEST_F(LoginTest, MaintenanceDuringTheLogInShowsTheMaintenanceText) {
    VillageScene* home = signedInHome(R"({"success":false,"maintenance":true,"time":600})");
    ASSERT_NE(home, nullptr);
    seconds(4);
    ASSERT_NE(shownErrorScene(), nullptr);
    // The reply has success false just like an ordinary failure, so this shows that the
    // maintenance member takes precedence over the general message.
    EXPECT_NE(ErrorScene::message, "Login failed!");
    // The placeholder in the maintenance text must have been replaced; finding it here would mean
    // the raw text was shown.
    EXPECT_EQ(ErrorScene::message.find("%XXX%"), std::string::npos) << ErrorScene::message;
    EXPECT_EQ(desktop->countOf("forceUpdate"), 0u);
}

TEST_F(LoginTest, AReplyForAHomeThatWasLeftBuildsNothing) {
    eng::Settings::shared().setString("username", "amir");
    VillageScene* home = homeAtLoginStep();
    ASSERT_NE(home, nullptr);
    const int login = waitForRequest(kLoginPrefix);
    ASSERT_GE(login, 0);
    // Cleaned up after the request went out and before its answer comes, so the handler runs for a
    // home that is no longer in use.
    home->cleanUp();  // for example the player was inactive
    reply(login, loginReply());
    EXPECT_EQ(home->sceneManager, nullptr);
    // The reply is a complete, valid one, yet it must not start a session either.
    EXPECT_TRUE(Comm::token.empty());
    EXPECT_EQ(waitForRequest(kSetupHomePrefix, 2), -1);
}

TEST_F(LoginTest, SecretsNeverReachTheLog) {
    eng::LogCapture log;
    VillageScene* home = signedInHome(loginReply([](rapidjson::Document& doc) {
        // Turns on the report to the host and the account choice, so that the code handling the
        // token and the second account also runs while the log is captured.
        setMember(doc, "enableReport", rapidjson::Value(true));
        setMember(doc, "multiplePlayGames", rapidjson::Value(true));
    }));
    ASSERT_NE(home, nullptr);
    // Proves that the log-in went through; after a failed one there would be no token that could
    // be logged.
    ASSERT_EQ(Comm::token, kToken);
    frames(3);
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains(kToken));
    EXPECT_FALSE(log.contains("tok%2B"));
    EXPECT_EQ(settingsFileText().find("s3cret"), std::string::npos);
}

// ---- The comic and the name dialog ---------------------------------------------------

TEST_F(LoginTest, ANewPlayerSeesTheComicAndAfterTheSixthTapTheNameDialog) {
    // The test needs the language in use to differ from the "en" of the reply, or the checks on
    // the switch at the end would prove nothing.
    ASSERT_EQ(Lang::GetLangKey(), "fa");
    VillageScene* home = signedInHome(loginReply([](rapidjson::Document& doc) {
        setString(doc, "name", "");
        setString(doc, "lang", "en");
    }));
    ASSERT_NE(home, nullptr);
    EXPECT_GE(waitForRequest(kSetupHomePrefix, 2), 0) << "the home loads under the comic";

    Comic* comic = nullptr;
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        if (auto* c = dynamic_cast<Comic*>(child)) comic = c;
    ASSERT_NE(comic, nullptr);
    // The sixth tap removes the comic from its layer, and step() is still read after that, so the
    // test holds its own reference.
    eng::RefPtr<Comic> keep(comic);
    EXPECT_EQ(comic->getPicture()->pictureName(), "comic/3-fa.jpg")
        << "the language in use picks the picture";
    const eng::Size screen = eng::Director::instance().visibleSize();
    // The blocker must cover the whole visible screen, so that a tap anywhere reaches the comic
    // and not the home that is loading under it.
    const eng::Rect blocked = comic->getBlocker()->boundingBox();
    EXPECT_FLOAT_EQ(blocked.size.width, screen.width);
    EXPECT_FLOAT_EQ(blocked.size.height, screen.height);

    finishLoading(home);
    const eng::Vec2 centre(screen.width / 2, screen.height / 2);
    // Where the picture rests after each of the first five taps, measured above the screen height:
    // height + 365 after the first, height + 2250 after the fifth. The sixth tap does not scroll
    // but ends the comic.
    const float offsets[] = {365, 860, 1430, 1770, 2250};
    for (int tap = 0; tap < 5; ++tap) {
        SCOPED_TRACE(tap);
        eng::InputDispatcher::instance().tap(2, centre);
        EXPECT_EQ(comic->step(), tap + 1);
        seconds(2.5);  // the scroll runs to its stop
        EXPECT_FLOAT_EQ(comic->getPicture()->positionY(), static_cast<float>(screen.height) + offsets[tap]);
        EXPECT_TRUE(openWindows(home).empty()) << "no name dialog before the sixth tap";
    }
    eng::InputDispatcher::instance().tap(2, centre);
    EXPECT_EQ(comic->step(), Comic::kEndedStep);
    EXPECT_EQ(comic->parent(), nullptr);
    EXPECT_EQ(eng::Settings::shared().getString("lang"), "en") << "the reply's language, not the one in use";
    EXPECT_EQ(Lang::GetLangKey(), "en");
    // Exactly one window, so ending the comic opens the name dialog once.
    ASSERT_EQ(openWindows(home).size(), 1u);
    eng::ui::EditBox* box = NameDialog::editBoxOf(openWindows(home)[0]);
    ASSERT_NE(box, nullptr);
    // The name is typed in the language just switched to, not the one the
    // home was loaded in.
    EXPECT_EQ(box->fontName(), "fonts/BerlinRFixed.ttf");
    EXPECT_EQ(box->placeholderFontName(), "fonts/BerlinRFixed.ttf");

    eng::InputDispatcher::instance().tap(2, centre);  // further taps do nothing
    EXPECT_EQ(comic->step(), Comic::kEndedStep);
}

TEST_F(LoginTest, AnUnknownLanguageFromTheServerStoresTheDefault) {
    VillageScene* home = signedInHome(loginReply([](rapidjson::Document& doc) {
        setString(doc, "name", "");
        // A text that would lead out of the language folder if it were used in a file name. It
        // must be neither stored nor used.
        setString(doc, "lang", "../../secret");
    }));
    ASSERT_NE(home, nullptr);
    Comic* comic = nullptr;
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        if (auto* c = dynamic_cast<Comic*>(child)) comic = c;
    ASSERT_NE(comic, nullptr);
    // Advances the comic directly instead of tapping, so there is no need to wait for the loading
    // screen or the scrolls.
    for (int tap = 0; tap < 6; ++tap) comic->advance();
    EXPECT_EQ(eng::Settings::shared().getString("lang"), Lang::kDefaultKey);
    EXPECT_EQ(Lang::GetLangKey(), Lang::kDefaultKey);
}

TEST_F(LoginTest, APlayerWithANameSeesNoComic) {
    VillageScene* home = signedInHome();
    ASSERT_NE(home, nullptr);
    for (eng::Node* child : home->sceneManager->getPopupLayer()->children())
        EXPECT_EQ(dynamic_cast<Comic*>(child), nullptr);
    EXPECT_TRUE(openWindows(home).empty());
}

TEST_F(LoginTest, TheNameDialogSendsOnlyAnAcceptedNameAndOnlyOnOk) {
    VillageScene* home = signedInHome();
    ASSERT_NE(home, nullptr);
    ASSERT_GE(waitForRequest(kSetupHomePrefix, 2), 0);
    finishLoading(home);
    // The default reply has a name, so the log-in opens no dialog and the test opens it by hand.
    // The tutorial then starts from a known state: not yet running.
    home->enterName();
    ASSERT_EQ(openWindows(home).size(), 1u);
    ModalLayer* dialog = openWindows(home)[0];
    // An accepted name closes the dialog, and its parent is read afterwards.
    eng::RefPtr<ModalLayer> keep(dialog);
    EXPECT_EQ(dialog->getCloseMenu(), nullptr) << "no way out but a name";
    EXPECT_EQ(dialog->getTitleLabel()->string(), Lang::getString("welcome"));
    eng::ui::EditBox* box = NameDialog::editBoxOf(dialog);
    eng::MenuItemImage* ok = NameDialog::okButtonOf(dialog);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(ok, nullptr);
    // The box limits what can be typed to 30, while the name check counts bytes. Two-byte letters
    // can therefore fit in the box and still be refused, as the last refused case below shows.
    EXPECT_EQ(box->maxLength(), 30);
    EXPECT_TRUE(box->isSingleLine());
    EXPECT_EQ(box->returnKey(), eng::ui::EditBox::ReturnKey::Send);
    seconds(2);  // the window has opened

    // The keyboard's return key submits nothing.
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, "Amir", true));
    frames(2);
    EXPECT_EQ(waitForRequest("ns=UserManager&m=setName", 1), -1);
    EXPECT_NE(dialog->parent(), nullptr);

    struct Case {
        std::string text;
        const char* toast;
    };
    const std::vector<Case> refused = {
        {"", "please_enter_name"},
        {"ab", "please_available_name"},
        // 16 letters, 31 bytes: the box takes it, the byte count refuses it.
        {repeated(kTwoByteLetter, 15) + "x", "please_available_name"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so the comparison proves that one press gives exactly one message
        // and not a leftover from before.
        toasts.clear();
        box->setText(c.text);
        ASSERT_TRUE(eng::ui::tapMenuItem(ok));
        EXPECT_EQ(toasts, std::vector<std::string>{Lang::getString(c.toast)});
        EXPECT_NE(dialog->parent(), nullptr) << "the dialog stays";
        // The tutorial must wait for an accepted name; a refused one leaves it off.
        EXPECT_FALSE(SceneManager::GetTutorialMode());
    }

    box->setText("Amir & Co");
    ASSERT_TRUE(eng::ui::tapMenuItem(ok));
    EXPECT_EQ(dialog->parent(), nullptr) << "an accepted name closes the dialog";
    EXPECT_TRUE(SceneManager::GetTutorialMode());
    EXPECT_EQ(SceneManager::GetTutorialState(), "tut_start") << "the chain took its first step";
    const int setName = waitForRequest("ns=UserManager&m=setName");
    ASSERT_GE(setName, 0);
    // Including "&t=" in the comparison shows that the name's value ends there and that session
    // requests carry further members after their own. The sign-up body, sent without a session,
    // has none.
    EXPECT_EQ(body(setName).rfind("ns=UserManager&m=setName&name=Amir+%26+Co&t=", 0), 0u) << body(setName);

    // The reply shows the new name on the HUD and empties the gang label;
    // the login code finds the world's own HUD labels by name.
    eng::Label* nameLabel = home->sceneManager->nameLabel;
    eng::Label* gangLabel = home->sceneManager->gangLabel;
    ASSERT_NE(nameLabel, nullptr);
    ASSERT_NE(gangLabel, nullptr);
    ASSERT_EQ(nameLabel->parent(), home->sceneManager->getInfoLayer());
    ASSERT_EQ(gangLabel->parent(), home->sceneManager->getInfoLayer());
    // Both labels are given texts that differ from the expected result, so the checks below see a
    // change made by the reply and not a value left by the log-in.
    nameLabel->setString("");
    gangLabel->setString("Wolves");
    reply(setName, R"({"success":true})");
    EXPECT_EQ(Comm::name, "Amir & Co");
    EXPECT_EQ(nameLabel->string(), "Amir & Co");
    EXPECT_EQ(gangLabel->string(), "");
}

// The name and gang of the reply go onto the HUD as valid UTF-8, whatever
// bytes the server sent.
TEST_F(LoginTest, TheHudShowsTheReplysNamesAsValidUtf8) {
    VillageScene* home = signedInHome(loginReply([](rapidjson::Document& doc) {
        // 0xFF cannot occur in UTF-8 and becomes one replacement character, EF BF BD. In the clan,
        // ED B0 80 would encode the surrogate U+DC00, which UTF-8 does not allow; its three bytes
        // become a single replacement character, while the valid letter D8 A7 at the end is kept.
        setMember(doc, "name", rapidjson::Value("Am\xFFir", doc.GetAllocator()));
        setMember(doc, "clan", rapidjson::Value("\xED\xB0\x80Wolves\xD8\xA7", doc.GetAllocator()));
    }));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->sceneManager->nameLabel, nullptr);
    EXPECT_EQ(home->sceneManager->nameLabel->string(), "Am\xEF\xBF\xBDir");
    EXPECT_EQ(home->sceneManager->gangLabel->string(), "\xEF\xBF\xBDWolves\xD8\xA7");
    // The repaired text is also what Comm keeps, so later users of the name do not meet the
    // invalid byte.
    EXPECT_EQ(Comm::name, "Am\xEF\xBF\xBDir");
}

TEST_F(LoginTest, ARefusedNameIsAnInconsistency) {
    VillageScene* home = signedInHome();
    ASSERT_NE(home, nullptr);
    // Called without a dialog, so null must be accepted there. The true result says that the name
    // passed the check and was sent.
    ASSERT_TRUE(LoginManager::submitName(home, nullptr, "Amir"));
    reply(waitForRequest("ns=UserManager&m=setName"), R"({"success":false})");
    EXPECT_EQ(consistencyFailures, 1);
    EXPECT_EQ(Comm::name, "Amir") << "the name of the log-in stays";
}

// ---- The account choice ----------------------------------------------------------------

class AccountChoiceTest : public LoginTest {
protected:
    // A signed-in home with the account box open and the loading screen gone. The Play Games id is
    // set first because the log-in reads it, and both account requests send it again as g%3A77.
    VillageScene* homeWithTwoAccounts() {
        desktop->setResult("getPlayGamesPlayerId", "g:77");
        VillageScene* home = signedInHome(loginReply(
            [](rapidjson::Document& doc) { setMember(doc, "multiplePlayGames", rapidjson::Value(true)); }));
        if (!home) return nullptr;
        EXPECT_GE(waitForRequest(kSetupHomePrefix, 2), 0);
        finishLoading(home);
        return home;
    }

    // The box's two buttons, in order.
    static std::vector<eng::MenuItem*> buttonsOf(ModalLayer* box) {
        // The close menu is left out, so the indexes depend on the two choices alone: 0 keeps the
        // current account and 1 switches to the other one.
        std::vector<eng::MenuItem*> buttons;
        for (eng::Node* child : box->children())
            if (auto* menu = dynamic_cast<eng::Menu*>(child); menu && menu != box->getCloseMenu())
                for (eng::Node* item : menu->children())
                    if (auto* button = dynamic_cast<eng::MenuItem*>(item)) buttons.push_back(button);
        return buttons;
    }
};

TEST_F(AccountChoiceTest, TheBoxOffersBothAccountsAndKeepingBindsTheId) {
    VillageScene* home = homeWithTwoAccounts();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(openWindows(home).size(), 1u);
    ModalLayer* box = openWindows(home)[0];
    EXPECT_EQ(box->getTitleLabel()->string(), Lang::getString("another_google_account"));
    const std::vector<eng::MenuItem*> buttons = buttonsOf(box);
    ASSERT_EQ(buttons.size(), 2u);
    seconds(2);

    ASSERT_TRUE(eng::ui::tapMenuItem(buttons[0]));
    const int keep = waitForRequest("ns=UserManager&m=updatePlayGamesId");
    ASSERT_GE(keep, 0);
    EXPECT_EQ(body(keep).rfind("ns=UserManager&m=updatePlayGamesId&id=g%3A77&t=", 0), 0u) << body(keep);
    reply(keep, R"({"success":true})");
    EXPECT_EQ(consistencyFailures, 0);
    // Keeping the account binds the id on the server; the stored credentials stay as they were.
    EXPECT_EQ(eng::Settings::shared().getString("username"), "amir");
}

TEST_F(AccountChoiceTest, AKeepReplyWithoutSuccessIsAnInconsistency) {
    VillageScene* home = homeWithTwoAccounts();
    ASSERT_NE(home, nullptr);
    // Calls the action behind the first button directly, since this test is about the reply and
    // not about the box.
    LoginManager::keepCurrentAccount(home);
    reply(waitForRequest("ns=UserManager&m=updatePlayGamesId"), R"({"success":false})");
    EXPECT_EQ(consistencyFailures, 1);
}

TEST_F(AccountChoiceTest, SwitchingChecksTheOtherAccountThenRebuildsTheHomeWithIt) {
    VillageScene* home = homeWithTwoAccounts();
    ASSERT_NE(home, nullptr);
    // Switches the tutorial on, so that finding it off at the end shows that the account switch
    // reset it.
    home->SetupTutorialMode(true, "start_tutorial");
    seconds(2);
    ASSERT_TRUE(eng::ui::tapMenuItem(buttonsOf(openWindows(home)[0])[1]));
    const int other = waitForRequest("ns=UserManager&m=getAccountForAnotherPlayGamesId");
    ASSERT_GE(other, 0);
    EXPECT_EQ(body(other).rfind("ns=UserManager&m=getAccountForAnotherPlayGamesId&id=g%3A77&t=", 0), 0u);
    // The switch takes two requests: this reply names the other account, and checkLoginInfo then
    // tests its credentials. Nothing is stored until the second reply reports success.
    reply(other, R"({"success":true,"done":true,"username":"bahar","password":"o&p=q"})");
    EXPECT_EQ(toasts.back(), Lang::getString("checking"));
    const int check = waitForRequest("ns=UserManager&m=checkLoginInfo");
    ASSERT_GE(check, 0);
    EXPECT_EQ(body(check).rfind("ns=UserManager&m=checkLoginInfo&username=bahar&password=o%26p%3Dq&t=", 0),
              0u);
    EXPECT_EQ(eng::Settings::shared().getString("username"), "amir") << "nothing changes before the check";

    reply(check, R"({"success":true})");
    EXPECT_EQ(toasts.back(), Lang::getString("valid_user"));
    EXPECT_EQ(eng::Settings::shared().getString("username"), "bahar");
    EXPECT_EQ(eng::SecureStore::active().get("password"), "o&p=q");
    // The old session is dropped, so the new home has to log in with the credentials just stored
    // and cannot go on with the previous player's token.
    EXPECT_TRUE(Comm::token.empty());
    EXPECT_TRUE(eng::Settings::shared().getBool("Rate_Vote", false));
    EXPECT_FALSE(SceneManager::GetTutorialMode());
    EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey)) << "the old home was cleaned up";
    // The new home is still waiting to be switched in at this point, so it is taken from the
    // loader and not from the running scene.
    VillageScene* next = homeOf(SceneLoader::pendingScene());
    ASSERT_NE(next, nullptr) << "a new home is switched in, which logs in again";
    EXPECT_NE(next, home);
    EXPECT_EQ(settingsFileText().find("o&p=q"), std::string::npos);
}

TEST_F(AccountChoiceTest, AFailedSwitchChangesNothing) {
    struct Case {
        const char* name;
        const char* accountReply;
        // Also decides whether a check request is expected at all: the test fails if one is sent
        // when this is null, or if none is sent when it is set.
        const char* checkReply;  // none: no check is sent
        const char* toast;
        int consistencyFailures;
    };
    // The first two end with a message after the first reply; an account without a password counts
    // as no account. The third is an inconsistency and expects no particular message. The last
    // passes the first step and fails at the credential check.
    const std::vector<Case> cases = {
        {"no other account", R"({"success":true,"done":false})", nullptr,
         "error_occured_during_google_account_restore", 0},
        {"the other account without a password", R"({"success":true,"done":true,"username":"b"})", nullptr,
         "error_occured_during_google_account_restore", 0},
        {"the server refuses", R"({"success":false})", nullptr, nullptr, 1},
        {"the credentials do not check", R"({"success":true,"done":true,"username":"b","password":"p"})",
         R"({"success":false})", "invalid_user", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProcess();
        useScriptedTransport();
        checked = 0;
        toasts.clear();
        consistencyFailures = 0;
        VillageScene* home = homeWithTwoAccounts();
        ASSERT_NE(home, nullptr);
        // Goes straight to the action behind the second button; the box itself is covered by the
        // tests before.
        LoginManager::switchToOtherAccount(home);
        reply(waitForRequest("ns=UserManager&m=getAccountForAnotherPlayGamesId"), c.accountReply);
        const int check = waitForRequest("ns=UserManager&m=checkLoginInfo", 2);
        EXPECT_EQ(check >= 0, c.checkReply != nullptr);
        if (check >= 0) reply(check, c.checkReply);
        if (c.toast) {
            ASSERT_FALSE(toasts.empty());
            EXPECT_EQ(toasts.back(), Lang::getString(c.toast));
        }
        EXPECT_EQ(consistencyFailures, c.consistencyFailures);
        // Whichever step failed, the user name, password and token are still those of the log-in,
        // so the player can carry on with the old account.
        EXPECT_EQ(eng::Settings::shared().getString("username"), "amir");
        EXPECT_EQ(eng::SecureStore::active().get("password"), "s3cret");
        EXPECT_EQ(Comm::token, kToken);
        // An inconsistency leaves for the error scene; anything else stays home.
        EXPECT_EQ(home->isScheduled(VillageScene::kTickKey), c.consistencyFailures == 0);
    }
}

}  // namespace
