#include "combat/IDefense.h"

#include <cmath>

#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "core/Lang.h"

IDefense::IDefense(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : Building(scene, id, level, std::move(type), location) {
    name = kName;
    range = KindLooks::intMember(StructureManager::getStructureInfo(this->type), "range");
    dps = StructureManager::getLevelValue(this->type, level, "dps");
    arcOffset = eng::Vec2(0, footprintTiles * 0.5f * 44);
}

std::string IDefense::pictureName() {
    if (type == "canon" || type == "turret" || type == "watch_tower") {
        const int tier = static_cast<int>(std::ceil(std::max(level, 1) * 0.5));
        return type + "-" + std::to_string(tier) + "-" + std::to_string(direction) + ".png";
    }
    if (level < 1) return type + "-" + std::to_string(level) + ".png";
    const int tier = static_cast<int>(std::ceil(level * 0.5));
    if (!rotating) return type + "-" + std::to_string(tier) + ".png";
    return type + "-" + std::to_string(tier) + "-" + std::to_string(direction) + ".png";
}

void IDefense::updateSprite(bool) {
    size = eng::Vec2(static_cast<float>(footprintTiles), static_cast<float>(footprintTiles));
    Building::updateSprite(pictureName(), false);
    applyLooks(kindAnchor, footprintScale() * kindScale);
}

Building::InfoItems IDefense::getInfoItems() {
    InfoItems rows = Building::getInfoItems();
    const bool top = level >= StructureManager::getMaxLevel(type);
    rows.emplace_back("range", Lang::getString("range"), range, top ? 0 : range);
    rows.emplace_back("dps", Lang::getString("dps"), dps,
                      top ? 0 : StructureManager::getLevelValue(type, level + 1, "dps"));
    return rows;
}

IDefenseSingle::IDefenseSingle(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : IDefense(scene, id, level, std::move(type), location) {}

IDefenseArea::IDefenseArea(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : IDefense(scene, id, level, std::move(type), location) {}
