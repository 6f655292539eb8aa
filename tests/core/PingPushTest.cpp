// The ping reply as the server's push channel: what each member of a reply
// becomes on the bus and in the two count handlers, in which order, and how
// replies with missing or wrong-typed members are taken (logged, skipped or
// defaulted, the rest still delivered, the timer still re-armed).

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace {

// Flattens every field into one line, so a single string comparison checks the whole message.
// Energy reads as current/max, for example "e2/10". The two refresh flags are written only when
// set, so an expected line ending in " list" also demands that refreshFlag is off.
std::string describe(const ChatPackArg& c) {
    return "chat " + std::to_string(c.msgId) + " u" + std::to_string(c.userId) + " " + c.username + " '" +
           c.msg + "' " + c.date + " t" + std::to_string(c.time) + " " + c.type + " @" + c.scope + " e" +
           std::to_string(c.currentEnergy) + "/" + std::to_string(c.maxEnergy) + " c" +
           std::to_string(c.cost) + " p" + std::to_string(c.donationPerClick) + " " + c.rank + " shop" +
           std::to_string(c.coffeeshopId) + (c.refreshList ? " list" : "") + (c.refreshFlag ? " flag" : "");
}

// Counts the warnings and errors written while it lives; debug and info
// lines are routine and do not count.
class WarningCount {
public:
    // Swaps in its own sink and keeps the one it replaced. Lines are not passed on to that earlier
    // sink while this object lives. count is declared before previous_ and so is already 0 when
    // the new sink goes in; swapping the two declarations would leave the sink installed over an
    // uninitialised count.
    WarningCount()
        : previous_(eng::Log::setSink([this](eng::LogLevel level, const std::string&, const std::string&) {
              // Relies on the levels being ordered by severity, with everything at or above Warn
              // being a complaint.
              if (level >= eng::LogLevel::Warn) ++count;
          })) {}
    ~WarningCount() { eng::Log::setSink(previous_); }
    // The installed sink holds this object's address, and the destructor puts the old sink back. A
    // copy would count nothing itself and would restore the sink a second time.
    WarningCount(const WarningCount&) = delete;
    WarningCount& operator=(const WarningCount&) = delete;

    int count = 0;

private:
    eng::Log::Sink previous_;
};

// Collects every visible effect of a ping reply, from bus events, listener lists and count
// handlers alike, in one transcript. Comparing that one list therefore checks the order across
// channels as well as the contents.
class PingPushTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comm and EventManager keep static state, so leftovers of an earlier test are dropped
        // before this fixture hooks itself in. Listeners registered before clearAll() would be
        // lost.
        Comm::reset();
        EventManager::clearAll();
        savedOil = Comm::serverOilHandler;
        savedFunds = Comm::serverFundsHandler;
        // Both handlers capture the fixture, so they must not outlive it; TearDown puts the saved
        // ones back.
        Comm::serverOilHandler = [this](int oil) { transcript.push_back("oil " + std::to_string(oil)); };
        Comm::serverFundsHandler = [this](int funds) {
            transcript.push_back("fund " + std::to_string(funds));
        };
        EventManager::Listen(EventManager::SendChatMessage, [this](IArg* arg) {
            // A payload of another type, or none at all, gives a null pointer here. It is recorded
            // as "chat ?", so the test fails on a readable difference instead of a crash. The
            // other listeners below do the same.
            auto* chat = dynamic_cast<ChatPackArg*>(arg);
            transcript.push_back(chat ? describe(*chat) : "chat ?");
        });
        EventManager::Listen(EventManager::RemoveChatItemByMessageId, [this](IArg* arg) {
            auto* id = dynamic_cast<Int1Arg*>(arg);
            transcript.push_back("remove " + (id ? std::to_string(id->value) : std::string("?")));
        });
        EventManager::Listen(EventManager::MsgReceived, [this](IArg* arg) {
            auto* texts = dynamic_cast<String2Arg*>(arg);
            transcript.push_back(texts ? "popup " + texts->first + "|" + texts->second : "popup ?");
        });
        EventManager::onErrorListeners.push_back(
            [this](const std::string& text) { transcript.push_back("toast " + text); });
        EventManager::onConsistencyFailedListeners.push_back(
            [this] { transcript.push_back("ConsistencyFailed"); });
    }

    // Everything SetUp installed captures this fixture. It has to be unhooked before the object is
    // destroyed, or a later event would call into dead memory.
    void TearDown() override {
        Comm::serverOilHandler = savedOil;
        Comm::serverFundsHandler = savedFunds;
        Comm::reset();
        EventManager::clearAll();
    }

    // Parses and hands the reply to the ping handler, with the ping
    // outstanding and its timer run out, as the link leaves them.
    void reply(const std::string& json) {
        // The document lives only as long as this call, so whatever a test looks at afterwards
        // must have been copied out of it. The transcript holds its own strings.
        rapidjson::Document document;
        document.Parse(json.data(), json.size());
        // A fatal assertion in a helper leaves only the helper. After a parse error the test
        // itself goes on, and its transcript comparison fails too.
        ASSERT_FALSE(document.HasParseError()) << json;
        // Both values are the opposite of what a successful reply must leave behind. pingFinished
        // being true and the timer standing at the full interval afterwards can therefore only
        // come from the handler.
        Comm::pingFinished = false;
        Comm::pingTimer = -0.1f;
        Comm::onPingReply(&document);
    }

    // Effects in the order they happened, one string each, with the kind as the first word.
    std::vector<std::string> transcript;
    Comm::ServerCountHandler savedOil;
    Comm::ServerCountHandler savedFunds;
};

// A reply of every kind of member, in the order the handler must take them:
// chat, donation updates, toasts, popups, then oil before money.
TEST_F(PingPushTest, FullReplyBecomesEventsInMemberOrder) {
    // The members are deliberately written in another order than they must be delivered: fund
    // before oil, system messages before notifications, chat last. The expected order can thus not
    // come from the JSON. The first time value does not fit 32 bits and has to arrive whole.
    reply(R"({"success":true,"fund":900,"oil":700,
      "system_messages":[{"title":"Raid","msg":"You were raided"}],
      "notifications":[{"msg":"Gang war starts"},{"msg":"Shop open"}],
      "donationUpdates":[41,42],
      "messages":[
        {"scope":"global","msg_id":7,"user_id":3,"username":"ali","msg":"hi","date":"2026-12-27",
         "time":1798400000123,"type":"text","rank":"leader"},
        {"scope":"clan","msg_id":8,"user_id":4,"username":"sara","msg":"need oil","date":"d","time":5,
         "type":"donate_oil","rank":"elder","currentEnergy":2,"maxEnergy":10,"cost":30,"donation_per_click":3},
        {"scope":"coffeeshop","msg_id":9,"user_id":5,"username":"reza","msg":"tea","date":"d","time":6,
         "type":"donate","rank":"guest","coffeeshop_id":12,"currentEnergy":2,"maxEnergy":10,"cost":30,
         "donation_per_click":3}]})");
    // Message 8 is a donation request and carries its progress, e2/10 c30 p3. Message 9 has the
    // same four members, but in the coffeeshop scope they are left out and read e0/0 c0 p0, while
    // its coffeeshop_id 12 is taken. All three messages ask for a list refresh.
    EXPECT_EQ(transcript,
              (std::vector<std::string>{
                  "chat 7 u3 ali 'hi' 2026-12-27 t1798400000123 text @global e0/0 c0 p0 leader shop0 list",
                  "chat 8 u4 sara 'need oil' d t5 donate_oil @clan e2/10 c30 p3 elder shop0 list",
                  "chat 9 u5 reza 'tea' d t6 donate @coffeeshop e0/0 c0 p0 guest shop12 list",
                  "remove 41",
                  "remove 42",
                  "toast Gang war starts",
                  "toast Shop open",
                  "popup Raid|You were raided",
                  "oil 700",
                  "fund 900",
              }));
    EXPECT_TRUE(Comm::pingFinished);
    EXPECT_EQ(Comm::pingTimer, Comm::kPingIntervalSeconds);
}

// One reply together with all it may cause: the exact transcript, whether a warning is logged, and
// whether the reply is refused as a whole.
struct ReplyCase {
    const char* name;
    const char* json;
    std::vector<std::string> transcript;
    bool warns;  // a log line must say something was wrong with the reply
    // Defaults to false, so only the rows that expect a refusal spell it out.
    bool rejected = false;
};

// Takes the transcript and reply() from the fixture and adds the table row as parameter, so SetUp
// and TearDown run anew for each row.
class PingPushShapes : public PingPushTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PingPushShapes, ReplyShape) {
    const ReplyCase& c = GetParam();
    // Must exist before reply() runs, because it only counts lines written during its own
    // lifetime.
    WarningCount warnings;
    reply(c.json);
    EXPECT_EQ(transcript, c.transcript);
    // Holds for refused replies as well: the request is over either way, and a flag left at false
    // would mean a ping still outstanding.
    EXPECT_TRUE(Comm::pingFinished);
    // Whatever else is wrong, a successful reply re-arms the ping; a rejected
    // one leaves the timer run out, so the next idle tick pings again.
    if (c.rejected) {
        // reply() set the timer to -0.1, and a refusal must not touch it.
        EXPECT_LT(Comm::pingTimer, 0);
    } else {
        EXPECT_EQ(Comm::pingTimer, Comm::kPingIntervalSeconds);
    }
    // Checks both directions. A row with warns set to false fails on any warning, so acceptable
    // omissions have to stay quiet.
    EXPECT_EQ(warnings.count > 0, c.warns);
}

const std::vector<ReplyCase> kShapes = {
    {"OnlyTheCounts", R"({"success":true,"fund":5,"oil":6})", {"oil 6", "fund 5"}, false},
    {"EmptyArrays",
     R"({"success":true,"fund":5,"oil":6,"messages":[],"donationUpdates":[],"notifications":[],
        "system_messages":[]})",
     {"oil 6", "fund 5"},
     false},
    {"NullOrMissingTextSkipsTheMessage",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"global","msg_id":1,"user_id":1,"username":"a","msg":null,"date":"d","time":1,"type":"text"},
        {"scope":"global","msg_id":2,"user_id":1,"username":"a","date":"d","time":1,"type":"text"}]})",
     {"oil 2", "fund 1"},
     false},
    {"GlobalWithoutRankIsAMember",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"global","msg_id":3,"user_id":1,"username":"a","msg":"x","date":"d","time":1,"type":"text"}]})",
     {"chat 3 u1 a 'x' d t1 text @global e0/0 c0 p0 member shop0 list", "oil 2", "fund 1"},
     false},
    {"DonateMoneyCarriesItsProgress",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"clan","msg_id":4,"user_id":1,"username":"a","msg":"x","date":"d","time":1,"type":"donate_money",
         "rank":"r","currentEnergy":1,"maxEnergy":4,"cost":9,"donation_per_click":2,"coffeeshop_id":77}]})",
     {"chat 4 u1 a 'x' d t1 donate_money @clan e1/4 c9 p2 r shop0 list", "oil 2", "fund 1"},
     false},
    {"OtherTypesIgnoreProgressMembers",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"clan","msg_id":5,"user_id":1,"username":"a","msg":"x","date":"d","time":1,"type":"text",
         "rank":"r","currentEnergy":1,"maxEnergy":4,"cost":9,"donation_per_click":"bad"}]})",
     {"chat 5 u1 a 'x' d t1 text @clan e0/0 c0 p0 r shop0 list", "oil 2", "fund 1"},
     false},
    {"WrongTypedChatMembersAreDefaulted",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"global","msg_id":"6","user_id":1.5,"username":7,"msg":"x","date":null,"time":"soon",
         "type":"donate","rank":3,"currentEnergy":"1","maxEnergy":4,"cost":9,"donation_per_click":2}]})",
     {"chat 0 u0  'x'  t0 donate @global e0/4 c9 p2 member shop0 list", "oil 2", "fund 1"},
     true},
    {"CoffeeshopWithoutIdOrRank",
     R"({"success":true,"fund":1,"oil":2,"messages":[
        {"scope":"coffeeshop","msg_id":6,"user_id":1,"username":"a","msg":"x","date":"d","time":1,"type":"text"}]})",
     {"chat 6 u1 a 'x' d t1 text @coffeeshop e0/0 c0 p0  shop0 list", "oil 2", "fund 1"},
     true},
    {"NonObjectMessageAndNonStringTextAreSkipped",
     R"({"success":true,"fund":1,"oil":2,"messages":[5,"x",
        {"scope":"global","msg_id":1,"user_id":1,"username":"a","msg":42,"date":"d","time":1,"type":"text"},
        {"scope":"global","msg_id":2,"user_id":1,"username":"a","msg":"ok","date":"d","time":1,"type":"text"}]})",
     {"chat 2 u1 a 'ok' d t1 text @global e0/0 c0 p0 member shop0 list", "oil 2", "fund 1"},
     true},
    {"BadDonationIdsAreSkipped",
     R"({"success":true,"fund":1,"oil":2,"donationUpdates":[3,"4",null,5.5,6]})",
     {"remove 3", "remove 6", "oil 2", "fund 1"},
     true},
    {"BadNotificationsAreSkipped",
     R"({"success":true,"fund":1,"oil":2,"notifications":["bare",{},{"msg":3},{"msg":"ok"}]})",
     {"toast ok", "oil 2", "fund 1"},
     true},
    {"SystemMessageMissingMembersAreEmpty",
     R"({"success":true,"fund":1,"oil":2,"system_messages":[7,{"msg":"only text"},{"title":"t","msg":false}]})",
     {"popup |only text", "popup t|", "oil 2", "fund 1"},
     true},
    {"ArraysOfTheWrongTypeCountAsEmpty",
     R"({"success":true,"fund":1,"oil":2,"messages":{},"donationUpdates":3,"notifications":"x",
        "system_messages":null})",
     {"oil 2", "fund 1"},
     true},
    {"MissingOrBadCountsKeepTheLocalValue",
     R"({"success":true,"fund":"900","notifications":[{"msg":"still shown"}]})",
     {"toast still shown"},
     true},
    {"UnsentCountsKeepTheLocalValueQuietly",
     R"({"success":true,"donationUpdates":[1]})",
     {"remove 1"},
     false},
    {"CountBeyondIntIsNotTaken", R"({"success":true,"fund":3000000000,"oil":-4})", {"oil -4"}, true},
    {"FalseSuccessRejectsEverything",
     R"({"success":false,"fund":1,"oil":2,"donationUpdates":[1]})",
     {"ConsistencyFailed"},
     false,
     true},
    {"TextSuccessRejectsEverything",
     R"({"success":"true","fund":1,"oil":2})",
     {"ConsistencyFailed"},
     false,
     true},
    {"MissingSuccessRejectsEverything",
     R"({"fund":1,"oil":2,"notifications":[{"msg":"x"}]})",
     {"ConsistencyFailed"},
     false,
     true},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Replies, PingPushShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

// The count handlers are optional. Empty ones must neither be called nor stop the reply from
// re-arming the timer.
TEST_F(PingPushTest, WithoutHandlersTheCountsAreDroppedAndTheRestDelivered) {
    Comm::serverOilHandler = nullptr;
    Comm::serverFundsHandler = nullptr;
    reply(R"({"success":true,"fund":1,"oil":2,"donationUpdates":[9]})");
    EXPECT_EQ(transcript, (std::vector<std::string>{"remove 9"}));
    EXPECT_EQ(Comm::pingTimer, Comm::kPingIntervalSeconds);
}

// Another player's bytes reach the screen: every shown text is valid UTF-8,
// bad bytes and lone surrogates as U+FFFD, good text (Persian) untouched.
TEST_F(PingPushTest, ShownTextsAreMadeValidUtf8) {
    // U+FFFD written as its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    reply(
        "{\"success\":true,\"messages\":[{\"scope\":\"global\",\"msg_id\":1,\"user_id\":2,"
        "\"username\":\"a\xFF\",\"msg\":\"x\\udc00y\xD8\xA7\",\"date\":\"\xC3\",\"time\":1,"
        "\"type\":\"text\",\"rank\":\"\xED\xA0\x80\"}],"
        "\"notifications\":[{\"msg\":\"n\x80\"}],"
        "\"system_messages\":[{\"title\":\"\\udfff\",\"msg\":\"\xF4\x90\x80\x80\"}]}");
    // The number of replacements matters. A surrogate in its three-byte form, such as ED A0 80 in
    // the rank, becomes one U+FFFD. F4 90 80 80 lies above U+10FFFF and becomes four, one for each
    // byte. The valid pair D8 A7 stays as it is.
    EXPECT_EQ(transcript, (std::vector<std::string>{
                              "chat 1 u2 a" + fffd + " 'x" + fffd + "y\xD8\xA7' " + fffd +
                                  " t1 text @global e0/0 c0 p0 " + fffd + " shop0 list",
                              "toast n" + fffd, "popup " + fffd + "|" + fffd + fffd + fffd + fffd}));
}

// Chat texts, names and notices are other players' words: a bad reply is
// described by member and position only.
TEST_F(PingPushTest, LogsNameMembersNeverTexts) {
    // Has to be in place before the reply is handled, since the lines below are read from it.
    eng::LogCapture log;
    reply(R"({"success":true,"fund":1,"oil":2,
      "messages":[{"scope":"global","msg_id":"x","user_id":1,"username":"secretname","msg":"secrettext",
                   "date":"d","time":1,"type":"text"}],
      "system_messages":[{"title":"secrettitle"}]})");
    // The message is named by its index in the array and by the member at fault, which is enough
    // to find the problem without quoting the reply.
    EXPECT_TRUE(log.contains("messages[0].\"msg_id\""));
    EXPECT_TRUE(log.contains("system_messages[0].\"msg\""));
    // The user name, the chat text and the title all contain "secret", so one search over every
    // captured line covers the three of them.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// A listener that sends a request of its own while the reply is walked (the
// chat page fetching a channel) must not disturb the rest of the walk.
TEST_F(PingPushTest, ListenerQueueingARequestDoesNotBreakTheWalk) {
    // Added next to the fixture's own listener for the same event, which still records both
    // removals. Each donation id queues one request from inside the walk.
    EventManager::Listen(EventManager::RemoveChatItemByMessageId,
                         [](IArg*) { Comm::get("ns=chat&m=fetch", nullptr); });
    reply(R"({"success":true,"fund":1,"oil":2,"donationUpdates":[1,2]})");
    EXPECT_EQ(transcript, (std::vector<std::string>{"remove 1", "remove 2", "oil 2", "fund 1"}));
    // Two ids, two requests. Nothing ticks Comm in this test, so both are still waiting in the
    // queue.
    EXPECT_EQ(Comm::requestQueue.size(), 2u);
}

// The whole way in: a ping sent over the scripted transport whose reply
// reaches the bus and the handlers, then the next ping after the interval.
TEST_F(PingPushTest, PingOverTheLinkDeliversItsPush) {
    // The director, the main-thread queue and the HTTP client are shared by the whole process, so
    // work left by earlier tests is dropped before the link is used.
    eng::Director::instance().reset();
    eng::MainThread::discardAll();
    // The test keeps its own reference, so it can still count requests and hand in replies after
    // the client has taken the transport.
    auto transport = std::make_shared<eng::HttpScriptedTransport>();
    eng::HttpClient& client = eng::HttpClient::shared();
    client.setTransport(transport);
    client.setTimeoutCap(0);
    // Without a delivery delay, a reply handed over between two frames is dealt with in the next
    // one, which the second frame() below counts on.
    client.setDeliveryDelaySteps(0);
    // Moves the engine and the link by the same 0.1 seconds, the engine first.
    const auto frame = [] {
        eng::Director::instance().step(0.1f);
        Comm::tick(0.1f);
    };

    Comm::doPing = true;
    // Less than one frame, so the first frame() runs the timer out (0.05 - 0.1 is below 0) and
    // sends the ping.
    Comm::pingTimer = 0.05f;
    frame();
    ASSERT_EQ(transport->requestCount(), 1u);
    // Answers the first request with status 200. Nothing is expected on the bus until the next
    // frame.
    transport->deliver(0, 200,
                       R"({"success":true,"fund":10,"oil":20,"system_messages":[{"title":"a","msg":"b"}]})");
    frame();
    EXPECT_EQ(transcript, (std::vector<std::string>{"popup a|b", "oil 20", "fund 10"}));
    EXPECT_EQ(transport->requestCount(), 1u) << "the next ping waits for the interval";
    EXPECT_TRUE(Comm::pingFinished);

    // The client outlives the test, so the scripted transport is taken out again and pending work
    // is thrown away before the next test runs.
    client.setTransport(nullptr);
    eng::MainThread::discardAll();
    eng::Director::instance().reset();
}

}  // namespace
