#pragma once
// Static helpers every scene shares: the isometric transform between the
// tile grid and the world picture, and the screen size in design units.

#include <string>
#include <vector>

#include "engine/Types.h"

// Start-up section below: the layer type its screen mapping takes.
namespace eng {
class Node;
}

class SceneHelper {
public:
    // The loading screen's tips: the packaged "json/tips.j", plus any the
    // home record brings.
    static inline std::vector<std::string> msgTips;
    // Shows the on-screen log window when set; nothing sets it in play.
    static inline bool DEBUGMODE = false;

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
    // Where the HUD counters sit and where collect animations fly to, in
    // screen units: the money, oil and gem counters stack down the right
    // edge, the level and respect counters sit along the top.
    static inline eng::Vec2 FundLocation{1024 - 160, 600 - 50};
    static inline eng::Vec2 OilLocation{1024 - 160, 600 - 100};
    static inline eng::Vec2 GemLocation{1024 - 160, 600 - 150};
    static inline eng::Vec2 LevelLocation{250, 600 - 50};
    static inline eng::Vec2 RespectLocation{450, 600 - 50};
    // Reads the view's visible size into CAMERA_WIDTH and CAMERA_HEIGHT and
    // places the five HUD points from them. Start-up runs it once the design
    // resolution is set.
    static void refreshLocations();
    // Where a point of a panned and zoomed layer shows on the screen: the
    // layer's position plus the point times its (uniform) scale.
    static eng::Vec2 absoluteLocationToScreenLocation(const eng::Node* layer, eng::Vec2 point);
    // ---- End of start-up section --------------------------------------------
};
