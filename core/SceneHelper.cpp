/*
 * Converts points between the tile grid and the isometric world picture with fixed cosines: grid
 * (42, 0) becomes about (29.70, 22.07), and isoToTwoD brings that back to (42, 0) within float
 * rounding.
 */
#include "core/SceneHelper.h"

namespace {
constexpr double kCos45 = 0.7071067811865476;
constexpr double kCos45Cos42 = 0.5254827454987588;
constexpr double kCos42 = 0.7431448254773941;
}  // namespace

eng::Vec2 SceneHelper::twoDToIso(eng::Vec2 gridPoint) {
    const float difference = gridPoint.x - gridPoint.y;
    const float sum = gridPoint.x + gridPoint.y;
    return {static_cast<float>(difference * kCos45), static_cast<float>(sum * kCos45Cos42)};
}

eng::Vec2 SceneHelper::isoToTwoD(eng::Vec2 isoPoint) {
    const double t = isoPoint.y / kCos42;
    const double x = isoPoint.x;
    return {static_cast<float>((x + t) * kCos45), static_cast<float>((t - x) * kCos45)};
}
