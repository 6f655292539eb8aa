#pragma once
// A full-screen node that may take touches. The layer only stores its touch
// switches and offers the handlers; the touch dispatcher reads the switches
// and calls the handlers.

#include <vector>

#include "engine/Node.h"

namespace eng {

class Touch;

class Layer : public Node {
public:
    enum class TouchMode {
        AllAtOnce,  // multi-touch: every handler gets the list of touches
        OneByOne,   // single-touch: began answers whether the layer claims it
    };

    static Layer* create();
    // Content size = the visible size of the view, anchor (0, 0).
    bool init() override;

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode) { touchMode_ = mode; }
    TouchMode touchMode() const { return touchMode_; }
    // Single-touch only: a claimed touch reaches no later listener.
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    bool swallowsTouches() const { return swallowsTouches_; }

    // Single-touch handlers. A plain layer claims nothing.
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}

    // Multi-touch handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) {}

private:
    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    bool swallowsTouches_ = false;
};

}  // namespace eng
