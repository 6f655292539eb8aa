#pragma once
// "grid node": a plain container the game's layouts group cells under. It has
// its own type so run-time type tests can tell it from a plain node.

#include "engine/Node.h"

namespace eng {

class GridNode : public Node {
public:
    static GridNode* create();
};

}  // namespace eng
