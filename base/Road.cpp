#include "base/Road.h"

Road::Road(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "road", location) {}

void Road::SetFreeze() {}

void Road::UpdateProgress() {}

const char* Road::frameForNeighbours(int sum) {
    // The digits name the joined sides: 1 the x - 1 side, 2 the y - 1 side,
    // 3 the x + 2 side, 4 the y + 2 side. A lone road and a straight road
    // along x share "road-13.png"; a sum above 15 (roads that overlap) keeps it.
    static const char* const frames[16] = {"road-13.png", "road-4.png",   "road-3.png",   "road-34.png",
                                           "road-2.png",  "road-24.png",  "road-23.png",  "road-234.png",
                                           "road-1.png",  "road-41.png",  "road-13.png",  "road-341.png",
                                           "road-12.png", "road-412.png", "road-123.png", "road-block.png"};
    if (sum < 0 || sum > 15) return frames[0];
    return frames[sum];
}
