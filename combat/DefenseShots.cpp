// How the defense kinds' shots look: the turret's flash and fast bullets,
// the watch tower's tracer, the rocket launcher's missile and scorch, the
// electric tower's lightning. Where they land is the base's rule; these
// draws are looks only and take the cosmetic source.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Electro.h"
#include "combat/RocketLauncher.h"
#include "combat/Turret.h"
#include "combat/WatchTower.h"
#include "combat/WeaponKinds.h"
#include "core/CustomActions.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/DrawNode.h"
#include "engine/Easing.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {

// The largest int as z order puts flashes, bullets and bolts above siblings with a smaller one.
// sparkAt falls back to it when the victim is gone and there is no tile id to sort by.
constexpr int kTopZ = 0x7fffffff;
// Two scales that are not interchangeable: 44 turns an object's size into picture offsets, 42
// turns tiles per second into pixels per second and also gives the rocket's reach. A bullet at 20
// tiles per second thus covers 840 pixels per second.
constexpr float kTilePixels = 44;
constexpr float kPixelsPerTile = 42;
constexpr double kPi = 3.14159265358979323846;

// The result lies between -180 and 180, growing from the positive x axis towards positive y.
// Callers negate it for setRotation, which turns the other way.
float degreesOf(eng::Vec2 d) {
    return static_cast<float>(std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 / kPi);
}

// Where a defense's shot lands: the target's picture, raised when it is
// taller than a tile.
bool destinationOf(IGameObj* aim, eng::Vec2& destination) {
    // On false the destination is left unwritten, and each caller then returns without calling
    // onHit.
    if (aim == nullptr || aim->destroyed || aim->getSprite() == nullptr) return false;
    destination = aim->getSprite()->position();
    // A target three tiles tall is hit 3 * 0.5 * 44 = 66 pixels above its position; one of a
    // single tile is hit at the position itself.
    if (aim->getSize().y > 1) destination.y += aim->getSize().y * 0.5f * kTilePixels;
    return true;
}

// A hit spark of the defense where its bullet is, just above the target.
void sparkAt(IDefense* defense, eng::Node* bullet, IGameObj* victim) {
    // The particle is asked for only once a layer is known, so none is made that has no parent to
    // go to.
    eng::Layer* layer = defense->sceneManager ? defense->sceneManager->worldLayer : nullptr;
    eng::Node* spark = layer ? defense->GetHitParticle() : nullptr;
    if (!spark) return;
    spark->setPosition(bullet->position());
    layer->addChild(spark,
                    victim && defense->sceneManager ? defense->sceneManager->getTileId(victim) + 1 : kTopZ);
}

// Every call makes a new engine. A caller that needs several draws in a row can keep the one it
// got, as the rocket launcher does.
eng::RandomEngine looks() {
    return eng::Random::makeEngine(eng::RandomUse::Cosmetic);
}

}  // namespace

// ---- Turret ------------------------------------------------------------------------

eng::Vec2 Turret::kindArcOffset() {
    // For a turret of 3 by 3 tiles this is about 14.7 pixels to the right and 120.3 up.
    return eng::Vec2(size.x * kTilePixels / 9, size.y * kTilePixels * 0.9111f);
}

// The base init comes first because the flash becomes a child of the sprite. If the flash picture
// cannot be made, fireSprite stays empty and shots still fly, since each use of it checks for
// null.
void Turret::init() {
    IDefenseSingle::init();
    if (!sprite) return;
    std::vector<std::string> frames;
    for (int i = 0; i < 8; ++i) frames.push_back("turret_fire_" + std::to_string(i) + ".png");
    eng::Sprite* flash = eng::Sprite::createWithFrameName(frames.front());
    if (!flash) return;
    flash->setVisible(false);
    flash->setScale(0.5f);
    flash->setAnchor(eng::Vec2(0.7f, 0.5f));
    // The loop runs only while the flash shows: a turret that never fires
    // (at home) keeps no running action on a child that its release would
    // not clean up.
    sprite->addChild(flash, kTopZ);
    fireSprite = flash;
    fireTicks = 0;
}

// Counts ticks, not seconds, so dt plays no part in how long the flash lasts. While the turret is
// frozen the count stands still and a lit flash stays lit. A shot sets fireTicks back to
// kFlashTicks, so quick fire keeps the flash on without a gap.
void Turret::tick(float dt) {
    IDefenseSingle::tick(dt);
    if (GetFreeze() || fireTicks < 1) return;
    if (--fireTicks == 0)
        if (eng::Sprite* flash = fireSprite.get()) {
            // Hiding alone would leave the loop running unseen. Stopping it by its tag also lets
            // the next shot find no loop and start a new one.
            flash->setVisible(false);
            flash->stopActionByTag(kFlashLoopTag);
        }
}

// Looks up where the flash sits on the turret's picture for one of the snapped directions. The
// keys are whole degrees because the caller cuts off the fraction: 22.5 arrives as 22 and -67.5 as
// -67. Both 180 and -180 are listed, as an aim to the left can round to either. A change to the
// snapping step needs new keys here, or the lookup ends at the fallback position.
eng::Vec2 Turret::flashPosition(int s) {
    struct Spot {
        int degrees;
        float x, y;
    };
    static const Spot kSpots[] = {
        {0, 176, 144},  {22, 172, 171}, {45, 149, 191}, {67, 125, 205},  {90, 94, 210},   {112, 65, 205},
        {135, 42, 191}, {157, 28, 169}, {180, 18, 145}, {-180, 18, 145}, {-157, 30, 121}, {-135, 49, 102},
        {-112, 70, 90}, {-90, 97, 81},  {-67, 128, 81}, {-45, 154, 97},  {-22, 172, 118}};
    for (const Spot& spot : kSpots)
        if (spot.degrees == s) return eng::Vec2(spot.x, spot.y);
    return eng::Vec2(-78, 319);
}

// Visibility marks a pooled bullet as taken: it is shown here and hidden by the last action of its
// flight, which frees it for another shot. When all are in flight the pool grows by one. Hiding a
// bullet early would hand it out again while its old sequence still runs.
eng::Sprite* Turret::GetBullet() {
    for (eng::Sprite* bullet : bulletPool)
        if (!bullet->isVisible()) {
            bullet->setVisible(true);
            return bullet;
        }
    eng::Sprite* bullet = eng::Sprite::create("buildings/bullet_turret.png");
    // An empty sprite stands in for a picture that fails to load, so that the shot still has a
    // node to carry its actions and onHit.
    if (!bullet) bullet = eng::Sprite::create();
    bullet->setAnchor(eng::Vec2(0.5f, 0.5f));
    if (eng::Layer* layer = worldLayer()) layer->addChild(bullet, kTopZ);
    bulletPool.push_back(bullet);
    return bullet;
}

// The flash and the bullet's starting point use the direction snapped to sixteenths of a circle,
// while the bullet's rotation and path use the exact one. onHit is called when the flight ends,
// not when the shot is fired.
void Turret::PlayBulletAnimation(IGameObj* aim, std::function<void()> onHit) {
    eng::Vec2 destination;
    if (destroyed || !sprite || !destinationOf(aim, destination)) return;
    muzzle = sprite->position() + arcOffset;
    const eng::Vec2 d = destination - muzzle;
    const float distance = d.length();
    // A target closer than the barrel's end is hit at once, with no flash or bullet and with
    // paused left as it was. This also keeps the flight time below from being zero or negative.
    if (distance <= kBarrel) {
        if (onHit) onHit();
        return;
    }
    const float angle = degreesOf(d);
    // Rounds to the nearest multiple of 22.5, then drops the fraction. An angle of 30 gives
    // floor(1.83) = 1, so 22.5 and then 22; -30 gives floor(-0.83) = -1, so -22.
    const int snapped = static_cast<int>(std::floor(angle / 22.5f + 0.5f) * 22.5f);
    if (eng::Sprite* flash = fireSprite.get()) {
        flash->setPosition(flashPosition(snapped));
        flash->setRotation(static_cast<float>(-snapped));
        flash->setVisible(true);
        // A shot fired while the flash still shows reuses the running loop; a second one would
        // drive the same sprite's frames at the same time.
        if (!flash->actionByTag(kFlashLoopTag)) {
            std::vector<std::string> frames;
            for (int i = 0; i < 8; ++i) frames.push_back("turret_fire_" + std::to_string(i) + ".png");
            flash->runAction(eng::RepeatForever::create(eng::FrameAnimation::create(frames, 1.0 / 32)),
                             kFlashLoopTag);
        }
        fireTicks = kFlashTicks;
    }
    const double radians = snapped * kPi / 180;
    eng::Sprite* bullet = GetBullet();
    bullet->setPosition(
        muzzle +
        eng::Vec2(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))) * kBarrel);
    bullet->setRotation(-angle);
    // Only the way beyond the barrel is flown: with 420 pixels left, 420 / 840 gives half a
    // second.
    const double flight = (distance - kBarrel) / (20 * kPixelsPerTile);
    // Turret and target can both be gone before the bullet lands, so they are held weakly. The
    // bullet can be captured as a plain pointer because the sequence runs on the bullet itself.
    eng::WeakRef<Turret> self(this);
    eng::WeakRef<IGameObj> target(aim);
    bullet->runAction(eng::Sequence::create({eng::MoveTo::create(flight, destination),
                                             eng::Call::create([self, target, bullet] {
                                                 Turret* turret = self.get();
                                                 if (!turret) return;
                                                 // Only landings 3, 6, 9 and so on give a spark,
                                                 // counted over all bullets of this turret.
                                                 if (++turret->hitCount % 3 == 0)
                                                     sparkAt(turret, bullet, target.get());
                                             }),
                                             eng::Call::create([hit = std::move(onHit)] {
                                                 // Kept as a separate step, so that the early return
                                                 // above for a vanished turret does not swallow the
                                                 // hit.
                                                 if (hit) hit();
                                             }),
                                             eng::Delay::create(0.3), eng::Hide::create()}));
    paused = true;
}

// ---- Watch tower ---------------------------------------------------------------------

eng::Vec2 WatchTower::kindArcOffset() {
    // A tower two tiles high fires from 88 pixels above its position.
    return eng::Vec2(0, size.y * kTilePixels);
}

void WatchTower::PlayBulletAnimation(IGameObj* aim, std::function<void()> onHit) {
    constexpr float kBarrel = 63;
    eng::Vec2 destination;
    eng::Layer* layer = worldLayer();
    if (destroyed || !sprite || !layer || !destinationOf(aim, destination)) return;
    muzzle = sprite->position() + arcOffset;
    const eng::Vec2 d = destination - muzzle;
    const float distance = d.length();
    if (distance <= kBarrel) {
        if (onHit) onHit();
        return;
    }
    // One draw goes into both values, so they vary together and stay 206 apart: a draw of 20 gives
    // 100 and -106.
    const int c = looks().uniformInt(0, 50);
    eng::DrawNode* tracer = WeaponKind::makeTracer(15, 2, eng::Color3B(255, 185, 138), c + 80, 1,
                                                   eng::Color3B(255, 222, 176), c - 126);
    // Starts the tracer 63 pixels along the line to the target; at a distance of 126 that is
    // halfway.
    tracer->setPosition(muzzle + d * (kBarrel / distance));
    tracer->setRotation(-degreesOf(d));
    layer->addChild(tracer, kTopZ);
    const double flight = (distance - kBarrel) / (20 * kPixelsPerTile);
    eng::WeakRef<WatchTower> self(this);
    eng::WeakRef<IGameObj> target(aim);
    // Unlike the turret's pooled bullets, a tracer serves one shot and then removes itself. It
    // sparks at every landing, and is hidden there while the sequence goes on to report the hit.
    tracer->runAction(eng::Sequence::create({eng::MoveTo::create(flight, destination),
                                             eng::Call::create([self, target, tracer] {
                                                 WatchTower* tower = self.get();
                                                 if (!tower) return;
                                                 sparkAt(tower, tracer, target.get());
                                                 tracer->setVisible(false);
                                             }),
                                             eng::Call::create([hit = std::move(onHit)] {
                                                 if (hit) hit();
                                             }),
                                             eng::Delay::create(0.3), eng::RemoveSelf::create()}));
    paused = true;
}

// ---- Rocket launcher -------------------------------------------------------------------

void RocketLauncher::PlayBulletAnimation(IGameObj* aim, std::function<void()> onHit) {
    eng::Vec2 destination;
    eng::Layer* layer = worldLayer();
    if (destroyed || !layer || !destinationOf(aim, destination)) return;
    // Half the launcher's height, so 63 pixels for three tiles. The muzzle is used as it stands
    // here, not worked out anew from the sprite as the other kinds do.
    const float reach = size.y * 0.5f * kPixelsPerTile;
    const eng::Vec2 d = destination - muzzle;
    const float distance = d.length();
    if (distance <= reach) {
        if (onHit) onHit();
        return;
    }
    eng::RandomEngine random = looks();
    // The time comes from the straight distance at 7 * 42 = 294 pixels per second. The curve is
    // longer than that line, so a strongly bent flight looks faster but lands at the same moment.
    const double flight = (distance - reach) / (7 * kPixelsPerTile);
    const eng::Vec2 start = muzzle + d * (reach / distance);
    NormalMissile* missile = NormalMissile::create(16);
    missile->setPosition(static_cast<int>(start.x), static_cast<int>(start.y));
    layer->addChild(missile, kTopZ);
    if (!missile->frames.empty()) missile->frames.front()->setVisible(true);
    eng::Sprite* scorch = eng::Sprite::createWithFrameName("fire-print.png");
    if (!scorch) scorch = eng::Sprite::create();
    scorch->setScale(0.7f + 0.3f * random.canonicalFloat());
    // The scorch is placed at launch but stays hidden until the missile lands. Its low z of 2
    // keeps it beneath the missile and the blast.
    scorch->setVisible(false);
    scorch->setPosition(destination);
    layer->addChild(scorch, 2);
    const eng::Vec2 span = destination - start;
    // Gives -200 to 199 pixels: a draw of 1234 leaves 34 after the modulo and becomes -166. The
    // engine is captured by reference, so this lambda must not outlive the method.
    const auto wobble = [&random] { return static_cast<float>(random.uniformInt(0, 10000) % 400 - 200); };
    // The two bend points lie 20 to 30 and 70 to 80 percent along the way, each then pushed aside
    // on both axes. This makes every flight curve differently while its end stays fixed.
    const eng::Vec2 first =
        start + span * (0.2f + random.canonicalFloat() / 10) + eng::Vec2(wobble(), wobble());
    const eng::Vec2 second =
        start + span * (0.7f + random.canonicalFloat() / 10) + eng::Vec2(wobble(), wobble());
    eng::WeakRef<RocketLauncher> self(this);
    eng::WeakRef<eng::Sprite> mark(scorch);
    missile->runAction(eng::Sequence::create(
        {eng::EaseOut::create(eng::BezierTo::create(flight, first, second, destination), 0.5f),
         eng::Call::create([missile, mark] {
             // The missile is only hidden at impact, because the rest of the sequence runs on it.
             // Removing it here would end the sequence before the hit, the blast and the scorch's
             // removal.
             missile->setVisible(false);
             if (eng::Sprite* s = mark.get()) s->setVisible(true);
         }),
         eng::Call::create([hit = std::move(onHit)] {
             if (hit) hit();
         }),
         eng::Call::create([self, destination] {
             // The launcher is looked up again after onHit has run. If it is gone by then, blast,
             // sound and shake are left out, but the later steps still clear away the scorch.
             RocketLauncher* launcher = self.get();
             eng::Layer* map = launcher ? launcher->worldLayer() : nullptr;
             if (!map) return;
             for (eng::StockParticles kind : {eng::StockParticles::Explosion, eng::StockParticles::Smoke})
                 if (eng::ParticleSystem* blast = eng::ParticleSystem::createStock(kind)) {
                     blast->setTextureByName("particles/texture.png");
                     blast->setPosition(destination);
                     map->addChild(blast, kTopZ);
                     blast->runAction(
                         eng::Sequence::create({eng::Delay::create(2), eng::RemoveSelf::create()}));
                 }
             if (MusicManager* music = MusicManager::GetSingleInstance())
                 music->PlayForeGroundSound("sounds/building_eplosion.mp3");
             map->runAction(ActionShake::actionWithDuration(0.5f, 10));
         }),
         eng::Delay::create(2), eng::Call::create([mark] {
             // The fade runs on the scorch itself and takes 0.1 seconds, well within the one
             // second waited before the scorch is removed.
             if (eng::Sprite* s = mark.get()) s->runAction(eng::FadeTo::create(0.1, 0));
         }),
         eng::Delay::create(1), eng::Call::create([mark] {
             if (eng::Sprite* s = mark.get()) s->removeFromParent();
         }),
         eng::RemoveSelf::create()}));
    paused = true;
}

// ---- Electric tower ------------------------------------------------------------------------

eng::Vec2 Electro::kindArcOffset() {
    return eng::Vec2(0, sprite ? sprite->boundingBox().size.height : size.y * kTilePixels);
}

void Electro::PlayBulletAnimation(IGameObj* aim, std::function<void()> onHit) {
    eng::Vec2 destination;
    eng::Layer* layer = worldLayer();
    if (destroyed || !sprite || !layer || !destinationOf(aim, destination)) return;
    muzzle = sprite->position() + arcOffset;
    // Between two and five bolts: a draw of 7 leaves 3 and gives five.
    const int count = 2 + looks().uniformInt(0, 10000) % 4;
    std::vector<eng::WeakRef<eng::DrawNode>> made;
    for (int i = 0; i < count; ++i) {
        eng::DrawNode* bolt = eng::DrawNode::create();
        layer->addChild(bolt, kTopZ);
        // DrawLighting raises the thickness value with each piece it draws. Without this reset
        // every further bolt would start thinner than the one before.
        boltThickness = 0;
        DrawLighting(bolt, muzzle, aim->getSprite()->position(), 120, 0.5f, eng::Color4B(153, 255, 255, 80));
        DrawLightMass(muzzle, bolt, 20);
        // This shot's own list, captured by the removal below, so overlapping shots take away just
        // their own bolts. The member bolts gathers those of all shots.
        made.emplace_back(bolt);
        bolts.emplace_back(bolt);
    }
    // The tower's own picture holds the 0.2 s: a bolt that ran it would end
    // it by its own removal.
    sprite->runAction(eng::Sequence::create({eng::Delay::create(0.2), eng::Call::create([made] {
                                                 for (const eng::WeakRef<eng::DrawNode>& bolt : made)
                                                     if (eng::DrawNode* b = bolt.get()) b->removeFromParent();
                                             }),
                                             eng::Call::create([hit = std::move(onHit)] {
                                                 // The hit is reported after the bolts are taken
                                                 // down, 0.2 seconds after the shot.
                                                 if (hit) hit();
                                             })}));
    // Bolts already gone are forgotten.
    bolts.erase(std::remove_if(bolts.begin(), bolts.end(), [](const auto& b) { return !b; }), bolts.end());
}

// Splits the line at a shifted midpoint and repeats on both halves with half the displacement,
// until that falls below minDisplacement and the pieces are drawn. With a minimum of 10, a start
// of 120 goes through 60, 30 and 15 to 7.5, which makes 16 pieces. The minimum must be above zero
// for the recursion to end.
void Electro::DrawLighting(eng::DrawNode* node, eng::Vec2 a, eng::Vec2 b, float displacement, float detail,
                           eng::Color4B colour) {
    eng::RandomEngine random = looks();
    if (displacement < minDisplacement) {
        // Each piece is 0.03 thinner than the last. With a detail of 0.5 the first is 3.97 wide in
        // colour with a white core of 1.47 on top; the floor of 0.1 keeps widths positive on long
        // bolts.
        boltThickness += 0.03f;
        node->drawSegment(a, b, std::max(0.1f, detail * 8 - boltThickness), colour);
        node->drawSegment(a, b, std::max(0.1f, detail * 3 - boltThickness), eng::Color4B(255, 255, 255, 220));
        // Remainders 8 and 9 pass, so about one piece in five grows a twig, reaching 0 to 59
        // pixels along each axis.
        if (random.uniformInt(0, 10000) % 10 > 7) {
            const eng::Vec2 twig = a + eng::Vec2(static_cast<float>(random.uniformInt(0, 10000) % 60),
                                                 static_cast<float>(random.uniformInt(0, 10000) % 60));
            node->drawSegment(a, twig, std::max(0.1f, detail * 2 - boltThickness), colour);
            node->drawSegment(a, twig, std::max(0.1f, detail - boltThickness),
                              eng::Color4B(255, 255, 255, 220));
        }
        return;
    }
    // The midpoint moves by at most half the displacement on each axis, so up to 60 pixels at the
    // first split of 120.
    const eng::Vec2 middle = (a + b) * 0.5f + eng::Vec2((random.canonicalFloat() - 0.5f) * displacement,
                                                        (random.canonicalFloat() - 0.5f) * displacement);
    // Both halves end at the same middle point, which keeps the bolt unbroken. The half from a is
    // drawn first and is therefore the thicker one.
    DrawLighting(node, a, middle, displacement / 2, detail, colour);
    DrawLighting(node, b, middle, displacement / 2, detail, colour);
}

void Electro::DrawLightMass(eng::Vec2 centre, eng::DrawNode* node, float width) {
    // At least 1, since the radius below is taken modulo this value.
    const int c = std::max(1, massRadius / 2);
    const int corners = 2 * massCorners;
    std::vector<eng::Vec2> points;
    for (int k = 0; k < corners; ++k) {
        // The radius runs from c to 2c - 1. With c at 10 and the counter at 0 the corners get 11,
        // 13, 15, 17, 19 and then 11 again, which makes the outline jagged. The counter is kept
        // between calls, so later shapes can start elsewhere in the cycle.
        const float radius = static_cast<float>(c + (massCounter + 1) % c);
        const double angle = k * 2 * kPi / corners;
        points.emplace_back(centre.x + radius * static_cast<float>(std::cos(angle)),
                            centre.y + radius * static_cast<float>(std::sin(angle)));
        massCounter += 2;
    }
    node->drawPolygon(points, eng::Color4B(255, 255, 255, 220), width + static_cast<float>(massCounter % 20),
                      eng::Color4B(207, 247, 249, 30));
}
