#pragma once
// The scrollable, zoomable world layer every scene derives from (the home
// village, the attack scene and its variants, the visit scene): the player
// drags it with one finger, pinches it with two and zooms it with a mouse
// wheel. The view stays inside a bounds rectangle; a pinch may go a little
// beyond the largest scale while the fingers are down and eases back when
// they lift; a one-finger release throws the map on.
//
// The layer takes every touch at once (multi-touch). Its moves and scale
// changes all go through the clamped setters below, also those of the smooth
// moves, which are engine actions stepped with the frame, so a throw lands
// on the same points for the same frame steps. Main thread only.

#include <vector>

#include "engine/InputListener.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Touch.h"
#include "engine/Types.h"

class PanZoomLayer : public eng::Layer {
public:
    // Tags of the smooth move and the smooth scale: a new one replaces the
    // running one of its kind, never the other kind.
    static constexpr int kSmoothPositionTag = 20;
    static constexpr int kSmoothScaleTag = 21;
    static constexpr double kSmoothSeconds = 0.7;
    static constexpr float kSmoothEaseRate = 0.5f;
    // Where the wheel and the back key sit among the fixed priorities; the
    // scenes' own keyboard listeners use the same place.
    static constexpr int kMousePriority = 1;
    static constexpr int kKeyboardPriority = -11;

    static PanZoomLayer* create();
    // Anchor (0, 0), an empty touch list and the defaults below.
    bool init() override;

    void SetMaxScale(float scale) { maxScale = scale; }
    float GetMaxScale() const { return maxScale; }
    void SetMinScale(float scale) { minScale = scale; }
    float GetMinScale() const { return minScale; }
    void SetProductFactor(float factor);
    float GetProductFactor() const { return productFactor; }
    // Stores the bounds and raises the smallest scale so that the bounds
    // cover the screen: max(width / visible width, height / visible height).
    // Callers that want another floor set it afterwards. All-zero bounds
    // switch the clamp off.
    void SetPanBoundsRect(eng::Rect bounds);
    eng::Rect GetPanBoundsRect() const { return panBoundsRect; }

    // Sets the position, then pulls it back so that only the (scaled) bounds
    // show; when the scaled bounds are narrower than the screen the right or
    // top edge wins.
    using eng::Node::setPosition;
    void setPosition(eng::Vec2 position) override;
    // Clamps to [minScale, maxScale] (to maxScale x overScaleFactor while
    // fingers are down) and re-clamps the position.
    using eng::Node::setScale;
    void setScale(float scale) override;

    // Eased moves over kSmoothSeconds. The target position is clamped for
    // the given scale, the target scale as setScale would.
    void setSmoothPosition(eng::Vec2 target, float scale);
    void setSmoothScale(float scale);

    void Holding() { holding = true; }
    void UnHolding() { holding = false; }
    bool IsHolding() const { return holding; }
    bool IsTouching() const { return touching; }
    // The touches of the running gesture, in the order they went down.
    std::size_t touchCount() const { return touches.size(); }
    eng::Vec2 GetLastDelta() const { return lastDelta; }
    eng::Vec2 GetFlingDelta() const { return flingDelta; }

    // On: the wheel listener (made once) at fixed priority kMousePriority.
    // Off: unregistered and dropped.
    void setMouseEnabled(bool on);
    bool isMouseEnabled() const { return mouseListener.get() != nullptr; }
    // On: a key listener at kKeyboardPriority passes key releases to
    // onKeyReleased while the layer is on stage. Scenes that register their
    // own keyboard listener leave this off.
    void setKeyboardEnabled(bool on);
    bool isKeyboardEnabled() const { return keyboardWanted; }

    // Multi-touch handlers: pan, pinch zoom, throw, snap back.
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    // A cancelled gesture (the app went to the background, a window took the
    // fingers) ends without a throw but still eases an over-scale back, so
    // no stale touch or raised scale limit survives it.
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches) override;

    // The key-release handler: the back key calls onBackKeyClicked.
    virtual void onKeyReleased(eng::KeyCode key);
    // Empty here; the scenes open their exit question.
    virtual void onBackKeyClicked() {}

    void mouseScroll(const eng::WheelEvent& event);

protected:
    // Entering: per-frame update, touches (all at once) and the mouse.
    // Leaving: every timer, the update and every listener of the layer go,
    // and the touch list is emptied.
    void onEnter() override;
    void onExit() override;

private:
    // The position that setPosition would leave for p at scale s.
    eng::Vec2 clampedPosition(eng::Vec2 p, float s) const;
    // The scale that setScale would take for s.
    float clampedScale(float s) const;
    bool hasBounds() const;
    void SingleTouchMove(eng::Touch* touch);
    void MultiTouchMove(eng::Vec2 c1, eng::Vec2 c2, eng::Vec2 p1, eng::Vec2 p2);
    // Eases a scale left outside [minScale, maxScale] back to the nearer
    // limit, zooming about the point.
    void snapScaleBack(eng::Vec2 about);
    void registerKeyboard();
    void applySmoothScaleStep(float scale);

    friend class PanZoomSmoothScale;

    eng::RefPtr<eng::WheelListener> mouseListener;
    eng::RefPtr<eng::KeyListener> keyListener;
    bool keyboardWanted = false;
    std::vector<eng::RefPtr<eng::Touch>> touches;
    eng::Vec2 lastDelta;
    eng::Vec2 flingDelta;
    eng::Rect panBoundsRect;
    float maxScale = 2.5f;
    float minScale = 1.0f;
    float productFactor = 55;
    bool holding = false;
    int flingFactor = 10;
    bool touching = false;
    int pinchThreshold = 10;
    float overScaleFactor = 1.1f;
};
