// The HUD's name, gang and resource counters: what the scene shows before
// the home record arrives, and how each update moves its counter and bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/ScoreLabel.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/UiInjection.h"
#include "support/FakeWorldObjects.h"
#include "support/WindowsScene.h"

namespace {

// The scene hooks are static, so this fixture clears them after every test; the world and its HUD
// are built by the base fixture.
class ResourceBarTest : public windows_test::WindowsScene {
protected:
    // Icons twice the HUD's width, so the rest scale 0.5 shows. They must be
    // in place before the world is made, since the world builds its HUD then.
    void beforeWorld() override {
        // Frames of 120 units and a rest scale of 0.5 mean icons shown 60 wide.
        for (const char* frame :
             {"money_icon.png", "oil_icon.png", "gem_icon.png", "level_icon.png", "respect_icon.png"})
            cacheFrame(frame, eng::Size(120, 120));
    }
    void TearDown() override {
        // Several tests install hooks that capture their own local variables by reference. Those
        // locals are gone by now, so the hooks are emptied before the base class takes the scene
        // down.
        SceneManager::fundTotalStorage = nullptr;
        SceneManager::oilTotalStorage = nullptr;
        SceneManager::onGemTapped = nullptr;
        SceneManager::onHudLevelComputed = nullptr;
        SceneManager::onHudRespectComputed = nullptr;
        WindowsScene::TearDown();
    }
};

TEST_F(ResourceBarTest, BeforeTheFirstUpdateTheCountersShowDollarAndTheBarsAreEmpty) {
    ASSERT_NE(world->nameLabel, nullptr);
    // The login code finds these two by name under the info layer.
    EXPECT_EQ(infoLayer->childByName("nameLabel"), world->nameLabel);
    EXPECT_EQ(infoLayer->childByName("gangLabel"), world->gangLabel);
    EXPECT_EQ(world->nameLabel->string(), "Name");
    EXPECT_EQ(world->gangLabel->string(), "Gang");
    ASSERT_NE(infoLayer->childByName("fundNode"), nullptr);
    ASSERT_NE(infoLayer->childByName("oilNode"), nullptr);
    for (ScoreLabel* label :
         {world->moneyLabel, world->oilLabel, world->gemLabel, world->levelLabel, world->respectLabel}) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), "$");
    }
    for (eng::ProgressTimer* bar : {world->moneyBar, world->oilBar, world->levelBar}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->percentage(), 0);
    }
    // Every icon keeps its own rest scale, which the pulse on an update has to return to.
    for (float scale : {world->moneyIconScale, world->oilIconScale, world->gemIconScale,
                        world->levelIconScale, world->respectIconScale})
        EXPECT_FLOAT_EQ(scale, 0.5f);
    EXPECT_EQ(world->experience, 0);
    ASSERT_NE(world->netIcon, nullptr);
    EXPECT_EQ(world->netIcon->parent(), popupLayer);
    EXPECT_FALSE(world->netIcon->isVisible());
}

TEST_F(ResourceBarTest, BuildingTwiceLeavesOneHud) {
    const std::size_t children = infoLayer->childCount();
    eng::Label* name = world->nameLabel;
    // The HUD was already built with the world, so this second call must neither add children nor
    // replace the labels that other code points to.
    world->buildHud();
    EXPECT_EQ(infoLayer->childCount(), children);
    EXPECT_EQ(world->nameLabel, name);
}

struct FillCase {
    int amount;
    int capacity;
    float percent;
};

TEST_F(ResourceBarTest, FundsAndOilFillTheirBarsInWholeClampedPercent) {
    // The percentage is cut to a whole number and kept within 0 to 100: 1 of 3 gives 33, 2000 of
    // 1000 would be 200 and gives 100, and -5 of 100 gives 0. A capacity of 0 must give an empty
    // bar rather than a division by zero.
    const std::vector<FillCase> cases = {
        {500, 1000, 50}, {1, 3, 33}, {2000, 1000, 100}, {-5, 100, 0}, {5, 0, 0}, {0, 1000, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " of " + std::to_string(c.capacity));
        world->updateFunds(c.amount, c.capacity);
        EXPECT_EQ(world->moneyBar->percentage(), c.percent);
        // The counter's target is the raw amount, not the clamped one: 2000 of 1000 fills the bar
        // to 100 but still counts to 2000.
        EXPECT_EQ(world->moneyLabel->getTarget(), c.amount);
        Int2Arg oil(c.amount, c.capacity);
        world->updateOil(&oil);
        EXPECT_EQ(world->oilBar->percentage(), c.percent);
        EXPECT_EQ(world->oilLabel->getTarget(), c.amount);
    }
}

TEST_F(ResourceBarTest, OnlyTheMatchingStoresRedrawTheirFill) {
    auto bank = fakes::make<Building>(eng::Vec2(2, 2), "bank");
    auto oilStore = fakes::make<Building>(eng::Vec2(2, 2), "oil_storage");
    auto home = fakes::make<Building>(eng::Vec2(2, 2), "home");
    // The world gets plain pointers while the buildings stay owned by this test.
    for (Building* b : {bank.get(), oilStore.get(), home.get()}) world->buildings.push_back(b);

    world->updateFunds(10, 100);
    EXPECT_EQ(bank->spriteUpdates, 1);
    EXPECT_EQ(oilStore->spriteUpdates, 0);
    Int2Arg oil(10, 100);
    world->updateOil(&oil);
    // Still 1 after the oil update, so each resource redraws only its own kind of store.
    EXPECT_EQ(bank->spriteUpdates, 1);
    EXPECT_EQ(oilStore->spriteUpdates, 1);
    EXPECT_EQ(home->spriteUpdates, 0);
    // Must come before the three buildings go out of scope, or the world would be left with
    // pointers to destroyed objects.
    world->buildings.clear();
}

TEST_F(ResourceBarTest, OilIgnoresAnyPayloadButTwoInts) {
    Int2Arg oil(300, 600);
    world->updateOil(&oil);
    // Carries a number that would show if it were taken by mistake. The bar has to stay at 300 of
    // 600, which is 50 percent.
    Int1Arg wrong(900);
    world->updateOil(&wrong);
    world->updateOil(nullptr);
    EXPECT_EQ(world->oilBar->percentage(), 50);
    EXPECT_EQ(world->oilLabel->getTarget(), 300);
}

TEST_F(ResourceBarTest, TheThresholdTableGrowsByAHundredMoreEachStepFromNineOn) {
    const auto& table = SceneManager::experienceThresholds();
    EXPECT_EQ(table[8], 1300);
    // The step into entry 9 is 100 * 5 = 500, the next is 600, and the step into entry 40 is 3600.
    // Together they add 65600 to the 1300 of entry 8, which gives the 66900 checked below.
    for (int i = 9; i <= 40; ++i) EXPECT_EQ(table[i] - table[i - 1], 100 * (i - 4)) << i;
    EXPECT_EQ(table[40], 66900);
}

struct LevelCase {
    int gain;
    int level;
    std::string fraction;
    float percent;
};

// Level n runs from table entry n - 1 to entry n, and the fraction counts from the start of the
// level. At a total of 80 the level is 3, which starts at 50 and ends at 120, hence "30 / 70". At
// 1300 level 9 has just begun and needs 500 more.
TEST_F(ResourceBarTest, ExperienceAddsUpAndShowsTheLevelAndTheWayToTheNext) {
    int reported = 0;
    // The hook must report the same level as the label on every update, even when the gain is 0.
    SceneManager::onHudLevelComputed = [&reported](int level) { reported = level; };
    // Gains add up: the running totals are 0, 20, 80, 1300, 66900.
    const std::vector<LevelCase> steps = {
        {0, 1, "0 / 20", 0},
        {20, 2, "0 / 30", 0},
        {60, 3, "30 / 70", 30.0f * 100 / 70},
        {1220, 9, "0 / 500", 0},
        {65600, 40, "3600 / 3600", 100},
        // Beyond the table: still the top level, full, never read past it.
        {40000, 40, "3600 / 3600", 100},
    };
    for (const LevelCase& step : steps) {
        world->updateLevel(step.gain);
        // Placed after the update, so a failure names the running total that led to it.
        SCOPED_TRACE(world->experience);
        EXPECT_EQ(world->levelLabel->getTarget(), step.level);
        EXPECT_EQ(reported, step.level);
        EXPECT_EQ(world->levelNumberLabel->string(), step.fraction);
        EXPECT_FLOAT_EQ(world->levelBar->percentage(), step.percent);
    }
    // The total goes on growing past the table's last entry; only the level and the bar stop at
    // the top.
    EXPECT_EQ(world->experience, 106900);
}

TEST_F(ResourceBarTest, RespectRaisesItsEventWithOneInt) {
    std::vector<int> payloads;
    EventManager::Listen(EventManager::RespectChanged, [&payloads](IArg* arg) {
        auto* one = dynamic_cast<Int1Arg*>(arg);
        // -100 marks a payload of the wrong type, a value the test never sends.
        payloads.push_back(one ? one->value : -100);
    });
    int reported = -1;
    SceneManager::onHudRespectComputed = [&reported](int respect) { reported = respect; };
    world->updateRespect(120);
    EXPECT_EQ(world->respectLabel->getTarget(), 120);
    EXPECT_EQ(reported, 120);
    // One update must raise the event exactly once; a second raise would show as an extra entry.
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], 120);
}

TEST_F(ResourceBarTest, GemsCountToTheNewTotal) {
    world->updateGems(75);
    // Reads the number the counter is heading for, so no scene time has to pass first.
    EXPECT_EQ(world->gemLabel->getTarget(), 75);
}

TEST_F(ResourceBarTest, TappingTheIconsTellsTheStorageAndOpensTheCoupons) {
    std::vector<std::string> toasts;
    // The storage totals are shown through the error listeners, so the toasts are caught there.
    EventManager::onErrorListeners.push_back([&toasts](std::string text) { toasts.push_back(text); });
    // What the resource managers tell through the hooks (installed by the
    // scenes' HUD set-up; the home's test checks the real ones).
    SceneManager::fundTotalStorage = [] { return 4500; };
    SceneManager::oilTotalStorage = [] { return 1500; };
    SceneManager* tapped = nullptr;
    SceneManager::onGemTapped = [&tapped](SceneManager* scene) { tapped = scene; };

    EXPECT_TRUE(eng::ui::tapWidget(world->moneyButton));
    ASSERT_EQ(toasts.size(), 1u);
    // The number after the text is the hook's answer, 4500, and has nothing to do with the amount
    // the counter shows.
    EXPECT_EQ(toasts[0], Lang::getString("total_storage") + " 4500");
    EXPECT_TRUE(eng::ui::tapWidget(world->oilButton));
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1], Lang::getString("total_storage") + " 1500");

    EXPECT_TRUE(eng::ui::tapWidget(world->gemButton));
    // The hook must receive this very scene, since the coupons are opened from it.
    EXPECT_EQ(tapped, world);
}

TEST_F(ResourceBarTest, TheConnectionIndicatorFollowsTheLink) {
    // Both events are raised without a payload, and the icon has to react within the call, as no
    // frame is stepped.
    EventManager::Raise(EventManager::WeakConnection);
    EXPECT_TRUE(world->netIcon->isVisible());
    EventManager::Raise(EventManager::FineConnection);
    EXPECT_FALSE(world->netIcon->isVisible());
}

}  // namespace

namespace {

// Shares all of the set-up; only these tests step the scene's time to watch movement.
class ResourceBarMotionTest : public ResourceBarTest {};

TEST_F(ResourceBarMotionTest, AnUpdatePulsesItsIconAndSettlesAtTheRestScale) {
    world->updateGems(5);
    harness.stepSeconds(0.1);
    // At 0.1 seconds the icon is at its largest, 0.5 + 0.05 = 0.55. After 0.25 seconds in all it
    // must be back at exactly its rest scale, or repeated updates would make it drift.
    EXPECT_NEAR(world->gemButton->scale(), world->gemIconScale + 0.05f, 1e-4);
    harness.stepSeconds(0.15);
    EXPECT_FLOAT_EQ(world->gemButton->scale(), world->gemIconScale);
}

TEST_F(ResourceBarMotionTest, ALowLevelWarningSwellsTheLevelBadgeThreeTimes) {
    EventManager::Raise(EventManager::MagnifyLevel);
    // One swell takes 0.6 seconds: up to 1.1 by 0.3 and back to 1.0 by 0.6. Three of them last 1.8
    // seconds, so the 1.9 stepped in total go past the end, where the badge must rest at 1.0.
    harness.stepSeconds(0.3);
    EXPECT_NEAR(world->levelGroup->scale(), 1.1f, 1e-4);
    harness.stepSeconds(0.3);
    EXPECT_NEAR(world->levelGroup->scale(), 1.0f, 1e-4);
    harness.stepSeconds(1.3);
    EXPECT_FLOAT_EQ(world->levelGroup->scale(), 1.0f);
}

}  // namespace
