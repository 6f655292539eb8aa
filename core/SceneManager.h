#pragma once
// The world of one scene. Every scene that shows a base (home, attack,
// visit) owns exactly one: it knows where every game object stands on the
// 42 x 42 tile grid, keeps the scene's object lists, decides whether an
// object may stand at a tile, gives objects their drawing order, tells
// buildings whether a road reaches them, and keeps the 84 x 84 half-tile map
// that units find their way on.
//
// The same object carries the scene's services built on that world (touch
// routing and selection, modal windows, popup menus, error boxes, the HUD
// counters, tutorial helpers, pause and resume). Each service declares its
// members in its own section below and defines them in its own
// SceneManager<Service>.cpp, so the grid code here never has to change for
// them.
//
// Coordinates: a tile is a point of whole numbers 0..41 held in floats;
// every grid operation truncates the floats it is given toward zero. An
// object's location is its lowest tile corner and its footprint covers
// x .. x + w - 1 by y .. y + h - 1.
//
// Everything runs on the main thread; nothing is locked.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/IGameObj.h"
#include "core/ObjectList.h"
#include "core/PathFinder.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Label;
class Layer;
class Node;
class ProgressTimer;
class Sprite;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace eng

class Bridge;
class Building;
class IArg;
class ImplicitError;
class InfoLayer;
class ScoreLabel;
class TutorialsBillboard;
class Unit;

class SceneManager : public eng::Ref {
public:
    static constexpr int kGridSize = 42;
    static constexpr int kHalfTiles = PathFinder::kMapSize;

    // The objects whose footprint covers one tile, in the order they came.
    using Cell = std::vector<IGameObj*>;
    // [x][y]
    using Grid = std::array<std::array<Cell, kGridSize>, kGridSize>;
    using PathMap = PathFinder::Map;
    using Path = PathFinder::Path;

    // Stores the layers (owned by the scene), starts with an empty grid and
    // lists, and rebuilds the path map whenever a building is destroyed. The
    // scene holds the reference the constructor gives and releases it in its
    // clean-up.
    SceneManager(eng::Layer* loadingLayer, eng::Layer* worldLayer, InfoLayer* infoLayer,
                 eng::Layer* menuLayer, eng::Layer* popupLayer, ImplicitError* implicitError);

    // ---- Placement ---------------------------------------------------------
    // Puts an object on the grid: listed in every cell of its footprint, its
    // sprite added to the world layer, its nodes ordered by z. Refused off the
    // grid (also when forced); unless forced, also on the outermost row or
    // column for a building and where doesCollide says no. A building re-runs
    // the road activation. The path map is not touched.
    bool put(IGameObj* obj, eng::Vec2 tile, int z, bool force);
    bool put(IGameObj* obj, eng::Vec2 tile, int z);
    // z from getTileId at the tile; answers what the placement did.
    bool put(IGameObj* obj, eng::Vec2 tile);
    // Moves a placed object from the cells of its current location to those
    // of the tile (bounds and collision as in put; the object itself never
    // stands in its own way), refreshes the path map under both footprints
    // and re-sorts its nodes. The caller sets the object's location; the road
    // activation is not re-run.
    bool move(IGameObj* obj, eng::Vec2 tile, bool force);
    bool move(IGameObj* obj, eng::Vec2 tile);
    // Takes an object off the grid at its current location, refreshes the
    // path map there, drops the selection when it was selected and hides its
    // nodes (they stay in the world layer). The object lists are left alone:
    // the object code and the scenes fill and empty those. Always true.
    bool remove(IGameObj* obj);
    // Every attached node to z + 1, except those tagged 0 (ground plates and
    // shadows), which go to 0 so that they lie under every object.
    void reorder(IGameObj* obj, int z);
    // The drawing order at a tile: 0 for ground pieces; for a building
    // trunc(((42 - x) - w + 1 + (42 - y)) x 100) with w its width (the height
    // does not enter); else (84 - x - y) x 100. Tiles nearer the top of the
    // picture get smaller numbers and are drawn first.
    int getTileId(IGameObj* obj, int x, int y);
    // At the object's own location, truncated.
    int getTileId(IGameObj* obj);

    // ---- Queries -------------------------------------------------------------
    // True when the object may not stand with its lowest corner at the tile.
    // Only the corner decides whether to look further: when the corner tile is
    // empty the answer is "free" even if something covers the rest of the
    // footprint. Stored homes are attached through this very test when they
    // are loaded, so it must keep accepting what it accepted when they were
    // saved. Units walk over ground pieces.
    bool doesCollide(IGameObj* obj, eng::Vec2 tile);
    // The same test over the whole footprint: true when anything that collides
    // stands on any of its tiles. The player's placement and move checks use
    // this one, so a new or moved building never overlaps another.
    bool doesFootprintCollide(IGameObj* obj, eng::Vec2 tile);
    // True when the half-tile is blocked for walking: off the grid, or under
    // an intact object that blocks it and is not a ground piece.
    bool doesCollideAccurate(eng::Vec2 halfTile);
    // A copy of one cell's list; empty (with a log line) off the grid.
    Cell getObjectsAt(eng::Vec2 tile);
    // The cells (i, j) on the grid with (i - c.x)^2 + (j - c.y)^2 <= r^2, i
    // outer and j inner, both ascending.
    std::vector<Cell*> GetTilesInCircleArea(eng::Vec2 centre, int radius);
    std::vector<Cell> GetObjectsOfTilesInCircleArea(eng::Vec2 centre, int radius);
    // The tile under the centre of the screen, each coordinate rounded and
    // kept within 0..41.
    eng::Vec2 getRelativeScreenCenter();

    // ---- Roads ---------------------------------------------------------------
    // For every building, in list order: ground pieces are active; any other
    // is active when a road lies in a cell touching one of its four sides
    // (corners do not count).
    virtual void activateBuildings();
    // Holds the road activation and the road pictures back while many
    // buildings are placed at once (a home being loaded): every
    // activateBuildings() and updateRoads() meanwhile is only remembered, and
    // the end of the outermost batch runs each that was asked for once, the
    // road pictures first. Each placement otherwise re-activates every
    // building and re-picks every road's picture, which made loading a base
    // quadratic in its buildings.
    class PlacementBatch {
    public:
        explicit PlacementBatch(SceneManager* world);
        ~PlacementBatch();
        PlacementBatch(const PlacementBatch&) = delete;
        PlacementBatch& operator=(const PlacementBatch&) = delete;

    private:
        eng::RefPtr<SceneManager> world_;
    };
    // The variant rooted at the office: active are the roads, the buildings
    // reached from the office through side-touching roads, and what touches
    // those. No game code calls it.
    virtual void activateBuildings2();
    // Every road re-picks its picture from its neighbours.
    void updateRoads();

    // ---- Path finding --------------------------------------------------------
    // Rebuilds the whole half-tile map from the grid.
    void findPathCreateMap();
    // The way for obj from its location to the target tile; empty when there
    // is none (see PathFinder::findPath).
    Path findPath(IGameObj* obj, eng::Vec2 targetTile);
    // The steps of a search on a working map (see PathFinder).
    static void findPath_expandMap(PathMap& map, int depth, eng::Vec2 goal);
    static Path findPathShortest(const PathMap& map, eng::Vec2 start, eng::Vec2 goal);
    static Path findPathStupid(const PathMap& map, eng::Vec2 start, eng::Vec2 goal);
    static Path findPathAStar(const PathMap& map, int ax, int ay, int bx, int by);
    // True when an object on that tile blocks it (IGameObj::blocksTile);
    // also off the grid, where nothing may be deployed.
    bool isBlocked(eng::Vec2 tile);

    // ---- Layers --------------------------------------------------------------
    InfoLayer* getInfoLayer() { return infoLayer; }
    eng::Layer* getPopupLayer() { return popupLayer; }

    // ---- Scene services ------------------------------------------------------
    // Touch routing and selection, modal windows, popup menus and error
    // boxes, pause and resume, the HUD counters and the tutorial helpers
    // declare their members here, one section each, and define them in their
    // own SceneManager<Service>.cpp.

    // ---- Scene services: touch routing and selection (SceneManagerTouch.cpp)
    // The scene turns a finger into a tile and hands it here; the objects
    // listed in that cell decide what it means, first taker wins, in list
    // order. Tiles are truncated; outside 0..41 nothing is offered. Only the
    // selected object ever sees a drag.
    bool notifyTouchBegin(eng::Vec2 tile, const IGameObj::Touches& touches);
    // True when the selected object took the drag (the map then stays put):
    // it is offered the move when it covers previousTile, else when it is
    // listed at tile.
    bool notifyTouchMove(eng::Vec2 previousTile, eng::Vec2 tile, const IGameObj::Touches& touches);
    // The end of a drag the selected object took; flag is not used.
    bool notifyTouchMoveFinished(eng::Vec2 tile, const IGameObj::Touches& touches, bool flag);
    // A tap; when no object takes it the selection ends (a tap on open
    // ground closes the open menu). Off the grid the selection stays.
    bool notifyTouchEnd(eng::Vec2 tile, const IGameObj::Touches& touches, bool flag);
    // Another player's base (a raid, a visit): no drag reaches an object, so
    // nothing is moved and no move request goes out, and every tap only
    // inspects (the menus open read-only).
    bool readOnly = false;
    // Lets go of the current selection first (false, with nothing changed,
    // when it refuses). Selecting the selected object again leaves it
    // deselected; a null object only deselects.
    bool selectObject(IGameObj* obj, bool flag);
    // False when obj is not the selected object or refuses to let go.
    bool deselectObject(IGameObj* obj);
    // Ends the current selection, if any: true when nothing stays selected,
    // false when the selected object refused to let go (a pending building).
    bool deselectObject();
    void showMenu(IGameObj* obj, bool flag);
    bool hideMenu(IGameObj* obj);

    // ---- Scene services: windows, pause and resume (SceneManagerServices.cpp)
    // The window classes are declared by these signatures ("class
    // ModalLayer*"), so the world's header needs none of their headers.
    // One button of a player-row popup menu; defined in core/PopupMenu.h.
    struct PopupButton;

    // Touch off (on) for the world, HUD and menu layers, in that order.
    void pause();
    void resume();
    // A new empty window over a full-screen mask that swallows touches, in
    // the popup layer. The scene pauses; the window's close resumes it (the
    // resume listener replaces every earlier AfterModalClosed listener, so
    // with stacked windows the first close resumes). raise puts it above
    // every open window. None when no window could be made.
    class ModalLayer* createModalLayer(bool raise);
    // Puts the window and its mask above every child of the popup layer.
    void raiseModalLayer(class ModalLayer* window);
    // A popup menu beside node (none: where it stands), over a mask that
    // closes it when tapped, always above every other window.
    class PopupMenu* createPopupMenu(eng::Node* node);
    // An error box; the scene pauses until the box leaves the scene.
    class ErrorLayer* createError();
    // The popup of a player's row: the given buttons, then "view_map"
    // (raises StartVisitScene, leaves the menu open) when asked, then
    // "profile" (raises ShowProfileEvent); both with the user id.
    class PopupMenu* MakeCustomePopupMenu(eng::Node* node, int userId, const std::vector<PopupButton>& items,
                                          bool showViewMap);

    // ---- Scene services: tutorial services (SceneManagerTutorial.cpp) --------
    // The tutorial flag and step name outlive scenes. Every service below
    // does nothing while the flag is off, so the tutorial script may call
    // them unconditionally.
    // An empty state leaves the step name unchanged.
    static void SetTutorialMode(bool mode, const std::string& state);
    static bool GetTutorialMode();
    static void SetTutorialState(const std::string& state);
    static std::string GetTutorialState();
    // A bobbing arrow hung on node, over the middle of its top edge shifted
    // by offset; rotation in degrees. An earlier arrow always goes first
    // (hideOld is kept for the callers' sake): two arrows would point at two
    // steps.
    void ShowTutorialPointerArrow(eng::Node* node, eng::Vec2 offset, bool hideOld, float scale,
                                  float rotation);
    void hideTutorialPointerArrow();
    // The scene's board (made on first use in the popup layer) shows the
    // texts with the tutorial's character; see TutorialsBillboard.
    void ShowTutorialMessage(const std::string& text, bool animate, bool leftSide,
                             std::function<void()> callback);
    void ShowTutorialMessages(const std::vector<std::string>& texts, bool animate, bool leftSide,
                              std::function<void()> callback);
    static constexpr const char* kTutorialArrowFrame = "TutorialArrowToChoise.png";  // sic: the sheet's name
    static constexpr const char* kTutorialCharacterFrame = "tutorial_man01.png";
    static constexpr int kTutorialBoardZ = 10000;
    static inline bool _tutorialMode = false;
    static inline std::string _tutorialState;
    // Watches tutorialArrow: the node it points at may be freed (a window
    // closes) while the member still holds the arrow, which hiding must then
    // only forget.
    eng::WeakRef<eng::Node> tutorialArrowWatch;

    // ---- Scene services: HUD counters (SceneManagerHud.cpp) ----------------
    // The player's name and gang and the money, oil, gem, level and respect
    // counters along the top of the screen, plus the connection indicator.
    // The scenes wire the updates below to the resource events, so the
    // economy never needs to know the HUD exists.
    // Builds every HUD element into the info layer (the connection indicator
    // into the popup layer). Runs once: a second call does nothing.
    void buildHud();
    // Money counter, fill bar and icon pulse; the banks refresh their fill.
    void updateFunds(int money, int capacity);
    // Expects an Int2Arg (oil, capacity); anything else is ignored.
    void updateOil(IArg* arg);
    void updateGems(int gems);
    // Adds points to experience (the stored total at loading, gains after).
    void updateLevel(int points);
    // Raises RespectChanged with an Int1Arg.
    void updateRespect(int respect);
    // The level for an experience total: the first index whose threshold is
    // above it (0 points is level 1), capped at the table's last index.
    static int levelForExperience(int experience);
    // Experience needed for each level.
    static const std::array<int, 41>& experienceThresholds();
    // Called whenever updateLevel or updateRespect computes a new value; the
    // player's record (above this folder) hooks in here to keep its copy.
    static inline std::function<void(int)> onHudLevelComputed;
    static inline std::function<void(int)> onHudRespectComputed;
    // The storage total a tap on the money or oil icon tells; set by the
    // resource managers, which live above this folder.
    static inline std::function<int()> fundTotalStorage;
    static inline std::function<int()> oilTotalStorage;
    // A tap on the gem icon opens the coupon window (owned by the gem-shop
    // code of the competitive folder, which hooks in here at start-up).
    static inline std::function<void(SceneManager*)> onGemTapped;
    static constexpr const char* kHudCounterFont = "fonts/BitmapBerlinB.fnt";
    static constexpr const char* kHudBarEmpty = "bars/moneyEmpty.png";
    static constexpr const char* kHudBarFull = "bars/moneyFull.png";
    static constexpr float kHudIconWidth = 60;
    static constexpr double kHudPulseSeconds = 0.1;
    static constexpr float kHudPulseGrowth = 0.05f;
    eng::Label* nameLabel = nullptr;
    eng::Label* gangLabel = nullptr;
    eng::ui::Button* moneyButton = nullptr;
    ScoreLabel* moneyLabel = nullptr;
    eng::ProgressTimer* moneyBar = nullptr;
    eng::ui::Button* oilButton = nullptr;
    ScoreLabel* oilLabel = nullptr;
    eng::ProgressTimer* oilBar = nullptr;
    eng::Node* gemGroup = nullptr;
    eng::ui::ImageView* gemButton = nullptr;
    ScoreLabel* gemLabel = nullptr;
    eng::Node* levelGroup = nullptr;
    eng::Sprite* levelIcon = nullptr;
    ScoreLabel* levelLabel = nullptr;
    eng::Label* levelNumberLabel = nullptr;
    eng::ProgressTimer* levelBar = nullptr;
    eng::Node* respectGroup = nullptr;
    eng::Sprite* respectIcon = nullptr;
    ScoreLabel* respectLabel = nullptr;
    float moneyIconScale = 1;
    float oilIconScale = 1;
    float gemIconScale = 1;
    float levelIconScale = 1;
    float respectIconScale = 1;
    eng::Sprite* netIcon = nullptr;
    // ---- End of HUD counters ------------------------------------------------

    // ---- World state ---------------------------------------------------------
    Grid grid;
    // Objects and their nodes belong to others; the layers to the scene.
    eng::Layer* loadingLayer = nullptr;
    // The scene's map layer: every object node is its child.
    eng::Layer* worldLayer = nullptr;
    InfoLayer* infoLayer = nullptr;
    // Holds the menu of the selected object.
    eng::Layer* menuLayer = nullptr;
    // Holds modal windows, popup menus, error boxes and the tutorial board.
    eng::Layer* popupLayer = nullptr;
    ImplicitError* implicitError = nullptr;
    // Created on first use by the tutorial services.
    TutorialsBillboard* tutorialsBillboard = nullptr;
    eng::Node* tutorialArrow = nullptr;
    int experience = 0;
    // A building waits for the player to confirm its placement; taps on the
    // HUD are not tested meanwhile.
    bool pendingPlacement = false;
    bool paused = false;
    IGameObj* selectedObject = nullptr;

    // Every building of the scene, in insertion order; not owned.
    ObjectList<Building> buildings;
    // Every unit that ticks. Whoever lists a unit other than a soldier hands
    // one reference to the world, which releases it when it is destroyed;
    // soldiers belong to the battle code.
    ObjectList<Unit> units;
    // The bridges of a battle map; whoever lists one hands one reference to
    // the world, which releases it when it is destroyed.
    ObjectList<Bridge> bridges;

    // -1 blocked, 0 free; agrees with doesCollideAccurate as of the last
    // rebuild or local refresh. All free until the first rebuild.
    PathMap pathMap{};

protected:
    ~SceneManager() override;

private:
    struct Footprint;

    // Open PlacementBatch scopes, and what was asked for meanwhile.
    int placementBatches_ = 0;
    bool activationPending_ = false;
    bool roadsPending_ = false;

    Footprint footprintAt(IGameObj* obj, eng::Vec2 tile) const;
    bool collidesAt(IGameObj* obj, eng::Vec2 tile, bool cornerDecides);
    bool cellCollides(const Cell& cell, IGameObj* obj, eng::Vec2 tile) const;
    // The cells an object is listed in at its current location.
    Footprint placedFootprint(IGameObj* obj) const;
    void unlist(IGameObj* obj, const Footprint& cells);
    void list(IGameObj* obj, const Footprint& cells);
    void refreshPathMap(const Footprint& cells);
    bool roadTouchesSides(const Footprint& cells) const;
    std::vector<IGameObj*> buildingsTouchingSides(const Footprint& cells) const;
};
