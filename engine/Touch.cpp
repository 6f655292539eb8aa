/*
 * Tracks a finger's start, previous and current points, updating design and view coordinates
 * together.
 */
#include "engine/Touch.h"

namespace eng {

Touch* Touch::create(int id, Vec2 designPoint, Vec2 viewPoint) {
    return makeObject<Touch>(id, designPoint, viewPoint);
}

bool Touch::init(int id, Vec2 designPoint, Vec2 viewPoint) {
    id_ = id;
    location_ = previousLocation_ = startLocation_ = designPoint;
    locationInView_ = previousLocationInView_ = startLocationInView_ = viewPoint;
    return true;
}

void Touch::moveTo(Vec2 designPoint, Vec2 viewPoint) {
    // Saved before the current point is overwritten, or delta() would come out as zero.
    previousLocation_ = location_;
    previousLocationInView_ = locationInView_;
    location_ = designPoint;
    locationInView_ = viewPoint;
}

}  // namespace eng
