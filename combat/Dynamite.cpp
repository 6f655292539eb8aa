#include "combat/Dynamite.h"

Dynamite::Dynamite(SceneManager* scene, int id, int level, eng::Vec2 location)
    : IDefenseArea(scene, id, level, "dynamite", location) {
    // The fuse burns this long.
    interval = 3.0f;
    rotating = false;
    footprintTiles = 2;
    arcOffset = eng::Vec2(0, footprintTiles * 0.5f * 44);
    kindScale = 0.6f;
    kindAnchor = eng::Vec2(0.5f, -0.22f);
}

std::string Dynamite::pictureName() {
    if (level < 1) return "dynamite-0.png";
    // The charge blinks by a counter of picture updates; once lit, twice as
    // fast.
    const int firstFrameUntil = lit ? 10 : 20;
    const int cycle = 2 * firstFrameUntil;
    if (blinkCounter >= cycle) blinkCounter = 0;
    const int frame = blinkCounter < firstFrameUntil ? 1 : 2;
    ++blinkCounter;
    return "dynamite-" + std::to_string(level) + "-" + (lit ? "1" : "0") + "-" + std::to_string(frame) +
           ".png";
}
