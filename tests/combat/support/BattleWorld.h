#pragma once
// A battle as the attack builds it, for the per-object ticks: the combat
// world with soldiers made by the unit factory, given team 2 and set to
// fight, and defenses made by the building factory on team 1, each put on
// the grid. The tests tick them on the battle's fixed step of 1/60 s.

#include <string>

#include "CombatWorld.h"
#include "base/Building.h"
#include "combat/ISoldier.h"
#include "core/SceneManager.h"

namespace combattests {

inline constexpr float kBattleStep = 1.0f / 60;

class BattleWorld : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        world->findPathCreateMap();
    }

    // A soldier carrying the weapon (none: the table's pistol) on the grid.
    ISoldier* soldier(eng::Vec2 tile, int team = 2, int id = 7, const std::string& weaponType = "") {
        std::string weapons = "[]";
        if (!weaponType.empty()) {
            ownWeapon(weaponType, 900 + id);
            weapons = "[" + std::to_string(900 + id) + "]";
        }
        auto* s = dynamic_cast<ISoldier*>(unit(soldierRecord("male", id, 1, weapons)));
        EXPECT_NE(s, nullptr);
        s->SetTeamId(team);
        s->fighting = team != 0;
        s->deployed = true;
        s->init();
        s->setLocation(tile);
        s->attach();
        world->units.push_back(s);
        return s;
    }

    // A building of the victim base, on team 1.
    Building* enemy(const std::string& type, eng::Vec2 tile, int id, int level = 1) {
        Building* b = placed(type, level, tile, id);
        b->SetTeamId(1);
        return b;
    }

    // The grid cell a query answered, as (x, y).
    eng::Vec2 cellOf(const SceneManager::Cell* cell) const {
        for (int x = 0; x < SceneManager::kGridSize; ++x)
            for (int y = 0; y < SceneManager::kGridSize; ++y)
                if (&world->grid[x][y] == cell) return {static_cast<float>(x), static_cast<float>(y)};
        return {-1, -1};
    }
};

}  // namespace combattests
