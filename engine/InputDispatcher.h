#pragma once
// Routes touches, wheel scrolls and keys to listeners, and is the one door
// through which input enters the engine: the platform layer, the headless
// runner and tests all call the same synchronous methods below, so a test
// drives exactly the code a finger would.
//
// Order of one event (replays and tests depend on it):
//   1. fixed priorities below 0, lowest first;
//   2. the running scene, front-most first: the reverse of draw order. On
//      each node, a touch-enabled layer's own handlers come before the
//      listeners attached to that node;
//   3. fixed priorities above 0, lowest first.
// Equal priorities keep registration order.
//
// Touches take two passes over that order: first every single-touch
// receiver is offered each new touch (a swallowing claim ends the offer of
// that touch), then the multi-touch receivers get the list of the event's
// touches that nobody swallowed. A swallowed touch therefore never reaches a
// multi-touch receiver, whatever its priority: a window's mask must stop the
// map from panning even though the map is a multi-touch layer.
//
// Skipped at their turn: disabled listeners; listeners whose node is hidden
// (or has a hidden ancestor), explicitly paused, off stage or destroyed;
// layers whose touch switch is off. Fixed-priority listeners have no node to
// check; an owner given to one only ends its life with the owner's.
//
// Claims: once claimed, a touch's moves, end and cancel go to its claimers
// even if the claimer's node has been hidden or paused, or its touch switched
// off, since: a pressed button always hears its release, so it never stays
// stuck in its pressed look. A claim ends with the touch, or when the
// listener is removed, or its node is destroyed or leaves the stage.
//
// Changes during a dispatch: listeners added or removed while an event is
// being dispatched (also a listener removing itself in its own handler) take
// part as before until the event is over; the change applies from the next
// event. Node state (visibility, pause, stage, touch switch) is read at each
// receiver's turn, so a handler that closes a window keeps it from taking the
// rest of the event.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/InputListener.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Touch;

// How the points given to the injection methods are measured.
enum class PointSpace {
    Design,  // design units, origin bottom-left
    View,    // view pixels of the director's frame, origin top-left
};

struct TouchPoint {
    int id = 0;
    Vec2 point;
};

class InputDispatcher {
public:
    static InputDispatcher& instance();

    // Drops every listener, every touch that is down and every pending change.
    void reset();

    // ---- Registration (main thread) ------------------------------------------
    // The dispatcher holds a reference on each registered listener. A listener
    // is registered at most once; a second add is refused with a log line.
    bool addSceneGraphListener(InputListener* listener, Node* node);
    // Priority must not be 0 (that is the scene's own place). With an owner,
    // the listener is dropped once the owner is destroyed.
    bool addFixedListener(InputListener* listener, int priority, Node* owner = nullptr);
    void removeListener(InputListener* listener);
    // Every listener attached to the node, or owned by it. A layer's own touch
    // handlers are not listeners: its touch switch controls them.
    void removeListenersForNode(Node* node);
    // Registered listeners, counting changes still waiting on a dispatch;
    // listeners of destroyed nodes do not count.
    std::size_t listenerCount() const;
    bool isDispatching() const { return depth_ > 0; }

    // ---- Touch injection (main thread) -----------------------------------------
    // A down for an id that is already down, or a move, up or cancel for one
    // that is not, is logged and ignored; so is a point that is not finite.
    void touchDown(int id, Vec2 point, PointSpace space = PointSpace::Design);
    void touchMove(int id, Vec2 point, PointSpace space = PointSpace::Design);
    void touchUp(int id, Vec2 point, PointSpace space = PointSpace::Design);
    // Cancels at the touch's last point.
    void touchCancel(int id);
    // Several fingers in one event (a pinch moves both in the same event).
    void touchesDown(const std::vector<TouchPoint>& touches, PointSpace space = PointSpace::Design);
    void touchesMove(const std::vector<TouchPoint>& touches, PointSpace space = PointSpace::Design);
    void touchesUp(const std::vector<TouchPoint>& touches, PointSpace space = PointSpace::Design);
    void touchesCancel(const std::vector<int>& ids);
    // Cancels every touch that is down, in one event (the app went to the
    // background, the scene changed under the fingers).
    void cancelAllTouches();

    // Down and up at one point.
    void tap(int id, Vec2 point, PointSpace space = PointSpace::Design);
    // Down at `from`, `moveCount` evenly spaced moves ending at `to`, then up
    // at `to`. `afterEachMove` (may be empty) runs after every move, so a
    // caller can step frames while the finger travels.
    void drag(int id, Vec2 from, Vec2 to, int moveCount, PointSpace space = PointSpace::Design,
              const std::function<void()>& afterEachMove = {});

    // The touches that are down, in the order they went down.
    std::vector<Touch*> activeTouches() const;
    Touch* activeTouch(int id) const;

    // ---- Wheel and keys (main thread) ------------------------------------------
    void wheel(Vec2 cursor, float scrollY, float scrollX = 0, PointSpace space = PointSpace::Design);
    void keyPress(KeyCode key);
    void keyRelease(KeyCode key);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct ActiveTouch;
    struct Receiver;
    using TouchList = std::vector<std::shared_ptr<ActiveTouch>>;

    InputDispatcher() = default;

    bool requestAdd(InputListener* listener, int priority, Node* node);
    void applyPendingChanges();
    void dropListenersOfDestroyedNodes();
    std::vector<Receiver> receiversInOrder(bool touches, InputListener::Kind kind) const;
    std::vector<InputListener*> requestedListeners() const;
    bool toDesignAndView(Vec2 point, PointSpace space, Vec2& design, Vec2& view, const char* what) const;
    // The touch with this id that is down, or the end of the list after the
    // log line "<what>: touch <id> is not down; ignored".
    TouchList::iterator findDownTouch(int id, const char* what);
    void dispatchTouches(Phase phase, std::vector<std::shared_ptr<ActiveTouch>> touches);
    void dispatchWheel(const WheelEvent& event);
    void dispatchKey(KeyCode key, bool pressed);
    void beginDispatch();
    void endDispatch();

    // In registration order; only changed while no event is being dispatched.
    std::vector<RefPtr<InputListener>> listeners_;
    struct PendingChange {
        RefPtr<InputListener> listener;
        bool add;
    };
    std::vector<PendingChange> pending_;
    TouchList touches_;
    int depth_ = 0;
};

}  // namespace eng
