#pragma once
// A canon whose shells splash over five by five tiles.

#include "combat/IDefense.h"

class Canon : public IDefenseArea {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Canon(SceneManager* scene, int id, int level, eng::Vec2 location);

    // The sound, the arcing shell, and the splash on the 5 x 5 tiles around
    // the tile the target stood on when the shell left.
    void Shoot(IGameObj* target) override;
    // Every soldier of another team on the cells within two of (x, y), on
    // the grid: the inner 3 x 3 take dps x interval, the outer ring half.
    void DestroyTargetIn5in5Tiles(int x, int y);
    float smokeHeight = 40;

protected:
    eng::Vec2 kindArcOffset() override { return eng::Vec2(0, 25); }
};
