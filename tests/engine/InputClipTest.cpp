#include <gtest/gtest.h>

#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/InputDispatcher.h"
#include "engine/InputListener.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

// A listener on a node inside a clipping node is only offered touches that
// land where the node shows: a row scrolled out of a list cannot be tapped
// through the frame around it.
TEST(InputClipTest, ListenersUnderAClipOnlyHearTouchesInsideTheStencilBox) {
    eng::testing::Harness harness;
    eng::Scene* scene = harness.pushEmptyScene();
    eng::DrawNode* window = eng::DrawNode::create();
    window->drawSolidRect({100, 100}, {300, 300}, {255, 255, 255, 255});
    eng::ClippingNode* clip = eng::ClippingNode::create(window);
    scene->addChild(clip);
    eng::Node* row = eng::Node::create();
    clip->addChild(row);

    int claims = 0;
    auto* listener = eng::SingleTouchListener::create();
    listener->onTouchBegan = [&](eng::Touch*) { return ++claims, true; };
    eng::InputDispatcher::instance().addSceneGraphListener(listener, row);

    struct Case {
        eng::Vec2 point;
        bool heard;
    };
    const Case cases[] = {{{200, 200}, true}, {{50, 50}, false}, {{300, 300}, true}, {{301, 200}, false}};
    for (const Case& c : cases) {
        int before = claims;
        eng::InputDispatcher::instance().tap(1, c.point);
        EXPECT_EQ(claims - before, c.heard ? 1 : 0) << c.point.x << "," << c.point.y;
    }
}

}  // namespace
