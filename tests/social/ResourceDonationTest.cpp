// The money and oil donation window of a gang request: the amounts of the
// slider, a gem donation paid once however often it is tapped and whenever
// its reply comes, a refusal that gives the gems back, and a video that
// gives one donation of the whole lack.

#include "social/ResourceDonation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GemManager.h"
#include "base/OilManager.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "social/support/PagesHome.h"

namespace {

constexpr int kMsgId = 77;
constexpr int kLacking = 12345;

class ResourceDonationTest : public pagetests::PagesHome {
protected:
    void SetUp() override {
        PagesHome::SetUp();
        desktop = std::make_shared<host::DesktopHost>();
        previousHost = host::setActiveBridge(desktop);
        start(villagetests::homeRecord());
        shown = &watchToasts();
        GemManager::setupGems(100);
        // The request row's donate button, as the chat page builds it.
        row = eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png", "Ok_button_Over.png",
                                      eng::ui::PictureSource::Frame);
        eng::Label* progress = eng::Label::createWithTTF("0 / 12345", Lang::TEXT_FONT, 20);
        progress->setName("donated_label");
        row->addChild(progress);
        world->popupLayer->addChild(row);
    }
    void TearDown() override {
        host::setActiveBridge(previousHost);
        PagesHome::TearDown();
    }

    ClanChatManager::DonationContext context(const char* type = "donate_oil") {
        ClanChatManager::DonationContext c;
        c.scene = world;
        c.message.msg_id = kMsgId;
        c.message.type = type;
        c.donateButton = row;
        c.type = type;
        c.remaining = kLacking;
        c.maxEnergy = kLacking;
        return c;
    }
    ModalLayer* openWindow(const char* type = "donate_oil") {
        ResourceDonation::show(context(type));
        harness.stepSeconds(1.5);
        return topWindow();
    }
    static std::string value(ModalLayer* window, const char* row) {
        eng::Node* info = window->getContentArea()->childByName("donationInfo");
        auto* label = dynamic_cast<eng::Label*>(info->childByName(row)->childByName("val"));
        return label ? label->string() : "<none>";
    }
    // Taps the window's donate button, then the question's gem (false) or
    // video (true) button.
    bool donate(ModalLayer* window, bool video) {
        auto* button = dynamic_cast<eng::ui::Button*>(window->getContentArea()->childByName("donateButton"));
        if (!button || !eng::ui::tapWidget(button)) return false;
        harness.stepFrames(1);
        return answerBox(topWindow(), video);
    }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previousHost;
    std::vector<std::string>* shown = nullptr;
    eng::ui::Button* row = nullptr;
};

TEST_F(ResourceDonationTest, TheSliderSharesTheLackIntoGivenRewardAndGems) {
    const struct {
        int remaining;
        int percent;
        int given;
        int gems;
    } cases[] = {{12345, 100, 12345, 13}, {12345, 50, 6172, 7}, {12345, 0, 0, 0},
                 {999, 100, 999, 1},      {1000, 100, 1000, 1}, {1001, 100, 1001, 2}};
    for (const auto& c : cases) {
        const int given = ResourceDonation::amountFor(c.remaining, c.percent);
        EXPECT_EQ(given, c.given) << c.remaining << " at " << c.percent;
        EXPECT_EQ(ResourceDonation::gemsFor(false, given), c.gems) << c.remaining << " at " << c.percent;
    }
    ModalLayer* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(value(window, "topNode"), "12345");
    EXPECT_EQ(value(window, "centerNode"), "2469");
    EXPECT_EQ(value(window, "belowNode"), "13");
}

TEST_F(ResourceDonationTest, AGemDonationIsPaidOnceUnderADoubleTapAndALateReply) {
    const int oil = OilManager::oil;
    ModalLayer* window = openWindow();
    ASSERT_TRUE(donate(window, false));
    EXPECT_EQ(GemManager::gems, 87);
    // A second tap while the first is on its way pays nothing and sends nothing.
    donate(window, false);
    harness.stepSeconds(0.5);
    EXPECT_EQ(GemManager::gems, 87);
    ASSERT_EQ(transport->unanswered().size(), 1u);
    // The player closes the window before the server answers.
    window->close();
    harness.stepSeconds(1);
    ASSERT_TRUE(
        answer("ns=ClanManager&m=sendOil&amount=12345&msg_id=77", R"({"success": true, "done": true})"));
    EXPECT_EQ(GemManager::gems, 87);
    EXPECT_EQ(OilManager::oil, oil + 2469);
    EXPECT_EQ(shown->back(), Lang::getString("thanks_for_support"));
    EXPECT_FALSE(row->isTouchEnabled());
    EXPECT_EQ(row->opacity(), 100);
    EXPECT_FALSE(row->childByName("donated_label")->isVisible());
    EXPECT_TRUE(nothingWaiting());
}

TEST_F(ResourceDonationTest, ARefusedGemDonationGivesTheGemsBack) {
    for (const char* type : {"donate_oil", "donate_money"}) {
        GemManager::setupGems(100);
        ModalLayer* window = openWindow(type);
        ASSERT_TRUE(donate(window, false));
        // Both kinds guard the same buttons while paying.
        EXPECT_FALSE(row->isTouchEnabled()) << type;
        const std::string request =
            std::string("ns=ClanManager&m=") + (std::string(type) == "donate_oil" ? "sendOil" : "sendMoney");
        ASSERT_TRUE(answer(request, R"({"success": true, "done": false})"));
        EXPECT_EQ(GemManager::gems, 100) << type;
        EXPECT_TRUE(row->isTouchEnabled()) << type;
        window->close();
        harness.stepSeconds(1);
    }
    // Too few gems: the home is offered gems, nothing is sent.
    GemManager::setupGems(5);
    ModalLayer* window = openWindow();
    ASSERT_TRUE(donate(window, false));
    EXPECT_EQ(GemManager::gems, 5);
    EXPECT_TRUE(nothingWaiting());
    EXPECT_TRUE(row->isTouchEnabled());
}

TEST_F(ResourceDonationTest, AVideoGivesOneDonationOfTheWholeLack) {
    const int oil = OilManager::oil;
    ModalLayer* window = openWindow();
    ASSERT_TRUE(donate(window, true));
    EXPECT_EQ(desktop->countOf("showAdForDonateOil"), 1u);
    EXPECT_TRUE(nothingWaiting());
    EventManager::Raise(EventManager::DonateOilShowAdCompleted);
    EventManager::Raise(EventManager::DonateOilShowAdCompleted);
    ASSERT_TRUE(
        answer("ns=ClanManager&m=sendOilByAd&amount=12345&msg_id=77", R"({"success": true, "done": true})"));
    EXPECT_EQ(OilManager::oil, oil + 2469);
    EXPECT_EQ(GemManager::gems, 100);
    EventManager::Raise(EventManager::DonateOilShowAdCompleted);
    EXPECT_TRUE(nothingWaiting());
    // The window stays for a video donation.
    EXPECT_TRUE(window->shown);
}

}  // namespace
