// The stand-in server's periphery: saved layouts per slot, feedback, the
// log-in information, the welcome gift once, the administrators' replay
// checks, and the pushes the ping drains in order.

#include "devserver/PeripheryRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "engine/Json.h"

namespace devserver {
namespace {

// Calls the periphery handlers directly on three books owned by the fixture, with no server in
// between. SetUp creates one account, and ask sends a request in its name and parses the reply.
// The tests compare the reply with the books themselves: success tells that a request was
// accepted, done that it had an effect. The last test makes no request; it queues pushes in the
// book and drains them into ping replies.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    eng::parseJson(doc, text);
    return doc;
}

// A missing member, a value other than true and a reply that is not an object all give false, so a
// flag that a refusal leaves out can still be asked for. HasMember must come first, because
// rapidjson's operator[] asserts on a missing name.
bool isTrue(const rapidjson::Value& reply, const char* name) {
    return reply.IsObject() && reply.HasMember(name) && reply[name].IsTrue();
}

class PeripheryRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Account& account = accounts.createAccount();
        user = account.username;
        password = account.password;
    }

    rapidjson::Document ask(const std::string& body) {
        DevRequest request;
        // The steps build on each other: the body is completed with the user, the form is parsed
        // from that body, and ns and m are read from the form.
        request.body = body + "&t=x&u=" + formEncode(user);
        request.form = FormFields::parse(request.body);
        request.ns = request.form.get("ns");
        request.m = request.form.get("m");
        return parse(answerPeripheryRequest(book, accounts, base, request));
    }

    // The books last for one test, so changes carry over from one ask to the next but not into
    // another test.
    PeripheryBook book;
    AccountBook accounts;
    BaseBook base;
    std::string user;
    std::string password;
};

TEST_F(PeripheryRoutesTest, ASavedLayoutComesBackFromItsSlotOnly) {
    const float officeX = base.account(user).buildings.front().x;
    EXPECT_TRUE(isTrue(ask("ns=UserManager&m=saveMap&id=2"), "success"));
    // Moving the building after the save means that only a real restore of slot 2 can bring
    // officeX back.
    base.account(user).buildings.front().x = officeX + 5;

    struct Case {
        const char* body;
        bool success;
        bool done;
    };
    // A valid slot with nothing in it is accepted but not done, while a bad id is refused. The
    // load that changes the base comes last, just before its position is checked.
    const std::vector<Case> cases = {
        {"ns=UserManager&m=loadMap&id=1", true, false},   // nothing saved there
        {"ns=UserManager&m=loadMap&id=4", false, false},  // no such slot
        {"ns=UserManager&m=loadMap&id=x", false, false},
        {"ns=UserManager&m=loadMap&id=2", true, true},
    };
    for (const Case& c : cases) {
        const rapidjson::Document reply = ask(c.body);
        EXPECT_EQ(isTrue(reply, "success"), c.success) << c.body;
        EXPECT_EQ(isTrue(reply, "done"), c.done) << c.body;
    }
    EXPECT_EQ(base.account(user).buildings.front().x, officeX) << "the saved place is back";
}

TEST_F(PeripheryRoutesTest, FeedbackAndLogInInformationAreChecked) {
    // The refused text has 9 characters and the accepted one 11, so the minimum lies between them.
    // An empty e field is no reason to refuse.
    EXPECT_FALSE(isTrue(ask("ns=UserManager&m=sendFeedback&e=&msg=" + formEncode("too short")), "success"));
    EXPECT_TRUE(isTrue(ask("ns=UserManager&m=sendFeedback&e=&msg=" + formEncode("long enough")), "success"));
    ASSERT_EQ(book.feedback.size(), 1u);
    EXPECT_EQ(book.feedback[0].message, "long enough");

    const std::string info = "ns=UserManager&m=requesLoginInfo&email=a%40b.c&username=" + formEncode(user);
    EXPECT_FALSE(isTrue(ask(info + "&password=wrong"), "success"));
    EXPECT_TRUE(isTrue(ask(info + "&password=" + formEncode(password)), "success"));
    // A single entry also proves that the attempt with the wrong password recorded nothing.
    EXPECT_EQ(book.loginInfoSent[user], std::vector<std::string>{"a@b.c"});
}

TEST_F(PeripheryRoutesTest, TheWelcomeGiftIsGivenOnce) {
    EXPECT_TRUE(giftWaiting(book, user));
    const int gems = base.account(user).gems;
    const rapidjson::Document first = ask("ns=UserManager&m=getFreeGem");
    EXPECT_TRUE(isTrue(first, "done"));
    EXPECT_EQ(first["val"].GetInt(), PeripheryBook::kWelcomeGiftGems);
    EXPECT_EQ(base.account(user).gems, gems + PeripheryBook::kWelcomeGiftGems);
    EXPECT_FALSE(giftWaiting(book, user));
    const rapidjson::Document second = ask("ns=UserManager&m=getFreeGem");
    // Asking again is not an error: the request succeeds without done, and the gems stay as they
    // were after the first gift.
    EXPECT_TRUE(isTrue(second, "success"));
    EXPECT_FALSE(isTrue(second, "done"));
    EXPECT_EQ(base.account(user).gems, gems + PeripheryBook::kWelcomeGiftGems);
}

TEST_F(PeripheryRoutesTest, ReplayChecksAreRefusedUnlessTheAccountIsAnAdministrator) {
    for (const char* ns : {"AttackManager", "ChallengeManager"}) {
        SCOPED_TRACE(ns);
        // The flag is cleared at the start of each pass because the pass before left it set.
        accounts.find(user)->isAdmin = false;
        EXPECT_FALSE(isTrue(ask(std::string("ns=") + ns + "&m=validateLog&id=7"), "success"));
        accounts.find(user)->isAdmin = true;
        EXPECT_TRUE(isTrue(ask(std::string("ns=") + ns + "&m=validateLog&id=7"), "accept"));
        // To an administrator an unknown id is still a valid question, so the answer is success
        // without accept, unlike the refusal above.
        const rapidjson::Document unknown = ask(std::string("ns=") + ns + "&m=validateLog&id=8");
        EXPECT_TRUE(isTrue(unknown, "success"));
        EXPECT_FALSE(isTrue(unknown, "accept"));
    }
}

TEST_F(PeripheryRoutesTest, ThePingDrainsTheQueuedPushesInOrder) {
    Pushes push;
    // The bad entry sits between two good ones to show that dropping it neither stops the drain
    // nor leaves a gap: msg_id 2 ends up at index 1.
    push.messages = {R"({"scope":"global","msg_id":1,"msg":"a"})", "not json",
                     R"({"scope":"clan","msg_id":2,"msg":"b"})"};
    push.donationUpdates = {5, 6};
    push.notifications = {"n"};
    push.systemMessages = {{"t", "m"}};
    queuePush(book, user, push);
    rapidjson::Document reply = emptyPingReply();
    drainPushes(book, user, reply);
    ASSERT_EQ(reply["messages"].Size(), 2u) << "the one that is not an object is dropped";
    EXPECT_EQ(reply["messages"][1]["msg_id"].GetInt(), 2);
    EXPECT_EQ(reply["donationUpdates"][1].GetInt(), 6);
    EXPECT_STREQ(reply["notifications"][0]["msg"].GetString(), "n");
    EXPECT_STREQ(reply["system_messages"][0]["title"].GetString(), "t");
    // A fresh reply is used for the second drain, so anything found in it could only have come
    // from the queue.
    rapidjson::Document next = emptyPingReply();
    drainPushes(book, user, next);
    EXPECT_EQ(next["messages"].Size(), 0u) << "each push is delivered once";
}

}  // namespace
}  // namespace devserver
