/*
 * Turns injected points, scrolls and keys into calls on listeners and layers, synchronously on the
 * calling thread. The plural touch methods check their points, update the list of touches that are
 * down, then hand the affected ones to dispatchTouches; wheel and keys go through simpler loops. A
 * dispatch sits between beginDispatch and endDispatch and works on a snapshot of receivers built
 * by receiversInOrder. Registration passes through a pending queue, applied at once when depth_ is
 * 0 and otherwise when the outermost dispatch ends. On a listener, registered_ is what callers
 * have asked for, while listed_ says whether it sits in listeners_ and so takes part in events.
 */
#include "engine/InputDispatcher.h"

#include "engine/ClipsChildren.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace eng {

namespace {

constexpr const char* kTag = "input";

bool isFinite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The skip rules of a scene-graph receiver. Pause is the node's own: a paused
// parent does not stop its children's listeners.
bool nodeTakesInput(const Node* node) {
    return node->isRunning() && node->isVisibleInTree() && !node->isPaused();
}

// A receiver's claim on a touch. The layer is held weakly so a finger resting
// on the screen never keeps a removed layer alive.
struct Claim {
    // Null for a claim made by a layer's own handlers, which is how the later phases tell the two
    // sorts of claim apart.
    RefPtr<InputListener> listener;
    WeakRef<Layer> layer;
};

}  // namespace

// A touch and the receivers that claimed it. Ownership is shared, so a dispatch can go on using a
// touch that touches_ has already dropped, as happens on each up and cancel before handlers run.
struct InputDispatcher::ActiveTouch {
    RefPtr<Touch> touch;
    std::vector<Claim> claims;  // in claim order
    // Set while the touch begins and not cleared afterwards, so its moves, end and cancel stay
    // hidden from multi-touch receivers too.
    bool swallowed = false;
};

// One turn in an event's order: a registered listener, or a layer's own
// handlers. The node is held for the length of the event, so a handler may
// remove (and so release) any node, its own included.
struct InputDispatcher::Receiver {
    // Either listener or layer is set, not both. On a layer's turn, node is that same layer.
    RefPtr<InputListener> listener;
    RefPtr<Layer> layer;
    RefPtr<Node> node;
    bool multiTouch = false;
};

namespace {

// Asked at the receiver's turn, not when the order is built, so what an earlier handler hid,
// paused or disabled counts at once.
bool receiverTakesInput(const RefPtr<InputListener>& listener, const RefPtr<Layer>& layer) {
    if (layer) return layer->isTouchEnabled() && nodeTakesInput(layer.get());
    const InputListener& l = *listener;
    if (!l.isEnabled()) return false;
    Node* node = l.node();
    if (l.fixedPriority() != 0) return true;  // an owner only bounds the lifetime
    return node && nodeTakesInput(node);
}

}  // namespace

InputDispatcher& InputDispatcher::instance() {
    // Never destroyed, like the director: listeners hold nodes that must not
    // outlive the managers at process exit.
    static InputDispatcher* dispatcher = new InputDispatcher();
    return *dispatcher;
}

// Touches that are down are dropped without a cancel callback; call cancelAllTouches first if
// handlers must hear one. depth_ is left alone, so a reset from inside a handler still unwinds
// through endDispatch. The flags are cleared so that a listener object which outlives the reset
// can be registered again.
void InputDispatcher::reset() {
    ENG_ASSERT_MAIN_THREAD();
    for (auto& l : listeners_) {
        l->listed_ = false;
        l->registered_ = false;
    }
    // A listener whose add is still queued is not in listeners_, so the loop above missed it.
    for (auto& change : pending_) change.listener->registered_ = false;
    // Moved out first: releasing a listener may run destructors that call back
    // into the dispatcher, which must then see a consistent, empty state.
    auto droppedListeners = std::move(listeners_);
    auto droppedPending = std::move(pending_);
    auto droppedTouches = std::move(touches_);
    listeners_.clear();
    pending_.clear();
    touches_.clear();
}

// ---- Registration -------------------------------------------------------------------

bool InputDispatcher::addSceneGraphListener(InputListener* listener, Node* node) {
    if (!node) {
        Log::warn(kTag, "addSceneGraphListener: no node; not added");
        return false;
    }
    return requestAdd(listener, 0, node);
}

bool InputDispatcher::addFixedListener(InputListener* listener, int priority, Node* owner) {
    // 0 is refused because fixedPriority_ doubles as the mark of a scene listener:
    // receiversInOrder would look for its place by node, and receiverTakesInput would demand that
    // node.
    if (priority == 0) {
        Log::warn(kTag, "addFixedListener: priority 0 is the scene's own place; not added");
        return false;
    }
    return requestAdd(listener, priority, owner);
}

// Writes the request onto the listener straight away and leaves list membership to
// applyPendingChanges. Since registered_ flips at once, a second add within the same event is
// refused, while a listener removed during an event can be added again before it ends. The new
// priority and node are visible at once too.
bool InputDispatcher::requestAdd(InputListener* listener, int priority, Node* node) {
    ENG_ASSERT_MAIN_THREAD();
    if (!listener) {
        Log::warn(kTag, "add listener: no listener given; not added");
        return false;
    }
    if (listener->registered_) {
        Log::warn(kTag, "add listener: the listener is registered already; not added again");
        return false;
    }
    listener->registered_ = true;
    listener->fixedPriority_ = priority;
    listener->node_ = WeakRef<Node>(node);
    // Needed beside the weak node_, which reads null both when no node was given and when the node
    // has been destroyed. Only the second case means the listener must be dropped.
    listener->hasNode_ = node != nullptr;
    pending_.push_back({listener, true});
    if (depth_ == 0) applyPendingChanges();
    return true;
}

void InputDispatcher::removeListener(InputListener* listener) {
    ENG_ASSERT_MAIN_THREAD();
    if (!listener || !listener->registered_) return;
    // listed_ stays true until the queue is applied, so a listener removed in the middle of an
    // event can still be called for the rest of it.
    listener->registered_ = false;
    pending_.push_back({listener, false});
    if (depth_ == 0) applyPendingChanges();
}

void InputDispatcher::removeListenersForNode(Node* node) {
    ENG_ASSERT_MAIN_THREAD();
    if (!node) return;
    // Gathered with references held before the first removal. Outside a dispatch, removeListener
    // edits listeners_ and may release a listener, which could leave the raw pointers from
    // requestedListeners dangling.
    std::vector<RefPtr<InputListener>> matching;
    for (InputListener* l : requestedListeners()) {
        if (l->hasNode_ && l->node_.get() == node) matching.emplace_back(l);
    }
    for (auto& l : matching) removeListener(l.get());
}

std::size_t InputDispatcher::listenerCount() const {
    std::size_t count = 0;
    for (InputListener* l : requestedListeners()) {
        if (!l->hasNode_ || l->node_.get()) ++count;
    }
    return count;
}

// Answers as if the queue had been applied already: listed listeners that are still wanted, then
// queued adds that are still wanted. The pointers are borrowed.
std::vector<InputListener*> InputDispatcher::requestedListeners() const {
    std::vector<InputListener*> out;
    for (const auto& l : listeners_) {
        if (l->registered_) out.push_back(l.get());
    }
    for (const auto& change : pending_) {
        InputListener* l = change.listener.get();
        // A listener removed and added again in one event is both listed and queued, so without
        // the search it would be counted twice.
        if (change.add && l->registered_ && std::find(out.begin(), out.end(), l) == out.end())
            out.push_back(l);
    }
    return out;
}

void InputDispatcher::applyPendingChanges() {
    // Releasing a listener can run game destructors that add or remove
    // listeners again; each release happens only after the list is whole.
    while (!pending_.empty()) {
        // The batch moves to a local because a destructor run from this loop may queue more
        // changes, or re-enter this function, while the batch is being read.
        auto changes = std::move(pending_);
        pending_.clear();
        for (auto& change : changes) {
            InputListener* l = change.listener.get();
            // listed_ lets repeats cancel out in queue order. Add then remove leaves a new
            // listener out; remove then add takes a listed one out and appends it, so it goes
            // behind others of equal priority.
            if (change.add && !l->listed_) {
                l->listed_ = true;
                listeners_.push_back(change.listener);
            } else if (!change.add && l->listed_) {
                l->listed_ = false;
                // listed_ is true exactly while the listener is in listeners_, so the search finds
                // it and the iterator can be dereferenced.
                auto it = std::find(listeners_.begin(), listeners_.end(), change.listener);
                RefPtr<InputListener> dropped = std::move(*it);
                listeners_.erase(it);
            }
        }
    }
}

// Called only as an outermost dispatch begins, so until the next event a listener whose node is
// gone stays in listeners_. The local references put off the listeners' destructors until the
// erase is complete, when a callback into the dispatcher finds a whole list.
void InputDispatcher::dropListenersOfDestroyedNodes() {
    std::vector<RefPtr<InputListener>> dropped;
    auto dead = [](const RefPtr<InputListener>& l) { return l->hasNode_ && !l->node_.get(); };
    for (auto& l : listeners_) {
        if (!dead(l)) continue;
        l->listed_ = false;
        l->registered_ = false;
        dropped.push_back(l);
    }
    if (dropped.empty()) return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), dead), listeners_.end());
}

// ---- Order --------------------------------------------------------------------------

std::vector<InputDispatcher::Receiver> InputDispatcher::receiversInOrder(bool touches,
                                                                         InputListener::Kind kind) const {
    // For touches the kind argument is ignored: both touch kinds are collected and later told
    // apart by Receiver::multiTouch. Wheel and keys match one kind, and layers take no part in
    // them.
    auto wanted = [&](const InputListener& l) {
        if (touches) {
            return l.kind() == InputListener::Kind::SingleTouch ||
                   l.kind() == InputListener::Kind::MultiTouch;
        }
        return l.kind() == kind;
    };

    std::vector<InputListener*> below, above;
    // Only looked up by node while walking the scene, never iterated, so its
    // hash order cannot leak into the dispatch order.
    std::unordered_map<const Node*, std::vector<InputListener*>> onNode;
    for (const auto& l : listeners_) {
        if (!wanted(*l)) continue;
        if (l->fixedPriority_ < 0) {
            below.push_back(l.get());
        } else if (l->fixedPriority_ > 0) {
            above.push_back(l.get());
        } else if (Node* node = l->node_.get()) {
            // Listeners on the same node keep registration order, since listeners_ is scanned
            // front to back. One with priority 0 and no live node lands in no group and gets no
            // turn.
            onNode[node].push_back(l.get());
        }
    }
    // Stable, so equal priorities keep registration order.
    auto byPriority = [](const InputListener* a, const InputListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);

    std::vector<Receiver> order;
    auto addListener = [&](InputListener* l) {
        Receiver r;
        r.listener = l;
        r.node = l->node_.get();
        r.multiTouch = l->kind() == InputListener::Kind::MultiTouch;
        order.push_back(std::move(r));
    };
    for (InputListener* l : below) addListener(l);

    // The scene is walked for every event: touch events come a few times per
    // frame at most, and the walk is a fraction of one frame step's own walk.
    if (Scene* scene = Director::instance().runningScene()) {
        std::vector<Node*> drawn;
        scene->visitInDrawOrder([&](Node* node) { drawn.push_back(node); });
        // Draw order runs back to front, so reading it from the end meets the front-most node
        // first: background, window, button is visited as button, window, background.
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            Node* node = *it;
            if (touches) {
                // Only layers whose touch is on when the event starts take
                // part, as if switching it on were registering a listener.
                auto* layer = dynamic_cast<Layer*>(node);
                if (layer && layer->isTouchEnabled()) {
                    Receiver r;
                    r.layer = layer;
                    r.node = layer;
                    r.multiTouch = layer->touchMode() == Layer::TouchMode::AllAtOnce;
                    order.push_back(std::move(r));
                }
            }
            // Only nodes met by the walk are looked up, so a listener on a node outside the
            // running scene gets no turn even though it is registered.
            auto found = onNode.find(node);
            if (found == onNode.end()) continue;
            for (InputListener* l : found->second) addListener(l);
        }
    }

    // These come after the whole scene, so a single-touch listener with priority 10 is offered a
    // touch only if nothing before it swallowed that touch.
    for (InputListener* l : above) addListener(l);
    return order;
}

// Each call needs a matching endDispatch. Dispatches nest when a handler injects input: a tap from
// inside a handler takes depth_ from 1 to 2 and back, and queued changes wait until the outer
// event returns it to 0. Dead listeners are likewise cleared only at the outermost level, so
// listeners_ stays as it is while an event is running.
void InputDispatcher::beginDispatch() {
    if (depth_ == 0) dropListenersOfDestroyedNodes();
    ++depth_;
}

void InputDispatcher::endDispatch() {
    if (depth_ > 0) --depth_;
    if (depth_ == 0) applyPendingChanges();
}

// ---- Touches ------------------------------------------------------------------------

bool InputDispatcher::toDesignAndView(Vec2 point, PointSpace space, Vec2& design, Vec2& view,
                                      const char* what) const {
    // A NaN or infinite point is turned away before any conversion. On false neither output has
    // been written, so the caller must skip the point.
    if (!isFinite(point)) {
        Log::warn(kTag, std::string(what) + ": the point is not a finite number; ignored");
        return false;
    }
    const Director& director = Director::instance();
    if (space == PointSpace::Design) {
        design = point;
        view = director.designToView(point);
    } else {
        view = point;
        design = director.viewToDesign(point);
    }
    return true;
}

void InputDispatcher::touchDown(int id, Vec2 point, PointSpace space) {
    touchesDown({{id, point}}, space);
}

void InputDispatcher::touchMove(int id, Vec2 point, PointSpace space) {
    touchesMove({{id, point}}, space);
}

void InputDispatcher::touchUp(int id, Vec2 point, PointSpace space) {
    touchesUp({{id, point}}, space);
}

void InputDispatcher::touchCancel(int id) {
    touchesCancel({id});
}

// The iterator points into touches_ and holds only until that list changes, so callers finish with
// it before any handler runs.
InputDispatcher::TouchList::iterator InputDispatcher::findDownTouch(int id, const char* what) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->touch->id() == id; });
    if (it == touches_.end())
        Log::warn(kTag, std::string(what) + ": touch " + std::to_string(id) + " is not down; ignored");
    return it;
}

void InputDispatcher::touchesDown(const std::vector<TouchPoint>& points, PointSpace space) {
    ENG_ASSERT_MAIN_THREAD();
    // All points are entered before any handler runs, so the handler for the first finger already
    // finds the others in activeTouches. An id repeated within the event is refused too, because
    // its first point has put it in touches_. A refused point does not stop the rest.
    std::vector<std::shared_ptr<ActiveTouch>> began;
    for (const TouchPoint& p : points) {
        Vec2 design, view;
        if (!toDesignAndView(p.point, space, design, view, "touch down")) continue;
        if (activeTouch(p.id)) {
            Log::warn(kTag, "touch down: touch " + std::to_string(p.id) + " is down already; ignored");
            continue;
        }
        auto active = std::make_shared<ActiveTouch>();
        active->touch = Touch::create(p.id, design, view);
        touches_.push_back(active);
        began.push_back(std::move(active));
    }
    dispatchTouches(Phase::Began, std::move(began));
}

void InputDispatcher::touchesMove(const std::vector<TouchPoint>& points, PointSpace space) {
    ENG_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<ActiveTouch>> moved;
    for (const TouchPoint& p : points) {
        Vec2 design, view;
        if (!toDesignAndView(p.point, space, design, view, "touch move")) continue;
        auto it = findDownTouch(p.id, "touch move");
        if (it == touches_.end()) continue;
        // A touch appears at most once in the list handlers receive, and the first point for an id
        // wins.
        if (std::find(moved.begin(), moved.end(), *it) != moved.end()) {
            Log::warn(kTag,
                      "touch move: touch " + std::to_string(p.id) + " appears twice in one event; ignored");
            continue;
        }
        (*it)->touch->moveTo(design, view);
        moved.push_back(*it);
    }
    dispatchTouches(Phase::Moved, std::move(moved));
}

void InputDispatcher::touchesUp(const std::vector<TouchPoint>& points, PointSpace space) {
    ENG_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<ActiveTouch>> ended;
    for (const TouchPoint& p : points) {
        Vec2 design, view;
        if (!toDesignAndView(p.point, space, design, view, "touch up")) continue;
        auto it = findDownTouch(p.id, "touch up");
        if (it == touches_.end()) continue;
        // Off the list before anyone hears of it, so a handler may put the
        // same id down again at once.
        (*it)->touch->moveTo(design, view);
        // The copy must come before the erase, which invalidates the iterator and drops the list's
        // own reference.
        ended.push_back(*it);
        touches_.erase(it);
    }
    dispatchTouches(Phase::Ended, std::move(ended));
}

void InputDispatcher::touchesCancel(const std::vector<int>& ids) {
    ENG_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<ActiveTouch>> cancelled;
    for (int id : ids) {
        // An id listed twice is no longer found the second time, so it is logged and cancelled
        // only once.
        auto it = findDownTouch(id, "touch cancel");
        if (it == touches_.end()) continue;
        cancelled.push_back(*it);
        touches_.erase(it);
    }
    dispatchTouches(Phase::Cancelled, std::move(cancelled));
}

void InputDispatcher::cancelAllTouches() {
    std::vector<int> ids;
    // The ids are copied because touchesCancel erases from touches_. A touch that a handler puts
    // down during the cancel is not among them and stays down.
    for (const auto& t : touches_) ids.push_back(t->touch->id());
    if (!ids.empty()) touchesCancel(ids);
}

void InputDispatcher::tap(int id, Vec2 point, PointSpace space) {
    // Checked up front: otherwise the down would be refused but the up would still go through and
    // end the finger already there.
    if (activeTouch(id)) {
        Log::warn(kTag, "tap: touch " + std::to_string(id) + " is down already; ignored");
        return;
    }
    touchDown(id, point, space);
    touchUp(id, point, space);
}

void InputDispatcher::drag(int id, Vec2 from, Vec2 to, int moveCount, PointSpace space,
                           const std::function<void()>& afterEachMove) {
    if (activeTouch(id)) {
        Log::warn(kTag, "drag: touch " + std::to_string(id) + " is down already; ignored");
        return;
    }
    // Both ends are checked before the down. With a bad `to`, the final up would be ignored and
    // the touch would stay down.
    if (!isFinite(from) || !isFinite(to)) {
        Log::warn(kTag, "drag: a point is not a finite number; ignored");
        return;
    }
    touchDown(id, from, space);
    // A count of 0 or less still makes one move, straight to `to`. Four moves from x = 0 to x =
    // 100 land on 25, 50, 75 and 100.
    const int moves = std::max(moveCount, 1);
    for (int k = 1; k <= moves; ++k) {
        // The last move lands exactly on `to`, free of rounding.
        Vec2 p = k == moves ? to : from + (to - from) * (static_cast<float>(k) / static_cast<float>(moves));
        touchMove(id, p, space);
        // If the touch is cancelled here or by a handler, the remaining moves and the up are
        // logged and ignored while the id stays up.
        if (afterEachMove) afterEachMove();
    }
    touchUp(id, to, space);
}

// The pointers are borrowed from touches_. A touch leaves that list before its end or cancel
// handlers run, so those handlers do not find it here.
std::vector<Touch*> InputDispatcher::activeTouches() const {
    std::vector<Touch*> out;
    for (const auto& t : touches_) out.push_back(t->touch.get());
    return out;
}

Touch* InputDispatcher::activeTouch(int id) const {
    for (const auto& t : touches_) {
        if (t->touch->id() == id) return t->touch.get();
    }
    return nullptr;
}

// Delivers one phase of one event. Began offers each touch along the receiver order and records
// who claims it; the other phases skip the order in pass 1 and go straight to those claims. Pass 2
// then hands the unswallowed touches to multi-touch receivers as one list. The vector holds its
// own share of each touch, so raw Touch pointers stay valid here even if a nested event takes a
// touch off touches_.
void InputDispatcher::dispatchTouches(Phase phase, std::vector<std::shared_ptr<ActiveTouch>> touches) {
    if (touches.empty()) return;
    beginDispatch();
    // Taken once, so every touch and both passes see the same receivers in the same order,
    // whatever handlers do to the scene.
    const std::vector<Receiver> order = receiversInOrder(true, InputListener::Kind::SingleTouch);

    // Pass 1: single-touch receivers, one touch at a time.
    for (const auto& active : touches) {
        Touch* touch = active->touch.get();
        if (phase == Phase::Began) {
            for (const Receiver& r : order) {
                // Ordinary removals wait for endDispatch, so during an event it is reset() that
                // clears listed_, and this check then silences the listeners still to come.
                if (r.multiTouch || (r.listener && !r.listener->listed_)) continue;
                if (!receiverTakesInput(r.listener, r.layer)) continue;
                // Under a clip (a scroll view's viewport, a clipping node's
                // stencil) a node is only touchable where it shows.
                if (r.node && !isInsideClippingAncestors(r.node.get(), touch->location())) continue;
                bool claimed = false;
                bool swallows = false;
                if (r.layer) {
                    claimed = r.layer->onTouchBegan(touch);
                    // Read after the handler returns, so a handler that changes the setting
                    // decides for the touch it was just given.
                    swallows = r.layer->swallowsTouches();
                } else {
                    // The cast relies on the filters before it: the order holds only the two touch
                    // kinds, and multi-touch receivers were skipped above.
                    auto* single = static_cast<SingleTouchListener*>(r.listener.get());
                    // Copied: a handler may replace its own callback.
                    auto began = single->onTouchBegan;
                    claimed = began && began(touch);
                    swallows = single->swallowsTouches();
                }
                if (!claimed) continue;
                // A claim that does not swallow lets the offer go on, so one touch can gather
                // several claimers. They later hear its moves and its end in this same order.
                active->claims.push_back({r.listener, WeakRef<Layer>(r.layer.get())});
                if (swallows) {
                    active->swallowed = true;
                    break;
                }
            }
            continue;
        }
        // Copied: a nested event may end this touch and clear its claims.
        const auto claims = active->claims;
        // Neither receiverTakesInput nor the clip test is asked here, so a claimer that has since
        // been disabled, or whose finger has slid out of the viewport, still hears the touch.
        for (const auto& claim : claims) {
            if (claim.listener) {
                InputListener* l = claim.listener.get();
                // A listener whose removal was applied after an earlier event is no longer listed
                // and hears nothing more; one removed during this event is still listed.
                if (!l->listed_) continue;
                // The reference keeps the node alive through a handler that removes it. A
                // destroyed node mutes any claimer, but being off stage mutes only a scene
                // listener: a fixed listener's owner just has to exist.
                RefPtr<Node> node(l->node_.get());
                if (l->hasNode_ && (!node || (l->fixedPriority_ == 0 && !node->isRunning()))) continue;
                auto* single = static_cast<SingleTouchListener*>(l);
                // The conditional yields a copy, so this handler too may replace its own callback
                // while it runs.
                auto handler = phase == Phase::Moved   ? single->onTouchMoved
                               : phase == Phase::Ended ? single->onTouchEnded
                                                       : single->onTouchCancelled;
                if (handler) handler(touch);
                continue;
            }
            // Turns the weak claim into a strong reference for the length of the call, and gives
            // null if the layer was destroyed in the meantime.
            RefPtr<Layer> layer(claim.layer.get());
            if (!layer || !layer->isRunning()) continue;
            if (phase == Phase::Moved) {
                layer->onTouchMoved(touch);
            } else if (phase == Phase::Ended) {
                layer->onTouchEnded(touch);
            } else {
                layer->onTouchCancelled(touch);
            }
        }
    }

    // Pass 2: multi-touch receivers, with every touch nobody swallowed.
    std::vector<Touch*> open;
    // Built after pass 1, when `swallowed` is settled for touches that have just begun. If two
    // fingers go down together and a button swallows the first, `open` holds only the second.
    for (const auto& active : touches) {
        if (!active->swallowed) open.push_back(active->touch.get());
    }
    if (!open.empty()) {
        // Multi-touch receivers have no claims and are checked afresh in each phase. One that is
        // hidden or disabled halfway through a gesture misses the rest, its end included, and one
        // switched on halfway gets moves without a began.
        for (const Receiver& r : order) {
            if (!r.multiTouch || (r.listener && !r.listener->listed_)) continue;
            if (!receiverTakesInput(r.listener, r.layer)) continue;
            if (r.layer) {
                switch (phase) {
                    case Phase::Began:
                        r.layer->onTouchesBegan(open);
                        break;
                    case Phase::Moved:
                        r.layer->onTouchesMoved(open);
                        break;
                    case Phase::Ended:
                        r.layer->onTouchesEnded(open);
                        break;
                    case Phase::Cancelled:
                        r.layer->onTouchesCancelled(open);
                        break;
                }
                continue;
            }
            auto* multi = static_cast<MultiTouchListener*>(r.listener.get());
            MultiTouchListener::TouchesCallback handler;
            // The chosen callback is copied before the call, as in pass 1, so it may be replaced
            // from within.
            switch (phase) {
                case Phase::Began:
                    handler = multi->onTouchesBegan;
                    break;
                case Phase::Moved:
                    handler = multi->onTouchesMoved;
                    break;
                case Phase::Ended:
                    handler = multi->onTouchesEnded;
                    break;
                case Phase::Cancelled:
                    handler = multi->onTouchesCancelled;
                    break;
            }
            if (handler) handler(open);
        }
    }
    // `order` lets go of its nodes and listeners only when the function returns, after the
    // outermost call has applied the queued changes.
    endDispatch();
}

// ---- Wheel and keys -----------------------------------------------------------------

void InputDispatcher::wheel(Vec2 cursor, float scrollY, float scrollX, PointSpace space) {
    ENG_ASSERT_MAIN_THREAD();
    WheelEvent event;
    if (!toDesignAndView(cursor, space, event.cursor, event.cursorInView, "wheel")) return;
    // A bad amount on either axis drops the whole event; the other axis is not delivered alone.
    if (!std::isfinite(scrollX) || !std::isfinite(scrollY)) {
        Log::warn(kTag, "wheel: the scroll amount is not a finite number; ignored");
        return;
    }
    event.scrollX = scrollX;
    event.scrollY = scrollY;
    dispatchWheel(event);
}

// A broadcast: handlers return nothing and cannot stop it, so each eligible wheel listener is
// called in turn. The cursor is plain data with no hit test behind it, so a listener that cares
// where the wheel turned must compare event.cursor itself.
void InputDispatcher::dispatchWheel(const WheelEvent& event) {
    beginDispatch();
    for (const Receiver& r : receiversInOrder(false, InputListener::Kind::Wheel)) {
        // r.listener can be used without a null check because receiversInOrder adds layers for
        // touches only.
        if (!r.listener->listed_ || !receiverTakesInput(r.listener, r.layer)) continue;
        auto handler = static_cast<WheelListener*>(r.listener.get())->onScroll;
        if (handler) handler(event);
    }
    endDispatch();
}

void InputDispatcher::keyPress(KeyCode key) {
    ENG_ASSERT_MAIN_THREAD();
    dispatchKey(key, true);
}

void InputDispatcher::keyRelease(KeyCode key) {
    ENG_ASSERT_MAIN_THREAD();
    dispatchKey(key, false);
}

// Keeps no record of which keys are down, so repeated presses, or a release without a press, are
// delivered as they come. Press and release are independent events: a listener whose node is
// hidden between the two does not hear the release.
void InputDispatcher::dispatchKey(KeyCode key, bool pressed) {
    beginDispatch();
    for (const Receiver& r : receiversInOrder(false, InputListener::Kind::Key)) {
        if (!r.listener->listed_ || !receiverTakesInput(r.listener, r.layer)) continue;
        auto* keys = static_cast<KeyListener*>(r.listener.get());
        auto handler = pressed ? keys->onKeyPressed : keys->onKeyReleased;
        if (handler) handler(key);
    }
    endDispatch();
}

}  // namespace eng
