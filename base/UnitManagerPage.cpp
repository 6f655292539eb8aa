/*
 * Builds the page where the player looks over the soldiers, changes their weapons and sends them
 * to training. show lays out the window and makes a card for each soldier; a tapped card leads to
 * showSoldier, which fills in the details and wires the weapon slots to tapSlot, while the upgrade
 * button leads to tapUpgrade. These steps share statics such as content, shown and cards, which
 * reset clears before a new page is built, so the code serves one page at a time. Weapon changes
 * are made here and reported to the server; training is left to UnitManager.
 */
#include "base/UnitManagerPage.h"

#include <cmath>

#include "base/Building.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/KindLooks.h"
#include "base/ReplyCheck.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "base/WeaponryPage.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kTag = "UnitManagerPage";
const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
// The grid step, not the card's size: cards are 120 by 142, which leaves a gap of 10 both ways.
constexpr float kCellWidth = 130;
constexpr float kCellHeight = 152;

// Searches below the open page's layout and gives null when no page is open or the name is not
// found, so callers test the result.
eng::ui::Widget* widget(const char* name) {
    eng::ui::Widget* page = UnitManagerPage::content.get();
    return page ? eng::ui::LayoutReader::find(page, name) : nullptr;
}

// Slots count from 0 in the code and from 1 in the layout: slot 0 of "_imgTick" is "_imgTick01".
// The fixed "0" suits single-digit numbers only.
std::string slotName(const char* prefix, int slot) {
    return std::string(prefix) + "0" + std::to_string(slot + 1);
}

eng::ui::Widget* slotWidget(const char* prefix, int slot) {
    const std::string name = slotName(prefix, slot);
    return widget(name.c_str());
}

// The node that shows a text widget (its label once SetText ran).
eng::Node* shownNode(eng::ui::Widget* w) {
    if (auto* text = dynamic_cast<eng::ui::Text*>(w)) return HHelper::GetNodeByText(text);
    return w;
}

// Goes through shownNode, because hiding a text widget itself would not hide the label that took
// its place. A null widget is passed over.
void setVisible(eng::ui::Widget* w, bool on) {
    if (eng::Node* node = shownNode(w)) node->setVisible(on);
}

void setOpacity(eng::ui::Widget* w, std::uint8_t opacity) {
    if (eng::Node* node = shownNode(w)) node->setOpacity(opacity);
}

void loadFrame(const char* name, const std::string& frame) {
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(widget(name)))
        image->loadPicture(frame, eng::ui::PictureSource::Frame);
}

const rapidjson::Value& levelEntry(const Unit* soldier, int level) {
    const std::string key = std::to_string(level);
    return KindLooks::member(KindLooks::member(UnitManager::getUnitInfo(soldier->type), "upgrades"),
                             key.c_str());
}

// A weapon without the list is allowed to nobody, not to everybody.
bool allowsUnit(const rapidjson::Value& weaponEntry, const std::string& unitType) {
    const rapidjson::Value& allowed = KindLooks::member(weaponEntry, "allowed_units");
    if (!allowed.IsArray()) return false;
    for (const auto& item : allowed.GetArray())
        if (item.IsString() && unitType == item.GetString()) return true;
    return false;
}

// The pointer goes into the vector, so it holds only until cards is changed. Null when the soldier
// has no card.
UnitManagerPage::Card* cardOf(const Unit* soldier) {
    for (UnitManagerPage::Card& card : UnitManagerPage::cards)
        if (card.soldier.get() == soldier) return &card;
    return nullptr;
}

// The weapon has already changed on this side when the request goes out; a refusal is not undone
// here but reported as a consistency failure.
void sendAssignment(int unitId, int weaponId) {
    Comm::get("ns=WeaponManager&m=assignWeaponToUnit&unitId=" + std::to_string(unitId) +
                  "&weaponId=" + std::to_string(weaponId),
              [](rapidjson::Document* reply) {
                  if (!replySucceeded(reply)) EventManager::onConsistencyFailed();
              });
}

// Makes the card and its entry in cards, but leaves placing and attaching to the caller. Each
// picture is optional: a frame that cannot be made is left out and its pointer in the entry stays
// empty, which later users have to test.
eng::ui::Widget* makeCard(Unit* soldier, bool upgradable) {
    eng::ui::Panel* card = eng::ui::Panel::create(eng::Size(120, 142));
    card->setTouchEnabled(true);
    card->setAnchor(eng::Vec2(0, 0));
    UnitManagerPage::Card facts;
    facts.soldier = soldier;
    if (eng::ui::ImageView* back =
            eng::ui::ImageView::create("unit_back_small.png", eng::ui::PictureSource::Frame)) {
        back->setAnchor(eng::Vec2(0.5f, 0.5f));
        back->setScaleX(0.8f);
        back->setScaleY(0.9f);
        back->setPosition(59, 67);
        if (upgradable) {
            if (eng::ui::ImageView* badge =
                    eng::ui::ImageView::create("newItem.png", eng::ui::PictureSource::Frame)) {
                const eng::Size size = back->contentSize();
                // Brings the badge to a width of 20: a picture 40 wide is scaled by 0.5. The test
                // keeps an empty picture from dividing by zero.
                if (badge->contentSize().width > 0) badge->setScale(20 / badge->contentSize().width);
                badge->setAnchor(eng::Vec2(0.5f, 1));
                badge->setPosition(size.width - 20, size.height - 5);
                back->addChild(badge);
            }
        }
        card->addChild(back);
        // Remembered so that showSoldier can swap the frame when the card is selected.
        facts.background = back;
    }
    // Same pattern as UnitFactory::iconFrameName, for example "rifle_male_icon.png".
    const std::string iconFrame = soldier->firstWeaponType() + "_" + soldier->type + "_icon.png";
    if (eng::ui::ImageView* icon = eng::ui::ImageView::create(iconFrame, eng::ui::PictureSource::Frame)) {
        icon->setAnchor(eng::Vec2(0.5f, 0.5f));
        icon->setScale(0.45f);
        icon->setPosition(56, 66);
        card->addChild(icon);
        // Remembered so that tapSlot can change the picture along with the weapon.
        facts.icon = icon;
    }
    if (eng::ui::ImageView* box =
            eng::ui::ImageView::create("Export_0008_Unit_Level_Box.png", eng::ui::PictureSource::Frame)) {
        box->setAnchor(eng::Vec2(0.5f, 0.5f));
        box->setScale(0.45f);
        box->setPosition(96, 28);
        card->addChild(box);
    }
    if (eng::Label* name = eng::Label::createWithSystemFont(soldier->title, Lang::TEXT_FONT, 20, eng::Size(),
                                                            eng::TextHAlign::Center)) {
        name->setAnchor(eng::Vec2(0.5f, 0));
        name->setPosition(58, 111);
        card->addChild(name);
    }
    if (eng::Label* level =
            eng::Label::createWithSystemFont(std::to_string(soldier->level), "fonts/BadabomBBFixed.ttf", 20,
                                             eng::Size(), eng::TextHAlign::Center)) {
        level->setAnchor(eng::Vec2(0.5f, 0.5f));
        level->setPosition(96, 26);
        level->setTextColor(eng::Color4B(54, 33, 29, 255));
        card->addChild(level);
    }
    // The card may outlive its soldier, so the tap checks for it first and otherwise does nothing.
    const eng::WeakRef<Unit> weak(soldier);
    card->setTouchCallback([weak](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended) return;
        if (Unit* soldier = weak.get()) UnitManagerPage::showSoldier(soldier);
    });
    // The entry is copied in, so this has to follow the lines that set its background and icon.
    UnitManagerPage::cards.push_back(facts);
    return card;
}

}  // namespace

// Only lets go of the page's objects; it closes no window.
void UnitManagerPage::reset() {
    selectedUnitCard = nullptr;
    upgradeStampBlink = nullptr;
    window = nullptr;
    content = nullptr;
    cardList = nullptr;
    shown = nullptr;
    cards.clear();
}

// Gives a language key, not the shown text. Below 1.2 is slow, from there to just under 2
// moderate, and 2 or more fast.
const char* UnitManagerPage::speedClass(float speed) {
    // The float is compared with the double 1.2: a speed of exactly 1.2f
    // lies just above it and reads as moderate.
    if (static_cast<double>(speed) < 1.2) return "speed_slow";
    if (speed < 2) return "speed_moderate";
    return "speed_fast";
}

// Every type other than "male" counts as "female", and so does null.
std::string UnitManagerPage::genderWord(const Unit* soldier) {
    return soldier && soldier->type == "male" ? "male" : "female";
}

// Applies the level and gym rules of upgradeUnit without its messages. Money, a running hire and a
// busy gym are not looked at, so a soldier with the badge can still be refused.
bool UnitManagerPage::isUpgradable(Unit* soldier) {
    Building* gym = StructureManager::getGym();
    if (!gym || !soldier) return false;
    if (soldier->level >= UnitManager::getMaxLevel(soldier->type)) return false;
    // A next level without an "office_level" needs 0 and passes with any gym.
    return gym->level >= KindLooks::intMember(levelEntry(soldier, soldier->level + 1), "office_level");
}

ModalLayer* UnitManagerPage::show(SceneManager* world) {
    if (!world) return nullptr;
    HHelper::ClearAll();
    reset();
    // Made after reset, which would drop it again. One round takes two seconds, one fading out and
    // one fading in.
    upgradeStampBlink =
        eng::RepeatForever::create(eng::Sequence::create({eng::FadeOut::create(1), eng::FadeIn::create(1)}));
    ModalLayer* page = world->createModalLayer(false);
    if (!page) return nullptr;
    window = page;
    page->setTitle(Lang::getString("unit_management"));
    page->setSize(850, 550);
    // A window without a close menu gives a null node, and the event below is raised all the same.
    eng::Node* close =
        page->getCloseMenu() ? page->getCloseMenu()->childByName(ModalLayer::kCloseButtonName) : nullptr;
    EventManager::Raise(EventManager::UnitManagerClick, new NodeNameArg(close, ""), true);

    eng::ui::Widget* layout = eng::ui::LayoutReader::read("UnitManagerPage.json");
    if (!layout) {
        eng::Log::warn(kTag, "the unit management page layout could not be read");
        // The window stays open with its title only. content is still null, so showSoldier and
        // tapSlot do nothing on it.
        return page;
    }
    // Has to be set before the first widget() call, which searches below it.
    content = layout;
    const float width = layout->contentSize().width;
    // Ends at 810 times 1.08, about 875 wide, whatever the layout's own width. A layout without
    // width keeps its scale.
    if (width > 0) layout->setScale(810 / width * 1.08f);
    layout->setPosition(5, 10);
    page->addChild(layout);

    // Covers "_labelL01" to "_labelL05" and the matching "_labelR" names; a name the layout lacks
    // is skipped.
    for (int i = 1; i <= 5; ++i) {
        for (const char* side : {"_labelL0", "_labelR0"}) {
            if (auto* text = dynamic_cast<eng::ui::Text*>(widget((side + std::to_string(i)).c_str())))
                text->setTextColor(kBlack);
        }
    }
    for (int s = 0; s < kSlotCount; ++s)
        if (auto* text = dynamic_cast<eng::ui::Text*>(slotWidget("_labelWeapon", s)))
            text->setTextColor(kBlack);
    if (auto* caption = dynamic_cast<eng::ui::Text*>(widget("_labelBtnText"))) {
        caption->setTextColor(kBlack);
        caption->setPosition(656, 70);
        caption->setRotation(0);
        caption->setFontName("fonts/BadabomBBFixed.ttf");
        caption->setFontSize(50);
    }
    if (auto* name = dynamic_cast<eng::ui::Text*>(widget("_labelFullName")))
        name->setTextColor(eng::Color4B(232, 235, 4, 255));
    // Shares the caption's spot at (656, 70), so the word lies on the button; move one and the
    // other has to follow.
    if (eng::ui::Widget* button = widget("_btnUpgrade")) {
        button->setRotation(0);
        button->setScaleX(1.56f);
        button->setScaleY(1.08f);
        button->setPosition(656, 70);
        button->setTouchEnabled(true);
        button->setTouchCallback([](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::Ended) tapUpgrade();
        });
    }
    // From here on a label shows the caption, which is why showSoldier hides it through setVisible
    // and not on the widget.
    HHelper::SetText(widget("_labelBtnText"), Lang::getString("upgrade"), kWhite);
    if (auto* stamp = dynamic_cast<eng::ui::ImageView*>(widget("_imgUpgradeStamp"))) {
        stamp->loadPicture("unit_upgrading_stamp.png", eng::ui::PictureSource::Frame);
        stamp->setPosition(658, 77);
        stamp->setScale(2);
        stamp->setRotation(-5);
        stamp->setOpacity(0);
        // The blink is started once, here. showSoldier only switches the stamp's visibility and
        // never touches the action.
        stamp->runAction(upgradeStampBlink.get());
        stamp->setVisible(false);
    }
    // Clears what the layout file holds, so no sample values show before a soldier is chosen.
    for (int i = 1; i <= 5; ++i) HHelper::SetText(widget(("_labelR0" + std::to_string(i)).c_str()), "");
    for (int s = 0; s < kSlotCount; ++s) {
        setVisible(slotWidget("_imgTick", s), false);
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(slotWidget("_imgWeapon", s)))
            image->loadPicture("", eng::ui::PictureSource::Frame);
    }
    loadFrame("_imgPassport", "");
    loadFrame("_imgUnitFull", "");
    // Multiplies the layout's own scale, so it may run only once for each layout read; a second
    // pass would enlarge the picture again.
    if (eng::ui::Widget* full = widget("_imgUnitFull")) full->setScale(full->scale() * 2.4f);
    // The order has to match the values showSoldier writes: caption 3 is the speed, and so is
    // "_labelR03".
    const char* captions[] = {"level", "age", "speed", "strength", "accuracy"};
    for (int i = 0; i < 5; ++i)
        HHelper::SetText(widget(("_labelL0" + std::to_string(i + 1)).c_str()), Lang::getString(captions[i]));

    eng::ui::ScrollView* list = eng::ui::ScrollView::create();
    list->setContentSize(eng::Size(780, 700));
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    list->setDirection(eng::ui::ScrollDirection::Horizontal);
    list->setAnchor(eng::Vec2(0, 0));
    list->setPosition(10, 15);
    // Without the holder the list goes straight onto the layout, so the cards stay reachable.
    if (eng::ui::Widget* holder = widget("_imgUnitsListContainer")) {
        holder->addChild(list);
    } else {
        layout->addChild(list);
    }
    // Kept so that tapSlot can lock the list while its effect runs.
    cardList = list;

    std::vector<eng::ui::Widget*> upgradableCards, otherCards;
    Unit* firstShown = nullptr;
    bool shownUpgradable = false;
    for (Unit* unit : UnitManager::units) {
        if (!unit->isSoldier()) continue;
        const bool upgradable = isUpgradable(unit);
        (upgradable ? upgradableCards : otherCards).push_back(makeCard(unit, upgradable));
        // Picks the first upgradable soldier, or the first soldier when none is. With A not
        // upgradable and B and C upgradable, A is taken, then replaced by B, and C changes
        // nothing. This is also the soldier whose card comes first in the list.
        if (!firstShown || (upgradable && !shownUpgradable)) {
            firstShown = unit;
            shownUpgradable = upgradable;
        }
    }
    // Upgradable soldiers come first; within both groups the order of `units` is kept.
    std::vector<eng::ui::Widget*> all = upgradableCards;
    all.insert(all.end(), otherCards.begin(), otherCards.end());
    for (std::size_t k = 0; k < all.size(); ++k) {
        // Fills columns of two, top before bottom: card 0 sits at (10, 162), card 1 at (10, 10)
        // and card 2 at (140, 162).
        all[k]->setPosition(static_cast<float>(k / 2) * kCellWidth + 10, k % 2 == 0 ? kCellHeight + 10 : 10);
        list->addChild(all[k]);
    }
    // An odd last card still needs a full column: 5 cards make 3 columns and an inner width of
    // 410.
    const float columns = std::ceil(static_cast<float>(all.size()) / 2);
    list->setInnerContainerSize(eng::Size(columns * kCellWidth + 20, 2 * kCellHeight));
    list->scrollToBottomLeft(1);

    // With no soldier to show, the pictures, values and weapon slots are hidden instead of
    // standing empty.
    const bool any = firstShown != nullptr;
    std::vector<eng::ui::Widget*> values = {widget("_imgPassport"), widget("_imgUnitFull")};
    for (int i = 1; i <= 5; ++i) values.push_back(widget(("_labelR0" + std::to_string(i)).c_str()));
    for (int s = 0; s < kSlotCount; ++s) {
        values.push_back(slotWidget("_imgWeapon", s));
        values.push_back(slotWidget("_labelWeapon", s));
    }
    for (eng::ui::Widget* w : values) setVisible(w, any);
    // Runs after the cards exist, because it looks up the soldier's card to mark it as selected.
    if (firstShown) showSoldier(firstShown);
    return page;
}

void UnitManagerPage::showSoldier(Unit* soldier) {
    if (!soldier || !content.get()) return;
    // Set before the slots are wired: tapSlot acts only for the soldier held here.
    shown = soldier;
    HHelper::SetText(widget("_labelFullName"), soldier->title, kBlack);
    HHelper::SetText(widget("_labelR01"), std::to_string(soldier->level));
    HHelper::SetText(widget("_labelR02"), Job::createLabel(soldier->soldierAge()));
    HHelper::SetText(widget("_labelR03"), Lang::getString(speedClass(soldier->speed)));
    // The fraction is dropped for display: 87.9 reads as 87.
    HHelper::SetText(widget("_labelR04"), std::to_string(static_cast<int>(soldier->soldierStrength())));
    HHelper::SetText(widget("_labelR05"), std::to_string(static_cast<int>(soldier->soldierAccuracy())));

    // The old card is reset before the new one is marked. When the same card is tapped again both
    // are one picture, and the other order would leave it unmarked.
    if (eng::ui::ImageView* previous = selectedUnitCard.get())
        previous->loadPicture("unit_back_small.png", eng::ui::PictureSource::Frame);
    if (Card* card = cardOf(soldier); card && card->background.get()) {
        card->background->loadPicture("unit_back_small_selected.png", eng::ui::PictureSource::Frame);
        selectedUnitCard = card->background.get();
    }

    const std::string carried = soldier->firstWeaponType();
    const std::string gender = genderWord(soldier);
    int slot = 0;
    const rapidjson::Document& table = WeaponManager::getWeaponsInfo();
    // Slots are filled in table order with the weapon types this soldier may carry. A type it may
    // not carry uses up no slot, and types beyond kSlotCount are not shown.
    for (auto it = table.MemberBegin(); it != table.MemberEnd() && slot < kSlotCount; ++it) {
        if (!allowsUnit(it->value, soldier->type)) continue;
        const std::string type = it->name.GetString();
        const std::string title = WeaponryPage::titleOf(type);
        HHelper::SetText(slotWidget("_labelWeapon", slot), title);
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(slotWidget("_imgWeapon", slot)))
            image->loadPicture("weapons/" + type + "/icon.png");
        setVisible(slotWidget("_imgTick", slot), type == carried);
        // Remembered so that tapSlot can take this tick away without going through the slots
        // again.
        if (type == carried) tickedWeaponSlot = slot;
        // A pistol needs no free weapon, and the carried type counts because getFreeWeapon passes
        // over the soldier's own. Other types are dimmed to 128 but still take taps, which then
        // explain what is missing.
        const bool available = UnitManager::getFreeWeapon(type) || type == "pistol" || type == carried;
        for (const char* part : {"_imgWeapon", "_labelWeapon", "_imgTickPlace"})
            setOpacity(slotWidget(part, slot), available ? 255 : 128);
        const eng::WeakRef<Unit> weak(soldier);
        for (const char* part : {"_imgWeapon", "_imgTickPlace"}) {
            if (eng::ui::Widget* target = slotWidget(part, slot)) {
                target->setTouchEnabled(true);
                target->setTouchCallback(
                    [slot, type, title, weak](eng::ui::Widget*, eng::ui::TouchEventType event) {
                        // Slot, type and title are copies made for this soldier; a soldier that
                        // has gone arrives as null and is turned away.
                        if (event == eng::ui::TouchEventType::Ended) tapSlot(slot, type, title, weak.get());
                    });
            }
        }
        ++slot;
    }
    // Slots past the soldier's last weapon type keep their pictures, but
    // their taps (set up for an earlier soldier) must not act on that one.
    for (; slot < kSlotCount; ++slot) {
        for (const char* part : {"_imgWeapon", "_imgTickPlace"})
            if (eng::ui::Widget* target = slotWidget(part, slot)) target->setTouchCallback(nullptr);
    }

    loadFrame("_imgPassport", carried + "_" + gender + "_passport.png");
    loadFrame("_imgUnitFull", carried + "_" + gender + "_full.png");
    // The job that upgradeUnit sets on the soldier is what marks it as training.
    const bool training = soldier->job != nullptr;
    // The stamp and the button take turns in nearly the same place; during the tutorial an idle
    // soldier shows neither.
    const bool buttonShown = !training && !SceneManager::GetTutorialMode();
    setVisible(widget("_btnUpgrade"), buttonShown);
    setVisible(widget("_labelBtnText"), buttonShown);
    setVisible(widget("_imgUpgradeStamp"), training);
}

void UnitManagerPage::tapSlot(int slot, const std::string& weaponType, const std::string& title,
                              Unit* soldier) {
    // A slot set up for another soldier (the page moved on) does nothing.
    if (!soldier || soldier != shown.get() || !content.get()) return;
    const std::string carried = soldier->firstWeaponType();
    // Tapping the carried type changes nothing. The weapon itself is tested too, so a soldier
    // holding none can still be given one of the type it reads as.
    if (soldier->getWeapon() && carried == weaponType) return;
    // The request below names the soldier by its server id, which a fresh hire does not have yet.
    if (UnitManager::isBeingHired(soldier)) {
        EventManager::showError(Lang::getString("unit_still_hiring"));
        return;
    }
    // The old weapon needs no handing back: a weapon counts as free once no soldier carries it
    // first.
    Weapon* free = UnitManager::getFreeWeapon(weaponType);
    if (free) {
        // The soldier kind hands a stealing suit its wearer's team.
        soldier->setWeapons({free});
        sendAssignment(soldier->getId(), free->getId());
    } else if (weaponType != "pistol") {
        EventManager::showError(
            HHelper::ReplaceStringPieceBy(Lang::getString("have_no_selected_weapon"), "%XXX%", title));
        return;
    } else {
        // No listed pistol is free, so the soldier's weapons are emptied and the server is told
        // -1, the same id the factory gives a soldier's own pistol.
        soldier->setWeapons({});
        sendAssignment(soldier->getId(), -1);
    }
    // Reached only after the weapon has changed, so a refused tap leaves the tick where it was.
    setVisible(slotWidget("_imgTick", tickedWeaponSlot), false);
    setVisible(slotWidget("_imgTick", slot), true);
    tickedWeaponSlot = slot;

    // Asked again instead of using the tapped type, because the soldier decides what it shows
    // after its weapons were emptied.
    const std::string now = soldier->firstWeaponType();
    const std::string gender = genderWord(soldier);
    // Held weakly: each puff removes itself when it finishes, which may be before the delayed step
    // below runs.
    std::vector<eng::WeakRef<eng::ParticleSystem>> smoke;
    if (eng::ui::Widget* holder = widget("_imgParticle")) {
        holder->setScaleX(1.3f);
        holder->setScaleY(1.2f);
        for (float y : {200.0f, 100.0f, 0.0f, -100.0f, -200.0f}) {
            if (eng::ParticleSystem* puff =
                    eng::ParticleSystem::create("particles/lightSmoke/particle.plist")) {
                puff->setAutoRemoveOnFinish(true);
                puff->setPosition(0, y);
                holder->addChild(puff);
                smoke.emplace_back(puff);
            }
        }
    }
    // Keeps the player from choosing another soldier during the effect, whose picture the delayed
    // step would then overwrite with this one's. That step unlocks the list again.
    if (eng::ui::ScrollView* list = cardList.get()) list->setEnabled(false);
    if (auto* full = dynamic_cast<eng::ui::ImageView*>(widget("_imgUnitFull"))) {
        const std::string frame = now + "_" + gender + "_full.png";
        // The large picture is swapped only after the delay, behind the smoke, while the passport
        // and the card icon below change at once. The frame name is captured now, so the step does
        // not need the soldier. Its cast holds because the action runs on this very image.
        full->runAction(eng::Sequence::create({eng::Delay::create(kChangeEffectSeconds),
                                               eng::CallWithNode::create([smoke, frame](eng::Node* node) {
                                                   for (const auto& puff : smoke)
                                                       if (eng::ParticleSystem* p = puff.get())
                                                           p->stopEmitting();
                                                   static_cast<eng::ui::ImageView*>(node)->loadPicture(
                                                       frame, eng::ui::PictureSource::Frame);
                                                   if (eng::ui::ScrollView* list = cardList.get())
                                                       list->setEnabled(true);
                                               })}));
    }
    loadFrame("_imgPassport", now + "_" + gender + "_passport.png");
    // The soldier may have no card, or a card whose icon could not be made; the weapon change
    // stands either way.
    if (Card* card = cardOf(soldier); card && card->icon.get())
        card->icon->loadPicture(now + "_" + gender + "_icon.png", eng::ui::PictureSource::Frame);
}

void UnitManagerPage::tapUpgrade() {
    Unit* soldier = shown.get();
    ModalLayer* page = window.get();
    if (!soldier || !page) return;
    // Spares the player a pointless question. The rules that count are checked again in
    // upgradeUnit once the player accepts.
    if (soldier->level >= UnitManager::getMaxLevel(soldier->type)) {
        EventManager::showError(Lang::getString("unit_reached_max_level"));
        return;
    }
    // The question shows the table's price and time for the next level: a level 2 soldier reads
    // the "3" entry.
    const rapidjson::Value& next = levelEntry(soldier, soldier->level + 1);
    std::string text = HHelper::ReplaceStringPieceBy(Lang::getString("unit_upgrade_confirm_message"), "%XXX%",
                                                     std::to_string(KindLooks::intMember(next, "cost")));
    text = HHelper::ReplaceStringPieceBy(text, "%YYY%", Job::createLabel(KindLooks::intMember(next, "time")));
    // The question can stay open while the soldier goes; accepting then starts no training.
    const eng::WeakRef<Unit> weak(soldier);
    SceneManager* scene = soldier->sceneManager;
    auto accept = [weak] {
        if (Unit* unit = weak.get()) UnitManager::upgradeUnit(unit);
        // Closes the page whether or not the training started. The window is looked up at that
        // moment, so a page that is already gone is not touched.
        if (ModalLayer* open = window.get()) open->close();
    };
    // When this hook is set it asks the question in place of the ConfirmBox, with the same texts
    // and the same accept step.
    if (JobManager::askConfirmation) {
        JobManager::askConfirmation(scene, Lang::getString("are_you_sure"), text, accept);
        return;
    }
    ConfirmBox::create(scene, Lang::getString("are_you_sure"), text, accept, false);
}
