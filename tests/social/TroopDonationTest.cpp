// The troop donation window: boxes enabled by the soldiers there are, the
// strongest matching soldier sent and out of the army at once (so a double
// tap cannot send it twice), and a late refusal that gives back the fee,
// even to a full bank, and the soldier, and moves only its own window's bar.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "combat/CombatKinds.h"
#include "core/ModalLayer.h"
#include "engine/Label.h"
#include "engine/ui/Widget.h"
#include "social/ClanChatManager.h"
#include "social/support/ScriptedChatScene.h"

namespace {

using Chat = ClanChatManager;

// Two levels of strength and a tie are set up for every test: soldiers at levels 1, 3 and 3. The
// tests call the chat's donation methods directly, then use sent to let the link work and the
// transport to answer as the server would.
class TroopDonationTest : public chattests::ScriptedChatScene {
protected:
    void SetUp() override {
        // The base goes first: it builds the world that makeSoldier needs and resets the chat and
        // the link.
        ScriptedChatScene::SetUp();
        CombatKinds::registerAll();
        FundManager::setupFunds(1000, 1000, 1000);
        for (int level : {1, 3, 3}) soldiers.emplace_back(makeSoldier(level));
        EventManager::onErrorListeners.push_back([this](const std::string& text) { errors.push_back(text); });
    }

    void TearDown() override {
        // The army holds plain pointers, so it is emptied before soldiers gives up the references
        // behind them.
        UnitManager::units.clear();
        soldiers.clear();
        UnitFactory::resetKinds();
        ScriptedChatScene::TearDown();
    }

    // The id comes from the level and the number of soldiers made so far, so the two of level 3
    // still differ: the ids are 30, 51 and 52.
    eng::RefPtr<Unit> makeSoldier(int level) {
        const std::string record = R"({"type": "male", "title": "S", "id": )" +
                                   std::to_string(20 + level * 10 + static_cast<int>(soldiers.size())) +
                                   R"(, "level": )" + std::to_string(level) +
                                   R"(, "loc_x": 3, "loc_y": 4, "age": 30, "health": 1, "shootingAccuracy": 1,
                                   "speed": 1, "weapons": []})";
        rapidjson::Document parsed;
        parsed.Parse(record.c_str());
        eng::RefPtr<Unit> unit(UnitFactory::newUnit(world, parsed));
        // The army gets only a pointer. The returned reference keeps the soldier alive after a
        // donation takes it out, so a test can still ask for its id.
        UnitManager::units.push_back(unit.get());
        return unit;
    }

    Chat::DonationContext context(int msgId, int current, int max) {
        Chat::DonationContext c;
        c.scene = world;
        c.message.msg_id = msgId;
        c.message.scope = "clan";
        c.type = "donate";
        c.currentEnergy = current;
        c.maxEnergy = max;
        return c;
    }

    // True once request number index, counted from zero, has reached the transport. It gives the
    // link at most five ticks of 0.1 seconds and stops early when the request appears, so a false
    // result means all five passed without it.
    bool sent(std::size_t index) {
        for (int i = 0; i < 5 && transport->requestCount() <= index; ++i) {
            Comm::tick(0.1f);
            harness.stepFrames(1);
        }
        return transport->requestCount() > index;
    }

    // When several popups hold a widget of this name, the last one in the list wins.
    eng::ui::Widget* box(const char* name) {
        for (eng::Node* popup : popupsOpened())
            if (auto* found = dynamic_cast<eng::ui::Widget*>(popup->findDescendant(name))) last = found;
        return last;
    }

    std::vector<eng::RefPtr<Unit>> soldiers;
    std::vector<std::string> errors;
    eng::ui::Widget* last = nullptr;
};

TEST_F(TroopDonationTest, BoxesFollowTheSoldiersAndTheStrongestIsSentOnceEvenUnderADoubleTap) {
    ASSERT_NE(soldiers[0].get(), nullptr);
    Chat::ShowDonationWindow(context(5, 0, 2));
    ASSERT_NE(Chat::sTroopWindow, nullptr);
    eng::ui::Widget* male = box("item-pistol-male");
    ASSERT_NE(male, nullptr);
    EXPECT_TRUE(male->isEnabled());
    EXPECT_FALSE(box("item-pistol-female")->isEnabled()) << "no female soldier";

    const std::string name = "item-pistol-male";
    Chat::DonateTroop(Chat::sTroopWindow, name);
    // Nothing has ticked or been answered since the first tap, so this one finds another soldier
    // only if the first has already left the army.
    Chat::DonateTroop(Chat::sTroopWindow, name);
    // Each soldier adds 1 to the bar and costs 100: 0 + 2 = 2, and 1000 - 200 = 800.
    EXPECT_EQ(Chat::sCurrentEnergy, 2);
    EXPECT_EQ(FundManager::funds, 800);
    // One request in flight at a time: the second goes once the first is answered.
    ASSERT_TRUE(sent(0));
    ASSERT_TRUE(transport->deliver(0, 200, R"({"success":true,"done":true})"));
    harness.stepFrames(2);
    ASSERT_TRUE(sent(1));
    const std::string first = transport->request(0).body;
    const std::string second = transport->request(1).body;
    EXPECT_NE(first, second) << "two taps send two soldiers";
    // Both level 3 soldiers qualify, and the earlier one, with id 51, must go first.
    EXPECT_NE(first.find("unit_id=" + std::to_string(soldiers[1]->getId()) + "&msg_id=5"), std::string::npos)
        << "the strongest, first on ties: " << first;
    ASSERT_EQ(UnitManager::units.size(), 1u);
    EXPECT_EQ(UnitManager::units[0], soldiers[0].get());
    // The bar is full: no room for a third.
    Chat::DonateTroop(Chat::sTroopWindow, name);
    EXPECT_FALSE(sent(2));
    EXPECT_EQ(errors.back(), Lang::getString("not_enough_energy"));
}

TEST_F(TroopDonationTest, ALateRefusalRestoresItsOwnWindowTheFeeAndTheSoldier) {
    Chat::ShowDonationWindow(context(5, 0, 10));
    auto firstWindow = Chat::sTroopWindow;
    Chat::DonateTroop(firstWindow, "item-pistol-male");
    ASSERT_TRUE(sent(0));
    EXPECT_EQ(FundManager::funds, 900);
    // Another request's window opens before the answer comes.
    Chat::ShowDonationWindow(context(6, 4, 10));
    // With the same window the bar check below would prove nothing.
    ASSERT_NE(Chat::sTroopWindow, firstWindow);
    // The call itself succeeds and only done is false, which is how the server turns a donation
    // down.
    ASSERT_TRUE(transport->deliver(0, 200, R"({"success":true,"done":false})"));
    harness.stepFrames(2);
    // The first window's donation had moved its bar from 0 to 1. Taking that 1 back from the bar
    // now open would leave 3.
    EXPECT_EQ(Chat::sCurrentEnergy, 4) << "the open window keeps its own bar";
    EXPECT_EQ(FundManager::funds, 1000) << "the fee comes back to a full bank";
    EXPECT_EQ(UnitManager::units.size(), 3u) << "the soldier is back";
    EXPECT_EQ(errors.back(), Lang::getString("troop_donation_refused"));
}

}  // namespace
