#pragma once
// Shows part of a sprite by a percentage: the loading bar and HUD bars that
// fill from their left edge, a job's bar, and the dynamite's fuse ring that
// sweeps round like a clock hand. Nothing is drawn, so the timer answers
// what would be shown: the visible rectangle of a bar, the swept angle and
// outline of a radial timer, and whether a point of the picture shows.
//
// The timer takes the sprite's size as its own content size; the sprite is
// held, not added as a child, so the timer's children are only the game's.
// All geometry is in the timer's content space (origin bottom-left of the
// picture).

#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Kind {
        // A rectangle that grows from the midpoint along the axes whose
        // change rate is 1; an axis with rate 0 always shows in full.
        Bar,
        // A sector about the midpoint, swept clockwise from straight up.
        Radial,
    };

    // None (with a log line) for no sprite.
    static ProgressTimer* create(Sprite* sprite);
    // The base class's own init stays callable beside this one.
    using Node::init;
    bool init(Sprite* sprite);

    // The sprite shown; changing it takes the new sprite's size.
    void setSprite(Sprite* sprite);
    Sprite* sprite() const { return sprite_.get(); }

    // Bar by default.
    void setKind(Kind kind) { kind_ = kind; }
    Kind kind() const { return kind_; }

    // Clamped to [0, 100]; a value that is not a number reads as 0.
    void setPercentage(float percent);
    float percentage() const { return percent_; }

    // In content fractions, each clamped to [0, 1]. Bar: the point the bar
    // grows from, (0, 0) fills from the left (or bottom) edge. Radial: the
    // centre of the sweep. Default (0.5, 0.5).
    void setMidpoint(Vec2 midpoint);
    Vec2 midpoint() const { return midpoint_; }
    // Bar only: per axis, 1 to grow with the percentage, 0 to stay full;
    // values between mix the two. Clamped to [0, 1]. Default (1, 1).
    void setBarChangeRate(Vec2 rate);
    Vec2 barChangeRate() const { return changeRate_; }

    // Bar: the visible part of the picture (zero-sized at 0 %, the whole
    // picture at 100 %). Radial: the whole picture while anything shows,
    // else a zero-sized rectangle at the midpoint.
    Rect visibleRect() const;
    // Radial: degrees swept clockwise from straight up, percentage x 3.6.
    // Bar: 0.
    float sweptDegrees() const;
    // The visible region as a polygon in content space, counter-clockwise
    // for a bar rectangle; for a radial timer the midpoint, the point
    // straight above it on the picture's edge, the corners passed in the
    // sweep and the point where the sweep ends. Empty when nothing shows.
    std::vector<Vec2> visibleOutline() const;
    // Whether a content-space point of the picture shows. Points off the
    // picture never do.
    bool showsPoint(Vec2 localPoint) const;
    // The visible share of the picture's area, 0 to 1.
    float visibleFraction() const;

private:
    RefPtr<Sprite> sprite_;
    Kind kind_ = Kind::Bar;
    float percent_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
};

}  // namespace eng
