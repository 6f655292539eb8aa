/*
 * Lets a building earn over time and hands the earnings over on a tap. tick adds moneyRate per
 * second to stored, up to moneyLimit, and puts a bubble over the building once enough waits. A tap
 * on the bubble or the building leads to collectMoney, which moves whole units into the money or
 * oil storage, keeps what did not fit and reports the rest to the server. The rates belong to the
 * level, so they must be loaded before stored is first worked out and again after an upgrade.
 */
#include "base/ISmallBusiness.h"

#include <algorithm>
#include <cmath>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {
constexpr float kBubbleWidth = 70;
constexpr double kBubbleFadeSeconds = 0.5;
constexpr int kMostFlyingIcons = 30;
constexpr float kFlyingIconWidth = 30;
constexpr int kFlyingIconZ = 20000;
constexpr int kAmountTextZ = 20001;

// A missing level entry, a missing key or a value that is no number gives 0, so a business without
// data earns nothing.
float levelNumber(const std::string& type, int level, const char* key) {
    const rapidjson::Value& entry = StructureManager::getLevelInfo(type, level);
    if (!entry.IsObject()) return 0;
    const auto member = entry.FindMember(key);
    return member != entry.MemberEnd() && member->value.IsNumber()
               ? static_cast<float>(member->value.GetDouble())
               : 0.0f;
}
}  // namespace

ISmallBusiness::ISmallBusiness(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location,
                               int secondsSinceCollection)
    : Building(scene, id, level, std::move(type), location) {
    loadRates();
    // Earnings for the time away, capped: at a rate of 0.5 and a limit of 40, 100 seconds would
    // make 50 and give 40. A negative time counts as 0.
    stored = std::min(moneyLimit, static_cast<float>(std::max(secondsSinceCollection, 0)) * moneyRate);
}

void ISmallBusiness::loadRates() {
    moneyRate = levelNumber(type, level, "moneyRate");
    moneyLimit = levelNumber(type, level, "moneyLimit");
}

void ISmallBusiness::onUpgradeComplete() {
    Building::onUpgradeComplete();
    // After the base class's part, so the rates are read for the level that leaves behind.
    loadRates();
}

bool ISmallBusiness::onSelect() {
    // A tap collects once the bubble's threshold is reached. collectMoney stands last because it
    // acts and does not just test; when it answers false, as with a full storage, the tap selects
    // the building as usual.
    if (!pendingMode && !underConstruction && stored >= moneyRate * bubbleFactor && collectMoney())
        return false;
    return Building::onSelect();
}

void ISmallBusiness::onUpgradeStart() {
    // Earning stops during construction, so what is there is collected first; anything that does
    // not fit stays in stored.
    collectMoney();
}

void ISmallBusiness::tick(float dt) {
    Building::tick(dt);
    if (!active || pendingMode || underConstruction) return;
    stored = std::min(moneyLimit, stored + moneyRate * dt);
    // One bubble at a time. The test for more than 1 matters when the rate is 0 or tiny: the
    // threshold is then close to 0 and would show a bubble with no whole unit to collect.
    if (bubble || stored < moneyRate * bubbleFactor || !(stored > 1)) return;
    eng::Layer* layer = worldLayer();
    if (!layer) return;

    const char* picture = resource == "oil" ? "oil_collect.png" : "money_collect.png";
    eng::WeakRef<ISmallBusiness> self(this);
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(eng::Sprite::createWithFrameName(picture),
                                                            eng::Sprite::createWithFrameName(picture),
                                                            nullptr, [self](eng::MenuItem*) {
                                                                if (ISmallBusiness* business = self.get())
                                                                    business->collectMoney();
                                                            });
    if (!item) return;
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    item->setPosition(0, spriteHeight + 40);
    if (item->contentSize().width > 0) item->setScale(kBubbleWidth / item->contentSize().width);
    eng::Menu* menu = eng::Menu::create({item});
    attachNode(menu, sprite ? sprite->localZ() : 0);
    menu->setPosition(getIsoLocation());
    // Starts invisible; the cascade passes the menu's opacity on to the button inside, so the fade
    // shows on the picture.
    menu->setOpacity(0);
    menu->setCascadeOpacity(true);
    menu->runAction(eng::FadeIn::create(kBubbleFadeSeconds));
    bubble = menu;
}

// Answers whether anything was taken. With less than one whole unit stored, or a storage that
// takes nothing, the answer is false and stored is unchanged.
bool ISmallBusiness::collectMoney() {
    if (!active) return false;
    // The bubble goes even if the storage turns out to be full; tick puts a new one up while the
    // threshold is still met.
    if (bubble) {
        detachNode(bubble);
        bubble = nullptr;
    }
    // Whole units alone are moved. The managers answer the part that did not fit, so rest equal to
    // amount means nothing went in.
    const int amount = static_cast<int>(stored);
    int rest = 0;
    if (resource == "fund") {
        rest = FundManager::addMoney(amount, false);
    } else if (resource == "oil") {
        rest = OilManager::addOil(amount, false);
    }
    if (rest != amount) {
        flyIcons(amount);
        showAmount(amount);
        // Only what went into the storage leaves the business; the rest stays
        // stored and is reported when a later collection takes it. Reporting
        // the whole amount would let the server count money the player never
        // got and refuse the next collection of what stayed.
        const int credited = amount - rest;
        Comm::get(
            "ns=StructureManager&m=execCommandOnStructure&op=releaseFunds&fund=" + std::to_string(credited) +
                "&structureType=" + type + "&structureId=" + std::to_string(getId()),
            [](rapidjson::Document* reply) {
                if (!reply || !reply->IsObject() || !reply->HasMember("success") ||
                    !(*reply)["success"].IsTrue())
                    EventManager::onConsistencyFailed();
            });
    }
    MusicManager::GetSingleInstance()->PlayForeGroundSound(getSound());
    if (rest == amount) return false;
    // Keeps the refused units and the fraction: from 120.7 stored with room for 100, rest is 20,
    // the server hears 100, and 20.7 stays.
    stored = static_cast<float>(rest) + (stored - static_cast<float>(amount));
    return true;
}

std::string ISmallBusiness::getSound() {
    return "sounds/collect_money.mp3";
}

Building::InfoItems ISmallBusiness::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    const bool top = level >= StructureManager::getMaxLevel(type);
    // The table's rate is per second and shown per hour: 0.25 becomes 900. At the top level there
    // is no next entry to read, and the next values are 0.
    const int ratePerHour = static_cast<int>(moneyRate * 3600);
    const int nextRate = top ? 0 : static_cast<int>(levelNumber(type, level + 1, "moneyRate") * 3600);
    rows.emplace_back("moneyRate", Lang::getString("money_rate"), ratePerHour, nextRate);
    const int nextLimit = top ? 0 : static_cast<int>(levelNumber(type, level + 1, "moneyLimit"));
    rows.emplace_back("moneyLimit", Lang::getString("money_capacity"), static_cast<int>(moneyLimit),
                      nextLimit);
    return rows;
}

void ISmallBusiness::flyIcons(int amount) {
    if (!sceneManager || !sceneManager->getInfoLayer() || !worldLayer()) return;
    eng::Node* hud = sceneManager->getInfoLayer();
    // One icon for every two units, at most 30: an amount of 9 gives 4 icons, 1 gives none, and 60
    // or more gives 30.
    const int count = std::min(amount / 2, kMostFlyingIcons);
    if (count <= 0) return;
    const bool oil = resource == "oil";
    const eng::Vec2 target = oil ? SceneHelper::OilLocation : SceneHelper::FundLocation;
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    // The icons fly on the HUD towards its counter, so the building's place on the map has to be
    // turned into a screen position.
    const eng::Vec2 screen = SceneHelper::absoluteLocationToScreenLocation(worldLayer(), getIsoLocation());
    // Decoration only: the icons' scatter never decides anything.
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    for (int i = 0; i < count; ++i) {
        const int drawX = random.uniformInt(0, 10000);
        const int drawY = random.uniformInt(0, 10000);
        const int drawT = random.uniformInt(0, 10000);
        // The start is scattered by -40 to 9 across and -25 to 24 up, and the flight of 2 seconds
        // varies between 1.5 and 2.5.
        const float dx = static_cast<float>(drawX % 50 - 40);
        const float dy = static_cast<float>(drawY % 50 - 25);
        const double dt = (drawT % 1000) / 1000.0 - 0.5;
        eng::Sprite* icon = eng::Sprite::createWithFrameName(oil ? "oil_icon.png" : "money_icon.png");
        if (!icon) continue;
        if (icon->contentSize().width > 0) icon->setScale(kFlyingIconWidth / icon->contentSize().width);
        eng::Node* holder = eng::Node::create();
        holder->addChild(icon);
        const eng::Vec2 start = screen + eng::Vec2(dx, spriteHeight / 2 + dy);
        holder->setPosition(start);
        // Hidden until its own delay is over. The icons leave 0.03 seconds apart, the last of 30
        // after 0.87, and each removes itself on arrival.
        holder->setVisible(false);
        hud->addChild(holder, kFlyingIconZ);
        const eng::Vec2 control(start.x - 100, screen.y + 200 + dy);
        holder->runAction(eng::Sequence::create(
            {eng::Delay::create(i * 0.03), eng::Show::create(),
             eng::EaseOut::create(eng::BezierTo::create(2 + dt, control, control, target), 0.5f),
             eng::RemoveSelf::create()}));
    }
}

// Shows the number over the building on the world layer, so it moves with the map. It rises by 100
// for 2 seconds, fades for half a second and then removes itself.
void ISmallBusiness::showAmount(int amount) {
    eng::Layer* layer = worldLayer();
    if (!layer) return;
    eng::Label* text = eng::Label::createWithTTF(std::to_string(amount), "fonts/BerlinBFixed.ttf", 38);
    if (!text) return;
    text->setTextColor(eng::Color4B(188, 186, 11, 255));
    text->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    text->setPosition(getIsoLocation() + eng::Vec2(0, spriteHeight));
    layer->addChild(text, kAmountTextZ);
    text->runAction(eng::Sequence::create(
        {eng::EaseIn::create(eng::MoveBy::create(2, eng::Vec2(0, 100)), 0.5f),
         eng::EaseIn::create(eng::FadeOut::create(0.5), 0.5f), eng::RemoveSelf::create()}));
}
