#pragma once
// The pictures the battle and visit scenes warm the texture cache with:
// every building type's icon and first frame, and with the full list also
// each level's pictures (the animated defenses' frames one by one), then the
// ground tiles, window and bar pictures every such scene shows.
//
// Buildings are drawn from sprite sheets, so most per-type files are only a
// warm-up that this build does not ship. `load` therefore adds a picture
// only when the engine knows it (the size manifest or a file under the
// resource root); the others are skipped, not recorded as missing, because
// nothing asked to draw them. A picture that is drawn and missing is still
// recorded by the engine where it is drawn.

#include <string>
#include <vector>

class BattleTextures {
public:
    // Queues the icon and first frame of every building type of the table,
    // then the shared pictures.
    static void queueCurrent(std::vector<std::string>& queue);
    // The same with every level's pictures of each type.
    static void queueAll(std::vector<std::string>& queue);
    // Takes the paths off the queue one by one and adds each known picture to
    // the texture cache at once. Returns how many were added. Main thread.
    static int load(std::vector<std::string>& queue);
};
