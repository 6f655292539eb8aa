// Touch routing and selection. The first tests drive real touches through
// the engine's input injection into a map layer that turns them into tiles
// the way the scenes do; the table below them calls the routing directly
// for the rules that need exact tiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/InputDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "support/FakeWorldObjects.h"
#include "support/TilePad.h"

namespace {

using eng::Vec2;

// A game object that answers touches as the test tells it and writes down
// what the world asked of it.
class Piece : public fakes::FakeObject {
public:
    // The default footprint of 2 by 2 matters for the tiles the tests pick: with the half-open
    // test in isFilled, a piece at (10, 10) covers x and y of 10 and 11, but not 12.
    explicit Piece(std::string label, Vec2 footprint = {2, 2})
        : FakeObject(footprint), label(std::move(label)) {}

    // The call is logged before the answer, so "began" shows up even for a piece that declines,
    // which is the default here.
    bool onTouchBegan(const Touches&, Vec2) override {
        log.push_back("began");
        return takesBegin;
    }
    // Each offer is recorded before takesDrag is looked at, so an empty list proves the piece was
    // never asked, not merely that it refused.
    bool onTouchMove(const Touches&, Vec2 previous, Vec2 tile) override {
        moves.push_back({previous, tile});
        if (!takesDrag) return false;
        // A building being moved follows the finger tile by tile.
        const Vec2 to = location + (tile - previous);
        // The location changes only when the world accepts the move; otherwise the piece would
        // claim tiles that the world has not given it. From (10, 10), a finger going from (10, 10)
        // to (11, 11) asks for (11, 11).
        if (sceneManager->move(this, to)) location = to;
        return true;
    }
    bool onTouchMoveFinished(const Touches&, Vec2 tile) override {
        log.push_back("finished");
        finishedAt = tile;
        return true;
    }
    // Like a building: a tap selects it (or lets it go when it is selected).
    bool onTouchEnd(const Touches&, Vec2, bool) override {
        log.push_back("tap");
        // The hook runs before takesTap is read, so a piece that refuses the tap can still change
        // the world while the tap is being routed.
        if (onTap) onTap();
        if (!takesTap) return false;
        // The result of selectObject is dropped: the tap counts as taken even if the selection was
        // refused or ended.
        sceneManager->selectObject(this, false);
        return true;
    }
    bool onSelect() override {
        log.push_back("select");
        return agreesToSelect;
    }
    bool onDeselect() override {
        log.push_back("deselect");
        return agreesToDeselect;
    }
    bool showMenu(eng::Layer* layer, bool) override {
        log.push_back("showMenu");
        menuLayer = layer;
        return true;
    }
    // This override replaces the counting one in FakeObject, so menusHidden stays at zero for a
    // Piece; look in the log instead.
    bool hideMenu(eng::Layer* layer) override {
        log.push_back("hideMenu");
        menuLayer = layer;
        return true;
    }

    std::string label;
    bool takesBegin = false;
    bool takesTap = true;
    bool takesDrag = true;
    bool agreesToSelect = true;
    bool agreesToDeselect = true;
    // Runs inside the tap handler, before it answers.
    std::function<void()> onTap;
    std::vector<std::string> log;
    std::vector<std::pair<Vec2, Vec2>> moves;
    // (-1, -1) lies off the grid, so it serves as the mark for "no drag has finished here".
    Vec2 finishedAt{-1, -1};
    eng::Layer* menuLayer = nullptr;
};

using tilepad::TilePad;

class TouchRoutingTest : public ::testing::Test {
protected:
    // The world is built last because it takes the layers as arguments, and the map gets its
    // pointer to the world only once that exists.
    void SetUp() override {
        EventManager::clearAll();
        scene = harness.pushEmptyScene();
        map = TilePad::create();
        menuLayer = eng::Layer::create();
        popupLayer = eng::Layer::create();
        scene->addChild(map, 0);
        scene->addChild(menuLayer, 3000);
        scene->addChild(popupLayer, 5000);
        world = new SceneManager(nullptr, map, nullptr, menuLayer, popupLayer, nullptr);
        map->world = world;
    }
    void TearDown() override {
        // The map belongs to the scene and is still there after this function, so its pointer to
        // the world is cleared before the world is released.
        map->world = nullptr;
        world->release();
        EventManager::clearAll();
    }

    // Puts a piece into the world and returns a handle that keeps it alive, so its log can be read
    // even after the world has removed it. Pieces sharing a tile are offered touches in the order
    // of these calls, which the overlap tests depend on.
    eng::RefPtr<Piece> place(const std::string& label, Vec2 tile, Vec2 footprint = {2, 2}) {
        eng::RefPtr<Piece> piece = fakes::make<Piece>(label, footprint);
        piece->sceneManager = world;
        piece->location = tile;
        EXPECT_TRUE(world->put(piece.get(), tile)) << label;
        return piece;
    }
    Vec2 screenOfTile(float x, float y) const { return map->screenInsideTile(x, y); }
    void tapTile(float x, float y) { eng::InputDispatcher::instance().tap(1, screenOfTile(x, y)); }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
    TilePad* map = nullptr;
    eng::Layer* menuLayer = nullptr;
    eng::Layer* popupLayer = nullptr;
    SceneManager* world = nullptr;
};

TEST_F(TouchRoutingTest, ATapSelectsTheObjectOnTheTileAndATapElsewhereDeselectsIt) {
    eng::RefPtr<Piece> office = place("office", {10, 10});

    // Tile (11, 10) is not the piece's origin but is still inside its footprint, so this also
    // checks that the whole footprint answers.
    tapTile(11, 10);
    EXPECT_EQ(world->selectedObject, office.get());
    // The "began" entry was answered with false, yet the tap still arrives: declining the start of
    // a touch does not give up the tap.
    EXPECT_EQ(office->log, (std::vector<std::string>{"began", "tap", "select", "showMenu"}));
    EXPECT_EQ(office->menuLayer, menuLayer);

    office->log.clear();
    tapTile(30, 5);
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(office->log, (std::vector<std::string>{"deselect", "hideMenu"}));
}

TEST_F(TouchRoutingTest, ADragIsPassedToTheSelectedObjectAndTheMapStaysPut) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    eng::RefPtr<Piece> bank = place("bank", {12, 12});
    tapTile(10, 10);
    ASSERT_EQ(world->selectedObject, office.get());

    // From the office across the bank to open ground.
    eng::InputDispatcher::instance().drag(1, screenOfTile(10, 10), screenOfTile(16, 16), 6);

    ASSERT_FALSE(office->moves.empty());
    // The first step must start from the tile where the finger went down; starting from a later
    // tile would lose part of the way and leave the piece behind the finger.
    EXPECT_EQ(office->moves.front().first, Vec2(10, 10));
    EXPECT_EQ(office->moves.back().second, Vec2(16, 16));
    EXPECT_EQ(office->finishedAt, Vec2(16, 16));
    // The finger crosses the bank's tiles (12, 12) and (13, 13), but only the selected object is
    // offered the drag.
    EXPECT_TRUE(bank->moves.empty());
    EXPECT_EQ(map->pans, 0);
    // A drag is not a tap: the selection stays.
    EXPECT_EQ(world->selectedObject, office.get());
}

TEST_F(TouchRoutingTest, WithNothingSelectedADragPansTheMap) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    // The same drag as in the test above, with the selection as the only difference, so the
    // selection alone decides between moving the object and panning.
    eng::InputDispatcher::instance().drag(1, screenOfTile(10, 10), screenOfTile(16, 16), 6);
    EXPECT_TRUE(office->moves.empty());
    EXPECT_GT(map->pans, 0);
    EXPECT_EQ(office->finishedAt, Vec2(-1, -1));
}

TEST_F(TouchRoutingTest, WhileAWindowIsOpenTheMapHearsNoTap) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    ModalLayer* window = world->createModalLayer(false);
    tapTile(10, 10);
    // Not even "began" may be logged, so the window must hold back the touch from its start and
    // not just the final tap.
    EXPECT_TRUE(office->log.empty());

    window->close();
    // No frame is stepped after close(), so the map has to hear taps again at once.
    tapTile(10, 10);
    EXPECT_EQ(world->selectedObject, office.get());
}

// ---- The rules, tile by tile ----------------------------------------------------

TEST_F(TouchRoutingTest, ATapOnOverlappingObjectsGoesToTheFirstThatTakesIt) {
    // All three cover tile (5, 5) and are asked in the order they are placed. The road refuses,
    // the unit takes the tap, and the crate is never reached.
    eng::RefPtr<Piece> road = place("road", {5, 5});
    eng::RefPtr<Piece> unit = place("unit", {5, 5}, {1, 1});
    eng::RefPtr<Piece> crate = place("crate", {5, 5}, {1, 1});
    road->takesTap = false;

    EXPECT_TRUE(world->notifyTouchEnd({5, 5}, {}, false));
    EXPECT_EQ(road->log, std::vector<std::string>{"tap"});
    EXPECT_EQ(world->selectedObject, unit.get());
    EXPECT_TRUE(crate->log.empty());

    // The touch-began offer stops at the first taker in the same way.
    unit->takesBegin = true;
    // The fractions still belong to tile (5, 5). Rounding to the nearest tile would give (6, 5),
    // which the road covers but the 1 by 1 unit does not, and the offer would find no taker.
    EXPECT_TRUE(world->notifyTouchBegin({5.9f, 5.2f}, {}));
    EXPECT_EQ(crate->log, std::vector<std::string>{});
}

TEST_F(TouchRoutingTest, ATapThatNobodyTakesEndsTheSelection) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    eng::RefPtr<Piece> flower = place("flower", {20, 20});
    flower->takesTap = false;
    ASSERT_TRUE(world->selectObject(office.get(), false));

    // The tile holds an object but the result is false, because the return value tells whether
    // somebody took the tap, not whether something was hit.
    EXPECT_FALSE(world->notifyTouchEnd({20, 20}, {}, false));
    EXPECT_EQ(world->selectedObject, nullptr);
}

TEST_F(TouchRoutingTest, ATapOffTheGridKeepsTheSelection) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    ASSERT_TRUE(world->selectObject(office.get(), false));
    // Every ordered comparison with NaN is false, so a bounds check that only looks for "too
    // small" or "too large" would let this tile through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values sit just past the edges: 42 is already outside on either axis, and so is -1.
    // Unlike a tap on open ground, such a tap must not end the selection.
    for (Vec2 tile : {Vec2(42, 3), Vec2(3, 42), Vec2(-1, 3), Vec2(nan, 3)}) {
        EXPECT_FALSE(world->notifyTouchEnd(tile, {}, false)) << tile.x << "," << tile.y;
        EXPECT_FALSE(world->notifyTouchBegin(tile, {}));
        // The drag starts on the office's own tile and the office would accept it, so false here
        // comes from the end tile being off the grid.
        EXPECT_FALSE(world->notifyTouchMove({10, 10}, tile, {}));
    }
    EXPECT_EQ(world->selectedObject, office.get());
}

TEST_F(TouchRoutingTest, ADragThatStartsBesideTheSelectedObjectReachesItOnlyOverItsTiles) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    ASSERT_TRUE(world->selectObject(office.get(), false));

    // Beside it to beside it: never offered.
    EXPECT_FALSE(world->notifyTouchMove({9, 9}, {9, 8}, {}));
    EXPECT_TRUE(office->moves.empty());
    // Beside it onto it: offered, because the finger is now over its tile.
    EXPECT_TRUE(world->notifyTouchMove({9, 10}, {10, 10}, {}));
    ASSERT_EQ(office->moves.size(), 1u);
    EXPECT_EQ(office->moves[0], std::make_pair(Vec2(9, 10), Vec2(10, 10)));
    // From one of its tiles out to open ground: offered.
    EXPECT_TRUE(world->notifyTouchMove({11, 11}, {15, 15}, {}));
    EXPECT_EQ(office->moves.size(), 2u);
}

TEST_F(TouchRoutingTest, AnObjectThatIsNotSelectedNeverSeesADrag) {
    eng::RefPtr<Piece> office = place("office", {10, 10});
    EXPECT_FALSE(world->notifyTouchMove({10, 10}, {11, 11}, {}));
    // The end of a drag follows the same rule as its steps: with nothing selected there is nobody
    // to tell.
    EXPECT_FALSE(world->notifyTouchMoveFinished({11, 11}, {}, false));
    EXPECT_TRUE(office->moves.empty());
    EXPECT_EQ(office->finishedAt, Vec2(-1, -1));
}

TEST_F(TouchRoutingTest, SelectingWhileTheSelectedObjectRefusesToLetGoChangesNothing) {
    eng::RefPtr<Piece> a = place("a", {10, 10});
    eng::RefPtr<Piece> b = place("b", {20, 20});
    ASSERT_TRUE(world->selectObject(b.get(), false));
    b->agreesToDeselect = false;

    EXPECT_FALSE(world->selectObject(a.get(), false));
    EXPECT_EQ(world->selectedObject, b.get());
    // The old selection must let go before the new object is asked. If a were asked first, it
    // would believe itself selected after b refused.
    EXPECT_TRUE(a->log.empty());
    EXPECT_FALSE(world->deselectObject(b.get()));
    // Ending "the selection" says so too: the refusal is not reported as done.
    EXPECT_FALSE(world->deselectObject());
    EXPECT_EQ(world->selectedObject, b.get());
    b->agreesToDeselect = true;
    EXPECT_TRUE(world->deselectObject());
    EXPECT_EQ(world->selectedObject, nullptr);
    // With nothing selected, the call without an argument succeeds, since the wanted state already
    // holds.
    EXPECT_TRUE(world->deselectObject());
}

TEST_F(TouchRoutingTest, SelectingTheSelectedObjectAgainLeavesItDeselected) {
    eng::RefPtr<Piece> a = place("a", {10, 10});
    ASSERT_TRUE(world->selectObject(a.get(), false));
    a->log.clear();

    // The result is true although nothing is selected afterwards, so callers must read
    // selectedObject to learn the state. This is how a second tap on a selected piece lets it go.
    EXPECT_TRUE(world->selectObject(a.get(), false));
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(a->log, (std::vector<std::string>{"deselect", "hideMenu"}));
}

TEST_F(TouchRoutingTest, AnObjectThatRefusesToBeSelectedLeavesNothingSelected) {
    eng::RefPtr<Piece> a = place("a", {10, 10});
    eng::RefPtr<Piece> b = place("b", {20, 20});
    ASSERT_TRUE(world->selectObject(a.get(), false));
    b->agreesToSelect = false;

    EXPECT_FALSE(world->selectObject(b.get(), false));
    // By the time b refuses, a has already been let go, and it is not selected again. No menu is
    // shown for b either, as its log ends at "select".
    EXPECT_EQ(world->selectedObject, nullptr);
    EXPECT_EQ(b->log, std::vector<std::string>{"select"});
}

TEST_F(TouchRoutingTest, DeselectingAnObjectThatIsNotSelectedIsRefused) {
    eng::RefPtr<Piece> a = place("a", {10, 10});
    eng::RefPtr<Piece> b = place("b", {20, 20});
    ASSERT_TRUE(world->selectObject(a.get(), false));
    EXPECT_FALSE(world->deselectObject(b.get()));
    // An explicit null is treated as an object that is not selected, unlike the call without an
    // argument, which ends whatever selection there is.
    EXPECT_FALSE(world->deselectObject(nullptr));
    EXPECT_EQ(world->selectedObject, a.get());
    EXPECT_TRUE(b->log.empty());
}

TEST_F(TouchRoutingTest, RemovingTheSelectedObjectEndsItsSelectionWithoutAsking) {
    eng::RefPtr<Piece> a = place("a", {10, 10});
    ASSERT_TRUE(world->selectObject(a.get(), false));
    a->log.clear();
    world->remove(a.get());
    EXPECT_EQ(world->selectedObject, nullptr);
    // Since onDeselect is not called, the object has no chance to refuse and so cannot stay
    // selected after it has left the world.
    EXPECT_EQ(std::count(a->log.begin(), a->log.end(), "deselect"), 0);
    EXPECT_FALSE(world->notifyTouchEnd({10, 10}, {}, false));
}

// A handler may take objects off the cell being walked; they are not asked.
TEST_F(TouchRoutingTest, AnObjectRemovedByAnEarlierHandlerIsNotOffered) {
    eng::RefPtr<Piece> remover = place("remover", {5, 5}, {1, 1});
    eng::RefPtr<Piece> victim = place("victim", {5, 5}, {1, 1});
    // The remover has to refuse the tap; if it took it, the walk would stop there and the victim
    // would go unasked for the wrong reason.
    remover->takesTap = false;
    // The handle in this test keeps the victim alive after its removal, so its log can still be
    // checked below.
    remover->onTap = [&] { world->remove(victim.get()); };

    EXPECT_FALSE(world->notifyTouchEnd({5, 5}, {}, false));
    EXPECT_EQ(remover->log, std::vector<std::string>{"tap"});
    EXPECT_TRUE(victim->log.empty());
}

}  // namespace
