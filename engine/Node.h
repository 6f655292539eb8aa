#pragma once
// The scene graph: every visible thing in the game is a Node in a tree rooted
// at the running Scene. A parent holds one reference per child; the action
// manager and the scheduler hold one on a node while it has actions or timers.
//
// Hooks are notifications, not chains: the engine walks the tree itself, so an
// override of onEnter/onExit/onCleanup never has to call the base to keep the
// order right. Enter runs parent first, exit runs children first, and a node's
// exit callback runs right after its own onExit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;

class Node : public Ref {
public:
    static constexpr int kNoTag = -1;
    // Timers scheduled with this repeat count fire until unscheduled.
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    using TimerCallback = std::function<void(double dt)>;
    using ExitCallback = std::function<void()>;

    // Construct-then-init factories return pooled objects (see makeObject);
    // the constructor is public only so makeObject can reach it.
    Node();
    static Node* create();
    virtual bool init();

    // ---- Children ----------------------------------------------------------
    // Adding retains the child; a child that already has a parent is refused
    // with a log line. Adding to a running node runs the child's enter hooks.
    // Virtual so containers that keep their children elsewhere (a scroll
    // view's content) take them also when called through a Node pointer.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    // With clean-up, the child's (and its subtree's) actions and timers are
    // stopped; without, they keep their state and resume wherever it goes.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    // Always with clean-up.
    virtual void removeAllChildren();
    void removeFromParent(bool cleanup = true);

    Node* parent() const { return parent_; }
    // In order of addition; each child's z is readable through localZ().
    const std::vector<Node*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    // First direct child with that name / tag, in order of addition.
    Node* childByName(const std::string& name) const;
    Node* childByTag(int tag) const;
    // Depth-first, pre-order, children in order of addition; self excluded.
    Node* findDescendant(const std::string& name) const;

    // Children sorted for drawing: by z, then by arrival. The arrival number
    // is given when a node is added and kept across z changes, so siblings of
    // equal z always keep the order in which they were added.
    std::vector<Node*> childrenInDrawOrder() const;
    // Pre-order over the subtree in draw order: z < 0 children (and their
    // subtrees), this node, then z >= 0 children. Hidden nodes are included;
    // the caller filters. The visitor must not change the tree: collect the
    // nodes first, then act. Touch dispatch walks the collected list
    // backwards to reach the front-most node first.
    void visitInDrawOrder(const std::function<void(Node*)>& visit);

    int localZ() const { return localZ_; }
    void setLocalZ(int z);
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // ---- Transform ---------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 position() const { return position_; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    // Depth: stored for 3D moves; it does not change the 2D transform.
    virtual void setPositionZ(float z) { positionZ_ = z; }
    float positionZ() const { return positionZ_; }

    // Anchor in content fractions; any value is allowed, (0.5, 0.5) is the
    // default. When the anchor is ignored the node is placed, scaled and
    // turned about its bottom-left corner, as if the anchor were (0, 0).
    virtual void setAnchor(Vec2 anchor) { anchor_ = anchor; }
    Vec2 anchor() const { return anchor_; }
    // The anchor in node space: anchor x content size, or (0, 0) when ignored.
    Vec2 anchorInPoints() const;
    void setAnchorIgnored(bool ignored) { anchorIgnored_ = ignored; }
    bool isAnchorIgnored() const { return anchorIgnored_; }

    virtual void setContentSize(Size size) { contentSize_ = size; }
    Size contentSize() const { return contentSize_; }

    // Negative scales mirror. The uniform setter is the one scale actions use.
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX) { scaleX_ = scaleX; }
    virtual void setScaleY(float scaleY) { scaleY_ = scaleY; }
    // The x scale; meaningful as "the" scale only when both axes agree.
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

    // 2D rotation in degrees, clockwise.
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    // Stored 3D rotation in degrees about x, y and z. Nothing is drawn, so it
    // does not take part in the 2D transform.
    virtual void setRotation3D(Vec3 degrees) { rotation3D_ = degrees; }
    Vec3 rotation3D() const { return rotation3D_; }

    // Node space -> parent space.
    Affine localTransform() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const;
    Vec2 worldToLocal(Vec2 worldPoint) const;
    Vec2 localToWorld(Vec2 localPoint) const;
    // The same, with local points measured from the anchor.
    Vec2 worldToAnchorLocal(Vec2 worldPoint) const;
    Vec2 anchorLocalToWorld(Vec2 anchorLocalPoint) const;
    // Parent-space axis-aligned box of the transformed content rectangle.
    Rect boundingBox() const;
    bool boundingBoxContains(Vec2 parentPoint) const { return boundingBox().contains(parentPoint); }
    // Whether a world point falls inside the content rectangle (edges in).
    bool containsWorldPoint(Vec2 worldPoint) const;

    // ---- Appearance --------------------------------------------------------
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B color() const { return color_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t opacity() const { return opacity_; }
    // When cascading is on, this node's shown value feeds its children:
    // a child shows own x parent's shown value / 255 (integer, truncated).
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on; }
    bool cascadesOpacity() const { return cascadeOpacity_; }
    void setCascadeColor(bool on) { cascadeColor_ = on; }
    bool cascadesColor() const { return cascadeColor_; }
    std::uint8_t displayedOpacity() const;
    Color3B displayedColor() const;

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // False when this node or any ancestor is hidden.
    bool isVisibleInTree() const;

    // ---- Life cycle --------------------------------------------------------
    // True while the node is part of the running scene.
    bool isRunning() const { return running_; }
    // Runs once after this node's onExit each time it leaves a running scene.
    void setExitCallback(ExitCallback callback) { exitCallback_ = std::move(callback); }
    // Stops every action and timer of this node and its subtree (each stop
    // hook once) and calls onCleanup on each, parent first.
    void cleanup();

    // ---- Pause -------------------------------------------------------------
    // Suspends this node's own actions, timers, per-frame update and touch
    // listeners; children are not affected. Leaving the stage pauses nothing.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // ---- Actions (through the director's action manager) -------------------
    Action* runAction(Action* action);
    Action* runAction(Action* action, int tag);
    void stopAction(Action* action);
    // The first running action with the tag, in run order.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // ---- Timers (through the director's scheduler) -------------------------
    // Fires at delay + interval, delay + 2 x interval, ...; `repeat` extra
    // firings after the first (0 = once) or kRepeatForever. Scheduling a key
    // that exists replaces it in place and restarts it.
    void schedule(TimerCallback callback, const std::string& key, double intervalSeconds,
                  unsigned repeat = kRepeatForever, double delaySeconds = 0);
    void scheduleOnce(TimerCallback callback, const std::string& key, double delaySeconds);
    void unschedule(const std::string& key);
    // Timers and the per-frame update.
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every step; lower priorities run first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(double dt) {}

protected:
    ~Node() override;

    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onCleanup() {}

private:
    friend class Director;

    void insertChild(Node* child, int localZ);
    void detachChild(std::size_t index, bool cleanup);
    void enterTree();
    void exitTree();
    void visitRecursive(const std::function<void(Node*)>& visit);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZ_ = 0;
    std::uint64_t arrival_ = 0;
    std::string name_;
    int tag_ = kNoTag;

    Vec2 position_;
    float positionZ_ = 0;
    Vec2 anchor_{0.5f, 0.5f};
    bool anchorIgnored_ = false;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec3 rotation3D_;

    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool visible_ = true;

    bool running_ = false;
    bool paused_ = false;
    ExitCallback exitCallback_;
};

}  // namespace eng
