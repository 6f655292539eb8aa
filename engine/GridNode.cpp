/*
 * Creates grid nodes through makeObject and adds nothing to Node's behaviour.
 */
#include "engine/GridNode.h"

namespace eng {

GridNode* GridNode::create() {
    return makeObject<GridNode>();
}

}  // namespace eng
