#include "base/ISmallBusiness.h"

#include <algorithm>
#include <cmath>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace {
constexpr float kBubbleWidth = 70;
constexpr double kBubbleFadeSeconds = 0.5;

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
    stored = std::min(moneyLimit, static_cast<float>(std::max(secondsSinceCollection, 0)) * moneyRate);
}

void ISmallBusiness::loadRates() {
    moneyRate = levelNumber(type, level, "moneyRate");
    moneyLimit = levelNumber(type, level, "moneyLimit");
}

void ISmallBusiness::onUpgradeComplete() {
    Building::onUpgradeComplete();
    loadRates();
}

bool ISmallBusiness::onSelect() {
    if (!pendingMode && !underConstruction && stored >= moneyRate * bubbleFactor && collectMoney())
        return false;
    return Building::onSelect();
}

void ISmallBusiness::onUpgradeStart() {
    collectMoney();
}

void ISmallBusiness::tick(float dt) {
    Building::tick(dt);
    if (!active || pendingMode || underConstruction) return;
    stored = std::min(moneyLimit, stored + moneyRate * dt);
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
    menu->setOpacity(0);
    menu->setCascadeOpacity(true);
    menu->runAction(eng::FadeIn::create(kBubbleFadeSeconds));
    bubble = menu;
}

bool ISmallBusiness::collectMoney() {
    if (!active) return false;
    if (bubble) {
        detachNode(bubble);
        bubble = nullptr;
    }
    const int amount = static_cast<int>(stored);
    int rest = 0;
    if (resource == "fund") {
        rest = FundManager::addMoney(amount, false);
    } else if (resource == "oil") {
        rest = OilManager::addOil(amount, false);
    }
    if (rest != amount) {
        Comm::get(
            "ns=StructureManager&m=execCommandOnStructure&op=releaseFunds&fund=" + std::to_string(amount) +
                "&structureType=" + type + "&structureId=" + std::to_string(getId()),
            [](rapidjson::Document* reply) {
                if (!reply || !reply->IsObject() || !reply->HasMember("success") ||
                    !(*reply)["success"].IsTrue())
                    EventManager::onConsistencyFailed();
            });
    }
    MusicManager::GetSingleInstance()->PlayForeGroundSound(getSound());
    if (rest == amount) return false;
    stored = static_cast<float>(rest) + (stored - static_cast<float>(amount));
    return true;
}

std::string ISmallBusiness::getSound() {
    return "sounds/collect_money.mp3";
}

Building::InfoItems ISmallBusiness::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    const bool top = level >= StructureManager::getMaxLevel(type);
    const int ratePerHour = static_cast<int>(moneyRate * 3600);
    const int nextRate = top ? 0 : static_cast<int>(levelNumber(type, level + 1, "moneyRate") * 3600);
    rows.emplace_back("moneyRate", Lang::getString("money_rate"), ratePerHour, nextRate);
    const int nextLimit = top ? 0 : static_cast<int>(levelNumber(type, level + 1, "moneyLimit"));
    rows.emplace_back("moneyLimit", Lang::getString("money_capacity"), static_cast<int>(moneyLimit),
                      nextLimit);
    return rows;
}
