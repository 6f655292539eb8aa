/*
 * Runs the duel window: one modal layer that is kept and reused, with a content node that is
 * replaced for each showing. An invitation is built at once from local data, while an existing
 * duel is fetched from the server, read into a record and laid out by its state. The static layer,
 * content node and showing counter tie these paths together; the counter lets a late reply see
 * that the window has moved on. Accepting, denying and blocking each go through a confirmation, a
 * request and then a state change passed to the home and the logs page.
 */
#include "competitive/DuelManager.h"

#include <mutex>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "competitive/BuyGemManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TimestampLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "social/ChatWidgets.h"
#include "social/LogSheet.h"
#include "social/LogsPage.h"
#include "social/ProfileManager.h"
#include "social/ReplyFields.h"

namespace {

using eng::ui::TouchEventType;

constexpr const char* kSpinnerName = "loading";
constexpr const char* kNameFont = "fonts/BadabomBBFixed.ttf";
constexpr const char* kPlainFont = "fonts/BerlinRFixed.ttf";
constexpr const char* kTimeFont = "fonts/BerlinBFixed.ttf";
// Serves both as the length of a spinner fade and as the time of one full turn.
constexpr double kSpinnerSeconds = 0.5;
// The largest 32-bit int, so the spinner is drawn above whatever content is added to the window.
constexpr int kSpinnerZ = 2147483647;
// Base of the content's stacking: backgrounds go below it, the status panel sits on it, and labels
// and buttons go one above.
constexpr int kPanelZ = 5;
constexpr float W = DuelManager::kWidth;
constexpr float H = DuelManager::kHeight;
const eng::Color4B kBlack{0, 0, 0, 255};
const eng::Color4B kWhite{255, 255, 255, 255};
const eng::Color4B kInk{2, 2, 2, 255};

// Copies the balance under the mutex that guards it. The result is a snapshot, so the checks
// before a request can only spare a useless call; the server's answer decides whether gems are
// deducted.
int gemsNow() {
    std::lock_guard<std::recursive_mutex> lock(GemManager::gemsMutex);
    return GemManager::gems;
}

// Returns null when the label could not be made, so callers test the result before styling it. A
// name is set only where one is passed.
eng::Label* label(eng::Node* parent, const std::string& text, const std::string& font, float size,
                  eng::Color4B colour, eng::Vec2 anchor, eng::Vec2 at, const char* name = nullptr) {
    eng::Label* l = social::pageLabel(text, font, size, colour, anchor, at);
    if (!l) return nullptr;
    if (name) l->setName(name);
    parent->addChild(l, kPanelZ + 1);
    return l;
}

// A picture file, or a frame of the sheets for the icons.
eng::Sprite* image(eng::Node* parent, const std::string& file, float width, eng::Vec2 anchor, eng::Vec2 at,
                   int z = 0, const char* name = nullptr) {
    // A slash marks a path to a file; a bare name is looked up as a sheet frame. So
    // "menu/draw.png" is loaded from disk and "gem_icon.png" comes from the sheets, which must be
    // loaded by then.
    const bool icon = file.find('/') == std::string::npos;
    eng::Sprite* sprite = icon ? eng::Sprite::createWithFrameName(file) : eng::Sprite::create(file);
    if (!sprite) return nullptr;
    social::scaleToWidth(sprite, width);
    sprite->setAnchor(anchor);
    sprite->setPosition(at);
    if (name) sprite->setName(name);
    parent->addChild(sprite, z);
    return sprite;
}

// Makes a captioned button scaled to the given width. The pictures are sheet frames unless the
// caller passes PictureSource::File, as the attack button does for its own two files.
eng::ui::Button* button(eng::Node* parent, const char* captionKey, float width, eng::Vec2 anchor,
                        eng::Vec2 at, const char* name, std::function<void(eng::ui::Button*)> action,
                        const char* normal = "Ok_Button_Normal.png",
                        const char* pressed = "Ok_button_Over.png",
                        eng::ui::PictureSource source = eng::ui::PictureSource::Frame) {
    eng::ui::Button* b = eng::ui::Button::create(normal, pressed, pressed, source);
    b->setName(name);
    b->setAnchor(anchor);
    social::scaleToWidth(b, width);
    const eng::Size own = b->contentSize();
    if (eng::Label* caption =
            HHelper::addButtonCaption(b, Lang::getString(captionKey), Lang::TEXT_FONT, 30,
                                      eng::Color3B(0, 0, 0), eng::Vec2(own.width / 2, own.height / 2)))
        caption->enableOutline(kBlack, 2);
    b->setPosition(at);
    // Only the end of a touch runs the action, so it does not fire again for the other touch
    // events of the same tap. The action is moved into the callback and lives as long as the
    // button keeps it.
    b->setTouchCallback([action = std::move(action)](eng::ui::Widget* sender, TouchEventType type) {
        if (type == TouchEventType::Ended) action(static_cast<eng::ui::Button*>(sender));
    });
    parent->addChild(b, kPanelZ + 1);
    return b;
}

// Confirmations and replies can come after the content node was replaced and its buttons were
// removed, so they hold weak references and a vanished button is skipped.
void setTouchable(const eng::WeakRef<eng::ui::Button>& weak, bool on) {
    if (eng::ui::Button* b = weak.get()) b->setTouchEnabled(on);
}

void closeWindow() {
    if (DuelManager::sModalLayer) DuelManager::sModalLayer->close();
}

// Does nothing without a window or spinner, so it can be called from a reply at any point.
void fadeSpinner(bool in) {
    if (!DuelManager::sModalLayer) return;
    eng::Node* spinner = DuelManager::sModalLayer->childByName(kSpinnerName);
    if (!spinner) return;
    // Fades run under tag 1 and only that tag is stopped. A new fade thus replaces one still in
    // progress, while the endless rotation started in showModal goes on.
    spinner->stopAllActionsByTag(1);
    spinner->runAction(in ? static_cast<eng::Action*>(eng::FadeIn::create(kSpinnerSeconds))
                          : static_cast<eng::Action*>(eng::FadeOut::create(kSpinnerSeconds)),
                       1);
}

// The answer took: the home's duel items and an open logs page follow it.
void duelChanged(int duelId, int state) {
    LogsPage::applyDuelState(duelId, state);
    EventManager::Raise(EventManager::newDuelItemChanged, new Int2Arg(duelId, state));
}

// Attack ids start at 1; a lower id means that side has not attacked yet, so there is nothing to
// play and the player is told so with the window left open.
void replay(int attackId) {
    if (attackId < 1) {
        EventManager::showError(Lang::getString("this_duel_is_not_done"));
        return;
    }
    // The window goes away before the event is raised, so it does not lie over the replay.
    closeWindow();
    EventManager::Raise(EventManager::WatchDuelReplay, new Int1Arg(attackId));
}

}  // namespace

// Copies everything the window needs into a plain record, because the reply document belongs to
// the request. The caller must have checked the reply with social::succeeded first, as showDuel
// does.
DuelManager::Duel DuelManager::readDuel(const rapidjson::Value& reply) {
    using namespace social;
    Duel duel;
    duel.myId = intField(reply, "myId");
    duel.myTitle = textField(reply, "myTitle");
    duel.enemyId = intField(reply, "enemyId");
    duel.enemyTitle = textField(reply, "enemyTitle");
    duel.homeStars = intField(reply, "homeStars");
    duel.enemyStars = intField(reply, "enemyStars");
    duel.myGangTitle = textField(reply, "myGangTitle");
    duel.enemyGangTitle = textField(reply, "enemyGangTitle");
    duel.state = intField(reply, "state");
    duel.finishDate = int64Field(reply, "finish_date");
    duel.myAttackId = intField(reply, "myAttackId");
    duel.enemyAttackId = intField(reply, "enemyAttackId");
    duel.prize = intField(reply, "prize");
    return duel;
}

// Maps the slider's 0 to 100 onto a prize of 20 to 100 gems, dropping the fraction. For example, 0
// gives 20, 50 gives 60, and 33 gives 46.4, shown and sent as 46.
int DuelManager::prizeForPercent(int percent) {
    return static_cast<int>(80.0 * percent / 100.0 + 20.0);
}

// Leaves sModalLayer set on success; on a null scene or a failed creation it returns without a new
// window, which is why both callers test the pointer afterwards.
void DuelManager::showModal(SceneManager* scene) {
    if (!scene) return;
    loadLogSheets();
    // The window is hidden rather than destroyed when closed, so an existing one is brought to the
    // front and shown again. Its old content is replaced later by newContainer.
    if (sModalLayer) {
        scene->raiseModalLayer(sModalLayer);
        sModalLayer->show();
        return;
    }
    HHelper::ClearAll();
    // The layer and content belong to the scene. Forgetting them before it changes keeps the
    // statics from pointing at destroyed nodes, and makes the next call build a fresh window.
    EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) {
        sModalLayer = nullptr;
        container = nullptr;
    });
    ModalLayer* window = scene->createModalLayer(true);
    if (!window) return;
    sModalLayer = window;
    window->setSize(kWidth, kHeight);
    window->setTitle(Lang::getString("my_duel_page"));
    // Answering false refuses the real close. The layer is only hidden for reuse and its content
    // dropped, so the title and spinner stay ready while the next showing starts empty.
    window->canClose = [] {
        if (sModalLayer) sModalLayer->hide();
        if (container) container->removeFromParent();
        container = nullptr;
        return false;
    };
    // The spinner is a child of the layer and not of the content node, so it survives newContainer
    // and can be found by name again.
    if (eng::Sprite* spinner = image(window, "icons3/loading_icon_carrousel.png", 50, eng::Vec2(0.5f, 0.5f),
                                     eng::Vec2(W / 2, H / 2), kSpinnerZ, kSpinnerName))
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSpinnerSeconds, 360)));
}

// Replaces the whole content, so labels and buttons of an earlier showing cannot remain beneath
// the new ones. It uses sModalLayer without a check; callers must have made sure that it is set.
eng::Node* DuelManager::newContainer() {
    if (container) container->removeFromParent();
    container = eng::Node::create();
    container->setName("duelContent");
    container->setCascadeOpacity(true);
    container->setContentSize(modalSize);
    sModalLayer->addItem(container);
    return container;
}

// Draws the part common to an invitation and an existing duel: the player on the left, the
// opponent on the right and the panel between them. It needs a container made by newContainer just
// before. A picture or label that could not be created is left out.
void DuelManager::buildHead(const std::string& myName, const std::string& enemyName,
                            const std::string& myGang, const std::string& enemyGang) {
    if (eng::Sprite* header = image(container, "icons3/back_header_brown_light.png", 960, eng::Vec2(0, 1),
                                    eng::Vec2(-25, H * 0.66f)))
        social::stretchTo(header, eng::Size(960, 60));
    if (eng::Label* l = label(container, myName, kNameFont, 20, kWhite, eng::Vec2(0, 0.5f),
                              eng::Vec2(W / 2 - 520, 330), "labelMyName"))
        l->setMaxLineWidth(barFullWidth);
    if (eng::Label* l = label(container, enemyName, kNameFont, 20, kWhite, eng::Vec2(1, 0.5f),
                              eng::Vec2(W / 2 + 520, 330), "labelEnemyName"))
        l->setMaxLineWidth(barFullWidth);
    label(container, myGang, kNameFont, 30, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(W / 2 - 400, 380),
          "labelMyGang");
    if (eng::Label* l = label(container, enemyGang, kNameFont, 30, kBlack, eng::Vec2(1, 0.5f),
                              eng::Vec2(W / 2 + 400, 380), "labelEnemyGang"))
        l->setOpacity(235);
    image(container, "icons3/status_panel.png", 240, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2, 330), kPanelZ,
          "statusPanel");
    if (eng::Label* vs =
            label(container, "V.S", kPlainFont, 40, kWhite, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2, 315)))
        vs->enableOutline(kBlack, 2);
}

// Opens the invitation form. The last argument is part of the profile page's hook but has no use
// here.
void DuelManager::createDuel(SceneManager* scene, int userId, const std::string& name,
                             const std::string& clan, const std::string&) {
    Building* office = StructureManager::getOffice();
    // The office level must be above the limit, not equal to it; a missing office is refused in
    // the same way. This comes before showModal, so a refused player never sees an empty window.
    if (!office || office->level <= kInviterOfficeLevel) {
        EventManager::showError(Lang::getString("create_duel_error"));
        return;
    }
    showModal(scene);
    if (!sModalLayer) return;
    // Nothing is fetched for an invitation, so the spinner is hidden at once. A reused window may
    // still have it visible from an earlier showing.
    if (eng::Node* spinner = sModalLayer->childByName(kSpinnerName)) spinner->setOpacity(0);
    // Outdates any getDuel request still on its way; without this its reply would replace the
    // invitation form with that duel.
    ++sShowing;
    newContainer();
    buildHead(Comm::name, name, UserManager::_clanTitle, clan);

    eng::ui::Slider* slider = eng::ui::Slider::create();
    slider->setName("prizeSlider");
    slider->loadBarPicture("slider/slider_bar.png");
    slider->loadProgressBarPicture("slider/slider_progress_bar.png");
    slider->loadBallPictures("slider/slider_ball_normal.png", "slider/slider_ball_pressed.png");
    slider->setAnchor(eng::Vec2(0.5f, 0.5f));
    slider->setPosition(W / 2, 180);
    slider->setMaxPercent(100);
    // Matches the label's first text below, prizeForPercent(100), which is 100 gems. Both must
    // change together, since the callback only updates the label when the slider moves.
    slider->setPercent(100);
    social::scaleToWidth(slider, 350);
    container->addChild(slider, kPanelZ + 1);
    image(container, "gem_icon.png", 40, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2 - 70, 120));
    eng::Label* prize = label(container, std::to_string(prizeForPercent(100)), kPlainFont, 30, kInk,
                              eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2, 120), "labelPrize");
    // The label's text is the one record of the chosen prize: the slider writes it, and the
    // confirmation text and the request read it. If the label is gone, the invitation is dropped.
    eng::WeakRef<eng::Label> weakPrize(prize);
    slider->setEventCallback([weakPrize](eng::ui::Slider* sender, eng::ui::Slider::EventType type) {
        if (type != eng::ui::Slider::EventType::PercentChanged) return;
        if (eng::Label* l = weakPrize.get()) l->setString(std::to_string(prizeForPercent(sender->percent())));
    });

    button(container, "invite", 150, eng::Vec2(0.5f, 0), eng::Vec2(W / 2, 10), "inviteButton",
           [scene, userId, weakPrize](eng::ui::Button* invite) {
               eng::Label* shown = weakPrize.get();
               if (!shown) return;
               const std::string text = HHelper::ReplaceStringPieceBy(
                   Lang::getString("friendly_attack_confirm"), "%XXX%", shown->string());
               eng::WeakRef<eng::ui::Button> weakInvite(invite);
               ConfirmBox::create(
                   scene, Lang::getString("are_you_sure"), text,
                   [userId, weakPrize, weakInvite] {
                       eng::Label* l = weakPrize.get();
                       if (!l) return;
                       // Turned off before anything else so that a second tap cannot send a second
                       // invitation. The paths that let the player try again turn it back on.
                       setTouchable(weakInvite, false);
                       // The amount is read back from the label at the moment of confirming. The
                       // label holds only the digits written by std::to_string, so it converts
                       // without loss.
                       const int amount = HHelper::stoi(l->string());
                       // A balance equal to the prize is enough: with 60 gems a prize of 60 passes
                       // and 61 does not.
                       if (amount > gemsNow()) {
                           // Say so, and let the player choose a smaller prize.
                           EventManager::showError(Lang::getString("not_enough_gem"));
                           setTouchable(weakInvite, true);
                           return;
                       }
                       Comm::get("ns=DuelManager&m=createDuel&userId=" + std::to_string(userId) +
                                     "&prize=" + std::to_string(amount),
                                 [amount, weakInvite](rapidjson::Document* reply) {
                                     if (!social::succeeded(reply)) {
                                         EventManager::onConsistencyFailed();
                                         return;
                                     }
                                     // The local balance drops only after the server has
                                     // confirmed, so a refused invitation costs nothing.
                                     if (social::boolField(*reply, "done")) {
                                         GemManager::deductGem(amount);
                                         EventManager::showError(Lang::getString("request_received"));
                                     } else {
                                         const int error = social::intField(*reply, "error_id");
                                         EventManager::showError(
                                             Lang::getString(error == 1   ? "another_duel_is_run"
                                                             : error == 4 ? "target_user_level_error_duel"
                                                                          : "can_not_start_friendly_attack"));
                                         setTouchable(weakInvite, true);
                                     }
                                     closeWindow();
                                 });
                   },
                   true);
           });
}

// Opens the window at once with the spinner and fills it when the server answers. Until then a
// visible window keeps its previous content, as newContainer runs only in buildDuel.
void DuelManager::showDuel(SceneManager* scene, int duelId) {
    showModal(scene);
    if (!sModalLayer) return;
    fadeSpinner(true);
    // Each showing takes the next number and the reply carries its own. If duel A takes 4 and duel
    // B then takes 5, A's reply finds 4 against 5 and is dropped, whichever arrives first.
    const std::uint64_t showing = ++sShowing;
    Comm::get("ns=DuelManager&m=getDuel&duelId=" + std::to_string(duelId),
              [scene, duelId, showing](rapidjson::Document* reply) {
                  // The scene may have changed or the game been reset while the request was out,
                  // leaving no window to fill.
                  if (!sModalLayer) return;
                  if (!social::succeeded(reply)) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  // A later showing (another duel, an invitation) owns the window.
                  if (showing != sShowing) return;
                  buildDuel(scene, duelId, readDuel(*reply));
              });
}

// Lays out the content by state. A running or finished duel gets stars, replays and links to the
// opponent, a waiting one gets the stake and the answers to it, and other states show only the
// heading. It needs an open window, which showDuel has checked.
void DuelManager::buildDuel(SceneManager* scene, int duelId, const Duel& duel) {
    newContainer();
    buildHead(duel.myTitle, duel.enemyTitle, duel.myGangTitle, duel.enemyGangTitle);
    // Copied because the button callbacks outlive the record, which is a temporary of the reply
    // handler.
    const int enemyId = duel.enemyId;
    const bool underWay =
        duel.state == Running || duel.state == Won || duel.state == Lost || duel.state == Draw;
    if (underWay) {
        image(container, "icons3/uzi_panel.png", 300, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2, 130),
              kPanelZ - 1);
        // Stars appear only for a side that has attacked, so a missing attack is not mistaken for
        // one that earned no stars.
        if (duel.myAttackId > 0) make3Stars(duel.homeStars, container, W / 2 - 210, 315);
        if (duel.enemyAttackId > 0) make3Stars(duel.enemyStars, container, W / 2 + 130, 315);
        // A running duel has no result yet; the same spot at the top holds its attack button
        // instead.
        if (duel.state != Running) {
            const char* result = duel.state == Won    ? "menu/victory.png"
                                 : duel.state == Lost ? "menu/defeat.png"
                                                      : "menu/draw.png";
            image(container, result, 150, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2, 380), kPanelZ + 1,
                  "result");
        }
        const int mine = duel.myAttackId;
        const int theirs = duel.enemyAttackId;
        eng::ui::Button* own =
            button(container, "replay", 150, eng::Vec2(1, 0.5f), eng::Vec2(W / 2 - 200, 250),
                   "myReplayButton", [mine](eng::ui::Button*) { replay(mine); });
        // A replay that does not exist is only dimmed. The button still takes taps, so that replay
        // can explain why nothing plays.
        own->setOpacity(mine < 1 ? 100 : 255);
        eng::ui::Button* other =
            button(container, "replay", 150, eng::Vec2(0, 0.5f), eng::Vec2(W / 2 + 200, 250),
                   "enemyReplayButton", [theirs](eng::ui::Button*) { replay(theirs); });
        other->setOpacity(theirs < 1 ? 100 : 255);
        button(container, "view_map", 150, eng::Vec2(0, 0.5f), eng::Vec2(W / 2 + 200, 170), "visitButton",
               [enemyId](eng::ui::Button*) {
                   EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(enemyId));
               });
        button(container, "profile", 150, eng::Vec2(0, 0.5f), eng::Vec2(W / 2 + 200, 90), "profileButton",
               [enemyId](eng::ui::Button*) {
                   EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(enemyId));
               });
        if (duel.state == Running)
            button(
                container, "attack", 200, eng::Vec2(0.5f, 0.5f), eng::Vec2(W / 2 + 5, 380), "attackButton",
                [scene, duelId, mine](eng::ui::Button* attack) {
                    // Each player has one attack in a duel. An attack id of 1 or more shows it is
                    // spent, so the tap is answered with a message and no confirmation opens.
                    if (mine >= 1) {
                        EventManager::showError(Lang::getString("you_have_attacked_once"));
                        return;
                    }
                    eng::WeakRef<eng::ui::Button> weak(attack);
                    ConfirmBox::create(
                        scene, Lang::getString("are_you_sure"), Lang::getString("friendly_attack_now"),
                        [weak, duelId] {
                            setTouchable(weak, false);
                            EventManager::Raise(EventManager::DuelAttackStart, new Int1Arg(duelId));
                        },
                        true);
                },
                "buttons/btn_yellow.png", "buttons/btn_yellow_selected.png", eng::ui::PictureSource::File);
    } else if (duel.state == Waiting) {
        const eng::Vec2 centre(0.5f, 0.5f);
        // The winner takes both stakes, so the reward is twice the cost: a prize of 50 shows a
        // cost of 50 and a reward of 100.
        const struct {
            const char* key;
            int amount;
            float y;
            const char* name;
        } lines[] = {{"cost", duel.prize, 200, "labelCost"}, {"reward", 2 * duel.prize, 150, "labelReward"}};
        for (const auto& line : lines) {
            label(container, Lang::getString(line.key), kPlainFont, 30, kInk, centre,
                  eng::Vec2(W / 2 + 100, line.y));
            image(container, "gem_icon.png", 40, centre, eng::Vec2(W / 2, line.y), kPanelZ + 1);
            label(container, std::to_string(line.amount), kPlainFont, 30, kInk, eng::Vec2(1, 0.5f),
                  eng::Vec2(W / 2 - 20, line.y), line.name);
        }
        const int prize = duel.prize;
        const eng::Vec2 bottom(0.5f, 0);
        button(container, "profile", 110, bottom, eng::Vec2(W / 2 - 120, 50), "profileButton",
               [enemyId](eng::ui::Button*) {
                   EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(enemyId));
               });
        button(container, "accept", 110, bottom, eng::Vec2(W / 2, 50), "acceptButton",
               [scene, duelId, prize](eng::ui::Button* b) { acceptDuel(scene, duelId, prize, b); });
        button(container, "deny", 110, bottom, eng::Vec2(W / 2 + 120, 50), "denyButton",
               [scene, duelId](eng::ui::Button* b) { denyDuel(scene, duelId, b); });
        // One button width right of deny, so the two never overlap.
        button(container, "block", 110, bottom, eng::Vec2(W / 2 + 240, 50), "blockButton",
               [scene, duelId, enemyId](eng::ui::Button* b) { blockUser(scene, duelId, enemyId, b); });
    }
    // Only an open duel has a deadline worth showing; finished, denied and blocked ones get no
    // time label.
    if (duel.state == Waiting || duel.state == Running) {
        if (TimestampLabel* time = TimestampLabel::create(duel.finishDate, kTimeFont, 20, eng::Size(0, 0),
                                                          eng::TextHAlign::Center, eng::TextVAlign::Center)) {
            time->setTextColor(kWhite);
            time->setAnchor(eng::Vec2(0.5f, 0.5f));
            time->setPosition(W / 2, 265);
            time->setName("labelFinish");
            container->addChild(time, kPanelZ + 1);
        }
    }
    // Runs last and for every state, so the spinner goes away even when only the heading was
    // drawn.
    fadeSpinner(false);
}

// Draws three stars side by side, each 30 wide, from x to the right. With 2 stars at x = 100,
// those at 100 and 130 are lit and the one at 160 is not. A negative count keeps all three hidden.
void DuelManager::make3Stars(int stars, eng::Node* parent, float x, float y) {
    if (!parent) return;
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* star = eng::Sprite::createWithFrameName(stars > i ? "star_on.png" : "star_off.png");
        if (!star) continue;
        star->setAnchor(eng::Vec2(0, 0));
        social::scaleToWidth(star, 30);
        star->setPosition(x + 30.0f * i, y);
        star->setVisible(stars >= 0);
        parent->addChild(star, kPanelZ + 1);
    }
}

// The confirmation names both amounts: for a prize of 40, %XXX% becomes 40 and %YYY% becomes 80.
void DuelManager::acceptDuel(SceneManager* scene, int duelId, int prize, eng::ui::Button* accept) {
    std::string text = HHelper::ReplaceStringPieceBy(Lang::getString("friendly_attack_accept"), "%XXX%",
                                                     std::to_string(prize));
    text = HHelper::ReplaceStringPieceBy(text, "%YYY%", std::to_string(2 * prize));
    eng::WeakRef<eng::ui::Button> weak(accept);
    ConfirmBox::create(
        scene, Lang::getString("are_you_sure"), text,
        [scene, duelId, prize, weak] {
            // Checked when the player confirms, as the balance may have changed since the window
            // opened. It returns before the button is turned off, so the player can buy gems in
            // the shop that opens and accept again.
            if (gemsNow() < prize) {
                EventManager::showError(Lang::getString("not_enough_gem"));
                BuyGemManager::ShowView(scene, eng::Size(880, 500));
                return;
            }
            setTouchable(weak, false);
            // Closed before the request is sent. The reply handler therefore holds only numbers
            // and needs neither the window nor the scene.
            closeWindow();
            Comm::get("ns=DuelManager&m=acceptDuel&duelId=" + std::to_string(duelId),
                      [duelId, prize](rapidjson::Document* reply) {
                          if (!social::succeeded(reply)) {
                              EventManager::onConsistencyFailed();
                              return;
                          }
                          if (social::boolField(*reply, "done")) {
                              // As with an invitation, the stake is deducted only once the server
                              // has accepted. The duel is then announced as Running, so the lists
                              // follow without being fetched again.
                              GemManager::deductGem(prize);
                              EventManager::showError(Lang::getString("friendly_attack_started"));
                              duelChanged(duelId, Running);
                          } else {
                              EventManager::showError(Lang::getString("can_not_start_friendly_attack"));
                          }
                      });
        },
        true);
}

// Follows the same steps as acceptDuel, but no gems change hands, so there is no balance check.
// The duel becomes Denied only if the server says so.
void DuelManager::denyDuel(SceneManager* scene, int duelId, eng::ui::Button* deny) {
    eng::WeakRef<eng::ui::Button> weak(deny);
    ConfirmBox::create(
        scene, Lang::getString("are_you_sure"), Lang::getString("friendly_attack_deny"),
        [duelId, weak] {
            setTouchable(weak, false);
            closeWindow();
            Comm::get("ns=DuelManager&m=rejectDuel&duelId=" + std::to_string(duelId),
                      [duelId](rapidjson::Document* reply) {
                          if (!social::succeeded(reply)) {
                              EventManager::onConsistencyFailed();
                              return;
                          }
                          if (social::boolField(*reply, "done")) {
                              EventManager::showError(Lang::getString("friendly_attack_rejected"));
                              duelChanged(duelId, Denied);
                          } else {
                              EventManager::showError(Lang::getString("cant_done_in_this_time"));
                          }
                      });
        },
        true);
}

// The server is told only which user to block. The duel id stays on this side and serves to mark
// the duel in question as Blocked afterwards.
void DuelManager::blockUser(SceneManager* scene, int duelId, int userId, eng::ui::Button* block) {
    eng::WeakRef<eng::ui::Button> weak(block);
    ConfirmBox::create(
        scene, Lang::getString("are_you_sure"), Lang::getString("friendly_attack_block"),
        [duelId, userId, weak] {
            setTouchable(weak, false);
            closeWindow();
            Comm::get("ns=DuelManager&m=blockUser&userId=" + std::to_string(userId),
                      [duelId](rapidjson::Document* reply) {
                          if (!social::succeeded(reply)) {
                              EventManager::onConsistencyFailed();
                              return;
                          }
                          // A block the server did not make is not shown as made.
                          if (!social::boolField(*reply, "done")) {
                              EventManager::showError(Lang::getString("cant_done_in_this_time"));
                              return;
                          }
                          EventManager::showError(Lang::getString("user_blocked"));
                          duelChanged(duelId, Blocked);
                      });
        },
        true);
}

// Must run before the profile or logs page can open a duel, since both reach this window only
// through these two slots.
void DuelManager::install() {
    ProfileManager::CreateDuel = [](SceneManager* scene, int userId, const std::string& name,
                                    const std::string& clan, const std::string& duration) {
        createDuel(scene, userId, name, clan, duration);
    };
    LogsPage::ShowDuel = [](SceneManager* scene, int duelId) { showDuel(scene, duelId); };
}

// Only forgets the nodes and removes none of them, since the scene owns them. A duel reply
// arriving later finds no window and stops, and closeWindow does nothing.
void DuelManager::reset() {
    sModalLayer = nullptr;
    container = nullptr;
    sShowing = 0;
}
