/*
 * Fills the tabs behind the war info tab with lists built from server replies. A step sends a
 * request together with the current page number; its handler drops a stale reply, reads the rest
 * into plain structs, rebuilds the tab's list row by row, fades the spinner and starts the next
 * step. The handlers share no state of their own: they find the window, the tabs and the page
 * number in WarManager's statics. Rows are laid out in a fixed design space and scaled once to the
 * list's width, so positions in the row builders are design units. Taps on a row lead to an
 * invitation, a replay or a profile.
 */
#include "competitive/WarLogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/UserManager.h"
#include "competitive/PageWidgets.h"
#include "competitive/WarManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "core/TimestampLabel.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/TextMetrics.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "social/LogSheet.h"

namespace {

constexpr const char* kTag = "war";
constexpr const char* kNameFont = "fonts/BerlinBFixed.ttf";
constexpr const char* kResultFont = "fonts/BahianaFixed.ttf";
constexpr float kContentWidth = WarManager::kWidth - 20;
constexpr float kContentHeight = 430;
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
const eng::Color4B kTimeColour(38, 37, 38, 255);
const eng::Vec2 kCentre(0.5f, 0.5f);
constexpr const char* kListName = "list";
constexpr const char* kRowContent = "content";

using compete::addLabel;
using compete::addPicture;

// The page is still the one the request was sent for.
bool stillOpen(int sentFor) {
    // GetView raises the generation at each opening and the window's canClose clears tabView, so
    // this fails both after a close and after a reopening. The pointers alone would not do: a
    // reopened page has valid ones again, but they belong to other nodes.
    return WarManager::sModalLayer && WarManager::tabView && sentFor == WarManager::generation;
}

// Clan id 0 means no gang, so the admin flag counts only together with a gang.
bool isAdmin() {
    return UserManager::_clanId != 0 && UserManager::_isAdminOfClan;
}

// A reply that is no success or cannot be read ends the chain.
template <class Reader, class Out>
bool readOrFail(const rapidjson::Value* reply, Reader reader, Out& out, const char* what) {
    // This text stands for a null reply, where the reader is not called at all. When the reader
    // does run and refuses, it has the chance to put its own reason here before the warning is
    // logged.
    std::string why = "no reply";
    if (reply && reader(*reply, out, why)) return true;
    eng::Log::warn(kTag, std::string(what) + " could not be shown: " + why);
    EventManager::onConsistencyFailed();
    return false;
}

// This helper and the next two hand a null label on, so they can be nested around addLabel without
// a check at each level. The innermost call runs first: the label is made, then outlined, then
// boxed, then named.
eng::Label* outlined(eng::Label* label, eng::Color4B outline) {
    if (label) label->enableOutline(outline, 2);
    return label;
}

eng::Label* named(eng::Label* label, const char* name) {
    if (label) label->setName(name);
    return label;
}

// The box gives the alignment something to work in: a short title in a box 450 wide sits at the
// left or right edge of the box, not of its own text.
eng::Label* boxed(eng::Label* label, eng::Size box, eng::TextHAlign align) {
    if (!label) return nullptr;
    label->setDimensions(box);
    label->setHorizontalAlignment(align);
    return label;
}

// Width 0 tells addPicture to leave the size alone, so the scale set here is the one that counts.
// Use this for pictures placed by factor and addPicture directly for those placed by width.
eng::Sprite* frameAt(eng::Node* parent, const std::string& frame, float scale, eng::Vec2 at,
                     const char* name) {
    eng::Sprite* sprite = addPicture(parent, frame, kCentre, at, 0);
    if (!sprite) return nullptr;
    sprite->setScale(scale);
    sprite->setName(name);
    return sprite;
}

void addTime(eng::Node* row, std::int64_t time, eng::Vec2 at) {
    TimestampLabel* label = TimestampLabel::create(time, Lang::TEXT_FONT, 40, eng::Size(0, 0),
                                                   eng::TextHAlign::Center, eng::TextVAlign::Center);
    if (!label) return;
    label->setTextColor(kTimeColour);
    label->setAnchor(kCentre);
    label->setPosition(at);
    label->setName("_labelTime");
    row->addChild(label);
}

// The row's design space (1332 x 179) scaled to the list's width, at
// (10, 0) in a touchable layout as large as the scaled row.
eng::ui::Widget* rowOf(eng::Node* content) {
    // One factor serves both sizes. If the list were 666 wide the factor would be 0.5: the content
    // keeps its size of 1332 x 179 and is drawn at half, while the panel around it is made 666 x
    // 89.5. The list stacks rows by the panel's size, so leaving the factor out there would space
    // them as if unscaled.
    const float scale = kContentWidth / WarLogs::kRowDesignWidth;
    content->setName(kRowContent);
    content->setContentSize(eng::Size(WarLogs::kRowDesignWidth, WarLogs::kRowDesignHeight));
    content->setAnchor(eng::Vec2(0, 0));
    content->setScale(scale);
    content->setPosition(10, 0);
    eng::ui::Panel* row = eng::ui::Panel::create(
        eng::Size(WarLogs::kRowDesignWidth * scale, WarLogs::kRowDesignHeight * scale));
    row->setTouchEnabled(true);
    row->addChild(content);
    return row;
}

// Clears the tab and puts an empty list in it; none without the tab.
eng::ui::ListView* freshList(eng::Node* tab) {
    // Callers treat a null list as nothing to fill and still go on to the next step, so a tab that
    // cannot be built does not hold up the others.
    if (!tab) return nullptr;
    WarManager::clearTab(tab);
    eng::ui::ListView* list = eng::ui::ListView::create();
    if (!list) return nullptr;
    list->setName(kListName);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(eng::Size(kContentWidth, kContentHeight));
    list->setItemMargin(10);
    list->setAnchor(eng::Vec2(0, 0));
    list->setPosition(0, -10);
    // The list goes in far below the spinner's default order of 1000. clearTab has left the
    // spinner in place, and it stays in front until the handler fades it.
    tab->addChild(list, 10);
    return list;
}

void fadeSpinnerOf(eng::Node* tab) {
    if (tab) compete::fadeOutSpinner(tab->childByName(compete::kSpinnerName));
}

void raiseProfile(int userId) {
    EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(userId));
}

}  // namespace

// The number is a position in the tab view's contents, so it fits kReadyTab and its fellows only
// while GetView adds the tabs in that same order. A negative or too large number gives null
// instead of reading outside the vector.
eng::Node* WarLogs::tabContent(int tab) {
    if (!WarManager::tabView || tab < 0) return nullptr;
    const std::vector<eng::Node*> contents = WarManager::tabView->GetContents();
    return static_cast<std::size_t>(tab) < contents.size() ? contents[static_cast<std::size_t>(tab)]
                                                           : nullptr;
}

// The list is found by the name freshList gave it, and anything else under that name fails the
// cast and counts as no list. The pointers are borrowed from the list: do not keep them past the
// next rebuild of the tab, which takes the old list off.
std::vector<eng::ui::Widget*> WarLogs::rowsOf(int tab) {
    eng::Node* content = tabContent(tab);
    auto* list = content ? dynamic_cast<eng::ui::ListView*>(content->childByName(kListName)) : nullptr;
    std::vector<eng::ui::Widget*> rows;
    if (list)
        for (eng::ui::Widget* item : list->items()) rows.push_back(item);
    return rows;
}

// With home gang 10 on 3 stars and enemy gang 20 on 5, player gang 20 swaps the counts to 5
// against 3 and gets green, while gang 10 keeps 3 against 5 and gets red. A draw is green. A gang
// that is neither side is judged as if it were the home gang.
bool WarLogs::warLogGreen(const compete::WarLogEntry& war, int playerGang) {
    int mine = war.homeStars;
    int theirs = war.enemyStars;
    if (playerGang != war.homeId && playerGang == war.enemyId) std::swap(mine, theirs);
    return theirs <= mine;
}

// The stars belong to whoever attacked. One star on the gang's own attack is a win, while the same
// star on a defence means the defence was lost.
bool WarLogs::attackWon(const compete::WarAttack& attack) {
    return attack.isAttack ? attack.stars >= 1 : attack.stars == 0;
}

// ---- Ready gangs -------------------------------------------------------------

void WarLogs::readyGangsStep(SceneManager* scene, bool running, int warId) {
    // Others than admins go straight to the war log without asking for the ready gangs, whose tab
    // WarManager hides from them. The chain goes on either way.
    if (!isAdmin()) {
        warLogStep(running, warId);
        return;
    }
    // The number is copied now and travels with the request. Reading the static inside the
    // callback would compare it with itself, and a late reply would pass for a current one.
    const int opening = WarManager::generation;
    Comm::get(kReadyGangsRequest, [scene, opening, running, warId](rapidjson::Document* reply) {
        onReadyGangs(scene, opening, running, warId, reply);
    });
}

// The order matters: the page check comes before any tab is touched, and the next request goes out
// only after this list is filled. A failed read returns before warLogStep, which ends the chain
// here.
void WarLogs::onReadyGangs(SceneManager* scene, int sentFor, bool running, int warId,
                           const rapidjson::Value* reply) {
    if (!stillOpen(sentFor)) return;
    std::vector<compete::ReadyGang> gangs;
    if (!readOrFail(reply, compete::readReadyGangs, gangs, "the ready gangs")) return;
    eng::Node* tab = tabContent(kReadyTab);
    if (eng::ui::ListView* list = freshList(tab))
        for (const compete::ReadyGang& gang : gangs)
            if (eng::ui::Widget* row = readyRow(scene, gang)) list->pushBackItem(row);
    fadeSpinnerOf(tab);
    warLogStep(running, warId);
}

// Builds one row whose whole background is the button. Some node names differ from what they show:
// "_labelLevel" holds the member count and "_labelGainedRespect" the gang's title.
eng::ui::Widget* WarLogs::readyRow(SceneManager* scene, const compete::ReadyGang& gang) {
    loadLogSheets();
    eng::Node* content = eng::Node::create();
    if (!content) return nullptr;
    eng::ui::ImageView* back =
        eng::ui::ImageView::create("System_Message.png", eng::ui::PictureSource::Frame);
    if (back) {
        back->setName("_imgBackground");
        back->setAnchor(eng::Vec2(0, 0));
        const eng::Size own = back->contentSize();
        // The two axes are scaled apart to stretch the picture to 1295 x 176, so a picture of 100
        // x 88 gets factors 12.95 and 2. A picture without size would divide by zero and keeps its
        // scale instead.
        if (own.width > 0 && own.height > 0) back->setScale(1295 / own.width, 176 / own.height);
        back->setTouchEnabled(true);
        // The id is copied because the gang lives in a vector local to onReadyGangs, which is gone
        // by the time the row is tapped.
        const int id = gang.id;
        back->setTouchCallback([scene, id](eng::ui::Widget*, eng::ui::TouchEventType type) {
            // A touch reports several phases; acting on the last one alone asks once per tap.
            if (type == eng::ui::TouchEventType::Ended) invite(scene, id);
        });
        content->addChild(back);
    }
    if (eng::Sprite* icon = addPicture(content, "icons3/msg_clan.png", kCentre, eng::Vec2(500, 100), 90))
        icon->setName("_imgStar01");
    named(outlined(addLabel(content, std::to_string(gang.memberCount), Lang::TEXT_FONT, 35, kBlack, kCentre,
                            eng::Vec2(590, 100)),
                   kBlack),
          "_labelLevel");
    if (eng::Sprite* icon = addPicture(content, "respect_icon.png", kCentre, eng::Vec2(810, 100), 80))
        icon->setName("_imgStar02");
    named(outlined(addLabel(content, std::to_string(gang.respect), Lang::TEXT_FONT, 35, kBlack,
                            eng::Vec2(0, 0.5f), eng::Vec2(890, 100)),
                   kWhite),
          "_labelRespect");
    named(boxed(outlined(addLabel(content, eng::toValidUtf8(gang.title), Lang::TEXT_FONT, 35, kBlack,
                                  eng::Vec2(0, 0.5f), eng::Vec2(10, 100)),
                         kWhite),
                eng::Size(450, 60), eng::TextHAlign::Left),
          "_labelGainedRespect");
    return rowOf(content);
}

void WarLogs::invite(SceneManager* scene, int gangId) {
    if (!scene) return;
    ConfirmBox::create(
        scene, Lang::getString("are_you_sure"), Lang::getString("sure_inviting_gang_to_war"),
        [scene, gangId] {
            // The page number is taken when the admin confirms, not when the box opens, so the
            // reply is tied to the page that is open at that moment.
            const int opening = WarManager::generation;
            Comm::get(kCreateWarRequest + std::to_string(gangId),
                      [scene, opening](rapidjson::Document* reply) { onCreateWar(scene, opening, reply); });
        },
        false);
}

// Two kinds of failure are kept apart. An unreadable reply is a consistency failure, whereas a
// readable refusal only shows a message and leaves the page as it is.
void WarLogs::onCreateWar(SceneManager* scene, int sentFor, const rapidjson::Value* reply) {
    if (!stillOpen(sentFor)) return;
    bool done = false;
    if (!readOrFail(reply, compete::readDone, done, "the war invitation")) return;
    if (!done) {
        EventManager::showError(Lang::getString("war_request_failed"));
        return;
    }
    EventManager::showError(Lang::getString("war_request_successful"));
    // stillOpen has just shown that the window exists. It is closed first and then built afresh;
    // GetView raises the generation, so replies still on their way to the old page are dropped.
    WarManager::sModalLayer->close();
    // The new war, from "getCurrentWar" again.
    WarManager::GetView(scene);
}

// ---- War log -----------------------------------------------------------------

void WarLogs::warLogStep(bool running, int warId) {
    const int opening = WarManager::generation;
    // The parameter named "war_id" carries the gang's id.
    Comm::get(
        kWarsLogRequest + std::to_string(UserManager::_clanId),
        [opening, running, warId](rapidjson::Document* reply) { onWarsLog(opening, running, warId, reply); });
}

// Here the chain may end: the attack log is asked for only while a war runs, using the war id
// handed through from the first reply.
void WarLogs::onWarsLog(int sentFor, bool running, int warId, const rapidjson::Value* reply) {
    if (!stillOpen(sentFor)) return;
    std::vector<compete::WarLogEntry> wars;
    if (!readOrFail(reply, compete::readWarLogs, wars, "the war log")) return;
    eng::Node* tab = tabContent(kWarLogTab);
    if (eng::ui::ListView* list = freshList(tab))
        for (const compete::WarLogEntry& war : wars)
            if (eng::ui::Widget* row = warRow(war)) list->pushBackItem(row);
    // The loaded time labels show their text at once.
    EventManager::Raise(EventManager::Passed5Seconds, nullptr);
    fadeSpinnerOf(tab);
    if (running) attackLogStep(warId);
}

// The colour is decided once and used for both the background tint and the row's name, so the two
// cannot disagree.
eng::ui::Widget* WarLogs::warRow(const compete::WarLogEntry& war) {
    loadLogSheets();
    eng::Node* content = eng::Node::create();
    if (!content) return nullptr;
    const bool green = warLogGreen(war, UserManager::_clanId);
    if (eng::Sprite* back = addPicture(content, "System_Message.png", eng::Vec2(0, 0), eng::Vec2(0, 0), 0)) {
        back->setName("_imgBackground");
        const eng::Size own = back->contentSize();
        if (own.width > 0 && own.height > 0) back->setScale(1295 / own.width, 176 / own.height);
        back->setColor(green ? eng::Color3B(140, 255, 170) : eng::Color3B(255, 140, 170));
    }
    // The anchor fixes the outer edge and the box reaches inwards: the home title covers 20 to 320
    // and the enemy title 960 to 1260. The alignment has to match the anchor, or a short title
    // would drift towards the middle.
    const auto gangName = [&](const std::string& title, float anchorX, float x, eng::TextHAlign align) {
        named(boxed(outlined(addLabel(content, eng::toValidUtf8(title), Lang::TEXT_FONT, 35, kBlack,
                                      eng::Vec2(anchorX, 0.5f), eng::Vec2(x, 100)),
                             kWhite),
                    eng::Size(300, 60), align),
              "_labelGainedRespect");
    };
    // The counts grow away from the star pictures: the home count ends at 410, left of the star at
    // 490, and the enemy count starts at 890, right of the star at 810. More digits therefore
    // never run into a star.
    const auto stars = [&](int count, float anchorX, float x) {
        named(outlined(addLabel(content, std::to_string(count), Lang::TEXT_FONT, 35, kBlack,
                                eng::Vec2(anchorX, 0.5f), eng::Vec2(x, 100)),
                       kWhite),
              "_labelRespect");
    };
    gangName(war.homeTitle, 0, 20, eng::TextHAlign::Left);
    stars(war.homeStars, 1, 410);
    frameAt(content, "Star_full.png", 0.3f, eng::Vec2(490, 100), "_imgStar01");
    addTime(content, war.timestamp, eng::Vec2(650, 100));
    frameAt(content, "Star_full.png", 0.3f, eng::Vec2(810, 100), "_imgStar02");
    stars(war.enemyStars, 0, 890);
    gangName(war.enemyTitle, 1, 1260, eng::TextHAlign::Right);
    eng::ui::Widget* row = rowOf(content);
    row->setName(green ? "green" : "red");
    return row;
}

// ---- Attack log --------------------------------------------------------------

void WarLogs::attackLogStep(int warId) {
    const int opening = WarManager::generation;
    Comm::get(kAttacksLogRequest + std::to_string(warId),
              [opening](rapidjson::Document* reply) { onAttacksLog(opening, reply); });
}

// The last step of the chain; it starts no further request.
void WarLogs::onAttacksLog(int sentFor, const rapidjson::Value* reply) {
    if (!stillOpen(sentFor)) return;
    std::vector<compete::WarAttack> attacks;
    if (!readOrFail(reply, compete::readWarAttacks, attacks, "the attack log")) return;
    eng::Node* tab = tabContent(kAttackLogTab);
    if (eng::ui::ListView* list = freshList(tab))
        for (const compete::WarAttack& attack : attacks)
            if (eng::ui::Widget* row = attackRow(attack)) list->pushBackItem(row);
    // Raised after the rows are in the list, as in onWarsLog, because it is meant for the time
    // labels just made.
    EventManager::Raise(EventManager::Passed5Seconds, nullptr);
    fadeSpinnerOf(tab);
}

eng::ui::Widget* WarLogs::attackRow(const compete::WarAttack& attack) {
    loadLogSheets();
    eng::Node* content = eng::Node::create();
    if (!content) return nullptr;
    if (eng::Sprite* back = addPicture(content, "Back.png", eng::Vec2(0, 0), eng::Vec2(0, 0), 0)) {
        back->setName("_imgBackground");
        back->setScale(1.56f, 1.6f);
        // The gang's own attacks are tinted blue; defences keep the picture's colours.
        if (attack.isAttack) back->setColor(eng::Color3B(80, 180, 255));
    }
    const bool won = attackWon(attack);
    frameAt(content, won ? "YouWin_Splatter.png" : "YouLost_Splatter.png", 0.45f, eng::Vec2(987, 76),
            "_imgWinLost");
    const float starX[3] = {1134, 1182, 1231};
    const char* starNames[3] = {"_imgStar01", "_imgStar02", "_imgStar03"};
    // The first slots up to the star count are full: 2 stars give full, full, empty. A count above
    // 3 still fills just the three slots.
    for (int i = 0; i < 3; ++i)
        frameAt(content, attack.stars > i ? "Star_full.png" : "Star_empty.png", 0.3f, eng::Vec2(starX[i], 50),
                starNames[i]);
    frameAt(content, "respect_icon.png", 0.3f, eng::Vec2(821, 105), "_imgRespect01");
    frameAt(content, "respect_icon.png", 0.3f, eng::Vec2(1227, 103), "_imgRespect02");

    eng::ui::Button* replay = eng::ui::Button::create(
        "Button_Replay.png", "Button_Revenge.png", "Button_Share_Replay.png", eng::ui::PictureSource::Frame);
    if (replay) {
        replay->setName("replayButton");
        replay->setAnchor(eng::Vec2(0, 0.5f));
        compete::scaleToWidth(replay, 180);
        replay->setPosition(350, 60);
        // The label is a child of the button, so its position and font size are in the button's
        // unscaled units and shrink along with it.
        outlined(addLabel(replay, Lang::getString("replay"), Lang::TEXT_FONT, 70, kBlack, kCentre,
                          eng::Vec2(200, 80)),
                 kBlack);
        // The button is made for each attack and only hidden without a replay, so a lookup by its
        // name works in either case.
        replay->setVisible(attack.hasReplay);
        const int logId = attack.logId;
        replay->setTouchCallback([logId](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            // The window stays, hidden, for the next opening.
            if (WarManager::sModalLayer) WarManager::sModalLayer->close();
            EventManager::Raise(EventManager::WatchWarReplay, new Int1Arg(logId));
        });
        content->addChild(replay);
    }
    // The outer lambda may capture by reference because it is called right here. The tap callback
    // inside runs long after the attack is gone and so carries its own copy of the user id.
    const auto name = [&](const std::string& text, int userId, float x, const char* nodeName) {
        eng::Menu* menu = HHelper::createTouchableLabelMenu(
            eng::toValidUtf8(text), kNameFont, 40, eng::Size(0, 0), eng::TextHAlign::Center,
            eng::TextVAlign::Center, eng::Color3B(255, 255, 255), [userId] { raiseProfile(userId); });
        if (!menu) return;
        menu->setAnchor(eng::Vec2(0, 1));
        menu->setPosition(x, 115);
        menu->setName(nodeName);
        content->addChild(menu);
    };
    name(attack.attacker, attack.attackerId, 80, "attacker");
    name(attack.defender, attack.defenderId, 1000, "defender");
    addTime(content, attack.timestamp, eng::Vec2(744, 152));
    // Each respect number stands left of its icon: the attacker's at 765 by the icon at 821, the
    // defender's below at 1170 by the one at 1227.
    named(outlined(addLabel(content, std::to_string(attack.attackerRespect), Lang::TEXT_FONT, 40, kWhite,
                            kCentre, eng::Vec2(765, 110)),
                   kBlack),
          "_labelRespect");
    named(outlined(addLabel(content, Lang::getString(won ? "you_win" : "you_lose"), kResultFont, 35,
                            eng::Color4B(46, 44, 44, 255), kCentre, eng::Vec2(992, 80)),
                   kWhite),
          "_labelWinLost");
    named(outlined(addLabel(content, std::to_string(attack.defenderRespect), Lang::TEXT_FONT, 40, kWhite,
                            kCentre, eng::Vec2(1170, 110)),
                   kBlack),
          "_labelGainedRespect");
    return rowOf(content);
}
