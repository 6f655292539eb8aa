/*
 * Shows a player's profile in a modal window and sends private messages from a second one. GetView
 * makes or reuses the profile window and asks the server; the reply goes through readProfile to
 * showProfile, which builds a new content panel. sModalLayer points at the window and widget at
 * that panel; both are plain pointers, so they must be nulled when their nodes go. sOpening ties a
 * reply to the opening that asked for it. showPrivateMessage opens the message window, its button
 * calls sendPrivateMessage, and a successful reply closes the window through sMessageWindow.
 * install puts GetView into the PageServices slot.
 */
#include "social/ProfileManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/StructureManager.h"
#include "base/UnitFactory.h"
#include "base/UserManager.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "social/ChatWidgets.h"
#include "social/LogSheet.h"
#include "social/ReplyFields.h"
#include "village/PageServices.h"

namespace {

using eng::ui::TouchEventType;

// GetView gives the spinner this name; showProfile and later openings look it up by name, so no
// pointer to it is kept.
constexpr const char* kSpinnerName = "loadingIcon";
constexpr const char* kListFont = "fonts/BadabomBBFixed.ttf";
constexpr double kSpinnerTurnSeconds = 0.5;
constexpr double kFadeSeconds = 0.5;
// The largest 32-bit signed value, so the spinner lies above the content panel even though the
// panel is added later.
constexpr int kTopZ = 2147483647;
constexpr int kMaxWeaponryLevel = 500;
const eng::Color4B kBlack{0, 0, 0, 255};
const eng::Color4B kWhite{255, 255, 255, 255};

eng::Label* label(const std::string& text, float size, eng::Color4B colour, eng::Vec2 anchor, eng::Vec2 at,
                  const std::string& font = Lang::TEXT_FONT) {
    return social::pageLabel(text, font, size, colour, anchor, at);
}

// Never none: a picture that cannot be had (logged as missing) is an empty
// sprite, so the page still builds.
eng::Sprite* picture(const std::string& name, bool frame) {
    eng::Sprite* sprite = frame ? eng::Sprite::createWithFrameName(name) : eng::Sprite::create(name);
    return sprite ? sprite : eng::Sprite::create();
}

// An empty action may be passed only if the caller replaces the touch callback at once, as the
// contact button does: calling an empty std::function throws.
eng::ui::Button* okButton(const std::string& caption, eng::Vec2 anchor, eng::Vec2 at, const char* name,
                          std::function<void()> action) {
    eng::ui::Button* button = eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png",
                                                      "Ok_button_Over.png", eng::ui::PictureSource::Frame);
    button->setName(name);
    button->setAnchor(anchor);
    social::scaleToWidth(button, 110);
    const eng::Size own = button->contentSize();
    HHelper::addButtonCaption(button, caption, Lang::TEXT_FONT, 30, eng::Color3B(0, 0, 0),
                              eng::Vec2(own.width / 2, own.height / 2));
    button->setPosition(at);
    button->setTouchCallback([action = std::move(action)](eng::ui::Widget*, TouchEventType type) {
        // Other touch events reach this callback as well; acting on Ended alone runs the action
        // once per finished touch.
        if (type == TouchEventType::Ended) action();
    });
    return button;
}

void addStar(eng::Node* parent, bool on, float x, float y) {
    eng::Sprite* star = eng::Sprite::createWithFrameName(on ? "star_on.png" : "star_off.png");
    // A missing frame leaves out this star only. The others keep their places, since the caller
    // works out x for each.
    if (!star) return;
    social::scaleToWidth(star, 20);
    star->setAnchor(eng::Vec2(0, 0.5f));
    star->setPosition(x, y);
    parent->addChild(star);
}

const char* cupOf(int place) {
    switch (place) {
        case 1:
            return "icons3/goldcup.png";
        case 2:
            return "icons3/silvercup.png";
        case 3:
            return "icons3/bronzecup.png";
        // Every other place, 0 included, gets the sign picture, on which showProfile writes the
        // number.
        default:
            return "icons3/sign.png";
    }
}

}  // namespace

ProfileManager::Profile ProfileManager::readProfile(const rapidjson::Value& reply) {
    using namespace social;
    Profile profile;
    profile.name = textField(reply, "name");
    profile.clan = textField(reply, "clan");
    profile.level = intField(reply, "level");
    profile.respect = intField(reply, "respect");
    profile.attacksWon = intField(reply, "attacks_won");
    profile.defensesWon = intField(reply, "defenses_won");
    // FindMember may be called only on a JSON object, so a reply of another kind returns here with
    // its list and maps empty.
    if (!reply.IsObject()) return profile;
    const auto troops = reply.FindMember("available_troops");
    if (troops != reply.MemberEnd() && troops->value.IsArray())
        for (const auto& troop : troops->value.GetArray())
            if (troop.IsString())
                profile.availableTroops.emplace_back(troop.GetString(), troop.GetStringLength());
    // One loop fills both maps: each pass pairs a member name with the map it belongs to, and a
    // member that is absent or not an object leaves its map empty.
    for (const auto& [member, target] :
         {std::pair{"achievements", &profile.achievements}, std::pair{"challenges", &profile.challenges}}) {
        const auto object = reply.FindMember(member);
        if (object == reply.MemberEnd() || !object->value.IsObject()) continue;
        for (const auto& entry : object->value.GetObject()) {
            // The key is cleaned before it is used in the map, so two names that become the same
            // text share one entry and the later value wins.
            const std::string key =
                eng::toValidUtf8(std::string_view(entry.name.GetString(), entry.name.GetStringLength()));
            // The map's address tells which member is being read, so the blank name is dropped for
            // challenges only.
            if (target == &profile.challenges && key == " ") continue;
            (*target)[key] = entry.value.IsInt() ? entry.value.GetInt() : 0;
        }
    }
    return profile;
}

// The name field is what showProfile looks for among the available troops. A weapon from the table
// uses its key as both weapon and name, while the two pistol soldiers share the weapon "pistol"
// and differ by name.
std::vector<ProfileManager::TroopKind> ProfileManager::troopKinds() {
    std::vector<TroopKind> kinds = {{"male", "pistol", "mpistol"}, {"female", "pistol", "fpistol"}};
    const rapidjson::Value& table = WeaponManager::getWeaponsInfo();
    if (!table.IsObject()) return kinds;
    for (const auto& entry : table.GetObject()) {
        const rapidjson::Value& weapon = entry.value;
        if (!weapon.IsObject()) continue;
        const auto upgrades = weapon.FindMember("upgrade");
        const auto allowed = weapon.FindMember("allowed_units");
        // A TroopKind holds a single unit type, so a weapon open to two or more types, or to none,
        // is skipped.
        if (upgrades == weapon.MemberEnd() || allowed == weapon.MemberEnd() || !allowed->value.IsArray() ||
            allowed->value.Size() != 1 || !allowed->value[0].IsString())
            continue;
        // The pointer stays null when there is no upgrade "1", and the weapon is then skipped. A
        // required level of 500 still passes, 501 does not.
        const rapidjson::Value* first = nullptr;
        if (upgrades->value.IsObject() && upgrades->value.HasMember("1")) first = &upgrades->value["1"];
        if (!first || social::intField(*first, "weaponry_level_required") > kMaxWeaponryLevel) continue;
        const std::string key(entry.name.GetString(), entry.name.GetStringLength());
        kinds.push_back({allowed->value[0].GetString(), key, key});
    }
    return kinds;
}

// Both halves of the list have two columns, so the count is halved and rounded up to get rows, and
// the taller half decides. With 7 achievements and 5 challenges that is 4 rows of 40, or 160,
// against 3 rows of 60, or 180, and the result is 180. With none of either it is 0.
float ProfileManager::listHeight(std::size_t achievements, std::size_t challenges) {
    const float forChallenges = static_cast<float>((challenges + 1) / 2) * 60;
    const float forAchievements = static_cast<float>((achievements + 1) / 2) * 40;
    return std::max(forChallenges, forAchievements);
}

// An opening has two steps: the window with its spinner appears at once, and the content follows
// when the reply comes. The player's id travels in the callback because showProfile needs it to
// decide on the buttons and to address them.
void ProfileManager::GetView(SceneManager* scene, int userId) {
    if (!scene) return;
    loadLogSheets();
    if (sModalLayer) {
        if (eng::Node* spinner = sModalLayer->childByName(kSpinnerName)) {
            // Tag 1 is the fade that showProfile starts. If it were left running, it would end by
            // hiding the spinner while the new request is still waiting, so it is stopped before
            // opacity and visibility are restored. The turning was started without that tag.
            spinner->stopAllActionsByTag(1);
            spinner->setOpacity(255);
            spinner->setVisible(true);
        }
        scene->raiseModalLayer(sModalLayer);
        sModalLayer->show();
    } else {
        ModalLayer* window = scene->createModalLayer(false);
        if (!window) return;
        sModalLayer = window;
        window->setTitle(Lang::getString("profile"));
        window->setSize(kWidth, kHeight);
        window->setPositionY(window->positionY() - 20);
        // Closing removes the content and hides the window but leaves sModalLayer set, so the next
        // GetView takes the reuse branch above instead of making a second window.
        window->canClose = [] {
            if (widget) widget->removeFromParent();
            widget = nullptr;
            if (sModalLayer) sModalLayer->hide();
            return false;
        };
        // Both pointers are cleared before the scene goes, so that a late reply finds no window
        // and the next opening makes a new one in the new scene.
        EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) {
            sModalLayer = nullptr;
            widget = nullptr;
        });
        eng::Sprite* spinner = picture("icons3/loading_icon_carrousel.png", false);
        social::scaleToWidth(spinner, 50);
        spinner->setName(kSpinnerName);
        spinner->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSpinnerTurnSeconds, 360)));
        window->addChild(spinner, kTopZ);
    }
    // The old content goes before the request is sent, so the previous player's data is not on
    // view while the new reply is awaited.
    if (widget) widget->removeFromParent();
    widget = nullptr;
    // Each opening takes the next number and its callback keeps a copy. If player A is opened as 1
    // and player B as 2, the reply for A finds sOpening at 2 and is dropped, in whichever order
    // the two replies arrive.
    const std::uint64_t opening = ++sOpening;
    Comm::get("ns=UserManager&m=getProfile&userId=" + std::to_string(userId),
              [scene, userId, opening](rapidjson::Document* reply) {
                  if (!social::succeeded(reply)) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  // The window is gone, or a later opening asked for another
                  // profile: only the newest reply may fill the window.
                  if (!sModalLayer || opening != sOpening) return;
                  showProfile(scene, userId, readProfile(*reply));
              });
}

// Needs sModalLayer to be set and does not test it; the reply callback in GetView does so just
// before the call. Positions are in the space of the content panel, and y grows upwards.
void ProfileManager::showProfile(SceneManager* scene, int userId, const Profile& profile) {
    if (widget) widget->removeFromParent();
    eng::ui::Panel* content = eng::ui::Panel::create(sModalLayer->getAllowedContentSize());
    content->setName("profileContent");
    content->setPosition(10, 10);
    widget = content;
    sModalLayer->addItem(content);

    // Identity box: level, name, gang.
    eng::Sprite* identity = picture("icons3/challengeGrayBox.png", false);
    identity->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(identity, eng::Size(380, 120));
    identity->setPosition(290, 300);
    content->addChild(identity);
    if (eng::Sprite* level = picture("level_icon.png", true)) {
        social::scaleToWidth(level, 60);
        level->setAnchor(eng::Vec2(0, 0));
        level->setPosition(300, 310);
        content->addChild(level);
        if (eng::Label* number =
                label(std::to_string(profile.level), 60, kWhite, eng::Vec2(0.5f, 0.5f),
                      eng::Vec2(level->contentSize().width / 2, level->contentSize().height / 2))) {
            number->setName("labelLevel");
            level->addChild(number);
        }
    }
    // Both texts are centred at x 480, the middle of the 380 wide box that starts at 290. The y
    // factor is a share of the box height: 0.7 gives 300 + 84 = 384 for the name and 0.3 gives 336
    // for the gang.
    for (const auto& [text, size, y, name] : {std::tuple{profile.name, 30.0f, 0.7f, "labelName"},
                                              std::tuple{profile.clan, 25.0f, 0.3f, "labelClan"}})
        if (eng::Label* l =
                label(text, size, kBlack, eng::Vec2(0.5f, 0.5f), eng::Vec2(290 + 190, 300 + 120 * y))) {
            l->setName(name);
            content->addChild(l);
        }

    // Stats box: respect, attacks and defenses won.
    eng::Sprite* stats = picture("icons3/challengeYellowBox.png", false);
    stats->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(stats, eng::Size(380, 120));
    // This box covers y 177 to 297, which leaves a gap of 3 below the identity box at 300.
    stats->setPosition(290, 177);
    content->addChild(stats);
    eng::Sprite* bar = picture("bars/moneyEmpty.png", false);
    bar->setAnchor(eng::Vec2(0, 0));
    social::stretchTo(bar, eng::Size(90, 30));
    bar->setPosition(290 + 380 - 70, 177 + 120 - 40);
    content->addChild(bar);
    if (eng::Sprite* icon = picture("respect_icon.png", true)) {
        social::scaleToWidth(icon, 60);
        icon->setPosition(290 + 380 - 70, 177 + 120 - 25);
        content->addChild(icon);
    }
    if (eng::Label* respect = label(std::to_string(profile.respect), 16, kWhite, eng::Vec2(0.5f, 0.5f),
                                    eng::Vec2(290 + 380 - 25, 177 + 120 - 25))) {
        respect->setName("labelRespect");
        content->addChild(respect);
    }
    // Each pass makes one line of the box, the number at x 310 and its caption at x 390. The lines
    // lie at y 261 and 213.
    for (const auto& [count, key, y, name] :
         {std::tuple{profile.attacksWon, "user_profile_attacks_won", 0.7f, "labelAttacksWon"},
          std::tuple{profile.defensesWon, "user_profile_defense_won", 0.3f, "labelDefensesWon"}}) {
        if (eng::Label* number =
                label(std::to_string(count), 25, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(310, 177 + 120 * y))) {
            number->setName(name);
            content->addChild(number);
        }
        if (eng::Label* text =
                label(Lang::getString(key), 20, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(390, 177 + 120 * y)))
            content->addChild(text);
    }

    // Troops: bright when he has them.
    const std::set<std::string> has(profile.availableTroops.begin(), profile.availableTroops.end());
    int i = 0;
    for (const TroopKind& kind : troopKinds()) {
        eng::ui::Widget* cell = UnitFactory::CreateItemByWeapon(kind.unitType, kind.weapon, true, 0);
        // A kind without a cell is passed over before i is raised, so the grid has no hole in its
        // place.
        if (!cell) continue;
        cell->setName("troop_" + kind.name);
        if (eng::Node* strip = cell->childByName("Image_21")) strip->setVisible(false);
        // Needed for the dimming below: the opacity of 100 for a troop he lacks must reach the
        // pictures inside the cell as well.
        cell->setCascadeOpacity(true);
        social::scaleToWidth(cell, 80);
        cell->setOpacity(has.count(kind.name) ? 255 : 100);
        // The content size ignores the scale, so the size on screen is the product of the two.
        const float w = cell->contentSize().width * cell->scaleX();
        const float h = cell->contentSize().height * cell->scaleY();
        // Four cells to a row, each step 20 shorter than the cell so that neighbours overlap. With
        // w at 80, the cell with i = 5 is in column 1 of the second row: x is 60 + 10 = 70 and y
        // is 360 - (h - 20).
        cell->setPosition((i % 4) * (w - 20) + 10, 360 - static_cast<float>(i / 4) * (h - 20));
        content->addChild(cell);
        ++i;
    }

    // Buttons, only on another player's profile.
    if (userId != UserManager::userId) {
        // A tap comes after the reply's Profile has been destroyed, so the duel button keeps its
        // own copies of the texts.
        const std::string name = profile.name;
        const std::string clan = profile.clan;
        if (UserManager::hasDuel)
            content->addChild(okButton(Lang::getString("duel"), eng::Vec2(0, 1), eng::Vec2(20, 235),
                                       "duelButton", [scene, userId, name, clan] {
                                           // The slot is tested at the tap, not when the page is
                                           // built, so it may be filled or emptied in between.
                                           if (CreateDuel) CreateDuel(scene, userId, name, clan, "24 h");
                                       }));
        if (SceneHelper::DEBUGMODE) {
            // The button is made without an action because its callback needs a reference to the
            // button itself, which exists only after this call. The callback set below replaces
            // the empty one before any touch can arrive.
            eng::ui::Button* contact = okButton(Lang::getString("contact"), eng::Vec2(0, 1),
                                                eng::Vec2(145, 235), "contactButton", nullptr);
            // The confirm box can outlive the page content, so its callback checks through this
            // weak reference that the button is still there.
            eng::WeakRef<eng::ui::Button> weak(contact);
            contact->setTouchCallback([scene, weak](eng::ui::Widget*, TouchEventType type) {
                if (type != TouchEventType::Ended) return;
                // The gems are compared at the tap, so a balance that changed while the page was
                // open counts.
                if (GemManager::gems < kContactGems) {
                    EventManager::showError(Lang::getString("not_enough_gem"));
                    return;
                }
                ConfirmBox::create(
                    scene, Lang::getString("are_you_sure"), Lang::getString("want_to_contact"),
                    [weak] {
                        eng::ui::Button* button = weak.get();
                        if (!button) return;
                        // Touch goes off before the fade starts, so the button cannot be tapped
                        // again during the half second it takes.
                        button->setTouchEnabled(false);
                        button->runAction(eng::FadeOut::create(kFadeSeconds));
                    },
                    false);
            });
            content->addChild(contact);
        }
        content->addChild(okButton(Lang::getString("send_private_msg"), eng::Vec2(0, 1), eng::Vec2(20, 295),
                                   "messageButton", [scene, userId] { showPrivateMessage(scene, userId); }));
        content->addChild(
            okButton(Lang::getString("view_map"), eng::Vec2(0, 1), eng::Vec2(145, 295), "visitButton",
                     [userId] { EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(userId)); }));
    }

    // Achievements (left half) and challenge places (right half).
    eng::Sprite* header = picture("icons3/back_header_brown_light.png", false);
    header->setAnchor(eng::Vec2(0, 1));
    social::stretchTo(header, eng::Size(737, 55));
    // The header hangs from y 180 and is 55 tall, so its lower edge at 125 meets the top of the
    // list, which starts at 5 and is 120 tall.
    header->setPosition(-25, 180);
    content->addChild(header);
    if (eng::Label* title = label(Lang::getString("achievement"), 40, eng::Color4B(237, 216, 5, 255),
                                  eng::Vec2(0.5f, 0.5f), eng::Vec2(-25 + 737 / 2.0f, 150)))
        content->addChild(title);
    eng::ui::ScrollView* list = eng::ui::ScrollView::create();
    list->setName("achievementList");
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    list->setContentSize(eng::Size(680, 120));
    list->setPosition(10, 5);
    const float inner = listHeight(profile.achievements.size(), profile.challenges.size());
    // The inner container is never lower than the visible 120, even when there are few entries or
    // none.
    list->setInnerContainerSize(eng::Size(680, std::max(inner, 120.0f)));
    // The width of one item, (340 - 35) / 2 = 152.5. Achievements then start at x 10 and 172.5,
    // challenges at 355 and 517.5, and the last column ends at 670, inside the 680 of the list.
    const float w = (680 / 2.0f - 35) / 2;
    i = 0;
    for (const auto& [key, stars] : profile.achievements) {
        eng::ui::Panel* item = eng::ui::Panel::create(eng::Size(w, 40));
        item->setName("achievement_" + key);
        item->setAnchor(eng::Vec2(0, 1));
        eng::Sprite* box = picture("icons3/challengeGreenBox.png", false);
        box->setAnchor(eng::Vec2(0, 0));
        social::stretchTo(box, eng::Size(w, 36));
        item->addChild(box);
        // Without a filled slot or a table entry the item has no title, but its box and stars are
        // still drawn.
        const rapidjson::Value* info = AchievementInfo ? AchievementInfo(key) : nullptr;
        const std::string titleKey = "title_" + Lang::langKey;
        if (info && info->IsObject())
            if (eng::Label* name = label(social::textField(*info, titleKey.c_str()), 20, kWhite,
                                         eng::Vec2(0, 0.5f), eng::Vec2(70, 20), kListFont)) {
                name->setName("labelTitle");
                item->addChild(name);
            }
        // The number of stars lights them from the left: 2 gives on, on, off at x 5, 25 and 45.
        // The title starts at 70, clear of the last star, which ends at 65.
        for (int k = 1; k <= 3; ++k) addStar(item, stars >= k, 5 + 20.0f * (k - 1), 20);
        // Items are anchored at their top left corner, so the first row starts at the inner height
        // and each further row lies 40 lower. For i = 3 that is the right column of the second
        // row, x 172.5 and y inner - 40.
        item->setPosition(i % 2 == 0 ? 10 : 20 + w, inner - static_cast<float>(i / 2) * 40);
        list->addChild(item);
        ++i;
    }
    // The count starts again because the challenges fill their own pair of columns from the top.
    i = 0;
    for (const auto& [title, place] : profile.challenges) {
        eng::ui::Panel* item = eng::ui::Panel::create(eng::Size(w, 60));
        item->setName("challenge_" + title);
        item->setAnchor(eng::Vec2(0, 1));
        eng::Sprite* box = picture("icons3/challengeGreenBox.png", false);
        box->setAnchor(eng::Vec2(0, 0));
        social::stretchTo(box, eng::Size(w, 30));
        item->addChild(box);
        eng::Sprite* cup = picture(cupOf(place), false);
        cup->setName("cup");
        cup->setAnchor(eng::Vec2(0, 0));
        // The cup is scaled to a height of 54, which fits the 60 of a row. The test avoids
        // dividing by zero when the picture has no height.
        if (cup->contentSize().height > 0) cup->setScale(54 / cup->contentSize().height);
        item->addChild(cup);
        // The three cups speak for themselves; any other place is written as a number over the
        // sign.
        if (place < 1 || place > 3)
            if (eng::Label* number =
                    label(std::to_string(place), 15, kBlack, eng::Vec2(0.5f, 0.5f), eng::Vec2(12, 20))) {
                number->setName("labelPlace");
                item->addChild(number);
            }
        if (eng::Label* name = label(title, 15, kWhite, eng::Vec2(0, 0.5f), eng::Vec2(45, 15), kListFont))
            item->addChild(name);
        item->setPosition(i % 2 == 0 ? 355 : 365 + w, inner - static_cast<float>(i / 2) * 60);
        list->addChild(item);
        ++i;
    }
    content->addChild(list);

    if (eng::Node* spinner = sModalLayer->childByName(kSpinnerName)) {
        // The fade ends half a second later, and the spinner may be gone by then, so the closing
        // step asks the weak reference first.
        eng::WeakRef<eng::Node> weak(spinner);
        eng::Action* fade =
            eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::Call::create([weak] {
                                       if (eng::Node* node = weak.get()) node->setVisible(false);
                                   })});
        // The tag lets GetView stop this fade when the page is opened again before it has ended.
        spinner->runAction(fade, 1);
    }
}

// Opens a window of its own beside the profile. Each call makes a new one, and sMessageWindow then
// refers to the newest.
void ProfileManager::showPrivateMessage(SceneManager* scene, int userId) {
    if (!scene) return;
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return;
    sMessageWindow = window;
    window->setTitle(Lang::getString("chat_enterance"));
    window->setSize(450, 300);
    eng::ui::EditBox* box = HHelper::createFormEditBox(eng::Size(320, 140), "editbox.png", 25,
                                                       Lang::getString("chat_enterance"), kMessageMaxLength);
    box->setName("messageBox");
    box->setPosition(450 / 2.0f + 60, 150);
    window->addItem(box);
    // The button's callback reads the text at the tap, and does nothing if the box no longer
    // exists by then.
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    eng::ui::Button* send = okButton(Lang::getString("send"), eng::Vec2(0.5f, 0.5f),
                                     eng::Vec2(450 / 2.0f + 60, 40), "sendButton", [weakBox, userId] {
                                         if (eng::ui::EditBox* b = weakBox.get())
                                             sendPrivateMessage(b->text(), userId);
                                     });
    window->addItem(send);
}

// The checks run in order, office level first and then length. Each shows its own error and
// returns, so a refused message sends no request and the window stays open with its text.
void ProfileManager::sendPrivateMessage(const std::string& text, int userId) {
    Building* office = StructureManager::getOffice();
    if (!office || office->level < kMessageOfficeLevel) {
        EventManager::showError(HHelper::ReplaceStringPieceBy(Lang::getString("office_level_x_required"),
                                                              "%XXX%", std::to_string(kMessageOfficeLevel)));
        return;
    }
    const std::string message = HHelper::trim(text);
    // The length is counted in bytes after trimming. Five letters between spaces count as 5 and
    // are refused, while five letters of two bytes each in UTF-8 make 10 and pass.
    if (message.size() < kMinMessageBytes) {
        EventManager::showError(Lang::getString("please_enter_feedback_force"));
        return;
    }
    // The text is encoded so that a character such as "&" stays inside msg and does not begin
    // another parameter.
    Comm::get("ns=UserManager&m=sendPrivateMessage&userId=" + std::to_string(userId) +
                  "&msg=" + HHelper::urlEncode(message),
              [](rapidjson::Document* reply) {
                  // A failed request ends here, apart from a request that succeeded but whose
                  // message was not accepted, which "done" reports below.
                  if (!social::succeeded(reply)) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  if (social::boolField(*reply, "done")) {
                      // The window may have been closed while the request was under way; the weak
                      // reference then gives null and only the notice is shown.
                      if (ModalLayer* window = sMessageWindow.get()) window->close();
                      EventManager::showError(Lang::getString("message_received"));
                  } else {
                      // The window is left open, so the player keeps his text and can try again.
                      EventManager::showError(Lang::getString("message_receive_error"));
                  }
              });
}

void ProfileManager::install() {
    PageServices::ProfileGetView = [](SceneManager* world, int userId) { GetView(world, userId); };
}

// Drops the pointers without removing the nodes they refer to. CreateDuel and AchievementInfo are
// emptied too, so they must be filled again before duels can be sent or achievement titles shown,
// while the slot set by install is left as it is.
void ProfileManager::reset() {
    sModalLayer = nullptr;
    widget = nullptr;
    sMessageWindow = nullptr;
    sOpening = 0;
    CreateDuel = nullptr;
    AchievementInfo = nullptr;
}
