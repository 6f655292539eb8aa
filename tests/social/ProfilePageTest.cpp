// The profile page in a running home: only the newest opening fills the
// window, its content and buttons, and the private message with its checks.

#include "social/ProfileManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Building.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "social/support/PagesHome.h"

namespace {

// Builds a successful getProfile reply. The name is pasted in unescaped, so it must not contain
// quotes or backslashes, and extra goes in just before the closing brace, so it has to begin with
// a comma. The achievements are out of key order on purpose for the sorting check, and the
// challenge titled " " is there to be left out.
std::string profileReply(const std::string& name, const std::string& extra = "") {
    return R"({"success": true, "name": ")" + name + R"(", "clan": "Owls", "level": 7, "respect": 70,
        "attacks_won": 3, "defenses_won": 4, "available_troops": ["mpistol"],
        "achievements": {"a2": 1, "a1": 3, "a3": 0},
        "challenges": {" ": 1, "Cup": 1, "Night": 4, "Dawn": 2, "Dusk": 3, "Noon": 9})" +
           extra + "}";
}

// Starts a plain home and leaves each profile request waiting until a case answers it by the start
// of its body. That lets a case choose the order of the replies. The window is the static
// ProfileManager::sModalLayer, which stays after a close; only its content comes and goes.
class ProfilePageTest : public pagetests::PagesHome {
protected:
    void SetUp() override {
        PagesHome::SetUp();
        start(villagetests::homeRecord());
        UserManager::hasDuel = true;
    }

    // Collects each content node instead of stopping at the first, so a reply that added a second
    // one on top of the old would show as a size of 2. Before the first opening there is no window
    // and the result is empty.
    std::vector<eng::Node*> contents() const {
        std::vector<eng::Node*> found;
        if (!ProfileManager::sModalLayer) return found;
        for (eng::Node* child : ProfileManager::sModalLayer->getContentArea()->children())
            if (child->name() == "profileContent") found.push_back(child);
        return found;
    }
    static std::string text(eng::Node* parent, const std::string& name) {
        auto* label = parent ? dynamic_cast<eng::Label*>(parent->childByName(name)) : nullptr;
        return label ? label->string() : "<none>";
    }
};

// Both openings are made before either reply, and the replies are matched by user id. The reply
// for 31 then arrives while 32 is the profile asked for, which is the case a reply must check for
// before it fills the window.
TEST_F(ProfilePageTest, OnlyTheNewestOpeningFillsTheWindow) {
    PageServices::profileGetView(world, 31);
    PageServices::profileGetView(world, 32);
    ASSERT_TRUE(answer("ns=UserManager&m=getProfile&userId=31", profileReply("Sara")));
    // The older reply is dropped: the spinner still turns, nothing is shown.
    EXPECT_TRUE(contents().empty());
    EXPECT_TRUE(ProfileManager::sModalLayer->childByName("loadingIcon")->isVisible());
    ASSERT_TRUE(answer("ns=UserManager&m=getProfile&userId=32", profileReply("Reza")));
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(text(contents()[0], "labelName"), "Reza");
    EXPECT_EQ(text(contents()[0], "labelAttacksWon"), "3");
    EXPECT_EQ(text(contents()[0], "labelDefensesWon"), "4");
    // The spinner is given a second to go; it need not be hidden in the frame in which the reply
    // lands.
    harness.stepSeconds(1);
    EXPECT_FALSE(ProfileManager::sModalLayer->childByName("loadingIcon")->isVisible());

    // Closing keeps the window and drops the content; the next opening asks again.
    ModalLayer* window = ProfileManager::sModalLayer;
    window->close();
    harness.stepSeconds(1);
    EXPECT_EQ(ProfileManager::sModalLayer, window);
    EXPECT_TRUE(contents().empty());
    PageServices::profileGetView(world, 31);
    ASSERT_TRUE(answer("ns=UserManager&m=getProfile&userId=31", profileReply("Sara")));
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(text(contents()[0], "labelName"), "Sara");
}

TEST_F(ProfilePageTest, TheContentShowsTroopsAchievementsAndPlaces) {
    PageServices::profileGetView(world, 31);
    ASSERT_TRUE(answer("ns=UserManager&m=getProfile", profileReply("Sara")));
    eng::Node* content = contents().at(0);
    // Only "mpistol" is in the reply's available_troops. It stands at full opacity, while a troop
    // the player lacks is still listed but faded to 100.
    EXPECT_EQ(content->childByName("troop_mpistol")->opacity(), 255);
    EXPECT_EQ(content->childByName("troop_fpistol")->opacity(), 100);
    EXPECT_FALSE(content->childByName("troop_mpistol")->childByName("Image_21")->isVisible());

    auto* list = dynamic_cast<eng::ui::ScrollView*>(content->childByName("achievementList"));
    ASSERT_NE(list, nullptr);
    // Three achievements and five places (the " " one is left out).
    EXPECT_FLOAT_EQ(list->innerContainerSize().height, 180);
    EXPECT_EQ(list->childByName("challenge_ "), nullptr);
    eng::Node* fourth = list->childByName("challenge_Night");
    ASSERT_NE(fourth, nullptr);
    // Fourth place gets the sign with its number written on it, while first place gets a gold cup
    // and no number label at all.
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(fourth->childByName("cup"))->pictureName(), "icons3/sign.png");
    EXPECT_EQ(text(fourth, "labelPlace"), "4");
    eng::Node* first = list->childByName("challenge_Cup");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(first->childByName("cup"))->pictureName(), "icons3/goldcup.png");
    EXPECT_EQ(first->childByName("labelPlace"), nullptr);
    // Achievements in key order down the left half.
    EXPECT_FLOAT_EQ(list->childByName("achievement_a1")->positionX(), 10);
    EXPECT_GT(list->childByName("achievement_a2")->positionX(), 10);

    // The two counts do not weigh the same: 3 achievements with 5 places need 180, but 5
    // achievements with 1 place need only 120. One of each share a height of 60, and an empty list
    // takes no height.
    const struct {
        int a;
        int c;
        float height;
    } heights[] = {{3, 5, 180}, {0, 0, 0}, {5, 1, 120}, {1, 1, 60}};
    for (const auto& h : heights)
        EXPECT_FLOAT_EQ(ProfileManager::listHeight(h.a, h.c), h.height) << h.a << "/" << h.c;
}

// The player's own profile offers no button at all. The contact button is looked for too but is in
// no expected list, so its return would fail each case. The table is built inside the test, after
// SetUp, so its last row reads the id the running home uses.
TEST_F(ProfilePageTest, ButtonsShowOnlyOnAnotherPlayersProfile) {
    const struct {
        int userId;
        bool hasDuel;
        std::vector<std::string> shown;
    } cases[] = {
        {31, true, {"duelButton", "messageButton", "visitButton"}},
        {31, false, {"messageButton", "visitButton"}},
        {UserManager::userId, true, {}},
    };
    for (const auto& c : cases) {
        UserManager::hasDuel = c.hasDuel;
        // Each round opens over the last without closing it, so reading contents().at(0) also
        // relies on the old content having been replaced.
        PageServices::profileGetView(world, c.userId);
        ASSERT_TRUE(answer("ns=UserManager&m=getProfile", profileReply("X")));
        std::vector<std::string> shown;
        for (const char* name : {"duelButton", "contactButton", "messageButton", "visitButton"})
            if (contents().at(0)->childByName(name)) shown.push_back(name);
        EXPECT_EQ(shown, c.shown) << c.userId << " duels " << c.hasDuel;
        // The buttons keep their places with or without the duel button.
        if (eng::Node* message = contents().at(0)->childByName("messageButton")) {
            EXPECT_EQ(message->position(), eng::Vec2(20, 295));
            EXPECT_EQ(contents().at(0)->childByName("visitButton")->position(), eng::Vec2(145, 295));
        }
    }
}

TEST_F(ProfilePageTest, APrivateMessagePassesTheChecksBeforeItIsSent) {
    std::vector<std::string>& shown = watchToasts();
    Building* office = StructureManager::getOffice();
    ASSERT_NE(office, nullptr);
    // Level 4 is one below the limit, and the toast must name 5, the level needed, not the level
    // the player has.
    office->level = 4;
    ProfileManager::sendPrivateMessage("hello there friend", 31);
    EXPECT_EQ(shown.back(),
              HHelper::ReplaceStringPieceBy(Lang::getString("office_level_x_required"), "%XXX%", "5"));
    office->level = 5;
    ProfileManager::sendPrivateMessage("  hello  ", 31);
    EXPECT_EQ(shown.back(), Lang::getString("please_enter_feedback_force"));
    // Covers both refusals above: the office level and the too short text are checked on the
    // client, so no request may be left waiting.
    EXPECT_TRUE(nothingWaiting());

    ProfileManager::showPrivateMessage(world, 31);
    ModalLayer* window = ProfileManager::sMessageWindow.get();
    ASSERT_NE(window, nullptr);
    // The text is sent trimmed and form-encoded: the outer spaces go, inner spaces become "+" and
    // "&" becomes "%26". A bare "&" would end the msg field early.
    ProfileManager::sendPrivateMessage(" hello & welcome ", 31);
    ASSERT_TRUE(answer("ns=UserManager&m=sendPrivateMessage&userId=31&msg=hello+%26+welcome",
                       R"({"success": true, "done": false})"));
    EXPECT_EQ(shown.back(), Lang::getString("message_receive_error"));
    // Both replies say success; it is "done" that decides. When it is false the window stays open,
    // and only when it is true does the window close.
    EXPECT_TRUE(ProfileManager::sMessageWindow);
    ProfileManager::sendPrivateMessage("hello world", 31);
    ASSERT_TRUE(answer("ns=UserManager&m=sendPrivateMessage", R"({"success": true, "done": true})"));
    harness.stepSeconds(1);
    EXPECT_EQ(shown.back(), Lang::getString("message_received"));
    EXPECT_FALSE(ProfileManager::sMessageWindow);
}

}  // namespace
