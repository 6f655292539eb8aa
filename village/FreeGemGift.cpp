/*
 * Puts a tappable gift box on the home map, asks the server for its gems and plays the opening
 * once some have been added. Show builds the container and wires the picture's touch to tap; tap
 * sends the request, whose answer goes through readReply to onReply; onReply credits the gems and
 * starts openGift, whose sequence ends in flyGems. The later steps find the box's pieces again by
 * the node names set in Show, so the names must stay in step. Touch, reply and opening hold scene
 * and container weakly and do nothing once either is gone.
 */
#include "village/FreeGemGift.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/GemManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/GridNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "village/PageWidgets.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "gift";
constexpr const char* kFirstFrame = "gift-0001.png";
constexpr const char* kSpriteName = "giftSprite";
constexpr const char* kShadowName = "giftShadow";
constexpr float kGiftWidth = 180;
constexpr int kFlyingGemZ = 20000;
constexpr int kAmountLabelZ = 20001;

// Gives 0 for a reply that is no object, a missing member or a value that is no int (so also for
// "5" or 5.0); onReply takes 0 as nothing to give.
int intOf(const rapidjson::Value& reply, const char* name) {
    if (!reply.IsObject()) return 0;
    const auto it = reply.FindMember(name);
    return it != reply.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

eng::Node* child(eng::Node* container, const char* name) {
    return container ? container->childByName(name) : nullptr;
}

// Numbers run from 1 and are padded to two digits: 1 gives gift-0001.png, the still frame that
// Show starts with, and 13 gives gift-0013.png.
std::vector<std::string> openingFrames() {
    std::vector<std::string> frames;
    for (int i = 1; i <= FreeGemGift::kFrameCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "gift-00%02d.png", i);
        frames.emplace_back(name);
    }
    return frames;
}

// Only the number of icons is capped: for n = 100 thirty icons fly while the label still reads
// 100. Without an info layer neither is shown.
void flyGems(VillageScene* home, eng::ui::Widget* container, int n) {
    SceneManager* world = home->sceneManager;
    if (!world || !world->getInfoLayer()) return;
    // A cosmetic draw: where each icon starts and how long it flies.
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    // The icons are children of the info layer, not of the map, so the box's map position has to
    // be turned into a screen position first.
    const eng::Vec2 s = SceneHelper::absoluteLocationToScreenLocation(home, container->position());
    const float h = container->boundingBox().size.height;
    const int count = FreeGemGift::flyingGems(n);
    for (int i = 0; i < count; ++i) {
        // The remainders give dx from -40 to 9, dy from -25 to 24 and dt from -0.5 to 0.499, so a
        // flight lasts between 1.5 and just under 2.5 seconds.
        const float dx = static_cast<float>(random.uniformInt(0, 10000) % 50 - 40);
        const float dy = static_cast<float>(random.uniformInt(0, 10000) % 50 - 25);
        const double dt = static_cast<double>(random.uniformInt(0, 10000) % 1000) / 1000.0 - 0.5;
        eng::GridNode* holder = eng::GridNode::create();
        if (eng::Sprite* gem = eng::Sprite::createWithFrameName("gem_icon.png")) {
            const float width = gem->contentSize().width;
            if (width > 0) gem->setScale(30 / width);
            holder->addChild(gem);
        }
        holder->setPosition(s.x + dx, s.y + 0.5f * h + dy);
        world->getInfoLayer()->addChild(holder, kFlyingGemZ);
        // Hidden until its own delay is over; otherwise the whole heap would show at once. With
        // 0.03 s between icons, the last of thirty sets off after 0.87 s.
        holder->setVisible(false);
        const eng::Vec2 control(s.x + dx - 100, s.y + 200 + dy);
        holder->runAction(eng::Sequence::create(
            {eng::Delay::create(i * 0.03), eng::Show::create(),
             eng::EaseOut::create(eng::BezierTo::create(2 + dt, control, control, SceneHelper::GemLocation),
                                  0.5f),
             eng::RemoveSelf::create()}));
    }
    eng::Label* amount =
        eng::Label::createWithSystemFont(std::to_string(n), "fonts/BerlinBFixed.ttf", 38, eng::Size(),
                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    amount->setTextColor(eng::Color4B(188, 186, 11, 255));
    amount->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    // The label is a child of the home itself, so unlike the icons it uses the container's map
    // position unconverted.
    amount->setPosition(container->position().x, container->position().y + h);
    home->addChild(amount, kAmountLabelZ);
    amount->runAction(eng::Sequence::create(
        {eng::EaseIn::create(eng::MoveBy::create(2, eng::Vec2(0, 100)), 0.5f),
         eng::EaseIn::create(eng::FadeOut::create(0.5), 0.5f), eng::RemoveSelf::create()}));
}

// Plays the frames on the sprite, swaps the box for smoke, and half a second later stops the smoke
// and lets the gems fly. The gems are credited before this runs, so returning early costs only the
// show.
void openGift(VillageScene* home, eng::ui::Widget* container, int n) {
    auto* sprite = dynamic_cast<eng::Sprite*>(child(container, kSpriteName));
    if (!sprite) return;
    eng::ParticleSystem* smoke = eng::ParticleSystem::create("particles/lightSmoke/particle.plist");
    if (smoke) {
        smoke->setAutoRemoveOnFinish(true);
        smoke->setPosition(sprite->position());
        smoke->setSpeed(200);
        smoke->setEmissionRate(1.0);
        smoke->setTotalParticles(250);
    }
    // The smoke joins the container only after the last frame. Until then this reference, copied
    // into both calls below, keeps it alive.
    const eng::RefPtr<eng::ParticleSystem> heldSmoke(smoke);
    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<eng::ui::Widget> box(container);
    eng::Action* animation = eng::FrameAnimation::create(openingFrames(), FreeGemGift::kFrameSeconds);
    sprite->stopAllActionsByTag(FreeGemGift::kOpenActionTag);
    eng::Action* opening = eng::Sequence::create(
        {static_cast<eng::FrameAnimation*>(animation), eng::Call::create([box, heldSmoke] {
             eng::ui::Widget* c = box.get();
             if (!c) return;
             for (const char* name : {kSpriteName, FreeGemGift::kPictureName, kShadowName})
                 if (eng::Node* piece = child(c, name)) piece->setVisible(false);
             if (heldSmoke) c->addChild(heldSmoke.get());
         }),
         eng::Delay::create(0.5), eng::Call::create([self, box, heldSmoke, n] {
             VillageScene* scene = self.get();
             eng::ui::Widget* c = box.get();
             if (!scene || !c) return;
             // The opening is this very sequence, which ends with this call:
             // stopping it from inside would cut its own step short.
             if (heldSmoke) heldSmoke->stopEmitting();
             flyGems(scene, c, n);
         })});
    opening->setTag(FreeGemGift::kOpenActionTag);
    sprite->runAction(opening);
}

}  // namespace

// The values are listed in the order of Reply's fields; the two bools would swap without a compile
// error.
FreeGemGift::Reply FreeGemGift::readReply(const rapidjson::Value& reply) {
    return Reply{PageWidgets::isTrue(reply, "success"), PageWidgets::isTrue(reply, "done"),
                 intOf(reply, "val")};
}

// Half the amount, rounded down: 1 gives no icon, 9 gives 4, 60 and above give 30, and a negative
// amount gives 0.
int FreeGemGift::flyingGems(int n) {
    return std::clamp(n / 2, 0, kMostFlyingGems);
}

eng::ui::Widget* FreeGemGift::Show(VillageScene* home) {
    if (!home) return nullptr;
    eng::ui::Widget* container = eng::ui::Widget::create();
    container->setName(kContainerName);
    container->setTouchEnabled(false);
    home->addChild(container, INT_MAX);

    // The picture takes the touches, while the sprite added after it at the same place and scale
    // shows the same frame and is the one animated.
    eng::ui::ImageView* picture = eng::ui::ImageView::create(kFirstFrame, eng::ui::PictureSource::Frame);
    picture->setName(kPictureName);
    picture->setAnchor(eng::Vec2(0.5f, 0.5f));
    picture->setTouchEnabled(true);
    const float width = picture->contentSize().width;
    // Brings the box to 180 units wide, so a frame 360 wide gets 0.5. A picture without a size
    // keeps scale 1 instead of dividing by zero.
    const float scale = width > 0 ? kGiftWidth / width : 1;
    picture->setScale(scale);
    picture->setPosition(-80, 90);
    container->addChild(picture);

    eng::Sprite* sprite = eng::Sprite::createWithFrameName(kFirstFrame);
    // An empty sprite stands in for a missing frame, so openGift still finds a node to run its
    // sequence on.
    if (!sprite) sprite = eng::Sprite::create();
    sprite->setName(kSpriteName);
    sprite->setAnchor(eng::Vec2(0.5f, 0.5f));
    sprite->setScale(scale);
    sprite->setPosition(-80, 90);
    container->addChild(sprite);

    eng::Sprite* shadow = eng::Sprite::create("icons3/gift_shadow.png");
    shadow->setName(kShadowName);
    shadow->setAnchor(eng::Vec2(0.5f, 0.5f));
    shadow->setScale(scale);
    shadow->setPosition(-83, 90);
    container->addChild(shadow, -1);

    // The picture owns the callback and the container owns the picture, so a strong reference to
    // the container here would keep the box alive for good.
    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<eng::ui::Widget> box(container);
    picture->setTouchCallback([self, box](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended && self.get() && box.get()) tap(self.get(), box.get());
    });
    return container;
}

bool FreeGemGift::tap(VillageScene* home, eng::ui::Widget* container) {
    if (!home->sceneManager || home->sceneManager->pendingPlacement) return false;
    auto* picture = dynamic_cast<eng::ui::Widget*>(child(container, kPictureName));
    if (!picture) return false;
    if (GemManager::gems >= GemManager::kMaxGems) {
        // Nothing would fit: the gift waits for a later visit.
        EventManager::showError(Lang::getString("bank_full"));
        return false;
    }
    // Switched off before the request leaves, not when the answer comes, so two quick taps cannot
    // send two requests.
    picture->setTouchEnabled(false);
    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<eng::ui::Widget> box(container);
    Comm::get(kRequest, [self, box](rapidjson::Document* document) {
        if (document && self.get() && box.get()) onReply(self.get(), box.get(), readReply(*document));
    });
    return true;
}

// A reply without success ends silently, one that is not done shows a toast, and only a done one
// with a positive amount on a visible box adds gems.
void FreeGemGift::onReply(VillageScene* home, eng::ui::Widget* container, const Reply& reply) {
    if (!reply.success) return;
    if (!reply.done) {
        PageWidgets::toast("cant_gane_gem");
        return;
    }
    if (!container->isVisible() || reply.gems <= 0) return;
    if (auto* picture = dynamic_cast<eng::ui::Widget*>(child(container, kPictureName)))
        picture->setTouchEnabled(false);
    // addGem answers what did not fit. With 10 granted and room for 4, left is 6 and added is 4:
    // toast and label say 4 and two icons fly.
    const int left = GemManager::addGem(reply.gems);
    const int added = reply.gems - left;
    if (added <= 0) {
        eng::Log::info(kTag, "the gems of the gift did not fit");
        return;
    }
    EventManager::showError(
        HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%", std::to_string(added)));
    openGift(home, container, added);
}
