#pragma once
// Static helpers every scene shares: the isometric transform between the
// tile grid and the world picture, and the screen size in design units.

#include "engine/Types.h"

class SceneHelper {
public:
    // One tile edge, in world units before projection.
    static constexpr float kTileEdge = 42;

    // Grid point (already multiplied by the tile edge) to world picture:
    //   X = (x - y) * cos 45, Y = (x + y) * cos 45 * cos 42.
    // The sum and difference are taken in single precision and the products
    // in double precision, then stored as floats; placement, touch and replays
    // all go through these two functions, so the rounding must not drift.
    static eng::Vec2 twoDToIso(eng::Vec2 gridPoint);
    // The exact inverse of twoDToIso: t = Y / cos 42, then x = (X + t) * cos 45
    // and y = (t - X) * cos 45, in double precision, stored as floats.
    static eng::Vec2 isoToTwoD(eng::Vec2 isoPoint);

    // The visible screen in design units, truncated to whole units. These are
    // the sizes before the first refresh; the start-up code refreshes them from
    // the view, together with the HUD anchor points it declares beside them.
    static inline int CAMERA_WIDTH = 1024;
    static inline int CAMERA_HEIGHT = 600;

    // ---- Start-up: HUD anchor points and their refresh --------------------
    // (declared and defined by the start-up code, in this section)
};
