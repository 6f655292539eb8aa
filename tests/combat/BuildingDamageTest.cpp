// A building under fire: the hit blink, the health bar that follows the
// building and shrinks towards its left end, the ruin and the new ground of a
// destroyed building, its explosion and the event the battle counts, and the
// clean-up after a rocket's blast.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/Building.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/SceneManager.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "support/CombatWorld.h"

namespace {

using buildingtests::addFrame;
using eng::Vec2;

constexpr int kHitBlinkTag = 23730;

class BuildingDamageTest : public combattests::CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        for (const char* frame : {"fountain-0.png", "fountain-1.png", "monument_ww2-1.png", "barrel-1.png",
                                  "dynamite-1-0-1.png", "dynamite-1-0-2.png", "fountain-shadow.png",
                                  "monument_ww2-shadow.png", "barrel-shadow.png", "dynamite-shadow.png"})
            addFrame(frame);
        // The three explosion sheets.
        const struct {
            const char* prefix;
            int frames;
        } sheets[] = {{"ex00", 64}, {"explosion2_00", 32}, {"explosion3_00", 48}};
        for (const auto& sheet : sheets)
            for (int i = 0; i < sheet.frames; ++i)
                addFrame(std::string(sheet.prefix) + (i < 10 ? "0" : "") + std::to_string(i) + ".png", 100,
                         100);
        EventManager::Listen(EventManager::BuildingDestroyed, [this](IArg* arg) {
            auto* objectArg = dynamic_cast<IGameObjectArg*>(arg);
            destroyedEvents.push_back(objectArg ? objectArg->obj : nullptr);
        });
    }

    // The newest child of the world layer showing that picture file, or none
    // (a building's own ground plate may show the same file).
    eng::Sprite* worldSprite(const std::string& pictureName) const {
        eng::Sprite* newest = nullptr;
        for (eng::Node* child : worldLayer->children()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->pictureName() == pictureName) newest = sprite;
        }
        return newest;
    }
    // The explosion: the only sprite drawn above everything.
    eng::Sprite* blast() const {
        for (eng::Node* child : worldLayer->children())
            if (child->localZ() == INT_MAX) return dynamic_cast<eng::Sprite*>(child);
        return nullptr;
    }

    std::vector<IGameObj*> destroyedEvents;
};

TEST_F(BuildingDamageTest, TheBarFollowsTheHealthAndGoesWithTheBuilding) {
    // A level-0 fountain has 400 health in the test table.
    Building* fountain = placed("fountain", 0, Vec2(10, 12));
    ASSERT_NE(fountain->sprite, nullptr);
    ASSERT_FLOAT_EQ(fountain->totalHealth, 400);
    EXPECT_EQ(fountain->healthBarBack, nullptr);

    fountain->Hit(100);
    ASSERT_NE(fountain->healthBarBack, nullptr);
    ASSERT_NE(fountain->healthBarFront, nullptr);
    eng::Sprite* back = fountain->healthBarBack;
    eng::Sprite* front = fountain->healthBarFront;
    EXPECT_FLOAT_EQ(back->boundingBox().size.width, 80);
    EXPECT_FLOAT_EQ(front->scaleX() * front->contentSize().width, 60);
    EXPECT_EQ(back->localZ(), 1000000);
    const Vec2 barAt = fountain->sprite->position() + Vec2(0, 2 * 42 + 20);
    EXPECT_EQ(back->position(), barAt);
    EXPECT_EQ(front->position(), barAt - Vec2(40, 0));
    EXPECT_EQ(front->anchor(), Vec2(0, 0.5f));

    // A second hit keeps the one bar and shrinks it.
    fountain->Hit(100);
    EXPECT_EQ(fountain->healthBarBack, back);
    EXPECT_FLOAT_EQ(front->scaleX() * front->contentSize().width, 40);

    // The bar is attached: it moves with the building.
    fountain->setLocation(Vec2(20, 20));
    EXPECT_EQ(back->position().x, fountain->sprite->position().x);

    fountain->Hit(400);
    EXPECT_TRUE(fountain->destroyed);
    EXPECT_FLOAT_EQ(fountain->currentHealth, 0);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(front->isVisible());
    EXPECT_FALSE(fountain->sprite->isVisible());
}

TEST_F(BuildingDamageTest, AHealthChangeAloneAlsoShowsTheBar) {
    Building* fountain = placed("fountain", 0, Vec2(10, 12));
    fountain->SetCurrentHealth(100);
    ASSERT_NE(fountain->healthBarFront, nullptr);
    EXPECT_FLOAT_EQ(fountain->healthBarFront->scaleX() * fountain->healthBarFront->contentSize().width, 20);
}

TEST_F(BuildingDamageTest, AHitDuringTheBlinkLowersTheHealthWithoutASecondBlink) {
    Building* fountain = placed("fountain", 0, Vec2(10, 12));
    eng::Sprite* sprite = fountain->sprite;
    ASSERT_NE(sprite, nullptr);

    fountain->Hit(10);
    EXPECT_TRUE(fountain->hitBlinking);
    eng::Action* blink = sprite->actionByTag(kHitBlinkTag);
    ASSERT_NE(blink, nullptr);
    harness.stepSeconds(0.01);
    EXPECT_LT(sprite->opacity(), 255);

    fountain->Hit(10);
    EXPECT_EQ(sprite->actionByTag(kHitBlinkTag), blink);
    EXPECT_FLOAT_EQ(fountain->currentHealth, 380);

    harness.stepSeconds(0.1);
    EXPECT_FALSE(fountain->hitBlinking);
    EXPECT_EQ(sprite->opacity(), 255);
    EXPECT_EQ(sprite->actionByTag(kHitBlinkTag), nullptr);

    // Once the blink is over, the next hit blinks again.
    fountain->Hit(10);
    EXPECT_NE(sprite->actionByTag(kHitBlinkTag), nullptr);
}

struct RuinCase {
    const char* type;
    const char* ruinPicture;
    float ruinWidth;  // int(side x 60)
    const char* groundPicture;
    bool counted;  // raises BuildingDestroyed
    float blastScale;
};

class BuildingRuinTest : public BuildingDamageTest, public ::testing::WithParamInterface<RuinCase> {};

TEST_P(BuildingRuinTest, ADestroyedBuildingLeavesItsRuinAndExplodes) {
    const RuinCase& c = GetParam();
    Building* building = placed(c.type, 1, Vec2(10, 12));
    ASSERT_NE(building->sprite, nullptr);
    const Vec2 iso = building->getIsoLocation();
    const Vec2 blastAt = building->sprite->position() + Vec2(0, building->size.y * 0.5f * 44);

    // A dynamite charge ignores hits: it falls only by its own blast, which
    // sets its health to 0 as any fatal hit does.
    building->SetCurrentHealth(0);

    EXPECT_TRUE(building->destroyed);
    EXPECT_FALSE(world->buildings.contains(building));
    eng::Sprite* ruin = worldSprite(c.ruinPicture);
    ASSERT_NE(ruin, nullptr);
    EXPECT_FLOAT_EQ(ruin->boundingBox().size.width, c.ruinWidth);
    EXPECT_EQ(ruin->anchor(), Vec2(0.5f, 0));
    EXPECT_EQ(ruin->position(), iso);
    EXPECT_EQ(ruin->localZ(), 1);
    EXPECT_TRUE(ruin->isVisible());

    eng::Sprite* ground = worldSprite(c.groundPicture);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(building->groundSprite, ground);
    EXPECT_EQ(ground->localZ(), 0);
    EXPECT_FLOAT_EQ(ground->scale() * ground->contentSize().width, c.ruinWidth);

    EXPECT_EQ(destroyedEvents, c.counted ? std::vector<IGameObj*>{building} : std::vector<IGameObj*>{});

    eng::Sprite* explosion = blast();
    ASSERT_NE(explosion, nullptr);
    EXPECT_FLOAT_EQ(explosion->scale(), c.blastScale);
    EXPECT_EQ(explosion->opacity(), 204);
    EXPECT_EQ(explosion->position(), blastAt);
    EXPECT_GE(explosion->rotation(), -20);
    EXPECT_LE(explosion->rotation(), 20);
    // The map shakes for a fifth of a second and comes back where it was.
    const Vec2 mapAt = worldLayer->position();
    EXPECT_EQ(eng::Director::instance().actionManager().countFor(worldLayer), 1u);
    harness.stepSeconds(0.3);
    EXPECT_EQ(eng::Director::instance().actionManager().countFor(worldLayer), 0u);
    EXPECT_EQ(worldLayer->position(), mapAt);

    // More hits do not destroy it twice.
    building->Hit(100);
    building->Destruct();
    EXPECT_EQ(destroyedEvents.size(), c.counted ? 1u : 0u);

    // The longest explosion has 64 frames at 1/60 s; then it removes itself.
    harness.stepSeconds(1.2);
    EXPECT_EQ(blast(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Types, BuildingRuinTest,
    ::testing::Values(
        RuinCase{"fountain", "buildings/destructed.png", 120, "buildings/ground2.png", true, 2.0f},
        // 3 x 2: the ruin is as wide as the monument is high.
        RuinCase{"monument_ww2", "buildings/destructed.png", 120, "buildings/ground3.png", true, 2.0f},
        RuinCase{"barrel", "buildings/destructed2.png", 120, "buildings/ground2.png", true, 3.5f},
        // A charge that went off is no building the battle counts.
        RuinCase{"dynamite", "buildings/destructed2.png", 120, "buildings/ground2.png", false, 2.0f}),
    [](const ::testing::TestParamInfo<RuinCase>& info) { return std::string(info.param.type); });

TEST_F(BuildingDamageTest, TheRocketCleanUpTakesOnlyADestroyedBuildingOffTheMap) {
    Building* fountain = placed("fountain", 0, Vec2(10, 12));
    eng::RefPtr<eng::ParticleSystem> particles(
        eng::ParticleSystem::createStock(eng::StockParticles::Explosion));
    ASSERT_NE(particles.get(), nullptr);
    worldLayer->addChild(particles.get());

    fountain->Hit(100);
    fountain->FinalDestruction(particles.get());
    EXPECT_TRUE(particles->isEmitting());
    EXPECT_TRUE(world->buildings.contains(fountain));
    EXPECT_TRUE(fountain->healthBarBack->isVisible());

    fountain->Hit(1000);
    fountain->FinalDestruction(particles.get());
    EXPECT_FALSE(particles->isEmitting());
    EXPECT_FALSE(particles->isVisible());
    EXPECT_FALSE(world->buildings.contains(fountain));
    for (int x = 10; x < 12; ++x)
        for (int y = 12; y < 14; ++y) EXPECT_TRUE(world->getObjectsAt(Vec2(x, y)).empty()) << x << "," << y;
    EXPECT_FALSE(fountain->healthBarBack->isVisible());
    EXPECT_FALSE(fountain->healthBarFront->isVisible());

    // Without particles the clean-up still runs.
    fountain->FinalDestruction(nullptr);
}

}  // namespace
