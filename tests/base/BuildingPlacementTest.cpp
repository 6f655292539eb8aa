// Selecting and moving a building in the home village. The first tests drive
// real touches through the engine's input injection into a touch pad that
// turns them into tiles the way the village map does; the tables below call
// the building's drag steps directly where the rule needs exact tiles.

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "base/Building.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/support/TilePad.h"
#include "engine/InputDispatcher.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "rapidjson/document.h"
#include "support/BuildingWorld.h"

namespace {

using buildingtests::addFrame;
using eng::Vec2;
using tilepad::TilePad;

// Fixture with a touch pad in a running scene on top of the building world. Two listeners collect
// what the buildings report, consistency failures and error texts, so tests can check what the
// player or the server side would notice.
class BuildingPlacementTest : public buildingtests::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        // The frames must exist before the first building is placed, because the tests read scale,
        // colour and height from the sprites.
        for (const char* frame :
             {"fountain-0.png", "fountain-1.png", "fountain-shadow.png", "road-shadow.png", "road-13.png",
              "road-4.png", "road-3.png", "road-34.png", "road-2.png", "road-24.png", "road-23.png",
              "road-234.png", "road-1.png", "road-41.png", "road-341.png", "road-12.png", "road-412.png",
              "road-123.png", "road-block.png"})
            addFrame(frame);
        scene = harness.pushEmptyScene();
        // The pad turns touches into tiles and passes them to its world, so it needs both the
        // world and a place in the scene before the first tap.
        pad = TilePad::create();
        pad->world = world;
        scene->addChild(pad);
        // Both listeners write into members of this fixture and are valid as long as it lives.
        EventManager::onConsistencyFailedListeners.push_back([this] { ++consistencyFailures; });
        EventManager::onErrorListeners.push_back([this](const std::string& text) { errors.push_back(text); });
    }
    void TearDown() override {
        // The pad lets go of the world first, so it holds no pointer to one that
        // BuildingWorld::TearDown has taken down.
        pad->world = nullptr;
        BuildingWorld::TearDown();
    }

    // Input is injected in screen points; this gives the point that the pad will read back as the
    // given tile.
    Vec2 screenOfTile(float x, float y) const { return pad->screenInsideTile(x, y); }
    void tapTile(float x, float y) { eng::InputDispatcher::instance().tap(1, screenOfTile(x, y)); }
    void dragTiles(Vec2 from, Vec2 to, int moves) {
        eng::InputDispatcher::instance().drag(1, screenOfTile(from.x, from.y), screenOfTile(to.x, to.y),
                                              moves);
    }
    // Looks in the grid, not at the building's own location, because the two can differ while a
    // building is drawn on a spot it may not take.
    bool listedAt(const Building* b, Vec2 tile) const {
        for (IGameObj* obj : world->getObjectsAt(tile))
            if (obj == b) return true;
        return false;
    }
    // A queued request is a pair of its text and the callback for the reply. Just the texts are
    // compared here.
    std::vector<std::string> requestTexts() const {
        std::vector<std::string> texts;
        for (const Comm::Request& request : Comm::requestQueue) texts.push_back(request.first);
        return texts;
    }
    // Requests are compared as whole strings, so the order of the parameters counts as well.
    static std::string moveRequest(int id, int x, int y) {
        return "ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=" +
               std::to_string(id) + "&x=" + std::to_string(x) + "&y=" + std::to_string(y);
    }

    eng::Scene* scene = nullptr;
    TilePad* pad = nullptr;
    int consistencyFailures = 0;
    std::vector<std::string> errors;
};

TEST_F(BuildingPlacementTest, ATapSelectsWithAPopABlinkAndAPulsingMoveBox) {
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    ASSERT_NE(fountain->sprite, nullptr);
    const float restingScale = fountain->sprite->scale();

    // The building stands at (10, 12) and covers two tiles each way, so (11, 13) is its far
    // corner; a tap anywhere on the footprint selects it.
    tapTile(11, 13);
    ASSERT_EQ(world->selectedObject, fountain);
    EXPECT_EQ(fountain->originalLocation, Vec2(10, 12));
    EXPECT_NE(fountain->selectBlinkAction, nullptr);
    eng::Sprite* box = fountain->moveBox;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->parent(), worldLayer);
    EXPECT_EQ(box->localZ(), INT_MAX);
    EXPECT_EQ(box->anchor(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->position(), fountain->getIsoLocation() + Vec2(0, 44));
    // The box is scaled to the footprint: two tiles of 60 make 120, whatever the width of its
    // picture.
    EXPECT_FLOAT_EQ(box->scale() * box->contentSize().width, 120);

    // The pop: up by 0.05 in 0.07 s and back in as long.
    harness.stepSeconds(0.07);
    EXPECT_NEAR(fountain->sprite->scale(), restingScale + 0.05f, 0.01f);
    // 0.07 + 0.1 = 0.17 s is past the 0.14 s that the pop takes, so the sprite must be back at its
    // resting scale.
    harness.stepSeconds(0.1);
    EXPECT_NEAR(fountain->sprite->scale(), restingScale, 0.001f);
    // The grey blink is under way.
    harness.stepSeconds(0.4);
    EXPECT_LT(fountain->sprite->color().r, 255);

    // A tap on open ground lets it go: blink and box stop.
    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(fountain->selectBlinkAction, nullptr);
    EXPECT_FALSE(box->isVisible());
    // Letting go in the middle of a blink must not leave the sprite grey or enlarged, so colour
    // and scale are put back.
    EXPECT_EQ(fountain->sprite->color(), eng::Color3B::white());
    EXPECT_FLOAT_EQ(fountain->sprite->scale(), fountain->scale);

    // Selected again, the same box comes back.
    tapTile(11, 13);
    // The box is hidden and not destroyed on letting go, so the same pointer serves the next
    // selection.
    EXPECT_EQ(fountain->moveBox, box);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(BuildingPlacementTest, SelectingABuildingNoRoadReachesShowsTheErrorAndStillSelects) {
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    ASSERT_FALSE(fountain->active);
    tapTile(10, 12);
    EXPECT_EQ(world->selectedObject, fountain);
    EXPECT_EQ(errors, (std::vector<std::string>{Lang::getString("inactive_building_error")}));

    // The building is let go first so that the next tap is a new selection and runs the road check
    // again.
    tapTile(30, 5);
    errors.clear();
    // The fountain covers columns 10 and 11, so a road at (12, 12) touches its side, and placing
    // the road makes it active at once.
    placed("road", 1, Vec2(12, 12), 8);
    ASSERT_TRUE(fountain->active);
    tapTile(10, 12);
    EXPECT_EQ(world->selectedObject, fountain);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BuildingPlacementTest, ADragOnOpenGroundMovesTheBuildingAndTellsTheServer) {
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    tapTile(10, 12);
    ASSERT_EQ(world->selectedObject, fountain);

    dragTiles(Vec2(10, 12), Vec2(15, 16), 5);

    EXPECT_EQ(fountain->getLocation(), Vec2(15, 16));
    EXPECT_TRUE(listedAt(fountain, Vec2(15, 16)));
    // The far corner of the two by two footprint: the grid has to list the building on its other
    // tiles too, not just at its location.
    EXPECT_TRUE(listedAt(fountain, Vec2(16, 17)));
    EXPECT_FALSE(listedAt(fountain, Vec2(10, 12)));
    EXPECT_FALSE(fountain->faultShown);
    // A good drop becomes the new place to return to; otherwise letting go would take the building
    // back to (10, 12).
    EXPECT_EQ(fountain->originalLocation, Vec2(15, 16));
    EXPECT_EQ(fountain->moveBox->position(), fountain->getIsoLocation() + Vec2(0, 44));
    // Five moves make one request: the server is told of the drop and not of the steps on the way.
    EXPECT_EQ(requestTexts(), (std::vector<std::string>{moveRequest(7, 15, 16)}));

    // Let go, it stays where it was dropped.
    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(fountain->getLocation(), Vec2(15, 16));
}

TEST_F(BuildingPlacementTest, AMoveTheServerRefusesGoesBackAndAMalformedReplyIsAConsistencyFailure) {
    struct Case {
        const char* reply;  // none: no reply document
        bool fails;
        bool refused;
    };
    // In a reply that is an object, just the boolean true counts as success; false, the string
    // "true" and a missing member are refusals. A reply that is no object, or no reply at all, is
    // a consistency failure and leaves the building where the player put it.
    const Case cases[] = {
        {"{\"success\": true}", false, false},
        {"{\"success\": false}", false, true},
        {"{\"success\": \"true\"}", false, true},
        {"{}", false, true},
        {"[]", true, false},
        {nullptr, true, false},
    };
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    for (const Case& c : cases) {
        // Emptied so that front() is the request of this case.
        Comm::requestQueue.clear();
        consistencyFailures = 0;
        // The player moved it; the server has it at (10, 12).
        ASSERT_TRUE(world->move(fountain, Vec2(14, 12)));
        fountain->setLocation(Vec2(14, 12));
        fountain->updateLocation();
        ASSERT_EQ(Comm::requestQueue.size(), 1u);
        if (c.reply) {
            rapidjson::Document reply;
            reply.Parse(c.reply);
            Comm::requestQueue.front().second(&reply);
        } else {
            Comm::requestQueue.front().second(nullptr);
        }
        EXPECT_EQ(consistencyFailures, c.fails ? 1 : 0) << (c.reply ? c.reply : "no reply");
        const Vec2 expected = c.refused ? Vec2(10, 12) : Vec2(14, 12);
        EXPECT_EQ(fountain->getLocation(), expected) << (c.reply ? c.reply : "no reply");
        // Location and grid are checked apart, since a refusal has to undo both.
        EXPECT_TRUE(fountain->isFilled(expected));
        EXPECT_NE(std::find(world->grid[static_cast<int>(expected.x)][static_cast<int>(expected.y)].begin(),
                            world->grid[static_cast<int>(expected.x)][static_cast<int>(expected.y)].end(),
                            fountain),
                  world->grid[static_cast<int>(expected.x)][static_cast<int>(expected.y)].end());
        // Back where the server has it for the next case.
        world->move(fountain, Vec2(10, 12), true);
        fountain->setLocation(Vec2(10, 12));
        // A refusal goes back to serverLocation. Without this line, the accepted first case could
        // leave (14, 12) there and the refusals after it would return to the wrong tile.
        fountain->serverLocation = Vec2(10, 12);
    }
}

TEST_F(BuildingPlacementTest, ADropOnAnotherBuildingBlinksRedAndLettingGoPutsItBack) {
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    Building* other = placed("fountain", 1, Vec2(20, 12), 8);
    tapTile(10, 12);
    ASSERT_EQ(world->selectedObject, fountain);

    dragTiles(Vec2(10, 12), Vec2(20, 12), 10);

    // Drawn where the finger left it, faulty, in front of everything.
    EXPECT_EQ(fountain->getLocation(), Vec2(20, 12));
    EXPECT_TRUE(fountain->faultShown);
    EXPECT_NE(fountain->faultBlinkAction, nullptr);
    EXPECT_GT(fountain->sprite->localZ(), 100000);
    // A faulty drop is not sent and does not replace originalLocation, which is what makes the way
    // back possible.
    EXPECT_TRUE(requestTexts().empty());
    EXPECT_EQ(fountain->originalLocation, Vec2(10, 12));
    // The blink colours the ground sprite if the building has one, otherwise the building's own
    // sprite.
    eng::Node* blinking = fountain->groundSprite ? static_cast<eng::Node*>(fountain->groundSprite)
                                                 : static_cast<eng::Node*>(fountain->sprite);
    // Red is shown by taking away green, so a green value below 255 proves that the blink is
    // running.
    harness.stepSeconds(0.4);
    EXPECT_LT(blinking->color().g, 255);

    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(fountain->getLocation(), Vec2(10, 12));
    EXPECT_TRUE(listedAt(fountain, Vec2(10, 12)));
    EXPECT_FALSE(listedAt(fountain, Vec2(20, 12)));
    // Putting the fountain back must clear nothing but its own entry; the other building stays
    // listed on the tile.
    EXPECT_TRUE(listedAt(other, Vec2(20, 12)));
    EXPECT_FALSE(fountain->faultShown);
    EXPECT_EQ(fountain->faultBlinkAction, nullptr);
    if (fountain->groundSprite) {
        EXPECT_EQ(fountain->groundSprite->color(), eng::Color3B::white());
    }
    EXPECT_TRUE(requestTexts().empty());
}

// Only part of the footprint lands on the other building; its lowest corner
// is on open ground. The player's move is still refused.
TEST_F(BuildingPlacementTest, ADropOverlappingAnotherFootprintAnywhereIsRefused) {
    Building* fountain = placed("fountain", 1, Vec2(10, 12));
    placed("fountain", 1, Vec2(13, 12), 8);
    ASSERT_GT(fountain->size.x, 1.f) << "the case needs a footprint wider than one tile";
    tapTile(10, 12);
    ASSERT_EQ(world->selectedObject, fountain);

    // The footprints share a tile; neither lowest corner lies in the other.
    dragTiles(Vec2(10, 12), Vec2(12, 13), 4);

    EXPECT_EQ(fountain->getLocation(), Vec2(12, 13));
    EXPECT_TRUE(fountain->faultShown);
    EXPECT_TRUE(requestTexts().empty());
    tapTile(30, 5);
    EXPECT_EQ(fountain->getLocation(), Vec2(10, 12));
    EXPECT_TRUE(requestTexts().empty());
}

TEST_F(BuildingPlacementTest, OnlyWholeTileStepsStartingOnTheBuildingMoveIt) {
    struct Case {
        Vec2 previous, current, expected;
        const char* why;
    };
    // The step is the difference of the two points with its fraction cut off. From 11.9 to 11.2 is
    // -0.7, which gives 0, where rounding down would give -1. From 10.5 to 12.6 is 2.1, which
    // gives 2.
    const Case cases[] = {
        {{10.2f, 12.2f}, {10.9f, 12.9f}, {10, 12}, "less than a tile both ways"},
        {{11.9f, 13.9f}, {11.2f, 13.2f}, {10, 12}, "truncated towards zero"},
        {{10.5f, 12.5f}, {12.6f, 12.5f}, {12, 12}, "two tiles right"},
        {{11.5f, 13.5f}, {10.5f, 11.5f}, {9, 10}, "one left, two up"},
        {{30, 30}, {31, 31}, {10, 12}, "previous tile off the building"},
        {{10.5f, 12.5f}, {45.5f, 12.5f}, {10, 12}, "the grid refuses a spot off the map"},
    };
    for (const Case& c : cases) {
        Building* fountain = placed("fountain", 1, Vec2(10, 12));
        // The touch counts as handled even when the building does not move, so the result is true
        // in every row.
        EXPECT_TRUE(fountain->onTouchMove({}, c.previous, c.current)) << c.why;
        EXPECT_EQ(fountain->getLocation(), c.expected) << c.why;
        EXPECT_TRUE(listedAt(fountain, c.expected)) << c.why;
        // Removed so that the next case starts with the tile free.
        world->remove(fountain);
    }
}

TEST_F(BuildingPlacementTest, ARoadDroppedOutOfLineIsFaultyAndNotSent) {
    struct Case {
        Vec2 to;
        bool fault;
        const char* why;
    };
    // The neighbour covers 20..21 x 20..21.
    const Case cases[] = {
        {{20, 22}, false, "both cells of its top row touch"},
        {{22, 20}, false, "both cells of its left column touch"},
        {{22, 21}, true, "one cell of its left column touches"},
        {{30, 30}, false, "no road around"},
    };
    placed("road", 1, Vec2(20, 20), 8);
    for (const Case& c : cases) {
        Comm::requestQueue.clear();
        Building* road = placed("road", 1, Vec2(10, 10));
        // No tap selected this road, so the place that onDeselect returns to has to be saved by
        // hand.
        road->saveOriginalLocation();
        // From its own corner tile to c.to: the road moves onto c.to.
        ASSERT_TRUE(road->onTouchMove({}, Vec2(10, 10), c.to));
        EXPECT_EQ(road->getLocation(), c.to) << c.why;
        EXPECT_EQ(road->faultShown, c.fault) << c.why;
        // Ending the drag sends the new place if it is in line; a faulty road sends nothing and
        // goes back when it is let go.
        road->onTouchMoveFinished({}, c.to);
        EXPECT_EQ(requestTexts().size(), c.fault ? 0u : 1u) << c.why;
        road->onDeselect();
        EXPECT_EQ(road->getLocation(), c.fault ? Vec2(10, 10) : c.to) << c.why;
        world->remove(road);
    }
}

TEST_F(BuildingPlacementTest, ARoadOnTheFirstColumnIgnoresItselfOnItsOwnSide) {
    // The left side of a road at x = 0 is capped to its own first column.
    Building* road = placed("road", 1, Vec2(0, 10));
    placed("road", 1, Vec2(2, 10), 8);
    // The column left of x = 0 would be -1. Capped to 0 it is the road's own column, and finding
    // itself there must not count as a neighbour out of line. The real neighbour at (2, 10) is in
    // line, so there is no fault.
    EXPECT_FALSE(road->checkRoadForFault(Vec2(0, 10)));
}

// Adds buildings that are still being placed from the shop, with accept and cancel buttons above
// them and no server id.
class PendingPlacementTest : public BuildingPlacementTest {
protected:
    // A new building from the shop: no server id yet, held by the shop.
    Building* fromShop(std::function<bool()> confirm) {
        Building* b = placed("fountain", 0, Vec2(10, 12), -1);
        // Stands for the shop's reference. A test that does not press cancel has to release it
        // itself, because cancel is what ends the shop's hold.
        b->retain();
        b->enablePending(std::move(confirm));
        return b;
    }
    // Button 0 is cancel and button 1 is accept. Gives null when no menu is shown or the index is
    // past its end.
    static eng::MenuItem* button(Building* b, std::size_t index) {
        if (!b->pendingOptionsMenu || b->pendingOptionsMenu->children().size() <= index) return nullptr;
        return dynamic_cast<eng::MenuItem*>(b->pendingOptionsMenu->children()[index]);
    }
};

TEST_F(PendingPlacementTest, AcceptAndCancelButtonsFloatAboveTheBuilding) {
    Building* b = fromShop([] { return true; });
    EXPECT_TRUE(b->pendingMode);
    EXPECT_TRUE(world->pendingPlacement);
    eng::Menu* menu = b->pendingOptionsMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), worldLayer);
    EXPECT_EQ(menu->localZ(), 100000);
    // The buttons sit 40 above the top of the sprite as it is drawn, so a taller picture moves
    // them up.
    EXPECT_EQ(menu->position(), b->getIsoLocation() + Vec2(0, b->sprite->boundingBox().size.height + 40));
    eng::MenuItem* cancel = button(b, 0);
    eng::MenuItem* accept = button(b, 1);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(cancel->position(), Vec2(-90, 10));
    EXPECT_EQ(accept->position(), Vec2(90, 10));
    EXPECT_FLOAT_EQ(accept->scale() * accept->contentSize().width, 150);

    // Showing again makes no second menu.
    b->showPendingOptions();
    EXPECT_EQ(b->pendingOptionsMenu, menu);

    // A pending building cannot be let go.
    EXPECT_FALSE(b->onDeselect());

    // The buttons hide while it is dragged and come back when the drag ends.
    b->onTouchMove({}, Vec2(10, 12), Vec2(14, 12));
    // Dragging removes the menu, and the end of the drag makes it anew at the new place, so a menu
    // pointer saved earlier may not be used from here on.
    EXPECT_EQ(b->pendingOptionsMenu, nullptr);
    b->onTouchMoveFinished({}, Vec2(14, 12));
    ASSERT_NE(b->pendingOptionsMenu, nullptr);
    EXPECT_EQ(b->pendingOptionsMenu->position().x, b->getIsoLocation().x);

    b->disablePending();
    EXPECT_FALSE(b->pendingMode);
    EXPECT_EQ(b->pendingOptionsMenu, nullptr);
    b->release();
}

TEST_F(PendingPlacementTest, AcceptEndsThePlacementOnlyWhenTheShopAgrees) {
    int asked = 0;
    bool agree = false;
    // The callback reads agree through a reference, so the test can change the shop's answer
    // between two presses.
    Building* b = fromShop([&] {
        ++asked;
        return agree;
    });
    // A refusal leaves the placement pending and the buttons in place, which lets the player press
    // accept again.
    button(b, 1)->activate();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(world->pendingPlacement);

    agree = true;
    button(b, 1)->activate();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(world->pendingPlacement);
    b->release();
}

TEST_F(PendingPlacementTest, CancelTakesTheBuildingOffTheMapAndEndsTheShopsHold) {
    Building* b = fromShop([] { return true; });
    // Selecting creates the move box; without it there would be no box to check after the cancel.
    b->onSelect();
    const unsigned heldByShop = b->referenceCount();

    // Cancel drops the shop's reference and no other. The fixture still holds the building, so b
    // can be read below, and the test must not release it again.
    button(b, 0)->activate();

    EXPECT_FALSE(world->pendingPlacement);
    EXPECT_FALSE(listedAt(b, Vec2(10, 12)));
    EXPECT_FALSE(b->moveBox->isVisible());
    EXPECT_EQ(b->referenceCount(), heldByShop - 1);
}

TEST_F(PendingPlacementTest, AShopBuildingMovedBeforeItsIdIsSentOnTheFirstFrameWithIt) {
    Building* b = fromShop([] { return true; });
    b->onTouchMove({}, Vec2(10, 12), Vec2(14, 15));
    b->onTouchMoveFinished({}, Vec2(14, 15));
    // With id -1 there is no structure the server could move, so the drop is remembered instead of
    // being sent.
    EXPECT_TRUE(b->locationUpdatePending);
    EXPECT_TRUE(requestTexts().empty());

    b->setId(44);
    // One frame is enough: the tick sees the remembered move and the new id, and sends the request
    // with 44 and the last place, (14, 15).
    b->tick(1.0f / 60);
    EXPECT_EQ(requestTexts(), (std::vector<std::string>{moveRequest(44, 14, 15)}));
    b->release();
}

}  // namespace
