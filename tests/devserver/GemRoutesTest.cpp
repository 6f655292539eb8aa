// The stand-in server's gem and achievement routes: what it credits, what it
// refuses, and that each credit lands on the account's gems.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GemRoutes.h"
#include "devserver/VillageRoutes.h"
#include "engine/Json.h"

namespace {

using namespace devserver;

constexpr const char* kUser = "u-1";

// Returns an owning document, so the reply string may be a temporary.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    eng::parseJson(doc, text);
    return doc;
}

// Calls answerGemRequest directly on three books the fixture owns, with no server and no lock. A
// test can therefore set a record, ask, and read the same record back.
class GemRoutesTest : public ::testing::Test {
protected:
    // Builds the request from the body alone: the user is appended as "u", and ns and m are read
    // back from the parsed form, so they can't disagree with it.
    rapidjson::Document ask(const std::string& body, const std::string& user = kUser) {
        DevRequest request;
        request.body = body + "&u=" + formEncode(user);
        request.form = FormFields::parse(request.body);
        request.ns = request.form.get("ns");
        request.m = request.form.get("m");
        return parsed(answerGemRequest(gems, base, accounts, request));
    }
    // The amount is far from any product's on purpose, so a route that credited it would fail. The
    // token must be encoded, because a bare "+" would decode to a space and no longer match the
    // issued token.
    rapidjson::Document buy(const std::string& token, const std::string& user = kUser) {
        return ask("ns=UserManager&m=buyGem&amount=99999&token=" + formEncode(token) + "&service=store",
                   user);
    }
    int accountGems(const std::string& user = kUser) { return base.account(user).gems; }

    GemBook gems;
    BaseBook base;
    AccountBook accounts;
};

// Two rules at once: the token decides how much is credited, and it is spent for everyone, not
// just for the account that used it.
TEST_F(GemRoutesTest, PurchaseCreditsTheTokensProductOnce) {
    const int start = accountGems();
    const std::string token = gems.issuePurchaseToken("c02500");
    // Makes sure the token holds a character that form encoding must escape; otherwise the test
    // would pass without proving that such tokens survive the trip.
    EXPECT_NE(token.find_first_of("+/="), std::string::npos);
    rapidjson::Document first = buy(token);
    EXPECT_TRUE(first["success"].IsTrue());
    EXPECT_TRUE(first["done"].IsTrue());
    EXPECT_EQ(first["gem"].GetInt(), 2500) << "the product's gems, not the amount sent";
    EXPECT_EQ(accountGems(), start + 2500);

    // A replay, by the same account or another, is refused and credits nothing.
    for (const char* who : {kUser, "u-2"}) {
        rapidjson::Document again = buy(token, who);
        EXPECT_TRUE(again["success"].IsTrue());
        // A replay is an answered request with "done" false, not a failed one, so "success" stays
        // true.
        EXPECT_TRUE(again["done"].IsFalse());
        EXPECT_STREQ(again["error_id"].GetString(), "purchase_already_credited");
    }
    EXPECT_EQ(accountGems(), start + 2500);
    // The second account holds exactly the starting gems, so the refused replay left nothing
    // there.
    EXPECT_EQ(accountGems("u-2"), BaseAccount::kStartGems);
}

TEST_F(GemRoutesTest, TokenTheStoreNeverIssuedIsRefused) {
    const int start = accountGems();
    // Contains a product's name but was never issued. The error differs from a replay's, which
    // lets the client tell the two apart.
    rapidjson::Document reply = buy("gpa.1+c14000/store==");
    EXPECT_TRUE(reply["done"].IsFalse());
    EXPECT_STREQ(reply["error_id"].GetString(), "purchase_not_verified");
    EXPECT_EQ(accountGems(), start);
}

TEST_F(GemRoutesTest, CouponIsRedeemedOncePerAccount) {
    const int start = accountGems();
    auto claim = [this](const std::string& coupon, const std::string& user) {
        return ask("ns=UserManager&m=claimCoupon&coupon=" + formEncode(coupon), user);
    };
    rapidjson::Document first = claim("WELCOME-GEMS", kUser);
    EXPECT_TRUE(first["claimed"].IsTrue());
    EXPECT_EQ(first["gem"].GetInt(), 50);
    EXPECT_TRUE(claim("WELCOME-GEMS", kUser)["claimed"].IsFalse());
    EXPECT_TRUE(claim("WELCOME-GEMS", "u-2")["claimed"].IsTrue()) << "another account has its own use";
    // Coupon codes are case-sensitive.
    EXPECT_TRUE(claim("welcome-gems", kUser)["claimed"].IsFalse());
    // A code outside ASCII has to come through percent-encoding byte for byte to match.
    EXPECT_TRUE(claim("نوروز۱۴۰۵", kUser)["claimed"].IsTrue());
    // 50 from the first coupon and 30 from the second; the use by "u-2" was paid to that account.
    EXPECT_EQ(accountGems(), start + 80);
}

TEST_F(GemRoutesTest, VideoPaysTheAccountsFigure) {
    // A reference into the book, so the figure set next is the one the route reads.
    Account& account = accounts.createAccount();
    account.freeGemPerVideo = 4;
    const int start = accountGems(account.username);
    // The figure comes from the AccountBook while the gems land in the BaseBook, joined by the
    // username.
    rapidjson::Document reply = ask("ns=UserManager&m=getFreeGemForVideo", account.username);
    EXPECT_EQ(reply["amount"].GetInt(), 4);
    EXPECT_EQ(accountGems(account.username), start + 4);
}

// The claims the server takes, checked against the account's own record.
struct ClaimCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* achievement;
    int level;
    bool accepted;
};

// The fixture supplies the books and WithParamInterface supplies GetParam(); each case runs as its
// own test on fresh books.
class AchievementClaimTest : public GemRoutesTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(AchievementClaimTest, ClaimMustBeTheNextStarTheAccountReached) {
    BaseAccount& account = base.account(kUser);
    account.totalMoney = 60000;  // rockefeller: two stars reached
    // One star is taken already, so of the two reached only level 2 is left to claim.
    gems.claimedStars[kUser]["rockefeller"] = 1;
    const int start = account.gems;
    const std::string body = std::string("ns=AchievementManager&m=obtainAchievement&achievement=") +
                             GetParam().achievement + "&level=" + std::to_string(GetParam().level);
    rapidjson::Document reply = ask(body);
    EXPECT_EQ(reply["success"].IsTrue(), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(reply["gem"].GetInt(), 25);
        EXPECT_EQ(account.gems, start + 25);
        // The claim must be recorded as well as paid, or the same star could be claimed again.
        EXPECT_EQ(gems.claimedStars[kUser][GetParam().achievement], GetParam().level);
    } else {
        EXPECT_EQ(account.gems, start);
    }
}

// With star 1 claimed and two reached, level 2 is the one accepted claim. Level 1 is spent and
// level 3 is past what was reached; "oil_master" has no claimed star, so its level 2 would skip
// level 1.
INSTANTIATE_TEST_SUITE_P(Claims, AchievementClaimTest,
                         ::testing::Values(ClaimCase{"NextStar", "rockefeller", 2, true},
                                           ClaimCase{"AlreadyClaimed", "rockefeller", 1, false},
                                           ClaimCase{"NotReached", "rockefeller", 3, false},
                                           ClaimCase{"Skipping", "oil_master", 2, false},
                                           ClaimCase{"NoWinsKept", "fighter", 1, false},
                                           ClaimCase{"Unknown", "emperor", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GemRoutesTest, HomeRecordCarriesTheClaimedStars) {
    gems.claimedStars[kUser]["banker"] = 2;
    // The claimed stars are kept in the GemBook, so the caller passes them in beside the BaseBook.
    rapidjson::Document record = parsed(answerSetupHome(base, kUser, 0, gems.claimedStars[kUser]));
    EXPECT_EQ(record["achievements"]["achievements"]["banker"].GetInt(), 2);
}

}  // namespace
