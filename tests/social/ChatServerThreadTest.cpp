// Two players chatting over the stand-in server: the game signed in as one
// (the real HTTP client, the home loaded as at a start of the app, the
// social pages installed as the app's launch does) and a second device of
// another account in the same gang and coffeeshop. Messages go both ways in
// each channel, the ping pushes them and withdrawals into the lists, a
// report names a real message, and a player of another gang reads and
// posts nothing in this gang's channel.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/BuildingLinks.h"
#include "base/Office.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GameRoutes.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/ClanMembership.h"
#include "social/ClansPageManager.h"
#include "social/GangRequests.h"
#include "social/SocialPages.h"
#include "village/PageServices.h"
#include "village/support/LoopbackLink.h"
#include "village/support/SignInWorld.h"

namespace {

using Chat = ClanChatManager;

// SetUp writes these ids into the accounts. They come back as user_id in messages and as the tags
// of the member rows on the gangs page, so they have to differ from one another. The rival's gang
// is written out as 2 where it is needed.
constexpr int kAmirId = 101;
constexpr int kSaraId = 102;
constexpr int kRivalId = 103;
constexpr int kGangId = 1;

// Amir is played through the game's own client and widgets, while Sara and the rival exist as
// accounts whose requests go straight to the server through as(). A test can therefore compare
// three views of one event: the game's lists, the other player's reply and the server's stored
// state.
class ChatServerTest : public SignInWorld {
protected:
    // The order matters: routes are installed before the server starts, the game's link is pointed
    // at it once it runs, and accounts, gangs and stored credentials are in place before a test
    // calls startSignedIn().
    void SetUp() override {
        SignInWorld::SetUp();
        // The app's launch: the social pages beside the home scene.
        SocialPages::install();
        devserver::installGameRoutes(server);
        ASSERT_TRUE(server.start());
        villagetests::pointLinkAt(server);
        Lang::langKey = "en";
        {
            // The block limits how long the server's state stays locked. Tests do the same around
            // each direct look into the books, so the lock is gone before frames or requests run
            // again.
            auto state = server.lockState();
            auto& accounts = state.get<devserver::AccountBook>();
            for (auto [user, name, id] :
                 {std::tuple{"sara", "Sara", kSaraId}, std::tuple{"amir", "Amir", kAmirId},
                  std::tuple{"rival", "Rival", kRivalId}}) {
                devserver::Account account;
                account.username = user;
                // Gives "amir&=+ %" for Amir. In a form body & and = split fields, + means a space
                // and % starts an escape, so the password arrives whole only if the client encodes
                // it.
                account.password = std::string(user) + "&=+ %";
                account.name = name;
                account.userId = id;
                account.lang = "en";
                accounts.accounts[user] = account;
            }
            // Sara leads Amir's gang and both sit in one coffeeshop; the
            // rival has a gang of its own and no coffeeshop.
            auto& chat = state.get<devserver::ChatBook>();
            // The last argument makes the player the gang's leader: Sara's messages then carry the
            // rank "leader". Amir is placed without it and is a plain member.
            devserver::placeInGang(chat, "sara", kGangId, true);
            devserver::placeInGang(chat, "amir", kGangId);
            chat.gang(kGangId).title = "Night Owls";
            devserver::placeInCoffeeshop(chat, "sara", 1);
            devserver::placeInCoffeeshop(chat, "amir", 1);
            devserver::placeInGang(chat, "rival", 2, true);
        }
        // Name and password must equal the account made above, suffix included, or the sign-in
        // does not match it.
        eng::Settings::shared().setString("username", "amir");
        eng::SecureStore::active().set("password", "amir&=+ %");
    }

    // The game's side is torn down first, while the server still runs, and the server stops last.
    void TearDown() override {
        SignInWorld::TearDown();
        server.stop();
    }

    // Waiting for the network and the textures after the base frame means that a request sent in
    // one frame is finished before the next begins. Limits counted in frames then depend on game
    // time and not on the speed of the machine. A timeout is recorded as a failure, but the test
    // goes on.
    void frame() override {
        SignInWorld::frame();
        EXPECT_TRUE(eng::HttpClient::shared().waitUntilIdle(15));
        eng::TextureCache::waitUntilIdle();
    }

    // The condition is tested before each frame and once more at the end, so one that already
    // holds costs no frame and one met by the last frame still counts. It is called again after it
    // first holds, so it must stand being repeated.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }

    // Amir's home, with the chat page built and the gang tab open to him.
    void startSignedIn(bool admin = false) {
        ASSERT_NE(startHome(), nullptr);
        // All three must hold: the chat page exists, the fetch of the gang has set the id, and no
        // scene switch is under way. The checks below read widgets of the home, which need all of
        // that settled.
        ASSERT_TRUE(runUntil([] {
            return Chat::sChatPage && UserManager::_clanId == 1 && !SceneLoader::isSwitching();
        })) << "the home never built the chat page with the player's gang";
        EXPECT_EQ(UserManager::_clanTitle, "Night Owls");
        // The argument is what the test expects and changes nothing on the server. A test that
        // wants Amir as admin has to place him as leader before calling this.
        EXPECT_EQ(UserManager::_isAdminOfClan, admin);
        EXPECT_TRUE(Chat::sTabView->GetTabItems()[Chat::kClanTab]->isEnabled());
        ASSERT_NE(currentHome()->sceneManager->gangLabel, nullptr);
        EXPECT_EQ(currentHome()->sceneManager->gangLabel->string(), "Night Owls") << "the HUD shows the gang";
        // Let the fetches the page started come back.
        frames(5);
    }

    // The ping waits 20 s after the home's start and 5 s between pings, so
    // a push takes up to 25 simulated seconds to arrive.
    // A request of another device.
    std::string as(const std::string& user, const std::string& body) {
        // Goes past the game's client altogether. The body is raw form text, so a caller writes +
        // for a space or passes the text through formEncode().
        return devserver::answerAs(server, user, body);
    }
    // True needs a reply that is an object with the boolean true under "success". A missing member
    // or another type counts as a refusal, which is what the EXPECT_FALSE checks rely on.
    bool post(const std::string& user, const std::string& body) {
        rapidjson::Document reply;
        eng::parseJson(reply, as(user, body));
        return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
               reply["success"].GetBool();
    }
    // One getMessages reply of ClanManager holds global and gang texts together, so the tests look
    // for both in one result. A reply without "messages" gives an empty list, just like a channel
    // with nothing in it; where a refusal itself matters, the tests use post() instead.
    std::vector<std::string> textsIn(const std::string& user, const std::string& body) {
        rapidjson::Document reply;
        eng::parseJson(reply, as(user, body));
        std::vector<std::string> texts;
        if (!reply.IsObject() || !reply.HasMember("messages")) return texts;
        for (const auto& message : reply["messages"].GetArray())
            if (message["msg"].IsString()) texts.push_back(message["msg"].GetString());
        return texts;
    }

    // Skips inactive entries, so a message that was switched off counts as gone just like one that
    // was erased. The result points into the list itself and must not be kept across frames that
    // may change the list; the tests look the text up again.
    static const Chat::MessageInfoPack* find(const Chat::MessageList& list, const std::string& text) {
        for (const auto& message : list)
            if (message.active && message.msg == text) return &message;
        return nullptr;
    }
    // Adds one for each active match. Unlike find(), it tells a replaced echo (1) from an echo
    // standing beside the server's copy (2).
    static int count(const Chat::MessageList& list, const std::string& text) {
        int n = 0;
        for (const auto& message : list) n += message.active && message.msg == text;
        return n;
    }

    // Types into a pane and presses its send button, as the player does.
    void sendFrom(const std::string& scope, int tab, const std::string& text) {
        // The page is opened by the HUD button on the first call, with 1.2 simulated seconds for
        // it to appear; later calls find it shown and go straight to the tab. The ASSERT macros
        // leave this helper and not the calling test.
        if (!Chat::IsPageShown()) {
            ASSERT_TRUE(eng::ui::tapWidget(currentHome()->chatButton)) << "the HUD's chat button";
            seconds(1.2);
            ASSERT_TRUE(Chat::IsPageShown());
        }
        // The tab is chosen by index but the pane is looked up by scope, so the caller has to pass
        // a matching pair, such as "clan" with kClanTab.
        Chat::sTabView->OnSelectByItem(Chat::sTabView->GetTabItems()[tab]);
        Chat::ChatPane* pane = Chat::paneOf(scope);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(eng::ui::typeIntoEditBox(pane->editBox.get(), text, false));
        ASSERT_TRUE(eng::ui::tapWidget(pane->sendButton.get()));
    }

    // GoogleTest builds a new fixture for each test, so accounts, gangs, messages and reports
    // start afresh and a test can count them exactly.
    devserver::DevServer server;
};

TEST_F(ChatServerTest, TwoMembersChatBothWaysInTheGlobalAndTheGangChannel) {
    startSignedIn();
    // Without encoding, the form would end this message at the first &, leaving "salam " and
    // treating the rest as further fields. The Persian text beside it takes characters outside
    // ASCII along the same way.
    const std::string saraGlobal = "salam & welcome = 100% +1";
    const std::string saraGang = "سلام رفقا";
    ASSERT_TRUE(post(
        "sara", "ns=ClanManager&m=sendMessage&msg=" + devserver::formEncode(saraGlobal) + "&scope=global"));
    ASSERT_TRUE(
        post("sara", "ns=ClanManager&m=sendMessage&msg=" + devserver::formEncode(saraGang) + "&scope=clan"));

    // The ping brings them, each into its channel, with a row.
    ASSERT_TRUE(runUntil(
        [&] { return find(Chat::sGlobalsChatList, saraGlobal) && find(Chat::sClansChatList, saraGang); },
        400));
    const Chat::MessageInfoPack* fromSara = find(Chat::sClansChatList, saraGang);
    EXPECT_EQ(fromSara->user_id, kSaraId);
    EXPECT_EQ(fromSara->username, "Sara");
    EXPECT_EQ(fromSara->rank, "leader");
    EXPECT_TRUE(fromSara->row);

    // Amir answers in both; his echo shows at once and once only when the
    // server's copy comes back with the ping.
    const std::string amirGang = "on my way & ready";
    const std::string amirGlobal = "hi all = +";
    sendFrom("clan", Chat::kClanTab, amirGang);
    ASSERT_NE(find(Chat::sClansChatList, amirGang), nullptr);
    // No frame has run since the button was tapped, so this is the local echo. Its id is 0 until
    // the server's numbered copy takes its place.
    EXPECT_EQ(find(Chat::sClansChatList, amirGang)->msg_id, 0);
    sendFrom("global", Chat::kGlobalTab, amirGlobal);
    // A non-zero id shows that the server's copy has arrived. The counts afterwards show that it
    // replaced the echo: had it been added beside it, they would be 2.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto* gang = find(Chat::sClansChatList, amirGang);
            const auto* global = find(Chat::sGlobalsChatList, amirGlobal);
            return gang && gang->msg_id != 0 && global && global->msg_id != 0;
        },
        400))
        << "the server's copies came back";
    EXPECT_EQ(count(Chat::sClansChatList, amirGang), 1);
    EXPECT_EQ(count(Chat::sGlobalsChatList, amirGlobal), 1);

    // Sara's device reads them as typed.
    const std::vector<std::string> saraSees = textsIn("sara", "ns=ClanManager&m=getMessages");
    EXPECT_NE(std::find(saraSees.begin(), saraSees.end(), amirGang), saraSees.end());
    EXPECT_NE(std::find(saraSees.begin(), saraSees.end(), amirGlobal), saraSees.end());

    // A player of another gang sees the global channel only, and its gang
    // posts stay in its own gang.
    const std::vector<std::string> rivalSees = textsIn("rival", "ns=ClanManager&m=getMessages");
    EXPECT_NE(std::find(rivalSees.begin(), rivalSees.end(), amirGlobal), rivalSees.end());
    EXPECT_EQ(std::find(rivalSees.begin(), rivalSees.end(), amirGang), rivalSees.end());
    EXPECT_EQ(std::find(rivalSees.begin(), rivalSees.end(), saraGang), rivalSees.end());
    // The post itself succeeds, because the rival is in gang 2 and "clan" means the sender's own
    // gang. What matters is that it stays out of Amir's list.
    ASSERT_TRUE(post("rival", "ns=ClanManager&m=sendMessage&msg=spy&scope=clan"));
    // Longer than the 5 s between pings, so a wrongly shared message would have had a ping to
    // arrive with. An absence checked at once would prove nothing.
    seconds(6);
    EXPECT_EQ(find(Chat::sClansChatList, "spy"), nullptr) << "the rival's gang post is not this gang's";
    // The rival was placed in no coffeeshop, so naming coffeeshop 1 in the request gives it
    // neither the right to post there nor to read.
    EXPECT_FALSE(post("rival", "ns=CoffeeshopManager&m=sendMessage&msg=x&coffeeshop_id=1"));
    EXPECT_FALSE(post("rival", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=1"));
}

TEST_F(ChatServerTest, TheCoffeeshopChannelCarriesBothMembersMessages) {
    startSignedIn();
    // The coffeeshop list's choice.
    Chat::selectedCoffeeshopId = 1;
    ASSERT_TRUE(post("sara", "ns=CoffeeshopManager&m=sendMessage&msg=" +
                                 devserver::formEncode("coffee? & cake") + "&coffeeshop_id=1"));
    // The coffeeshop is chosen and Sara's message is stored before this call, so both are there
    // when the channel is set up. The wait gets 60 frames, against 400 further down where the ping
    // has to bring the message.
    Chat::SetUp(ChatScopeFilter::Coffeeshop, currentHome()->sceneManager);
    ASSERT_TRUE(runUntil([] { return find(Chat::sCafeChatList, "coffee? & cake"); }, 60));
    EXPECT_EQ(find(Chat::sCafeChatList, "coffee? & cake")->coffeeshop_id, 1);

    sendFrom("coffeeshop", Chat::kCafeTab, "two sugars = 2%");
    // Asks the server as Sara on each check. Looking in Amir's own list would not do, since his
    // echo appears there before anything has reached the server.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto texts = textsIn("sara", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=1");
            return std::find(texts.begin(), texts.end(), "two sugars = 2%") != texts.end();
        },
        60));
    // The + is decoded as a space, so the text looked for next is "see you".
    ASSERT_TRUE(post("sara", "ns=CoffeeshopManager&m=sendMessage&msg=see+you&coffeeshop_id=1"));
    ASSERT_TRUE(runUntil([] { return find(Chat::sCafeChatList, "see you"); }, 400)) << "pushed by the ping";
}

TEST_F(ChatServerTest, AReportNamesARealMessageAndTakesItOutOfTheChat) {
    startSignedIn();
    ASSERT_TRUE(post("sara", "ns=ClanManager&m=sendMessage&msg=rude&scope=global"));
    ASSERT_TRUE(runUntil([] { return find(Chat::sGlobalsChatList, "rude"); }, 400));
    // The message came from the server by the ping, so this is the server's id, the one the stored
    // report is compared with.
    const int id = find(Chat::sGlobalsChatList, "rude")->msg_id;
    std::vector<std::string> shown;
    // The thanks for a report reach the player through the error listeners. Collecting must begin
    // before the report is sent, or the text would be missed.
    EventManager::onErrorListeners.push_back([&](const std::string& text) { shown.push_back(text); });

    Chat::ReportMessage(currentHome()->sceneManager, id);
    std::vector<ModalLayer*> windows = openWindows(currentHome());
    ASSERT_FALSE(windows.empty());
    // Lets the question box finish opening before its button is tapped, as acceptQuestion() does
    // further down.
    seconds(2);
    eng::MenuItem* accept = nullptr;
    // The accept button is the last item of the box's menu. The newest window is searched, as that
    // is the one the report opened.
    for (eng::Node* child : windows.back()->children())
        if (auto* menu = dynamic_cast<eng::Menu*>(child); menu && !menu->children().empty())
            accept = dynamic_cast<eng::MenuItem*>(menu->children().back());
    ASSERT_TRUE(eng::ui::tapMenuItem(accept));
    ASSERT_TRUE(runUntil([] { return !find(Chat::sGlobalsChatList, "rude"); }, 40));
    {
        auto state = server.lockState();
        const auto& reports = state.get<devserver::ChatBook>().reports;
        // Stops the test if the count is wrong, because the next check reads the first element. A
        // report is stored as the reporter's username and the message id.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], std::make_pair(std::string("amir"), id));
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), Lang::getString("thanks_for_report")), shown.end());
    EXPECT_FALSE(post("amir", "ns=ClanManager&m=reportChat&id=9999"))
        << "a report names a message that exists";
}

TEST_F(ChatServerTest, WithdrawalsAndMembershipChangesReachTheOtherMember) {
    startSignedIn();
    ASSERT_TRUE(post("sara", "ns=ClanManager&m=sendMessage&msg=need+oil&scope=clan"));
    ASSERT_TRUE(runUntil([] { return find(Chat::sClansChatList, "need oil"); }, 400));
    const int id = find(Chat::sClansChatList, "need oil")->msg_id;
    {
        auto state = server.lockState();
        // The message is withdrawn in the server's own book, with no request from the game, so the
        // game can learn of it only from what the server sends.
        devserver::withdrawMessage(state.get<devserver::ChatBook>(), id);
    }
    ASSERT_TRUE(runUntil([] { return !find(Chat::sClansChatList, "need oil"); }, 400))
        << "the ping's donation update took it out";

    // Sara moves to another gang: her gang posts no longer reach Amir, and
    // she reads nothing more of his gang.
    {
        auto state = server.lockState();
        // Placing a player again moves them: Sara leaves gang 1 for gang 2, and her next post with
        // scope "clan" goes to the new gang.
        devserver::placeInGang(state.get<devserver::ChatBook>(), "sara", 2);
    }
    ASSERT_TRUE(post("sara", "ns=ClanManager&m=sendMessage&msg=gone&scope=clan"));
    // Sent after Sara has moved, so her reply below must lack it. The reverse direction is covered
    // by "gone", which she posts from gang 2.
    sendFrom("clan", Chat::kClanTab, "still here");
    seconds(6);
    EXPECT_EQ(find(Chat::sClansChatList, "gone"), nullptr);
    const std::vector<std::string> saraSees = textsIn("sara", "ns=ClanManager&m=getMessages");
    EXPECT_EQ(std::find(saraSees.begin(), saraSees.end(), "still here"), saraSees.end());

    // Amir is put out of the gang: the next fetch of his gang closes the tab
    // and empties the channel, and the server refuses his gang posts.
    {
        auto state = server.lockState();
        // Gang 0 means no gang, the same value that _clanId takes in the game once the membership
        // is fetched again.
        devserver::placeInGang(state.get<devserver::ChatBook>(), "amir", 0);
    }
    ClanMembership::FetchCurrentClan();
    ASSERT_TRUE(runUntil([] { return UserManager::_clanId == 0; }, 40));
    EXPECT_FALSE(Chat::sTabView->GetTabItems()[Chat::kClanTab]->isEnabled());
    EXPECT_TRUE(Chat::sClansChatList.empty());
    EXPECT_EQ(currentHome()->sceneManager->gangLabel->string(), "");
    // Sent past the client, so the closed tab plays no part here and the refusal is the server's
    // own.
    EXPECT_FALSE(post("amir", "ns=ClanManager&m=sendMessage&msg=x&scope=clan"));
}

}  // namespace

namespace {

// Does for any named member what post() does for "success", since some replies answer with "done",
// "accept" or "hasClan". Anything other than the boolean true gives false.
bool flag(const std::string& reply, const char* member) {
    rapidjson::Document parsed;
    eng::parseJson(parsed, reply);
    return parsed.IsObject() && parsed.HasMember(member) && parsed[member].IsBool() &&
           parsed[member].GetBool();
}

TEST_F(ChatServerTest, AnOfficeTroopRequestIsFilledByTheGangAndTheTroopsReachTheRequester) {
    startSignedIn();
    auto* office = dynamic_cast<Office*>(StructureManager::getOffice());
    ASSERT_NE(office, nullptr);
    // The window opened here is added to the running scene, so its text box and send button are
    // found by name from there.
    office->showTroopRequest();
    auto* box = dynamic_cast<eng::ui::EditBox*>(
        eng::Director::instance().runningScene()->findDescendant(GangRequests::kTextBoxName));
    ASSERT_NE(box, nullptr) << "the office's slot opens the troop window";
    const std::string text = "need 10 & more = +";
    ASSERT_TRUE(eng::ui::typeIntoEditBox(box, text, false));
    ASSERT_TRUE(eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(
        eng::Director::instance().runningScene()->findDescendant(GangRequests::kSendButtonName))));
    ASSERT_TRUE(runUntil([&] { return find(Chat::sClansChatList, text) != nullptr; }));
    const Chat::MessageInfoPack* request = find(Chat::sClansChatList, text);
    EXPECT_EQ(request->type, "donate");
    EXPECT_EQ(request->maxEnergy, devserver::ChatBook::kTroopRequestEnergy);
    EXPECT_GT(office->lastRequestTime, 0);
    // The id is turned into text once and reused in the request bodies. Every troop sent below
    // names this one message.
    const std::string id = std::to_string(request->msg_id);

    // The requester cannot fill his own request; another gang cannot either.
    EXPECT_FALSE(post("amir", "ns=ClanManager&m=sendTroop&unit_id=5&msg_id=" + id));
    EXPECT_FALSE(post("rival", "ns=ClanManager&m=sendTroop&unit_id=5&msg_id=" + id));
    // Sara fills it; once full, a further troop is clamped away.
    int done = 0;
    // Sends one troop more than the request holds. With room for N, the first N replies say "done"
    // and the last does not, so the sum must be exactly N.
    for (int i = 0; i < devserver::ChatBook::kTroopRequestEnergy + 1; ++i)
        done +=
            flag(as("sara", "ns=ClanManager&m=sendTroop&unit_id=" + std::to_string(i + 1) + "&msg_id=" + id),
                 "done");
    EXPECT_EQ(done, devserver::ChatBook::kTroopRequestEnergy);
    {
        auto state = server.lockState();
        auto& chat = state.get<devserver::ChatBook>();
        EXPECT_EQ(chat.member("amir").receivedTroops.size(),
                  static_cast<std::size_t>(devserver::ChatBook::kTroopRequestEnergy));
        // No frame has run since the request was found, so the pointer into the chat list still
        // refers to it.
        EXPECT_EQ(chat.find(request->msg_id)->currentEnergy, chat.find(request->msg_id)->maxEnergy);
        // The fee is charged for accepted troops alone: N troops cost N times the fee, and the
        // extra one that was turned away leaves Sara's money as it was.
        EXPECT_EQ(state.get<devserver::BaseBook>().account("sara").money,
                  devserver::BaseAccount::kStartMoney -
                      devserver::ChatBook::kTroopRequestEnergy * devserver::ChatBook::kDonationFee);
    }
    // A second request within the interval is refused by the server too.
    EXPECT_FALSE(flag(as("amir", "ns=ClanManager&&m=oilRequest&msg=oil"), "accept"));
    // The filled request leaves the chat with the ping.
    ASSERT_TRUE(runUntil([&] { return find(Chat::sClansChatList, text) == nullptr; }));
}

TEST_F(ChatServerTest, OnlyTheGangsAdminBroadcastsBansKicksAndSetsTheWarStateOfHisOwnGang) {
    startSignedIn();
    const std::string one = std::to_string(kGangId);
    const std::string amir = std::to_string(kAmirId);
    // Amir is a member, not the admin; the rival leads gang 2, not gang 1.
    for (const auto& [user, body] : std::vector<std::pair<std::string, std::string>>{
             {"amir", "ns=ClanManager&m=sendBroadcastMessage&clanId=" + one + "&msg=hello+everyone"},
             {"amir", "ns=ClanManager&m=setWarState&ready=1&clanId=" + one},
             {"amir", "ns=ClanManager&m=kick&user_id=" + std::to_string(kSaraId)},
             {"rival", "ns=ClanManager&m=sendBroadcastMessage&clanId=" + one + "&msg=hello+everyone"},
             {"rival", "ns=ClanManager&m=setWarState&ready=1&clanId=" + one},
             {"rival", "ns=ClanManager&m=banUser&userId=" + amir},
             {"sara", "ns=ClanManager&m=sendBroadcastMessage&clanId=2&msg=hello+everyone"},
             {"sara", "ns=ClanManager&m=kick&user_id=" + std::to_string(kRivalId)},
         })
        EXPECT_FALSE(post(user, body)) << user << ": " << body;

    // Sara leads the gang: her broadcast reaches Amir's gang channel.
    const std::string text = "war at nine & bring oil = +";
    EXPECT_TRUE(flag(as("sara", "ns=ClanManager&m=sendBroadcastMessage&clanId=" + one +
                                    "&msg=" + devserver::formEncode(text)),
                     "done"));
    ASSERT_TRUE(runUntil([&] { return find(Chat::sClansChatList, text) != nullptr; }));
    EXPECT_EQ(find(Chat::sClansChatList, text)->rank, "leader");
    EXPECT_TRUE(flag(as("sara", "ns=ClanManager&m=setWarState&ready=1&clanId=" + one), "done"));
    // The server takes the player's number here but keeps the ban under the username, which is why
    // the check below looks for "amir". The parameter is userId for a ban and user_id for a kick.
    EXPECT_TRUE(post("sara", "ns=ClanManager&m=banUser&userId=" + amir));
    {
        auto state = server.lockState();
        auto& gang = state.get<devserver::ChatBook>().gang(kGangId);
        EXPECT_TRUE(gang.warReady);
        EXPECT_EQ(gang.banned.count("amir"), 1u);
    }
    // A kick leaves Amir without a gang once he asks again.
    EXPECT_TRUE(post("sara", "ns=ClanManager&m=kick&user_id=" + amir));
    // The game still holds the old gang after the kick; this fetch is what makes it ask again.
    ClanMembership::FetchCurrentClan();
    ASSERT_TRUE(runUntil([] { return UserManager::_clanId == 0; }));
}

}  // namespace

namespace {

using Page = ClansPageManager;

// Rows carry the player's user id as their tag. Null stands for a closed page, a missing list or a
// player without a row. Look the row up again after a refetch and do not keep the pointer.
eng::Node* pageRow(int userId) {
    ModalLayer* window = Page::sModal.get();
    auto* list =
        window ? dynamic_cast<eng::ui::ListView*>(window->findDescendant(Page::kMemberListName)) : nullptr;
    if (!list) return nullptr;
    for (eng::ui::Widget* item : list->items())
        if (item->tag() == userId) return item;
    return nullptr;
}

// Gives 0 while the page or its list does not exist, so waiting for 2 rows also waits for the page
// to be built.
std::size_t pageRows() {
    ModalLayer* window = Page::sModal.get();
    auto* list =
        window ? dynamic_cast<eng::ui::ListView*>(window->findDescendant(Page::kMemberListName)) : nullptr;
    return list ? list->itemCount() : 0;
}

// Takes over the server and accounts of the base fixture, where Amir is a plain member; a test of
// the admin's tools has to swap the roles first.
class GangsPageServerTest : public ChatServerTest {
protected:
    // The newest window on the home's popup layer that is shown.
    ModalLayer* topWindow() const {
        ModalLayer* top = nullptr;
        // Later children are newer, so the last visible window found wins. Hidden windows are
        // passed over, and the result is null if none is shown.
        for (eng::Node* child : currentHome()->sceneManager->getPopupLayer()->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child); window && window->isVisible()) top = window;
        return top;
    }
    // Taps the accept button of the question box on top, once its opening
    // animation is over.
    bool acceptQuestion() {
        seconds(2);
        ModalLayer* box = topWindow();
        // If the gangs page itself is on top, no question was opened. Returning false here keeps
        // the tap from landing on a button of the page.
        if (!box || box == Page::sModal.get()) return false;
        for (eng::Node* child : box->children()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            // The question's menu is known by having exactly two items, of which the second
            // accepts. Adding a third button to the box would make this return false.
            if (!menu || menu->children().size() != 2) continue;
            return eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
        }
        return false;
    }
    bool tap(eng::Node* node) { return eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(node)); }
    eng::Node* inPage(const char* name) const {
        return Page::sModal ? Page::sModal.get()->findDescendant(name) : nullptr;
    }
    // Returns a copy made under the lock, so the caller can read it without holding the server's
    // state. It does not follow later changes, which is why each check calls it anew.
    devserver::StoredGang gang() {
        auto state = server.lockState();
        return state.get<devserver::ChatBook>().gang(kGangId);
    }
};

TEST_F(GangsPageServerTest, TheAdminsPageBansKicksSetsWarAndBroadcastsAndTheMemberSeesIt) {
    {
        auto state = server.lockState();
        auto& chat = state.get<devserver::ChatBook>();
        // The roles are swapped before the home starts, so the first fetch of the gang already
        // reports Amir as its admin and the page is built with his tools.
        devserver::placeInGang(chat, "amir", kGangId, true);
        devserver::placeInGang(chat, "sara", kGangId, false);
    }
    startSignedIn(true);
    ASSERT_TRUE(runUntil([] { return pageRows() == 2; }))
        << "the home built the gangs page with both members";
    auto* office = dynamic_cast<Office*>(StructureManager::getOffice());
    ASSERT_TRUE(BuildingLinks::open(BuildingLinks::clansPage, "gang page", office));
    ASSERT_TRUE(Page::sModal.get()->shown) << "the office's gang button shows the page";
    // The player's own row is highlighted and has no kick button.
    EXPECT_NE(pageRow(kAmirId)->childByName(Page::kHighlightName), nullptr);
    EXPECT_EQ(pageRow(kAmirId)->childByName(Page::kKickName), nullptr);

    // A ban, confirmed, reaches the server and the refetched row shows it.
    auto* ban = dynamic_cast<eng::ui::Button*>(pageRow(kSaraId)->childByName(Page::kBanName));
    ASSERT_NE(ban, nullptr);
    // The button shows the "unban" string for a member who is not banned and the "ban" string once
    // the ban is in place; the wait below looks for that change.
    EXPECT_EQ(ban->titleText(), Lang::getString("unban"));
    ASSERT_TRUE(tap(ban));
    frames(2);
    ASSERT_TRUE(acceptQuestion());
    // The row is looked up anew on each check because the refetch may replace it, and a moment
    // without the row counts as not yet done.
    ASSERT_TRUE(runUntil([] {
        auto* button = pageRow(kSaraId)
                           ? dynamic_cast<eng::ui::Button*>(pageRow(kSaraId)->childByName(Page::kBanName))
                           : nullptr;
        return button && button->titleText() == Lang::getString("ban");
    }));
    EXPECT_EQ(gang().banned.count("sara"), 1u);

    // The war button sets the gang's war readiness.
    ASSERT_TRUE(tap(inPage(Page::kWarName)));
    ASSERT_TRUE(runUntil([] { return UserManager::warReady; }));
    EXPECT_TRUE(gang().warReady);

    // The broadcast goes through the settings window; Sara reads it.
    ASSERT_TRUE(tap(inPage(Page::kSettingsName)));
    frames(2);
    ModalLayer* settings = topWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(tap(settings->childByName(Page::kBroadcastButtonName)));
    frames(2);
    ModalLayer* dialog = topWindow();
    // The weak reference empties when the dialog is destroyed, so its closing can be awaited
    // without touching the plain pointer again.
    eng::WeakRef<ModalLayer> weakDialog(dialog);
    auto* field = dynamic_cast<eng::ui::EditBox*>(dialog->findDescendant(Page::kBroadcastFieldName));
    ASSERT_NE(field, nullptr);
    const std::string text = "raid at nine & bring oil = +";
    // The spaces at both ends must be gone when the text arrives: Sara's messages are searched for
    // the exact text without them.
    ASSERT_TRUE(eng::ui::typeIntoEditBox(field, "  " + text + "  ", false));
    ASSERT_TRUE(tap(dialog->findDescendant(Page::kBroadcastSendName)));
    ASSERT_TRUE(runUntil([&] {
        const std::vector<std::string> seen = textsIn("sara", "ns=ClanManager&m=getMessages");
        return std::find(seen.begin(), seen.end(), text) != seen.end();
    }));

    // The kick, confirmed, puts Sara out of the gang.
    ASSERT_TRUE(runUntil([&] { return !weakDialog; })) << "a sent broadcast closes its dialog";
    EXPECT_EQ(topWindow(), settings) << "the settings window stays under the broadcast";
    // Closed so that the question about the kick is the window topWindow() finds next.
    settings->close();
    frames(2);
    ASSERT_TRUE(tap(pageRow(kSaraId)->childByName(Page::kKickName)));
    frames(2);
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([] { return pageRows() == 1; }));
    // Asks the server as Sara herself, so the kick is confirmed beyond the page's shorter list.
    EXPECT_FALSE(flag(as("sara", "ns=ClanManager&m=getCurrentClan"), "hasClan"));
}

TEST_F(GangsPageServerTest, AMemberLeavesFromThePageAndTheServerAgrees) {
    startSignedIn();
    ASSERT_TRUE(runUntil([] { return pageRows() == 2; }));
    PageServices::clansPageDisplay();
    EXPECT_EQ(pageRow(kSaraId)->childByName(Page::kKickName), nullptr) << "no tools for a member";
    // The settings button exists for a member but is hidden, whereas the kick button is not in the
    // row at all; hence the two different checks.
    EXPECT_FALSE(inPage(Page::kSettingsName)->isVisible());
    ASSERT_TRUE(tap(inPage(Page::kLeaveName)));
    frames(2);
    ASSERT_TRUE(acceptQuestion());
    // The page's message becomes visible once the player has no gang, so waiting for it covers the
    // leave request and the fetch that follows.
    ASSERT_TRUE(runUntil([this] { return inPage(Page::kMessageName)->isVisible(); }))
        << "the gang fetched again shows the player without a gang";
    EXPECT_EQ(UserManager::_clanId, 0);
    // Members are kept under their usernames, so this shows that the server has dropped Amir and
    // not just the game.
    EXPECT_EQ(gang().members.count("amir"), 0u);
    EXPECT_FALSE(Chat::sTabView->GetTabItems()[Chat::kClanTab]->isEnabled()) << "the chat heard LeaveClan";
}

}  // namespace
