/*
 * Decides once, in the constructor, whether a one-tile decoration shows a leaf, and if so picks,
 * scales, turns and places it.
 */
#include "base/Grass.h"

#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {
constexpr float kLeafWidth = 30;
}

Grass::Grass(SceneManager* scene, int id, eng::Vec2 tile) : IGameObj(id) {
    sceneManager = scene;
    location = tile;
    size = eng::Vec2(1, 1);
    // Only decoration: the cosmetic source, never the battle's.
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    // Remainder 1 keeps draws such as 1, 32 and 63; other tiles stay without a sprite.
    if (random.uniformInt(0, 10000) % 31 != 1) return;
    static const char* const leaves[4] = {"leaf.png", "leaf2.png", "leaf3.png", "leaf4.png"};
    eng::Sprite* leaf = eng::Sprite::create(leaves[random.uniformInt(0, 10000) % 4]);
    if (!leaf) return;
    const float width = leaf->boundingBox().size.width;
    // A picture 60 wide gets scale 0.5; an empty one would divide by zero.
    if (width > 0) leaf->setScale(kLeafWidth / width);
    leaf->setRotation(static_cast<float>(random.uniformInt(0, 10000) % 361));
    leafHold_ = leaf;
    sprite = leaf;
    attached.push_back(leaf);
    setIsoLocation();
}
