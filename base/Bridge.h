#pragma once
// A 1 x 1 ground piece of a battle map that blinks slowly. It never fills a
// tile and never collides, and it does not block its tile for deployment, so
// soldiers may be put down on it.

#include "base/Building.h"
#include "base/IGround.h"

class Bridge : public Building, public IGround {
public:
    Bridge(SceneManager* scene, int id, int level, eng::Vec2 location);

    bool isFilled(eng::Vec2 tile) override;
    bool collide(IGameObj* other, eng::Vec2 tile) override;
    bool isBridge() const override { return true; }
    using Building::updateSprite;
    // "bridge-1.png" on one tile, fading out and in for ever; the flag is
    // not used.
    void updateSprite(bool notifyNeighbours) override;

    virtual void SetFreeze();
    virtual void UpdateProgress();
    using IGameObj::SetFreeze;
};
