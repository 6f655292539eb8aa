/*
 * Builds and runs the gangs window: a modal window kept hidden in the scene, with the player's
 * gang in one tab and two more tabs filled through hooks. SetUp builds it, Display shows it and
 * fetches the gang again, and closing merely hides it. A gang reply first updates the membership
 * in UserManager, then buildMemberList makes the rows and RefreshCurrentClanView shows or hides
 * the widgets to match. Kick and ban finish by raising UpdateCurrentClanInfo, whose listener
 * repeats that fetch. Widgets are held weakly, so a late reply finds them gone instead of touching
 * a dead scene.
 */
#include "social/ClansPageManager.h"

#include <vector>

#include "base/BuildingLinks.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "social/ChatReplies.h"
#include "social/ChatWidgets.h"
#include "social/ClanMembership.h"
#include "village/PageServices.h"

namespace {

using eng::Vec2;

constexpr float kTitleY = ClansPageManager::kHeight - 150;      // 350
constexpr float kButtonX = ClansPageManager::kWidth - 60 - 40;  // 750
constexpr float kInfoX = 3;
constexpr float kInfoXWithoutGang = 60;
constexpr double kDescriptionScrollSeconds = 1.0;
const eng::Color3B kBlack(0, 0, 0);

// The order is normal, pressed, disabled: setWarLook and the button's creation both index these
// arrays by position.
const char* const kGreenWar[] = {"buttons/btn_green.png", "buttons/btn_green_selected.png",
                                 "buttons/btn_green_selected.png"};
const char* const kRedWar[] = {"buttons/btn_red.png", "buttons/btn_red_selected.png",
                               "buttons/btn_red_selected.png"};

// The widgets of the current gang's tab that the refresh and the list
// builder touch; weak, so a window that went with its scene is seen gone.
struct CurrentClanView {
    eng::WeakRef<eng::ui::ImageView> info;
    eng::WeakRef<eng::Label> title;
    eng::WeakRef<eng::Label> message;
    eng::WeakRef<eng::ui::Button> leave;
    eng::WeakRef<eng::ui::Button> settings;
    eng::WeakRef<eng::ui::Button> war;
    // Filled by buildMemberList and emptied at the start of each rebuild; the refresh changes
    // nothing but its visibility.
    eng::WeakRef<eng::ui::ListView> members;
    eng::WeakRef<eng::Sprite> header;
    eng::WeakRef<eng::ui::ScrollView> descriptionScroll;
    eng::WeakRef<eng::Label> description;
    eng::WeakRef<eng::ui::ImageView> respectIcon;
    eng::WeakRef<eng::Label> totalRespect;
};

// One instance serves the whole page, since the callbacks and replies are captureless and look
// widgets up here when they run. forget() replaces it with an empty one, after which each get()
// yields null.
CurrentClanView view;

// The page's listeners carry this tag, so a new window replaces the last
// one's listeners even where the scene's tear-down left them in place.
constexpr int kListenerTag = 0x47414E47;
// Holds the addresses of EventManager's strings, not copies, so the table is valid even if it is
// set up before those strings are constructed. An event registered through listen() has to appear
// here too, or build() would not remove the previous window's listener for it.
const std::string* const kPageEvents[] = {&EventManager::BeforeSceneChange,
                                          &EventManager::UpdateCurrentClanInfo,
                                          &EventManager::UserKickedFromClan, &EventManager::ShowClanInfo};

void listen(const std::string& name, EventManager::Callback callback) {
    EventManager::ListenByTag(name, std::move(callback), kListenerTag);
}
// The scene the window was built in; dialogs opened later from callbacks use it. It is null before
// the first build and after forget(), and the users of it then do nothing.
eng::WeakRef<SceneManager> pageScene;
// Sum of respect over the rows last built; build() and buildMemberList() both start it from zero.
int totalRespect = 0;

// The page's label maker: the language font, left and top aligned, black,
// optionally outlined in black.
eng::Label* pageLabel(const std::string& text, int size, bool outline, eng::Size dimensions = eng::Size()) {
    eng::Label* label = createSystemFontLabel(text, size, dimensions, outline);
    if (label) label->setColor(kBlack);
    return label;
}

// A caption centred on the button's own picture.
eng::Label* buttonLabel(eng::ui::Button* button, const std::string& text, int size) {
    eng::Label* label = pageLabel(text, size, true);
    if (!label) return nullptr;
    label->setAnchor(Vec2(0.5f, 0.5f));
    label->setPosition(button->contentSize().width / 2, button->contentSize().height / 2);
    button->addChild(label);
    return label;
}

void scaleTo(eng::Node* node, float width, float height) {
    social::stretchTo(node, eng::Size(width, height));
}

// The leave button's pictures (sprite frames), which several buttons share.
eng::ui::Button* okButton() {
    return eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png", "Ok_button_Over.png",
                                   eng::ui::PictureSource::Frame);
}

// Switches pictures and caption together so that the two cannot disagree. The caption is found by
// the child name "label", which buildCurrentClanTab gives it; without that child just the pictures
// change.
void setWarLook(eng::ui::Button* war, bool ready) {
    const char* const* pictures = ready ? kGreenWar : kRedWar;
    war->loadNormalPicture(pictures[0]);
    war->loadPressedPicture(pictures[1]);
    war->loadDisabledPicture(pictures[2]);
    if (auto* label = dynamic_cast<eng::Label*>(war->childByName("label")))
        label->setString(Lang::getString(ready ? "war_on" : "war_off"));
}

// Runs the action on the Ended event alone, so the start of a press, a move or a cancelled touch
// does nothing. The widget is dereferenced at once and must not be null.
void onEnd(eng::ui::Widget* widget, std::function<void()> action) {
    widget->setTouchEnabled(true);
    widget->setTouchCallback([action = std::move(action)](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended) action();
    });
}

// `text` is a language key, not the shown text. Without a page scene no question appears and onYes
// is dropped, so a guarded action does not run unasked.
void confirm(const char* text, std::function<void()> onYes) {
    SceneManager* scene = pageScene.get();
    if (!scene) return;
    ConfirmBox::create(scene, Lang::getString("are_you_sure"), Lang::getString(text), std::move(onYes),
                       false);
}

// Kick and ban answer only "success"; a refusal changes nothing and goes to
// the consistency failure like every refused reply of the page.
void adminRequest(const std::string& body) {
    Comm::get(body, [](rapidjson::Document* reply) {
        if (!social::replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        EventManager::Raise(EventManager::UpdateCurrentClanInfo);
    });
}

// Trims blanks at both ends and keeps those inside: for "  ab c " the first kept index is 2 and
// the last is 5, so 5 - 2 + 1 = 4 characters, "ab c", remain. Text of nothing but blanks gives an
// empty string. Tabs and line breaks are not trimmed.
std::string stripSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- Entry points ---------------------------------------------------------------

void ClansPageManager::SetUp(SceneManager* scene) {
    // The shared label map is cleared on every call, before the early returns, so this happens
    // even when the window already exists or the scene is null.
    HHelper::_map_text_to_label.clear();
    // A null scene means the current one is going away; the BeforeSceneChange listener calls it
    // this way. The references are dropped, which lets the next SetUp with a real scene build a
    // new window.
    if (!scene) {
        forget();
        return;
    }
    // A window that still exists is kept, so repeated calls in the same scene neither build a
    // second one nor register the listeners twice.
    if (sModal) return;
    build(scene);
}

// Returns null when SetUp has not built a window in this scene, or when that window is gone;
// nothing is fetched then.
ModalLayer* ClansPageManager::Display() {
    ModalLayer* window = sModal.get();
    if (!window) return nullptr;
    window->show();
    // The window is kept between openings: ask again, so the members and
    // the player's role are those of now, not of the home's start.
    FetchCurrentClan();
    return window;
}

// Drops references and destroys no widget; the nodes belong to the scene. The hooks and the
// respect total stay as they are, since they do not depend on the scene; reset() clears those as
// well.
void ClansPageManager::forget() {
    sModal = nullptr;
    sModalClanDetail = nullptr;
    sSelectedClanNode = nullptr;
    sLoadingIcon = nullptr;
    sTabView = nullptr;
    view = CurrentClanView();
    pageScene = nullptr;
}

void ClansPageManager::build(SceneManager* scene) {
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return;
    // Set before the tabs are built because replies and refreshes take sModal as the sign that the
    // page exists.
    sModal = window;
    pageScene = scene;
    totalRespect = 0;
    window->setTitle("");
    window->setSize(kWidth, kHeight);
    // The callback is stored on the window itself, so it holds the window weakly; a strong
    // reference there would make the window keep itself alive.
    eng::WeakRef<ModalLayer> weakWindow(window);
    // Returning false refuses the real close after hiding, which is what lets Display show the
    // same window, with its tabs and widgets, again.
    window->canClose = [weakWindow] {
        if (ModalLayer* w = weakWindow.get()) w->hide();
        return false;
    };
    // Old listeners go before any new one is registered; done later, this would remove the new
    // window's listeners as well, since both carry the same tag.
    for (const std::string* name : kPageEvents) EventManager::CleanByTag(*name, kListenerTag);
    listen(EventManager::BeforeSceneChange, [](IArg*) { SetUp(nullptr); });

    TabView* tabs = TabView::create(eng::Size(840, 80), eng::Size(840, 400), kCurrentClanTab, 1, 20);
    tabs->SetMainTabImages();
    window->addItem(tabs);
    tabs->setPosition(0, 10);
    sTabView = tabs;

    eng::Node* current = eng::Node::create();
    current->setAnchor(Vec2(0, 0));
    current->setPosition(0, 0);
    // Must come before the onEnd calls below: it fills view.leave and view.settings, which onEnd
    // dereferences without a check.
    buildCurrentClanTab(scene, current);
    FetchCurrentClan();

    listen(EventManager::UpdateCurrentClanInfo, [](IArg*) {
        if (sModal) FetchCurrentClan();
    });
    onEnd(view.leave.get(), [] {
        // The membership is read at the tap, not when the window is built, because the player may
        // join or leave a gang while the window is kept.
        if (UserManager::_clanId == 0) {
            EventManager::showError(Lang::getString("cant_leave"));
            return;
        }
        confirm("are_you_sure_to_leave_gang", [] { Leave(); });
    });
    // The membership is cleared locally and the view redrawn at once, without a request. Id 0 is
    // what the rest of the page takes as "no gang".
    listen(EventManager::UserKickedFromClan, [](IArg*) {
        UserManager::SetUpClan(0, "", "", false, false, false);
        RefreshCurrentClanView();
    });
    onEnd(view.settings.get(), [] { ShowSettingsDialog(); });

    eng::Node* search = eng::Node::create();
    search->setAnchor(Vec2(0, 0));
    // The hooks are function slots set from outside this class. With an empty slot the pane is
    // still added as a tab, just without content, so tab numbers do not shift.
    if (buildSearchTab) buildSearchTab(scene, search);
    listen(EventManager::ShowClanInfo, [](IArg* arg) {
        auto* ids = dynamic_cast<Int2Arg*>(arg);
        SceneManager* at = pageScene.get();
        // The event carries two integers, passed on as the hook's gang id and source. An argument
        // of another type is ignored, as is the event when the scene or the hook is absent.
        if (ids && at && showClanInfo) showClanInfo(at, ids->value1, ids->value2);
    });
    eng::Node* create = eng::Node::create();
    create->setAnchor(Vec2(0, 0));
    if (buildCreateTab) buildCreateTab(scene, create);

    // The order fixes the tab ids: current gang 0, search 1, founding 2. The current gang has to
    // stay first, because the JumpToClanTab01 listener selects the front item.
    const std::pair<const char*, eng::Node*> panes[] = {
        {"current_clan", current}, {"title_of_clans", search}, {"create_clan", create}};
    int id = 0;
    for (const auto& [key, content] : panes) {
        TabItem* item = TabItem::create(id++, Lang::getString(key), eng::Size(250, 80 / 1.7f),
                                        "tabview/SelectedItem.png", "tabview/SelectedItem.png", nullptr);
        tabs->addTab(item, content);
    }

    // Registered outside kPageEvents and without the page's tag, so the clean-up above does not
    // remove it. It captures nothing and looks the tab view up when raised, so it acts on
    // whichever window is current.
    EventManager::Listen(
        EventManager::JumpToClanTab01,
        [](IArg*) {
            TabView* strip = sTabView.get();
            if (!strip) return;
            const std::vector<TabItem*> items = strip->GetTabItems();
            if (!items.empty()) strip->OnSelectByItem(items.front());
        },
        true);
    // The window is built ahead of use and stays hidden until Display is called.
    window->hide();
    EventManager::Raise(EventManager::AfterModalClosed, nullptr, true);
}

void ClansPageManager::buildCurrentClanTab(SceneManager*, eng::Node* content) {
    // Placeholder text until the first gang reply, when RefreshCurrentClanView puts in the gang's
    // title or empties it.
    eng::Label* title = pageLabel(Lang::getString("please_wait"), 40, false);
    title->setAnchor(Vec2(0.5f, 0.5f));
    title->setPosition(kWidth * 0.5f, kTitleY);
    title->setName(kTitleName);
    content->addChild(title);
    view.title = title;

    eng::Label* message = pageLabel(Lang::getString("please_wait"), 35, false);
    message->setAnchor(Vec2(0.5f, 0.5f));
    message->setPosition(400, 280);
    message->setName(kMessageName);
    content->addChild(message);
    view.message = message;

    eng::ui::ImageView* info = eng::ui::ImageView::create("menu/info-bg.png");
    scaleTo(info, 660, 105);
    info->setAnchor(Vec2(0, 1));
    info->setPosition(kInfoX, 325);
    info->setOpacity(100);
    content->addChild(info);
    view.info = info;

    eng::ui::ScrollView* scroll = eng::ui::ScrollView::create();
    scroll->setDirection(eng::ui::ScrollDirection::Vertical);
    scroll->setVisible(false);
    scroll->setContentSize(eng::Size(620, 95));
    scroll->setBounceEnabled(true);
    scroll->setClippingEnabled(true);
    scroll->setAnchor(Vec2(0, 1));
    scroll->setPosition(23, 320);
    scroll->setName(kDescriptionScrollName);
    content->addChild(scroll);
    scroll->jumpToBottom();
    view.descriptionScroll = scroll;

    // Only the width is fixed: the height follows the text, so a short
    // description can sit at the top of the area and a long one scrolls.
    eng::Label* description = pageLabel("", 20, false, eng::Size(620, 0));
    // Anchored at its bottom left, so its y is the lower edge of the text; RefreshCurrentClanView
    // relies on this when it lifts a short description to the top.
    description->setAnchor(Vec2(0, 0));
    description->setVisible(false);
    description->setName(kDescriptionName);
    scroll->addChild(description);
    scroll->setInnerContainerSize(description->contentSize());
    view.description = description;

    eng::ui::Button* leave = okButton();
    leave->setAnchor(Vec2(0.5f, 0.5f));
    buttonLabel(leave, Lang::getString("leave"), 30);
    scaleTo(leave, 120, 50);
    leave->setPosition(kButtonX, kTitleY - 5);
    leave->setName(kLeaveName);
    content->addChild(leave);
    view.leave = leave;

    eng::ui::Button* settings = okButton();
    settings->setAnchor(Vec2(0.5f, 0.5f));
    buttonLabel(settings, Lang::getString("settings"), 30);
    scaleTo(settings, 120, 50);
    settings->setPosition(kButtonX, kTitleY - 55);
    // Starts from the membership known at build time; RefreshCurrentClanView applies the same
    // rule, in a gang and its admin, after each gang reply.
    settings->setVisible(UserManager::_clanId != 0 && UserManager::_isAdminOfClan);
    settings->setName(kSettingsName);
    content->addChild(settings);
    view.settings = settings;

    // Decided once per window: without hasWar the button is not created and view.war stays empty,
    // which is why its users check for null.
    if (UserManager::hasWar) {
        const char* const* pictures = UserManager::warReady ? kGreenWar : kRedWar;
        eng::ui::Button* war = eng::ui::Button::create(pictures[0], pictures[1], pictures[2]);
        war->setAnchor(Vec2(0.5f, 0.5f));
        // The caption starts empty and gets its text from setWarLook on the first refresh with a
        // gang. The name set below is how setWarLook finds it.
        eng::Label* label = buttonLabel(war, "", 55);
        if (label) label->setName("label");
        scaleTo(war, 120, 50);
        war->setPosition(kButtonX, kTitleY - 105);
        war->setVisible(UserManager::_clanId != 0 && UserManager::_isAdminOfClan);
        war->setName(kWarName);
        onEnd(war, [] { ToggleWarState(); });
        content->addChild(war);
        view.war = war;
    }

    eng::ui::ListView* members = eng::ui::ListView::create();
    members->setDirection(eng::ui::ScrollDirection::Vertical);
    members->setTouchEnabled(true);
    members->setBounceEnabled(true);
    members->setContentSize(eng::Size(810, 190));
    members->setAnchor(Vec2(0, 1));
    members->setItemMargin(10);
    members->setPosition(3, 170);
    members->setName(kMemberListName);
    content->addChild(members);
    view.members = members;

    eng::Sprite* header = eng::Sprite::create("icons3/back_header_brown_light.png");
    header->setAnchor(Vec2(0, 1));
    header->setPosition(-40, 226);
    scaleTo(header, 900, 55);
    header->setName(kMemberHeaderName);
    // Each heading is named after its language key, and buildMemberList looks it up by that key to
    // place it. Only the height is set here, because the x positions depend on whether the player
    // is the admin.
    for (const char* key : {"title_of_member", "member_level", "member_respect", kManagementName}) {
        eng::Label* label = pageLabel(Lang::getString(key), 40, false);
        if (!label) continue;
        label->setAnchor(Vec2(0.5f, 0));
        label->setPositionY(30);
        label->setName(key);
        label->setVisible(std::string(key) != kManagementName);
        header->addChild(label);
    }
    content->addChild(header);
    view.header = header;

    eng::ui::ImageView* respect =
        eng::ui::ImageView::create("respect_icon.png", eng::ui::PictureSource::Frame);
    respect->setAnchor(Vec2(0.5f, 0.5f));
    respect->setPosition(15, 350);
    social::scaleToWidth(respect, 40);
    respect->setName(kRespectIconName);
    content->addChild(respect);
    view.respectIcon = respect;

    eng::Label* total = eng::Label::createWithTTF("0", "fonts/BerlinRFixed.ttf", 18, eng::Size(),
                                                  eng::TextHAlign::Center, eng::TextVAlign::Center);
    total->setAnchor(Vec2(0.5f, 0.5f));
    total->setPosition(60, 350);
    total->setColor(kBlack);
    total->setName(kTotalRespectName);
    content->addChild(total);
    view.totalRespect = total;
}

// ---- The current gang -----------------------------------------------------------

void ClansPageManager::FetchCurrentClan() {
    Comm::get("ns=ClanManager&m=getCurrentClan",
              [](rapidjson::Document* reply) { OnCurrentClanReply(reply); });
}

// Apply runs first because buildMemberList reads the admin flag and gang id from UserManager to
// choose its columns. A reply that Apply does not accept leaves the window as it was. With gang id
// 0 no rows are built; the refresh hides the list instead.
void ClansPageManager::OnCurrentClanReply(const rapidjson::Value* reply) {
    const std::optional<social::CurrentClan> clan = ClanMembership::Apply(reply);
    if (!clan) return;
    if (clan->id != 0 && sModal) buildMemberList(clan->members);
    RefreshCurrentClanView();
}

// Reflects the last member list built, so it is 0 until the first one for the window.
int ClansPageManager::TotalRespect() {
    return totalRespect;
}

// Redraws everything except the rows from UserManager alone, so it can run after a reply or after
// a local change such as being kicked. It can be repeated freely and does nothing without a
// window.
void ClansPageManager::RefreshCurrentClanView() {
    if (!sModal) return;
    const bool inGang = UserManager::_clanId != 0;
    // Both conditions are needed, so that a leftover admin flag cannot show the admin's buttons to
    // a player without a gang.
    const bool admin = inGang && UserManager::_isAdminOfClan;
    const auto show = [](auto& weak, bool visible) {
        if (auto* node = weak.get()) node->setVisible(visible);
    };
    if (auto* info = view.info.get()) info->setPosition(inGang ? kInfoX : kInfoXWithoutGang, 325);
    if (auto* title = view.title.get()) title->setString(inGang ? UserManager::_clanTitle : "");
    show(view.title, inGang);
    if (auto* message = view.message.get())
        message->setString(inGang ? "" : Lang::getString("not_member_clan_message"));
    show(view.message, !inGang);
    show(view.leave, inGang);
    show(view.settings, admin);
    if (eng::ui::Button* war = view.war.get()) {
        war->setVisible(admin);
        if (inGang) setWarLook(war, UserManager::warReady);
    }
    show(view.members, inGang);
    show(view.header, inGang);
    show(view.respectIcon, inGang);
    show(view.totalRespect, inGang);

    eng::Label* description = view.description.get();
    eng::ui::ScrollView* scroll = view.descriptionScroll.get();
    if (!inGang) {
        if (description) {
            description->setString("");
            description->setVisible(false);
        }
        if (scroll) scroll->setVisible(false);
        return;
    }
    if (!description || !scroll) return;
    description->setString(UserManager::_clanDescription);
    // Measured after setString, since the label's height follows its wrapped text.
    const float height = description->contentSize().height;
    float container = height;
    if (height <= kDescriptionMinHeight) {
        // A short text is raised so that its top meets the top of the area: one 30 high gets y =
        // kDescriptionMinHeight - 30, and its upper edge lands at kDescriptionMinHeight. The
        // container keeps that minimum height. A taller text starts at y 0 and the container grows
        // to its full height.
        description->setPosition(description->position().x, kDescriptionMinHeight - height);
        container = kDescriptionMinHeight;
    } else {
        description->setPosition(description->position().x, 0);
    }
    scroll->setInnerContainerSize(eng::Size(description->contentSize().width, container));
    description->setVisible(true);
    // A description already on show is run from the bottom up to its top on every refresh; one
    // that was hidden is simply made visible.
    if (scroll->isVisible()) {
        scroll->jumpToBottom();
        scroll->scrollTo(eng::ui::ScrollEdge::Top, kDescriptionScrollSeconds, true);
    } else {
        scroll->setVisible(true);
    }
}

// Rebuilds all rows from scratch in the order given. A plain member gets three equal columns; the
// admin gets narrower ones plus a fourth with kick and ban. The membership in UserManager must be
// up to date before the call, as it decides between the two layouts and marks the player's own
// row.
void ClansPageManager::buildMemberList(const std::vector<social::ClanMember>& members) {
    eng::ui::ListView* list = view.members.get();
    if (!sModal || !list) return;
    const bool admin = UserManager::_clanId != 0 && UserManager::_isAdminOfClan;
    if (eng::Sprite* header = view.header.get()) {
        // One x per heading, in the order of the keys below. The first and third move for the
        // admin, whose columns differ; the management heading keeps 1030 and is shown to the admin
        // alone.
        const float xs[] = {admin ? 290.0f : 240.0f, 610, admin ? 800.0f : 1000.0f, 1030};
        int i = 0;
        for (const char* key : {"title_of_member", "member_level", "member_respect", kManagementName}) {
            if (eng::Node* label = header->childByName(key)) {
                label->setPosition(xs[i], 30);
                if (std::string(key) == kManagementName) label->setVisible(admin);
            }
            // Advances even when a heading is absent, so the following ones still get their own x.
            ++i;
        }
    }

    // The rows and the sum are cleared together; otherwise every later fetch would add the same
    // members' respect again.
    list->removeAllItems();
    totalRespect = 0;
    const float step = kColumnWidth / 3 + 3;
    for (const social::ClanMember& fields : members) {
        eng::ui::Widget* row = eng::ui::Widget::create();
        row->setTouchEnabled(true);
        row->setAnchor(Vec2(0, 0));
        row->setContentSize(eng::Size(kRowWidth, kRowHeight));
        row->setTag(fields.id);

        std::vector<eng::Sprite*> cells;
        for (int c = 0; c < 3; ++c) {
            eng::Sprite* cell = eng::Sprite::createWithFrameName("Dynamic_Items.png");
            cell->setAnchor(Vec2(0, 0));
            scaleTo(cell, 262, 40);
            cell->setPosition(c * step, 0);
            row->addChild(cell);
            cells.push_back(cell);
        }
        const bool self = fields.id == UserManager::userId;
        if (self) {
            eng::ui::ImageView* highlight = eng::ui::ImageView::create("icons3/highlight.png");
            highlight->setAnchor(Vec2(0, 0));
            highlight->setPosition(0, 0);
            const eng::Size own = highlight->contentSize();
            // Guards the division for a picture without a size. Dividing by the row's own scale as
            // well keeps the highlight at kRowWidth by kRowHeight if the row is scaled.
            if (own.width > 0 && own.height > 0)
                highlight->setScale(kRowWidth / own.width / row->scaleX(),
                                    kRowHeight / own.height / row->scaleY());
            highlight->setName(kHighlightName);
            row->addChild(highlight, 1);
        }
        const std::string texts[] = {fields.title, HHelper::toString(fields.level),
                                     HHelper::toString(fields.respect)};
        std::vector<eng::Label*> labels;
        for (int c = 0; c < 3; ++c) {
            eng::Label* label = eng::Label::createWithSystemFont(
                texts[c], Lang::TEXT_FONT, 20, eng::Size(), eng::TextHAlign::Center, eng::TextVAlign::Center);
            label->setAnchor(Vec2(0.5f, 1));
            label->setColor(kBlack);
            // Centres the text on its cell, which is 262 wide: the first cell starts at 0, so its
            // label sits at 131.
            label->setPosition(cells[c]->position().x + 262 / 2.0f, 33);
            label->setName(c == 0 ? "name" : c == 1 ? "level" : "respect");
            row->addChild(label, 2);
            labels.push_back(label);
        }
        totalRespect += fields.respect;

        if (admin) {
            // The admin's columns, with gaps of 3 between cells: 0 to 330, 333 to 462, 465 to 594,
            // and the tools cell from 597 to 793. They replace the positions set above, so a
            // change of one width means moving everything to its right.
            const struct {
                float x, width, labelX;
            } columns[] = {{0, 330, 170}, {333, 129, 390}, {465, 129, 530}};
            for (int c = 0; c < 3; ++c) {
                scaleTo(cells[c], columns[c].width, 40);
                cells[c]->setPosition(columns[c].x, 0);
                labels[c]->setPosition(columns[c].labelX, 33);
            }
            eng::Sprite* tools = eng::Sprite::createWithFrameName("Dynamic_Items.png");
            tools->setAnchor(Vec2(0, 0));
            scaleTo(tools, 196, 40);
            tools->setPosition(597, 0);
            // In the player's own row the tools cell lies below the highlight, which has order 1,
            // so the highlight covers the whole row. That row gets no buttons, so the admin cannot
            // kick or ban himself here.
            row->addChild(tools, self ? 0 : 1);
            if (!self) {
                // Copied because the callbacks outlive this loop: `fields` refers into the reply's
                // member list, which is gone by the time a button is tapped.
                const int id = fields.id;
                eng::ui::Button* kick = eng::ui::Button::create(
                    "buttons/btn_red.png", "buttons/btn_red_selected.png", "buttons/btn_yellow_selected.png");
                eng::ui::Button* ban =
                    fields.banned
                        ? eng::ui::Button::create("buttons/btn_red.png", "buttons/btn_red_selected.png",
                                                  "buttons/btn_yellow_selected.png")
                        : eng::ui::Button::create("buttons/btn_green.png", "buttons/btn_green_selected.png",
                                                  "buttons/btn_yellow_selected.png");
                const std::pair<eng::ui::Button*, const char*> buttons[] = {
                    {kick, "kick"}, {ban, fields.banned ? "ban" : "unban"}};
                for (const auto& [button, key] : buttons) {
                    button->setScale(0.16f);
                    button->setAnchor(Vec2(0.5f, 0));
                    button->setTitleText(Lang::getString(key));
                    button->setTitleColor(kBlack);
                    button->setTitleFontSize(80);
                    row->addChild(button, 3);
                }
                kick->setPosition(640, 5);
                kick->setName(kKickName);
                onEnd(kick, [id] { confirm("are_you_sure_to_kick", [id] { Kick(id); }); });
                ban->setPosition(750, 5);
                ban->setName(kBanName);
                onEnd(ban, [id] { confirm("are_you_sure_to_ban", [id] { Ban(id); }); });
            }
        }
        const int id = fields.id;
        // A tap on the row opens the member's profile, the player's own included.
        onEnd(row, [id] { EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(id)); });
        list->pushBackItem(row);
    }
    if (eng::Label* total = view.totalRespect.get()) total->setString(HHelper::toString(totalRespect));
}

// ---- Admin tools ------------------------------------------------------------------

void ClansPageManager::Kick(int userId) {
    adminRequest("ns=ClanManager&m=kick&user_id=" + HHelper::toString(userId));
}

void ClansPageManager::Ban(int userId) {
    adminRequest("ns=ClanManager&m=banUser&userId=" + HHelper::toString(userId));
}

// On success the membership is cleared at once, so other code sees no gang straight away; the view
// itself is redrawn when the fetch that follows is answered.
void ClansPageManager::Leave() {
    Comm::get("ns=ClanManager&m=leaveClan", [](rapidjson::Document* reply) {
        if (!social::replySucceeded(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        UserManager::SetUpClan(0, "", "", false, false, false);
        FetchCurrentClan();
    });
}

void ClansPageManager::ToggleWarState() {
    eng::ui::Button* war = view.war.get();
    // Disabled while the request is under way: a second tap would read the same warReady and ask
    // for the same state again.
    if (war) war->setEnabled(false);
    // Asks for the opposite of the current state: with warReady true, ready=0 is sent. The local
    // flag is flipped only after the server agrees.
    const std::string body = std::string("ns=ClanManager&m=setWarState&ready=") +
                             (UserManager::warReady ? "0" : "1") +
                             "&clanId=" + HHelper::toString(UserManager::_clanId);
    Comm::get(body, [](rapidjson::Document* reply) {
        // Three outcomes: no value means an unusable reply and goes to the consistency failure,
        // false is a refusal shown to the player with the state unchanged, and true flips the
        // state.
        const std::optional<bool> done = social::readDonationReply(reply);
        if (!done) {
            EventManager::onConsistencyFailed();
            return;
        }
        if (!sModal) return;
        eng::ui::Button* button = view.war.get();
        if (*done) {
            UserManager::warReady = !UserManager::warReady;
            if (button) setWarLook(button, UserManager::warReady);
        } else {
            EventManager::showError(Lang::getString("request_failed"));
        }
        if (button) button->setEnabled(true);
    });
}

ModalLayer* ClansPageManager::ShowSettingsDialog() {
    SceneManager* scene = pageScene.get();
    ModalLayer* window = scene ? scene->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    window->setTitle(Lang::getString("settings"));
    window->setSize(kSettingsWidth, kSettingsHeight);
    const float y = kSettingsHeight / 2.0f;
    const struct {
        const char* key;
        const char* name;
        float anchorX;
        // The two buttons meet at x 220: broadcast is anchored by its right edge, edit by its
        // left. The caption goes half a button to that side, so with buttons 100 wide the captions
        // are centred at 170 and 270.
        float side;
    } entries[] = {{"broadcast", kBroadcastButtonName, 1, -1}, {"edit", kEditButtonName, 0, 1}};
    for (const auto& entry : entries) {
        eng::ui::Button* button = okButton();
        button->setAnchor(Vec2(entry.anchorX, 0.5f));
        button->setPosition(220, y);
        button->setName(entry.name);
        window->addChild(button);
        if (eng::Label* label = pageLabel(Lang::getString(entry.key), 25, true)) {
            label->setAnchor(Vec2(0.5f, 0.5f));
            label->setPosition(220 + entry.side * button->contentSize().width / 2, y);
            // The caption is a child of the window, not of the button, and needs the higher order
            // to be drawn above it.
            window->addChild(label, 1);
        }
    }
    // Found by the names given in the loop above; a changed name in the table has to change here
    // too, as the cast and onEnd assume the button exists.
    onEnd(static_cast<eng::ui::Button*>(window->childByName(kBroadcastButtonName)), [] {
        if (SceneManager* at = pageScene.get()) ShowBroadcastDialog(at);
    });
    onEnd(static_cast<eng::ui::Button*>(window->childByName(kEditButtonName)), [] {
        SceneManager* at = pageScene.get();
        if (at && showEditDialog) showEditDialog(at);
    });
    return window;
}

// The text is encoded here and must be passed in plain, or it would be encoded twice. Encoding
// keeps an & or = in the message from being read as a new parameter.
std::string ClansPageManager::broadcastBody(int clanId, const std::string& text) {
    return "ns=ClanManager&m=sendBroadcastMessage&clanId=" + HHelper::toString(clanId) +
           "&msg=" + HHelper::urlEncode(text);
}

ModalLayer* ClansPageManager::ShowBroadcastDialog(SceneManager* scene) {
    ModalLayer* window = scene ? scene->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    window->setTitle(Lang::getString("broadcast"));
    window->setSize(kBroadcastWidth, kBroadcastHeight);
    const Vec2 at(kBroadcastWidth / 2.0f + 60, 150);
    eng::ui::EditBox* field = HHelper::createFormEditBox(
        eng::Size(300, 100), "editbox.png", 25, Lang::getString("chat_enterance"), kBroadcastMaxCharacters);
    field->setAnchor(Vec2(0.5f, 0.5f));
    field->setPosition(at);
    field->setName(kBroadcastFieldName);
    window->addChild(field);

    eng::ui::Button* send = okButton();
    send->setAnchor(Vec2(0.5f, 0.5f));
    send->setPosition(kBroadcastWidth / 2.0f + 60, 40);
    const float height = send->contentSize().height;
    // Brings the button to a height of 60 with its proportions kept: a picture 120 high is scaled
    // by 0.5. The caption below is placed in the unscaled size, because it is a child and shrinks
    // with the button.
    if (height > 0) send->setScale(60 / height);
    send->setName(kBroadcastSendName);
    HHelper::addButtonCaption(send, Lang::getString("send"), Lang::TEXT_FONT, 40, kBlack,
                              Vec2(send->contentSize().width / 2, height / 2));
    window->addChild(send);

    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakField(field);
    // Held weakly because the callback belongs to a button inside this very window. The text is
    // read at the click, so it is what the player last typed.
    send->setClickCallback([weakWindow, weakField](eng::ui::Widget*) {
        if (eng::ui::EditBox* f = weakField.get()) SendBroadcast(f->text(), weakWindow.get());
    });
    return window;
}

void ClansPageManager::SendBroadcast(const std::string& text, ModalLayer* dialog) {
    const std::string stripped = stripSpaces(text);
    // The length is counted in bytes after trimming and must exceed the minimum; a text of exactly
    // kBroadcastMinBytes is refused. Letters outside ASCII take several bytes in UTF-8 and so
    // count more than once.
    if (stripped.size() <= kBroadcastMinBytes) {
        EventManager::showError(Lang::getString("please_enter_feedback_force"));
        return;
    }
    // The player may close the dialog before the answer comes; the weak reference then gives null
    // and just the message is shown. After a refusal the dialog stays open with its text, so
    // sending can be tried again.
    eng::WeakRef<ModalLayer> weakDialog(dialog);
    Comm::get(broadcastBody(UserManager::_clanId, stripped), [weakDialog](rapidjson::Document* reply) {
        if (!sModal) return;
        const std::optional<bool> done = social::readDonationReply(reply);
        if (!done) {
            EventManager::onConsistencyFailed();
            return;
        }
        if (!*done) {
            EventManager::showError(Lang::getString("message_receive_error"));
            return;
        }
        if (ModalLayer* open = weakDialog.get()) open->close();
        // Success is reported through showError too, which serves here as the general message
        // display.
        EventManager::showError(Lang::getString("message_received"));
    });
}

// ---- Start-up -------------------------------------------------------------------

void ClansPageManager::install() {
    PageServices::ClansPageSetUp = [](SceneManager* scene) { SetUp(scene); };
    PageServices::ClansPageDisplay = [] { return Display(); };
    BuildingLinks::clansPage = [](Building*) { Display(); };
}

// Goes further than forget(): the hooks are cleared too, so they have to be filled again before
// the search and founding tabs, the information window or the edit dialog can work.
void ClansPageManager::reset() {
    forget();
    totalRespect = 0;
    buildSearchTab = nullptr;
    buildCreateTab = nullptr;
    showClanInfo = nullptr;
    showEditDialog = nullptr;
}
