/*
 * Turns a percentage, a midpoint and a kind into geometry over the content size. Nothing is
 * cached: each query works from the current fields, so the setters may be called in any order. For
 * a bar, the outline and the point test both start from visibleRect; for a radial timer they
 * compare clockAngle with sweptDegrees. visibleFraction then measures whichever outline results.
 * The setters clamp their values and turn NaN into 0, and the queries rely on that.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerPercent = 3.6f;

// NaN is caught first because std::clamp would hand it back unchanged.
float clampUnit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Clockwise from straight up, in [0, 360): the angle a clock hand at
// `centre` pointing at `p` has turned through.
float clockAngle(Vec2 centre, Vec2 p) {
    // Passing x before y puts zero straight up and makes angles grow clockwise: a point due right
    // gives 90, one due left gives -90 and so 270.
    float degrees = std::atan2(p.x - centre.x, p.y - centre.y) * 180.0f / kPi;
    if (degrees < 0) degrees += 360.0f;
    return degrees;
}

// Shoelace formula. The absolute value is needed because radial outlines run clockwise and bar
// outlines counter-clockwise. With no points the index j wraps, but the loop never runs.
float polygonArea(const std::vector<Vec2>& points) {
    float twiceArea = 0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        twiceArea += points[j].x * points[i].y - points[i].x * points[j].y;
    return std::fabs(twiceArea) / 2;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return makeObject<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    if (sprite == nullptr) {
        Log::error("progress", "a progress timer needs a sprite");
        return false;
    }
    if (!Node::init()) return false;
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    ENG_ASSERT_MAIN_THREAD();
    sprite_ = sprite;
    // Without a sprite the size is zero, so the outline is empty and the visible fraction 0.
    setContentSize(sprite ? sprite->contentSize() : Size());
}

void ProgressTimer::setPercentage(float percent) {
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {clampUnit(midpoint.x), clampUnit(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    changeRate_ = {clampUnit(rate.x), clampUnit(rate.y)};
}

Rect ProgressTimer::visibleRect() const {
    const Size size = contentSize();
    const Vec2 centre{midpoint_.x * size.width, midpoint_.y * size.height};
    if (kind_ == Kind::Radial) return percent_ > 0 ? Rect(Vec2(), size) : Rect(centre, Size());

    // Per axis, the shown share runs from (1 - rate) at 0 % to 1 at 100 %,
    // and the hidden remainder is split on either side in the ratio of the
    // midpoint: midpoint 0 keeps the near edge fixed, 1 the far one.
    const float p = percent_ / 100.0f;
    // With midpoint 0.5, rate 1, width 200 and 25 %, shownX is 0.25, x is 0.5 * 0.75 * 200 = 75
    // and the width is 50.
    const float shownX = 1 - changeRate_.x + changeRate_.x * p;
    const float shownY = 1 - changeRate_.y + changeRate_.y * p;
    const float x = midpoint_.x * (1 - shownX) * size.width;
    const float y = midpoint_.y * (1 - shownY) * size.height;
    return Rect(x, y, shownX * size.width, shownY * size.height);
}

float ProgressTimer::sweptDegrees() const {
    return kind_ == Kind::Radial ? percent_ * kDegreesPerPercent : 0.0f;
}

std::vector<Vec2> ProgressTimer::visibleOutline() const {
    const Size size = contentSize();
    if (kind_ == Kind::Bar) {
        const Rect r = visibleRect();
        // An axis with rate 1 has no extent at 0 %; with both rates below 1 a rectangle remains
        // even then.
        if (r.size.width <= 0 || r.size.height <= 0) return {};
        return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    }
    if (percent_ <= 0 || size.width <= 0 || size.height <= 0) return {};

    const Vec2 centre{midpoint_.x * size.width, midpoint_.y * size.height};
    const float sweep = sweptDegrees();
    const Vec2 top{centre.x, size.height};
    std::vector<Vec2> outline{centre, top};

    // Corners in the order the hand passes them; a corner straight above the
    // centre is the start point itself.
    struct Corner {
        Vec2 point;
        float angle;
    };
    std::vector<Corner> corners;
    for (Vec2 corner :
         {Vec2(size.width, size.height), Vec2(size.width, 0), Vec2(0, 0), Vec2(0, size.height)}) {
        if (corner == top) continue;
        corners.push_back({corner, clockAngle(centre, corner)});
    }
    std::stable_sort(corners.begin(), corners.end(),
                     [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    for (const Corner& corner : corners)
        if (corner.angle < sweep) outline.push_back(corner.point);

    // At 100 % the sweep ends where it began, so the start point closes the outline.
    if (sweep >= 360.0f) {
        outline.push_back(top);
        return outline;
    }
    // Where the hand meets the picture's edge.
    const float radians = sweep * kPi / 180.0f;
    const Vec2 direction{std::sin(radians), std::cos(radians)};
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // Distance along the hand until one axis leaves the picture. A nearly zero component never
    // gets there, and infinity lets the other axis win the minimum.
    auto reach = [](float from, float step, float extent) {
        if (step > 1e-6f) return (extent - from) / step;
        if (step < -1e-6f) return -from / step;
        return kNever;
    };
    // In a centred 100 x 100 picture at 25 %, the hand points right and t is 50, ending at (100,
    // 50). With (50, 50), (50, 100) and (100, 100) that encloses 2500, a quarter of the area.
    const float t =
        std::min(reach(centre.x, direction.x, size.width), reach(centre.y, direction.y, size.height));
    outline.push_back(centre + direction * t);
    return outline;
}

bool ProgressTimer::showsPoint(Vec2 localPoint) const {
    const Size size = contentSize();
    if (!Rect(Vec2(), size).contains(localPoint)) return false;
    if (kind_ == Kind::Bar) {
        const Rect r = visibleRect();
        return r.size.width > 0 && r.size.height > 0 && r.contains(localPoint);
    }
    if (percent_ <= 0) return false;
    if (percent_ >= 100) return true;
    const Vec2 centre{midpoint_.x * size.width, midpoint_.y * size.height};
    // The comparison is strict, so a point straight above the centre, at angle 0, shows as soon as
    // the percentage exceeds 0.
    return clockAngle(centre, localPoint) < sweptDegrees();
}

float ProgressTimer::visibleFraction() const {
    const Size size = contentSize();
    const float whole = size.width * size.height;
    if (whole <= 0) return 0;
    const std::vector<Vec2> outline = visibleOutline();
    if (outline.size() < 3) return 0;
    // The cap absorbs float rounding in the area sum.
    return std::min(polygonArea(outline) / whole, 1.0f);
}

}  // namespace eng
