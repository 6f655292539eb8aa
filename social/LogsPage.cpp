/*
 * Turns the home's attack, defend, duel and message items into list rows and puts them in a tabbed
 * window. show builds every row once from the items as they are at that moment; afterwards only
 * applyDuelState changes a row in place. Later steps find parts of a row by what its builder left
 * on it: the "content" node of a fight row, the tag and "labelState" label of a duel row. Tap
 * callbacks outlive the build, so they copy ids out of the items and reach the home through weak
 * handles. show stores sHome before building rows, because duelRow copies that handle.
 */
#include "social/LogsPage.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/UserManager.h"
#include "base/WeaponManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TimestampLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextMetrics.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "social/ChatWidgets.h"
#include "social/LogSheet.h"
#include "village/LogItems.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace {

using eng::ui::TouchEventType;

constexpr const char* kNameFont = "fonts/BerlinBFixed.ttf";
constexpr const char* kResultFont = "fonts/BahianaFixed.ttf";
constexpr const char* kCountFont = "fonts/BadabomBBFixed.ttf";
constexpr const char* kDuelFont = "fonts/BerlinRFixed.ttf";
const eng::Color3B kBrown{112, 61, 11};
const eng::Color4B kBlack{0, 0, 0, 255};
const eng::Color4B kWhite{255, 255, 255, 255};
// Every tab's list has this size, which fits inside the 815 by 400 content size that show gives
// the TabView.
const eng::Size kListSize{810, 390};
constexpr float kListGap = 10;

using social::pageLabel;

// Passes null through, so a caller can wrap pageLabel directly and test the result once before
// naming and adding the label.
eng::Label* outlined(eng::Label* label, eng::Color4B outline) {
    if (label) label->enableOutline(outline, 2);
    return label;
}

// Makes a sprite from a loaded sheet frame and adds it to the parent. A frame that gives no sprite
// leaves the row without that picture and returns null, so callers that go on to use the sprite
// must test it. The sheets have to be loaded first.
eng::Sprite* frame(eng::Node* parent, const std::string& name, eng::Vec2 anchor, float scale, eng::Vec2 at,
                   const char* nodeName = nullptr) {
    eng::Sprite* sprite = eng::Sprite::createWithFrameName(name);
    if (!sprite) return nullptr;
    sprite->setAnchor(anchor);
    sprite->setScale(scale);
    sprite->setPosition(at);
    if (nodeName) sprite->setName(nodeName);
    parent->addChild(sprite);
    return sprite;
}

void raiseProfile(int userId) {
    EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(userId));
}

// The parts a fight row shows, the same for both kinds of rows.
struct Fight {
    // The initialisers in attackRow and defendRow fill these fields by position, so a change of
    // order here must be made there too; several neighbours are plain ints and a swap would still
    // compile.
    int enemyId;
    // The stars the attacker took, in both kinds of rows. That is why the outcome travels
    // separately in won: the same number means opposite results for the two sides.
    int stars;
    // A reference into the log item, valid only while the row is being built. Callbacks must not
    // capture it.
    const std::string& enemy;
    int fund;
    int oil;
    // A value of -1 means no time is known, and the row then gets no time label.
    std::int64_t timestamp;
    // The opponent's respect: the defender's in an attack row, the attacker's in a defend row. The
    // next field is the amount this fight changed.
    int otherRespect;
    int respect;
    // The player won: stars for an attack, none for a defense.
    bool won;
};

// Lays the row out in design units, 1332 by 179, on one inner node, and scales that node as a
// whole at the end. Positions in here, and those of weapon icons and buttons added later to the
// same node, are therefore design units and not list pixels.
eng::ui::Widget* fightRow(const Fight& fight) {
    HHelper::ClearAll();
    // Must come before the first frame call below, since those pictures are looked up by name
    // among the loaded sheets.
    loadLogSheets();
    eng::Node* node = eng::Node::create();
    node->setContentSize(eng::Size(LogsPage::kRowDesignWidth, LogsPage::kRowDesignHeight));
    node->setAnchor(eng::Vec2(0, 0));
    node->setName("content");
    eng::Sprite* back = frame(node, "Back.png", eng::Vec2(0, 0), 1, eng::Vec2(-3, 0), "background");
    // Replaces the uniform scale of 1 passed to frame, which takes a single factor, with separate
    // ones for width and height.
    if (back) back->setScale(1.56f, 1.6f);
    frame(node, "oil_icon.png", eng::Vec2(0.5f, 0.5f), 0.18f, eng::Vec2(37, 26));
    const eng::Vec2 centre(0.5f, 0.5f);
    if (eng::Label* oil = outlined(
            pageLabel(std::to_string(fight.oil), Lang::TEXT_FONT, 32, kWhite, centre, eng::Vec2(134, 24)),
            kBlack)) {
        oil->setName("labelOil");
        node->addChild(oil);
    }
    frame(node, "money_raw.png", centre, 0.2f, eng::Vec2(261, 24));
    if (eng::Label* money = outlined(
            pageLabel(std::to_string(fight.fund), Lang::TEXT_FONT, 32, kWhite, centre, eng::Vec2(355, 25)),
            kBlack)) {
        money->setName("labelMoney");
        node->addChild(money);
    }
    // Copied out so that the tap callback holds a plain number; the Fight and the item it refers
    // to may be gone when the name is tapped.
    const int enemyId = fight.enemyId;
    eng::Menu* name = HHelper::createTouchableLabelMenu(
        eng::toValidUtf8(fight.enemy), kNameFont, 40, eng::Size(0, 0), eng::TextHAlign::Center,
        eng::TextVAlign::Center, eng::Color3B(255, 255, 255), [enemyId] { raiseProfile(enemyId); });
    if (name) {
        name->setAnchor(eng::Vec2(0, 1));
        name->setPosition(80, 115);
        name->setName("enemyName");
        node->addChild(name);
    }
    if (fight.timestamp != -1) {
        TimestampLabel* time = TimestampLabel::create(fight.timestamp, Lang::TEXT_FONT, 20, eng::Size(0, 0),
                                                      eng::TextHAlign::Center, eng::TextVAlign::Center);
        if (time) {
            time->setColor(kBrown);
            time->setTextColor(eng::Color4B(kBrown.r, kBrown.g, kBrown.b, 255));
            time->setAnchor(centre);
            time->setPosition(744, 152);
            time->setName("labelTime");
            node->addChild(time);
        }
    }
    if (eng::Label* respect = outlined(pageLabel(std::to_string(fight.otherRespect), Lang::TEXT_FONT, 40,
                                                 kWhite, centre, eng::Vec2(745, 110)),
                                       kBlack)) {
        respect->setName("labelRespect");
        node->addChild(respect);
    }
    frame(node, "respect_icon.png", centre, 0.3f, eng::Vec2(821, 105));
    if (eng::Label* result =
            outlined(pageLabel(Lang::getString(fight.won ? "you_win" : "you_lose"), kResultFont, 35,
                               eng::Color4B(46, 44, 44, 255), centre, eng::Vec2(992, 80)),
                     kWhite)) {
        result->setName("labelResult");
        node->addChild(result);
    }
    eng::Sprite* splash = frame(node, "YouWin_Splatter.png", centre, 0.45f, eng::Vec2(987, 76), "splash");
    // The splash is created with the winning picture and switched for a loss, so it keeps one name
    // and place in both cases.
    if (splash && !fight.won) splash->setFrameByName("YouLost_Splatter.png");
    // The amount is shown with a minus sign for a loss and no sign for a win: 12 reads "12" when
    // won and "-12" when lost.
    const std::string change = (fight.won ? "" : "-") + std::to_string(fight.respect);
    if (eng::Label* gained =
            outlined(pageLabel(change, Lang::TEXT_FONT, 40, kWhite, centre, eng::Vec2(1126, 110)), kBlack)) {
        gained->setName("labelGainedRespect");
        node->addChild(gained);
    }
    frame(node, "respect_icon.png", centre, 0.3f, eng::Vec2(1227, 103));
    const float starX[3] = {1134, 1182, 1231};
    for (int i = 0; i < 3; ++i) {
        // Stars fill from the left. With 2 stars, i = 0 and i = 1 give full ones and i = 2 an
        // empty one; the nodes are named star1 to star3.
        const bool full = fight.stars > i;
        frame(node, full ? "Star_full.png" : "Star_empty.png", centre, 0.3f, eng::Vec2(starX[i], 50),
              ("star" + std::to_string(i + 1)).c_str());
    }
    // The loaded time labels show their text at once.
    EventManager::Raise(EventManager::Passed5Seconds, nullptr);

    // 830 / 1332 is about 0.623, so the panel made below is 830 wide and about 111.5 high. The
    // panel carries the scaled size because the node's own content size stays in design units,
    // while the list places rows by their panels.
    const float scale = LogsPage::kRowWidth / LogsPage::kRowDesignWidth;
    node->setScale(scale);
    eng::ui::Panel* row = eng::ui::Panel::create(
        eng::Size(LogsPage::kRowDesignWidth * scale, LogsPage::kRowDesignHeight * scale));
    node->setPosition(10, 0);
    row->addChild(node);
    return row;
}

// Fight rows keep their parts on this inner node. Adding to the row itself would skip the scaling
// and put the part at the wrong size and place.
eng::Node* contentOf(eng::ui::Widget* row) {
    return row ? row->childByName("content") : nullptr;
}

// The weapon icons of a battle row, left to right in key order.
void addWeaponIcons(eng::ui::Widget* row, const std::string& weapons) {
    eng::Node* node = contentOf(row);
    if (!node) return;
    int i = 0;
    // The map is returned by value and lives until the loop ends. Its key order makes the icons
    // appear in the same order however the text lists the weapons.
    for (const auto& [key, count] : LogsPage::GetWeaponsList(weapons)) {
        // A skipped weapon takes no slot, because i only advances after an icon has been added. A
        // count that is not a number also arrives here as 0.
        if (count == 0) continue;
        eng::ui::Panel* icon = eng::ui::Panel::create(eng::Size(60, 60));
        icon->setName("weapon" + std::to_string(i));
        frame(icon, "unit_back_small.png", eng::Vec2(0, 0.5f), 0.3f, eng::Vec2(7, 25));
        // GetWeaponsList joins each key with a colon, so one is found. The key "pistol:female"
        // becomes the picture "pistol_female_icon.png".
        const std::size_t colon = key.find(':');
        const std::string picture = key.substr(0, colon) + "_" + key.substr(colon + 1) + "_icon.png";
        // The sprite starts from a fixed frame and then takes the weapon's own picture. If the
        // starting frame gives no sprite, the icon shows only its background and count.
        if (eng::Sprite* unit =
                frame(icon, "pistol_female_icon.png", eng::Vec2(0.5f, 0.5f), 0.2f, eng::Vec2(32, 29), "unit"))
            unit->setFrameByName(picture);
        if (eng::Label* number = pageLabel(std::to_string(count), kCountFont, 40, kWhite,
                                           eng::Vec2(0.5f, 0.5f), eng::Vec2(7, 45))) {
            number->setColor(eng::Color3B(255, 76, 76));
            number->setScale(0.5f, 0.4f);
            number->setName("count");
            icon->addChild(number);
        }
        icon->setScale(0.7f);
        // The 60 wide panel is drawn at 0.7, so the step is 60 * 0.7 + 3 = 45 and the icons start
        // at 15, 60, 105 and so on, in the row's design units.
        icon->setPosition(i * (icon->contentSize().width * 0.7f + 3) + 15, 30);
        node->addChild(icon);
        ++i;
    }
}

// Builds a captioned button in a fight row. The node must exist; fightRow names one in each row it
// returns, so contentOf finds it. The caption's position is in the button's own coordinates,
// before the scaling to a width of 100.
eng::ui::Button* rowButton(eng::Node* node, const char* captionKey, float captionSize, eng::Vec2 at,
                           const char* name, std::function<void()> action) {
    eng::ui::Button* button = eng::ui::Button::create(
        "Button_Replay.png", "Button_Revenge.png", "Button_Share_Replay.png", eng::ui::PictureSource::Frame);
    button->setName(name);
    button->setAnchor(eng::Vec2(0, 0.5f));
    social::scaleToWidth(button, 100);
    if (eng::Label* caption = createSystemFontLabel(Lang::getString(captionKey),
                                                    static_cast<int>(captionSize), eng::Size(0, 0), true)) {
        caption->setColor(eng::Color3B(0, 0, 0));
        caption->setTextColor(kBlack);
        caption->setPosition(200, 80);
        button->addChild(caption);
    }
    button->setPosition(at);
    // The action is moved into the callback, which keeps it for as long as the button holds that
    // callback. It runs only when a touch ends on the button, not when it begins or moves.
    button->setTouchCallback([action = std::move(action)](eng::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) action();
    });
    node->addChild(button);
    return button;
}

// Goes through the weak handle, so it does nothing when the page has already gone.
void closeWindow() {
    if (ModalLayer* window = LogsPage::sWindow.get()) window->close();
}

void addReplayButton(eng::ui::Widget* row, int logId, bool available) {
    eng::Node* node = contentOf(row);
    if (!node) return;
    eng::ui::Button* replay = rowButton(node, "replay", 70, eng::Vec2(300, 90), "replayButton", [logId] {
        closeWindow();
        EventManager::Raise(EventManager::ChangeToWatchReplayScene, new Int1Arg(logId));
    });
    // The button is made for every battle row and merely hidden when there is no replay, so it can
    // still be found by name.
    replay->setVisible(available);
}

// Each tab needs its own list, since a list is handed to a single tab as its content.
eng::ui::ListView* makeList() {
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setContentSize(kListSize);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setAnchor(eng::Vec2(0, 0));
    list->setItemMargin(kListGap);
    return list;
}

// The home whose items a duel answer changes: the page's, else the home
// shown now (the duel page may be reached without the logs page).
VillageScene* shownHome() {
    // The weak handle empties when that home is destroyed. The search after it looks only at the
    // direct children of the current scene and takes the first home among them; null means there
    // are no items to change.
    if (VillageScene* home = LogsPage::sHome.get()) return home;
    if (eng::Scene* scene = VillageScene::scene.get())
        for (eng::Node* child : scene->children())
            if (auto* home = dynamic_cast<VillageScene*>(child)) return home;
    return nullptr;
}

}  // namespace

// Parses the comma separated weapons text of a battle. The result is sorted by key, and entries
// with a count of 0 are kept; addWeaponIcons is what drops them.
std::map<std::string, int> LogsPage::GetWeaponsList(const std::string& weapons) {
    std::map<std::string, int> list;
    if (weapons.empty()) return list;
    std::set<std::string> known;
    // If the table is not an object, no weapon is known, so every entry is skipped and the list
    // comes back empty.
    const rapidjson::Value& table = WeaponManager::getWeaponsInfo();
    if (table.IsObject())
        for (const auto& entry : table.GetObject()) known.insert(entry.name.GetString());
    for (const std::string& entry : HHelper::split(weapons, ',')) {
        // "pistol-3-female" splits into "pistol", "3" and "female" and is stored as
        // "pistol:female" with 3. Parts after the third are ignored.
        const std::vector<std::string> parts = HHelper::split(entry, '-');
        if (parts.size() < 3 || !known.count(parts[0])) continue;
        // emplace leaves an existing key alone, so with "pistol-3-female,pistol-5-female" the
        // count stays 3. atoi gives 0 for text that does not start with a number.
        list.emplace(parts[0] + ":" + parts[2], std::atoi(parts[1].c_str()));
    }
    return list;
}

// The player is the attacker here, so one star is enough to win, and the respect shown beside the
// name is the defender's.
eng::ui::Widget* LogsPage::attackRow(const AttackLogItem& item) {
    return fightRow({item.enemyId, item.stars, item.enemy, item.fund, item.oil, item.timestamp,
                     item.defenderRespect, item.respect, item.stars > 0});
}

// The player is the defender here, so the test is reversed: a raid that took even one star counts
// as lost, and the respect beside the name is the attacker's.
eng::ui::Widget* LogsPage::defendRow(const DefendLogItem& item) {
    return fightRow({item.enemyId, item.stars, item.enemy, item.fund, item.oil, item.timestamp,
                     item.attackerRespect, item.respect, item.stars == 0});
}

// States count from 1 and the table from 0: state 1 gives "waiting_to_accept", 4 gives "you_win"
// and 7 gives "you_draw". Anything outside the range reads "ejected", the same text as state 3.
const char* LogsPage::duelStateKey(int state) {
    static const char* const kKeys[] = {"waiting_to_accept", "war_streaming", "ejected", "you_win",
                                        "you_lose",          "blocked",       "you_draw"};
    return state >= 1 && state <= 7 ? kKeys[state - 1] : "ejected";
}

void LogsPage::tapDuelRow(const DuelLogItem& item, SceneManager* world) {
    // Pending is tested before the state, so an unanswered invitation shows its own text whatever
    // the state says. When no duel page has been registered, a tap on any other duel does nothing,
    // as calling an empty function would throw.
    if (item.pending) {
        EventManager::showError(Lang::getString("pending_request"));
    } else if (item.state == 3) {
        EventManager::showError(Lang::getString("denied_duel"));
    } else if (item.state == 6) {
        EventManager::showError(Lang::getString("blocked_user"));
    } else if (ShowDuel) {
        ShowDuel(world, item.id);
    }
}

eng::ui::Widget* LogsPage::duelRow(DuelLogItem& item, SceneManager* world) {
    HHelper::ClearAll();
    loadLogSheets();
    // Writes to the home's item, not just to the row. Without it a state of 9 would be labelled
    // "ejected" by duelStateKey, yet a tap would pass the test for 3 and open the duel page.
    if (item.state < 1 || item.state > 7) item.state = 3;
    eng::ui::Panel* row = eng::ui::Panel::create();
    eng::Sprite* back = frame(row, "System_Message.png", eng::Vec2(0, 0), 1, eng::Vec2(10, 0), "background");
    social::stretchTo(back, eng::Size(790, 100));
    const struct {
        const std::string& text;
        float y;
    } names[] = {{item.userTitle, 50}, {item.gangTitle, 10}};
    for (const auto& line : names)
        if (eng::Label* label = outlined(
                pageLabel(line.text, kNameFont, 24, kBlack, eng::Vec2(0, 0), eng::Vec2(20, line.y)), kWhite))
            row->addChild(label);
    if (eng::Label* state = outlined(pageLabel(Lang::getString(duelStateKey(item.state)), kDuelFont, 20,
                                               kBlack, eng::Vec2(0, 0), eng::Vec2(600, 30)),
                                     kWhite)) {
        // applyDuelState looks for this name among the row's direct children, so the label must
        // keep it and stay directly on the row.
        state->setName("labelState");
        row->addChild(state);
    }
    eng::Sprite* respectIcon = frame(row, "respect_icon.png", eng::Vec2(0.5f, 0.5f), 1, eng::Vec2(350, 70));
    social::scaleToWidth(respectIcon, 40);
    eng::Sprite* levelIcon = frame(row, "level_icon.png", eng::Vec2(0.5f, 0.5f), 1, eng::Vec2(300, 70));
    social::scaleToWidth(levelIcon, 40);
    if (TimestampLabel* time = TimestampLabel::create(item.finishDate, kNameFont, 15, eng::Size(0, 0),
                                                      eng::TextHAlign::Center, eng::TextVAlign::Center)) {
        time->setColor(kBrown);
        time->setTextColor(eng::Color4B(kBrown.r, kBrown.g, kBrown.b, 255));
        time->setAnchor(eng::Vec2(0.5f, 0.5f));
        time->setPosition(330, 30);
        row->addChild(time);
    }
    if (eng::Label* level = outlined(pageLabel(std::to_string(item.level), kDuelFont, 15, kWhite,
                                               eng::Vec2(0.5f, 0), eng::Vec2(300, 60)),
                                     kBlack))
        row->addChild(level);
    if (eng::Label* respect = outlined(pageLabel(std::to_string(item.respect), kDuelFont, 15, kBlack,
                                                 eng::Vec2(0.5f, 0), eng::Vec2(400, 60)),
                                       kWhite))
        row->addChild(respect);
    row->setContentSize(eng::Size(790, 100));
    row->setTouchEnabled(true);
    // The tag is how applyDuelState picks the rows of a duel.
    row->setTag(item.id);
    // The row's item lives as long as the home; the row only while the page.
    eng::WeakRef<VillageScene> home = sHome;
    // The callback keeps the id and searches for the duel at tap time. It then acts on the item's
    // present state, including an answer that arrived after the row was built, and does nothing if
    // the item is no longer in the list.
    const int duelId = item.id;
    row->setTouchCallback([home, world, duelId](eng::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        VillageScene* scene = home.get();
        if (!scene) return;
        for (const auto& duel : scene->duelLogItems)
            if (duel->id == duelId) return tapDuelRow(*duel, world);
    });
    return row;
}

bool LogsPage::isWebLink(const std::string& link) {
    auto startsWith = [&link](const char* prefix) {
        const std::string p(prefix);
        if (link.size() <= p.size()) return false;
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes outside ASCII.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(link[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The row's height follows its text, so the text and title are created and measured first and
// added only after the background. From the bottom up there is a margin of 10, the wrapped text,
// the title and another margin of 10.
eng::ui::Widget* LogsPage::messageRow(const MessageLogItem& item) {
    HHelper::ClearAll();
    loadLogSheets();
    eng::ui::Panel* row = eng::ui::Panel::create();
    // The width is fixed at 600 and the height left at 0, so the label wraps and its content size
    // then gives the height the rest of the layout needs.
    eng::Label* text = createSystemFontLabel(eng::toValidUtf8(item.msg), 18, eng::Size(600, 0), false);
    float textHeight = 0;
    if (text) {
        text->setHorizontalAlignment(eng::TextHAlign::Left);
        text->setVerticalAlignment(eng::TextVAlign::Top);
        text->setAnchor(eng::Vec2(0, 0));
        text->setColor(kBrown);
        text->setTextColor(eng::Color4B(kBrown.r, kBrown.g, kBrown.b, 255));
        text->setPosition(120, 10);
        text->setName("labelMessage");
        textHeight = text->contentSize().height;
    }
    eng::Label* title =
        pageLabel(item.title, kNameFont, 24, kWhite, eng::Vec2(0, 0), eng::Vec2(120, 10 + textHeight));
    const float titleHeight = title ? title->contentSize().height : 0;
    if (title) {
        title->enableOutline(kBlack, 2);
        title->setName("labelTitle");
    }
    eng::Sprite* back = frame(row, "System_Message.png", eng::Vec2(0, 0), 1, eng::Vec2(10, 0), "background");
    // With a text 40 high and a title 30 high, the title sits at 50 and the row is 40 + 30 + 20 =
    // 90 high. A label that could not be made counts as 0.
    const eng::Size size(790, textHeight + titleHeight + 20);
    social::stretchTo(back, size);
    row->setContentSize(size);
    // Added after the background, which would otherwise be drawn over them.
    if (text) row->addChild(text);
    if (title) row->addChild(title);
    // The height where the text ends and the title begins. The left column is centred on it and
    // the time label stands on it.
    const float line = 10 + textHeight;
    // The left column holds one thing, chosen in this order: a watch button for any message with a
    // link, even one from a user; an icon for other kinds of message; the sender's name for a
    // user's message.
    if (!item.link.empty()) {
        eng::ui::Button* watch = eng::ui::Button::create(
            "buttons/btn_green.png", "buttons/btn_green_selected.png", "buttons/btn_green.png");
        watch->setName("watchButton");
        watch->setAnchor(eng::Vec2(0, 0.5f));
        watch->setTouchEnabled(true);
        social::scaleToWidth(watch, 80);
        HHelper::addButtonCaption(watch, Lang::getString("watch"), kNameFont, 19, eng::Color3B(50, 50, 50),
                                  eng::Vec2(200, 100));
        watch->setPosition(20, line);
        // A copy for the callback, which must not depend on the message item still being there.
        const std::string link = item.link;
        watch->setTouchCallback([link](eng::ui::Widget*, TouchEventType type) {
            if (type != TouchEventType::Ended) return;
            // The link comes from the server's message: only a web page is
            // handed to the host, never another kind of address.
            if (isWebLink(link)) HostInterface::openUrl(link);
        });
        row->addChild(watch);
    } else if (item.type != "user") {
        // The gang icon is a picture file of its own, while the other one is a frame of the loaded
        // sheet, hence the two ways of creating it.
        eng::Sprite* icon = item.type == "clan" ? eng::Sprite::create("icons3/msg_clan.png")
                                                : eng::Sprite::createWithFrameName("message_info_icon.png");
        if (icon) {
            icon->setName("iconType");
            icon->setAnchor(eng::Vec2(0, 0.5f));
            social::scaleToWidth(icon, 80);
            icon->setPosition(15, line);
            row->addChild(icon);
        }
    } else {
        eng::Label* sender =
            pageLabel(item.sender, Lang::TEXT_FONT, 18, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(15, line));
        if (sender) {
            sender->setDimensions(eng::Size(120, 20));
            sender->setName("labelSender");
            row->addChild(sender);
        }
        // A transparent picture laid over the sender's name takes the touches and opens the
        // profile. It is added even when the name label could not be made.
        eng::ui::ImageView* area = eng::ui::ImageView::create("icons3/transparent.png");
        area->setName("senderArea");
        area->setAnchor(eng::Vec2(0, 0.5f));
        social::stretchTo(area, eng::Size(100, 30));
        area->setPosition(15, line);
        area->setTouchEnabled(true);
        const int senderId = item.senderId;
        area->setTouchCallback([senderId](eng::ui::Widget*, TouchEventType type) {
            if (type == TouchEventType::Ended) raiseProfile(senderId);
        });
        row->addChild(area);
    }
    if (TimestampLabel* time = TimestampLabel::create(item.timestamp, Lang::TEXT_FONT, 12, eng::Size(0, 0),
                                                      eng::TextHAlign::Center, eng::TextVAlign::Center)) {
        time->setColor(kBrown);
        time->setTextColor(eng::Color4B(kBrown.r, kBrown.g, kBrown.b, 255));
        time->setAnchor(eng::Vec2(0, 0));
        time->setPosition(680, line);
        row->addChild(time);
    }
    EventManager::Raise(EventManager::Passed5Seconds, nullptr);
    return row;
}

// Updates the items first and the visible row second, so the change is kept even when the page is
// closed. Both loops run to the end, so duplicates of an id all take the state. The state is
// stored unchecked here; duelStateKey gives "ejected" for one outside 1 to 7.
void LogsPage::applyDuelState(int duelId, int state) {
    if (VillageScene* home = shownHome())
        for (const auto& duel : home->duelLogItems)
            if (duel->id == duelId) {
                duel->state = state;
                // An answered invitation waits no longer.
                duel->pending = false;
            }
    eng::ui::ListView* list = sDuelList.get();
    // With the page or its duel list gone, the items above are all there is to update.
    if (!sWindow || !list) return;
    for (eng::ui::Widget* row : list->items())
        if (row && row->tag() == duelId)
            if (auto* label = dynamic_cast<eng::Label*>(row->childByName("labelState")))
                label->setString(Lang::getString(duelStateKey(state)));
}

void LogsPage::show(VillageScene* home, int tab) {
    if (!home || !home->sceneManager) return;
    SceneManager* world = home->sceneManager;
    HHelper::ClearAll();
    // Must be set before the duel rows are built: duelRow copies this handle into its tap
    // callback, and an empty one would make those taps do nothing.
    sHome = home;
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return;
    window->setTitle("");
    window->setSize(kWidth, kHeight);
    sWindow = window;

    // Indexed by the tab constants 0 to 3, so the order here and the constants belong together.
    eng::ui::ListView* lists[4] = {makeList(), makeList(), makeList(), makeList()};
    for (const auto& item : home->attackLogItems) {
        eng::ui::Widget* row = attackRow(*item);
        lists[kAttackTab]->pushBackItem(row);
        addWeaponIcons(row, item->weapons);
        addReplayButton(row, item->logId, item->replayAvailable);
    }
    for (const auto& item : home->defendLogItems) {
        eng::ui::Widget* row = defendRow(*item);
        lists[kDefendTab]->pushBackItem(row);
        addWeaponIcons(row, item->weapons);
        const int logId = item->logId;
        // The page may outlast the home, so the revenge callback checks for it at tap time. The
        // page is closed before the revenge starts.
        eng::WeakRef<VillageScene> weakHome(home);
        eng::ui::Button* revenge =
            rowButton(contentOf(row), "revenge", 80, eng::Vec2(430, 25), "revengeButton", [logId, weakHome] {
                closeWindow();
                if (VillageScene* scene = weakHome.get()) scene->startRevenge(logId);
            });
        revenge->setVisible(item->revengePossible);
        addReplayButton(row, item->logId, item->replayAvailable);
    }
    for (const auto& item : home->duelLogItems) lists[kDuelTab]->pushBackItem(duelRow(*item, world));
    sDuelList = lists[kDuelTab];
    // Listening starts after sDuelList is set, so an answer finds the list. A payload of another
    // type, or none, is ignored. canClose below ends the listening.
    EventManager::Listen(EventManager::newDuelItemChanged, [](IArg* payload) {
        if (const auto* change = dynamic_cast<Int2Arg*>(payload))
            applyDuelState(change->value1, change->value2);
    });
    for (const auto& item : home->messageLogItems) lists[kMessageTab]->pushBackItem(messageRow(*item));

    TabView* tabs = TabView::create(eng::Size(815, 80), eng::Size(815, 400), tab, 1.0f, 20.0f);
    tabs->SetMainTabImages();
    tabs->SetDistanceBetweentabs(3);
    tabs->setAnchor(eng::Vec2(0, 0));
    tabs->setPosition(0, 8);
    // The duel tab is hidden when duels are off, and the others widen to fill the bar: four
    // headers of 190 take 760 and three of 250 take 750, both within the 815 width even with the
    // gaps of 3.
    const float headerWidth = UserManager::hasDuel ? 190 : 250;
    const eng::Size header(headerWidth, 80 / 1.7f);
    const struct {
        int id;
        const char* title;
        // Points into the home and is read only during this call. The tab callback finds the flag
        // again through the weak handle.
        bool* flag;
    } tabsInOrder[] = {{kAttackTab, "attack_log", &home->newAttackLog},
                       {kDefendTab, "defend_log", &home->newDefendLog},
                       {kDuelTab, "duel_log", &home->newDuelLog},
                       {kMessageTab, "messages", &home->newMessageLog}};
    eng::WeakRef<VillageScene> weakHome(home);
    for (const auto& entry : tabsInOrder) {
        bool* flag = entry.flag;
        TabItem* item =
            TabItem::create(entry.id, Lang::getString(entry.title), header, TabView::kSelectedItemPicture,
                            TabView::kSelectedItemPicture, nullptr);
        item->setName(std::string("tab_") + entry.title);
        if (*flag) {
            eng::Sprite* badge = eng::Sprite::createWithFrameName("newItem.png");
            if (badge) {
                badge->setName("newBadge");
                badge->setAnchor(eng::Vec2(0.5f, 0.5f));
                badge->setPosition(680, 70);
                item->addChild(badge, 10);
                eng::WeakRef<eng::Sprite> weakBadge(badge);
                // The flag belongs to the home, which outlives this page
                // only when the page closes first: checked through the home.
                const int id = entry.id;
                item->SetCallBack([weakBadge, weakHome, id] {
                    if (eng::Sprite* shown = weakBadge.get()) shown->setVisible(false);
                    VillageScene* scene = weakHome.get();
                    if (!scene) return;
                    // In the order of the tab constants, because the tab's id is the index.
                    // Clearing the flag in the home keeps the badge from returning the next time
                    // the page is built.
                    bool* flags[4] = {&scene->newAttackLog, &scene->newDefendLog, &scene->newDuelLog,
                                      &scene->newMessageLog};
                    *flags[id] = false;
                });
            }
        }
        // Hidden and not left out, so the contents keep their places: listOf uses the tab id as an
        // index, and without the duel tab the messages would move from 3 to 2.
        if (entry.id == kDuelTab) item->setVisible(UserManager::hasDuel);
        tabs->addTab(item, lists[entry.id]);
        lists[entry.id]->setPosition(-5, -15);
    }
    tabs->ResetAllTabsExceptSelected(tab, -1);
    window->addItem(tabs);
    // Used as the closing hook as well as the question: it never refuses, but drops the listener
    // and the duel list first. applyDuelState can still be called afterwards and then changes only
    // the items.
    window->canClose = [] {
        EventManager::Clean(EventManager::newDuelItemChanged);
        sDuelList = nullptr;
        return true;
    };
}

// Finds the TabView among the window's direct content and takes the list at the tab's index.
// Returns null for a tab outside 0 to 3, for a closed page, or when the content holds no TabView.
eng::ui::ListView* LogsPage::listOf(int tab) {
    ModalLayer* window = sWindow.get();
    if (!window || tab < 0 || tab > kMessageTab) return nullptr;
    for (eng::Node* child : window->getContentArea()->children())
        if (auto* tabs = dynamic_cast<TabView*>(child))
            return dynamic_cast<eng::ui::ListView*>(tabs->GetContents()[static_cast<std::size_t>(tab)]);
    return nullptr;
}

void LogsPage::install() {
    // The slot lets the home open the page without depending on this class.
    PageServices::LogsPageShow = [](VillageScene* home, int tab) { show(home, tab); };
}

// Forgets the handles without closing an open window. It also empties ShowDuel, so taps on duel
// rows open nothing until that is filled again; the slot set by install stays as it is.
void LogsPage::reset() {
    sWindow = nullptr;
    sDuelList = nullptr;
    sHome = nullptr;
    ShowDuel = nullptr;
}
