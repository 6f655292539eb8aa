// The node tree: children and lookup, draw order, transforms, appearance,
// hooks and pause.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/GridNode.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using testing::Harness;

// The autorelease pool holds the new node until a drain. To outlive that, it needs a RefPtr or a
// parent.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Comparing names instead of pointers makes a failed order check readable.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes) out.push_back(n->name());
    return out;
}

// ---- Children ---------------------------------------------------------------------

TEST(NodeChildren, AddRetainsAndRemoveReleases) {
    Harness h;
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> child = Node::create();
    // Drops the pool's references, leaving the two RefPtrs as sole owners. The counts below are
    // then exact: 1 alone, 2 while the parent holds the child too.
    AutoreleasePool::drain();
    EXPECT_EQ(child->referenceCount(), 1u);
    parent->addChild(child.get(), 3, "kid");
    EXPECT_EQ(child->referenceCount(), 2u);
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(child->localZ(), 3);
    EXPECT_EQ(child->name(), "kid");
    parent->removeChild(child.get());
    EXPECT_EQ(child->referenceCount(), 1u);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(NodeChildren, AChildWithAParentOrAnAncestorIsRefused) {
    Harness h;
    LogCapture capture;
    RefPtr<Node> a = named("a");
    RefPtr<Node> b = named("b");
    Node* c = named("c");
    a->addChild(c);
    // The second parent is refused and c stays where it was; it is not moved.
    b->addChild(c);
    EXPECT_EQ(c->parent(), a.get());
    // Accepting this would close a loop, a above c above a, and a walk down the tree would never
    // end.
    c->addChild(a.get());
    EXPECT_EQ(c->childCount(), 0u);
    a->addChild(nullptr);
    // A node cannot be its own child either. The count of 1 below is c alone.
    a->addChild(a.get());
    EXPECT_EQ(a->childCount(), 1u);
    EXPECT_TRUE(capture.contains("already has a parent"));
    EXPECT_TRUE(capture.contains("is an ancestor"));
}

// The tree is root with a, twin (b) and twin (c), and below a the chain deep, twin. The repeated
// name and tag show which match each lookup prefers.
TEST(NodeChildren, LookupFindsTheFirstDirectChildAndSearchesDepthFirst) {
    Harness h;
    RefPtr<Node> root = named("root");
    Node* a = named("a");
    Node* b = named("twin");
    Node* c = named("twin");
    root->addChild(a, 0, 11);
    root->addChild(b, 0, 22);
    root->addChild(c, 0, 22);
    Node* deep = named("deep");
    Node* deepTwin = named("twin");
    a->addChild(deep);
    deep->addChild(deepTwin);
    // Only direct children are looked at, so b is found although the twin under a comes earlier in
    // a depth-first walk.
    EXPECT_EQ(root->childByName("twin"), b);
    EXPECT_EQ(root->childByTag(22), b);
    EXPECT_EQ(root->childByName("deep"), nullptr);
    EXPECT_EQ(root->findDescendant("deep"), deep);
    // Pre-order: the first subtree is searched to the bottom first.
    EXPECT_EQ(root->findDescendant("twin"), deepTwin);
    // The search starts below the node it is called on and never returns that node.
    EXPECT_EQ(root->findDescendant("root"), nullptr);
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "twin", "twin"}));
    // Removes the first match only, so the same tag then finds c.
    root->removeChildByTag(22);
    EXPECT_EQ(root->childByTag(22), c);
    root->removeChildByName("a");
    EXPECT_EQ(root->childCount(), 1u);
}

TEST(NodeChildren, RemoveAllChildrenCleansUpAndDestroysThem) {
    Harness h;
    Scene* scene = h.pushEmptyScene();
    // Taken after the scene is made, so the final comparison counts only what the loop below adds.
    const std::size_t withScene = h.liveNow();
    for (int i = 0; i < 5; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        // Running actions and timers are kept by the director's action manager and scheduler, not
        // by the node. Removal has to clear them there, or they would go on for nodes that have
        // left the scene.
        n->runAction(MoveBy::create(5, Vec2{1, 1}));
        n->schedule([](double) {}, "t", 1);
    }
    scene->removeAllChildren();
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_EQ(h.director().actionManager().count(), 0u);
    EXPECT_EQ(h.director().scheduler().timerCount(), 0u);
    EXPECT_EQ(h.liveNow(), withScene);
}

TEST(NodeChildren, DestroyingAParentDestroysItsSubtree) {
    Harness h;
    {
        RefPtr<Node> root = Node::create();
        Node* mid = Node::create();
        root->addChild(mid);
        mid->addChild(GridNode::create());
        // After this drain mid and the grid node are held by their parents alone, and root by its
        // RefPtr. The end of the scope therefore has to bring down the whole chain.
        AutoreleasePool::drain();
        EXPECT_EQ(LiveObjects::count("eng::GridNode"), 1u);
    }
    EXPECT_EQ(h.liveNow(), h.liveBaseline());
}

// ---- Draw order -------------------------------------------------------------------

TEST(NodeDrawOrder, ByZThenArrivalAlsoAfterAZChange) {
    Harness h;
    RefPtr<Node> root = named("root");
    struct Add {
        const char* name;
        int z;
    };
    std::vector<Node*> nodes;
    // The last z is the largest int. An ordering that subtracted z values would overflow on it
    // against -1 and put that node in the wrong place.
    for (Add add :
         {Add{"a", 0}, Add{"b", -1}, Add{"c", 1}, Add{"d", 0}, Add{"e", -1}, Add{"max", 2147483647}}) {
        nodes.push_back(named(add.name));
        root->addChild(nodes.back(), add.z);
    }
    // Equal z falls back on arrival: b before e at -1, a before d at 0.
    EXPECT_EQ(names(root->childrenInDrawOrder()), (std::vector<std::string>{"b", "e", "a", "d", "c", "max"}));
    // a joins c at z 1 and, having arrived first, draws first; the order of
    // addition (children()) is untouched.
    nodes[0]->setLocalZ(1);
    EXPECT_EQ(names(root->childrenInDrawOrder()), (std::vector<std::string>{"b", "e", "d", "a", "c", "max"}));
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "b", "c", "d", "e", "max"}));
    // Added again, a node arrives anew.
    nodes[0]->retain();
    // The retain above carries the node over the moment without a parent, when removal drops the
    // tree's reference. It is given back once root holds the node again.
    nodes[0]->removeFromParent();
    root->addChild(nodes[0], 0);
    nodes[0]->release();
    // d is given the z it already has. If that counted as a new arrival, d would come after a; the
    // expected order keeps it before a, which was added again later.
    nodes[3]->setLocalZ(0);
    EXPECT_EQ(names(root->childrenInDrawOrder()), (std::vector<std::string>{"b", "e", "d", "a", "c", "max"}));
}

// A node's children with negative z come before the node itself, the others after it, and the same
// rule holds at each level. So back and its child precede root, and frontBackKid, at -3, precedes
// front but not mid, because it belongs to front's subtree.
TEST(NodeDrawOrder, VisitIsPreOrderWithBackChildrenBeforeTheNode) {
    Harness h;
    RefPtr<Node> root = named("root");
    Node* back = named("back");
    Node* backKid = named("backKid");
    Node* front = named("front");
    Node* frontBackKid = named("frontBackKid");
    Node* mid = named("mid");
    root->addChild(front, 2);
    root->addChild(back, -1);
    root->addChild(mid, 0);
    back->addChild(backKid, 0);
    front->addChild(frontBackKid, -3);
    back->setVisible(false);  // hidden nodes are visited too
    std::vector<Node*> visited;
    root->visitInDrawOrder([&](Node* n) { visited.push_back(n); });
    EXPECT_EQ(names(visited),
              (std::vector<std::string>{"back", "backKid", "root", "mid", "frontBackKid", "front"}));
}

// ---- Transform --------------------------------------------------------------------

struct BoxCase {
    const char* name;
    // A fraction of the content size: {0, 0} is the lower-left corner, and values outside 0..1 are
    // allowed.
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY;
    // In degrees, clockwise.
    float rotation;
    // In the parent's space: lower-left corner, then size.
    Rect expected;
};

class NodeBoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NodeBoundingBox, IsTheParentSpaceBoxOfTheTransformedContent) {
    Harness h;
    const BoxCase& c = GetParam();
    RefPtr<Node> n = Node::create();
    // With the centre as anchor and no scale, the box starts at 200 - 50 = 150 and 100 - 25 = 75.
    // The table's boxes all follow from this size and the position below.
    n->setContentSize(Size{100, 50});
    n->setPosition(Vec2{200, 100});
    n->setAnchor(c.anchor);
    n->setAnchorIgnored(c.ignoreAnchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    Rect box = n->boundingBox();
    // Turned cases go through sine and cosine, so the results are compared with a tolerance.
    EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3);
    EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3);
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3);
    EXPECT_TRUE(n->boundingBoxContains(Vec2{box.midX(), box.midY()}));
    // One unit past the right edge is outside, whatever the case did to the box.
    EXPECT_FALSE(n->boundingBoxContains(Vec2{box.maxX() + 1, box.midY()}));
}

// Mirroring keeps a positive width and so the plain box. The anchor {2, -1} is 200 right of and 50
// below the content's corner, which puts that corner at (200 - 200, 100 + 50). In the scaled half
// turn the height is 3 x 50 = 150, so the box starts at 100 - 75 = 25.
const BoxCase kBoxCases[] = {
    {"Centred", {0.5f, 0.5f}, false, 1, 1, 0, {150, 75, 100, 50}},
    {"Scaled", {0.5f, 0.5f}, false, 2, 2, 0, {100, 50, 200, 100}},
    {"Mirrored", {0.5f, 0.5f}, false, -1, 1, 0, {150, 75, 100, 50}},
    {"QuarterTurnAboutTheCentre", {0.5f, 0.5f}, false, 1, 1, 90, {175, 50, 50, 100}},
    // Clockwise: the content's right edge swings down.
    {"QuarterTurnAboutTheCorner", {0, 0}, false, 1, 1, 90, {200, 0, 50, 100}},
    {"AnchorIgnored", {0.5f, 0.5f}, true, 1, 1, 0, {200, 100, 100, 50}},
    {"AnchorOutsideTheContent", {2, -1}, false, 1, 1, 0, {0, 150, 100, 50}},
    {"HalfTurnScaled", {0.5f, 0.5f}, false, 1, 3, 180, {150, 25, 100, 150}},
};

// The case names become part of the test names, where googletest accepts only letters, digits and
// underscores, so the table must not use spaces or repeat a name.
INSTANTIATE_TEST_SUITE_P(Table, NodeBoundingBox, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(NodeTransform, ConversionsBetweenNodeAndWorld) {
    Harness h;
    RefPtr<Node> layer = Node::create();
    layer->setAnchor({0, 0});
    layer->setPosition(Vec2{100, 50});
    layer->setScale(2);
    Node* child = Node::create();
    child->setAnchor({0, 0});
    child->setPosition(Vec2{10, 10});
    layer->addChild(child);
    // Scale first, then position: 100 + 2 x 10 = 120 and 50 + 2 x 10 = 70.
    EXPECT_EQ(layer->localToWorld(Vec2{10, 10}), (Vec2{120, 70}));
    EXPECT_EQ(child->localToWorld(Vec2{0, 0}), (Vec2{120, 70}));
    // The inverse, undone from the outside in: (124 - 100) / 2 - 10 = 2 and (76 - 50) / 2 - 10 =
    // 3.
    EXPECT_EQ(child->worldToLocal(Vec2{124, 76}), (Vec2{2, 3}));

    // Relative to the anchor: the anchor point itself is the origin.
    child->setContentSize(Size{20, 10});
    child->setAnchor({0.5f, 0.5f});
    // The anchor point sits on the node's position wherever the anchor is, so the world point is
    // the same as before the anchor moved.
    Vec2 anchorWorld = child->anchorLocalToWorld(Vec2{0, 0});
    EXPECT_EQ(anchorWorld, (Vec2{120, 70}));
    EXPECT_EQ(child->worldToAnchorLocal(Vec2{122, 72}), (Vec2{1, 1}));
    // The child is 20 x 10 centred on world (120, 70) at double scale, so it covers x 100..140 and
    // y 60..80.
    EXPECT_TRUE(child->containsWorldPoint(Vec2{100, 60}));  // a corner: edges count
    EXPECT_FALSE(child->containsWorldPoint(Vec2{99, 60}));
    layer->setScale(0);
    // A zero scale cannot be inverted. The whole subtree collapses onto (100, 50), yet even that
    // point does not count as inside.
    EXPECT_FALSE(child->containsWorldPoint(Vec2{100, 50}));
}

TEST(NodeTransform, RotationTurnsClockwise) {
    Harness h;
    RefPtr<Node> n = Node::create();
    n->setAnchor({0, 0});
    n->setRotation(90);
    // With y pointing up, a clockwise quarter turn takes the x axis to minus y.
    EXPECT_EQ(n->localToWorld(Vec2{1, 0}), (Vec2{0, -1}));
    n->setRotation(45);
    Vec2 p = n->localToWorld(Vec2{1, 0});
    EXPECT_NEAR(p.x, 0.70710678, 1e-6);
    EXPECT_NEAR(p.y, -0.70710678, 1e-6);
}

// ---- Appearance --------------------------------------------------------------------

TEST(NodeAppearance, CascadingOpacityAndColourMultiplyDownTheTree) {
    Harness h;
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    grandchild->setOpacity(200);
    parent->setColor({255, 128, 0});
    child->setColor({128, 255, 255});
    EXPECT_EQ(child->displayedOpacity(), 128);  // no cascade yet
    parent->setCascadeOpacity(true);
    parent->setCascadeColor(true);
    EXPECT_EQ(child->displayedOpacity(), 64);  // 128 x 128 / 255, truncated
    // Each channel is multiplied like the opacity: 255 x 128 / 255 = 128, 128 x 255 / 255 = 128,
    // and 0 stays 0.
    EXPECT_EQ(child->displayedColor(), (Color3B{128, 128, 0}));
    EXPECT_EQ(grandchild->displayedOpacity(), 200);  // the child does not cascade
    child->setCascadeOpacity(true);
    // The factor is the child's displayed 64, not its own 128, which would give 100. That is how
    // the parent's opacity reaches the third level.
    EXPECT_EQ(grandchild->displayedOpacity(), 50);  // 200 x 64 / 255
    // Cascading changes what is displayed and leaves the node's own value alone.
    EXPECT_EQ(child->opacity(), 128);
}

TEST(NodeAppearance, AHiddenAncestorHidesTheSubtree) {
    Harness h;
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    EXPECT_TRUE(leaf->isVisibleInTree());
    root->setVisible(false);
    // isVisible is the node's own flag; isVisibleInTree also asks the ancestors.
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInTree());
}

// ---- Hooks --------------------------------------------------------------------

class HookNode : public Node {
public:
    // The log is borrowed, and hooks may run as late as the teardown of the tree, so it has to
    // outlive the node. The tests declare it before the harness for that reason, as locals are
    // destroyed in reverse order.
    static HookNode* create(std::vector<std::string>* log, const std::string& name) {
        HookNode* n = makeObject<HookNode>();
        n->log_ = log;
        n->setName(name);
        return n;
    }

protected:
    // A "?" would mark a node that is not yet running in its own onEnter; the expected logs have
    // none. These overrides do not call the base versions and the children's hooks still run, so
    // the walk down the tree does not depend on the hooks.
    void onEnter() override { log_->push_back("enter " + name() + (isRunning() ? "" : "?")); }
    void onExit() override { log_->push_back("exit " + name()); }
    void onCleanup() override { log_->push_back("cleanup " + name()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST(NodeHooks, EnterParentFirstExitChildrenFirstThenTheExitCallback) {
    std::vector<std::string> log;
    Harness h;
    Scene* scene = Scene::create();
    HookNode* a = HookNode::create(&log, "a");
    a->addChild(HookNode::create(&log, "a1"));
    a->addChild(HookNode::create(&log, "a2"));
    scene->addChild(a);
    scene->addChild(HookNode::create(&log, "b"));
    a->setExitCallback([&] { log.push_back("callback a"); });
    EXPECT_FALSE(a->isRunning());
    h.director().pushScene(scene);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter a1", "enter a2", "enter b"}));
    log.clear();
    h.director().popScene();
    // The whole tree exits before any cleanup starts. Exits go from the children up, and the
    // callback follows its node's own onExit; cleanup goes from the parents down.
    EXPECT_EQ(log, (std::vector<std::string>{"exit a1", "exit a2", "exit a", "callback a", "exit b",
                                             "cleanup a", "cleanup a1", "cleanup a2", "cleanup b"}));
    EXPECT_FALSE(a->isRunning());
}

TEST(NodeHooks, AddingToAndRemovingFromARunningTree) {
    std::vector<std::string> log;
    Harness h;
    Scene* scene = h.pushEmptyScene();
    HookNode* box = HookNode::create(&log, "box");
    box->addChild(HookNode::create(&log, "text"));
    int callbacks = 0;
    box->setExitCallback([&] { ++callbacks; });
    scene->addChild(box);
    EXPECT_EQ(log, (std::vector<std::string>{"enter box", "enter text"}));
    log.clear();
    // Keeps box alive between its two parents. The matching release comes once offStage holds it.
    box->retain();
    // False leaves out the cleanup, so the log shows exits alone and the node can be put back into
    // a tree.
    box->removeFromParent(false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit text", "exit box"}));
    EXPECT_EQ(callbacks, 1);
    // Off stage, a removal runs no exit hooks.
    RefPtr<Node> offStage = Node::create();
    offStage->addChild(box);
    box->release();
    log.clear();
    // True asks for cleanup, which runs even off stage. The exit callback stays at one call,
    // because box was not running.
    box->removeFromParent(true);
    EXPECT_EQ(log, (std::vector<std::string>{"cleanup box", "cleanup text"}));
    EXPECT_EQ(callbacks, 1);
}

TEST(NodeHooks, AnExitCallbackMayRemoveItsOwnNode) {
    Harness h;
    Scene* scene = h.pushEmptyScene();
    Node* box = Node::create();
    scene->addChild(box);
    box->addChild(Node::create());
    // The pop is still walking the scene's children when this takes one out, so the walk must
    // tolerate a child that leaves during its own exit.
    box->setExitCallback([box] { box->removeFromParent(true); });
    h.director().popScene();
    // A frame passes before the count, so that anything released late has gone too.
    h.stepFrames(1);
    EXPECT_EQ(h.liveNow(), h.liveBaseline());
}

// ---- Pause --------------------------------------------------------------------

TEST(NodePause, OnlyTheNodesOwnActionsAndTimersWait) {
    // Every frame advances 0.1 seconds, the same as the timers' interval, so a running timer fires
    // once a frame.
    Harness h(Harness::kDefaultFrame, 0.1);
    Node* parent = Node::create();
    h.pushEmptyScene()->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    int parentFires = 0, childFires = 0;
    parent->schedule([&](double) { ++parentFires; }, "t", 0.1);
    child->schedule([&](double) { ++childFires; }, "t", 0.1);
    parent->runAction(MoveBy::create(1, Vec2{10, 0}));
    child->runAction(MoveBy::create(1, Vec2{10, 0}));
    parent->pause();
    EXPECT_TRUE(parent->isPaused());
    EXPECT_FALSE(child->isPaused());
    h.stepFrames(3);
    EXPECT_EQ(parentFires, 0);
    EXPECT_EQ(childFires, 3);
    EXPECT_EQ(parent->positionX(), 0);
    // Three frames are 0.3 of a one-second move over 10 units.
    EXPECT_FLOAT_EQ(child->positionX(), 3);
    parent->resume();
    h.stepFrames(1);
    // The paused time is not made up: the parent fires once, not four times, and moves by the 1
    // unit of a single frame.
    EXPECT_EQ(parentFires, 1);
    EXPECT_FLOAT_EQ(parent->positionX(), 1);
}

// ---- Kinds ---------------------------------------------------------------------

TEST(NodeKinds, EachKindIsItsOwnTypeAndLayersCoverTheScreen) {
    Harness h;  // 1280 x 720: the screen is 1024 x 576 design units
    RefPtr<Node> node = Node::create();
    RefPtr<Layer> layer = Layer::create();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<GridNode> grid = GridNode::create();
    // Seen through the base type, the objects can be told apart only by their run-time type, which
    // the casts and typeid below read.
    const Node* asNodes[] = {node.get(), layer.get(), scene.get(), grid.get()};
    EXPECT_EQ(dynamic_cast<const Layer*>(asNodes[1]), layer.get());
    EXPECT_EQ(dynamic_cast<const Layer*>(asNodes[2]), nullptr);
    EXPECT_EQ(dynamic_cast<const GridNode*>(asNodes[3]), grid.get());
    EXPECT_EQ(dynamic_cast<const GridNode*>(asNodes[0]), nullptr);
    EXPECT_NE(typeid(*asNodes[0]), typeid(*asNodes[3]));

    EXPECT_EQ(layer->contentSize(), (Size{1024, 576}));
    // A layer is anchored at its lower-left corner, unlike a plain node, whose default is its
    // centre as checked at the end.
    EXPECT_EQ(layer->anchor(), (Vec2{0, 0}));
    EXPECT_EQ(scene->contentSize(), (Size{1024, 576}));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->onTouchBegan(nullptr));  // a plain layer claims nothing
    layer->setTouchEnabled(true);
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    layer->setSwallowsTouches(true);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->touchMode(), Layer::TouchMode::OneByOne);
    EXPECT_TRUE(layer->swallowsTouches());
    EXPECT_EQ(node->anchor(), (Vec2{0.5f, 0.5f}));
}

}  // namespace
}  // namespace eng
