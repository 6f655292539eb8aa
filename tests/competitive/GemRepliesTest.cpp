// The readers of the server's gem replies and of the stored purchases take
// only what has the right type; everything else reads as absent.

#include <gtest/gtest.h>

#include "competitive/GemReplies.h"

namespace {

// The parse result is not looked at: for broken text the readers get whatever document is left and
// must treat its members as absent. A rapidjson document can't be copied, so it is handed out by
// move.
rapidjson::Document doc(const char* text) {
    rapidjson::Document d;
    parseOutsideJson(d, text);
    return d;
}

struct PurchaseCase {
    const char* name;
    const char* reply;
    bool success;
    bool done;
    // Empty when the reply holds no usable figure, which is not the same as 0.
    std::optional<int> gems;
};

class PurchaseReplyTest : public ::testing::TestWithParam<PurchaseCase> {};

// Compares all three members in each case, so a bad one must not disturb the others.
TEST_P(PurchaseReplyTest, ReadsOnlyWellTypedMembers) {
    const PurchaseReply reply = readPurchaseReply(doc(GetParam().reply));
    EXPECT_EQ(reply.success, GetParam().success);
    EXPECT_EQ(reply.done, GetParam().done);
    EXPECT_EQ(reply.gems, GetParam().gems);
}

// The fallbacks differ: a missing or mistyped "success" reads as false, but "done" reads as true.
// In StringSuccess the text "true" doesn't count as success, yet the 5 gems beside it are still
// read.
INSTANTIATE_TEST_SUITE_P(
    Replies, PurchaseReplyTest,
    ::testing::Values(
        PurchaseCase{"Credited", R"({"success": true, "done": true, "gem": 500})", true, true, 500},
        PurchaseCase{"Plain", R"({"success": true})", true, true, std::nullopt},
        PurchaseCase{"Refused", R"({"success": true, "done": false})", true, false, std::nullopt},
        PurchaseCase{"StringSuccess", R"({"success": "true", "gem": 5})", false, true, 5},
        PurchaseCase{"NegativeGems", R"({"success": true, "gem": -1})", true, true, std::nullopt},
        PurchaseCase{"FloatGems", R"({"success": true, "gem": 2.5})", true, true, std::nullopt},
        PurchaseCase{"DoneNotBool", R"({"success": true, "done": 0})", true, true, std::nullopt},
        PurchaseCase{"NotAnObject", R"([true])", false, true, std::nullopt},
        PurchaseCase{"NotJson", R"({"success": tr)", false, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GemRepliesTest, CouponVideoAndClaimReplies) {
    const CouponReply coupon = readCouponReply(doc(R"({"success": true, "claimed": 1, "gem": 50})"));
    EXPECT_TRUE(coupon.success);
    EXPECT_FALSE(coupon.claimed) << "only true claims";
    EXPECT_EQ(coupon.gems, 50);
    // A mistyped video amount falls back to 0, while the claim's null "gem" below gives no value
    // at all.
    EXPECT_EQ(readVideoRewardReply(doc(R"({"success": true, "amount": "3"})")).amount, 0);
    EXPECT_EQ(readVideoRewardReply(doc(R"({"success": true, "amount": 3})")).amount, 3);
    EXPECT_EQ(readAchievementClaimReply(doc(R"({"success": true, "gem": 25})")).gems, 25);
    EXPECT_EQ(readAchievementClaimReply(doc(R"({"success": true, "gem": null})")).gems, std::nullopt);
}

TEST(GemRepliesTest, StoredPurchasesRoundTripAndSkipBrokenEntries) {
    // The quotes, the line break and the non-ASCII letter check that writing escapes what reading
    // must restore.
    const std::vector<PendingPurchase> purchases{{500, "a+b/c==", "store"}, {1200, "\"quoted\"\n", "ب"}};
    EXPECT_EQ(readPendingPurchases(writePendingPurchases(purchases)), purchases);
    EXPECT_TRUE(readPendingPurchases("").empty());
    EXPECT_TRUE(readPendingPurchases("{\"token\": \"x\"}").empty());
    EXPECT_TRUE(readPendingPurchases("[[[[").empty());
    // Of four entries one is kept. The first has no token, the second's token is a number and the
    // last is not an object. The third has a good token, so it stays, with -3 read as 0 and the
    // service 1 as empty text.
    const std::vector<PendingPurchase> kept = readPendingPurchases(
        R"([{"amount": 5}, {"token": 7}, {"token": "t", "amount": -3, "service": 1}, 4])");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], (PendingPurchase{0, "t", ""}));
}

}  // namespace
