/*
 * Opens the gang war window and fills its first tab with the current or last war. GetView makes
 * the window once and shows it again later, but builds new tabs and raises the generation at each
 * opening; it then requests the war. onCurrentWar drops a reply for an older opening, builds the
 * status panel and the member list, and hands over to readyGangsStep for the other tabs. The
 * window, tab view and generation are static and shared with WarLogs, so closing or a scene change
 * must clear the pointers for late replies to be dropped.
 */
#include "competitive/WarManager.h"

#include <algorithm>
#include <cmath>

#include "base/UserManager.h"
#include "competitive/GemSheet.h"
#include "competitive/PageWidgets.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TimestampLabel.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"

namespace {

constexpr const char* kTag = "war";
constexpr const char* kBerlin = "fonts/BerlinRFixed.ttf";
constexpr const char* kBadabom = "fonts/BadabomBBFixed.ttf";
constexpr float kContentWidth = WarManager::kWidth - 20;
constexpr float kContentHeight = 430;
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);

using compete::addLabel;
using compete::addPicture;

// A negative count draws nothing, while 0 draws three dark stars. Each star is 25 wide and set 25
// further on: 2 stars from x 100 give lit ones at 100 and 125 and a dark one at 150.
void starRow(int stars, eng::Node* parent, float x, float y) {
    if (stars < 0) return;
    for (int i = 0; i < 3; ++i)
        addPicture(parent, stars > i ? "star_on.png" : "star_off.png", eng::Vec2(0, 0),
                   eng::Vec2(x + 25.0f * i, y), 25);
}

// WarLogs makes the same test before it requests the ready gangs. Keep the two alike, or the tab
// could be visible without ever being filled.
bool isAdmin() {
    return UserManager::_clanId != 0 && UserManager::_isAdminOfClan;
}

}  // namespace

float WarManager::barWidth(int stars, int totalStars) {
    // A gang with no stars to win (no enemy members) shows an empty bar,
    // never the NaN or infinity of x / 0.
    if (totalStars <= 0 || stars <= 0) return 0;
    // The cast comes before the division, which in integers would give 0 for anything short of
    // full. 15 of 45 stars fill a third of kBarWidth, and 50 of 45 are held at the full width.
    const double ratio = std::min(1.0, static_cast<double>(stars) / totalStars);
    return static_cast<float>(kBarWidth * ratio);
}

// Children are collected first and removed afterwards, because removing one while walking the
// tab's child list would change the list under the loop. The spinner is spared by its name, so it
// can turn until the new content is in and then fade.
void WarManager::clearTab(eng::Node* tab) {
    if (!tab) return;
    std::vector<eng::Node*> gone;
    for (eng::Node* child : tab->children())
        if (child->name() != compete::kSpinnerName) gone.push_back(child);
    for (eng::Node* child : gone) child->removeFromParent();
}

// The war info is the first tab GetView adds, hence the front of the contents.
eng::Node* WarManager::warInfoTab() {
    if (!tabView) return nullptr;
    const std::vector<eng::Node*> contents = tabView->GetContents();
    return contents.empty() ? nullptr : contents.front();
}

// Only forgets the pointers and removes no node. Afterwards GetView makes a new window, and
// replies for the old one are stopped by the null checks. The generation is left alone on purpose
// of uniqueness: starting it over could let an old reply match a new page.
void WarManager::reset() {
    sModalLayer = nullptr;
    tabView = nullptr;
    visTab = nullptr;
}

// Hiding one of four tabs leaves three to share the same width, hence the factor 4/3: tabs of 180
// become 240, and 3 x 240 equals 4 x 180. The listeners can call this when no page is open, so
// missing nodes are simply passed over.
void WarManager::applyTabVisibility(bool admin) {
    if (!sModalLayer || !tabView || !visTab) return;
    visTab->setVisible(admin);
    tabView->ResetAllTabsExceptSelected(0, admin ? kTabWidth : kTabWidth * 4 / 3);
}

void WarManager::GetView(SceneManager* scene) {
    if (!scene) return;
    // The gained-star picture lives in the gem sheet.
    loadGemSheet();
    // The window outlives its openings, so the scene change listener, size and close rule are set
    // up only when it is first made, or made anew after reset.
    if (!sModalLayer) {
        HHelper::_map_text_to_label.clear();
        EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) { reset(); });
        sModalLayer = scene->createModalLayer(false);
        if (!sModalLayer) return;
        sModalLayer->setSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
        sModalLayer->setTitle("");
        // Returning false refuses the real close: the window is merely hidden and kept for the
        // next GetView. The tabs do go, and nulling tabView is what makes replies still under way
        // count as stale. visTab belongs to those tabs and must be cleared with them.
        sModalLayer->canClose = [] {
            if (sModalLayer) sModalLayer->hide();
            if (tabView) tabView->removeFromParent();
            tabView = nullptr;
            visTab = nullptr;
            return false;
        };
    } else {
        sModalLayer->show();
    }
    // Covers an opening while the page is still up, where canClose has not run and the old tabs
    // are still attached.
    if (tabView) {
        tabView->removeFromParent();
        tabView = nullptr;
    }
    // Raised before the request is sent, and copied so that the callback keeps the number of its
    // own opening.
    const int opening = ++generation;

    tabView = TabView::create(eng::Size(kWidth, 60), eng::Size(kWidth, kHeight - 115), 0, 1.0f, 20.0f);
    if (!tabView) return;
    tabView->SetLeftTabImageNormal("tabview/leftTabNormal_main.png");
    tabView->SetLeftTabImageSelected("tabview/leftTabSelected_main.png");
    tabView->SetCenterTabImageNormal("tabview/centerTabNormal_main.png");
    tabView->SetCenterTabImageSelected("tabview/centerTabSelected_main.png");
    tabView->SetRightTabImageNormal("tabview/rightTabNormal_main.png");
    tabView->SetRightTabImageSelected("tabview/rightTabSelected_main.png");
    sModalLayer->addItem(tabView);
    tabView->setPosition(-5, 10);

    // The position in this array is the tab's id. WarLogs::kReadyTab, kWarLogTab and kAttackLogTab
    // and the items[3] in onCurrentWar rely on the order, so change them together.
    const char* titles[] = {"war_info", "ready_gangs_for_war", "war_log", "attack_log"};
    for (int id = 0; id < 4; ++id) {
        TabItem* item = TabItem::create(id, Lang::getString(titles[id]), eng::Size(kTabWidth, 60),
                                        "tabview/SelectedItem.png", "tabview/SelectedItem.png", nullptr);
        eng::Node* content = eng::Node::create();
        if (!item || !content) continue;
        // The ready gangs tab is the one shown to gang admins alone; it is remembered for
        // applyTabVisibility.
        if (id == 1) visTab = item;
        content->setCascadeOpacity(true);
        tabView->addTab(item, content);
        const eng::Size window = sModalLayer->contentSize();
        // Each tab starts with its own spinner, which stays until the handler of that tab's reply
        // fades it.
        compete::addSpinner(content, eng::Vec2(window.width / 2, window.height / 2));
    }
    EventManager::Listen(EventManager::JoinClan, [](IArg*) { applyTabVisibility(isAdmin()); });
    // Leaving passes false outright, so the tab is hidden whatever UserManager still says at that
    // moment. Joining asks isAdmin, as the new gang may or may not have made the player an admin.
    EventManager::Listen(EventManager::LeaveClan, [](IArg*) { applyTabVisibility(false); });
    applyTabVisibility(isAdmin());

    if (!sModalLayer || !tabView) return;
    Comm::get(kCurrentWarRequest,
              [scene, opening](rapidjson::Document* reply) { onCurrentWar(scene, opening, reply); });
}

void WarManager::onCurrentWar(SceneManager* scene, int sentFor, const rapidjson::Value* reply) {
    // The window was closed or opened again since: its tabs are other nodes.
    if (!sModalLayer || !tabView || sentFor != generation) return;
    eng::Node* tab = warInfoTab();
    if (!tab) return;
    compete::CurrentWar war;
    std::string why;
    // The null test must come first, since the reader takes the reply by reference. The war is
    // used only when the reader has accepted it.
    if (!reply || !compete::readCurrentWar(*reply, war, why)) {
        // The spinner would turn for ever: stop it and say what happened.
        eng::Log::warn(kTag,
                       "the current war could not be shown: " + (reply ? why : std::string("no reply")));
        compete::fadeOutSpinner(tab->childByName(compete::kSpinnerName));
        EventManager::showError(Lang::getString("request_failed"));
        return;
    }
    clearTab(tab);
    tab->setContentSize(eng::Size(kContentWidth, kContentHeight));
    tab->setAnchor(eng::Vec2(0.5f, 0.5f));
    tab->setPosition(440, 200);
    eng::Node* spinner = tab->childByName(compete::kSpinnerName);
    // The spinner's position is relative to the tab, which has just been given a new size, anchor
    // and place, so it is set again.
    if (spinner) spinner->setPosition(0, 70);

    const std::vector<TabItem*> items = tabView->GetTabItems();
    // The attack log tab can be chosen only while a war runs, in step with WarLogs, which requests
    // its content only then.
    TabItem* attackLog = items.size() > 3 ? items[3] : nullptr;
    if (war.available) {
        if (attackLog) attackLog->SetEnabled(true);
        buildStatusPanel(tab, war, false, 0);
        buildMembers(scene, tab, war, true);
    } else {
        if (attackLog) attackLog->SetEnabled(false);
        // Three cases are told apart: a running war, a finished one, which is not available but
        // still has an id, and no war at all, which shows just a message.
        if (war.warId != 0) {
            // The sign is seen from the home side: 12 stars against 9 give 1, 9 against 12 give -1
            // and equal counts give 0.
            const int result = war.homeStars > war.awayStars ? 1 : war.homeStars < war.awayStars ? -1 : 0;
            buildStatusPanel(tab, war, true, result);
            buildMembers(scene, tab, war, false);
        } else if (eng::Label* none = addLabel(tab, Lang::getString("war_no_msg"), kBerlin, 30, kBlack,
                                               eng::Vec2(0.5f, 0), eng::Vec2(440, 200))) {
            none->setName("war_no_msg");
        }
    }
    compete::fadeOutSpinner(spinner);
    // The step is a hook that may be empty, in which case only this tab is filled. It comes last,
    // so the first tab is complete before the next request is sent.
    if (readyGangsStep) readyGangsStep(scene, war.available, war.warId);
}

// All positions are measured from the middle of the content, with the home gang to the left and
// the away gang to the right. The result is used only when the war is finished.
void WarManager::buildStatusPanel(eng::Node* tab, const compete::CurrentWar& war, bool finished, int result) {
    const float half = kContentWidth / 2;
    eng::Node* panel = eng::Node::create();
    panel->setName("statusPanel");
    tab->addChild(panel);
    if (eng::Sprite* header = addPicture(panel, "icons3/back_header_brown_light.png", eng::Vec2(0.5f, 1),
                                         eng::Vec2(half, 360), 0)) {
        // Width 0 above left the picture unscaled, so it can be stretched here to 960 x 60 with a
        // factor for each axis.
        const eng::Size own = header->contentSize();
        if (own.width > 0) header->setScaleX(960 / own.width);
        if (own.height > 0) header->setScaleY(60 / own.height);
    }
    addPicture(panel, "icons3/status_panel.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(half, 325), 220);
    if (finished) {
        const char* picture = result > 0   ? "menu/victory.png"
                              : result < 0 ? "menu/defeat.png"
                                           : "menu/draw.png";
        if (eng::Sprite* image = addPicture(panel, picture, eng::Vec2(0.5f, 0.5f), eng::Vec2(half, 370), 150))
            image->setName("result");
    }
    if (eng::Label* versus =
            addLabel(panel, "V.S", kBerlin, 40, kWhite, eng::Vec2(0.5f, 0.5f), eng::Vec2(half, 310)))
        versus->enableOutline(kBlack, 2);
    if (TimestampLabel* time = TimestampLabel::create(war.time, kBerlin, 20, eng::Size(300, 30),
                                                      eng::TextHAlign::Center, eng::TextVAlign::Center)) {
        time->setName("time");
        time->setAnchor(eng::Vec2(0.5f, 0.5f));
        time->setPosition(half, 270);
        panel->addChild(time);
    }
    addLabel(panel, Lang::getString("reward"), kBerlin, 40, kBlack, eng::Vec2(0.5f, 0.5f),
             eng::Vec2(half, 180));
    // The line is built outwards from the middle: the word starts 35 to the right, the icon covers
    // 65 to 35 on the left, and the amount ends at 70, so longer numbers grow away from the icon.
    const auto rewardLine = [&](const char* key, int amount, float y, const char* name) {
        addLabel(panel, Lang::getString(key), kBerlin, 20, kBlack, eng::Vec2(0, 0.5f),
                 eng::Vec2(half + 35, y));
        addPicture(panel, "oil_icon.png", eng::Vec2(1, 0.5f), eng::Vec2(half - 35, y), 30);
        if (eng::Label* number =
                addLabel(panel, std::to_string(amount), kBerlin, 18, eng::Color4B(80, 100, 0, 255),
                         eng::Vec2(1, 0.5f), eng::Vec2(half - 70, y)))
            number->setName(name);
    };
    rewardLine("winner", war.rewardWin, 120, "rewardWin");
    rewardLine("loser", war.rewardLose, 70, "rewardLose");
    addPicture(panel, "icons3/duel_progress_backbar.png", eng::Vec2(1, 0.5f), eng::Vec2(half - 100, 325),
               200);
    addPicture(panel, "icons3/duel_progress_backbar.png", eng::Vec2(0, 0.5f), eng::Vec2(half + 100, 325),
               200);
    // The anchor pins the inner end of the bar: the home bar ends at half - 106 and grows to the
    // left, the away bar starts at half + 106 and grows to the right. Without stars the scale is 0
    // and nothing of the bar shows.
    const auto bar = [&](int stars, int total, float anchorX, float x, const char* name) {
        eng::Sprite* inner = eng::Sprite::create("icons3/duel_progress_inbar.png");
        if (!inner) return;
        inner->setName(name);
        inner->setAnchor(eng::Vec2(anchorX, 0.5f));
        const eng::Size own = inner->contentSize();
        if (own.width > 0) inner->setScaleX(barWidth(stars, total) / own.width);
        if (own.height > 0) inner->setScaleY(30 / own.height);
        inner->setPosition(x, 325);
        panel->addChild(inner);
    };
    bar(war.homeStars, war.homeTotalStars, 1, half - 106, "homeBar");
    bar(war.awayStars, war.awayTotalStars, 0, half + 106, "awayBar");
    addPicture(panel, "star_on.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(half - 130, 325), 30);
    addPicture(panel, "star_on.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(half + 130, 325), 30);
    // The boxes are 300 wide and reach outwards, the home title from half - 600 to half - 300. The
    // text is aligned to the inner edge, which keeps short titles next to their bars.
    const auto gangName = [&](const std::string& title, float anchorX, float x, eng::TextHAlign align,
                              const char* name) {
        eng::Label* label =
            addLabel(panel, title, kBadabom, 20, kWhite, eng::Vec2(anchorX, 0.5f), eng::Vec2(x, 325));
        if (!label) return;
        label->setName(name);
        label->setDimensions(eng::Size(300, 60));
        label->setHorizontalAlignment(align);
    };
    gangName(war.homeTitle, 1, half - 300, eng::TextHAlign::Right, "homeTitle");
    gangName(war.awayTitle, 0, half + 300, eng::TextHAlign::Left, "awayTitle");
    const eng::Color4B brown(66, 54, 5, 255);
    if (eng::Label* home =
            addLabel(panel, std::to_string(war.homeStars) + " / " + std::to_string(war.homeTotalStars),
                     kBadabom, 20, brown, eng::Vec2(1, 0.5f), eng::Vec2(half - 80, 325)))
        home->setName("homeStars");
    if (eng::Label* away = addLabel(
            panel, std::to_string(war.awayStars) + " / " + std::to_string(war.awayTotalStars), kBadabom, 20,
            eng::Color4B(66, 54, 5, 235), eng::Vec2(0, 0.5f), eng::Vec2(half + 80, 325)))
        away->setName("awayStars");
}

// Builds one member's card, mirrored for the away side. If the background cannot be made the card
// comes back bare, without a "touch" child, and buildMembers then attaches no tap to it.
eng::Node* WarManager::memberCard(const compete::WarMember& member, bool away) {
    eng::ui::Panel* card = eng::ui::Panel::create();
    eng::ui::ImageView* back =
        eng::ui::ImageView::create(away ? "icons3/right_duel_item.png" : "icons3/left_duel_item.png");
    if (!card || !back) return card;
    back->setName("touch");
    compete::scaleToWidth(back, 300);
    back->setTouchEnabled(true);
    // This is the card's outer edge: its left one for home, its right one for away. The away
    // positions below are counted back from it.
    const float x = away ? 875 : 5;
    back->setAnchor(away ? eng::Vec2(1, 0) : eng::Vec2(0, 0));
    back->setPosition(x, 0);
    card->addChild(back);
    // contentSize is the size before scaling, so the shown height needs the factor: a picture of
    // 600 x 400 brought to 300 wide has scale 0.5 and is 200 high.
    const eng::Size size(300, back->contentSize().height * back->scaleY());
    card->setContentSize(eng::Size(kContentWidth, size.height));
    const eng::Vec2 left(0, 0.5f), right(1, 0.5f);
    // Gives the place for either side: the name at (30, 170, 30) lands at x 30 for home and at 875
    // - 30 = 845 for away. The anchor has to be switched along with it, so that the text runs
    // inwards on both sides.
    const auto at = [&](float homeX, float y, float awayOffset) {
        return away ? eng::Vec2(x - awayOffset, y) : eng::Vec2(homeX, y);
    };
    if (eng::Label* name = addLabel(card, member.title, kBadabom, 20, eng::Color4B(41, 27, 4, 255),
                                    away ? right : left, at(30, 170, 30)))
        name->setName("name");
    const eng::Color4B blue(5, 31, 58, 255), darkBlue(3, 19, 35, 255);
    addLabel(card, Lang::getString("attack1"), kBerlin, 15, blue, away ? right : left, at(25, 120, 25));
    // A blank title, even one of spaces, means the attack was not made, and then no stars are
    // drawn either. For home the stars cover 100 to 175 and the title starts at 180; for away they
    // cover 705 to 780 and the title ends at 695.
    if (!HHelper::trim(member.attack1Title).empty()) {
        starRow(member.attack1Stars, card, away ? x - 170 : 100, 105);
        addLabel(card, member.attack1Title, kBerlin, 15, blue, away ? right : left, at(180, 120, 180));
    }
    addLabel(card, Lang::getString("attack2"), kBerlin, 15, darkBlue, away ? right : left, at(25, 90, 25));
    if (!HHelper::trim(member.attack2Title).empty()) {
        starRow(member.attack2Stars, card, away ? x - 170 : 100, 75);
        addLabel(card, member.attack2Title, kBerlin, 15, darkBlue, away ? right : left, at(180, 90, 180));
    }
    if (eng::Label* defend = addLabel(card, Lang::getString("defend"), kBerlin, 15, kWhite,
                                      away ? eng::Vec2(1, 0) : eng::Vec2(0, 0), at(30, 30, 30)))
        defend->enableOutline(kWhite, 2);
    // Here the anchors are the reverse of the other labels: the attacker's title ends at 270 on a
    // home card and starts at 605 on an away card, facing the "defend" label at the outer edge.
    addLabel(card, member.attackedByTitle, kBerlin, 15, kWhite, away ? eng::Vec2(0, 0) : eng::Vec2(1, 0),
             at(270, 30, 270));
    if (!member.attackedByTitle.empty()) starRow(member.attackedByStars, card, away ? x - 165 : 90, 30);
    return card;
}

void WarManager::buildMembers(SceneManager* scene, eng::Node* tab, const compete::CurrentWar& war,
                              bool running) {
    eng::ui::ListView* list = eng::ui::ListView::create();
    if (!list) return;
    list->setName("members");
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    // At 0.7 of 430 the list is 301 high and lies over the lower part of the status panel. The
    // home pictures end at 305 and the away ones start at 575, which leaves a gap for the reward
    // lines.
    list->setContentSize(eng::Size(kContentWidth, kContentHeight * 0.7f));
    list->setItemMargin(10);
    list->setAnchor(eng::Vec2(0, 0));
    list->setPosition(0, 0);
    tab->addChild(list, 10);

    // Pairs beyond the shorter side are not shown.
    const std::size_t count = std::min(war.home.size(), war.away.size());
    bool fighter = false;
    int used = 0;
    // A pass of its own before the rows, because each away card's callback needs to know whether
    // the player fights in this war and how many attacks are spent.
    for (std::size_t i = 0; i < count; ++i)
        if (war.home[i].id == UserManager::userId) {
            fighter = true;
            // An attack counts as spent once it has a target id: ids 7 and 0 give 1, two positive
            // ids give 2.
            used = (war.home[i].attack1Id > 0 ? 1 : 0) + (war.home[i].attack2Id > 0 ? 1 : 0);
        }
    for (std::size_t i = 0; i < count; ++i) {
        eng::ui::Panel* row = eng::ui::Panel::create();
        eng::Node* homeCard = memberCard(war.home[i], false);
        eng::Node* awayCard = memberCard(war.away[i], true);
        if (!row || !homeCard || !awayCard) continue;
        row->setContentSize(eng::Size(kContentWidth, homeCard->contentSize().height));
        homeCard->setName("homeCard");
        awayCard->setName("awayCard");
        row->addChild(homeCard);
        row->addChild(awayCard);
        row->setTouchEnabled(true);
        if (auto* touch = dynamic_cast<eng::ui::Widget*>(awayCard->childByName("touch"))) {
            const int enemy = war.away[i].id;
            // The callback is stored in the very widget it refers to, so an owning reference would
            // keep the widget alive through itself. The weak one gives null once the widget is
            // gone, and onAwayCard checks for that.
            eng::WeakRef<eng::Node> card(touch);
            touch->setTouchCallback(
                [scene, card, enemy, fighter, used, running](eng::ui::Widget*, eng::ui::TouchEventType type) {
                    // The fighter flag, the attack count and the running flag are those of the
                    // reply the list was built from; they change only when the page is opened
                    // again.
                    if (type == eng::ui::TouchEventType::Ended)
                        onAwayCard(scene, card.get(), enemy, fighter, used, running);
                });
        }
        list->pushBackItem(row);
    }
}

// Handles a tap on an enemy card. Everyone gets the player menu, but the attack button is added
// only for a fighter of a running war; home cards have no such callback.
void WarManager::onAwayCard(SceneManager* scene, eng::Node* card, int userId, bool fighter, int used,
                            bool running) {
    if (!scene || !card || !sModalLayer) return;
    PopupMenu* menu = scene->MakeCustomePopupMenu(card, userId, {}, false);
    if (!menu || !fighter || !running) return;
    menu->AddButton(
        Lang::getString("attack"),
        [userId, used] {
            // The limit is checked when the button is pressed rather than by leaving the button
            // out, so a player with no attacks left is told why nothing starts.
            if (used < kMaxAttacks)
                EventManager::Raise(EventManager::WarAttackStart, new Int1Arg(userId));
            else
                EventManager::showError(Lang::getString("war_max_2_attacks"));
        },
        true, "buttons/button_abuse.png");
}
