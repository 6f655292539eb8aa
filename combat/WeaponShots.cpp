// How each weapon kind's shot looks and how long it flies. The damage is the
// soldier's callback, run when the projectile lands; the flight's numbers
// that a replay must repeat (offsets, arcs) come from the weapon's counter,
// the looks alone (tracer alphas) from the cosmetic source, and the pellets
// of the shotgun, which decide which pellet hits when, from the battle's.

#include <cmath>
#include <string>
#include <vector>

#include "base/Unit.h"
#include "combat/BattleRandom.h"
#include "combat/WeaponKinds.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {

// The largest int, so no other child of the same parent can have a higher order.
constexpr int kTopZOrder = 2147483647;
constexpr double kPi = 3.14159265358979323846;
// Turns a size in tiles into picture pixels upward; flight times use kPixelsPerTile instead.
constexpr float kPictureTileHeight = 44;

bool drawable(IGameObj* obj) {
    return obj && !obj->destroyed && obj->getSprite();
}

// The tracers' alphas are looks only.
int tracerShade() {
    // The remainder is 0..50, which the callers shift into the range of alphas they want.
    return eng::Random::makeEngine(eng::RandomUse::Cosmetic).uniformInt(0, 10000) % 51;
}

eng::Layer* mapLayerOf(SceneManager* scene) {
    return scene ? scene->worldLayer : nullptr;
}

// The angle runs from -180 to 180, counter-clockwise from the x axis: (0, 42) gives 90. Callers
// negate it when they set a node's rotation, which turns clockwise.
float degreesOf(eng::Vec2 d) {
    return static_cast<float>(std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 / kPi);
}

}  // namespace

// ---- Projectile nodes ----------------------------------------------------------------

NormalMissile* NormalMissile::create(int frames) {
    auto* missile = eng::makeObject<NormalMissile>();
    if (missile) missile->initOptions(frames);
    return missile;
}

void NormalMissile::initOptions(int n) {
    frameCount = n;
    for (int i = 0; i < n; ++i) {
        eng::Sprite* frame = eng::Sprite::create("missiles/normal_missile/i_" + std::to_string(i) + ".png");
        // A picture that cannot be loaded leaves frames shorter than frameCount, so an index must
        // be tested against frames.size().
        if (!frame) continue;
        frame->setAnchor(eng::Vec2(0.5f, 0.5f));
        frame->setVisible(false);
        addChild(frame);
        frames.push_back(frame);
    }
}

void NormalMissile::setPosition(int x, int y) {
    // Only this whole-pixel overload records lastPosition; a move through the node's own
    // setPosition leaves it as it was.
    lastPosition = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
    eng::Node::setPosition(lastPosition);
}

BazookaBullet* BazookaBullet::create(int frames) {
    auto* bullet = eng::makeObject<BazookaBullet>();
    if (bullet) bullet->initOptions(frames);
    return bullet;
}

void BazookaBullet::initOptions(int n) {
    frameCount = n;
    std::vector<std::string> names;
    // Numbers are padded to two digits: 7 gives "bazooka_bullet0007.png" and 12 gives
    // "bazooka_bullet0012.png".
    for (int i = 0; i < n; ++i)
        names.push_back("bazooka_bullet00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
    eng::Sprite* rocket =
        names.empty() ? eng::Sprite::create() : eng::Sprite::createWithFrameName(names.front());
    if (!rocket) return;
    // The picture is turned inside its node, which leaves the node's own rotation free for the
    // heading of the flight.
    rocket->setRotation(90);
    rocket->setScale(0.6f);
    rocket->setAnchor(eng::Vec2(0.5f, 0.5f));
    rocket->setOpacity(230);
    addChild(rocket, kTopZOrder);
    frames.push_back(rocket);
    if (!names.empty())
        rocket->runAction(eng::RepeatForever::create(eng::FrameAnimation::create(names, 1.0 / 32)), kLoopTag);
}

// ---- The common flight -------------------------------------------------------------------

ShotPath WeaponKind::pathTo(Unit* shooter, IGameObj* target) {
    ShotPath path;
    IGameObj* from = shooter;
    // The path returned here still has valid false, which startShot takes as no shot and no hit. A
    // destroyed weapon counts as well as a missing or destroyed shooter or target.
    if (destroyed || !drawable(from) || !drawable(target)) return path;
    path.valid = true;
    path.destination = target->getSprite()->position();
    // Aims at the middle of a tall target: a size of 3 raises the point by 3 * 0.5 * 44 = 66 px.
    if (target->getSize().y > 1) path.destination.y += target->getSize().y * 0.5f * kPictureTileHeight;
    eng::Sprite* figure = from->getSprite();
    // The shot leaves at 60 percent of the picture's height, 30 px up for a picture 50 px tall.
    path.raised = figure->position() + eng::Vec2(0, 0.6f * figure->boundingBox().size.height);
    const eng::Vec2 d = path.destination - path.raised;
    path.length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    // True up to a length of 60, where at most 30 px would be left to fly after the muzzle. It
    // also keeps a length of 0 away from the division below.
    if (path.length - kMuzzle <= kMuzzle) {
        path.immediate = true;
        path.start = path.raised;
        return path;
    }
    // The length is over 60 here, so the start lies before the destination; for a length of 300 it
    // is a tenth of the way along.
    path.start = path.raised + d * static_cast<float>(kMuzzle / path.length);
    // The speed is cut to whole tiles per second. At 10, a length of 450 leaves 420 px at 420 px a
    // second, so 1 s; a speed of 0 or less gives no flight time instead of a division by zero.
    const int speed = static_cast<int>(bulletSpeed);
    path.seconds = speed > 0 ? (path.length - kMuzzle) / (speed * kPixelsPerTile) : 0;
    return path;
}

void WeaponKind::hitEffect(eng::Node* bullet, IGameObj* target, int every, int spread) {
    // Counts each landing of this weapon, with or without a bullet, so an every of 3 makes sparks
    // on the 3rd, 6th and 9th.
    ++hitCounter;
    if (bullet && every > 0 && hitCounter % every == 0) {
        eng::Layer* layer = mapLayerOf(scene);
        if (eng::ParticleSystem* spark = layer ? GetHitParticle() : nullptr) {
            // The two offsets are drawn in separate statements to fix their order; as arguments of
            // one call they could be evaluated either way round. Nothing is drawn from getRand
            // when there is no spark to place.
            const float dx = static_cast<float>(getRand() % spread);
            const float dy = static_cast<float>(getRand() % spread);
            spark->setPosition(bullet->position() + eng::Vec2(dx, dy));
            // Puts the spark one step above the target's tile, or at the fixed order when the
            // target has gone.
            const int z = target && scene ? scene->getTileId(target) + 1 : kHitParticleZOrder;
            layer->addChild(spark, z);
        }
    }
    // For a pooled tracer, being hidden is also what marks it as free for the next shot.
    if (bullet) bullet->setVisible(false);
}

eng::DrawNode* WeaponKind::makeTracer(float length, float wideWidth, eng::Color3B wide, int wideAlpha,
                                      float narrowWidth, eng::Color3B narrow, int narrowAlpha) {
    eng::DrawNode* tracer = eng::DrawNode::create();
    if (!tracer) return nullptr;
    // Wraps a negative alpha round into 0..255: -126 becomes 130. The second step is needed
    // because % keeps the sign of a negative number.
    const auto alpha = [](int a) { return static_cast<std::uint8_t>(((a % 256) + 256) % 256); };
    // The wide segment comes first, so the narrow one lies on top of it.
    tracer->drawSegment(eng::Vec2(0, 0), eng::Vec2(length, 0), wideWidth,
                        eng::Color4B(wide, alpha(wideAlpha)));
    tracer->drawSegment(eng::Vec2(0, 0), eng::Vec2(length, 0), narrowWidth,
                        eng::Color4B(narrow, alpha(narrowAlpha)));
    // The anchor is a fraction of this size; without it the tracer would turn about its left end,
    // not its centre.
    tracer->setContentSize(eng::Size(length, 1));
    tracer->setAnchor(eng::Vec2(0.5f, 0.5f));
    return tracer;
}

void WeaponKind::flyTracer(eng::Node* bullet, const ShotPath& path, IGameObj* target, int every, int spread,
                           std::function<void()> onHit, bool remove) {
    // The bullet must not be null and should already be in the map layer, since start and
    // destination are positions there.
    bullet->setPosition(path.start);
    bullet->setRotation(-degreesOf(path.destination - path.start));
    bullet->setVisible(true);
    // Weapon, target and bullet may all go while the shot flies, so the steps look them up again
    // at the landing. A strong reference to the bullet in its own action would also keep the two
    // alive in a circle.
    eng::WeakRef<WeaponKind> self(this);
    eng::WeakRef<IGameObj> aim(target);
    eng::WeakRef<eng::Node> shot(bullet);
    // The effect comes before the hit, so it still sees the target as it was before the damage. A
    // pooled tracer may be taken again during the closing delay; by then its old sequence does
    // nothing but wait.
    std::vector<eng::Action*> steps{eng::MoveTo::create(path.seconds, path.destination),
                                    eng::Call::create([self, aim, shot, every, spread] {
                                        if (WeaponKind* weapon = self.get())
                                            weapon->hitEffect(shot.get(), aim.get(), every, spread);
                                    }),
                                    eng::Call::create([hit = std::move(onHit)] {
                                        if (hit) hit();
                                    }),
                                    eng::Delay::create(kAfterHitSeconds)};
    if (remove) steps.push_back(eng::RemoveSelf::create());
    bullet->runAction(eng::Sequence::create(steps));
}

bool WeaponKind::startShot(Unit* shooter, IGameObj* target, std::function<void()>& onHit, ShotPath& path) {
    // When this returns true, onHit is untouched and the caller can move it into the flight. On
    // false the caller just leaves, since the hit has either been run here or is not due.
    path = pathTo(shooter, target);
    if (!path.valid) return false;
    if (path.immediate || !mapLayerOf(scene)) {
        if (onHit) onHit();
        return false;
    }
    return true;
}

void WeaponKind::flyArc(NormalMissile* missile, const ShotPath& path, IGameObj* target,
                        std::function<void()> onHit) {
    missile->setAnchor(eng::Vec2(0.5f, 0.5f));
    // Cuts the start to whole pixels by choosing the int overload, which also sets lastPosition.
    missile->setPosition(static_cast<int>(path.start.x), static_cast<int>(path.start.y));
    missile->setVisible(false);
    // The layer is used without a test, so flyArc may be called only after startShot has returned
    // true.
    mapLayerOf(scene)->addChild(missile, kTopZOrder);
    // The point serves as both control points of the curve, so halfway the missile is at three
    // quarters of the added height: 15 px above the middle for an addition of 20.
    const eng::Vec2 top =
        (path.start + path.destination) * 0.5f + eng::Vec2(0, static_cast<float>(getRand() % 20 + 10));
    eng::WeakRef<WeaponKind> self(this);
    eng::WeakRef<IGameObj> aim(target);
    eng::WeakRef<eng::Node> shot(missile);
    missile->runAction(eng::Sequence::create(
        {eng::Show::create(), eng::BezierTo::create(path.seconds, top, top, path.destination),
         eng::Call::create([self, aim, shot] {
             // An every of 1 gives a spark on each landing.
             if (WeaponKind* weapon = self.get()) weapon->hitEffect(shot.get(), aim.get(), 1, 20);
         }),
         eng::Call::create([hit = std::move(onHit)] {
             if (hit) hit();
         }),
         eng::Delay::create(kAfterHitSeconds), eng::RemoveSelf::create()}));
}

namespace {

// A tracer of the pool that is hidden (free), or a new one added to the pool
// and the map layer.
eng::Node* pooledTracer(std::vector<eng::WeakRef<eng::Node>>& pool, SceneManager* scene, float length,
                        eng::DrawNode* (*make)(float)) {
    // Entries whose tracer has been destroyed are removed on the way; erase already gives the next
    // position, so the loop steps forward only for a live tracer in use.
    for (auto it = pool.begin(); it != pool.end();) {
        if (!*it) {
            it = pool.erase(it);
            continue;
        }
        if (!(*it)->isVisible()) {
            (*it)->setVisible(true);
            // A reused tracer keeps the length and shade it was made with. That fits because each
            // pool belongs to one weapon, which asks for one fixed length.
            return it->get();
        }
        ++it;
    }
    eng::Layer* layer = mapLayerOf(scene);
    eng::DrawNode* tracer = make(length);
    // Null tells the caller to run the hit without a flight.
    if (!tracer || !layer) return nullptr;
    layer->addChild(tracer, kTopZOrder);
    pool.emplace_back(tracer);
    return tracer;
}

eng::DrawNode* pistolTracer(float length) {
    // With c in 0..50 the wide segment's alpha is 80..130, and the narrow one's wraps round to
    // 130..180.
    const int c = tracerShade();
    return WeaponKind::makeTracer(length, 1.5f, eng::Color3B(167, 255, 167), c + 80, 1,
                                  eng::Color3B(255, 222, 176), c - 126);
}

eng::DrawNode* uziTracer(float length) {
    // Here the wrapped alphas are 150..200 for the wide segment and 200..250 for the narrow one;
    // the opacity below then dims both together.
    const int c = tracerShade();
    eng::DrawNode* tracer = WeaponKind::makeTracer(length, 1.5f, eng::Color3B(254, 187, 216), c - 106, 0.5f,
                                                   eng::Color3B(255, 222, 176), c - 56);
    if (tracer) tracer->setOpacity(150);
    return tracer;
}

eng::DrawNode* pelletTracer(float length) {
    const int c = tracerShade();
    return WeaponKind::makeTracer(length, 2, eng::Color3B(251, 123, 78), c + 80, 1,
                                  eng::Color3B(255, 222, 176), c - 126);
}

}  // namespace

// ---- The kinds -------------------------------------------------------------------------------

eng::Node* Pistol::GetBullet(int length) {
    return pooledTracer(tracers, scene, static_cast<float>(length), pistolTracer);
}

void Pistol::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    if (eng::Node* tracer = GetBullet(10)) {
        // The tracer is not removed at the end, so that GetBullet can find it hidden and use it
        // again.
        flyTracer(tracer, path, target, 3, 20, std::move(onHit), false);
    } else if (onHit) {
        // Without a tracer the hit still counts, at once instead of after a flight.
        onHit();
    }
}

eng::Node* Uzi::GetBullet(int length) {
    return pooledTracer(tracers, scene, static_cast<float>(length), uziTracer);
}

void Uzi::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    // The same course as the pistol's, with a longer tracer and this weapon's own pool.
    if (eng::Node* tracer = GetBullet(15)) {
        flyTracer(tracer, path, target, 3, 20, std::move(onHit), false);
    } else if (onHit) {
        onHit();
    }
}

void Rifle::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    eng::Layer* layer = mapLayerOf(scene);
    const int c = tracerShade();
    eng::DrawNode* tracer =
        makeTracer(25, 3, eng::Color3B(255, 59, 59), c + 90, 1, eng::Color3B(255, 255, 255), c - 116);
    layer->addChild(tracer, kTopZOrder);
    // This tracer is made for one shot and in no pool, so the flight must remove it.
    flyTracer(tracer, path, target, 1, 30, std::move(onHit), true);
}

void ShotGun::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    eng::Layer* layer = mapLayerOf(scene);
    // How many pellets fly, and so which one hits when, is the battle's draw.
    const int g = BattleRandom::uniformInt(0, 10000) % 4;
    const int pellets = g + 3;
    lastPellets = pellets;
    const eng::Vec2 d = path.destination - path.raised;
    // Scales d, turned by a right angle, to the width of the spread: for a length of 330 it is 330
    // * 25 / 300 = 27.5 px. startShot lets through only lengths over 60, so the divisor is above
    // 30.
    const float across = static_cast<float>(spread / (path.length - kMuzzle));
    const eng::Vec2 spreadVector(-d.y * across, d.x * across);
    // 3 pellets give index 1 and 6 give index 3. With an even number this pellet lands a little
    // off the centre.
    const int middle = pellets / 2;
    for (int k = 0; k < pellets; ++k) {
        // k / (g + 2) runs from 0 to 1, so the pellets go from half the spread on one side to half
        // on the other; 3 pellets land at -1/2, 0 and +1/2.
        const eng::Vec2 aim =
            path.destination - spreadVector * 0.5f + spreadVector * (static_cast<float>(k) / (g + 2));
        eng::DrawNode* pellet = pelletTracer(15);
        if (!pellet) continue;
        layer->addChild(pellet, kTopZOrder);
        const eng::Vec2 flight = aim - path.start;
        const double distance =
            std::sqrt(static_cast<double>(flight.x) * flight.x + static_cast<double>(flight.y) * flight.y);
        ShotPath own = path;
        own.destination = aim;
        // Each pellet flies at 20 * 42 = 840 px a second over its own distance, so 420 px take 0.5
        // s and the outer ones may land at other times.
        own.seconds = distance / (20 * kPixelsPerTile);
        if (k == middle) {
            // The callback is moved away here, which is sound because k equals middle only once
            // per shot.
            flyTracer(pellet, own, target, 1, 20, std::move(onHit), true);
            continue;
        }
        pellet->setPosition(path.start);
        pellet->setRotation(-degreesOf(flight));
        // A getRand value of 2^30 gives a wait of 0.0625 s, and values below 2^31 stay under 0.125
        // s. The weapon's counter is used once for each pellet without the hit, so the pellet
        // count affects later values.
        const double wait = static_cast<double>(getRand()) / 2147483648.0 * 0.125;
        pellet->runAction(eng::Sequence::create(
            {eng::Delay::create(wait), eng::MoveTo::create(own.seconds, aim), eng::RemoveSelf::create()}));
    }
}

void Bazooka::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    BazookaBullet* rocket = BazookaBullet::create(16);
    // The heading is set once, along the straight line to the target, and stays the same while the
    // rocket follows its arc.
    rocket->setRotation(-degreesOf(path.destination - path.start));
    flyArc(rocket, path, target, std::move(onHit));
}

void Grenade::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    ShotPath path;
    if (!startShot(shooter, target, onHit, path)) return;
    NormalMissile* grenade = NormalMissile::create(16);
    float angle = degreesOf(path.destination - path.start);
    if (angle < 0) angle += 360;
    // Rounds to the nearest of 16 headings, 22.5 degrees apart: 90 gives picture 4, and 350 rounds
    // up to 16, which the remainder brings back to 0.
    const int shown = static_cast<int>(std::floor(angle / (360.0f / 16) + 0.5f)) % 16;
    // The swing is 15 degrees for a flight to the right, 0 straight up and -15 to the left; the
    // picture turns from -tilt to tilt during the flight.
    const float tilt = 15 * static_cast<float>(std::cos(angle * kPi / 180));
    // If the picture is lacking, the grenade flies unseen but still lands and hits.
    if (shown < static_cast<int>(grenade->frames.size())) {
        eng::Sprite* frame = grenade->frames[static_cast<std::size_t>(shown)];
        grenade->currentFrame = shown;
        // The parent node stays hidden until the first step of flyArc's sequence, so the picture
        // appears only then.
        frame->setVisible(true);
        frame->setRotation(-tilt);
        frame->runAction(eng::RotateTo::create(path.seconds, tilt));
    }
    flyArc(grenade, path, target, std::move(onHit));
}

void StealingSuit::playBulletAnimation(Unit* shooter, IGameObj* target, std::function<void()> onHit) {
    IGameObj* wearer = shooter;
    // The bomb does not fly, so startShot and its distance test are not used; only the objects
    // themselves are checked.
    if (destroyed || !drawable(wearer) || !drawable(target)) return;
    eng::Sprite* figure = wearer->getSprite();
    // Ends a bomb still waiting under this tag, so a second call within the delay replaces the
    // first, whose hit is then not run.
    figure->stopActionByTag(1001);
    eng::WeakRef<StealingSuit> self(this);
    eng::WeakRef<IGameObj> aim(target);
    figure->runAction(
        eng::Sequence::create(
            {eng::Delay::create(GetShootingSpeed()), eng::Call::create([self, aim, hit = std::move(onHit)] {
                 StealingSuit* suit = self.get();
                 // If the suit has gone before the delay ends, the hit is left out too, unlike in
                 // flyTracer, where it does not depend on the weapon.
                 if (!suit) return;
                 if (MusicManager* music = MusicManager::GetSingleInstance())
                     music->PlayForeGroundSound(suit->getSound());
                 if (hit) hit();
                 // Looked up only after the hit, which may have destroyed the target; the
                 // explosion is then skipped.
                 IGameObj* victim = aim.get();
                 eng::Layer* layer = mapLayerOf(suit->scene);
                 if (!victim || !victim->getSprite() || !layer) return;
                 std::vector<std::string> frames;
                 for (int i = 0; i < 32; ++i)
                     frames.push_back("explosion2_00" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                                      ".png");
                 eng::Sprite* blast = eng::Sprite::createWithFrameName(frames.front());
                 if (!blast) return;
                 blast->setAnchor(eng::Vec2(0.5f, 0.5f));
                 // Centres the blast on the target's height whatever its size, so even a size of 1
                 // raises it by 22 px, where pathTo would add nothing.
                 blast->setPosition(victim->getSprite()->position() +
                                    eng::Vec2(0, victim->getSize().y * 0.5f * kPictureTileHeight));
                 layer->addChild(blast, victim->getSprite()->localZ() + 1);
                 blast->runAction(eng::Sequence::create({eng::FrameAnimation::create(frames, 1.0 / 32),
                                                         eng::RemoveSelf::create()}),
                                  1001);
             })}),
        1001);
}
