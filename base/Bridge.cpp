#include "base/Bridge.h"

#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Sprite.h"

namespace {
// The blink runs on a tag of its own so that a new picture never stacks a
// second blink on the sprite.
constexpr int kBlinkTag = 7301;
constexpr double kFadeSeconds = 1.0;
}  // namespace

Bridge::Bridge(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "bridge", location) {
    // The battle maps make their bridges directly, not through the factory:
    // a bridge never blocks its tile, whoever makes it.
    blocksTile = false;
}

bool Bridge::isFilled(eng::Vec2) {
    return false;
}

bool Bridge::collide(IGameObj*, eng::Vec2) {
    return false;
}

void Bridge::updateSprite(bool) {
    size = eng::Vec2(1, 1);
    updateSprite("bridge-1.png", false);
    anchorPoint.x = 0.5f;
    setScale(footprintScale());
    if (!sprite) return;
    sprite->setAnchor(anchorPoint);
    sprite->stopAllActionsByTag(kBlinkTag);
    sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
                          {eng::FadeIn::create(kFadeSeconds), eng::FadeOut::create(kFadeSeconds)})),
                      kBlinkTag);
}

void Bridge::SetFreeze() {}

void Bridge::UpdateProgress() {}
