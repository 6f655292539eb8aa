#pragma once
// A decoration tile: now and then a fallen leaf, otherwise nothing. It never
// fills, blocks or collides. Nothing in the game creates grass today; the
// class is complete so that a scene may strew it.

#include <string>

#include "core/IGameObj.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class SceneManager;

class Grass : public IGameObj {
public:
    // About one tile in 31 gets a leaf sprite (one of four pictures, a random
    // turn), listed in the attached nodes and placed at the tile; adding it
    // to a layer is the creator's job.
    Grass(SceneManager* scene, int id, eng::Vec2 location);

    bool isFilled(eng::Vec2 tile) override { return false; }
    bool collide(IGameObj* other, eng::Vec2 tile) override { return false; }
    bool collideAccurate(eng::Vec2 halfTile) override { return false; }
    bool collidePixelBased(eng::Vec2 point) override { return false; }
    // Nothing to put anywhere.
    bool attach() override { return true; }
    std::string getIconAddress() override { return "grass.png"; }

private:
    // Nothing else holds the leaf until its creator adds it to a layer.
    eng::RefPtr<eng::Sprite> leafHold_;
};
