// The stand-in server's money and oil donations on their own: an amount is
// clamped to what the request lacks, a filled request takes nothing more,
// gems pay per started thousand, and only the request's gang may give.

#include "devserver/DonationRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/LogRoutes.h"

namespace devserver {
namespace {

class DonationRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto state = server.lockState();
        ChatBook& chat = state.get<ChatBook>();
        for (const char* user : {"asker", "giver", "stranger"}) state.get<BaseBook>().account(user);
        placeInGang(chat, "asker", 1, true);
        placeInGang(chat, "giver", 1);
        StoredChatMessage request;
        request.id = chat.nextMessageId++;
        request.scope = "clan";
        request.gangId = 1;
        request.user = "asker";
        request.type = "donate_oil";
        request.maxEnergy = 1500;
        chat.messages.push_back(request);
        msgId = request.id;
    }
    // {"done"} of the donation, or -1 when refused.
    int donate(const std::string& user, const std::string& m, int amount) {
        auto state = server.lockState();
        const std::string text = answerDonationRequest(
            state, requestAs(user, "ns=ClanManager&m=" + m + "&amount=" + std::to_string(amount) +
                                       "&msg_id=" + std::to_string(msgId)));
        rapidjson::Document reply;
        reply.Parse(text.c_str());
        if (!reply["success"].GetBool()) return -1;
        return reply["done"].GetBool() ? 1 : 0;
    }
    BaseAccount account(const std::string& user) {
        auto state = server.lockState();
        return state.get<BaseBook>().account(user);
    }

    DevServer server;
    int msgId = 0;
};

TEST_F(DonationRoutesTest, AnAmountIsClampedToTheLackAndPaidOnce) {
    const BaseAccount asker = account("asker");
    const BaseAccount giver = account("giver");
    EXPECT_EQ(donate("giver", "sendOil", 1000), 1);
    EXPECT_EQ(account("giver").gems, giver.gems - 1);
    EXPECT_EQ(account("giver").oil, giver.oil + 200);
    EXPECT_EQ(account("asker").oil, asker.oil + 1000);
    // Asking for more than the lack gives the lack (500): one gem.
    EXPECT_EQ(donate("giver", "sendOil", 99999), 1);
    EXPECT_EQ(account("asker").oil, asker.oil + 1500);
    EXPECT_EQ(account("giver").gems, giver.gems - 2);
    // Filled: withdrawn, nothing more is taken.
    EXPECT_EQ(donate("giver", "sendOilByAd", 1500), -1);
    EXPECT_EQ(account("asker").oil, asker.oil + 1500);
}

TEST_F(DonationRoutesTest, DonationsTheServerRefusesOrDeclines) {
    const struct {
        const char* user;
        const char* m;
        int amount;
        int answer;
    } cases[] = {
        {"stranger", "sendOil", 100, -1}, {"asker", "sendOil", 100, -1}, {"giver", "sendMoney", 100, -1},
        {"giver", "sendOil", 0, 0},       {"giver", "sendOil", -5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(donate(c.user, c.m, c.amount), c.answer) << c.user << " " << c.m;
    {
        auto state = server.lockState();
        state.get<BaseBook>().account("giver").gems = 0;
    }
    EXPECT_EQ(donate("giver", "sendOil", 100), 0);
    // A video costs no gems.
    EXPECT_EQ(donate("giver", "sendOilByAd", 100), 1);
    EXPECT_EQ(account("giver").gems, 0);
}

}  // namespace
}  // namespace devserver
