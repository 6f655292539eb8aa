/*
 * Implements the scene tree: child ownership and order, transforms, inherited opacity and colour,
 * the enter, exit and clean-up walks, and the forwarding of actions and timers to the director. A
 * parent holds one reference on each child, while the child has only a raw pointer back, so adding
 * and removing must change the list, the pointer and the count together. Adding to a running node
 * enters the child's subtree; removing exits it first and then cleans it up if asked. World
 * transforms and displayed colours are computed by walking up the parents on each call, so no
 * cached value has to be invalidated.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// Arrival numbers only grow, so sorting siblings by (z, arrival) keeps the
// order of addition among equal z however often z changes.
std::uint64_t nextArrival = 0;

// Exact sine and cosine for quarter turns: clouds and mirrored sprites turn
// by 90 or 180 degrees, and their boxes should not pick up 1e-8 slivers.
void sinCosDegrees(float degrees, float& s, float& c) {
    float quarter = degrees / 90.0f;
    // The size limit keeps the value well inside the range of long for the cast below.
    if (quarter == std::floor(quarter) && std::fabs(quarter) < 1e7f) {
        long q = static_cast<long>(quarter) % 4;
        // The remainder keeps the sign of its left side: -90 degrees gives q = -1, which becomes 3
        // and picks sine -1 and cosine 0.
        if (q < 0) q += 4;
        static constexpr float kSin[4] = {0, 1, 0, -1};
        static constexpr float kCos[4] = {1, 0, -1, 0};
        s = kSin[q];
        c = kCos[q];
        return;
    }
    double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    s = static_cast<float>(std::sin(radians));
    c = static_cast<float>(std::cos(radians));
}

// Multiplies two bytes as fractions of 255, rounding down: 255 leaves the other value unchanged,
// and 128 with 128 gives 16384 / 255 = 64.
std::uint8_t scaleByte(std::uint8_t own, std::uint8_t parentShown) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(own) * parentShown / 255u);
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // The managers hold a reference while a node has actions or timers, so a
    // node only dies once it has none; its children only lose their parent.
    for (Node* child : children_) {
        // Cleared before the release because the child may live on through another reference and
        // must not point at a dead parent.
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() {
    return makeObject<Node>();
}

bool Node::init() {
    return true;
}

// ---- Children ---------------------------------------------------------------

void Node::addChild(Node* child) {
    // Null is ignored silently here, while the overloads that take a z pass it on and get a
    // warning.
    if (child) insertChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZ) {
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    // Set before the insertion so that onEnter() already sees the tag. It stays set even if the
    // insertion is then refused.
    if (child) child->tag_ = tag;
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (child) child->name_ = name;
    insertChild(child, localZ);
}

void Node::insertChild(Node* child, int localZ) {
    ENG_ASSERT_MAIN_THREAD();
    if (!child) {
        Log::warn("node", "addChild: no child given");
        return;
    }
    if (child->parent_ || child == this) {
        Log::warn("node", "addChild: \"" + child->name_ + "\" already has a parent");
        return;
    }
    // A child with a parent was refused above, so only the root of this node's own tree can match.
    // Accepting it would close a loop, and upward walks such as nodeToWorld() would never end.
    for (Node* up = parent_; up; up = up->parent_) {
        if (up == child) {
            Log::warn("node", "addChild: \"" + child->name_ + "\" is an ancestor");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = nextArrival++;
    children_.push_back(child);
    // Comes last, so the enter hooks find the child fully linked to its parent.
    if (running_) child->enterTree();
}

void Node::removeChild(Node* child, bool cleanup) {
    ENG_ASSERT_MAIN_THREAD();
    if (!child || child->parent_ != this) return;
    // Exit hooks and clean-up may change the tree (an exit callback that
    // switches scenes), so the child is kept alive and looked up again after.
    RefPtr<Node> keep(child);
    if (child->running_) child->exitTree();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    // A hook has already taken the child out and released the parent's reference; a second release
    // would unbalance the count.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = childByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    ENG_ASSERT_MAIN_THREAD();
    if (children_.empty()) return;
    // Children added by the hooks below arrive later than every child of the
    // snapshot, and a child moved away and back arrives anew: both are kept.
    std::uint64_t lastArrival = 0;
    // With arrivals 4, 7 and 5 the limit is 7, and a child added by a hook gets 8 or more.
    for (Node* child : children_) lastArrival = std::max(lastArrival, child->arrival_);
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot) {
        // The hooks of an earlier child may have removed or moved this one.
        if (child->parent_ != this) continue;
        if (child->running_) child->exitTree();
        child->cleanup();
    }
    std::vector<Node*> kept;
    for (Node* child : children_) {
        if (child->arrival_ > lastArrival) {
            kept.push_back(child);
            continue;
        }
        // The snapshot still holds a reference to this child, so the release cannot destroy it in
        // the middle of the loop.
        child->parent_ = nullptr;
        child->release();
    }
    children_.swap(kept);
}

void Node::removeFromParent(bool cleanup) {
    // The real parent, not what a container's override would pick: a scroll
    // view's removeChild looks in its content, where this node may not be.
    if (parent_) parent_->Node::removeChild(this, cleanup);
}

Node* Node::childByName(const std::string& name) const {
    // Searches in order of addition, not draw order, so the oldest of several children with the
    // same name wins.
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Node* Node::childByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::findDescendant(const std::string& name) const {
    // Depth first: a match deep inside the first child is returned before a direct second child of
    // the same name.
    for (Node* child : children_) {
        if (child->name_ == name) return child;
        if (Node* found = child->findDescendant(name)) return found;
    }
    return nullptr;
}

std::vector<Node*> Node::childrenInDrawOrder() const {
    std::vector<Node*> sorted = children_;
    // Arrival numbers are unique, so no two children compare equal and the unstable sort still
    // gives one fixed order. The (z, arrival) pairs (0, 3), (-1, 9), (0, 1) come out as (-1, 9),
    // (0, 1), (0, 3).
    std::sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    return sorted;
}

void Node::visitInDrawOrder(const std::function<void(Node*)>& visit) {
    visitRecursive(visit);
}

void Node::visitRecursive(const std::function<void(Node*)>& visit) {
    // The walk uses a copy, so children added by the callback do not disturb it. The copy holds
    // plain pointers, so the callback must not destroy nodes still to be visited.
    std::vector<Node*> sorted = childrenInDrawOrder();
    auto firstFront =
        std::find_if(sorted.begin(), sorted.end(), [](const Node* n) { return n->localZ_ >= 0; });
    // Children with negative z come before the node itself: with z values -1, 0 and 2 the order is
    // -1, the node, 0, 2.
    for (auto it = sorted.begin(); it != firstFront; ++it) (*it)->visitRecursive(visit);
    visit(this);
    for (auto it = firstFront; it != sorted.end(); ++it) (*it)->visitRecursive(visit);
}

void Node::setLocalZ(int z) {
    // No re-sorting is needed here, since the draw order is computed each time it is asked for.
    localZ_ = z;
}

// ---- Transform --------------------------------------------------------------

void Node::setPosition(Vec2 position) {
    position_ = position;
}

Vec2 Node::anchorInPoints() const {
    // The position then places the bottom-left corner, and rotation and scale turn about that
    // corner too.
    if (anchorIgnored_) return {0, 0};
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

Affine Node::localTransform() const {
    // parent = translate(position) * rotate(clockwise) * scale * translate(-anchor)
    float s = 0, c = 1;
    sinCosDegrees(rotation_, s, c);
    Affine m;
    m.a = c * scaleX_;
    // The minus makes the turn clockwise with y pointing up: at 90 degrees s is 1 and c is 0, so
    // the local x axis maps to (0, -1) at scale 1.
    m.b = -s * scaleX_;
    m.c = s * scaleY_;
    m.d = c * scaleY_;
    Vec2 ap = anchorInPoints();
    // Shifts the result so that the anchor point lands on position_. A 100 x 50 box with a centred
    // anchor, scale 2, no rotation and position (300, 200) gets tx = 300 - 2 * 50 = 200 and ty =
    // 200 - 2 * 25 = 150.
    m.tx = position_.x - (m.a * ap.x + m.c * ap.y);
    m.ty = position_.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

Affine Node::nodeToWorld() const {
    Affine m = localTransform();
    // Each parent is multiplied on from the left, so a point goes through the node's own transform
    // first and the root's last.
    for (const Node* up = parent_; up; up = up->parent_) m = up->localTransform() * m;
    return m;
}

Affine Node::worldToNode() const {
    return nodeToWorld().inverse();
}

Vec2 Node::worldToLocal(Vec2 worldPoint) const {
    return worldToNode().apply(worldPoint);
}

Vec2 Node::localToWorld(Vec2 localPoint) const {
    return nodeToWorld().apply(localPoint);
}

Vec2 Node::worldToAnchorLocal(Vec2 worldPoint) const {
    return worldToLocal(worldPoint) - anchorInPoints();
}

Vec2 Node::anchorLocalToWorld(Vec2 anchorLocalPoint) const {
    return localToWorld(anchorLocalPoint + anchorInPoints());
}

Rect Node::boundingBox() const {
    // The result is in the parent's coordinates and covers this node's own content box; children
    // that stick out are not counted.
    return localTransform().applyToRect(Rect{0, 0, contentSize_.width, contentSize_.height});
}

bool Node::containsWorldPoint(Vec2 worldPoint) const {
    Affine m = nodeToWorld();
    // A node scaled to nothing covers no point (and has no inverse).
    if (m.a * m.d - m.b * m.c == 0) return false;
    // The point is brought into the node's space instead of the box into the world, so a rotated
    // node is tested by its true shape, not by the larger upright box around it.
    return Rect{0, 0, contentSize_.width, contentSize_.height}.contains(m.inverse().apply(worldPoint));
}

// ---- Appearance ---------------------------------------------------------------

std::uint8_t Node::displayedOpacity() const {
    // The parent's flag decides, not this node's, and the climb stops at the first parent that
    // does not cascade. Own 200 under a displayed 128 gives 25600 / 255 = 100.
    if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
    return scaleByte(opacity_, parent_->displayedOpacity());
}

Color3B Node::displayedColor() const {
    if (!parent_ || !parent_->cascadeColor_) return color_;
    Color3B up = parent_->displayedColor();
    return {scaleByte(color_.r, up.r), scaleByte(color_.g, up.g), scaleByte(color_.b, up.b)};
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// ---- Life cycle -------------------------------------------------------------

void Node::enterTree() {
    RefPtr<Node> self(this);
    // Set before the hook, so children added in onEnter() enter at once through insertChild(); the
    // loop below then skips them as already running.
    running_ = true;
    onEnter();
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot) {
        // A hook may have moved the child elsewhere, or this node off stage.
        if (child->parent_ == this && running_ && !child->running_) child->enterTree();
    }
}

void Node::exitTree() {
    RefPtr<Node> self(this);
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot) {
        // Children leave before their parent, the reverse of entering, so their exit hooks run
        // while this node still counts as running.
        if (child->parent_ == this && child->running_) child->exitTree();
    }
    // Cleared before the hook, so a child added in onExit() is not entered.
    running_ = false;
    onExit();
    if (exitCallback_) {
        // Copied: the callback may replace itself.
        ExitCallback callback = exitCallback_;
        callback();
    }
}

void Node::cleanup() {
    ENG_ASSERT_MAIN_THREAD();
    // The managers may hold the last references to this node, and the two calls below make them
    // let go.
    RefPtr<Node> self(this);
    Director& director = Director::instance();
    director.actionManager().stopAll(this);
    director.scheduler().unscheduleAll(this);
    onCleanup();
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    // Reaches the whole subtree whether or not it is running, since actions and timers can be
    // attached to a node off stage.
    for (auto& child : snapshot) child->cleanup();
}

// ---- Actions ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    // Actions are kept by the director's manager and not by the node, so removing a node without
    // clean-up does not stop them.
    return Director::instance().actionManager().run(action, this);
}

Action* Node::runAction(Action* action, int tag) {
    return Director::instance().actionManager().run(action, this, tag);
}

void Node::stopAction(Action* action) {
    Director::instance().actionManager().stop(action);
}

void Node::stopActionByTag(int tag) {
    Director::instance().actionManager().stopByTag(this, tag);
}

void Node::stopAllActionsByTag(int tag) {
    Director::instance().actionManager().stopAllByTag(this, tag);
}

void Node::stopAllActions() {
    Director::instance().actionManager().stopAll(this);
}

Action* Node::actionByTag(int tag) const {
    return Director::instance().actionManager().actionByTag(this, tag);
}

std::size_t Node::runningActionCount() const {
    return Director::instance().actionManager().countFor(this);
}

// ---- Timers -------------------------------------------------------------------

void Node::schedule(TimerCallback callback, const std::string& key, double intervalSeconds, unsigned repeat,
                    double delaySeconds) {
    // The node and the key together name the timer; unschedule() and isScheduled() need the same
    // key to find it.
    Director::instance().scheduler().schedule(this, key, std::move(callback), intervalSeconds, repeat,
                                              delaySeconds);
}

void Node::scheduleOnce(TimerCallback callback, const std::string& key, double delaySeconds) {
    Director::instance().scheduler().scheduleOnce(this, key, std::move(callback), delaySeconds);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    // Leaves the node's actions alone, whereas cleanup() stops those as well.
    Director::instance().scheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate(int priority) {
    // The scheduler holds a reference on this node while the entry exists.
    Director::instance().scheduler().scheduleUpdate(this, priority, [this](double dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    // The update entry was made without a key, so the node alone identifies it.
    Director::instance().scheduler().unscheduleUpdate(this);
}

}  // namespace eng
