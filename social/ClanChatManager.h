#pragma once
// The chat: three in-memory channels (global, gang, the selected
// coffeeshop), the sliding page that shows them as tabs, the rows of their
// messages, and the chat's traffic with the server. A class of statics that
// is never instantiated, like every page of the home.
//
// The lists exist only while the page exists: every list operation does
// nothing before the home's first SetUp and after its reset. New messages
// between fetches come with the ping (SendChatMessage) and donation updates
// as RemoveChatItemByMessageId; the page fetches a channel when it is built
// and when the gang membership changes.
//
// Main thread only. Widget pointers are the scene's; the page forgets them
// on BeforeSceneChange.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "village/PageServices.h"

namespace eng {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class EditBox;
class ScrollView;
class Widget;
}  // namespace ui
}  // namespace eng
class ChatPackArg;
class SceneManager;
class TabView;

class ClanChatManager {
public:
    ClanChatManager() = delete;

    // One chat message. The first fourteen fields bear the names of a
    // message's members in the server's replies.
    struct MessageInfoPack {
        int msg_id = 0;  // 0: the player's own message, echoed before the server named it
        int user_id = 0;
        std::string username;
        std::string date;
        std::int64_t time = 0;
        std::string msg;
        std::string type;   // "msg", "donate", "donate_money", "donate_oil"
        std::string scope;  // "global", "clan", "coffeeshop"
        int currentEnergy = 0;
        int maxEnergy = 0;
        int cost = 0;
        int donation_per_click = 0;
        std::string rank;  // "leader" or "member"
        int coffeeshop_id = 0;
        // The message's row in its channel, once laid out. Weak: the row
        // belongs to the scroll view and may go with the scene first.
        eng::WeakRef<eng::ui::Widget> row;
        // False once removed, evicted or cleared; an inactive message never
        // gets a row.
        bool active = true;
    };
    using MessageList = std::vector<MessageInfoPack>;

    // List codes of RefreshChatScreenItems; 0 names every channel.
    static constexpr int kEveryList = 0;
    static constexpr int kGlobalList = 1;
    static constexpr int kClanList = 2;
    static constexpr int kCafeList = 3;
    static constexpr std::size_t kListCap = 50;

    static inline MessageList sGlobalsChatList;
    static inline MessageList sClansChatList;
    static inline MessageList sCafeChatList;
    // The coffeeshop whose chat the coffeeshop pane shows (the coffeeshop
    // list chooses it); 0 before any is chosen.
    static inline int selectedCoffeeshopId = 0;

    // ---- Lists --------------------------------------------------------------
    // Appends a message to the list of its scope (a coffeeshop message only
    // when it is the selected coffeeshop's), evicting the oldest beyond 50.
    // The server's copy of the player's own message takes the place of its
    // local echo instead of showing a second time. `refresh` asks for a
    // RefreshChatScreenItems after the push, whose second value is `scroll`.
    static void PushMessage(int msg_id, int user_id, const std::string& username, const std::string& msg,
                            const std::string& date, std::int64_t time, const std::string& type,
                            const std::string& scope, int currentEnergy, int maxEnergy, int cost,
                            int donation_per_click, const std::string& rank, int coffeeshop_id, bool refresh,
                            bool scroll);
    // The payload's sixteen values; null does nothing.
    static void PushMessage(const ChatPackArg* arg);
    // Scope "global", "clan", "coffeeshop", or "all" for the three in that order.
    static void RemoveMessageById(int msg_id, const std::string& scope);
    static void EditMessageById(int msg_id, int user_id, const std::string& username, const std::string& msg,
                                const std::string& date, std::int64_t time, const std::string& type,
                                const std::string& scope, int currentEnergy, int maxEnergy, int cost,
                                int donation_per_click, const std::string& rank, int coffeeshop_id,
                                bool refresh, bool scroll);
    static void ClearAllMessages(ChatScopeFilter filter);
    // The list of a scope, or none.
    static MessageList* listOf(const std::string& scope);

    // ---- Page -----------------------------------------------------------------
    static constexpr float kPageWidth = 352;
    static constexpr float kPageHeight = 600;
    static constexpr double kSlideSeconds = 1.0;
    static constexpr int kPageZ = 2147483647;
    // Tab ids.
    static constexpr int kGlobalTab = 0;
    static constexpr int kClanTab = 1;
    static constexpr int kCafeTab = 2;

    // Builds the page on the first call with a scene (hidden beyond the
    // right edge), fetches the channels the filter names on every call;
    // ScopeNone or no scene resets it.
    static void SetUp(ChatScopeFilter filter, SceneManager* scene);
    // Slides the page in when it is out and out when it is in; ignored
    // during a slide.
    static void Display();
    static bool IsPageShown();

    static inline eng::Sprite* sChatPage = nullptr;
    static inline TabView* sTabView = nullptr;
    static inline eng::Size sSizeOfPage;
    static inline bool sIsOpened = false;
    static inline bool sActiveToOpenClose = true;
    static inline bool sCoffeeshopOpened = false;
    static inline eng::Node* sCoffeeshopContainer = nullptr;
    static inline eng::Sprite* sLoadingIcon = nullptr;
    static inline eng::Node* sCafeInfoPage = nullptr;
    static inline int currentDonation = 0;
    static inline int sCurrentEnergy = 0;
    static inline int sMaxEnergy = 0;

    // One channel pane: its scope and widgets (the scene's).
    struct ChatPane {
        std::string scope;
        eng::WeakRef<eng::Node> node;
        eng::WeakRef<eng::ui::EditBox> editBox;
        eng::WeakRef<eng::ui::Button> sendButton;
        eng::WeakRef<eng::ui::ScrollView> scrollView;
        SceneManager* scene = nullptr;
    };
    // The built panes, in tab order; empty before the build and after the reset.
    static inline std::vector<ChatPane> sPanes;
    static ChatPane* paneOf(const std::string& scope);

    // ---- Rows -------------------------------------------------------------------
    static constexpr std::size_t kNameBytes = 45;
    static constexpr std::size_t kTextBytes = 240;
    static constexpr float kRowWidth = 250;
    static constexpr float kOwnRowShift = 70;
    static constexpr float kRowGap = 10;
    // Builds the rows still missing and lays the pane's whole list out again;
    // with scrollToTop the view then shows the newest messages.
    static void LayoutChatRows(ChatPane& pane, bool scrollToTop);

    // ---- Donations ----------------------------------------------------------------
    static constexpr int kTroopFee = 100;
    static constexpr int kDonationWindowWidth = 600;
    static constexpr int kDonationWindowHeight = 500;
    static constexpr float kBarWidth = 300;
    static constexpr float kBarHeight = 50;
    // What a request row's donate button hands to the donation window.
    struct DonationContext {
        SceneManager* scene = nullptr;
        MessageInfoPack message;
        eng::WeakRef<eng::ui::Button> donateButton;
        std::string type;
        std::string requestTemplate;
        std::string icon;
        int cost = 0;
        int remaining = 0;
        int currentEnergy = 0;
        int maxEnergy = 0;
    };
    // One open troop window's bar and widgets. Each window has its own, so a
    // late answer to one window's donation never moves another's bar.
    struct TroopWindow;
    // The troop window for "donate"; the other kinds are the coffeeshop's
    // resource windows, not built here yet (logged).
    static void ShowDonationWindow(const DonationContext& context);
    // One troop box (layout "unit_hospital_box.json") for a weapon and gender.
    static eng::ui::Widget* CreateTroopBox(const std::string& gender, const std::string& weapon);
    // The box list's (gender, weapon) pairs, in window order.
    static std::vector<std::pair<std::string, std::string>> TroopBoxKinds();
    // A tap on the box named "item-<weapon>-<gender>" of an open window.
    static void DonateTroop(const std::shared_ptr<TroopWindow>& window, const std::string& boxName);
    static inline std::shared_ptr<TroopWindow> sTroopWindow;

    // ---- Traffic ------------------------------------------------------------------
    static void RefreshAllMessages(ChatScopeFilter filter);
    static void RefreshCafeMessages();
    // The send button of a pane: echoes the text at once, then sends it.
    static void SendFromPane(ChatPane& pane);
    // Asks to confirm, then reports the message to the server's admins.
    static void ReportMessage(SceneManager* scene, int msg_id);
    // The request bodies, free text form-encoded where the body is built.
    static std::string sendBody(const std::string& scope, const std::string& text, int coffeeshopId);

    // ---- Coffeeshops -------------------------------------------------------------
    // The cafe tab's coffeeshop room: a toggle slides the room out over the
    // screen with the list of all coffeeshops (search, tap: the detail page)
    // and the player's own (search, tap: its chat). Built with the page.
    static constexpr int kCafeListenerTag = 1995;
    static constexpr int kCafeTitleLeast = 5;
    static constexpr int kCafeTitleMost = 50;
    static constexpr int kCafeDescriptionLeast = 5;
    static constexpr int kCafeDescriptionMost = 200;
    // Typing limits of the creation window and of the owner's form.
    static constexpr int kNewCafeTitleTyping = 20;
    static constexpr int kNewCafeDescriptionTyping = 200;
    static constexpr int kOwnerTitleTyping = 17;
    static constexpr int kOwnerDescriptionTyping = 170;
    // The gang pane's button that opens the gang's member list.
    static constexpr const char* kMembersButtonName = "membersBtn";
    static constexpr const char* kCafeToggleName = "cafeToggle";
    static constexpr const char* kCafeListsName = "cafeListsContainer";
    static constexpr const char* kAllCafesName = "allCoffeeshopsListView";
    static constexpr const char* kMyCafesName = "myConnectedCoffeeshopsListView";
    static constexpr const char* kAllCafesSearchName = "allCoffeeshopsSearch";
    static constexpr const char* kMyCafesSearchName = "myContactsSearch";
    static constexpr const char* kCafeButtonName = "cafeButton";
    static constexpr const char* kCafeActionName = "cafeAction";
    static constexpr const char* kCafeKickName = "kickBtn";
    static constexpr const char* kCafeTitleBoxName = "cafeTitleBox";
    static constexpr const char* kCafeDescriptionName = "cafeDescription";
    static constexpr const char* kCafeCreateName = "cafeCreateBtn";

    // The highlighted row of the own list (the game's own misspelling).
    static inline eng::ui::Widget* lastSelecedCoffeeshop = nullptr;

    static void ToggleCoffeeshopView();
    static void SearchCoffeeshops();
    static void RefreshMyCoffeeshops(bool refresh, bool selectFirst);
    static void SelectCoffeeshop(int coffeeshopId, eng::ui::Widget* row);
    // The detail page of a coffeeshop; nothing without the chat page.
    static void ShowCoffeeshopInfo(SceneManager* scene, int coffeeshopId);
    // The creation window; nothing while the player owns a coffeeshop.
    static void ShowNewCoffeeshopPage();
    // The length rule of both forms: the key of the first failed check, or
    // none. Lengths count UTF-8 code points.
    static const char* coffeeshopFormFault(const std::string& title, const std::string& description);
    static std::string createCoffeeshopBody(const std::string& title, const std::string& description);
    static std::string editCoffeeshopBody(const std::string& title, const std::string& description);

    // ---- Process ------------------------------------------------------------------
    // Fills the chat slots of PageServices (start-up).
    static void install();
    // Every static back to a new process's value (restarts and tests).
    static void reset();

private:
    static void buildPage(SceneManager* scene);
    static void buildPane(SceneManager* scene, const std::string& scope, eng::Node* holder);
    static void listenToPage();
    static void slide(bool open);
    static int listCodeOf(const std::string& scope);
    static void buildCoffeeshopRoom(SceneManager* scene, eng::Node* cafePane);
};
