#include "core/PanZoomLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Touch.h"

// The eased scale of setSmoothScale. A plain scale action would go through
// the clamped setter, and once the fingers are up that setter cuts an
// over-scale back to the limit on the first step: the snap back would jump
// instead of easing. The target is clamped once, when the move is made; the
// steps between the start and a clamped target are inside the limits or on
// the way back to them, so they are applied as they come.
class PanZoomSmoothScale : public eng::IntervalAction {
public:
    static PanZoomSmoothScale* create(double durationSeconds, float to) {
        auto* action = new PanZoomSmoothScale();
        action->initInterval(durationSeconds);
        action->to_ = to;
        action->autorelease();
        return action;
    }
    PanZoomSmoothScale* clone() const override { return create(durationSeconds(), to_); }
    void start(eng::Node* target) override {
        IntervalAction::start(target);
        from_ = target->scale();
    }
    void update(float t) override {
        if (auto* layer = dynamic_cast<PanZoomLayer*>(target()))
            layer->applySmoothScaleStep(from_ + (to_ - from_) * t);
    }

private:
    float to_ = 1;
    float from_ = 1;
};

namespace {

constexpr const char* kLogTag = "panzoom";

eng::Vec2 midpoint(eng::Vec2 a, eng::Vec2 b) {
    return (a + b) / 2;
}

}  // namespace

PanZoomLayer* PanZoomLayer::create() {
    return eng::makeObject<PanZoomLayer>();
}

bool PanZoomLayer::init() {
    if (!Layer::init()) return false;
    setAnchor(eng::Vec2(0, 0));
    touches.clear();
    return true;
}

void PanZoomLayer::SetProductFactor(float factor) {
    // The wheel divides by it; zero or a non-number would send the scale to
    // infinity on the first scroll.
    if (!std::isfinite(factor) || factor == 0) {
        eng::Log::warn(kLogTag, "ignored a wheel factor of zero or not a number");
        return;
    }
    productFactor = factor;
}

void PanZoomLayer::SetPanBoundsRect(eng::Rect bounds) {
    panBoundsRect = bounds;
    const eng::Size visible = eng::Director::instance().visibleSize();
    if (visible.width <= 0 || visible.height <= 0) return;
    minScale = std::max(bounds.size.width / visible.width, bounds.size.height / visible.height);
}

bool PanZoomLayer::hasBounds() const {
    return !(panBoundsRect.origin.x == 0 && panBoundsRect.origin.y == 0 && panBoundsRect.size.width == 0 &&
             panBoundsRect.size.height == 0);
}

eng::Vec2 PanZoomLayer::clampedPosition(eng::Vec2 p, float s) const {
    if (!hasBounds()) return p;
    const eng::Size design = eng::Director::instance().designSize();
    // The left (bottom) edge is pulled in first and the right (top) edge
    // second, so when the scaled bounds are narrower than the screen the
    // right (top) edge is the one that holds.
    if (panBoundsRect.minX() * s > -p.x) p.x = -(panBoundsRect.minX() * s);
    if (panBoundsRect.maxX() * s - design.width < -p.x) p.x = -(panBoundsRect.maxX() * s - design.width);
    if (panBoundsRect.minY() * s > -p.y) p.y = -(panBoundsRect.minY() * s);
    if (panBoundsRect.maxY() * s - design.height < -p.y) p.y = -(panBoundsRect.maxY() * s - design.height);
    return p;
}

float PanZoomLayer::clampedScale(float s) const {
    const float upper = touching ? maxScale * overScaleFactor : maxScale;
    return std::min(std::max(s, minScale), upper);
}

void PanZoomLayer::setPosition(eng::Vec2 position) {
    Layer::setPosition(clampedPosition(position, scale()));
}

void PanZoomLayer::setScale(float scale) {
    if (!std::isfinite(scale)) {
        eng::Log::warn(kLogTag, "ignored a scale that is not a number");
        return;
    }
    Layer::setScale(clampedScale(scale));
    setPosition(position());
}

void PanZoomLayer::applySmoothScaleStep(float scale) {
    Layer::setScale(scale);
    setPosition(position());
}

void PanZoomLayer::setSmoothPosition(eng::Vec2 target, float scale) {
    target = clampedPosition(target, scale);
    stopActionByTag(kSmoothPositionTag);
    runAction(eng::EaseIn::create(eng::MoveTo::create(kSmoothSeconds, target), kSmoothEaseRate),
              kSmoothPositionTag);
}

void PanZoomLayer::setSmoothScale(float scale) {
    stopActionByTag(kSmoothScaleTag);
    runAction(
        eng::EaseIn::create(PanZoomSmoothScale::create(kSmoothSeconds, clampedScale(scale)), kSmoothEaseRate),
        kSmoothScaleTag);
}

// ---- Touches -------------------------------------------------------------

void PanZoomLayer::onTouchesBegan(const std::vector<eng::Touch*>& began) {
    touching = true;
    for (eng::Touch* touch : began) {
        auto known = std::find_if(touches.begin(), touches.end(),
                                  [touch](const eng::RefPtr<eng::Touch>& t) { return t.get() == touch; });
        if (known == touches.end()) touches.emplace_back(touch);
    }
}

void PanZoomLayer::onTouchesMoved(const std::vector<eng::Touch*>&) {
    touching = true;
    if (touches.empty()) return;
    if (touches.size() == 1) {
        SingleTouchMove(touches[0].get());
        return;
    }
    const eng::Touch* first = touches[0].get();
    const eng::Touch* second = touches[1].get();
    const eng::Vec2 c1 = first->location(), c2 = second->location();
    const eng::Vec2 p1 = first->previousLocation(), p2 = second->previousLocation();
    // Fingers that are (and were) almost on one spot are one finger to the
    // player: pan, since a zoom from such a short span would jump.
    const auto threshold = static_cast<float>(pinchThreshold);
    if (c1.distance(c2) >= threshold || p1.distance(p2) >= threshold) {
        MultiTouchMove(c1, c2, p1, p2);
    } else {
        SingleTouchMove(touches[0].get());
    }
}

void PanZoomLayer::SingleTouchMove(eng::Touch* touch) {
    const eng::Vec2 d = touch->location() - touch->previousLocation();
    setPosition(position() + d);
    // The throw uses the move before the last one: the very last move of a
    // lifting finger is often a twitch.
    flingDelta = lastDelta;
    lastDelta = d;
}

void PanZoomLayer::MultiTouchMove(eng::Vec2 c1, eng::Vec2 c2, eng::Vec2 p1, eng::Vec2 p2) {
    const eng::Vec2 m = midpoint(c1, c2);
    const eng::Vec2 pm = midpoint(p1, p2);
    const float previousSpan = p1.distance(p2);
    // Fingers that were on one spot give no ratio to zoom by; they only pan.
    if (previousSpan > 0) {
        // Zoom about the fingers' midpoint: the map point under it is taken
        // before the zoom, so that point is still under it afterwards.
        const eng::Vec2 a = worldToAnchorLocal(m);
        const float old = scale();
        setScale(old * c1.distance(c2) / previousSpan);
        if (scale() != old) setPosition(position() - a * (scale() - old));
    }
    if (m != pm) setPosition(position() + (m - pm));
}

void PanZoomLayer::snapScaleBack(eng::Vec2 about) {
    const float old = scale();
    if (old >= minScale && old <= maxScale) return;
    const float target = old > maxScale ? maxScale : minScale;
    const eng::Vec2 a = worldToAnchorLocal(about);
    setSmoothScale(target);
    setSmoothPosition(position() - a * (target - old), target);
}

void PanZoomLayer::onTouchesEnded(const std::vector<eng::Touch*>&) {
    touching = false;
    if (touches.size() == 1) {
        setSmoothPosition(position() + flingDelta * static_cast<float>(flingFactor), scale());
        flingDelta = eng::Vec2();
    } else if (touches.size() >= 2) {
        snapScaleBack(midpoint(touches[0]->location(), touches[1]->location()));
    }
    // Any finger lifting ends the whole gesture; the next one starts afresh.
    touches.clear();
}

void PanZoomLayer::onTouchesCancelled(const std::vector<eng::Touch*>&) {
    touching = false;
    if (touches.size() >= 2) snapScaleBack(midpoint(touches[0]->location(), touches[1]->location()));
    flingDelta = eng::Vec2();
    touches.clear();
}

// ---- Wheel and keys --------------------------------------------------------

void PanZoomLayer::mouseScroll(const eng::WheelEvent& event) {
    const float old = scale();
    const float s = std::min(std::max(old - event.scrollY / productFactor, minScale), maxScale);
    if (!std::isfinite(s) || s == old) return;
    // Zoom about the cursor: the map point under it, taken before the zoom.
    const eng::Vec2 a = worldToAnchorLocal(event.cursor);
    setScale(s);
    setPosition(position() - a * (scale() - old));
}

void PanZoomLayer::setMouseEnabled(bool on) {
    eng::InputDispatcher& input = eng::InputDispatcher::instance();
    if (!on) {
        if (mouseListener) input.removeListener(mouseListener.get());
        mouseListener.reset();
        return;
    }
    if (mouseListener) return;
    mouseListener = eng::RefPtr<eng::WheelListener>(eng::WheelListener::create());
    eng::WeakRef<PanZoomLayer> self(this);
    mouseListener->onScroll = [self](const eng::WheelEvent& event) {
        if (PanZoomLayer* layer = self.get()) layer->mouseScroll(event);
    };
    input.addFixedListener(mouseListener.get(), kMousePriority, this);
}

void PanZoomLayer::setKeyboardEnabled(bool on) {
    keyboardWanted = on;
    if (!on) {
        if (keyListener) eng::InputDispatcher::instance().removeListener(keyListener.get());
        keyListener.reset();
        return;
    }
    // A fixed-priority listener is not skipped for a layer off stage, so it
    // is only registered while the layer is running.
    if (isRunning()) registerKeyboard();
}

void PanZoomLayer::registerKeyboard() {
    if (keyListener) return;
    keyListener = eng::RefPtr<eng::KeyListener>(eng::KeyListener::create());
    eng::WeakRef<PanZoomLayer> self(this);
    keyListener->onKeyReleased = [self](eng::KeyCode key) {
        if (PanZoomLayer* layer = self.get()) layer->onKeyReleased(key);
    };
    eng::InputDispatcher::instance().addFixedListener(keyListener.get(), kKeyboardPriority, this);
}

void PanZoomLayer::onKeyReleased(eng::KeyCode key) {
    if (key == eng::KeyCode::Back) onBackKeyClicked();
}

// ---- Stage -----------------------------------------------------------------

void PanZoomLayer::onEnter() {
    scheduleUpdate();
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    setMouseEnabled(true);
    if (keyboardWanted) registerKeyboard();
}

void PanZoomLayer::onExit() {
    unscheduleAll();
    setTouchEnabled(false);
    eng::InputDispatcher::instance().removeListenersForNode(this);
    mouseListener.reset();
    keyListener.reset();
    touches.clear();
    touching = false;
}
