// Gems earned rather than bought: the coupon window of the HUD's gem icon
// and the coupon claim it shares with the gem shop, the video reward, the
// ad rewards of donations, and the shop's buttons that hand over to the
// host.

#include <gtest/gtest.h>

#include "base/GemManager.h"
#include "competitive/BuyGemManager.h"
#include "competitive/GemRewards.h"
#include "core/Comm.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "engine/MenuItemSprite.h"
#include "engine/MissingAssets.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/UiInjection.h"
#include "host/NativeCallbacks.h"
#include "support/GemWorld.h"
#include "village/PageServices.h"

namespace {

using gemtests::GemWorld;

// How long the clock is stepped after a window is asked for, before its parts are looked up or
// tapped.
constexpr double kWindowOpenSeconds = 2;

// Finds windows by walking the popup layer and judges requests by the bodies the transport
// recorded, so the tests see what the player and the server would.
class GemRewardsTest : public GemWorld {
protected:
    // Keeps the layer's child order, so the last entry is the window added last. Children that are
    // not ModalLayers are left out.
    std::vector<ModalLayer*> windows() const {
        std::vector<ModalLayer*> open;
        for (eng::Node* child : popupLayer->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child)) open.push_back(window);
        return open;
    }
    // The coupon window, opened as the player does: a tap on the gem icon.
    ModalLayer* openCouponWindow() {
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // Null means no window opened, and callers must check for it.
        EXPECT_TRUE(eng::ui::tapWidget(world->gemButton));
        harness.stepSeconds(kWindowOpenSeconds);
        std::vector<ModalLayer*> open = windows();
        return open.empty() ? nullptr : open.back();
    }
    // The closing & in the prefix keeps a method whose name only begins with claimCoupon from
    // being counted.
    std::size_t couponRequests() const {
        std::size_t n = 0;
        for (const auto& request : transport->requests())
            if (request.body.rfind("ns=UserManager&m=claimCoupon&", 0) == 0) ++n;
        return n;
    }
    // Cuts the body before the first "&t=", or keeps all of it when there is none. Typed text
    // can't cut it too early, as its & is sent encoded.
    std::string bodyWithoutEnvelope() const { return lastBody().substr(0, lastBody().find("&t=")); }
};

TEST_F(GemRewardsTest, GemIconOpensTheCouponWindowWithItsParts) {
    ModalLayer* window = openCouponWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTitleLabel()->string(), Lang::getString("enter_coupon"));
    eng::ui::EditBox* box = GemRewards::couponBoxOf(window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxLength(), 30);
    eng::MenuItemImage* ok = GemRewards::okButtonOf(window);
    ASSERT_NE(ok, nullptr);
    // The width on screen is the picture's width times its scale, so another picture size needs
    // another scale to stay at 80.
    EXPECT_NEAR(ok->contentSize().width * ok->scale(), 80, 0.01);
    // The name of the first missing asset is fetched only when the check fails; front() is not
    // called on an empty list.
    EXPECT_TRUE(eng::MissingAssets::names().empty()) << eng::MissingAssets::names().front();
}

// What the OK button does with the box's text.
struct CouponCase {
    const char* name;
    std::string typed;
    bool sent;
    const char* message;  // shown at once; null for none
};

// Each case opens its own window and goes through the OK button, so the box's limit and the
// claim's check are tried together.
class CouponClaimTest : public GemRewardsTest, public ::testing::WithParamInterface<CouponCase> {};

TEST_P(CouponClaimTest, OkButtonChecksTheTextBeforeSending) {
    ModalLayer* window = openCouponWindow();
    ASSERT_NE(window, nullptr);
    // A sent claim may destroy the window, so a weak reference watches it. Gone and merely taken
    // off its parent both count as closed.
    eng::WeakRef<ModalLayer> watched(window);
    // The Empty case types nothing and leaves the box as it opened.
    if (!GetParam().typed.empty()) {
        ASSERT_TRUE(eng::ui::typeIntoEditBox(GemRewards::couponBoxOf(window), GetParam().typed, false));
    }
    ASSERT_TRUE(eng::ui::tapMenuItem(GemRewards::okButtonOf(window)));
    frames(2);
    EXPECT_EQ(couponRequests(), GetParam().sent ? 1u : 0u);
    EXPECT_EQ(watched.get() == nullptr || !watched->parent(), GetParam().sent)
        << "the claim closes the window";
    if (GetParam().message) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), Lang::getString(GetParam().message));
    }
    if (GetParam().sent) {
        EXPECT_EQ(bodyWithoutEnvelope(),
                  "ns=UserManager&m=claimCoupon&coupon=" + HHelper::urlEncode(GetParam().typed));
    }
}

// In FreeTextIsEncoded the text holds its own "&m="; sent as typed, it would add a second m field
// to the form, so the body is compared with the encoded text.
INSTANTIATE_TEST_SUITE_P(Texts, CouponClaimTest,
                         ::testing::Values(CouponCase{"Empty", "", false, "please_enter_coupon_force"},
                                           CouponCase{"ThirtyLetters", std::string(30, 'A'), true, nullptr},
                                           // 60 bytes, 30 letters: the box's own count decides.
                                           CouponCase{"ThirtyPersianLetters",
                                                      [] {
                                                          // Built in a loop because std::string(30, c) repeats
                                                          // a single byte and this letter takes two.
                                                          std::string text;
                                                          for (int i = 0; i < 30; ++i) text += "ک";
                                                          return text;
                                                      }(),
                                                      true, nullptr},
                                           CouponCase{"FreeTextIsEncoded", "A&m=x+1 %", true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box holds at most 30 letters, so 31 can be tried only by calling claimCoupon directly. A
// refusal returns false, sends nothing and leaves the window open for another try.
TEST_F(GemRewardsTest, ClaimRefusesTextLongerThanTheBox) {
    ModalLayer* window = openCouponWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(GemRewards::claimCoupon(window, std::string(31, 'A')));
    frames(2);
    EXPECT_EQ(couponRequests(), 0u);
    EXPECT_EQ(windows().size(), 1u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("please_enter_coupon_validation"));
}

struct CouponReplyCase {
    const char* name;
    const char* reply;
    // The expected gain and not the final balance; the test adds it to the 5 gems it starts with.
    int gems;
    const char* message;
    int consistencyFailures;
};

class CouponReplyTest : public GemRewardsTest, public ::testing::WithParamInterface<CouponReplyCase> {};

// Claims without a window, which claimCoupon accepts as null. The balance starts at 5, so a
// refused coupon must leave 5 and can't pass by setting it to 0.
TEST_P(CouponReplyTest, ReplyDecidesTheCredit) {
    GemManager::gems = 5;
    ASSERT_TRUE(GemRewards::claimCoupon(nullptr, "WELCOME-GEMS"));
    answerNext(GetParam().reply);
    EXPECT_EQ(GemManager::gems, 5 + GetParam().gems);
    EXPECT_EQ(consistencyFailures, GetParam().consistencyFailures);
    if (GetParam().message) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), Lang::getString(GetParam().message));
    }
}

// "success" is judged before "claimed": the Failed case claims 50 gems, but gives none and counts
// one consistency failure. A claimed coupon with -50 gems still shows the accepting message, and
// the balance stays at 5.
INSTANTIATE_TEST_SUITE_P(
    Replies, CouponReplyTest,
    ::testing::Values(
        CouponReplyCase{"Claimed", R"({"success": true, "claimed": true, "gem": 50})", 50, "accept_coupon",
                        0},
        CouponReplyCase{"Refused", R"({"success": true, "claimed": false, "gem": 50})", 0, "error_coupon", 0},
        CouponReplyCase{"Failed", R"({"success": false, "claimed": true, "gem": 50})", 0, nullptr, 1},
        CouponReplyCase{"NegativeGems", R"({"success": true, "claimed": true, "gem": -50})", 0,
                        "accept_coupon", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both grants arrive before a frame has run, and each must lead to its own request. The replies
// add 3 + 4 = 7 gems, and the first message names the 3 of its own reply, not the total.
TEST_F(GemRewardsTest, TwoQuickVideosCreditEachReply) {
    host::onGemRewardGranted();
    host::onGemRewardGranted();
    frame();
    answerNext(R"({"success": true, "amount": 3})");
    answerNext(R"({"success": true, "amount": 4})");
    EXPECT_EQ(GemManager::gems, 7);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%", "3"));
}

// Nothing is sent to the server for a failed video, so no reply is needed before the message
// shows.
TEST_F(GemRewardsTest, FailedVideoOnlyTellsThePlayer) {
    host::onGemRewardFailed();
    frames(2);
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_EQ(GemManager::gems, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Lang::getString("gem_reward_not_success"));
}

// Two money grants within one frame reach the donation as a single event, unlike the gem videos,
// where each grant counts. Oil is counted apart, so neither kind swallows the other.
TEST_F(GemRewardsTest, AdRewardReachesTheDonationOnce) {
    int money = 0;
    int oil = 0;
    EventManager::Listen(EventManager::DonateMoneyShowAdCompleted, [&money](IArg*) { ++money; });
    EventManager::Listen(EventManager::DonateOilShowAdCompleted, [&oil](IArg*) { ++oil; });
    host::onMoneyAdRewardGranted();
    host::onMoneyAdRewardGranted();
    host::onOilAdRewardGranted();
    frames(2);
    EXPECT_EQ(money, 1);
    EXPECT_EQ(oil, 1);
}

class GemShopTest : public GemRewardsTest {
protected:
    ModalLayer* openShop() {
        // These values are set before the shop is built, so the view never opens without them.
        Comm::freeGemPerVideo = 3;
        Comm::freeGemPerShare = 5;
        Comm::username = "player-7";
        PageServices::buyGemShowView(world, eng::Size(880, 500));
        harness.stepSeconds(kWindowOpenSeconds);
        std::vector<ModalLayer*> open = windows();
        return open.empty() ? nullptr : open.back();
    }
    // Searches the whole tree with a stack of its own and returns the first TabView it meets, or
    // null. The shop itself must not be null, since its children are read; the tests assert that
    // first.
    static TabView* tabsOf(ModalLayer* shop) {
        std::vector<eng::Node*> stack{shop};
        while (!stack.empty()) {
            eng::Node* node = stack.back();
            stack.pop_back();
            if (auto* tabs = dynamic_cast<TabView*>(node)) return tabs;
            for (eng::Node* child : node->children()) stack.push_back(child);
        }
        return nullptr;
    }
};

TEST_F(GemShopTest, ShopHasTwoTabsAndFivePacksOfTheRightSize) {
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    TabView* tabs = tabsOf(shop);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabItems().size(), 2u);
    EXPECT_EQ(tabs->GetTabItems()[0]->GetItemSize().width, 390);
    EXPECT_EQ(tabs->GetTabItems()[0]->GetItemSize().height, 70);
    // Pack names count from 1, not 0.
    for (int pack = 1; pack <= 5; ++pack) {
        eng::Node* tile = shop->findDescendant(BuyGemManager::packTileName(pack));
        ASSERT_NE(tile, nullptr) << pack;
        // The tile sizes are fractions, so they are compared with a small tolerance.
        EXPECT_NEAR(tile->contentSize().width, 286.67, 0.01);
        EXPECT_NEAR(tile->contentSize().height, 207.5, 0.01);
    }
    EXPECT_TRUE(eng::MissingAssets::names().empty()) << eng::MissingAssets::names().front();
}

TEST_F(GemShopTest, ButtonsHandOverToTheHost) {
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    TabView* tabs = tabsOf(shop);
    ASSERT_NE(tabs, nullptr);
    auto* video = dynamic_cast<eng::ui::Widget*>(shop->findDescendant(BuyGemManager::kVideoButtonName));
    ASSERT_TRUE(eng::ui::tapWidget(video));
    ASSERT_TRUE(eng::ui::tapWidget(video));
    EXPECT_EQ(desktop->countOf("showAdForGem"), 2u) << "the shop does not guard a second press";

    // The tiles can be found without changing tabs, as the size test does, but the tap is made
    // only after the second tab is selected and has had a second to settle.
    tabs->OnSelectByItem(tabs->GetTabItems()[1]);
    harness.stepSeconds(1);
    auto* pack = dynamic_cast<eng::ui::Widget*>(shop->findDescendant(BuyGemManager::packTileName(2)));
    ASSERT_TRUE(eng::ui::tapWidget(pack));
    ASSERT_EQ(desktop->countOf("buyGem"), 1u);
    // Pack 2 stands for the store item c01200. The last recorded call is the purchase, because
    // nothing else is tapped after it.
    EXPECT_EQ(std::get<std::string>(desktop->calls().back().call.args.at(0)), "c01200");
    EXPECT_EQ(windows().size(), 1u) << "the shop stays open";
}

TEST_F(GemShopTest, CouponRowSendsAndClosesTheShop) {
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // The shop goes away with the claim, so it is watched through a weak reference and its raw
    // pointer is not used after the tap.
    eng::WeakRef<ModalLayer> watched(shop);
    auto* box = dynamic_cast<eng::ui::EditBox*>(shop->findDescendant(BuyGemManager::kCouponBoxName));
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, "WELCOME-GEMS", false));
    auto* send = dynamic_cast<eng::ui::Widget*>(shop->findDescendant(BuyGemManager::kCouponButtonName));
    ASSERT_TRUE(eng::ui::tapWidget(send));
    frames(2);
    EXPECT_EQ(couponRequests(), 1u);
    EXPECT_TRUE(watched.get() == nullptr || !watched->parent());
    // The reply comes after the shop has closed, so the credit must not depend on the window or
    // its coupon box.
    answerNext(R"({"success": true, "claimed": true, "gem": 50})");
    EXPECT_EQ(GemManager::gems, 50) << "the reply acts without the shop";
}

}  // namespace
