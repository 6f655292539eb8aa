#pragma once
// A node that holds shapes drawn in code: line segments (tracers, lightning
// bolts), filled polygons with a border (the bolt's glow) and solid
// rectangles (a clipping stencil). Shapes are kept in the order they were
// drawn, in the node's own space, because later shapes cover earlier ones:
// a tracer's narrow bright line is drawn over its wide tinted one.
//
// Drawing never changes the content size (it stays whatever was set, 0 x 0
// by default), so an anchor set on a draw node does not move its shapes: a
// tracer drawn from (0, 0) still starts at the node's position.

#include <cstddef>
#include <vector>

#include "engine/Node.h"
#include "engine/Types.h"

namespace eng {

class DrawNode : public Node {
public:
    enum class ShapeKind { Segment, Polygon, SolidRect };

    // One recorded shape. Only the members of its kind are meaningful:
    // a segment uses `points` (from, to), `width` and `fill`; a polygon uses
    // `points`, `fill`, `width` (its border) and `border`; a solid rectangle
    // uses `points` (two opposite corners) and `fill`.
    struct Shape {
        ShapeKind kind = ShapeKind::Segment;
        std::vector<Vec2> points;
        float width = 0;
        Color4B fill;
        Color4B border;
    };

    static DrawNode* create();
    bool init() override;

    // A straight line of the given full width. A negative width draws as 0.
    void drawSegment(Vec2 from, Vec2 to, float width, Color4B color);
    // A closed polygon, filled, with a border of `borderWidth` (0 = none;
    // negative draws as 0). Fewer than three points draw nothing and log.
    void drawPolygon(const std::vector<Vec2>& points, Color4B fill, float borderWidth, Color4B border);
    // The rectangle with corners `origin` and `destination`, in either order.
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4B color);
    // Forgets every shape.
    void clear();

    const std::vector<Shape>& shapes() const { return shapes_; }
    std::size_t shapeCount() const { return shapes_.size(); }
    // The node-space box around everything drawn (segments widened by half
    // their width, borders by half theirs); empty at the origin when nothing
    // is drawn. A clipping node with a draw-node stencil clips to this.
    Rect drawnBounds() const;
    // Whether a node-space point lies on a drawn shape: inside a polygon or a
    // rectangle, or within half the width of a segment.
    bool drawnShapeContains(Vec2 localPoint) const;

private:
    std::vector<Shape> shapes_;
};

}  // namespace eng
