// Deployment and energy of the raid: the unit bar of soldier groups, the
// start button, placing the selected soldier for its weapon's energy, the
// start of the attack at the first placement and the energy every destroyed
// building gives back.

#include <algorithm>
#include <string>

#include "base/Building.h"
#include "base/StructureManager.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "combat/ISoldier.h"
#include "combat/ScoutScene.h"
#include "combat/SoldierKinds.h"
#include "combat/Townsfolk.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "core/ScoreLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ShaderProgram.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"

namespace {

using eng::ui::LayoutReader;

constexpr const char* kTag = "deploy";
constexpr const char* kTextFont = "fonts/BerlinBFixed.ttf";
constexpr const char* kCounterFont = "fonts/BitmapBerlinB.fnt";
constexpr const char* kSelectedBox = "unit_back_small_selected.png";
constexpr const char* kBox = "unit_back_small.png";

// The card's tag is the count of soldiers left in its group, and this label only mirrors it. Code
// that changes the tag has to call this, and showCardState as well when the count reaches or
// leaves zero.
void showCount(eng::ui::Widget* card) {
    if (auto* label = dynamic_cast<eng::Label*>(card->childByName("lblCount")))
        label->setString(std::to_string(card->tag()));
}

// An empty group's icon is grey and its card cannot be touched.
void showCardState(eng::ui::Widget* card) {
    const bool hasSoldiers = card->tag() > 0;
    if (eng::Node* icon = LayoutReader::find(card, UnitFactory::kBoxIcon)) {
        // For an image view the shader goes on the picture inside it, which may be missing, hence
        // the second null check.
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(icon)) icon = image->picture();
        if (icon)
            eng::NodePrograms::setProgram(
                icon, hasSoldiers ? HHelper::getRgbShader() : HHelper::getGrayscaleShader());
    }
    card->setOpacity(hasSoldiers ? 255 : ScoutScene::kEmptyCardOpacity);
    card->setEnabled(hasSoldiers);
}

}  // namespace

// ---- Energy ------------------------------------------------------------------------

void ScoutScene::addEnergy(int n) {
    // The amount may be negative, but the total stops at zero: 3 with -5 gives 0. A purchase that
    // must be refused when energy is short goes through deductEnergy instead.
    energy += n;
    if (energy < 0) energy = 0;
    updateEnergyLabel();
}

void ScoutScene::updateEnergyLabel() {
    // Energy is counted even while there is no node to show it on.
    if (!energyNode) return;
    if (auto* label = dynamic_cast<ScoreLabel*>(energyNode->childByName("label"))) label->setScore(energy);
}

// The listener holds the scene weakly, so an event that comes after the scene is gone does
// nothing. Energy is added for every such event, whatever its argument; the pulse of the counter
// needs a game object argument and an energy node.
void ScoutScene::listenForDestruction() {
    eng::WeakRef<ScoutScene> self(this);
    EventManager::Listen(EventManager::BuildingDestroyed, [self](IArg* arg) {
        ScoutScene* raid = self.get();
        if (!raid) return;
        raid->addEnergy(kEnergyPerBuilding);
        if (!dynamic_cast<IGameObjectArg*>(arg) || !raid->energyNode) return;
        // Both scales are absolute, so the last step brings the node back to 1.0 even when two
        // pulses overlap.
        raid->energyNode->runAction(
            eng::Sequence::create({eng::EaseIn::create(eng::ScaleTo::create(0.2, 1.2f), 0.2f),
                                   eng::EaseOut::create(eng::ScaleTo::create(0.2, 1.0f), 0.2f)}));
    });
}

// A null soldier is priced as one with a pistol. The cards show the price of their group's weapon,
// which agrees with this one because matchesGroup requires the same weapon type.
int ScoutScene::priceOf(ISoldier* soldier) {
    return WeaponManager::getEnergyForWeapon(soldier ? soldier->firstWeaponType() : "pistol");
}

// ---- Groups ------------------------------------------------------------------------

std::vector<SoldierGroup> ScoutScene::groupList() {
    // The order of the offered kinds becomes the order of the cards from left to right, and so
    // decides which group is selected first. The cards themselves are filled in later by
    // _showUnits2.
    std::vector<SoldierGroup> list;
    for (const auto& [unit, weapon] : WeaponManager::offeredSoldierKinds()) list.push_back({unit, weapon});
    return list;
}

// Decides both what a card counts and who can be picked from it. A soldier without a weapon,
// without health or already deployed belongs to no group.
bool ScoutScene::matchesGroup(ISoldier* soldier, const SoldierGroup& group) {
    if (!soldier || !soldier->getWeapon() || !(soldier->GetCurrentHealth() > 0) || soldier->deployed)
        return false;
    const std::string weapon = soldier->firstWeaponType();
    // Any weapon other than the pistol decides alone: men and women who carry it share the group,
    // whatever its unitType says.
    if (group.weaponType != "pistol") return weapon == group.weaponType;
    if (weapon != "pistol") return false;
    // The class decides, not the type text: a pistol group is of men or of women.
    if (group.unitType == "male") return dynamic_cast<Male*>(soldier) != nullptr;
    if (group.unitType == "female") return dynamic_cast<Female*>(soldier) != nullptr;
    return false;
}

// Highest health wins, then the higher level, then the earlier place in the unit list. Of soldiers
// with health 80 at level 1, 80 at level 3 and 60 at level 9, the second is taken. The result is
// null when the group has nobody left.
ISoldier* ScoutScene::bestCandidate(const SoldierGroup& group) {
    ISoldier* best = nullptr;
    for (Unit* unit : UnitManager::units) {
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        if (!matchesGroup(soldier, group)) continue;
        if (!best || soldier->GetCurrentHealth() > best->GetCurrentHealth() ||
            (soldier->GetCurrentHealth() == best->GetCurrentHealth() && soldier->level > best->level))
            best = soldier;
    }
    return best;
}

// The pointer leads into groups and is good only until _showUnits2 fills that list again.
const SoldierGroup* ScoutScene::groupOf(eng::ui::Widget* card) const {
    for (const SoldierGroup& group : groups)
        if (group.card == card) return &group;
    return nullptr;
}

// Groups are stored in card order, so this is the leftmost card that still has soldiers.
eng::ui::Widget* ScoutScene::firstCardWithSoldiers() const {
    for (const SoldierGroup& group : groups)
        if (group.card && group.card->tag() > 0) return group.card;
    return nullptr;
}

void ScoutScene::showCardBox(eng::ui::Widget* card, bool selected) {
    if (!card) return;
    if (auto* box = LayoutReader::findAs<eng::ui::ImageView>(card, UnitFactory::kBoxBack))
        box->loadPicture(selected ? kSelectedBox : kBox, eng::ui::PictureSource::Frame);
}

// With a null soldier the card keeps what it showed before, so the result of bestCandidate can be
// passed in unchecked.
void ScoutScene::showSoldierOnCard(eng::ui::Widget* card, ISoldier* soldier) {
    if (!card || !soldier) return;
    if (eng::Node* box = card->childByName("_levelContainer"))
        if (auto* level = dynamic_cast<eng::Label*>(box->childByName("lblLevel")))
            level->setString(std::to_string(soldier->level));
    if (auto* bar = dynamic_cast<eng::Sprite*>(card->childByName("_healthBar"))) {
        const float total = soldier->GetTotalHealth();
        const float width = bar->contentSize().width;
        // A soldier with no total health shows an empty bar instead of dividing by zero. At 50 of
        // 100 health the bar is drawn half of kCardHealthBarWidth wide, whatever the width of its
        // picture. Only the x scale changes, so the height set when the card was built remains.
        const float share = total > 0 ? soldier->GetCurrentHealth() / total : 0;
        bar->setScaleX(width > 0 ? share * (kCardHealthBarWidth / width) : 0);
    }
}

// ---- The unit bar --------------------------------------------------------------------

void ScoutScene::_showUnits2() {
    // The selection and the groups point at cards of the old bar, so they are cleared before that
    // bar is removed, and also when there is no layer to build a new one on.
    selectedGroup = nullptr;
    selectedSoldier = nullptr;
    groups.clear();
    eng::Layer* hud = world ? world->infoLayer : nullptr;
    if (!hud) return;
    if (unitBar) unitBar->removeFromParent();
    unitBar = eng::ui::ScrollView::create();
    unitBar->setContentSize(eng::Size(650, 125));
    unitBar->setBounceEnabled(true);
    unitBar->setClippingEnabled(true);
    unitBar->setDirection(eng::ui::ScrollDirection::Horizontal);
    unitBar->setAnchor(eng::Vec2(0, 0));
    unitBar->setPosition(40, 0);
    hud->addChild(unitBar, -1);
    if (eng::Sprite* border = eng::Sprite::createWithFrameName("scout_scene_border.png")) {
        if (border->contentSize().width > 0) border->setScale(950 / border->contentSize().width);
        border->setAnchor(eng::Vec2(0, 0));
        border->setPosition(20, 0);
        hud->addChild(border, -1);
    }

    // The list is complete before the loop takes references into it; adding a group later could
    // move the entries and leave those references dangling.
    groups = groupList();
    unitBar->setInnerContainerSize(eng::Size(static_cast<float>(groups.size()) * kCardStep + 20, 125));
    eng::WeakRef<ScoutScene> self(this);
    // Runs from right to left. The signed index is what lets the loop end after 0 and skip an
    // empty list, which an unsigned one would not.
    for (int index = static_cast<int>(groups.size()) - 1; index >= 0; --index) {
        SoldierGroup& group = groups[static_cast<std::size_t>(index)];
        eng::ui::Widget* card = UnitFactory::CreateItemByWeapon(group.unitType, group.weaponType, true, 0);
        // The group stays in the list with no card and its place in the bar stays empty, since
        // positions follow the index. Later searches have to allow for such a group, as
        // firstCardWithSoldiers does.
        if (!card) {
            eng::Log::warn(kTag, "no card for " + group.weaponType + "-" + group.unitType);
            continue;
        }
        group.card = card;
        card->setName("item-" + group.weaponType + "-" + group.unitType);
        // The count starts at zero and is raised below for each soldier that matches.
        card->setTag(0);
        card->setTouchEnabled(true);
        // Lets the opacity set by showCardState reach the icon and labels on the card too.
        card->setCascadeOpacity(true);
        card->setCascadeColor(true);

        if (eng::Label* count = eng::Label::createWithSystemFont("0", kTextFont, 80)) {
            count->setName("lblCount");
            count->setTextColor(eng::Color4B(236, 76, 79, 255));
            count->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
            count->setAnchor(eng::Vec2(0, 0));
            count->setPosition(40, 190);
            card->addChild(count, 50);
        }
        if (eng::Sprite* energyIcon = eng::Sprite::createWithFrameName("energy.png")) {
            if (energyIcon->contentSize().width > 0)
                energyIcon->setScale(120 / energyIcon->contentSize().width);
            energyIcon->setPosition(40, 10);
            card->addChild(energyIcon);
        }
        // Looked up by the group's weapon, so even an empty group shows its price.
        const int price = WeaponManager::getEnergyForWeapon(group.weaponType);
        if (eng::Label* label = eng::Label::createWithTTF(std::to_string(price), kTextFont, 80)) {
            label->setName("label");
            label->enableShadow(eng::Color4B(0, 0, 0, 255), eng::Vec2(2, -2));
            label->setPosition(90, 0);
            card->addChild(label);
        }
        if (eng::Sprite* bar = eng::Sprite::createWithFrameName("loadingBarFull.png")) {
            bar->setName("_healthBar");
            bar->setAnchor(eng::Vec2(0, 0.5f));
            bar->setPosition(30, 290);
            const eng::Size size = bar->contentSize();
            // Stretches the picture to kCardHealthBarWidth by 30: one that is 60 high gets a y
            // scale of 0.5. An empty picture is left unscaled to avoid dividing by zero.
            if (size.width > 0 && size.height > 0)
                bar->setScale(kCardHealthBarWidth / size.width, 30 / size.height);
            card->addChild(bar, 20);
        }
        if (eng::Sprite* box = eng::Sprite::createWithFrameName("Export_0008_Unit_Level_Box.png")) {
            box->setName("_levelContainer");
            box->setPosition(240, 70);
            if (eng::Label* level = eng::Label::createWithSystemFont("", kTextFont, 60)) {
                level->setName("lblLevel");
                level->setTextColor(eng::Color4B(20, 20, 20, 255));
                level->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
                level->setAnchor(eng::Vec2(0.5f, 0.5f));
                level->setPosition(box->contentSize().width / 2, box->contentSize().height / 2);
                box->addChild(level, 10);
            }
            card->addChild(box, 10);
        }
        card->setPosition(kCardStep * static_cast<float>(index), 15);
        // A card 290 wide is scaled by 90 / 300 = 0.3. The positions and font sizes of its
        // children above are in the card's own, larger units. The extra 10 also keeps the divisor
        // above zero.
        const float width = card->contentSize().width;
        card->setScale(90 / (width + 10));
        unitBar->addChild(card, index);

        // One pass counts the group and finds its best soldier. The ranking is the same as in
        // bestCandidate and must be changed together with it, or a card would show one soldier at
        // first and another once it is selected.
        ISoldier* best = nullptr;
        for (Unit* unit : UnitManager::units) {
            auto* soldier = dynamic_cast<ISoldier*>(unit);
            if (!matchesGroup(soldier, group)) continue;
            card->setTag(card->tag() + 1);
            if (!best || soldier->GetCurrentHealth() > best->GetCurrentHealth() ||
                (soldier->GetCurrentHealth() == best->GetCurrentHealth() && soldier->level > best->level)) {
                best = soldier;
                // Only provisional: each further group with soldiers overwrites it, and
                // selectGroup below makes the final choice.
                selectedSoldier = soldier;
                selectedGroup = card;
                showSoldierOnCard(card, soldier);
            }
        }
        showCount(card);
        showCardState(card);
        showCardBox(card, false);
        // The scene is held weakly because the card may outlive it. Only a finished touch selects;
        // the start of one may turn into scrolling the bar.
        card->setTouchCallback([self, card](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            if (ScoutScene* raid = self.get()) raid->selectGroup(card);
        });
    }
    if (eng::ui::Widget* first = firstCardWithSoldiers()) {
        selectGroup(first);
    } else {
        // With nobody to place, both are null, and deploy2 then treats a tap as a spell once the
        // attack runs.
        selectedGroup = nullptr;
        selectedSoldier = nullptr;
    }
}

// Makes the card current, shows its box as selected and picks the soldier that the next tap on the
// map will place. A widget that is not a card of a current group is ignored. The previous card's
// box is reset first, so that one box at most stays marked.
void ScoutScene::selectGroup(eng::ui::Widget* card) {
    const SoldierGroup* group = groupOf(card);
    if (!group) return;
    if (selectedGroup && selectedGroup != card) showCardBox(selectedGroup, false);
    selectedGroup = card;
    showCardState(card);
    // An empty card stops here, before spell mode is left and before a soldier is looked for.
    if (card->tag() <= 0) return;
    unselectSpellButtons();
    showCardBox(card, true);
    spellMode = 0;
    ISoldier* best = bestCandidate(*group);
    selectedSoldier = best;
    showSoldierOnCard(card, best);
}

void ScoutScene::unselectSpellButtons() {
    for (eng::ui::ImageView* button : {flareButton, healButton, freezeButton})
        if (button) button->loadPicture("flare.png");
}

// ---- The start and the deployment ---------------------------------------------------------

void ScoutScene::startAttack() {
    // Works once, and only after loading. It does not start the fight: attackState stays 0 until a
    // soldier is placed and deploy2 calls beginAttack, which in turn requires startPressed.
    if (startPressed || !loaded) return;
    EventManager::Raise(EventManager::PushOnStartAttack, nullptr);
    startPressed = true;
    if (nextButton) nextButton->setVisible(false);
    if (startButton) startButton->setVisible(false);
    if (energyNode) energyNode->setVisible(true);
    if (world && world->selectedObject) world->deselectObject(world->selectedObject);
}

// Places the selected soldier on the tile, or casts a spell there when none is selected and the
// attack is running. The order is to find the right card, take the energy, place, log, and then
// choose the next soldier. In attackState 2 taps do nothing.
void ScoutScene::deploy2(eng::Vec2 tile) {
    if (attackState == 2) return;
    auto* soldier = dynamic_cast<ISoldier*>(selectedSoldier);
    if (!soldier) {
        if (attackState == 1) castSpell(tile);
        return;
    }
    // A replay names the soldier, not the card: the soldier's own group is
    // the one that loses it.
    if (const SoldierGroup* group = groupOf(selectedGroup); !group || !matchesGroup(soldier, *group))
        for (const SoldierGroup& other : groups)
            if (other.card && matchesGroup(soldier, other)) selectedGroup = other.card;
    // Reached with no card when nothing is selected and no group accepts the soldier. A soldier
    // already on the map is refused here, before any energy is taken.
    if (!selectedGroup || soldier->deployed) {
        EventManager::showError(Lang::getString("all_units_deployed"));
        return;
    }
    unselectSpellButtons();
    eng::ui::Widget* card = selectedGroup;
    if (card->tag() > 0) {
        const int price = priceOf(soldier);
        // The price is taken first and handed back if the tile is refused: with 10 energy and a
        // price of 4, a failed placement goes to 6 and back to 10.
        if (!deductEnergy(price)) {
            EventManager::showError(Lang::getString("not_enough_energy"));
            return;
        }
        if (!soldier->Deploy(tile)) {
            addEnergy(price);
            EventManager::showError(Lang::getString("cannot_deploy_here"));
            return;
        }
        // Comes after Deploy, so a refused tile does not start the attack.
        if (attackState == 0) beginAttack();
        // Both logs receive the same entry; a placement written to just one would make them
        // differ.
        eventLog.addUnitDeploy(tile, soldier);
        eventLogCopy.addUnitDeploy(tile, soldier);
        card->setTag(card->tag() - 1);
        showCount(card);
        // The last soldier of the group is gone, so its card turns grey and the leftmost card with
        // soldiers takes over. If there is none, the old card and soldier stay selected instead of
        // becoming null, so a further tap is not taken for a spell.
        if (card->tag() < 1) {
            showCardState(card);
            showCardBox(card, false);
            if (eng::ui::Widget* next = firstCardWithSoldiers()) {
                selectedGroup = next;
                showCardBox(next, true);
                // groupOf cannot return null here, because the card was just found in groups.
                ISoldier* best = bestCandidate(*groupOf(next));
                selectedSoldier = best;
                showSoldierOnCard(next, best);
            }
        } else {
            // The soldier just placed should not be offered again, so the next best of the same
            // group is chosen and its health and level replace his on the card.
            ISoldier* best = bestCandidate(*groupOf(card));
            selectedSoldier = best;
            showSoldierOnCard(card, best);
        }
    }
    if (firstPlacementPending) {
        // Cleared before the event is raised, so a listener that places another soldier does not
        // raise it a second time.
        firstPlacementPending = false;
        EventManager::Raise(EventManager::FirstUnitPlacement, nullptr, true);
    }
}

// Turns the visit into a fight, once: the guard needs the start button pressed and attackState
// still 0, and the state becomes 1 below.
void ScoutScene::beginAttack() {
    if (!startPressed || attackState != 0) return;
    if (MusicManager* music = MusicManager::GetSingleInstance()) {
        music->StopPlaying();
        // The old list is emptied before the attack track is pushed, so the earlier music does not
        // come back after it.
        music->ClearAllMusics();
        music->PushNewMusic("sounds/attack.mp3");
        music->StartPlay();
    }
    if (world) {
        if (world->respectGroup) world->respectGroup->setVisible(false);
        if (world->levelGroup) world->levelGroup->setVisible(false);
    }
    if (nextButton) nextButton->setVisible(false);
    if (homeButton) homeButton->setVisible(false);
    showBattleHud();
    showSpellButtons();
    remainingTime = kAttackSeconds;
    // From here on deploy2 accepts spells, and a further call of this method returns at its guard.
    attackState = 1;
    // The townsfolk run to the office and leave the map when they get there.
    Building* office = StructureManager::getOffice();
    for (const eng::RefPtr<Unit>& held : built.citizens) {
        auto* citizen = dynamic_cast<Townsfolk*>(held.get());
        if (!citizen || citizen->removed) continue;
        // The current walk is stopped before the new goal is given, so that the stop does not
        // cancel the way to the office. Without an office they stand still, but still count as
        // fleeing.
        citizen->Stop();
        if (office) citizen->goTo(office->getLocation());
        citizen->fleeing = true;
    }
    // Comes last, when the battle display, the time and attackState are already set.
    startAttackReq(enemyId);
}
