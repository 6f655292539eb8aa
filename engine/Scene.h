#pragma once
// The root of a tree the director can show. A scene covers the visible area:
// content size = the visible size of the view, anchor (0, 0).

#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
