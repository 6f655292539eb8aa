/*
 * Builds and refills a two-tab leaderboard window that is held through static weak references.
 * GetView makes the window the first time and shows the hidden one after that, then starts a
 * chain: requestPlayers fills the first list and only then calls requestGangs, which fills the
 * second and fades out the spinner. Closing empties the lists and hides the window, so each
 * opening asks the server afresh. A scene change calls reset, and replies arriving after it return
 * early because sModalLayer is empty.
 */
#include "social/RankingManager.h"

#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "social/ChatWidgets.h"
#include "social/PageKit.h"
#include "village/PageServices.h"

namespace {

// Widths of the four cells of a row: rank, title, respect, level or members.
constexpr float kCellWidths[4] = {95, 280, 140, 95};
constexpr float kCellGap = 3;

void fadeIn(eng::Node* node) {
    if (node) node->runAction(eng::FadeIn::create(social::kFadeSeconds));
}

// Builds one row for either board; players picks the event a tap raises, the level icon's
// visibility and the colour of the last number. The tap callback copies the id instead of
// referring to entry, because the reply's vectors are gone once its handler returns.
eng::ui::Widget* rankingRow(const RankingManager::RankingInfoPack& entry, bool players) {
    const int id = entry.id;
    eng::ui::Widget* row =
        social::makeRow(eng::Size(RankingManager::kRowWidth, RankingManager::kRowHeight), id, [id, players] {
            if (players)
                EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(id));
            else
                EventManager::Raise(EventManager::ShowClanInfo, new Int2Arg(id, 0));
        });
    // Cells run left to right with a gap before each: they start at x = 3, 101, 384 and 527, so
    // the centres come to 50.5, 241, 454 and 574.5.
    float x = kCellGap;
    eng::Vec2 centres[4];
    for (int i = 0; i < 4; ++i) {
        social::addCell(row, x, 0, eng::Size(kCellWidths[i], RankingManager::kRowHeight));
        centres[i] = eng::Vec2(x + kCellWidths[i] / 2, RankingManager::kRowHeight / 2);
        x += kCellWidths[i] + kCellGap;
    }
    if (entry.highlight) social::addHighlight(row, eng::Vec2(2, 0));
    for (auto [text, at] :
         {std::pair{std::to_string(entry.rank), centres[0]}, std::pair{entry.title, centres[1]}}) {
        eng::Label* label = social::rowLabel(text, 20);
        label->setPosition(at);
        row->addChild(label);
    }

    // The respect and its icon, centred together on the third cell.
    const float iconSide = 0.8f * RankingManager::kRowHeight;
    eng::Node* respect = eng::Node::create();
    respect->setAnchor(eng::Vec2(0, 0.5f));
    eng::Label* value = social::rowLabel(std::to_string(entry.respect), 20);
    value->setAnchor(eng::Vec2(0, 0.5f));
    respect->addChild(value);
    eng::Sprite* icon = eng::Sprite::createWithFrameName("respect_icon.png");
    icon->setAnchor(eng::Vec2(0, 0.5f));
    icon->setPosition(60, 0);
    // Guards the division: a picture without a width keeps its own scale. The side is 0.8 * 52 =
    // 41.6, so a 64 wide icon would get 0.65.
    if (icon->contentSize().width > 0) icon->setScale(iconSide / icon->contentSize().width);
    respect->addChild(icon);
    const float thirdX = kCellGap * 3 + kCellWidths[0] + kCellWidths[1];
    const float groupWidth = value->contentSize().width + icon->contentSize().width * icon->scaleX();
    respect->setPosition(thirdX + (kCellWidths[2] - groupWidth) / 2, RankingManager::kRowHeight / 2);
    row->addChild(respect);

    eng::Sprite* level = eng::Sprite::createWithFrameName("level_icon.png");
    if (level->contentSize().width > 0) level->setScale(iconSide / level->contentSize().width);
    level->setPosition(centres[3]);
    // Gang rows carry the icon too, only hidden, so both boards have the same children under the
    // same names.
    level->setVisible(players);
    level->setName(RankingManager::kLevelIconName);
    row->addChild(level);
    const eng::Color3B colour = players ? eng::Color3B(255, 255, 255) : eng::Color3B(0, 0, 0);
    eng::Label* fifth = social::rowLabel(std::to_string(entry.levelOrMembers), 20, colour);
    fifth->setPosition(centres[3]);
    fifth->setName(RankingManager::kFifthName);
    row->addChild(fifth);
    return row;
}

}  // namespace

void RankingManager::FillList(eng::ui::ListView* list, const std::vector<RankingInfoPack>& top,
                              const std::vector<RankingInfoPack>& mine, bool players) {
    if (!list) return;
    // Rows are replaced, not appended: two openings in quick succession send two requests, and
    // without this the second reply would double the board.
    list->removeAllItems();
    for (const RankingInfoPack& entry : top) list->pushBackItem(rankingRow(entry, players));
    // With no rows of the player's own the spacer is left out as well, so the list does not end in
    // a blank row.
    if (!mine.empty()) {
        eng::ui::Panel* spacer = eng::ui::Panel::create(eng::Size(580, kRowHeight));
        spacer->setName(kSpacerName);
        eng::Sprite* clear = eng::Sprite::create("icons3/transparent.png");
        clear->setAnchor(eng::Vec2(0, 0));
        social::stretchTo(clear, eng::Size(580, kRowHeight));
        spacer->addChild(clear);
        list->pushBackItem(spacer);
        for (const RankingInfoPack& entry : mine) list->pushBackItem(rankingRow(entry, players));
    }
    list->jumpToTop();
}

ModalLayer* RankingManager::GetModal() {
    return sModalLayer.get();
}

void RankingManager::GetView(SceneManager* scene, eng::Size size) {
    if (!scene) return;
    ModalLayer* window = sModalLayer.get();
    // The weak reference is empty before the first build and again after reset; either way a new
    // window is built.
    if (!window) {
        build(scene, size);
        window = sModalLayer.get();
        if (!window) return;
    } else {
        window->show();
    }
    // The last gang reply faded the spinner out, so a window shown again has to make it visible
    // before asking.
    if (eng::Sprite* spinner = sLoadingIcon.get()) spinner->setOpacity(255);
    requestPlayers();
}

void RankingManager::build(SceneManager* scene, eng::Size size) {
    HHelper::ClearAll();
    // The window belongs to the scene, so the statics are dropped before the scene goes; the next
    // GetView then builds in the new one.
    EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) { reset(); });
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return;
    sModalLayer = window;
    window->setSize(static_cast<int>(size.width), static_cast<int>(size.height));
    window->setTitle("");
    // Captured weakly because the callback is stored in the window itself, where a strong
    // reference would keep the window alive through its own member.
    eng::WeakRef<ModalLayer> weak(window);
    // Returning false turns down the close after the window has hidden itself, so the widgets and
    // the static references survive for the next GetView. The rows are dropped now and come back
    // with the next replies.
    window->canClose = [weak] {
        for (eng::ui::ListView* list : {uListView.get(), gListView.get()})
            if (list) list->removeAllItems();
        if (ModalLayer* w = weak.get()) w->hide();
        return false;
    };
    eng::Sprite* spinner = social::makeSpinner(eng::Vec2(size.width / 2, size.height / 2));
    window->addChild(spinner);
    sLoadingIcon = spinner;

    TabView* tabs =
        TabView::create(eng::Size(size.width, 80), eng::Size(size.width, 400), kPlayersTab, 1, 20);
    tabs->SetLeftTabImageNormal("tabview/leftTabNormal_main.png");
    tabs->SetLeftTabImageSelected("tabview/leftTabSelected_main.png");
    tabs->SetCenterTabImageNormal("tabview/centerTabNormal_main.png");
    tabs->SetCenterTabImageSelected("tabview/centerTabSelected_main.png");
    tabs->SetRightTabImageNormal("tabview/rightTabNormal_main.png");
    tabs->SetRightTabImageSelected("tabview/rightTabSelected_main.png");
    window->addItem(tabs);
    tabs->setPosition(-5, 10);

    const eng::Size listSize(size.width - 6, size.height - 155);
    // Both tabs are built by the same loop; list points at the static reference the loop has to
    // fill, which is how the reply handlers later find their list.
    struct TabSpec {
        int id;
        const char* title;
        const char* fifthHeader;
        eng::WeakRef<eng::ui::ListView>* list;
    };
    for (const TabSpec& tab : {TabSpec{kPlayersTab, "user_ranking", "ranking_level", &uListView},
                               TabSpec{kGangsTab, "gang_ranking", "member_num_of_clans", &gListView}}) {
        eng::Node* content = eng::Node::create();
        content->setCascadeOpacity(true);
        eng::ui::ListView* list = social::makeList(listSize, eng::Vec2(0, 1), eng::Vec2(0, 320), 0);
        list->setName(tab.id == kPlayersTab ? "uListView" : "gListView");
        // Lets the fade that a reply runs on the list carry over to its rows.
        list->setCascadeOpacity(true);
        content->addChild(list);
        *tab.list = list;
        content->addChild(social::makeHeader(eng::Vec2(-40, 375), eng::Size(705, 55),
                                             {{"ranking_id", 175.0f},
                                              {"ranking_title", 510.0f},
                                              {"ranking_respect", 885.0f},
                                              {tab.fifthHeader, 1100.0f}}));
        TabItem* item = TabItem::create(tab.id, Lang::getString(tab.title), eng::Size(300, 80 / 1.7f),
                                        "tabview/SelectedItem.png", "tabview/SelectedItem.png", nullptr);
        tabs->addTab(item, content);
    }
}

void RankingManager::requestPlayers() {
    Comm::get("ns=UserManager&m=getRanking", [](rapidjson::Document* reply) {
        // Empty after a scene change. A window that is merely hidden still counts, so its list is
        // filled even while closed.
        if (!sModalLayer) return;
        const std::optional<social::Ranking> ranking = social::readRankingReply(reply, "level");
        if (!ranking) {
            // A failed reply ends the chain here: the gangs are not asked for and the spinner
            // stays.
            EventManager::onConsistencyFailed();
            return;
        }
        FillList(uListView.get(), ranking->top, ranking->mine, true);
        fadeIn(uListView.get());
        requestGangs();
    });
}

// Started only by a good players' reply, so within one opening the two requests follow each other;
// its success is what ends the spinner.
void RankingManager::requestGangs() {
    Comm::get("ns=ClanManager&m=getRanking", [](rapidjson::Document* reply) {
        if (!sModalLayer) return;
        const std::optional<social::Ranking> ranking = social::readRankingReply(reply, "member_count");
        if (!ranking) {
            EventManager::onConsistencyFailed();
            return;
        }
        FillList(gListView.get(), ranking->top, ranking->mine, false);
        fadeIn(gListView.get());
        if (eng::Sprite* spinner = sLoadingIcon.get())
            spinner->runAction(eng::FadeOut::create(social::kFadeSeconds));
    });
}

void RankingManager::install() {
    PageServices::RankingGetView = [](SceneManager* scene, eng::Size size) { GetView(scene, size); };
}

void RankingManager::reset() {
    sModalLayer = nullptr;
    sLoadingIcon = nullptr;
    uListView = nullptr;
    gListView = nullptr;
}
