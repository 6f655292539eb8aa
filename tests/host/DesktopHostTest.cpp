/*
 * Checks the path of a call from the game to the host: a typed HostApp function goes through the
 * active bridge, which parses the signature, checks the arguments against it, and has DesktopHost
 * record the call and answer it. A call can end in three ways: offered, skipped because the host
 * lacks the method, or refused before it is recorded. The active bridge is process-wide, so the
 * fixture installs a fresh DesktopHost for each test and takes it out afterwards. The tests also
 * read the log, which must hide the token and shorten long texts while the host receives both
 * whole.
 */
#include "host/DesktopHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "host/HostApp.h"
#include "host/HostBridge.h"

namespace {

using host::DesktopHost;
using host::HostApp;
using host::HostArg;

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { host::setActiveBridge(desktop_); }
    // Null brings the default bridge back, so results and missing methods set up on this test's
    // host cannot reach a later test.
    void TearDown() override { host::setActiveBridge(nullptr); }

    std::shared_ptr<DesktopHost> desktop_ = std::make_shared<DesktopHost>();
};

// Every host method the game calls, through its typed function: the host
// sees the right name, signature and arguments.
TEST_F(DesktopHostTest, EachHostMethodArrivesWithItsSignatureAndArguments) {
    // One row per typed function: the call to make, and the name, signature and arguments the host
    // must see.
    struct Case {
        std::function<void()> call;
        const char* method;
        const char* signature;
        std::vector<HostArg> args;
    };
    const std::string kString = "Ljava/lang/String;";
    const std::vector<Case> kCases = {
        {[] { HostApp::connectToPlayGames(); }, "connectToPlayGames", "()V", {}},
        {[] { HostApp::getPlayGamesPlayerId(); }, "getPlayGamesPlayerId", "()Ljava/lang/String;", {}},
        {[] { HostApp::getDeviceId(); }, "getDeviceId", "()Ljava/lang/String;", {}},
        {[] { HostApp::showLocalNotification("Your gym is ready", 3600, 7); },
         "showLocalNotification",
         "(Ljava/lang/String;II)V",
         {std::string("Your gym is ready"), 3600, 7}},
        {[] { HostApp::cancelLocalNotification(7); }, "cancelLocalNotification", "(I)V", {7}},
        {[] { HostApp::rateApp(); }, "rateApp", "()V", {}},
        {[] { HostApp::forceUpdate(); }, "forceUpdate", "()V", {}},
        {[] { HostApp::reportAttackLog("gang_boss_42", "tok-abc"); },
         "reportAttackLog",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("gang_boss_42"), std::string("tok-abc")}},
        {[] { HostApp::writeToDebug("[]"); }, "writeToDebug", "(Ljava/lang/String;)V", {std::string("[]")}},
        {[] { HostApp::openUrl("https://example.org/help"); },
         "openUrl",
         "(Ljava/lang/String;)V",
         {std::string("https://example.org/help")}},
        {[] { HostApp::showAdForDonateMoney(); }, "showAdForDonateMoney", "()V", {}},
        {[] { HostApp::showAdForDonateOil(); }, "showAdForDonateOil", "()V", {}},
        {[] { HostApp::showAdForGem(); }, "showAdForGem", "()V", {}},
        {[] { HostApp::shareLink("https://example.org/invite"); },
         "shareLink",
         "(Ljava/lang/String;)V",
         {std::string("https://example.org/invite")}},
        {[] { HostApp::buyGem("gems_500"); }, "buyGem", "(Ljava/lang/String;)V", {std::string("gems_500")}},
        {[] { HostApp::consumePurchase(); }, "consumePurchase", "()V", {}},
    };
    // A method added to HostApp::methods() without a row here fails at once, which keeps the table
    // complete.
    ASSERT_EQ(kCases.size(), HostApp::methods().size());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.method);
        // Cleared for each row, so the size check and calls()[0] below speak of this row's call
        // alone.
        desktop_->clearCalls();
        c.call();
        ASSERT_EQ(desktop_->calls().size(), 1u);
        const auto& recorded = desktop_->calls()[0];
        EXPECT_TRUE(recorded.offered);
        EXPECT_EQ(recorded.call.method, c.method);
        EXPECT_EQ(recorded.call.signature, c.signature);
        EXPECT_EQ(recorded.call.args, c.args);
    }
}

TEST_F(DesktopHostTest, StringMethodsAnswerWhatWasConfigured) {
    EXPECT_EQ(HostApp::getPlayGamesPlayerId(), "");  // not signed in
    EXPECT_EQ(HostApp::getDeviceId(), DesktopHost::kDefaultDeviceId);
    desktop_->setResult("getPlayGamesPlayerId", "g-1234");
    desktop_->setResult("getDeviceId", "device-x");
    EXPECT_EQ(HostApp::getPlayGamesPlayerId(), "g-1234");
    EXPECT_EQ(HostApp::getDeviceId(), "device-x");
    // A void method never answers text, whatever is configured.
    desktop_->setResult("rateApp", "surprise");
    EXPECT_EQ(host::activeBridge().call("rateApp", "()V"), "");
}

TEST_F(DesktopHostTest, AMissingHostMethodIsSkippedAndRecorded) {
    desktop_->setMissing("rateApp");
    desktop_->setMissing("getPlayGamesPlayerId");
    // A configured answer must not come out of a method the host does not have: the call below
    // gets empty text, not "g-1234".
    desktop_->setResult("getPlayGamesPlayerId", "g-1234");

    HostApp::rateApp();
    EXPECT_EQ(HostApp::getPlayGamesPlayerId(), "");
    HostApp::connectToPlayGames();  // still offered
    // The host looks methods up by name and signature: either one wrong is
    // a method it does not have.
    EXPECT_EQ(host::activeBridge().call("getDeviceId", "(I)Ljava/lang/String;", {1}), "");
    host::activeBridge().call("launchRockets", "()V");

    // Entries are name and signature joined by a space, in call order. connectToPlayGames is
    // absent because the host offers it.
    EXPECT_EQ(desktop_->skipped(),
              (std::vector<std::string>{"rateApp ()V", "getPlayGamesPlayerId ()Ljava/lang/String;",
                                        "getDeviceId (I)Ljava/lang/String;", "launchRockets ()V"}));
    // Skipped calls are recorded as well, with offered false: rateApp, getPlayGamesPlayerId,
    // connectToPlayGames, getDeviceId with the wrong signature and launchRockets make five. Index
    // 2 is therefore connectToPlayGames, the one that was offered.
    EXPECT_EQ(desktop_->calls().size(), 5u);
    EXPECT_TRUE(desktop_->calls()[2].offered);
    EXPECT_EQ(desktop_->countOf("rateApp"), 1u);

    // Both ways of making a method available work on a running host: taking the missing mark off a
    // known one, and offering a name and signature it did not know.
    desktop_->setMissing("rateApp", false);
    HostApp::rateApp();
    EXPECT_TRUE(desktop_->calls().back().offered);
    desktop_->offer("launchRockets", "()V");
    host::activeBridge().call("launchRockets", "()V");
    EXPECT_TRUE(desktop_->calls().back().offered);
}

TEST_F(DesktopHostTest, ArgumentsThatDoNotFitAreRefusedBeforeTheHost) {
    struct Case {
        const char* signature;
        std::vector<HostArg> args;
    };
    // The first four rows have a good signature and arguments that do not fit it; the others have
    // signatures that do not parse or use kinds the bridge does not support, such as V as a
    // parameter.
    const std::vector<Case> kCases = {
        {"(Ljava/lang/String;II)V", {std::string("text"), 1}},                 // too few
        {"(Ljava/lang/String;II)V", {std::string("text"), 1, 2, 3}},           // too many
        {"(Ljava/lang/String;II)V", {1, 2, 3}},                                // int for a string
        {"(Ljava/lang/String;II)V", {std::string("a"), std::string("b"), 3}},  // string for an int
        {"Ljava/lang/String;II)V", {std::string("a"), 1, 2}},                  // not a signature
        {"(Ljava/lang/String;II)", {std::string("a"), 1, 2}},
        {"(Ljava/lang/String;II)I", {std::string("a"), 1, 2}},  // a result kind no host method has
        {"(Ljava/lang/Object;)V", {std::string("a")}},
        {"(V)V", {}},
        {"()VV", {}},
    };
    eng::LogCapture log;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(host::activeBridge().call("showLocalNotification", c.signature, c.args), "");
    }
    // A refused call leaves no record at all, unlike a missing method, which is recorded as not
    // offered. Each of the ten rows writes exactly one log line instead.
    EXPECT_TRUE(desktop_->calls().empty());
    EXPECT_EQ(log.lines().size(), kCases.size());
    // The lines name the method, never the arguments.
    EXPECT_FALSE(log.contains("text"));
}

TEST_F(DesktopHostTest, SignaturesParse) {
    using Kind = host::HostSignature::Kind;
    auto sig = host::HostSignature::parse("(Ljava/lang/String;II)V");
    ASSERT_TRUE(sig.has_value());
    EXPECT_EQ(sig->params, (std::vector<Kind>{Kind::String, Kind::Int, Kind::Int}));
    EXPECT_EQ(sig->result, Kind::Void);
    sig = host::HostSignature::parse("()Ljava/lang/String;");
    ASSERT_TRUE(sig.has_value());
    EXPECT_TRUE(sig->params.empty());
    EXPECT_EQ(sig->result, Kind::String);
    // Each string breaks one part of the form: nothing at all, no result after the parentheses, an
    // unclosed or unopened parameter list, or a class name without its closing semicolon.
    for (const char* bad : {"", "()", "(", ")V", "(I", "(Ljava/lang/String)V", "(I)Ljava/lang/String"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(host::HostSignature::parse(bad).has_value());
    }
}

TEST_F(DesktopHostTest, TheTokenNeverReachesTheLog) {
    const std::string kToken = "t0k3n-5ecret-9f8e7d";
    eng::LogCapture log;
    HostApp::reportAttackLog("gang_boss_42", kToken);
    ASSERT_EQ(desktop_->calls().size(), 1u);
    // Hiding applies to the log text only. The recorded argument is the full token, so a test that
    // prints recorded calls would print it too.
    EXPECT_EQ(std::get<std::string>(desktop_->calls()[0].call.args[1]), kToken);  // the host got it
    EXPECT_TRUE(log.contains("reportAttackLog(\"gang_boss_42\", <hidden>)"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;

    // Also when the host does not offer the method.
    desktop_->setMissing("reportAttackLog");
    // Lowered to Debug so that lines below Info are captured and searched as well. The level is
    // set through a static call and would carry over into later tests, so it goes back to Info
    // straight after the call.
    eng::Log::setMinLevel(eng::LogLevel::Debug);
    HostApp::reportAttackLog("gang_boss_42", kToken);
    eng::Log::setMinLevel(eng::LogLevel::Info);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(DesktopHostTest, LongTextsAreCutShortInTheLogOnly) {
    const std::string replay(5000, 'x');
    eng::LogCapture log;
    HostApp::writeToDebug(replay);
    EXPECT_EQ(std::get<std::string>(desktop_->calls()[0].call.args[0]), replay);
    // One line for the call, with the 5000 characters cut so that the whole line stays under 300.
    // The full length is still given in bytes.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].size(), 300u);
    EXPECT_NE(log.lines()[0].find("(5000 bytes)"), std::string::npos);
}

// A plain TEST without the fixture, because the subject is what is active when nobody has
// installed a bridge.
TEST(HostBridgeActive, ADesktopHostIsThereByDefault) {
    auto installed = std::make_shared<DesktopHost>();
    host::setActiveBridge(installed);
    EXPECT_EQ(&host::activeBridge(), installed.get());
    auto previous = host::setActiveBridge(nullptr);
    EXPECT_EQ(previous, installed);
    // The old host is still held by `installed`, so its address cannot be reused and a different
    // address really means a different object.
    EXPECT_NE(&host::activeBridge(), installed.get());
    EXPECT_NE(dynamic_cast<DesktopHost*>(&host::activeBridge()), nullptr);
    EXPECT_EQ(HostApp::getDeviceId(), DesktopHost::kDefaultDeviceId);
}

}  // namespace
