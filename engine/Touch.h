#pragma once
// One finger on the screen, from the moment it goes down until it lifts or is
// cancelled. Every point is kept twice: in design units (origin bottom-left,
// what the game works in) and in view pixels (origin top-left, what the
// platform reports), so a handler never has to convert and never converts
// with a frame size that changed mid-gesture.

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Touch : public Ref {
public:
    // The constructor is public only so makeObject can reach it.
    Touch() = default;
    // Start, previous and current all begin at the given point.
    static Touch* create(int id, Vec2 designPoint, Vec2 viewPoint);
    bool init(int id, Vec2 designPoint, Vec2 viewPoint);

    // The current point becomes the previous one. The input dispatcher calls
    // this; tests of game code that fake gestures may call it too.
    void moveTo(Vec2 designPoint, Vec2 viewPoint);

    // The platform's pointer id: unique among the touches that are down, and
    // free to be reused once this one has ended.
    int id() const { return id_; }

    // Design units.
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previousLocation_; }
    Vec2 startLocation() const { return startLocation_; }
    // Movement of the last move, in design units.
    Vec2 delta() const { return location_ - previousLocation_; }

    // View pixels.
    Vec2 locationInView() const { return locationInView_; }
    Vec2 previousLocationInView() const { return previousLocationInView_; }
    Vec2 startLocationInView() const { return startLocationInView_; }

private:
    int id_ = 0;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 locationInView_, previousLocationInView_, startLocationInView_;
};

}  // namespace eng
