// The start-up part of SceneHelper: the screen size and the HUD anchor points.

#include "core/SceneHelper.h"

#include "engine/Director.h"
#include "engine/Node.h"

void SceneHelper::refreshLocations() {
    eng::Size visible = eng::Director::instance().visibleSize();
    const int width = static_cast<int>(visible.width);
    const int height = static_cast<int>(visible.height);
    CAMERA_WIDTH = width;
    CAMERA_HEIGHT = height;
    // Whole units from the truncated size, so a counter never sits on a
    // half unit whatever the screen's aspect ratio.
    FundLocation = eng::Vec2(static_cast<float>(width - 160), static_cast<float>(height - 50));
    OilLocation = eng::Vec2(static_cast<float>(width - 160), static_cast<float>(height - 100));
    GemLocation = eng::Vec2(static_cast<float>(width - 160), static_cast<float>(height - 150));
    LevelLocation = eng::Vec2(250, static_cast<float>(height - 50));
    RespectLocation = eng::Vec2(450, static_cast<float>(height - 50));
}

eng::Vec2 SceneHelper::absoluteLocationToScreenLocation(const eng::Node* layer, eng::Vec2 point) {
    if (!layer) return point;
    return layer->position() + point * layer->scale();
}
