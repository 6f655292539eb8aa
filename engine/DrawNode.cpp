/*
 * Keeps drawn shapes as a list of plain data and answers geometric questions about them; nothing
 * is rendered here. The draw calls tidy their input before appending it, with widths raised to at
 * least zero and rectangle corners sorted, so the bounds and the hit test can use the stored
 * values without checking them again. Calls that change the list assert the main thread.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// Must start at a real point, since add only ever widens it: a start at zero would pull the origin
// into every box.
struct Box {
    float minX, minY, maxX, maxY;
    void add(Vec2 p, float pad) {
        minX = std::min(minX, p.x - pad);
        minY = std::min(minY, p.y - pad);
        maxX = std::max(maxX, p.x + pad);
        maxY = std::max(maxY, p.y + pad);
    }
};

// Projects p onto the line, t being the fraction of the way from a to b. Clamping makes a point
// beyond an end measure to that end: for a (0, 0), b (10, 0) and p (13, 4), t goes from 1.3 to 1
// and the distance is 5.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // A segment of no length would divide by zero below.
    if (lengthSquared == 0) return p.distance(a);
    float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared;
    t = std::clamp(t, 0.0f, 1.0f);
    return p.distance(a + ab * t);
}

// Even-odd rule, so a star or a self-crossing bolt glow behaves as drawn.
bool polygonContains(const std::vector<Vec2>& points, Vec2 p) {
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 a = points[i];
        const Vec2 b = points[j];
        // The first test also protects the division: it fails for a horizontal edge, where b.y -
        // a.y is zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

DrawNode* DrawNode::create() {
    return makeObject<DrawNode>();
}

bool DrawNode::init() {
    return Node::init();
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float width, Color4B color) {
    ENG_ASSERT_MAIN_THREAD();
    // Lightning widths shrink as a bolt thins and may pass below zero; a
    // hair line is what the device shows then.
    Shape shape;
    shape.kind = ShapeKind::Segment;
    shape.points = {from, to};
    shape.width = std::max(width, 0.0f);
    shape.fill = color;
    shapes_.push_back(std::move(shape));
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, Color4B fill, float borderWidth, Color4B border) {
    ENG_ASSERT_MAIN_THREAD();
    if (points.size() < 3) {
        Log::warn("draw", "drawPolygon: " + std::to_string(points.size()) + " points, at least 3 are needed");
        return;
    }
    Shape shape;
    shape.kind = ShapeKind::Polygon;
    shape.points = points;
    shape.width = std::max(borderWidth, 0.0f);
    shape.fill = fill;
    shape.border = border;
    shapes_.push_back(std::move(shape));
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4B color) {
    ENG_ASSERT_MAIN_THREAD();
    Shape shape;
    shape.kind = ShapeKind::SolidRect;
    // Stored as minimum then maximum, because the hit test subtracts them to get a size: (5, 1)
    // and (2, 7) become (2, 1) and (5, 7).
    shape.points = {Vec2(std::min(origin.x, destination.x), std::min(origin.y, destination.y)),
                    Vec2(std::max(origin.x, destination.x), std::max(origin.y, destination.y))};
    shape.fill = color;
    shapes_.push_back(std::move(shape));
}

void DrawNode::clear() {
    ENG_ASSERT_MAIN_THREAD();
    shapes_.clear();
}

Rect DrawNode::drawnBounds() const {
    if (shapes_.empty()) return {};
    // The unpadded start is enough, as the loop visits this point again with its padding.
    Box box{shapes_.front().points.front().x, shapes_.front().points.front().y,
            shapes_.front().points.front().x, shapes_.front().points.front().y};
    for (const Shape& shape : shapes_) {
        const float pad = shape.kind == ShapeKind::SolidRect ? 0.0f : shape.width / 2;
        for (Vec2 p : shape.points) box.add(p, pad);
    }
    return Rect(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
}

bool DrawNode::drawnShapeContains(Vec2 localPoint) const {
    for (const Shape& shape : shapes_) {
        switch (shape.kind) {
            case ShapeKind::Segment:
                // Distance is measured to the end points too, so a segment is hit as if its ends
                // were round.
                if (distanceToSegment(localPoint, shape.points[0], shape.points[1]) <= shape.width / 2)
                    return true;
                break;
            case ShapeKind::Polygon: {
                if (polygonContains(shape.points, localPoint)) return true;
                // The border is centred on the outline, so its outer half lies outside the polygon
                // and needs its own test, edge by edge.
                if (shape.width > 0) {
                    for (std::size_t i = 0; i < shape.points.size(); ++i) {
                        const Vec2 a = shape.points[i];
                        const Vec2 b = shape.points[(i + 1) % shape.points.size()];
                        if (distanceToSegment(localPoint, a, b) <= shape.width / 2) return true;
                    }
                }
                break;
            }
            case ShapeKind::SolidRect: {
                const Rect r(shape.points[0], Size(shape.points[1].x - shape.points[0].x,
                                                   shape.points[1].y - shape.points[0].y));
                if (r.contains(localPoint)) return true;
                break;
            }
        }
    }
    return false;
}

}  // namespace eng
