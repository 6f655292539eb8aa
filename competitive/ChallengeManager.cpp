/*
 * Shows the challenges and what hangs on them, one window per step. GetView opens the list and
 * requests it, onList turns the reply into cards, and a card's press leads through openChallenge
 * to onChallenge, whose buttons call attack, openRanking or openAttackLogs. The static pointers to
 * windows and spinners are the shared state: a null window pointer means that window is not open,
 * and the reply handlers check theirs before touching a node. They must therefore be cleared
 * whenever a window goes, by its canClose or by reset() before a scene change.
 */
#include "competitive/ChallengeManager.h"

#include "base/Job.h"
#include "competitive/GemSheet.h"
#include "competitive/PageWidgets.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TimestampLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kTag = "challenges";
constexpr const char* kBadabom = "fonts/BadabomBBFixed.ttf";
constexpr const char* kBerlin = "fonts/BerlinRFixed.ttf";
const eng::Size kWindow(900, 500);
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);

using compete::addLabel;
using compete::addPicture;

// In the window's own coordinates, as its children are placed: a window of 900 x 500 gives (450,
// 250).
eng::Vec2 centreOf(ModalLayer* window) {
    const eng::Size size = window->contentSize();
    return eng::Vec2(size.width / 2, size.height / 2);
}

// A failed reply: the spinner stops and the player is told.
void failed(eng::Node* spinner, const std::string& what, const std::string& why) {
    // The precise reason goes to the log alone; the player gets one general message whatever went
    // wrong. The window stays open without content, and closing it and opening it again repeats
    // the request.
    eng::Log::warn(kTag, what + " could not be shown: " + why);
    compete::fadeOutSpinner(spinner);
    EventManager::showError(Lang::getString("request_failed"));
}

eng::ui::Button* button(const std::string& picture, const std::string& pressed, const std::string& title,
                        float fontSize, eng::Vec2 at, std::function<void()> onRelease) {
    eng::ui::Button* b = eng::ui::Button::create(picture, pressed);
    // Null when the button could not be made; the callers test for it and leave that button out of
    // the window.
    if (!b) return nullptr;
    b->setTitleText(title);
    b->setTitleFontName(kBadabom);
    b->setTitleFontSize(fontSize);
    b->setTitleColor(eng::Color3B(0, 0, 0));
    b->setPosition(at);
    // The action is moved into the callback, so it lives as long as the button does. What it
    // captures must stay valid that long, which is why the callers pass ids and numbers by value.
    b->setTouchCallback([onRelease = std::move(onRelease)](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended) onRelease();
    });
    return b;
}

eng::ui::Text* windowText(eng::Node* parent, const std::string& text, eng::Size area, eng::Vec2 at) {
    eng::ui::Text* label = eng::ui::Text::create(text, Lang::TEXT_FONT, 16);
    if (!label) return nullptr;
    // The fixed area is what the alignment works in: right-to-left languages set their text
    // against the area's right edge, others against its left. A caller that wants it centred
    // changes the alignment afterwards.
    label->setTextAreaSize(area);
    label->setTextColor(kBlack);
    label->setHorizontalAlignment(Lang::IsLangRTL() ? eng::TextHAlign::Right : eng::TextHAlign::Left);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

std::string withValue(const char* key, const std::string& value) {
    // The language string carries the mark %XXX% where the value belongs, so each translation can
    // put the number where its grammar wants it. "Rank: %XXX%" with the value 7 becomes "Rank: 7".
    return HHelper::ReplaceStringPieceBy(Lang::getString(key), "%XXX%", value);
}

}  // namespace

// Stars on a card in the list, from the destruction in percent. Three need exactly 100, two need
// 75 and a single point earns the first: 99 gives two, 30 gives one, 0 gives none.
int ChallengeManager::cardStars(int d) {
    if (d == 100) return 3;
    if (d >= 75) return 2;
    if (d >= 1) return 1;
    return 0;
}

// Stars in the challenge window. The first star needs 50 here, where cardStars gives it from 1, so
// a destruction of 30 lights one star on the card and none in the window; from 50 to 100 the two
// agree.
int ChallengeManager::windowStars(int d) {
    if (d >= 100) return 3;
    if (d >= 75) return 2;
    if (d >= 50) return 1;
    return 0;
}

// Forgets the windows and their nodes without closing or freeing anything. It runs before a scene
// change, so that replies arriving later find null pointers and stop at their first check. A new
// static pointer to a node has to be added here as well.
void ChallengeManager::reset() {
    sModalLayer = nullptr;
    sScrollView = nullptr;
    sLoadingIcon1 = nullptr;
    sModalLayerInfo = nullptr;
    sLoadingIcon2 = nullptr;
    sModalLayerRanking = nullptr;
    sLoadingIcon3 = nullptr;
    sModalLayerAttackLogs = nullptr;
    sLoadingIcon4 = nullptr;
    sAttackButton = nullptr;
}

// ---- The challenges window ------------------------------------------------------------

void ChallengeManager::GetView(SceneManager* scene, eng::Size size) {
    if (!scene) return;
    // The attack log's gained stars live in the gem sheet.
    loadGemSheet();
    // The list window is built once per scene and then hidden and shown again. The old cards are
    // removed at once, so the player does not see or press outdated ones while the new list is on
    // its way.
    if (sModalLayer) {
        if (sScrollView) sScrollView->removeAllChildren();
        sModalLayer->show();
    } else {
        sModalLayer = scene->createModalLayer(false);
        if (!sModalLayer) return;
        sModalLayer->setTitle(Lang::getString("challenges"));
        sModalLayer->setSize(static_cast<int>(kWindow.width), static_cast<int>(kWindow.height));
        // Returning false keeps the window from being closed; it is hidden instead, and
        // sModalLayer and sScrollView stay valid for the next GetView. The other windows return
        // true and clear their pointers.
        sModalLayer->canClose = [] {
            if (sModalLayer) sModalLayer->hide();
            return false;
        };
        eng::ui::Widget* guide = eng::ui::Widget::create();
        guide->setName("guide");
        guide->setContentSize(eng::Size(200, 200));
        guide->setTouchEnabled(true);
        guide->setPosition(22, 395);
        if (eng::Sprite* picture =
                addPicture(guide, "icons3/guid.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(105, 90), 0)) {
            picture->setScale(0.5f);
            if (eng::Label* label = addLabel(picture, Lang::getString("guid"), kBadabom, 50, kWhite,
                                             eng::Vec2(0.5f, 0.5f), eng::Vec2(270, 180)))
                label->setRotation(-50);
        }
        guide->setTouchCallback([scene](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::Ended) openGuide(scene);
        });
        sModalLayer->addItem(guide);
        sScrollView = eng::ui::ScrollView::create();
        sScrollView->setName("cards");
        sScrollView->setAnchor(eng::Vec2(0, 0));
        sScrollView->setPosition(15, 0);
        sScrollView->setContentSize(eng::Size(kWindow.width - 30, kWindow.height - 100));
        sScrollView->setDirection(eng::ui::ScrollDirection::Horizontal);
        sScrollView->setBounceEnabled(true);
        sScrollView->setClippingEnabled(true);
        sModalLayer->addItem(sScrollView);
        // Registered together with the window, since from then on there are pointers that must not
        // outlive the scene.
        EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) { reset(); });
    }
    HHelper::_map_text_to_label.clear();
    // The spinner is kept with the window and was faded out after the last reply. Its actions are
    // stopped first, because a fade still running would work against the opacity set next and a
    // second rotation would add to the first.
    if (sLoadingIcon1) {
        sLoadingIcon1->stopAllActions();
        sLoadingIcon1->setOpacity(255);
        sLoadingIcon1->runAction(
            eng::RepeatForever::create(eng::RotateBy::create(compete::kSpinnerTurnSeconds, 360)));
    } else {
        sLoadingIcon1 = compete::addSpinner(sModalLayer, centreOf(sModalLayer));
    }
    // The size is not used for this window, which has the fixed kWindow. It is handed on through
    // onList, card, openChallenge and onChallenge until openRanking takes it as the size of the
    // ranking window.
    Comm::get(kListRequest, [scene, size](rapidjson::Document* reply) { onList(scene, size, reply); });
}

void ChallengeManager::onList(SceneManager* scene, eng::Size size, const rapidjson::Value* reply) {
    // The reply can arrive after a scene change has cleared the pointers; then there is nothing
    // left to fill.
    if (!sModalLayer || !sScrollView) return;
    // This test has to answer false for a null reply, because the code below dereferences it. An
    // unsuccessful reply counts as a consistency failure, whereas a successful one that cannot be
    // read is just reported by failed() and the player stays in the home.
    if (!compete::succeeded(reply)) {
        // The home leaves for the error scene; the spinner stops meanwhile.
        compete::fadeOutSpinner(sLoadingIcon1);
        EventManager::onConsistencyFailed();
        return;
    }
    std::vector<compete::ChallengeInfo> challenges;
    std::string why;
    if (!compete::readChallenges(*reply, challenges, why)) {
        failed(sLoadingIcon1, "the challenges", why);
        return;
    }
    sScrollView->removeAllChildren();
    float height = 0;
    for (std::size_t i = 0; i < challenges.size(); ++i) {
        eng::ui::Widget* c = card(scene, size, challenges[i]);
        if (!c) continue;
        c->setName("card" + std::to_string(challenges[i].id));
        // The place follows from the index in the list, not from the number of cards made, so a
        // card that could not be created leaves its slot empty. The inner width below is counted
        // in the same way, and the last card can still be scrolled to.
        c->setPosition(static_cast<float>(i) * kCardWidth, 0);
        height = std::max(height, c->contentSize().height);
        sScrollView->addChild(c);
    }
    sScrollView->setInnerContainerSize(eng::Size(static_cast<float>(challenges.size()) * kCardWidth, height));
    compete::fadeOutSpinner(sLoadingIcon1);
    // Made transparent before the fade starts, so the new cards do not flash up at full strength
    // first.
    sScrollView->setOpacity(0);
    sScrollView->runAction(eng::FadeIn::create(compete::kFadeSeconds));
}

eng::ui::Widget* ChallengeManager::card(SceneManager* scene, eng::Size size,
                                        const compete::ChallengeInfo& info) {
    eng::ui::Widget* widget = eng::ui::Widget::create();
    // The state picks the pictures in two steps. 0 or less has the active background and gun; 1,
    // finished, has the locked background but still the active gun; 2, classified, has both
    // locked. States 1 and 2 also get a bar with their label further down.
    eng::ui::ImageView* back = eng::ui::ImageView::create(info.state <= 0 ? "icons3/active_mission_back.png"
                                                                          : "icons3/lock_mission_back.png");
    if (!widget || !back) return widget;
    back->setName("back");
    back->setAnchor(eng::Vec2(0, 0));
    compete::scaleToWidth(back, kCardWidth);
    widget->addChild(back);
    const float scale = back->scaleX();
    // contentSize() of the background leaves its scale out, so the shown size is worked out here.
    // The card's height is 0.88 of the picture's: at a scale of 0.5, a picture 600 high gives a
    // card of 264.
    widget->setContentSize(
        eng::Size(back->contentSize().width * scale, back->contentSize().height * scale * 0.88f));
    const std::string pic = std::to_string(info.pic);
    // Positions from here on are in the background picture's own unscaled units, because these
    // nodes are its children and shrink with it.
    addPicture(back, (info.state <= 1 ? "icons3/active_gun" : "icons3/lock_gun") + pic + ".png",
               eng::Vec2(0.5f, 0.5f), eng::Vec2(220, 500), 0);
    const int stars = cardStars(info.destruction);
    const float starX[] = {180, 220, 260};
    for (int k = 0; k < 3; ++k)
        if (eng::Sprite* star =
                addPicture(back, stars > k ? "icons3/star_green_on.png" : "icons3/star_green_off.png",
                           eng::Vec2(0.5f, 0.5f), eng::Vec2(starX[k], 320), 0))
            star->setName(stars > k ? "starOn" : "starOff");
    if (info.state == 1 || info.state == 2) {
        addPicture(back, "icons3/lock_label_bar.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(222, 420), 0);
        addPicture(back, info.state == 1 ? "icons3/finished.png" : "icons3/classified.png",
                   eng::Vec2(0.5f, 0.5f), eng::Vec2(220, 420), 0);
    }
    addLabel(back, info.title, kBadabom, 40, kWhite, eng::Vec2(0.5f, 0.5f), eng::Vec2(220, 280));
    addLabel(back, Job::createLabel(info.remainingTime), kBadabom, 25, kWhite, eng::Vec2(0.5f, 0.5f),
             eng::Vec2(220, 212));
    addLabel(back, info.reward1, kBadabom, 36, kBlack, eng::Vec2(0.5f, 0.5f), eng::Vec2(180, 130));
    if (!info.rewardTop.empty())
        addPicture(back, "icons3/cash_present_" + Lang::langKey + ".png", eng::Vec2(0.5f, 0.5f),
                   eng::Vec2(back->contentSize().width / 2, back->contentSize().height * 0.9f), 0);
    widget->setTouchEnabled(true);
    // Copied out of info, which refers to an element of onList's local vector and is gone by the
    // time the card is pressed.
    const int id = info.id;
    const int state = info.state;
    widget->setTouchCallback([scene, size, id, state](eng::ui::Widget*, eng::ui::TouchEventType type) {
        // A finished challenge (1) can still be opened, so its result, ranking and log can be
        // looked at; attack() turns the player away there. A classified one (2) does not open.
        if (type == eng::ui::TouchEventType::Ended && state < 2) openChallenge(scene, size, id);
    });
    return widget;
}

// ---- The challenge window -------------------------------------------------------------

void ChallengeManager::openChallenge(SceneManager* scene, eng::Size size, int id) {
    // An open challenge window blocks a second one, so two quick presses on a card make one window
    // and one request.
    if (!scene || !sModalLayer || sModalLayerInfo) return;
    sModalLayerInfo = scene->createModalLayer(false);
    if (!sModalLayerInfo) return;
    sModalLayerInfo->setSize(static_cast<int>(kWindow.width), static_cast<int>(kWindow.height));
    // The three pointers lead into this window and are cleared as it closes. Were sModalLayerInfo
    // left set, the check at the top would refuse every later card and a late reply would work on
    // a destroyed window.
    sModalLayerInfo->canClose = [] {
        sModalLayerInfo = nullptr;
        sLoadingIcon2 = nullptr;
        sAttackButton = nullptr;
        return true;
    };
    // An empty, invisible node that onChallenge finds by its name and fills. The cascade passes
    // its opacity on to its children; without it they would show at full strength at once and the
    // fade at the end would have no effect on them.
    eng::Node* content = eng::Node::create();
    content->setName("content");
    content->setCascadeOpacity(true);
    content->setOpacity(0);
    sModalLayerInfo->addItem(content);
    // Measured on the list window, which is set to the same kWindow size as this one.
    sLoadingIcon2 = compete::addSpinner(sModalLayerInfo, centreOf(sModalLayer));
    Comm::get(kChallengeRequest + std::to_string(id),
              [scene, size](rapidjson::Document* reply) { onChallenge(scene, size, reply); });
}

void ChallengeManager::onChallenge(SceneManager* scene, eng::Size size, const rapidjson::Value* reply) {
    if (!sModalLayer || !sModalLayerInfo) return;
    compete::ChallengeDetail detail;
    std::string why;
    // Readable content is all that counts here: a missing or unreadable reply goes to failed(),
    // and the home is left alone. The null check comes first because readChallenge takes a
    // reference.
    if (!reply || !compete::readChallenge(*reply, detail, why)) {
        failed(sLoadingIcon2, "the challenge", reply ? why : "no reply");
        return;
    }
    eng::Node* content = sModalLayerInfo->findDescendant("content");
    if (!content) return;
    sModalLayerInfo->setTitle(detail.info.title);
    const compete::ChallengeInfo& info = detail.info;
    if (eng::Sprite* teacher =
            addPicture(content, "icons3/teacher.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(230, 240), 0))
        teacher->setScale(0.9f);
    const char* boxes[] = {"icons3/challengeGrayBox.png", "icons3/challengeGreenBox.png",
                           "icons3/challengeBlueBox00.png"};
    const float boxY[] = {337, 240, 150};
    for (int i = 0; i < 3; ++i)
        if (eng::Sprite* box =
                addPicture(content, boxes[i], eng::Vec2(0.5f, 0.5f), eng::Vec2(525, boxY[i]), 0)) {
            box->setScaleX(0.65f);
            box->setScaleY(0.72f);
        }
    if (eng::Sprite* box = addPicture(content, "icons3/challengeYellowBox.png", eng::Vec2(0, 0.5f),
                                      eng::Vec2(637, 248), 0)) {
        box->setScaleX(0.7f);
        box->setScaleY(0.8f);
    }
    // Lets a text that could not be made pass through unnamed, so that the calls below need no
    // check each.
    const auto named = [](eng::Node* node, const char* name) {
        if (node) node->setName(name);
    };
    named(windowText(content, withValue("your_rank", std::to_string(detail.rank)), eng::Size(180, 30),
                     eng::Vec2(525, 350)),
          "rank");
    named(windowText(content, withValue("your_attacks", std::to_string(detail.yourAttacks)),
                     eng::Size(180, 30), eng::Vec2(525, 320)),
          "attacks");
    named(windowText(content, withValue("your_success_attacks", std::to_string(detail.successAttacks)),
                     eng::Size(180, 30), eng::Vec2(525, 292)),
          "successAttacks");
    named(windowText(content, withValue("x_percent", std::to_string(info.destruction)), eng::Size(60, 30),
                     eng::Vec2(555, 250)),
          "destruction");
    // The window's own thresholds: 75 percent lights two stars and 49 lights none.
    const int stars = windowStars(info.destruction);
    const float starX[] = {450, 470, 490};
    for (int k = 0; k < 3; ++k)
        if (eng::Sprite* star =
                addPicture(content, stars > k ? "icons3/star_green_on.png" : "icons3/star_green_off.png",
                           eng::Vec2(0.5f, 0.5f), eng::Vec2(starX[k], 265), 0)) {
            star->setScale(0.5f);
            star->setName(stars > k ? "starOn" : "starOff");
        }
    if (eng::Sprite* oil =
            addPicture(content, "icons3/oil_icon2.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(450, 235), 0))
        oil->setScale(1.1f);
    named(windowText(content, withValue("your_reward", detail.yourReward), eng::Size(140, 30),
                     eng::Vec2(540, 220)),
          "yourReward");
    windowText(content, Lang::getString("winners_reward"), eng::Size(170, 30), eng::Vec2(740, 352));
    const std::string* rewards[] = {&info.reward1, &info.reward2, &info.reward3};
    const char* keys[] = {"reward1", "reward2", "reward3"};
    for (int i = 0; i < 3; ++i) {
        // The rows are 50 apart, going down: the texts at y 322, 272 and 222, and the gem beside
        // each 10 higher, at 332, 282 and 232.
        windowText(content, withValue(keys[i], *rewards[i]), eng::Size(140, 30),
                   eng::Vec2(753, 322 - 50.0f * i));
        addPicture(content, "icons3/gem.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(665, 332 - 50.0f * i), 0);
    }
    // Anchored at the middle of its top edge, so the text hangs down from y 200, below the third
    // reward.
    if (eng::ui::Text* top = windowText(content, info.rewardTop, eng::Size(135, 60), eng::Vec2(720, 200)))
        top->setAnchor(eng::Vec2(0.5f, 1));
    if (eng::Sprite* gift =
            addPicture(content, "icons3/gift.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(810, 175), 0))
        gift->setScale(0.6f);
    if (eng::ui::Text* left =
            windowText(content, Lang::getString("remaining_time"), eng::Size(150, 30), eng::Vec2(520, 155)))
        left->setHorizontalAlignment(eng::TextHAlign::Center);
    addLabel(content, Job::createLabel(info.remainingTime), kBadabom, 16, kBlack, eng::Vec2(0.5f, 0.5f),
             eng::Vec2(525, 120));

    // Copies for the button callbacks, since detail ends with this function while the buttons
    // stay.
    const int id = info.id;
    const int state = info.state;
    const int cost = detail.cost;
    if (eng::ui::Button* best = button("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png",
                                       Lang::getString("best_attackers"), 24, eng::Vec2(747, 60),
                                       [scene, size, id] { openRanking(scene, size, id); })) {
        best->setName("bestAttackers");
        content->addChild(best);
    }
    if (eng::ui::Button* attackButton =
            button("buttons/btn_green.png", "buttons/btn_green_selected.png", Lang::getString("attack"), 24,
                   eng::Vec2(525, 60), [id, state, cost] { attack(id, state, cost); })) {
        attackButton->setName("attack");
        // The price and the money icon are children of the button but are given by their place in
        // the window: (500, 47) and (450, 65). Subtracting the button's position (525, 60) and
        // adding half its size turns that into the button's coordinates. With a button 200 wide
        // the price lands at x 75 and the icon at x 25. Moving the button means changing the 525
        // and 60 in these sums too.
        addLabel(attackButton, std::to_string(cost), kBadabom, 19.2f, kBlack, eng::Vec2(0.5f, 0.5f),
                 eng::Vec2(500 - 525 + attackButton->contentSize().width / 2,
                           47 - 60 + attackButton->contentSize().height / 2));
        if (eng::Sprite* money = addPicture(attackButton, "icons3/money_icon2.png", eng::Vec2(0.5f, 0.5f),
                                            eng::Vec2(450 - 525 + attackButton->contentSize().width / 2,
                                                      65 - 60 + attackButton->contentSize().height / 2),
                                            36))
            money->setName("moneyIcon");
        // Kept so that attack() can disable the button and attackRefused() can enable it again.
        sAttackButton = attackButton;
        content->addChild(attackButton);
    }
    if (eng::ui::Button* logs =
            button("buttons/btn_green.png", "buttons/btn_green_selected.png", Lang::getString("attack_log"),
                   24, eng::Vec2(290, 60), [scene, id] { openAttackLogs(scene, id); })) {
        logs->setName("attackLog");
        content->addChild(logs);
    }
    compete::fadeOutSpinner(sLoadingIcon2);
    content->runAction(eng::FadeIn::create(compete::kFadeSeconds));
}

// States 1 and 2 are answered with a message and raise nothing. Just state 0 goes on to the event,
// and then only while the button is enabled, which is what stops a second press from starting the
// same challenge twice.
void ChallengeManager::attack(int id, int state, int cost) {
    if (state == 1) {
        EventManager::showError(Lang::getString("challenge_already_fnished"));
        return;
    }
    if (state == 2) {
        EventManager::showError(Lang::getString("challenge_not_available"));
        return;
    }
    if (state != 0 || !sAttackButton || !sAttackButton->isTouchEnabled()) return;
    // Disabled before the event is raised, so that it is already off while the listeners work. The
    // check after Raise counts on the listeners having run by the time Raise returns.
    sAttackButton->setTouchEnabled(false);
    EventManager::Raise(EventManager::StartChallenge, new Int2Arg(id, cost));
    // The home either left for the challenge or offered to buy the missing
    // money; in the second case the button must work again, or a player who
    // declines could never attack from this window.
    if (!SceneLoader::isSwitching()) attackRefused();
}

void ChallengeManager::attackRefused() {
    // The pointer can be null by now, if handling the event closed the window or reset() ran.
    if (sAttackButton) sAttackButton->setTouchEnabled(true);
}

// ---- The ranking and attack-log windows -------------------------------------------------

void ChallengeManager::openRanking(SceneManager* scene, eng::Size size, int id) {
    // As with the challenge window, one ranking window at a time; canClose clears the pointer so
    // that it can be opened again.
    if (!scene || sModalLayerRanking) return;
    sModalLayerRanking = scene->createModalLayer(false);
    if (!sModalLayerRanking) return;
    sModalLayerRanking->setSize(static_cast<int>(size.width), static_cast<int>(size.height));
    sModalLayerRanking->setTitle(Lang::getString("ranking"));
    sModalLayerRanking->canClose = [] {
        sModalLayerRanking = nullptr;
        sLoadingIcon3 = nullptr;
        return true;
    };
    eng::Node* content = eng::Node::create();
    content->setName("content");
    sModalLayerRanking->addItem(content);
    if (eng::Sprite* strip = addPicture(content, "icons3/back_header_brown_light.png", eng::Vec2(0, 1),
                                        eng::Vec2(-25, size.height - 93), 0)) {
        const eng::Size own = strip->contentSize();
        // Stretches the header picture to 655 x 55, each direction by itself, and skips a
        // direction without a size to avoid dividing by zero.
        if (own.width > 0) strip->setScaleX(655 / own.width);
        if (own.height > 0) strip->setScaleY(55 / own.height);
        const char* titles[] = {"ranking_id", "ranking_title", "destruction", "ranking_time"};
        // In the picture's unscaled units, since the titles are its children: with a picture 1310
        // wide the scale is 0.5, and the title at 180 shows 90 from the strip's left edge. The
        // titles are scaled along with it.
        const float xs[] = {180, 520, 880, 1080};
        for (int i = 0; i < 4; ++i)
            addLabel(strip, Lang::getString(titles[i]), Lang::TEXT_FONT, 20, kWhite, eng::Vec2(0.5f, 0.5f),
                     eng::Vec2(xs[i], own.height / 2));
    }
    sLoadingIcon3 = compete::addSpinner(sModalLayerRanking, centreOf(sModalLayerRanking));
    Comm::get(kRankingRequest + std::to_string(id), [](rapidjson::Document* reply) { onRanking(reply); });
}

void ChallengeManager::onRanking(const rapidjson::Value* reply) {
    if (!sModalLayerRanking) return;
    compete::ChallengeRanking ranking;
    std::string why;
    if (!reply || !compete::readRanking(*reply, ranking, why)) {
        failed(sLoadingIcon3, "the ranking", reply ? why : "no reply");
        return;
    }
    eng::Node* content = sModalLayerRanking->findDescendant("content");
    if (!content) return;
    const eng::Size size = sModalLayerRanking->contentSize();
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setName("ranking");
    list->setBounceEnabled(true);
    list->setItemMargin(0);
    list->setAnchor(eng::Vec2(0, 1));
    // The list hangs from its top left corner, just under the header strip. In a window 500 high
    // it is 345 high and runs from y 354 down to 9.
    list->setContentSize(eng::Size(size.width - 6, size.height - 155));
    list->setPosition(12, size.height - 146);
    // One row for either group. The list is captured as a pointer, so the same lambda appends to
    // it both before and after the spacer.
    const auto addRow = [list](const compete::RankingRow& entry) {
        eng::ui::Panel* row = eng::ui::Panel::create();
        row->setContentSize(eng::Size(570, 52));
        row->setTouchEnabled(true);
        const float widths[] = {1.5f, 4.5f, 1.5f, 1.5f};
        const std::string texts[] = {std::to_string(entry.place), entry.title,
                                     std::to_string(entry.destruction), entry.time2};
        float x = 3;
        for (int i = 0; i < 4; ++i) {
            eng::Sprite* cell = eng::Sprite::create("icons3/Dynamic_Items.png");
            // Columns are laid side by side, x moving on by each cell's shown width. Should the
            // cell picture be missing, 60 per unit stands in for it: the columns then start at 3,
            // 93, 363 and 453, and the texts are still centred in them. With the picture, its own
            // width times the same factor is used instead.
            float cellWidth = 60 * widths[i];
            if (cell) {
                cell->setAnchor(eng::Vec2(0, 0));
                cell->setScaleX(widths[i]);
                cell->setScaleY(0.4f);
                cell->setPosition(x, 0);
                row->addChild(cell);
                cellWidth = cell->contentSize().width * widths[i];
            }
            addLabel(row, texts[i], Lang::TEXT_FONT, 20, kBlack, eng::Vec2(0.5f, 0.5f),
                     eng::Vec2(x + cellWidth / 2, 26));
            x += cellWidth;
        }
        // Added after the cells and stretched to the row's 570 x 52, so it covers the whole row.
        if (entry.highlight)
            if (eng::Sprite* light =
                    addPicture(row, "icons3/highlight.png", eng::Vec2(0, 0), eng::Vec2(2, 0), 0)) {
                light->setName("highlight");
                const eng::Size own = light->contentSize();
                if (own.width > 0) light->setScaleX(570 / own.width);
                if (own.height > 0) light->setScaleY(52 / own.height);
            }
        // A copy, because entry belongs to the local ranking, which is gone when a row is pressed.
        const int user = entry.userId;
        row->setTouchCallback([user](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::Ended)
                EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(user));
        });
        list->pushBackItem(row);
    };
    for (const compete::RankingRow& entry : ranking.ranking) addRow(entry);
    // The rows in mine follow the main ranking, set off by an empty panel as high as a row. When
    // there are none the spacer is left out too, and the list ends with the ranking itself.
    if (!ranking.mine.empty()) {
        eng::ui::Panel* spacer = eng::ui::Panel::create();
        spacer->setName("spacer");
        spacer->setContentSize(eng::Size(580, 52));
        list->pushBackItem(spacer);
        for (const compete::RankingRow& entry : ranking.mine) addRow(entry);
    }
    content->addChild(list);
    compete::fadeOutSpinner(sLoadingIcon3);
    list->setOpacity(0);
    list->runAction(eng::FadeIn::create(compete::kFadeSeconds));
}

void ChallengeManager::openAttackLogs(SceneManager* scene, int id) {
    if (!scene || sModalLayerAttackLogs) return;
    sModalLayerAttackLogs = scene->createModalLayer(false);
    if (!sModalLayerAttackLogs) return;
    // A fixed size, which the list in onLogs depends on: its 474 x 434 leaves 3 on either side and
    // room for the title above.
    sModalLayerAttackLogs->setSize(480, 550);
    sModalLayerAttackLogs->setTitle(Lang::getString("attack_log"));
    sModalLayerAttackLogs->canClose = [] {
        sModalLayerAttackLogs = nullptr;
        sLoadingIcon4 = nullptr;
        return true;
    };
    sLoadingIcon4 = compete::addSpinner(sModalLayerAttackLogs, centreOf(sModalLayerAttackLogs));
    Comm::get(kLogsRequest + std::to_string(id), [](rapidjson::Document* reply) { onLogs(reply); });
}

void ChallengeManager::onLogs(const rapidjson::Value* reply) {
    // The log was closed, or the scene changed, before the reply came.
    if (!sModalLayerAttackLogs) return;
    std::vector<compete::ChallengeLog> logs;
    std::string why;
    if (!reply || !compete::readAttackLogs(*reply, logs, why)) {
        failed(sLoadingIcon4, "the attack log", reply ? why : "no reply");
        return;
    }
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setName("logs");
    list->setContentSize(eng::Size(474, 434));
    list->setPosition(3, 3);
    // With rows of 100 and a margin of 10, four rows take 430 and so fit the list's 434 without
    // scrolling.
    list->setItemMargin(10);
    for (const compete::ChallengeLog& log : logs) {
        eng::ui::Panel* row = eng::ui::Panel::create();
        row->setContentSize(eng::Size(474, 100));
        row->setAnchor(eng::Vec2(0, 1));
        if (eng::Sprite* back =
                addPicture(row, "icons3/back_msg_half.png", eng::Vec2(0, 0), eng::Vec2(0, 0), 0)) {
            const eng::Size own = back->contentSize();
            if (own.width > 0) back->setScaleX(474 / own.width);
            if (own.height > 0) back->setScaleY(100 / own.height);
        }
        // Attacks without a replay get the same row with the button's place left empty, so the
        // texts and stars stay in line from row to row.
        if (log.hasReplay) {
            const int logId = log.id;
            if (eng::ui::Button* replay = button("buttons/btn_green.png", "buttons/btn_green_selected.png",
                                                 "", 20, eng::Vec2(10, 50), [logId] {
                                                     // The log window is closed before the replay is
                                                     // asked for, and the pointer is tested because it
                                                     // may already have been cleared.
                                                     if (sModalLayerAttackLogs)
                                                         sModalLayerAttackLogs->close();
                                                     EventManager::Raise(EventManager::WatchChallengeReplay,
                                                                         new Int1Arg(logId));
                                                 })) {
                replay->setName("replay");
                replay->setAnchor(eng::Vec2(0, 0.5f));
                compete::scaleToWidth(replay, 90);
                if (eng::Label* caption =
                        addLabel(replay, Lang::getString("replay"), "fonts/BerlinBFixed.ttf", 20,
                                 eng::Color4B(50, 50, 50, 255), eng::Vec2(0.5f, 0.5f), eng::Vec2(200, 100)))
                    if (replay->scaleX() > 0) caption->setScale(1 / replay->scaleX());
                row->addChild(replay);
            }
        }
        addLabel(row, Lang::getString("destruction"), kBerlin, 20, kBlack, eng::Vec2(1, 0.5f),
                 eng::Vec2(210, 55));
        addLabel(row, std::to_string(log.destruction), kBerlin, 20, kBlack, eng::Vec2(0, 0.5f),
                 eng::Vec2(220, 55));
        addLabel(row, Lang::getString("ranking_time"), kBerlin, 20, kBlack, eng::Vec2(1, 0.5f),
                 eng::Vec2(210, 85));
        addLabel(row, log.time, kBerlin, 20, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(220, 85));
        if (TimestampLabel* when =
                TimestampLabel::create(log.startTime, Lang::TEXT_FONT, 15, eng::Size(200, 20),
                                       eng::TextHAlign::Left, eng::TextVAlign::Center)) {
            when->setTextColor(eng::Color4B(130, 83, 30, 255));
            when->setPosition(10, 95);
            row->addChild(when);
        }
        // k counts from 1 here, so it is compared with >=: two stars light k = 1 and k = 2. The
        // stars stand at x 340, 375 and 410.
        for (int k = 1; k <= 3; ++k)
            if (eng::Sprite* star = addPicture(row, log.stars >= k ? "star_on.png" : "star_off.png",
                                               eng::Vec2(0, 0.5f), eng::Vec2(305 + 35.0f * k, 50), 35))
                star->setName(log.stars >= k ? "starOn" : "starOff");
        list->pushBackItem(row);
    }
    sModalLayerAttackLogs->addItem(list);
    compete::fadeOutSpinner(sLoadingIcon4);
    list->setOpacity(0);
    list->runAction(eng::FadeIn::create(compete::kFadeSeconds));
}

// Needs no request and no static pointer: the text comes from the language strings, and nothing
// reaches for the window after this function has returned.
void ChallengeManager::openGuide(SceneManager* scene) {
    if (!scene) return;
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return;
    window->setTitle(Lang::getString("guid"));
    window->setSize(600, 600);
    eng::ui::ScrollView* scroll = eng::ui::ScrollView::create();
    scroll->setName("guideText");
    scroll->setBounceEnabled(true);
    scroll->setClippingEnabled(true);
    scroll->setContentSize(eng::Size(570, 460));
    scroll->setAnchor(eng::Vec2(0.5f, 0.5f));
    const eng::Vec2 centre = centreOf(window);
    scroll->setPosition(centre.x, centre.y - 80);
    eng::ui::Text* text = eng::ui::Text::create(Lang::getString("guid_txt"), Lang::TEXT_FONT, 20);
    text->setTextColor(kBlack);
    text->setTextAreaSize(eng::Size(570, 570));
    text->setAnchor(eng::Vec2(0, 0));
    text->setPosition(0, 20);
    scroll->addChild(text);
    // Taken after the text area is set, because it is built from the text's resulting size. The
    // extra 80 leaves the 20 below the text and 60 above it. A text 570 high gives 650, of which
    // the view shows 460, so 190 can be scrolled.
    scroll->setInnerContainerSize(eng::Size(text->contentSize().width, text->contentSize().height + 80));
    window->addItem(scroll);
}
