// Shader programs: the shared default, a grey program linked from the stock
// sources, reading and setting any node's program, and programs going away
// when the last holder drops them.

#include "engine/ShaderProgram.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/AssetSizes.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// Each test is also a leak check: baseline_ holds the number of live objects before the test, and
// TearDown() must find the same number once the shared holders have let go.
class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetSizes::define("buildings/house.png", Size(120, 90));
        baseline_ = LiveObjects::total();
    }
    void TearDown() override {
        // The node table, the default program and the texture cache may all still hold objects
        // that the test made. They are emptied before the count, or what they hold would look like
        // a leak.
        NodePrograms::clear();
        ShaderProgram::dropDefault();
        TextureCache::clear();
        // liveNow() drains the autorelease pool before it counts, so objects that only the pool
        // still held are gone by then.
        EXPECT_EQ(harness_.liveNow(), baseline_);
        AssetSizes::reset();
    }
    // The pool owns the result. A caller that needs it past the next drain must put it in a RefPtr
    // or set it on a node.
    static ShaderProgram* makeGray() {
        return ShaderProgram::createFromStock(StockShader::TexturedVertex, StockShader::GrayscaleFragment);
    }

    Harness harness_;
    std::size_t baseline_ = 0;
};

TEST_F(ShaderTest, EveryNodeStartsOnTheOneDefaultProgram) {
    Node* node = Node::create();
    Sprite* sprite = Sprite::create("buildings/house.png");
    ShaderProgram* standard = ShaderProgram::defaultProgram();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(NodePrograms::programOf(node), standard);
    EXPECT_EQ(NodePrograms::programOf(sprite), standard);
    // A node without an entry of its own falls back to the default, so programOf() gives a program
    // even where this is false.
    EXPECT_FALSE(NodePrograms::hasOwnProgram(sprite));
    EXPECT_FALSE(standard->isGrayscale());
    EXPECT_EQ(standard->vertexShader(), StockShader::TexturedTintedVertex);
    EXPECT_EQ(standard->fragmentShader(), StockShader::TexturedTintedFragment);
}

TEST_F(ShaderTest, StockSourcesLinkOnlyStageToStage) {
    ShaderProgram* gray = makeGray();
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->isGrayscale());
    EXPECT_EQ(gray->name(), "textured.vert+grayscale.frag");
    // Both programs live until the pool drains, so the second cannot have been given the address
    // of the first.
    EXPECT_NE(gray, makeGray()) << "each link makes a program of its own";
    EXPECT_NE(gray, ShaderProgram::defaultProgram());
    for (StockShader s : {StockShader::TexturedTintedVertex, StockShader::TexturedTintedFragment,
                          StockShader::TexturedVertex, StockShader::GrayscaleFragment})
        EXPECT_NE(ShaderProgram::stockSource(s).find("void main()"), std::string::npos)
            << ShaderProgram::stockName(s);

    LogCapture log;
    // Stages are checked by position: the first argument must be a vertex shader and the second a
    // fragment shader. Swapped stages, or a vertex shader twice, give null and a log line.
    EXPECT_EQ(ShaderProgram::createFromStock(StockShader::GrayscaleFragment, StockShader::TexturedVertex),
              nullptr);
    EXPECT_EQ(ShaderProgram::createFromStock(StockShader::TexturedVertex, StockShader::TexturedVertex),
              nullptr);
    EXPECT_TRUE(log.contains("cannot link"));
}

// A building greyed out while inactive: its own program is remembered, the
// grey one set, and the remembered one given back when it is active again.
TEST_F(ShaderTest, NodeProgramIsReadSetAndGivenBack) {
    Sprite* sprite = Sprite::create("buildings/house.png");
    Sprite* other = Sprite::create("buildings/house.png");
    // Held by a RefPtr so that the program cannot go away while the sprite is on the grey one.
    RefPtr<ShaderProgram> remembered = NodePrograms::programOf(sprite);
    RefPtr<ShaderProgram> gray = makeGray();

    NodePrograms::setProgram(sprite, gray.get());
    EXPECT_EQ(NodePrograms::programOf(sprite), gray.get());
    EXPECT_TRUE(NodePrograms::programOf(sprite)->isGrayscale());
    EXPECT_EQ(NodePrograms::programOf(other), remembered.get()) << "only the node given the program changes";

    NodePrograms::setProgram(sprite, remembered.get());
    EXPECT_EQ(NodePrograms::programOf(sprite), ShaderProgram::defaultProgram());
    // Null takes the node's own program away and returns it to the default, which hasOwnProgram()
    // confirms.
    NodePrograms::setProgram(sprite, nullptr);
    EXPECT_EQ(NodePrograms::programOf(sprite), ShaderProgram::defaultProgram());
    EXPECT_FALSE(NodePrograms::hasOwnProgram(sprite));
}

TEST_F(ShaderTest, NodeKeepsItsProgramUntilItIsGone) {
    // A weak reference does not keep the program alive, so it shows when the last real holder lets
    // go.
    WeakRef<ShaderProgram> watch;
    {
        Node* node = Node::create();
        // Keeps the node alive through the drain below, which would otherwise take it along with
        // the pool's reference.
        node->retain();
        ShaderProgram* gray = makeGray();
        watch = gray;
        NodePrograms::setProgram(node, gray);
        harness_.liveNow();  // drains the pool: the program's own reference goes
        ASSERT_FALSE(watch.expired()) << "the node holds its program";
        node->release();
    }
    // The node is gone, but its table entry stays and still holds the program until dropDead()
    // removes it and returns the count of 1.
    harness_.liveNow();
    EXPECT_EQ(NodePrograms::dropDead(), 1u);
    EXPECT_TRUE(watch.expired()) << "the dead node's entry held the last reference";
    EXPECT_EQ(NodePrograms::entryCount(), 0u);
}

// Nodes that die with programs of their own (buildings greyed and freed
// scene after scene) must not make the table grow without end, nor make
// every change sweep it.
TEST_F(ShaderTest, DeadNodesEntriesAreSweptOnceTheTableHasDoubled) {
    RefPtr<ShaderProgram> gray(makeGray());
    // A node that lives through all the rounds, so a sweep has to tell live entries from dead
    // ones.
    RefPtr<Node> keeper(Node::create());
    NodePrograms::setProgram(keeper.get(), gray.get());
    std::size_t largest = 0;
    // 50 rounds of 40 nodes make 2000 entries in all. The nodes of a round die when liveNow()
    // drains the pool, and their entries are left for a later setProgram() to sweep.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 40; ++i) {
            RefPtr<Node> node(Node::create());
            NodePrograms::setProgram(node.get(), gray.get());
        }
        harness_.liveNow();
        largest = std::max(largest, NodePrograms::entryCount());
    }
    // The limit leaves room for several rounds of 40 between sweeps, but not for a table that only
    // grows.
    EXPECT_LE(largest, 200u) << "2000 dead entries were never swept";
    EXPECT_TRUE(NodePrograms::programOf(keeper.get())->isGrayscale()) << "a live node keeps its program";
    NodePrograms::dropDead();
    EXPECT_EQ(NodePrograms::entryCount(), 1u);
    NodePrograms::setProgram(keeper.get(), nullptr);
}

// The app's two program slots are dropped when it is destroyed; with them
// the last references go and the programs are destroyed.
TEST_F(ShaderTest, ProgramsAreDroppedAtDestroy) {
    RefPtr<ShaderProgram> rgbSlot = ShaderProgram::defaultProgram();
    RefPtr<ShaderProgram> grayscaleSlot = makeGray();
    WeakRef<ShaderProgram> watchDefault(rgbSlot.get());
    WeakRef<ShaderProgram> watchGray(grayscaleSlot.get());
    // Drains the pool's references, so that what remains is the two slots and the default's own
    // holder, which are dropped next.
    harness_.liveNow();

    ShaderProgram::dropDefault();
    rgbSlot.reset();
    grayscaleSlot.reset();
    EXPECT_TRUE(watchDefault.expired());
    EXPECT_TRUE(watchGray.expired());
    // This makes a new default program, which TearDown() drops again.
    EXPECT_NE(ShaderProgram::defaultProgram(), nullptr) << "a later use makes the default again";
}

TEST_F(ShaderTest, ProgramsShadeTexelsAsTheirLookSays) {
    ShaderProgram* gray = makeGray();
    ShaderProgram* tinted = ShaderProgram::defaultProgram();
    struct Case {
        Color4B texel, tint, grayShade, tintedShade;
    };
    // The grey values agree with 0.299 R + 0.587 G + 0.114 B, rounded: 200, 100, 50 gives 59.8 +
    // 58.7 + 5.7 = 124.2, so 124. Grey keeps the texel's alpha and ignores the tint. The tinted
    // program multiplies channel by channel: 200 * 128 / 255 is about 100, and alpha 255 * 150 /
    // 255 is 150.
    const Case cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {{255, 0, 0, 255}, {255, 255, 255, 255}, {76, 76, 76, 255}, {255, 0, 0, 255}},
        {{0, 255, 0, 128}, {255, 255, 255, 255}, {150, 150, 150, 128}, {0, 255, 0, 128}},
        {{200, 100, 50, 255}, {128, 255, 0, 150}, {124, 124, 124, 255}, {100, 100, 0, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gray->shade(c.texel, c.tint), c.grayShade);
        EXPECT_EQ(tinted->shade(c.texel, c.tint), c.tintedShade);
    }
}

}  // namespace
}  // namespace eng
