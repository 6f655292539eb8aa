// Troop donations to a gang request: the window of troop boxes, one per
// weapon and gender, and the donation of the donor's strongest matching
// soldier. The bar moves at once and a refusal takes it back; the soldier
// leaves the donor's army as it is sent, and comes back on a refusal.

#include <algorithm>
#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "social/ChatReplies.h"
#include "social/ChatWidgets.h"
#include "social/ClanChatManager.h"
#include "social/ResourceDonation.h"

// State shared by the window's taps, its close check and the replies still on their way. A pending
// reply holds it strongly, so msgId and the energy counts outlive a closed window. The nodes are
// held weakly and must be tested at each use.
struct ClanChatManager::TroopWindow {
    int msgId = 0;
    int current = 0;
    int max = 0;
    eng::WeakRef<ModalLayer> window;
    eng::WeakRef<eng::Sprite> emptyBar;
    eng::WeakRef<eng::Sprite> fullBar;
    eng::WeakRef<eng::Label> energyLabel;
    eng::WeakRef<eng::ui::Button> donateButton;
};

namespace {

using Chat = ClanChatManager;
constexpr const char* kTag = "chat";
// Opacity out of 255 for a box that has no soldier to send.
constexpr std::uint8_t kGreyed = 120;

// Answers 0 for an unknown weapon, a malformed entry or an energy that is not an integer.
// DonateTroop refuses a cost of 0, so such a weapon cannot be sent.
int weaponEnergy(const std::string& weapon) {
    const rapidjson::Value& table = WeaponManager::getWeaponsInfo();
    if (!table.IsObject()) return 0;
    const auto entry = table.FindMember(weapon.c_str());
    if (entry == table.MemberEnd() || !entry->value.IsObject()) return 0;
    const auto energy = entry->value.FindMember("energy");
    return energy != entry->value.MemberEnd() && energy->value.IsInt() ? energy->value.GetInt() : 0;
}

// Whether a soldier is one a box of that weapon and gender sends.
bool matches(Unit* unit, const std::string& gender, const std::string& weapon) {
    if (!unit || !unit->isSoldier()) return false;
    const std::string carried = unit->firstWeaponType();
    // Gender counts for pistols only. A box of another weapon takes any soldier whose first weapon
    // is that one, whatever his type.
    if (weapon == "pistol") return carried == "pistol" && unit->type == gender;
    return carried == weapon;
}

// The strongest matching soldier (the first on ties), or none.
Unit* strongest(const std::string& gender, const std::string& weapon) {
    Unit* best = nullptr;
    // The strict comparison keeps the earlier of two equals: of levels 2, 3, 3 the second soldier
    // is taken.
    for (Unit* unit : UnitManager::units)
        if (matches(unit, gender, weapon) && (!best || unit->level > best->level)) best = unit;
    return best;
}

// The name is also the box's data: refreshBoxes finds the box by it, and DonateTroop splits it at
// the first two hyphens. A weapon name must therefore contain no hyphen.
std::string boxName(const std::string& gender, const std::string& weapon) {
    return "item-" + weapon + "-" + gender;
}

// Greys out or enables every box of the window by the soldiers there are now.
void refreshBoxes(ModalLayer* window) {
    // Null is normal here: a reply may arrive after the window has closed, and the callers pass
    // what their weak reference still holds.
    if (!window) return;
    for (const auto& [gender, weapon] : Chat::TroopBoxKinds()) {
        auto* box = dynamic_cast<eng::ui::Widget*>(window->childByName(boxName(gender, weapon)));
        if (!box) continue;
        // Looked up afresh at each call, so the level shown is that of the soldier a tap would
        // send now.
        Unit* best = strongest(gender, weapon);
        box->setTouchEnabled(best != nullptr);
        box->setEnabled(best != nullptr);
        box->setOpacity(best ? 255 : kGreyed);
        if (eng::Node* level = box->childByName("_levelContainer"))
            if (auto* label = dynamic_cast<eng::Label*>(level->childByName("lblLevel")))
                label->setString(std::to_string(best ? best->level : 0));
    }
}

// The full bar takes its scale from the empty one, so both pictures must be equally wide. At 30 of
// 120 it gets a quarter of that scale; a max of 0 gives an empty bar instead of a division by
// zero.
void showBar(const Chat::TroopWindow& state) {
    eng::Sprite* empty = state.emptyBar.get();
    eng::Sprite* full = state.fullBar.get();
    if (empty && full)
        full->setScaleX(state.max > 0 ? empty->scaleX() * static_cast<float>(state.current) / state.max : 0);
    if (eng::Label* label = state.energyLabel.get())
        label->setString(std::to_string(state.current) + " / " + std::to_string(state.max));
}

// The message record follows the bar, when it is still in the chat.
void writeBack(int msgId, int current) {
    // All three chats are searched because the message id comes without its scope. Inactive
    // records keep their old value.
    for (auto* list : {&Chat::sGlobalsChatList, &Chat::sClansChatList, &Chat::sCafeChatList})
        for (auto& message : *list)
            if (message.msg_id == msgId && message.active) message.currentEnergy = current;
}

// Anchored at the left edge, so the scaling in showBar shrinks the bar towards the left. The shift
// by half the width centres it on its parent's origin.
eng::Sprite* barSprite(const char* picture) {
    eng::Sprite* bar = eng::Sprite::create(picture);
    bar->setAnchor(eng::Vec2(0, 0));
    bar->setPosition(-Chat::kBarWidth / 2, 0);
    social::stretchTo(bar, eng::Size(Chat::kBarWidth, Chat::kBarHeight));
    return bar;
}

}  // namespace

// Pairs are (gender, weapon), in that order. The window and refreshBoxes both walk this list, so
// they agree on the box names.
std::vector<std::pair<std::string, std::string>> ClanChatManager::TroopBoxKinds() {
    return WeaponManager::offeredSoldierKinds();
}

// Reuses the hospital's unit box without its name, health, price and time parts. Answers null when
// the layout cannot be read. The caller still has to name, place and fill the box, since
// refreshBoxes only finds boxes by name.
eng::ui::Widget* ClanChatManager::CreateTroopBox(const std::string& gender, const std::string& weapon) {
    eng::ui::Widget* box = eng::ui::LayoutReader::read("unit_hospital_box.json");
    if (!box) return nullptr;
    if (auto* icon = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(box, "imgUnitIcon")) {
        icon->loadPicture(gender == "male" ? "units/male.png" : "units/female.png");
        icon->loadPicture(weapon + "_" + gender + "_icon.png", eng::ui::PictureSource::Frame);
    }
    for (const char* gone : {"lblName", "progressHealth", "Image_21"})
        if (eng::Node* node = eng::ui::LayoutReader::find(box, gone)) node->removeFromParent();
    for (const char* hidden : {"imgMoneyIcon", "imgTimeIcon", "lblCost", "lblTime"})
        if (eng::Node* node = eng::ui::LayoutReader::find(box, hidden)) node->setVisible(false);
    return box;
}

// Money and oil requests go to their own window, and types other than "donate" are ignored. For
// troops it sets up the shared state first, then the bar, the boxes and the close check, which all
// work through that state.
void ClanChatManager::ShowDonationWindow(const DonationContext& context) {
    if (context.type == "donate_money" || context.type == "donate_oil") {
        ResourceDonation::show(context);
        return;
    }
    if (context.type != "donate") return;
    // Without a scene or a window it stops here, before the static state of an earlier window is
    // touched.
    ModalLayer* window = context.scene ? context.scene->createModalLayer(false) : nullptr;
    if (!window) return;
    auto state = std::make_shared<TroopWindow>();
    state->msgId = context.message.msg_id;
    state->current = context.currentEnergy;
    state->max = context.maxEnergy;
    // The record may have moved since the row was built.
    if (MessageList* list = listOf(context.message.scope))
        for (const auto& message : *list)
            if (message.msg_id == state->msgId && message.active) {
                state->current = message.currentEnergy;
                state->max = message.maxEnergy;
            }
    state->window = window;
    state->donateButton = context.donateButton;
    // This static reference keeps the state alive between taps. Opening another window replaces
    // it, and the old state then lives only as long as a pending reply holds it.
    sTroopWindow = state;
    sCurrentEnergy = state->current;
    sMaxEnergy = state->max;

    window->setTitle(Lang::getString("donate"));
    window->setSize(kDonationWindowWidth, kDonationWindowHeight);
    eng::Node* bar = eng::Node::create();
    bar->setAnchor(eng::Vec2(0.5f, 0.5f));
    bar->setPosition(kDonationWindowWidth / 2.0f, 300);
    eng::Sprite* empty = barSprite("loadingBarEmpty.png");
    eng::Sprite* full = barSprite("loadingBarFull.png");
    bar->addChild(empty);
    bar->addChild(full);
    eng::Label* label = eng::Label::createWithSystemFont("", Lang::TEXT_FONT, 20);
    label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    label->setAnchor(eng::Vec2(0.5f, 0));
    label->setPosition(0, 15);
    bar->addChild(label);
    window->addChild(bar);
    state->emptyBar = empty;
    state->fullBar = full;
    state->energyLabel = label;
    // Must follow the three assignments above, because showBar reaches the bar and label only
    // through the state and skips what is null.
    showBar(*state);

    const auto kinds = TroopBoxKinds();
    // Half the kinds per row gives two rows for an even count; five kinds make two columns and
    // three rows. The minimum of 1 avoids dividing by zero below when there is a single kind.
    const int c = std::max<int>(1, static_cast<int>(kinds.size()) / 2);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const auto& [gender, weapon] = kinds[k];
        eng::ui::Widget* box = CreateTroopBox(gender, weapon);
        // The position comes from k, so a box that fails to load leaves its place empty and the
        // others do not move.
        if (!box) continue;
        const int i = static_cast<int>(k);
        eng::Sprite* energy = eng::Sprite::createWithFrameName("energy.png");
        if (energy) {
            social::scaleToWidth(energy, 120);
            energy->setPosition(40, 10);
            box->addChild(energy);
        }
        if (eng::Label* cost = eng::Label::createWithTTF(std::to_string(weaponEnergy(weapon)),
                                                         "fonts/BerlinBFixed.ttf", 80)) {
            cost->setName("label");
            cost->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Vec2(2, -2));
            cost->setPosition(90, 0);
            box->addChild(cost);
        }
        if (eng::Sprite* levelBox = eng::Sprite::createWithFrameName("Export_0008_Unit_Level_Box.png")) {
            levelBox->setPosition(240, 70);
            eng::Label* level = eng::Label::createWithSystemFont("0", Lang::TEXT_FONT, 60);
            level->setColor(eng::Color3B(20, 20, 20));
            level->setAnchor(eng::Vec2(0.5f, 0.5f));
            level->setPosition(levelBox->contentSize().width / 2, levelBox->contentSize().height / 2);
            levelBox->addChild(level, 10);
            // refreshBoxes looks up this name and the container's name below to write the level.
            // The "0" is only there until its first call.
            level->setName("lblLevel");
            levelBox->setName("_levelContainer");
            box->addChild(levelBox, 10);
        }
        // The energy icon, cost and level were placed in the layout's own units, and shrink
        // together with the box here.
        social::scaleToWidth(box, 130);
        // With six kinds c is 3, so kind 4 lands in column 1, row 1, at (170, 180).
        box->setPosition((i % c) * 150 + 20, (i / c) * 140 + 40);
        box->setName(boxName(gender, weapon));
        const std::string name = box->name();
        std::weak_ptr<TroopWindow> weak = state;
        // The box holds the state weakly, so a tap does nothing once the state is gone. The name
        // is captured by value because the callback outlives this loop.
        box->setClickCallback([weak, name](eng::ui::Widget*) {
            if (auto open = weak.lock()) DonateTroop(open, name);
        });
        window->addChild(box, i * 10);
    }
    // Runs after the loop because it finds the boxes as children of the window.
    refreshBoxes(window);

    // The row's button goes once its request is full, checked for this window.
    std::weak_ptr<TroopWindow> weak = state;
    // Used only for its side effect: it answers true in every case, so it never keeps the window
    // open.
    window->canClose = [weak] {
        if (auto closing = weak.lock())
            if (closing->current >= closing->max)
                if (eng::ui::Button* button = closing->donateButton.get()) button->setVisible(false);
        return true;
    };
}

// Applies the whole donation before the request goes out. The reply then confirms it, undoes it
// when refused, or reports a consistency failure when unreadable, in which case nothing is taken
// back here.
void ClanChatManager::DonateTroop(const std::shared_ptr<TroopWindow>& window, const std::string& boxName) {
    if (!window) return;
    const std::size_t first = boxName.find('-');
    const std::size_t second = first == std::string::npos ? first : boxName.find('-', first + 1);
    if (second == std::string::npos) return;
    // For "item-pistol-male" the hyphens are at 4 and 11, which gives "pistol" and "male".
    const std::string weapon = boxName.substr(first + 1, second - first - 1);
    const std::string gender = boxName.substr(second + 1);

    Unit* soldier = strongest(gender, weapon);
    if (!soldier) {
        // The last one has already gone to this or another request.
        refreshBoxes(window->window.get());
        return;
    }
    const int cost = weaponEnergy(weapon);
    // A soldier must fit whole: at 90 of 100 a cost of 20 is refused, while a cost of 10 just
    // fills the bar.
    if (window->max - window->current < cost || cost <= 0) {
        EventManager::showError(Lang::getString("not_enough_energy"));
        return;
    }
    // The last check, because it already takes the fee. A refusal placed after it would have to
    // pay the fee back.
    if (!FundManager::deductMoney(kTroopFee)) {
        EventManager::showError(Lang::getString("not_enough_money"));
        return;
    }
    window->current += cost;
    if (sTroopWindow == window) sCurrentEnergy = window->current;
    writeBack(window->msgId, window->current);
    showBar(*window);

    // Out of the army now, so no second tap can send it again.
    eng::RefPtr<Unit> kept(soldier);
    // The soldier was just found in this same list, so the search succeeds and the erase below is
    // valid. The index is kept for putting him back.
    const auto place = std::find(UnitManager::units.begin(), UnitManager::units.end(), soldier);
    const std::size_t index = static_cast<std::size_t>(place - UnitManager::units.begin());
    UnitManager::units.erase(place);
    if (eng::Sprite* sprite = soldier->getSprite()) sprite->setVisible(false);
    refreshBoxes(window->window.get());

    const std::string body = "ns=ClanManager&m=sendTroop&unit_id=" + std::to_string(soldier->getId()) +
                             "&msg_id=" + std::to_string(window->msgId);
    // Captures the state and the soldier strongly: both must still exist when the reply comes,
    // even if the window has closed and the soldier is in no list.
    Comm::get(body, [window, cost, kept, index](rapidjson::Document* reply) {
        const std::optional<bool> done = social::readDonationReply(reply);
        if (!done) {
            EventManager::onConsistencyFailed();
            return;
        }
        if (*done) return;
        // Refused: the fee (not clamped by the bank: it was just paid), the
        // bar of this window only, and the soldier come back.
        FundManager::addMoneyUnclamped(kTroopFee);
        // Subtracts this cost instead of restoring an old value, since other donations may have
        // followed. From 40, sending 20 and then 10 gives 70; refusing the first leaves 50.
        window->current -= cost;
        if (sTroopWindow == window) sCurrentEnergy = window->current;
        writeBack(window->msgId, window->current);
        if (window->window.get()) showBar(*window);
        Unit* unit = kept.get();
        // The list may have shrunk meanwhile, so the index is capped at its size: old place 5 in a
        // list of 3 becomes the end.
        UnitManager::units.insert(UnitManager::units.begin() +
                                      static_cast<std::ptrdiff_t>(std::min(index, UnitManager::units.size())),
                                  unit);
        if (eng::Sprite* sprite = unit->getSprite()) sprite->setVisible(true);
        refreshBoxes(window->window.get());
        EventManager::showError(Lang::getString("troop_donation_refused"));
    });
}
