#pragma once
// Receivers of touches, wheel scrolls and keys. A listener is registered with
// the input dispatcher either on a node (it then takes its turn by the node's
// place in the drawn scene, front-most first, and is skipped while the node is
// hidden, paused or off stage) or at a fixed priority (before the scene for
// priorities below 0, after it above 0).
//
// Callbacks are plain members; an unset callback does nothing, and an unset
// single-touch began claims nothing.

#include <functional>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Touch;

// Key codes as the platform layer reports them. Only the back key has a
// meaning in the game; other keys arrive with their platform number.
enum class KeyCode : int {
    None = 0,
    // The device's back key, and escape on a desktop keyboard.
    Back = 6,
    Escape = Back,
};

struct WheelEvent {
    // Positive scrollY is the wheel turned towards the user (zooms out).
    float scrollX = 0;
    float scrollY = 0;
    Vec2 cursor;        // design units
    Vec2 cursorInView;  // view pixels
};

class InputListener : public Ref {
public:
    enum class Kind { SingleTouch, MultiTouch, Wheel, Key };

    Kind kind() const { return kind_; }

    // A disabled listener keeps its place but is passed over.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // True from the add call until the remove call, also while either is
    // still waiting for the current dispatch to end.
    bool isRegistered() const { return registered_; }
    // The node it is attached to (or, for a fixed priority, its owner); none
    // when it has neither or the node has been destroyed.
    Node* node() const { return node_.get(); }
    // 0 for a listener attached to a node.
    int fixedPriority() const { return fixedPriority_; }

protected:
    explicit InputListener(Kind kind) : kind_(kind) {}

private:
    friend class InputDispatcher;

    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    // In the dispatcher's list. Differs from registered_ only while a change
    // made during a dispatch waits for the dispatch to end.
    bool listed_ = false;
    int fixedPriority_ = 0;
    // Weak, so a destroyed node silently takes its listeners out of play;
    // hasNode_ tells "destroyed" apart from "never had one".
    WeakRef<Node> node_;
    bool hasNode_ = false;
};

// One touch at a time. Began answers whether the listener claims the touch;
// the moves, the end and a cancel of a claimed touch then go to its claimers
// only. A swallowing claim also hides the touch from every later listener
// and from every multi-touch listener.
class SingleTouchListener : public InputListener {
public:
    SingleTouchListener() : InputListener(Kind::SingleTouch) {}
    static SingleTouchListener* create();
    bool init() { return true; }

    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    bool swallowsTouches() const { return swallowsTouches_; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

private:
    bool swallowsTouches_ = false;
};

// Every touch of an event that nobody swallowed, as one list in the order the
// platform gave them: the pan and pinch of the map.
class MultiTouchListener : public InputListener {
public:
    using TouchesCallback = std::function<void(const std::vector<Touch*>&)>;

    MultiTouchListener() : InputListener(Kind::MultiTouch) {}
    static MultiTouchListener* create();
    bool init() { return true; }

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;
};

class WheelListener : public InputListener {
public:
    WheelListener() : InputListener(Kind::Wheel) {}
    static WheelListener* create();
    bool init() { return true; }

    std::function<void(const WheelEvent&)> onScroll;
};

class KeyListener : public InputListener {
public:
    KeyListener() : InputListener(Kind::Key) {}
    static KeyListener* create();
    bool init() { return true; }

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

}  // namespace eng
