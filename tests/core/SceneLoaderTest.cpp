// The cloud transition: the master scene, the first scene, and switches that
// keep exactly two scenes on the stack and swap only under full cover.

#include "core/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace {

// One frame's length, subtracted from the transition time where a test must stop just before a
// swap.
constexpr double kFrame = 1.0 / 60.0;

// A scene that counts how often it came on stage.
class CountingScene : public eng::Scene {
public:
    // A count of 1 after a long wait proves that the scene came on stage once and was not popped
    // and shown again.
    int enters = 0;

protected:
    void onEnter() override { ++enters; }
};

// The name is only a label: the tests tell scenes apart by pointer.
CountingScene* makeScene(const std::string& name) {
    CountingScene* scene = eng::makeObject<CountingScene>();
    scene->setName(name);
    return scene;
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // The loader is one shared instance reached through static calls, so a master left by one test
    // would still be installed in the next. The harness member is still alive at this point.
    void TearDown() override { SceneLoader::releaseInstance(); }

    eng::Director& director() { return harness.director(); }
    SceneLoader* loader() { return SceneLoader::getInstance(); }

    // The master is installed and the first scene is shown.
    CountingScene* started() {
        // The master has to come before Start, which shows nothing without one. The wait lets the
        // opening finish, so a test that calls Switch next begins with open clouds.
        SceneLoader::SetDefaultMasterScene(eng::Scene::create());
        CountingScene* first = makeScene("first");
        loader()->Start(first);
        harness.stepSeconds(SceneLoader::transitionTime());
        return first;
    }

    // Just short of the close's end, then just past it.
    void stepToJustBeforeTheSwap() { harness.stepSeconds(SceneLoader::transitionTime() - kFrame); }
    // With the step above, this ends one frame after the nominal end of the close, which leaves
    // room for rounding in the summed frame times.
    void stepPastTheSwap() { harness.stepFrames(2); }

    // Each cloud is compared with the closed position the loader gives for that cloud, so this
    // holds only on frames where neither is moving away.
    void expectClosed() {
        for (eng::Sprite* cloud : {SceneLoader::cloudTop(), SceneLoader::cloudDown()}) {
            eng::Vec2 closed = SceneLoader::closedPosition(cloud);
            EXPECT_NEAR(cloud->positionX(), closed.x, 0.01);
            EXPECT_NEAR(cloud->positionY(), closed.y, 0.01);
        }
    }
    // Open means past the window edge with 100 units to spare. For a cloud 600 high and a window
    // 576 high, the upper one rests at 576 + 300 + 100 = 976 and the lower one at -400.
    void expectOpen() {
        const float windowHeight = director().windowSize().height;
        const float half = SceneLoader::cloudTop()->contentSize().height * 0.5f;
        EXPECT_NEAR(SceneLoader::cloudTop()->positionY(), windowHeight + half + 100, 0.01);
        EXPECT_NEAR(SceneLoader::cloudDown()->positionY(), -(half + 100), 0.01);
    }

    // Each test gets its own fixture object and so a fresh harness, which is destroyed after
    // TearDown has released the loader.
    eng::testing::Harness harness;
};

TEST_F(SceneLoaderTest, TheMasterSceneCarriesTheClosedClouds) {
    eng::Scene* master = eng::Scene::create();
    SceneLoader::SetDefaultMasterScene(master);
    EXPECT_EQ(director().stackDepth(), 1u);
    EXPECT_EQ(director().runningScene(), master);
    EXPECT_EQ(SceneLoader::currentScene(), master);
    EXPECT_EQ(SceneLoader::cloudLayer()->parent(), master);

    eng::Sprite* top = SceneLoader::cloudTop();
    eng::Sprite* down = SceneLoader::cloudDown();
    EXPECT_EQ(top->pictureName(), "transition/cloud.png");
    EXPECT_EQ(down->pictureName(), "transition/cloud.png");
    EXPECT_FLOAT_EQ(top->scale(), 1.2f);
    EXPECT_FLOAT_EQ(top->rotation(), 180);
    EXPECT_FLOAT_EQ(down->rotation(), 0);
    expectClosed();
    // At their scale the two clouds cover the whole 1024 x 576 screen.
    eng::Rect cover = down->boundingBox();
    // Only the lower cloud is measured here: its scaled box spans the whole screen by itself.
    EXPECT_LE(cover.minX(), 0);
    EXPECT_GE(cover.maxX(), 1024);
    EXPECT_LE(cover.minY(), 0);
    EXPECT_GE(cover.maxY(), 576);

    // A second master, or none, changes nothing.
    SceneLoader::SetDefaultMasterScene(eng::Scene::create());
    SceneLoader::SetDefaultMasterScene(nullptr);
    EXPECT_EQ(SceneLoader::masterScene(), master);
    EXPECT_EQ(director().stackDepth(), 1u);
}

// Start needs no closing phase: the clouds are already shut over the master, so the first scene
// goes on the stack at once and takes the cloud layer with it.
TEST_F(SceneLoaderTest, StartShowsTheFirstSceneAboveTheMasterAndOpensTheClouds) {
    SceneLoader::SetDefaultMasterScene(eng::Scene::create());
    CountingScene* first = makeScene("first");
    loader()->Start(first);

    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_EQ(director().runningScene(), first);
    EXPECT_EQ(SceneLoader::currentScene(), first);
    EXPECT_EQ(SceneLoader::cloudLayer()->parent(), first);
    EXPECT_EQ(SceneLoader::cloudLayer()->localZ(), SceneLoader::kCloudLayerZ);
    expectClosed();

    stepToJustBeforeTheSwap();
    // One frame early the lower cloud is still above its resting place, so the opening uses the
    // full transition time.
    EXPECT_GT(SceneLoader::cloudDown()->positionY(),
              -(SceneLoader::cloudDown()->contentSize().height * 0.5f + 100));
    stepPastTheSwap();
    expectOpen();
}

// The steps build on each other: first no master, then a master without a first scene, then a
// started loader. Reordering them would change which refusal each call meets.
TEST_F(SceneLoaderTest, MisuseChangesNothing) {
    eng::LogCapture log;
    // Before the master exists.
    loader()->Start(makeScene("early"));
    loader()->Switch(makeScene("early"));
    EXPECT_EQ(director().stackDepth(), 0u);

    // A switch before the first scene.
    SceneLoader::SetDefaultMasterScene(eng::Scene::create());
    loader()->Switch(makeScene("too soon"));
    EXPECT_TRUE(log.contains("it might be confusing!"));
    EXPECT_EQ(director().stackDepth(), 1u);
    // A swap scheduled by the refused call would come due during this wait.
    harness.stepSeconds(3);
    EXPECT_EQ(director().runningScene(), SceneLoader::masterScene());

    // A second start.
    CountingScene* first = makeScene("first");
    loader()->Start(first);
    loader()->Start(makeScene("second start"));
    EXPECT_TRUE(log.contains("this might be confusing!"));
    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_EQ(SceneLoader::currentScene(), first);

    // No scene, or the one already shown.
    loader()->Switch(nullptr);
    loader()->Switch(first);
    // Neither call may leave a switch pending; the single enter counted below shows that the scene
    // was not replaced by itself.
    EXPECT_FALSE(SceneLoader::isSwitching());
    harness.stepSeconds(5);
    EXPECT_EQ(director().runningScene(), first);
    EXPECT_EQ(first->enters, 1);
}

TEST_F(SceneLoaderTest, ASwitchSwapsOnlyWhenTheCloudsHaveClosed) {
    CountingScene* first = started();
    // The weak handle does not keep the scene alive, so it can report when the loader and the
    // director have both let go.
    eng::WeakRef<CountingScene> firstAlive(first);
    CountingScene* next = makeScene("next");
    loader()->Switch(next);

    stepToJustBeforeTheSwap();
    EXPECT_EQ(SceneLoader::currentScene(), first);
    EXPECT_EQ(director().runningScene(), first);
    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_EQ(next->enters, 0);

    stepPastTheSwap();
    EXPECT_EQ(SceneLoader::currentScene(), next);
    EXPECT_EQ(director().runningScene(), next);
    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_FALSE(SceneLoader::isSwitching());
    EXPECT_EQ(SceneLoader::cloudLayer()->parent(), next);
    // The popped scene is gone once the frame's pool is drained.
    harness.stepFrames(1);
    EXPECT_TRUE(firstAlive.expired());

    // The master is still under it.
    director().popScene();
    // A depth of 2 alone could also mean the old scene under the new one; popping once shows that
    // the lower one is the master.
    EXPECT_EQ(director().runningScene(), SceneLoader::masterScene());
}

TEST_F(SceneLoaderTest, TheCloudsOpenAgainOverTheNextTwoSeconds) {
    started();
    CountingScene* next = makeScene("next");
    loader()->Switch(next);
    // Caught on the frame of the swap: the clouds meet there.
    ASSERT_TRUE(harness.stepUntil([next] { return SceneLoader::currentScene() == next; }, 3));
    expectClosed();
    // Counted from the swap frame, the opening takes one more transition time.
    harness.stepSeconds(SceneLoader::transitionTime());
    expectOpen();
}

TEST_F(SceneLoaderTest, AnyNumberOfSwitchesKeepsExactlyTwoScenes) {
    started();
    std::vector<eng::WeakRef<CountingScene>> shown;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CountingScene* next = makeScene("scene " + std::to_string(i));
        shown.emplace_back(next);
        loader()->Switch(next);
        // Half of this wait closes the clouds and half opens them, so the next round starts from a
        // finished transition.
        harness.stepSeconds(2 * SceneLoader::transitionTime());
        EXPECT_EQ(director().stackDepth(), 2u);
        EXPECT_EQ(director().runningScene(), next);
        EXPECT_EQ(next->enters, 1);
    }
    // The last scene is still on stage, so only entries 0 to 4 of the six must be gone.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_TRUE(shown[i].expired()) << i;
}

TEST_F(SceneLoaderTest, ASecondSwitchDuringTheCloseRetargetsIt) {
    CountingScene* first = started();
    CountingScene* a = makeScene("a");
    eng::WeakRef<CountingScene> aAlive(a);
    loader()->Switch(a);
    harness.stepSeconds(0.5);
    CountingScene* b = makeScene("b");
    loader()->Switch(b);
    EXPECT_EQ(SceneLoader::pendingScene(), b);

    // One swap, at the end of the first close.
    harness.stepSeconds(SceneLoader::transitionTime() - 0.5 - kFrame);
    // The time since the first Switch is now one frame short of a full close. Had the second call
    // restarted the close, the swap would come half a second later and the checks after the next
    // step would fail.
    EXPECT_EQ(director().runningScene(), first);
    stepPastTheSwap();
    EXPECT_EQ(SceneLoader::currentScene(), b);
    EXPECT_EQ(director().runningScene(), b);
    EXPECT_EQ(director().stackDepth(), 2u);
    // The replaced scene was never shown, and nothing may hold on to it once another is pending.
    EXPECT_TRUE(aAlive.expired());

    // No second swap follows, and the master was never popped.
    harness.stepSeconds(3 * SceneLoader::transitionTime());
    // A timer left over from either switch would fire within this wait and pop one scene too many.
    EXPECT_EQ(director().runningScene(), b);
    EXPECT_EQ(director().stackDepth(), 2u);
    EXPECT_EQ(b->enters, 1);
    director().popScene();
    EXPECT_EQ(director().runningScene(), SceneLoader::masterScene());
}

TEST_F(SceneLoaderTest, ASwitchWhileTheCloudsOpenClosesThemFromWhereTheyAre) {
    started();
    CountingScene* a = makeScene("a");
    loader()->Switch(a);
    harness.stepSeconds(SceneLoader::transitionTime() + 0.5);
    ASSERT_EQ(director().runningScene(), a);

    CountingScene* b = makeScene("b");
    loader()->Switch(b);
    stepToJustBeforeTheSwap();
    // The new close lasts a full transition time even though the clouds were only partly open, so
    // the swap is still due one frame later.
    EXPECT_EQ(director().runningScene(), a);
    // Stopping on the very frame of the swap matters: some frames later the clouds would have
    // begun to part and the closed check would fail.
    ASSERT_TRUE(harness.stepUntil([b] { return SceneLoader::currentScene() == b; }, 3 * kFrame));
    EXPECT_EQ(director().runningScene(), b);
    EXPECT_EQ(director().stackDepth(), 2u);
    // The opening moves were replaced, not fought: the clouds met.
    expectClosed();
}

TEST_F(SceneLoaderTest, ReleasingTheLoaderLeavesNothingBehind) {
    // The texture cache outlives tests; count without it.
    eng::TextureCache::clear();
    // Taken before any scene or loader exists, so whatever is still alive at the end belongs to
    // this test.
    const std::size_t baseline = harness.liveNow();
    started();
    loader()->Switch(makeScene("next"));
    harness.stepSeconds(0.5);
    // Released half a second into a close, while a scene is pending and a timer is running.
    SceneLoader::releaseInstance();
    EXPECT_EQ(SceneLoader::masterScene(), nullptr);
    EXPECT_EQ(SceneLoader::pendingScene(), nullptr);
    // The timer of the switch under way went with it.
    harness.stepSeconds(3);
    EXPECT_EQ(SceneLoader::masterScene(), nullptr);
    // The director still has scenes on its stack, and these must go before the live count can
    // return to the baseline.
    director().popAllScenes();
    eng::TextureCache::clear();
    EXPECT_EQ(harness.liveNow(), baseline);
}

}  // namespace
