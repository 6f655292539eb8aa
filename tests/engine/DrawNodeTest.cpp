// Draw nodes: shapes are recorded in the order drawn with what they were
// drawn with, clear forgets them, and drawing never moves the node's box.

#include "engine/DrawNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"
#include "engine/testing/Harness.h"

namespace eng {
namespace {

using Kind = DrawNode::ShapeKind;

class DrawNodeTest : public ::testing::Test {
protected:
    testing::Harness harness_;
};

// A pistol tracer (wide tinted line under a narrow bright one), a lightning
// glow polygon and a stencil rectangle, in that order.
TEST_F(DrawNodeTest, ShapesAreRecordedInTheOrderDrawn) {
    DrawNode* node = DrawNode::create();
    const std::vector<Vec2> glow{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    node->drawSegment({0, 0}, {10, 0}, 1.5f, {167, 255, 167, 130});
    node->drawSegment({0, 0}, {10, 0}, 1, {255, 222, 176, 180});
    node->drawPolygon(glow, {255, 255, 255, 220}, 21, {207, 247, 249, 30});
    node->drawSolidRect({300, 200}, {0, 0}, {0, 0, 0, 255});

    const auto& shapes = node->shapes();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].kind, Kind::Segment);
    EXPECT_EQ(shapes[0].width, 1.5f);
    EXPECT_EQ(shapes[0].fill, Color4B(167, 255, 167, 130));
    EXPECT_EQ(shapes[1].kind, Kind::Segment);
    EXPECT_EQ(shapes[1].width, 1);
    EXPECT_EQ(shapes[1].fill, Color4B(255, 222, 176, 180));
    EXPECT_EQ(shapes[1].points, (std::vector<Vec2>{{0, 0}, {10, 0}}));
    EXPECT_EQ(shapes[2].kind, Kind::Polygon);
    EXPECT_EQ(shapes[2].points, glow);
    EXPECT_EQ(shapes[2].fill, Color4B(255, 255, 255, 220));
    EXPECT_EQ(shapes[2].width, 21);
    EXPECT_EQ(shapes[2].border, Color4B(207, 247, 249, 30));
    EXPECT_EQ(shapes[3].kind, Kind::SolidRect);
    EXPECT_EQ(shapes[3].points, (std::vector<Vec2>{{0, 0}, {300, 200}})) << "corners in either order";

    node->clear();
    EXPECT_EQ(node->shapeCount(), 0u);
    EXPECT_EQ(node->drawnBounds(), Rect());
    node->drawSegment({1, 1}, {2, 2}, 1, {});
    EXPECT_EQ(node->shapeCount(), 1u) << "a cleared node draws again";
}

TEST_F(DrawNodeTest, BadShapesAreRefusedOrFloored) {
    DrawNode* node = DrawNode::create();
    LogCapture log;
    node->drawPolygon({{0, 0}, {1, 1}}, {}, 1, {});
    EXPECT_EQ(node->shapeCount(), 0u);
    EXPECT_TRUE(log.contains("at least 3"));

    // A bolt that thins past zero draws a hair line.
    node->drawSegment({0, 0}, {5, 0}, -0.2f, {});
    node->drawPolygon({{0, 0}, {1, 0}, {0, 1}}, {}, -4, {});
    ASSERT_EQ(node->shapeCount(), 2u);
    EXPECT_EQ(node->shapes()[0].width, 0);
    EXPECT_EQ(node->shapes()[1].width, 0);
}

TEST_F(DrawNodeTest, DrawnBoundsAndHitsCoverWidthsAndBorders) {
    DrawNode* node = DrawNode::create();
    node->drawSegment({0, 0}, {25, 0}, 3, {});
    EXPECT_EQ(node->drawnBounds(), Rect(-1.5f, -1.5f, 28, 3));
    node->drawPolygon({{40, 0}, {60, 0}, {50, 20}}, {}, 4, {});
    EXPECT_EQ(node->drawnBounds(), Rect(-1.5f, -2, 63.5f, 24));

    struct Case {
        Vec2 point;
        bool hit;
    };
    const Case cases[] = {
        {{12, 1.4f}, true},   // inside the segment's half width
        {{12, 1.6f}, false},  // just outside it
        {{50, 5}, true},      // inside the triangle
        {{61, 1}, true},      // on its border
        {{64, 10}, false},    // past the border
    };
    for (const Case& c : cases)
        EXPECT_EQ(node->drawnShapeContains(c.point), c.hit) << c.point.x << "," << c.point.y;
}

// A tracer anchored at its centre still starts at its position: drawing
// leaves the content size at 0, so the anchor moves nothing.
TEST_F(DrawNodeTest, DrawingLeavesTheContentSizeAlone) {
    DrawNode* tracer = DrawNode::create();
    tracer->setAnchor({0.5f, 0.5f});
    tracer->setPosition(100, 50);
    tracer->drawSegment({0, 0}, {15, 0}, 2, {});
    EXPECT_EQ(tracer->contentSize(), Size());
    EXPECT_EQ(tracer->localToWorld({0, 0}), Vec2(100, 50));
}

}  // namespace
}  // namespace eng
