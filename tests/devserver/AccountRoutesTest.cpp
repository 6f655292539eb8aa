// The stand-in server's accounts on their own, without HTTP: what a sign-up
// hands out, what a log-in checks and answers, and how the name and the Play
// Games binding change an account.

#include "devserver/AccountRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <string>
#include <vector>

#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devserver {
namespace {

// Only the s1, s2 and s3 parts differ, so a log-in answer that swaps or repeats an endpoint fails
// the server1 to server3 comparisons below.
const std::array<std::string, 3> kEndpoints = {"http://127.0.0.1:1/s1/api/index.php?",
                                               "http://127.0.0.1:1/s2/api/index.php?",
                                               "http://127.0.0.1:1/s3/api/index.php?"};

// The document holds its own copies of the strings, so the reply text may go away after this call.
// Text that isn't JSON leaves the document without an object, which isTrue then reports as false
// instead of crashing the test.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

// The order of the checks matters: rapidjson asserts when HasMember is called on something that
// isn't an object, or when operator[] is given a member that isn't there. Only a JSON true counts;
// a 1, the string "true" or a missing member gives false.
bool isTrue(const rapidjson::Document& reply, const char* name) {
    return reply.IsObject() && reply.HasMember(name) && reply[name].IsTrue();
}

// Builds by hand what the routes read from a request. ns and m are taken out of the parsed form,
// so a test names its route simply by writing ns= and m= into the body.
DevRequest requestOf(const std::string& body) {
    DevRequest request;
    request.body = body;
    request.form = FormFields::parse(body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    return request;
}

// Each test gets a new fixture, so accounts, sessions, name changes and Play Games bindings made
// in one test are not there in the next. The account book and the session book are separate from
// the base book, which holds the gems a name change is paid with.
class AccountRoutesTest : public ::testing::Test {
protected:
    // A sign-up, as the game sends it; the new account's credentials.
    std::pair<std::string, std::string> signUp() {
        // Signing up goes through the route itself and not by writing into the book, so the
        // credentials the tests log in with are the ones a client would have received.
        const rapidjson::Document reply = parse(answerSignup(book));
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(isTrue(reply, "success"));
        return {reply["username"].GetString(), reply["password"].GetString()};
    }

    // The defaults describe a log-in that is accepted: a current version, no Play Games id and no
    // job id to stay above. A test passes only the argument it is about.
    rapidjson::Document logIn(const std::string& user, const std::string& password,
                              const std::string& version = "10.4", const std::string& playGamesId = "",
                              int clientJidFloor = 0) {
        // User, password and Play Games id are form-encoded, since a raw & or = in a password
        // would split the field and a raw + would be read as a space. The version goes in as it
        // is, so pass only plain text there.
        const std::string body = "ns=login&u=" + formEncode(user) + "&p=" + formEncode(password) +
                                 "&lang=fa&v=" + version +
                                 "&os=android&device=d&playgamesid=" + formEncode(playGamesId);
        return parse(answerLogin(book, sessions, requestOf(body), kEndpoints, clientJidFloor));
    }

    // Here u is the account that asks. It is appended last, so the body given must not carry a u
    // of its own; an account that is merely talked about travels under another field name, such as
    // username.
    rapidjson::Document ask(const std::string& body, const std::string& user) {
        return parse(answerAccountRequest(book, requestOf(body + "&t=x&u=" + formEncode(user)), &base));
    }

    AccountBook book;
    SessionBook sessions;
    BaseBook base;
};

// The odd characters in the password are wanted: a client that forgets to encode one of them can't
// log in, so the mistake shows at once. Two sign-ups are made because distinct names, passwords
// and user ids can only be seen by comparing.
TEST_F(AccountRoutesTest, ASignUpMakesADistinctAccountWhosePasswordNeedsEncoding) {
    const auto [first, firstPassword] = signUp();
    const auto [second, secondPassword] = signUp();
    EXPECT_NE(first, second);
    EXPECT_NE(firstPassword, secondPassword);
    for (const char* special : {"&", "=", "+", "%", " "})
        EXPECT_NE(firstPassword.find(special), std::string::npos) << special;
    // Stops the test here if the account is missing, since the next lines use the pointer.
    ASSERT_NE(book.find(first), nullptr);
    EXPECT_TRUE(book.find(first)->name.empty()) << "a new account has no display name yet";
    EXPECT_NE(book.find(first)->userId, book.find(second)->userId);
}

TEST_F(AccountRoutesTest, ALogInAnswersEveryMemberWithTheServersOwnEndpoints) {
    const auto [user, password] = signUp();
    // The account remembers job id 3 while the caller says the base still holds 7. The answer must
    // be the larger of the two, 7, so that a new job can't take an id already in use.
    book.find(user)->clientJid = 3;
    const rapidjson::Document reply = logIn(user, password, "10.4", "", 7);
    ASSERT_TRUE(isTrue(reply, "success"));
    for (const char* text : {"token", "name", "clan", "lang", "server1", "server2", "server3"})
        EXPECT_TRUE(reply.HasMember(text) && reply[text].IsString()) << text;
    for (const char* flag : {"hasWar", "hasChallenge", "hasClan", "enableReport", "isAdmin", "hasDuel",
                             "hasGift", "canChangeNameFree", "isDebug", "multiplePlayGames"})
        EXPECT_TRUE(reply.HasMember(flag) && reply[flag].IsBool()) << flag;
    for (const char* number :
         {"changeNameGem", "freeGemPerShare", "freeGemPerVideo", "client_jid", "user_id"})
        EXPECT_TRUE(reply.HasMember(number) && reply[number].IsInt()) << number;
    // One side is a std::string, so this compares text. The name and lang checks below have C
    // strings on both sides and need EXPECT_STREQ, as EXPECT_EQ would compare the pointers.
    EXPECT_EQ(reply["server1"].GetString(), kEndpoints[0]);
    EXPECT_EQ(reply["server2"].GetString(), kEndpoints[1]);
    EXPECT_EQ(reply["server3"].GetString(), kEndpoints[2]);
    EXPECT_STREQ(reply["name"].GetString(), "");
    EXPECT_STREQ(reply["lang"].GetString(), "en") << "the server's choice for a new account";
    EXPECT_EQ(reply["client_jid"].GetInt(), 7) << "never below a job id the base still holds";
    EXPECT_EQ(reply["user_id"].GetInt(), book.find(user)->userId);
    // The token is only useful if the session book leads from it back to the same user, so it is
    // looked up there and not just checked for being present.
    const auto issued = sessions.userByToken.find(reply["token"].GetString());
    ASSERT_NE(issued, sessions.userByToken.end());
    EXPECT_EQ(issued->second, user);
}

TEST_F(AccountRoutesTest, ALogInIsRefusedForBadCredentialsAndOldClients) {
    const auto [user, password] = signUp();
    struct Case {
        const char* name;
        std::string user;
        std::string password;
        std::string version;
        bool versionError;
    };
    // Version 10.4 is the oldest one accepted, and a version that is empty or not a number is
    // treated like one that is too old. versionError tells the two kinds of refusal apart: it must
    // be set for the version cases and stay unset for wrong credentials.
    const std::vector<Case> cases = {
        {"wrong password", user, password + "x", "10.4", false},
        {"unknown user", "nobody", password, "10.4", false},
        {"the password without its encoded characters", user, "pw1", "10.4", false},
        {"an older client", user, password, "10.3", true},
        {"no version", user, password, "", true},
        {"a version that is not a number", user, password, "ten", true},
    };
    for (const Case& c : cases) {
        const rapidjson::Document reply = logIn(c.user, c.password, c.version);
        EXPECT_FALSE(isTrue(reply, "success")) << c.name;
        EXPECT_EQ(isTrue(reply, "version_error"), c.versionError) << c.name;
        EXPECT_FALSE(reply.HasMember("token")) << c.name;
    }
    // Checked after all the refusals and before the accepted log-in below, which does open a
    // session.
    EXPECT_TRUE(sessions.userByToken.empty());
    EXPECT_TRUE(isTrue(logIn(user, password, "11"), "success")) << "a newer client is welcome";
}

TEST_F(AccountRoutesTest, ANameOfThreeToThirtyBytesIsStored) {
    const auto [user, password] = signUp();
    struct Case {
        std::string name;
        bool accepted;
    };
    // Both limits are tested from each side: 2 bytes refused and 3 taken, 30 taken and 31 refused.
    // The accepted names run in order on one account: "abc" is its first name, the thirty z its
    // free change, and "Amir & Co" is paid in gems, so this also relies on a new account being
    // able to pay the price once.
    const std::vector<Case> cases = {
        {"ab", false},       {std::string(31, 'a'), false}, {"abc", true}, {std::string(30, 'z'), true},
        {"Amir & Co", true},
    };
    for (const Case& c : cases) {
        const rapidjson::Document reply = ask("ns=UserManager&m=setName&name=" + formEncode(c.name), user);
        EXPECT_EQ(isTrue(reply, "success"), c.accepted) << c.name;
        EXPECT_EQ(isTrue(reply, "changed"), c.accepted) << c.name;
    }
    // The last accepted name is the one left. Its & and spaces must come through the form encoding
    // unharmed, both in the book and in the next log-in's answer.
    EXPECT_EQ(book.find(user)->name, "Amir & Co");
    EXPECT_STREQ(logIn(user, password)["name"].GetString(), "Amir & Co");
    EXPECT_FALSE(isTrue(ask("ns=UserManager&m=setName&name=Amir", "nobody"), "success"));
}

TEST_F(AccountRoutesTest, AChangeIsFreeOnceThenCostsGemsAndATakenNameIsKept) {
    const auto [user, password] = signUp();
    const auto [other, otherPassword] = signUp();
    ASSERT_TRUE(isTrue(ask("ns=UserManager&m=setName&name=Taken", other), "changed"));
    // Gems and price are copied as numbers before the first change, so the expected amounts don't
    // move along with the account.
    const int gems = base.account(user).gems;
    const int price = book.find(user)->changeNameGem;
    struct Case {
        const char* name;
        bool changed;
        int gemsAfter;
        bool freeAfter;
    };
    // The cases depend on their order, as each starts from the state the one before left. "First"
    // costs nothing and keeps the free change, "Second" uses it up, "Taken" is turned down without
    // a charge, and "Third" takes the price from the gems.
    const std::vector<Case> cases = {
        {"First", true, gems, true},           // a new account's first name
        {"Second", true, gems, false},         // the free change
        {"Taken", false, gems, false},         // another player's name
        {"Third", true, gems - price, false},  // paid
    };
    for (const Case& c : cases) {
        const rapidjson::Document reply = ask(std::string("ns=UserManager&m=setName&name=") + c.name, user);
        // A name that is taken is still answered with success; only changed tells the client
        // whether the name was stored.
        EXPECT_TRUE(isTrue(reply, "success")) << c.name;
        EXPECT_EQ(isTrue(reply, "changed"), c.changed) << c.name;
        EXPECT_EQ(base.account(user).gems, c.gemsAfter) << c.name;
        EXPECT_EQ(book.find(user)->canChangeNameFree, c.freeAfter) << c.name;
    }
    EXPECT_EQ(book.find(user)->name, "Third");
    // One gem below the price is the closest amount that must still be refused.
    base.account(user).gems = price - 1;
    EXPECT_FALSE(isTrue(ask("ns=UserManager&m=setName&name=Fourth", user), "changed")) << "short of gems";
    EXPECT_EQ(book.find(user)->name, "Third");
}

TEST_F(AccountRoutesTest, APlayGamesIdBoundElsewhereOffersTheOtherAccount) {
    const auto [first, firstPassword] = signUp();
    const auto [second, secondPassword] = signUp();
    EXPECT_FALSE(isTrue(logIn(first, firstPassword, "10.4", "g:1"), "multiplePlayGames"))
        << "an unbound id is bound to the account that logs in with it";
    EXPECT_FALSE(isTrue(logIn(first, firstPassword, "10.4", "g:1"), "multiplePlayGames"));
    // The id still belongs to the first account. Logging in with it from the second one raises the
    // flag and leaves the binding alone, which the lookup that follows depends on.
    EXPECT_TRUE(isTrue(logIn(second, secondPassword, "10.4", "g:1"), "multiplePlayGames"));

    // The switch: the account bound to the id, then the check of its credentials.
    const rapidjson::Document other =
        ask("ns=UserManager&m=getAccountForAnotherPlayGamesId&id=g%3A1", second);
    // success says the request was handled, done says an account was found for the id. The lookup
    // of the unbound g:2 further down has the first without the second.
    ASSERT_TRUE(isTrue(other, "success"));
    ASSERT_TRUE(isTrue(other, "done"));
    EXPECT_EQ(other["username"].GetString(), first);
    EXPECT_EQ(other["password"].GetString(), firstPassword);
    EXPECT_TRUE(isTrue(ask("ns=UserManager&m=checkLoginInfo&username=" + formEncode(first) +
                               "&password=" + formEncode(firstPassword),
                           second),
                       "success"));
    EXPECT_FALSE(
        isTrue(ask("ns=UserManager&m=checkLoginInfo&username=" + formEncode(first) + "&password=x", second),
               "success"));

    // Keeping the current account binds the id to it instead.
    EXPECT_TRUE(isTrue(ask("ns=UserManager&m=updatePlayGamesId&id=g%3A1", second), "success"));
    // An id belongs to one account at a time, so after the rebinding the roles are swapped: the
    // second account logs in without the flag and the first one now gets it.
    EXPECT_FALSE(isTrue(logIn(second, secondPassword, "10.4", "g:1"), "multiplePlayGames"));
    EXPECT_TRUE(isTrue(logIn(first, firstPassword, "10.4", "g:1"), "multiplePlayGames"));

    const rapidjson::Document none = ask("ns=UserManager&m=getAccountForAnotherPlayGamesId&id=g%3A2", second);
    EXPECT_TRUE(isTrue(none, "success"));
    EXPECT_FALSE(isTrue(none, "done"));
    EXPECT_FALSE(isTrue(ask("ns=UserManager&m=updatePlayGamesId&id=", second), "success"));
}

}  // namespace
}  // namespace devserver
