/*
 * Shows the damage a building takes and clears it from the map when it dies. Hit and
 * SetCurrentHealth pass the change to the base class first and then let UpdateProgress redraw the
 * health bar, which is made on first need. Destruct hides the attached nodes, leaves a ruin and a
 * ground picture in their place and announces the loss. PlayDestructionAnimation and
 * FinalDestruction do nothing until the destroyed flag is set, so they belong after Destruct;
 * UpdateProgress stops working from that moment.
 */
#include "base/Building.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/CustomActions.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr int kHitBlinkTag = 23730;
// Length of one half of the blink. Fading down to 140 and back up to 255 takes 0.04 seconds
// together.
constexpr double kHitBlinkSeconds = 0.02;
constexpr float kHealthBarWidth = 80;
// Above every building and unit of the map.
constexpr int kHealthBarZ = 1000000;
// The explosion covers everything, the bars included.
constexpr int kBlastZ = INT_MAX;
constexpr float kShakeSeconds = 0.2f;
constexpr float kShakeStrength = 8;
}  // namespace

// ---- Damage ------------------------------------------------------------------------

void Building::SetCurrentHealth(float health) {
    IGameObj::SetCurrentHealth(health);
    UpdateProgress();
}

void Building::Hit(float damage) {
    // A hit that lands during a blink does not start a second one, but its damage still counts
    // because the base call below stands outside this test.
    if (sprite && !hitBlinking) {
        hitBlinking = true;
        // The action holds only a weak reference, so a callback that runs after the building is
        // gone finds null and leaves the flag alone.
        eng::WeakRef<Building> self(this);
        sprite->runAction(
            eng::Sequence::create({eng::FadeTo::create(kHitBlinkSeconds, 140),
                                   eng::FadeTo::create(kHitBlinkSeconds, 255), eng::Call::create([self] {
                                       if (Building* b = self.get()) b->hitBlinking = false;
                                   })}),
            kHitBlinkTag);
    }
    IGameObj::Hit(damage);
    UpdateProgress();
}

void Building::UpdateProgress() {
    if (destroyed) return;
    // The bar is created once, and only when there is a sprite to place it by and a layer to hold
    // it. Until then each call simply tries again.
    if (!healthBarBack && !healthBarFront && sprite && worldLayer()) {
        healthBarBack = eng::Sprite::create("health_empty.png");
        healthBarFront = eng::Sprite::create("health.png");
        // One picture without the other is useless. Clearing both pointers keeps the test above
        // true, so the next call can retry.
        if (!healthBarBack || !healthBarFront) {
            healthBarBack = healthBarFront = nullptr;
            return;
        }
        // Both pictures take the scale that makes the back one 80 units wide: a 160 unit picture
        // gives 0.5. A width of zero keeps the scale at 1 and avoids the division.
        const float backWidth = healthBarBack->boundingBox().size.width;
        const float barScale = backWidth > 0 ? kHealthBarWidth / backWidth : 1;
        healthBarBack->setScale(barScale);
        healthBarFront->setScale(barScale);
        const eng::Vec2 at = sprite->position() + eng::Vec2(0, size.y * 42 + 20);
        healthBarBack->setPosition(at);
        // Anchored at its left edge and placed half a bar width left of the centre, the front bar
        // shrinks towards the left as health falls.
        healthBarFront->setAnchor(eng::Vec2(0, 0.5f));
        healthBarFront->setPosition(at - eng::Vec2(kHealthBarWidth / 2, 0));
        attachNode(healthBarBack, kHealthBarZ);
        attachNode(healthBarFront, kHealthBarZ);
    }
    // At zero health the bar keeps its last width.
    if (!healthBarBack || !healthBarFront || currentHealth == 0) return;
    // The content size ignores the scale set above, so the fraction below is taken from the real
    // picture width. The back picture's width stands for both.
    const float backWidth = healthBarBack->contentSize().width;
    // With 50 of 200 health and a 160 unit picture the scale is 0.25 * 80 / 160 = 0.125, which
    // shows 20 units of the 80.
    if (backWidth > 0 && totalHealth > 0)
        healthBarFront->setScaleX(currentHealth / totalHealth * kHealthBarWidth / backWidth);
}

void Building::Destruct() {
    // A repeated call must not leave a second ruin or raise the event twice.
    if (destroyed) return;
    if (sceneManager) sceneManager->buildings.remove(this);
    for (eng::Node* node : attached)
        if (node) node->setVisible(false);
    const float side = type == "monument_ww2" ? size.y : size.x;
    // The footprint width is cut to whole units before the ruin and the ground are scaled to it.
    const float sideUnits = static_cast<float>(static_cast<int>(side * kUnitsPerTile));
    const eng::Vec2 iso = getIsoLocation();
    if (eng::Layer* layer = worldLayer()) {
        const bool small = type == "barrel" || type == "dynamite";
        if (eng::Sprite* ruin =
                eng::Sprite::create(small ? "buildings/destructed2.png" : "buildings/destructed.png")) {
            const float width = ruin->boundingBox().size.width;
            if (width > 0) ruin->setScale(sideUnits / width);
            ruin->setAnchor(eng::Vec2(0.5f, 0));
            ruin->setPosition(iso);
            layer->addChild(ruin, 1);
        }
        // The picture is chosen by the tile width, so a building 4 tiles wide uses ground4.png. It
        // lies at order 0, under the ruin at order 1. Without such a picture groundSprite is left
        // as it was.
        if (eng::Sprite* ground =
                eng::Sprite::create("buildings/ground" + std::to_string(static_cast<int>(size.x)) + ".png")) {
            if (ground->contentSize().width > 0) ground->setScale(sideUnits / ground->contentSize().width);
            ground->setAnchor(eng::Vec2(0.5f, 0));
            ground->setPosition(iso);
            layer->addChild(ground, 0);
            groundSprite = ground;
        }
    }
    IGameObj::Destruct();
    // Dynamite goes without this event, so listeners do not hear of it as a lost building.
    if (type != "dynamite") EventManager::Raise(EventManager::BuildingDestroyed, new IGameObjectArg(this));
}

void Building::PlayDestructionAnimation() {
    if (!destroyed || !sprite) return;
    eng::Layer* layer = worldLayer();
    if (!layer) return;
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    // Moves the draw down by 20 so that the blast can lean either way: a draw of 5 tilts it by -15
    // degrees.
    const int tilt = random.uniformInt(0, 40) - 20;
    const int variant = random.uniformInt(0, 2);
    std::vector<std::string> frames;
    // Count and prefix must be chosen together, since each set of frames has its own length.
    const int count = variant == 1 ? 32 : variant == 2 ? 48 : 64;
    const char* prefix = variant == 1 ? "explosion2_00" : variant == 2 ? "explosion3_00" : "ex00";
    for (int i = 0; i < count; ++i) {
        char index[16];
        // Two digits with a leading zero complete the frame name: index 7 of variant 1 gives
        // explosion2_0007.png.
        std::snprintf(index, sizeof index, "%02d", i);
        frames.push_back(std::string(prefix) + index + ".png");
    }
    eng::Sprite* blast = eng::Sprite::createWithFrameName(frames.front());
    // If the first frame is not found, an empty sprite carries the actions, so the cleanup at
    // their end still has a node to remove.
    if (!blast) blast = eng::Sprite::create();
    blast->setOpacity(204);
    layer->addChild(blast, kBlastZ);
    blast->setScale(type == "barrel" ? 3.5f : 2.0f);
    blast->setAnchor(eng::Vec2(0.5f, 0.5f));
    blast->setRotation(static_cast<float>(tilt));
    blast->setPosition(sprite->position() + eng::Vec2(0, size.y * 0.5f * 44));
    // Being constexpr, the tag can be used in the lambda below without a capture.
    constexpr int kBlastTag = 11011;
    blast->stopActionByTag(kBlastTag);
    // The blast removes itself from the layer after its last frame; no member keeps a pointer to
    // it.
    blast->runAction(eng::Sequence::create({eng::FrameAnimation::create(frames, 1.0 / 60),
                                            eng::CallWithNode::create([](eng::Node* node) {
                                                node->stopAllActionsByTag(kBlastTag);
                                                node->removeFromParent(true);
                                            })}),
                     kBlastTag);
    // The misspelt sound file is the name the game's sounds carry.
    MusicManager::GetSingleInstance()->PlayForeGroundSound("sounds/building_eplosion.mp3");
    layer->runAction(ActionShake::actionWithDuration(kShakeSeconds, kShakeStrength));
}

void Building::FinalDestruction(eng::ParticleSystem* blast) {
    // The rocket launcher calls this two seconds after its blast started; a
    // building that survived the hit keeps its place.
    if (!destroyed) return;
    if (blast) {
        blast->stopEmitting();
        blast->setVisible(false);
    }
    if (sceneManager) {
        sceneManager->buildings.remove(this);
        sceneManager->remove(this);
    }
    if (healthBarBack) healthBarBack->setVisible(false);
    if (healthBarFront) healthBarFront->setVisible(false);
}
