// The chat's lists and its page. Rows are in ChatRows.cpp, the traffic with
// the server in ChatTraffic.cpp.

#include "social/ClanChatManager.h"

#include "base/Office.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "social/ChatWidgets.h"
#include "social/ContactListManager.h"
#include "social/PageKit.h"

namespace {

// A removed row stays on screen for this half second. Its record has already left the list, and
// the refresh that closes the gap comes when the fade ends.
constexpr double kRowFadeSeconds = 0.5;
// One full turn of 360 degrees takes this long, so the spinner makes two turns a second.
constexpr double kSpinnerTurnSeconds = 0.5;

// A row leaves its parent at once (eviction, edit, clear).
void dropRow(ClanChatManager::MessageInfoPack& message) {
    // The weak reference gives null when the row went with its scene, or when the message was not
    // laid out yet; then there is nothing to detach.
    if (eng::ui::Widget* row = message.row.get()) row->removeFromParent();
    // A record without a row counts as not laid out, so an edited message that stays in its list
    // gets a fresh row at the next layout.
    message.row = nullptr;
}

// The gate of the list operations: push, remove, edit and clear do nothing while this is false. It
// turns false as soon as sChatPage is forgotten, so code that still needs those operations must
// run before that.
bool pageExists() {
    return ClanChatManager::sChatPage != nullptr;
}

// The first value picks the panes that lay out again, the second is the scroll flag. A pane's
// listener in buildPane scrolls when the second value is above 0.
void raiseRefresh(int listCode, int scroll) {
    EventManager::Raise(EventManager::RefreshChatScreenItems, new Int2Arg(listCode, scroll));
}

// The record of the local echo the server's copy stands for: the player's
// own message, not yet named by the server, with the same text. Oldest
// first, so two equal texts sent in a row are matched in sending order.
ClanChatManager::MessageInfoPack* echoOf(ClanChatManager::MessageList& list, int userId,
                                         const std::string& text) {
    // The result points into the vector itself, so it may be used only until the list next grows
    // or shrinks.
    for (ClanChatManager::MessageInfoPack& message : list)
        if (message.active && message.msg_id == 0 && message.user_id == userId && message.msg == text)
            return &message;
    return nullptr;
}

}  // namespace

// ---- Lists ----------------------------------------------------------------------

ClanChatManager::MessageList* ClanChatManager::listOf(const std::string& scope) {
    // The match is exact, and "all" is not a scope here. RemoveMessageById and EditMessageById
    // therefore split "all" into the three channels before they ask for a list.
    if (scope == "global") return &sGlobalsChatList;
    if (scope == "clan") return &sClansChatList;
    if (scope == "coffeeshop") return &sCafeChatList;
    return nullptr;
}

// An unknown scope gives kEveryList, which would make every pane lay out again. Push, remove and
// edit avoid this by returning first when listOf finds no list.
int ClanChatManager::listCodeOf(const std::string& scope) {
    if (scope == "global") return kGlobalList;
    if (scope == "clan") return kClanList;
    if (scope == "coffeeshop") return kCafeList;
    return kEveryList;
}

// Checks that the message belongs to a kept list, then either confirms a local echo or appends a
// new record. Both paths end in the same optional refresh, but the notification event is raised
// for appended records alone.
void ClanChatManager::PushMessage(int msg_id, int user_id, const std::string& username,
                                  const std::string& msg, const std::string& date, std::int64_t time,
                                  const std::string& type, const std::string& scope, int currentEnergy,
                                  int maxEnergy, int cost, int donation_per_click, const std::string& rank,
                                  int coffeeshop_id, bool refresh, bool scroll) {
    if (!pageExists()) return;
    MessageList* list = listOf(scope);
    if (!list) return;
    // A message of another coffeeshop is dropped, not stored, because the single coffeeshop list
    // holds the chat of the selected one.
    if (scope == "coffeeshop" && coffeeshop_id != selectedCoffeeshopId) return;
    const int code = listCodeOf(scope);

    // The server's copy of what the player just sent: the echo takes the
    // server's id, date and time and keeps its row, so it shows once.
    if (msg_id != 0 && user_id == UserManager::userId && user_id != 0) {
        if (MessageInfoPack* echo = echoOf(*list, user_id, msg)) {
            echo->msg_id = msg_id;
            echo->date = date;
            echo->time = time;
            // The echo is already in the list, so this path skips both the eviction and the
            // notification below.
            if (refresh) raiseRefresh(code, scroll ? 1 : 0);
            return;
        }
    }

    MessageInfoPack record;
    record.msg_id = msg_id;
    record.user_id = user_id;
    record.username = username;
    record.date = date;
    record.time = time;
    record.msg = msg;
    record.type = type;
    record.scope = scope;
    record.currentEnergy = currentEnergy;
    record.maxEnergy = maxEnergy;
    record.cost = cost;
    record.donation_per_click = donation_per_click;
    record.rank = rank;
    record.coffeeshop_id = coffeeshop_id;

    // A push adds one record, so dropping one is enough: at 50 records the oldest goes, leaving
    // 49, and the new one makes 50 again. Records are appended at the end, so the front is the
    // oldest.
    if (list->size() >= kListCap) {
        MessageInfoPack& oldest = list->front();
        if (oldest.row) {
            oldest.active = false;
            dropRow(oldest);
            // A visible row has just gone and the others must move up, so the refresh happens even
            // when the caller did not ask for one. An oldest record without a row needs no such
            // refresh.
            refresh = true;
        }
        // This shifts the records and ends the life of the `oldest` reference, so its row has to
        // be dropped before.
        list->erase(list->begin());
    }
    list->push_back(std::move(record));
    // Global messages raise no notification. The event goes out whatever the refresh flag says.
    if (code == kClanList || code == kCafeList)
        EventManager::Raise(EventManager::NewChatNotificationReceived);
    if (refresh) raiseRefresh(code, scroll ? 1 : 0);
}

void ClanChatManager::PushMessage(const ChatPackArg* arg) {
    // The SendChatMessage listener hands over the result of a dynamic_cast, which is null when the
    // event carries another kind of payload.
    if (!arg) return;
    // ChatPackArg's last two fields are the refresh flag (refreshList) and
    // the scroll flag (refreshFlag).
    PushMessage(arg->msgId, arg->userId, arg->username, arg->msg, arg->date, arg->time, arg->type, arg->scope,
                arg->currentEnergy, arg->maxEnergy, arg->cost, arg->donationPerClick, arg->rank,
                arg->coffeeshopId, arg->refreshList, arg->refreshFlag);
}

// Marks the matching records inactive and takes those with a row out of the list, while the row
// itself fades out on its own. The walk does not stop at the first match, so a repeated id is
// handled throughout the list.
void ClanChatManager::RemoveMessageById(int msg_id, const std::string& scope) {
    if (!pageExists()) return;
    if (scope == "all") {
        // The recursion goes one level deep, since none of the three names is "all". An id missing
        // from a channel changes nothing there.
        for (const char* each : {"global", "clan", "coffeeshop"}) RemoveMessageById(msg_id, each);
        return;
    }
    MessageList* list = listOf(scope);
    if (!list) return;
    const int code = listCodeOf(scope);
    // Erasing while walking: the index stays on the next record after an
    // erase, so no iterator of the list is held across a change.
    std::size_t i = 0;
    while (i < list->size()) {
        MessageInfoPack& message = (*list)[i];
        if (message.msg_id != msg_id || !message.active) {
            ++i;
            continue;
        }
        message.active = false;
        // The pointer is taken before the erase, because the record that holds the weak reference
        // is gone afterwards while the fade still needs the row.
        eng::ui::Widget* row = message.row.get();
        if (!row) {
            // No row yet: it stays, counting towards the cap, never shown.
            ++i;
            continue;
        }
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        row->runAction(
            eng::Sequence::create({eng::FadeOut::create(kRowFadeSeconds), eng::Call::create([row, code] {
                                       // The row must leave its parent before the refresh, so that
                                       // the layout runs without it. The refresh passes 0 so that
                                       // a removal does not scroll the reader to the newest
                                       // messages.
                                       row->removeFromParent();
                                       raiseRefresh(code, 0);
                                   })}));
    }
}

// Overwrites the matching records in place, so an edited message keeps its position in the
// channel. Only the active records with the given id are touched, and no record is added when none
// matches.
void ClanChatManager::EditMessageById(int msg_id, int user_id, const std::string& username,
                                      const std::string& msg, const std::string& date, std::int64_t time,
                                      const std::string& type, const std::string& scope, int currentEnergy,
                                      int maxEnergy, int cost, int donation_per_click,
                                      const std::string& rank, int coffeeshop_id, bool refresh, bool scroll) {
    if (!pageExists()) return;
    if (scope == "all") {
        // Passing the channel's own name, not "all", keeps the scope stored in the record equal to
        // the list it lives in.
        for (const char* each : {"global", "clan", "coffeeshop"})
            EditMessageById(msg_id, user_id, username, msg, date, time, type, each, currentEnergy, maxEnergy,
                            cost, donation_per_click, rank, coffeeshop_id, refresh, scroll);
        return;
    }
    MessageList* list = listOf(scope);
    if (!list) return;
    for (MessageInfoPack& message : *list) {
        if (message.msg_id != msg_id || !message.active) continue;
        // The row still shows the old values, so it is dropped and a refresh is forced to have a
        // new one built. For a record not laid out yet, the caller's refresh flag decides.
        if (message.row) {
            dropRow(message);
            refresh = true;
        }
        message.user_id = user_id;
        message.username = username;
        message.date = date;
        message.time = time;
        message.msg = msg;
        message.type = type;
        message.scope = scope;
        message.currentEnergy = currentEnergy;
        message.maxEnergy = maxEnergy;
        message.cost = cost;
        message.donation_per_click = donation_per_click;
        message.rank = rank;
        message.coffeeshop_id = coffeeshop_id;
    }
    if (refresh) raiseRefresh(listCodeOf(scope), scroll ? 1 : 0);
}

void ClanChatManager::ClearAllMessages(ChatScopeFilter filter) {
    if (!pageExists()) return;
    // Detaches the rows, empties the list and asks for a layout from the top. The rows have to go
    // first, because the records hold the references by which they are reached.
    const auto clear = [](MessageList& list, int code) {
        // An already empty list causes no refresh.
        if (list.empty()) return;
        for (MessageInfoPack& message : list) {
            if (!message.active || !message.row) continue;
            message.active = false;
            dropRow(message);
        }
        list.clear();
        raiseRefresh(code, 1);
    };
    if (filter == ChatScopeFilter::All || filter == ChatScopeFilter::Global)
        clear(sGlobalsChatList, kGlobalList);
    if (filter == ChatScopeFilter::All || filter == ChatScopeFilter::Clan) clear(sClansChatList, kClanList);
    if (filter == ChatScopeFilter::All || filter == ChatScopeFilter::Coffeeshop)
        clear(sCafeChatList, kCafeList);
}

// ---- Page -------------------------------------------------------------------------

ClanChatManager::ChatPane* ClanChatManager::paneOf(const std::string& scope) {
    // The pointer leads into sPanes, which still grows while the page is built. The event and
    // click handlers therefore keep the scope and look the pane up when they run.
    for (ChatPane& pane : sPanes)
        if (pane.scope == scope) return &pane;
    return nullptr;
}

// Display flips sIsOpened before the movement starts, so this is true from the start of the slide
// in and false from the start of the slide out.
bool ClanChatManager::IsPageShown() {
    return pageExists() && sIsOpened;
}

// Without a scene, or with None, the page's state is taken down; otherwise the page is built if
// needed and the channels named by the filter are fetched. Calling it again with a scene fetches
// again but does not build a second page.
void ClanChatManager::SetUp(ChatScopeFilter filter, SceneManager* scene) {
    if (!scene || filter == ChatScopeFilter::None) {
        if (!pageExists()) return;
        sActiveToOpenClose = false;
        // This must come before sChatPage is set to null, since ClearAllMessages returns at once
        // when there is no page and the lists would keep their records.
        ClearAllMessages(ChatScopeFilter::All);
        selectedCoffeeshopId = 0;
        currentDonation = sMaxEnergy = sCurrentEnergy = 0;
        sChatPage = nullptr;
        sTabView = nullptr;
        sCoffeeshopContainer = nullptr;
        sCafeInfoPage = nullptr;
        lastSelecedCoffeeshop = nullptr;
        sPanes.clear();
        sSizeOfPage = eng::Size(0, 0);
        sIsOpened = sCoffeeshopOpened = false;
        return;
    }
    if (!pageExists()) buildPage(scene);
    switch (filter) {
        case ChatScopeFilter::All:
            // The coffeeshop channel has a fetch function of its own, so All needs both calls.
            RefreshAllMessages(ChatScopeFilter::All);
            RefreshCafeMessages();
            break;
        case ChatScopeFilter::Global:
        case ChatScopeFilter::Clan:
            RefreshAllMessages(filter);
            break;
        case ChatScopeFilter::Coffeeshop:
            RefreshCafeMessages();
            break;
        case ChatScopeFilter::None:
            break;
    }
}

void ClanChatManager::buildPage(SceneManager* scene) {
    // Once sChatPage is null, list operations stop and the next SetUp with a scene builds a new
    // page instead of using nodes of the old scene.
    EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) {
        sChatPage = nullptr;
        sLoadingIcon = nullptr;
        sCafeInfoPage = nullptr;
    });
    sSizeOfPage = eng::Size(kPageWidth, kPageHeight);
    const eng::Size tabSize(SceneHelper::DEBUGMODE ? 90 : 133, 30);
    sActiveToOpenClose = true;
    sIsOpened = false;
    sMaxEnergy = sCurrentEnergy = 0;

    sChatPage = eng::Sprite::create();
    sChatPage->setAnchor(eng::Vec2(0, 0));
    sChatPage->setContentSize(sSizeOfPage);
    // With its anchor at the lower left, the page starts exactly at the right screen edge, the
    // closed position Display compares with. Vertically it is centred: a camera height of 720
    // gives (720 - 600) / 2 = 60.
    sChatPage->setPosition(static_cast<float>(SceneHelper::CAMERA_WIDTH),
                           (SceneHelper::CAMERA_HEIGHT - kPageHeight) / 2);
    sChatPage->setVisible(false);
    scene->getInfoLayer()->addChild(sChatPage, kPageZ);

    sCoffeeshopContainer = eng::Node::create();
    sCoffeeshopContainer->setAnchor(eng::Vec2(0, 0));
    sChatPage->addChild(sCoffeeshopContainer);

    eng::Sprite* background = eng::Sprite::create("icons3/chat_back_main.png");
    background->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(background, sSizeOfPage);
    background->setName("mainbg");
    sChatPage->addChild(background);

    eng::Sprite* underline = eng::Sprite::create("icons3/underline_menu.png");
    underline->setAnchor(eng::Vec2(0, 0));
    underline->setPosition(40, 550);
    social::scaleToWidth(underline, 280);
    sChatPage->addChild(underline);

    EventManager::Listen(EventManager::RemoveChatItemByMessageId, [](IArg* arg) {
        // The event carries an id but no channel, so all three lists are searched. A payload of
        // another type is ignored.
        if (auto* id = dynamic_cast<Int1Arg*>(arg)) RemoveMessageById(id->value, "all");
    });
    EventManager::Listen(EventManager::EditChatItemByMessageId, [](IArg* arg) {
        auto* m = dynamic_cast<ChatPackArg*>(arg);
        if (!m) return;
        // Both flags are true, so an edit that comes by this event lays its channel out again and
        // scrolls it to the newest messages.
        EditMessageById(m->msgId, m->userId, m->username, m->msg, m->date, m->time, m->type, m->scope,
                        m->currentEnergy, m->maxEnergy, m->cost, m->donationPerClick, m->rank,
                        m->coffeeshopId, true, true);
    });

    // The coffeeshop pane is created here but filled after the other two, which gives sPanes the
    // order global, clan, coffeeshop, the same as tab ids 0, 1 and 2.
    eng::Node* globalPane = eng::Node::create();
    eng::Node* clanPane = eng::Node::create();
    eng::Node* cafePane = eng::Node::create();
    buildPane(scene, "global", globalPane);
    buildPane(scene, "clan", clanPane);

    // The gang pane's request buttons open the office's request dialogs.
    struct RequestButton {
        const char* picture;
        float x;
        float debugX;
        void (Office::*open)();
    };
    const RequestButton requests[] = {
        {"icons3/ClansSendOilIcons.png", 125, 100, &Office::showOilRequest},
        {"icons3/ClansSendMoneyIcons.png", 174, 150, &Office::showMoneyRequest},
    };
    for (const RequestButton& request : requests) {
        eng::ui::Button* button = eng::ui::Button::create(request.picture, request.picture, request.picture);
        social::scaleToWidth(button, 40);
        button->setPosition(SceneHelper::DEBUGMODE ? request.debugX : request.x, 465);
        // The member pointer is copied out because the callback outlives the local array that
        // `request` refers to.
        const auto open = request.open;
        button->setClickCallback([open](eng::ui::Widget*) {
            // The office is looked up at the click, not when the page is built, and a missing one
            // makes the click do nothing.
            if (auto* office = dynamic_cast<Office*>(StructureManager::getOffice())) (office->*open)();
        });
        clanPane->addChild(button);
    }
    eng::ui::Button* troops = eng::ui::Button::create(
        "icons3/ClansSendTroopIcons.png", "icons3/ClansSendTroopIcons.png", "icons3/ClansSendTroopIcons.png");
    social::scaleToWidth(troops, 40);
    troops->setPosition(SceneHelper::DEBUGMODE ? 200 : 0, 465);
    // Outside debug mode two request buttons stand at 125 and 174. In debug mode they move to 100
    // and 150 to make room for this one at 200.
    troops->setVisible(SceneHelper::DEBUGMODE);
    clanPane->addChild(troops);
    // The gang's member list, beside the requests to the same gang.
    eng::ui::Button* members = social::okButton(Lang::getString("favorite_friends"), 90, 14);
    members->setPosition(270, 470);
    members->setName(kMembersButtonName);
    members->setClickCallback([scene](eng::ui::Widget*) { ContactListManager::GetView(scene); });
    clanPane->addChild(members);

    const auto makeTab = [&](int id, const char* key) {
        TabItem* item = TabItem::create(id, Lang::getString(key), tabSize, "tabview/SelectedItem.png",
                                        "tabview/SelectedItem.png", nullptr);
        item->SetTabLabelSize(80);
        return item;
    };
    TabItem* globalTab = makeTab(kGlobalTab, "globals_chat");
    TabItem* clanTab = makeTab(kClanTab, "clans_chat");
    sTabView = TabView::create(eng::Size(kPageWidth, 50), eng::Size(kPageWidth, 560), kGlobalTab, 1, 20);
    // The three setters share one signature, so a list of member pointers gives the left, centre
    // and right parts the same picture.
    for (auto setter : {&TabView::SetLeftTabImageNormal, &TabView::SetCenterTabImageNormal,
                        &TabView::SetRightTabImageNormal})
        (sTabView->*setter)("icons3/disable_menu.png");
    for (auto setter : {&TabView::SetLeftTabImageSelected, &TabView::SetCenterTabImageSelected,
                        &TabView::SetRightTabImageSelected})
        (sTabView->*setter)("icons3/active_menu.png");
    sTabView->addTab(globalTab, globalPane);
    sTabView->addTab(clanTab, clanPane);
    sTabView->setPosition(10, -5);
    sChatPage->addChild(sTabView);
    // This sets the starting state from the membership at build time; the JoinClan and LeaveClan
    // listeners below keep it right afterwards.
    sTabView->En_Dis_AbleTabById(kClanTab, UserManager::_clanId != 0);

    EventManager::Listen(EventManager::JoinClan, [](IArg*) {
        // The tab view is forgotten when the page is reset, but the listener can still be called
        // after that.
        if (!sTabView) return;
        sTabView->En_Dis_AbleTabById(kClanTab, true);
        RefreshAllMessages(ChatScopeFilter::Clan);
    });
    EventManager::Listen(EventManager::LeaveClan, [](IArg*) {
        if (!sTabView) return;
        sTabView->En_Dis_AbleTabById(kClanTab, false);
        ClearAllMessages(ChatScopeFilter::Clan);
    });

    buildPane(scene, "coffeeshop", cafePane);
    sLoadingIcon = eng::Sprite::create("icons3/loading_icon_carrousel.png");
    social::scaleToWidth(sLoadingIcon, 50);
    sLoadingIcon->setPosition(150, 230);
    // The icon turns from the start but is fully transparent, so showing it later takes no more
    // than a change of opacity.
    sLoadingIcon->setOpacity(0);
    sLoadingIcon->setName("loading_rotator");
    sLoadingIcon->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSpinnerTurnSeconds, 360)));
    cafePane->addChild(sLoadingIcon);
    sTabView->addTab(makeTab(kCafeTab, "cafe_chat"), cafePane);
    buildCoffeeshopRoom(scene, cafePane);

    // Leaving the coffeeshop tab closes its view and keeps the flag, so the
    // view comes back with the tab.
    const auto leaveCafe = [] {
        if (!sCoffeeshopOpened) return;
        // The flag is set back to true after the event, so that it remembers a view that should
        // return. Raising the event after the assignment would let its handling change the flag
        // last.
        EventManager::Raise(EventManager::OpenCloseCoffeeshopPage);
        sCoffeeshopOpened = true;
    };
    globalTab->SetCallBack(leaveCafe);
    clanTab->SetCallBack(leaveCafe);
    for (TabItem* item : sTabView->GetTabItems()) {
        if (item->GetId() != kCafeTab) continue;
        item->SetCallBack([] {
            if (!sCoffeeshopOpened) return;
            // The view was closed while the flag stayed true. Lowering the flag first makes it
            // agree with the closed view before the event opens it again.
            sCoffeeshopOpened = false;
            EventManager::Raise(EventManager::OpenCloseCoffeeshopPage);
        });
    }

    EventManager::Listen(EventManager::FadeCafeListPage, [](IArg* arg) {
        auto* value = dynamic_cast<Int1Arg*>(arg);
        if (!value || !sCoffeeshopContainer) return;
        eng::Node* lists = sCoffeeshopContainer->childByName("cafeListsContainer");
        if (!lists) return;
        // The two fades are different types, and the conditional needs a common one; casting the
        // first to Action lets the second convert too. Value 0 fades the lists out, any other
        // value fades them in.
        lists->runAction(value->value != 0 ? static_cast<eng::Action*>(eng::FadeIn::create(0.5))
                                           : eng::FadeOut::create(0.5));
    });
    EventManager::Listen(EventManager::SendChatMessage,
                         [](IArg* arg) { PushMessage(dynamic_cast<ChatPackArg*>(arg)); });

    eng::ui::Button* close =
        eng::ui::Button::create("icons3/close.png", "icons3/close.png", "icons3/close.png");
    social::scaleToWidth(close, 30);
    close->setPosition(25, 570);
    close->setName("closeBtn");
    // The button calls the same toggle as the handle below. The page is invisible while closed, so
    // in practice both slide it out.
    close->setClickCallback([](eng::ui::Widget*) { Display(); });
    sChatPage->addChild(close);

    eng::ui::Button* handle = eng::ui::Button::create(
        "icons3/chat_close_btn.png", "icons3/chat_close_btn.png", "icons3/chat_close_btn.png");
    handle->setScale(0.58f);
    handle->setPosition(5, 305);
    handle->setName("handleBtn");
    handle->setClickCallback([](eng::ui::Widget*) { Display(); });
    sChatPage->addChild(handle);
}

// Builds the input line and the message area of one channel, records them in sPanes, then connects
// the refresh event and the send button. Positions are relative to the holder, with m as the
// margin.
void ClanChatManager::buildPane(SceneManager* scene, const std::string& scope, eng::Node* holder) {
    constexpr float m = 10;
    holder->setAnchor(eng::Vec2(0, 0));
    holder->setPosition(0, 50);

    eng::Sprite* inputBack = eng::Sprite::create("icons3/edittext_back.png");
    inputBack->setName("bg");
    inputBack->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(inputBack, eng::Size(280, 40));
    inputBack->setPosition(-m, 500 - m);
    holder->addChild(inputBack);

    eng::ui::EditBox* edit = eng::ui::EditBox::create(eng::Size(280, 55), "icons3/transparent.png");
    edit->setAnchor(eng::Vec2(0, 0.1f));
    edit->setPosition(-m, 500 - m);
    edit->setPlaceholder(Lang::getString("chat_enterance"));
    edit->setPlaceholderFontColor(eng::Color4B(0, 0, 0, 255));
    edit->setFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
    edit->setFontColor(eng::Color4B(0, 0, 0, 255));
    edit->setFontSize(20);
    edit->setMaxLength(static_cast<int>(kTextBytes));
    edit->setName("chatEditBox");
    holder->addChild(edit);

    eng::ui::Button* send =
        eng::ui::Button::create("icons3/enter.png", "icons3/enter.png", "icons3/enter.png");
    send->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(send, eng::Size(32, 32));
    // With m = 10 this gives x = -10 + 280 + 5 = 275 and y = 500 - 10 + 5 = 495, just inside the
    // right end of the input background.
    send->setPosition(-m + 280 + m / 2, 500 - m + m / 2);
    send->setName("sendBtn");
    holder->addChild(send);

    eng::ui::ScrollView* rows = eng::ui::ScrollView::create();
    rows->setName("ScrollView");
    rows->setContentSize(eng::Size(320, 420));
    rows->setBounceEnabled(true);
    rows->setClippingEnabled(true);
    rows->setDirection(eng::ui::ScrollDirection::Vertical);
    rows->setAnchor(eng::Vec2(0, 1));
    // The anchor is the top edge: 495 - 15 - 40 = 440, so an area 420 high reaches from 440 down
    // to 20. It follows the send button, so moving that button moves the rows as well.
    rows->setPosition(-m, send->position().y - 1.5f * m - 40);
    holder->addChild(rows);

    ChatPane pane;
    pane.scope = scope;
    pane.node = holder;
    pane.editBox = edit;
    pane.sendButton = send;
    pane.scrollView = rows;
    pane.scene = scene;
    sPanes.push_back(pane);

    const int code = listCodeOf(scope);
    EventManager::Listen(EventManager::RefreshChatScreenItems, [scope, code](IArg* arg) {
        auto* refresh = dynamic_cast<Int2Arg*>(arg);
        // Code 0 reaches every pane, while a channel's code reaches its own pane alone. For
        // instance, code 2 is handled by the clan pane and ignored by the other two.
        if (!refresh || (refresh->value1 != kEveryList && refresh->value1 != code)) return;
        // After a reset sPanes is empty, so the lookup finds nothing and a late event has no
        // effect.
        if (ChatPane* found = paneOf(scope)) LayoutChatRows(*found, refresh->value2 > 0);
    });
    send->setClickCallback([scope](eng::ui::Widget*) {
        if (ChatPane* found = paneOf(scope)) SendFromPane(*found);
    });
}

void ClanChatManager::Display() {
    if (!pageExists() || !sActiveToOpenClose) return;
    sIsOpened = !sIsOpened;
    const float closedX = static_cast<float>(SceneHelper::CAMERA_WIDTH);
    // The resting places differ by the page width: with a camera 1024 wide, closed is 1024 and
    // open is 1024 - 352 = 672.
    const float openX = closedX - kPageWidth;
    const float x = sChatPage->position().x;
    // An opening has to start from the closed edge and a closing from the open edge. slide sets
    // its end points with the same arithmetic, which is why exact comparison works here.
    if (sIsOpened ? x != closedX : x != openX) return;
    slide(sIsOpened);
}

void ClanChatManager::slide(bool open) {
    eng::Sprite* page = sChatPage;
    const float y = page->position().y;
    const float toX = static_cast<float>(SceneHelper::CAMERA_WIDTH) - (open ? kPageWidth : 0);
    if (open) {
        // The page has to be visible before it moves in. On the way out it is hidden only at the
        // end, so that the movement can be seen.
        page->setVisible(true);
    } else if (sCoffeeshopOpened) {
        EventManager::Raise(EventManager::OpenCloseCoffeeshopPage);
        // The coffeeshop view closes with the page, but the flag stays true so that the view can
        // come back later.
        sCoffeeshopOpened = true;
    }
    // Display ignores taps until the callback at the end of the slide sets this back to true.
    sActiveToOpenClose = false;
    eng::WeakRef<eng::Sprite> watched(page);
    page->runAction(eng::Sequence::create(
        {eng::EaseCircleOut::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(toX, y))),
         eng::Call::create([watched, open] {
             // The page may have been destroyed, forgotten or replaced during the slide. In those
             // cases the callback must leave the shared flags alone, as they may already belong to
             // another page.
             if (!watched || watched.get() != sChatPage) return;
             sActiveToOpenClose = true;
             if (!open) {
                 watched->setVisible(false);
                 return;
             }
             // The coffeeshop view returns once the page has come to rest, and only if its tab is
             // selected. On another tab the flag stays true, and the coffeeshop tab's own callback
             // opens the view when it is chosen.
             if (sTabView && sTabView->getCurrentSelectedtabId() == kCafeTab && sCoffeeshopOpened) {
                 sCoffeeshopOpened = false;
                 EventManager::Raise(EventManager::OpenCloseCoffeeshopPage);
             }
         })}));
}

// ---- Process --------------------------------------------------------------------

void ClanChatManager::install() {
    // Callers reach the chat through these slots without including this class, so install has to
    // run before the first of them is used.
    PageServices::ClanChatSetUp = [](ChatScopeFilter filter, SceneManager* scene) { SetUp(filter, scene); };
    PageServices::ClanChatDisplay = [] { Display(); };
    PageServices::ClanChatIsPageShown = [] { return IsPageShown(); };
    PageServices::ClanChatReset = [] { reset(); };
}

// Drops the state without touching the scene: unlike SetUp with None, it does not detach rows or
// raise refresh events, and it works when no page exists.
void ClanChatManager::reset() {
    sGlobalsChatList.clear();
    sClansChatList.clear();
    sCafeChatList.clear();
    selectedCoffeeshopId = 0;
    sChatPage = nullptr;
    sTabView = nullptr;
    sSizeOfPage = eng::Size(0, 0);
    sIsOpened = false;
    // Back to the value at process start, whereas SetUp with None leaves this false until the next
    // page is built.
    sActiveToOpenClose = true;
    sCoffeeshopOpened = false;
    sCoffeeshopContainer = nullptr;
    sLoadingIcon = nullptr;
    sCafeInfoPage = nullptr;
    currentDonation = sCurrentEnergy = sMaxEnergy = 0;
    // This gives up the class's own share of the window; a callback that holds another share keeps
    // the object alive until it is done.
    sTroopWindow.reset();
    sPanes.clear();
}
