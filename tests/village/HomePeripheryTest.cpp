// The home's periphery pages through the HUD's settings slot and the gift
// slot as the game fills them: the settings window and its buttons, the
// language switch, the map slots, the name change, feedback, the account
// page's secrecy and the free gem gift.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/GemManager.h"
#include "base/UserManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/UiInjection.h"
#include "village/AccountPage.h"
#include "village/FeedbackPages.h"
#include "village/FreeGemGift.h"
#include "village/LoginManager.h"
#include "village/MapSlots.h"
#include "village/SettingsPage.h"
#include "village/VillageScene.h"
#include "village/support/RunningHome.h"

namespace villagetests {
namespace {

// Opens the home's side pages by tapping or by calling their functions directly, then checks
// toasts, open windows, gems and the requests sent. A test puts the server's answers into replies,
// triggers a request and steps time so that the answer arrives; checks made before the stepping
// see the state while the request is still open. Language, player and gem values are static and
// are set by each test that depends on them. Where the home is replaced, the test holds a
// reference to the old one and compares it with the scene loader's.
class HomePeripheryTest : public RunningHome {
protected:
    void SetUp() override {
        RunningHome::SetUp();
        // Registered before the home starts, so that a language switch or a loaded map can bring
        // in another home.
        VillageScene::registerScene();
        // Answers a test sets, by request prefix, ahead of the home's own.
        transport->addRule(
            [this](const eng::HttpTransfer& transfer) -> std::optional<eng::HttpScriptedTransport::Answer> {
                // Matches the start of the request body. Prefixes are tried in key order and the
                // first match wins, so one that is the beginning of another would hide the longer
                // one.
                for (const auto& [prefix, body] : replies)
                    if (transfer.body.rfind(prefix, 0) == 0)
                        return eng::HttpScriptedTransport::Answer::deliver(200, body);
                // No answer here passes the request on to the home's own rules.
                return std::nullopt;
            });
        startWith(homeRecord());
        watchToasts();
    }

    // Returns null if the tap did not land. The two seconds let the window come up before it is
    // looked for.
    ModalLayer* openSettings() {
        if (!eng::ui::tapWidget(home->settingsButton)) return nullptr;
        harness.stepSeconds(2);
        return topWindow();
    }
    bool tapNamed(eng::Node* window, const std::string& name) {
        // A null window, a missing name or a node that is no widget all end as false, so callers
        // can pass on the result of an earlier lookup unchecked.
        auto* widget = window ? dynamic_cast<eng::ui::Widget*>(window->findDescendant(name)) : nullptr;
        const bool tapped = widget && eng::ui::tapWidget(widget);
        harness.stepSeconds(2);
        return tapped;
    }
    // Counts only the modal windows directly on the popup layer; other nodes there are left out.
    std::size_t windowCount() const {
        std::size_t n = 0;
        for (eng::Node* child : world->popupLayer->children()) n += dynamic_cast<ModalLayer*>(child) ? 1 : 0;
        return n;
    }
    // Every text a window shows, its edit boxes' shown texts included.
    static void collectTexts(eng::Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<eng::Label*>(node)) out.push_back(label->string());
        // Takes what the box displays and not what it holds, since the password test is about what
        // can be read on the screen.
        if (auto* box = dynamic_cast<eng::ui::EditBox*>(node)) out.push_back(box->displayedText());
        for (eng::Node* child : node->children()) collectTexts(child, out);
    }

    // Looks at the scene's direct children only and gives null for a null scene, which the loader
    // may return when nothing is pending.
    static VillageScene* homeOfScene(eng::Scene* scene) {
        if (!scene) return nullptr;
        for (eng::Node* child : scene->children())
            if (auto* found = dynamic_cast<VillageScene*>(child)) return found;
        return nullptr;
    }

    // The scene loader brings in, or has brought in, another home.
    bool aNewHomeComes() const {
        // Both scenes are checked because the new home may still be waiting or may already be in
        // place, depending on how far time was stepped. The pointer comparison is sound only while
        // the old home is kept alive.
        for (eng::Scene* scene : {SceneLoader::pendingScene(), SceneLoader::currentScene()}) {
            VillageScene* next = homeOfScene(scene);
            if (next && next != home) return true;
        }
        return false;
    }

    // Request prefix to response body; each is delivered with status 200, so a refusal is
    // expressed in the body.
    std::map<std::string, std::string> replies;
};

TEST_F(HomePeripheryTest, TheSettingsWindowShowsTheAdministratorsViewersOnlyToThem) {
    const std::vector<std::string> everyone = {"language", "login_info", "change_user_name", "feedback",
                                               "faq",      "switch_map", "login_google_play"};
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "admin" : "player");
        // Set before the window opens, because the buttons are looked up in a window built anew on
        // each pass.
        UserManager::isAdmin = admin;
        ModalLayer* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        for (const std::string& name : everyone) EXPECT_NE(settings->findDescendant(name), nullptr) << name;
        for (const char* name : {"admin_replay", "admin_challenge_replay"})
            EXPECT_EQ(settings->findDescendant(name) != nullptr, admin) << name;
        // The old window has to be gone before the next pass, or it could be taken for the newly
        // opened one.
        settings->close();
        harness.stepSeconds(2);
    }
}

TEST_F(HomePeripheryTest, ALanguageSwitchStoresItAndRebuildsTheHomeInThatLanguage) {
    // The switch replaces the home's scene; the test still reads the home.
    const eng::RefPtr<VillageScene> keep(home);
    // Persian is put in place first so that choosing English is a real change; updateLang makes
    // the stored key take effect.
    eng::Settings::shared().setString(Lang::kSettingsKey, "fa");
    Lang::updateLang();
    ASSERT_TRUE(Lang::IsLangRTL());
    ModalLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(tapNamed(settings, "language"));
    ModalLayer* languages = topWindow();
    ASSERT_NE(languages, settings);
    auto* persian = dynamic_cast<eng::ui::Button*>(languages->findDescendant(SettingsPage::kPersian));
    ASSERT_NE(persian, nullptr);
    EXPECT_FALSE(persian->isEnabled()) << "the language in use is not offered";
    EXPECT_EQ(persian->opacity(), 180);

    ASSERT_TRUE(tapNamed(languages, SettingsPage::kEnglish));
    // The stored key, the active language, the reading direction and a loaded text are checked
    // separately, since each could lag behind the others.
    EXPECT_EQ(eng::Settings::shared().getString(Lang::kSettingsKey), "en");
    EXPECT_EQ(Lang::GetLangKey(), "en");
    EXPECT_FALSE(Lang::IsLangRTL());
    EXPECT_EQ(Lang::getString("settings"), "Settings");
    // A home whose tick is no longer scheduled has stopped working, even though the test's
    // reference keeps the object alive.
    EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey)) << "the old home was cleaned up";
    EXPECT_TRUE(aNewHomeComes()) << "a new home is on its way";
}

TEST_F(HomePeripheryTest, SavingIntoSlotTwoSendsItsNumberAndKeepsThePage) {
    ModalLayer* page = MapSlots::Show(home);
    ASSERT_NE(page, nullptr);
    harness.stepSeconds(2);
    MapSlots::save(2);
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=UserManager&m=saveMap&id=2"));
    EXPECT_EQ(toasts.back(), Lang::getString("your_map_saved"));
    // A page still attached to a parent has not been closed by the save.
    EXPECT_NE(page->parent(), nullptr);
}

TEST_F(HomePeripheryTest, LoadingAnEmptySlotClosesBothWindowsAndASavedOneRebuildsTheHome) {
    const eng::RefPtr<VillageScene> keep(home);
    // Both answers report success; only "done" tells an empty slot from a loaded one.
    replies["ns=UserManager&m=loadMap&id=1"] = R"({"success": true, "done": false})";
    replies["ns=UserManager&m=loadMap&id=3"] = R"({"success": true, "done": true})";
    ModalLayer* page = MapSlots::Show(home);
    harness.stepSeconds(2);
    ModalLayer* waiting = MapSlots::load(home, page, 1);
    ASSERT_NE(waiting, nullptr);
    // Long enough for the answer to arrive and for both the slots page and the waiting window to
    // finish closing, which the count of zero relies on.
    harness.stepSeconds(3);
    EXPECT_EQ(toasts.back(), Lang::getString("map_not_saved"));
    EXPECT_EQ(windowCount(), 0u);
    EXPECT_TRUE(home->isScheduled(VillageScene::kTickKey));

    page = MapSlots::Show(home);
    harness.stepSeconds(2);
    MapSlots::load(home, page, 3);
    harness.stepSeconds(0.5);
    EXPECT_FALSE(home->isScheduled(VillageScene::kTickKey));
    EXPECT_TRUE(aNewHomeComes());
    // The windows went with the old home's clean-up: none is closed on a
    // scene that is leaving.
    EXPECT_EQ(windowCount(), 2u);
}

TEST_F(HomePeripheryTest, ANameChangeTrimsPaysAndIsRefundedWhenDeclined) {
    // The request succeeds but the change is declined, the one combination that must give the gems
    // back.
    replies["ns=UserManager&m=setName"] = R"({"success": true, "changed": false})";
    UserManager::canChangeNameFree = false;
    UserManager::changeNameGem = 20;
    GemManager::gems = 50;
    struct Case {
        const char* typed;
        const char* toast;
        bool sent;
    };
    // Spaces are trimmed before the length is judged: three spaces become empty, " ab " becomes
    // two letters and is too short, and only the last name is sent and paid for.
    const std::vector<Case> cases = {
        {"   ", "please_enter_name", false},
        {" ab ", "please_available_name", false},
        {"  Shirin  ", "request_received", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(AccountPage::submitNewName(home, nullptr, c.typed, AccountPage::nameChangePrice()), c.sent);
        EXPECT_EQ(toasts.back(), Lang::getString(c.toast));
    }
    // Read before any time is stepped, so the answer has not come in yet: 50 - 20 = 30. The refund
    // then brings it back to 50.
    EXPECT_EQ(GemManager::gems, 30) << "paid before the request";
    harness.stepSeconds(0.5);
    EXPECT_TRUE(sent("ns=UserManager&m=setName&name=Shirin"));
    EXPECT_EQ(GemManager::gems, 50) << "the declined change is refunded";
    EXPECT_EQ(toasts.back(), Lang::getString("change_name_ignored"));

    GemManager::gems = 5;
    int notEnough = 0;
    EventManager::Listen(EventManager::NotEnoughGem, [&](IArg*) { ++notEnough; });
    // 5 gems do not cover the price of 20, so the call returns false and raises the event.
    EXPECT_FALSE(AccountPage::submitNewName(home, nullptr, "Shirin", 20));
    EXPECT_EQ(notEnough, 1);
}

TEST_F(HomePeripheryTest, FeedbackOfNineBytesIsRefusedAndTenAreSent) {
    // The limit counts bytes, not letters: nine are refused, while five letters of two bytes each
    // make ten and pass.
    EXPECT_FALSE(FeedbackPage::submit(nullptr, "", "123456789"));
    EXPECT_EQ(toasts.back(), Lang::getString("please_enter_feedback_force"));
    // Five two-byte letters.
    EXPECT_TRUE(FeedbackPage::submit(nullptr, "", "\xd8\xa7\xd8\xa7\xd8\xa7\xd8\xa7\xd8\xa7"));
    EXPECT_TRUE(FeedbackPage::submit(nullptr, "a@b.c", "ten bytes!"));
    harness.stepSeconds(0.5);
    // Only the first encoded letter is given, as the check needs just the beginning of the
    // message.
    EXPECT_TRUE(sent("ns=UserManager&m=sendFeedback&e=&msg=%D8%A7"));
    EXPECT_TRUE(sent("ns=UserManager&m=sendFeedback&e=a%40b.c&msg=ten+bytes%21"));
}

TEST_F(HomePeripheryTest, TheAccountPageNeverShowsThePasswordAndSendsItFormEncoded) {
    // The password contains & and =, which would split a form body if sent as they are; they must
    // go out as %26 and %3D.
    LoginManager::storeCredentials("amir", "s3cr&t=");
    ModalLayer* account = AccountPage::showAccountPage(home, nullptr);
    ASSERT_NE(account, nullptr);
    std::vector<std::string> texts;
    collectTexts(account, texts);
    // Searching for the first four characters also catches a password that is shown only in part.
    for (const std::string& text : texts) EXPECT_EQ(text.find("s3cr"), std::string::npos) << text;
    EXPECT_EQ(AccountPage::requestLoginInfoRequest("a@b.c", "amir", "s3cr&t="),
              "ns=UserManager&m=requesLoginInfo&email=a%40b.c&username=amir&password=s3cr%26t%3D");
}

TEST_F(HomePeripheryTest, TheGiftAddsItsGemsOnceAndIsNotAskedForAtTheCap) {
    replies[FreeGemGift::kRequest] = R"({"success": true, "done": true, "val": 10})";
    GemManager::gems = 40;
    eng::ui::Widget* gift = FreeGemGift::Show(home);
    ASSERT_NE(gift, nullptr);
    auto* picture = dynamic_cast<eng::ui::Widget*>(gift->childByName(FreeGemGift::kPictureName));
    ASSERT_NE(picture, nullptr);

    world->pendingPlacement = true;
    // The refused tap must leave the gift usable, because the same one is tapped again below.
    EXPECT_FALSE(FreeGemGift::tap(home, gift)) << "not while a building waits for its place";
    world->pendingPlacement = false;
    ASSERT_TRUE(eng::ui::tapWidget(picture));
    // Touch is switched off before the answer arrives, so a second tap cannot ask for the gift
    // twice. The gems then go from 40 to 50.
    EXPECT_FALSE(picture->isTouchEnabled());
    harness.stepSeconds(0.5);
    EXPECT_EQ(GemManager::gems, 50);
    EXPECT_EQ(toasts.back(),
              HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%", "10"));
    harness.stepSeconds(1);
    EXPECT_FALSE(picture->isVisible()) << "the box opened";
    harness.stepSeconds(4);

    eng::ui::Widget* second = FreeGemGift::Show(home);
    GemManager::gems = GemManager::kMaxGems;
    // The count is taken after the second gift is shown, so that only a request made by the tap
    // could change it.
    const std::size_t before = transport->requestCount();
    EXPECT_FALSE(FreeGemGift::tap(home, second));
    EXPECT_EQ(transport->requestCount(), before) << "nothing asked that could not be added";
    // A refusal at the cap leaves the picture touchable, so the gift can still be taken once gems
    // have been spent.
    EXPECT_TRUE(
        dynamic_cast<eng::ui::Widget*>(second->childByName(FreeGemGift::kPictureName))->isTouchEnabled());
}

TEST(FreeGemGiftTest, FlyingGemsAreHalfTheGiftUpToThirty) {
    // Half is rounded down, so 1 gives 0 and 59 gives 29; 100 would give 50 and is held at 30.
    const std::vector<std::pair<int, int>> cases = {{1, 0}, {10, 5}, {59, 29}, {100, 30}};
    for (const auto& [gift, flying] : cases) EXPECT_EQ(FreeGemGift::flyingGems(gift), flying) << gift;
}

}  // namespace
}  // namespace villagetests
