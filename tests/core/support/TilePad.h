#pragma once
// The map as a scene shows it: a full-screen, touch-enabled layer, moved and
// scaled so the whole grid is on screen, that turns single-finger touches
// into tiles (the point on the layer, back through the iso transform; rounded
// when a touch begins, floored when it moves or ends) and hands them to the
// world as the village map does. Tests drive it with real touches through
// the engine's input injection.

#include <cmath>
#include <vector>

#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace tilepad {

class TilePad : public eng::Layer {
public:
    static constexpr float kScale = 0.25f;
    static constexpr float kTapSlop = 10;

    static TilePad* create() { return eng::makeObject<TilePad>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        setPosition(512, 40);
        setScale(kScale);
        setTouchEnabled(true);
        return true;
    }

    eng::Vec2 gridPointAt(eng::Vec2 screen) const {
        return SceneHelper::isoToTwoD((screen - position()) / scale() / SceneHelper::kTileEdge);
    }
    eng::Vec2 screenPointOf(eng::Vec2 gridPoint) const {
        return position() + SceneHelper::twoDToIso(gridPoint * SceneHelper::kTileEdge) * scale();
    }
    // A point well inside a tile, so rounding and flooring agree on it.
    eng::Vec2 screenInsideTile(float x, float y) const {
        return screenPointOf(eng::Vec2(x + 0.3f, y + 0.3f));
    }
    static eng::Vec2 rounded(eng::Vec2 p) { return {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)}; }
    static eng::Vec2 floored(eng::Vec2 p) { return {std::floor(p.x), std::floor(p.y)}; }

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override {
        if (touches.size() == 1 && world)
            world->notifyTouchBegin(rounded(gridPointAt(touches[0]->location())), touches);
    }
    // Once the world takes a move, the rest of the gesture is a drag; a move
    // nobody takes would pan the map, which the pad only counts.
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override {
        if (touches.size() != 1 || !world) return;
        const eng::Vec2 previous = floored(gridPointAt(touches[0]->previousLocation()));
        const eng::Vec2 current = floored(gridPointAt(touches[0]->location()));
        const bool taken = world->notifyTouchMove(previous, current, touches);
        if (touchMoving || taken) {
            touchMoving = true;
            return;
        }
        ++pans;
    }
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override {
        if (touches.size() == 1 && world) {
            const eng::Touch* touch = touches[0];
            const eng::Vec2 tile = floored(gridPointAt(touch->location()));
            const eng::Vec2 travel = touch->location() - touch->startLocation();
            if (touchMoving)
                world->notifyTouchMoveFinished(tile, touches, false);
            else if (std::fabs(travel.x) < kTapSlop && std::fabs(travel.y) < kTapSlop)
                world->notifyTouchEnd(tile, touches, false);
        }
        touchMoving = false;
    }

    SceneManager* world = nullptr;
    bool touchMoving = false;
    int pans = 0;
};

}  // namespace tilepad
