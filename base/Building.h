#pragma once
// A structure on the map: the home's own buildings, decorations, roads and
// bridges, and the defenses. It adds to a map object what a structure has: a
// type and a level that index the building data table, a title, the road
// activation, the construction display (scaffold and job bar), placement and
// moving, the tap menu, damage, and the marker that says an upgrade is
// affordable. Kinds derive from it and override a few operations; a plain
// Building serves for "home", "fountain", "monument_ww2", "tree1", "tree2" and
// unknown types.
//
// Only BuildingFactory::newBuilding makes buildings, and it runs init() right
// after the constructor. The scene given to the constructor is the building's
// only link to the world: the grid, the world layer that draws every node of
// the building, and the selection.
//
// Ownership: the building's nodes belong to the layers they are added to; the
// building keeps plain pointers to them (and lists them in `attached` so they
// move with it). The job is not owned either: the job clears `job` when it
// ends. Everything runs on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/EventManager.h"
#include "core/IGameObj.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Action;
class Layer;
class Menu;
class MenuItem;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

class Job;
class SceneManager;

class Building : public IGameObj {
public:
    // One row of the info and upgrade pages: (name, translated title,
    // current value, next-level value). The name picks the row's icon.
    using InfoItem = std::tuple<std::string, std::string, int, int>;
    using InfoItems = std::vector<InfoItem>;

    // Tiles of footprint width are drawn 60 world units wide.
    static constexpr int kUnitsPerTile = 60;
    // Local z-order of a job bar: above every building of the map.
    static constexpr int kJobBarZ = 11000;
    // The picture of any type that has no looks of its own. The misspelt
    // folder is the name the sprite sheets carry.
    static constexpr const char* kUnknownPicture = "buildlings/unknown.png";

    // Reads the title and the health of the level from the data table. Draws
    // nothing and does not touch the grid; the tile becomes the location in
    // init().
    Building(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location);

    // ---- IGameObj: footprint and collision ---------------------------------
    // Covers x .. x + w - 1 by y .. y + h - 1.
    bool isFilled(eng::Vec2 tile) override;
    // Rectangles that only share an edge count as touching.
    bool collide(IGameObj* other, eng::Vec2 tile) override;
    // Blocks its inner half-tiles, leaving a half-tile margin to walk on.
    bool collideAccurate(eng::Vec2 halfTile) override;
    // Inside the shadow's bounding box.
    bool collidePixelBased(eng::Vec2 point) override;
    // attach(false).
    bool attach() override;

    // ---- IGameObj: touch, selection and menu --------------------------------
    bool onTouchMove(const Touches& touches, eng::Vec2 previousTile, eng::Vec2 tile) override;
    bool onTouchMoveFinished(const Touches& touches, eng::Vec2 tile) override;
    bool onTouchEnd(const Touches& touches, eng::Vec2 tile, bool flag) override;
    bool onSelect() override;
    bool onDeselect() override;
    // The tap menu: info, upgrade, cancel and gem buttons as the state allows.
    eng::Node* createMenu(bool readOnly) override;
    bool showMenu(eng::Layer* menuLayer, bool readOnly) override;
    bool hideMenu(eng::Layer* menuLayer) override;

    // ---- IGameObj: placement and jobs ---------------------------------------
    // Stores the tile, moves the nodes, re-runs the road activation and
    // re-picks the picture.
    void setLocation(eng::Vec2 tile) override;
    // Keeps the job (weakly), shows the scaffold and the job bar.
    void setJob(Job* job) override;
    void showUpgradeBar() override;
    void hideUpgradeBar() override;
    // The hooks that end a build or an upgrade: level, experience, refunds.
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    // The sprite and the upgrade marker; the creator calls it once.
    void init() override;
    // Retries a held-back move request.
    void tick(float dt) override;

    // ---- IGameObj: damage (BuildingDamage.cpp) -----------------------------
    void SetCurrentHealth(float health) override;
    void Hit(float damage) override;
    void Destruct() override;
    void PlayDestructionAnimation() override;
    // The type followed by "-icon.png".
    std::string getIconAddress() override;

    // ---- IGameObj: kind queries ---------------------------------------------
    bool isBuilding() const override { return true; }
    // Roads, bridges and dynamite carry the IGround marker.
    bool isGround() const override;
    std::string getBuildingType() const override { return type; }

    // ---- Building's own operations, in slot order ---------------------------
    virtual void saveOriginalLocation();
    virtual eng::Vec2 getOriginalLocation();
    // Sends the move to the server, or holds it back until the id is known.
    // A move the server refuses puts the building back where the server has
    // it (returnToServerLocation); a reply that is no JSON object is a
    // consistency failure.
    virtual void updateLocation();
    virtual void returnToServerLocation();
    virtual void showFault();
    virtual void hideFault();
    virtual void disablePending();
    // Placement from the build shop: accept and cancel buttons; `confirm`
    // runs on accept and ends the placement when it answers true.
    virtual void enablePending(std::function<bool()> confirm);
    virtual void showPendingOptions();
    virtual void hidePendingOptions();
    // Deselects, stores the flag and shows or hides the scaffold.
    virtual void setUnderConstruction(bool on);
    virtual void showConstruction();
    virtual void hideConstruction();
    // updateSprite(true).
    virtual void updateSprite();
    // Footprint, anchor and picture for the plain types (roads included).
    void updateSprite(bool notifyNeighbours) override;
    // Puts the building on the grid (flag: force, passed to
    // SceneManager::put) and draws its ground and shadow.
    virtual bool attach(bool flag);
    // True when a road at the tile would only partly touch its neighbours.
    virtual bool checkRoadForFault(eng::Vec2 tile);
    virtual void onBuildStarted();
    // Nothing in a plain building; kinds react to a started upgrade.
    virtual void onUpgradeStart();
    // The upgrade and info pages (BuildingPages.cpp): windows of the scene;
    // none without a scene to open them in.
    virtual eng::Node* showUpgrade();
    virtual eng::Node* showInfo();
    virtual InfoItems getInfoItems();
    // Buys the rest of the job's time with gems; the int is not used.
    virtual void finishJobUsingGem(int unused, bool confirmed);
    void activate() override;
    void deactivate() override;
    // Registers the listeners of the upgrade marker (home village only).
    virtual void finalize();
    // Shows a frame by name, or, animated, the frames of a "%d" pattern
    // numbered from 1, and rescales the building to its footprint.
    virtual void updateSprite(const std::string& name, bool animated);

    // ---- Not virtual ------------------------------------------------------
    // Fades the upgrade marker in when the next level is affordable and
    // allowed, out otherwise. (The misspelling is the name callers use.)
    void toggleUgradeAvailable();
    // Creates and updates the battle health bar.
    void UpdateProgress();
    // The selection of the scene drops this building (when it holds it).
    void deselect();

    // ---- Battle clean-up (BuildingDamage.cpp) -----------------------------
    // After a rocket's blast: stops and hides its particles, takes the
    // destroyed building off the scene's list and the grid, and hides the
    // health bar. Nothing for a building that still stands.
    void FinalDestruction(eng::ParticleSystem* blast);

    // ---- Fields -------------------------------------------------------------
    // Where the building stood when it was last selected or placed.
    eng::Vec2 originalLocation;
    // The tile the server last accepted: the record's, the build's, or the
    // last move it answered with success.
    eng::Vec2 serverLocation;
    eng::Action* faultBlinkAction = nullptr;
    eng::Action* selectBlinkAction = nullptr;
    bool faultShown = false;
    // 1 is the first level; a building placed from the shop has 0 until built.
    int level;
    std::string type;
    // A move waits for the server id before it is sent.
    bool locationUpdatePending = false;
    std::string title;
    eng::Node* menuTitleNode = nullptr;
    eng::Sprite* groundSprite = nullptr;
    eng::Sprite* shadowSprite = nullptr;
    eng::Sprite* moveBox = nullptr;
    // Content size of the first frame ever shown; the scale rule divides by
    // its width.
    eng::Size nativeSpriteSize;
    // Frames and pause of an animated picture.
    int frameCount = 13;
    float framePause = 0;
    bool pendingMode = false;
    eng::Menu* pendingOptionsMenu = nullptr;
    std::function<bool()> pendingConfirm;
    bool underConstruction = false;
    eng::Sprite* constructionSprite = nullptr;
    eng::Sprite* healthBarBack = nullptr;
    eng::Sprite* healthBarFront = nullptr;
    eng::MenuItem* upgradeMarker = nullptr;
    bool hitBlinking = false;

protected:
    // Drops the listeners this building registered, so that a building
    // released before the scene's clean-up (a cancelled shop placement) is
    // never called back.
    ~Building() override;

    // Registers a listener of a named event that is removed with the
    // building. The tag is the bus tag (kinds that drop a group of their
    // listeners early pass their own).
    void listenWhileAlive(const std::string& eventName, std::function<void()> callback, int tag = 0);
    // The same for the job-finish and money lists of the bus.
    void listenToJobFinishWhileAlive(std::function<void()> callback);
    void listenToFundChangeWhileAlive(std::function<void()> callback);
    // Forgets the named listeners that the bus no longer holds (a kind that
    // cleaned a group of them by tag).
    void forgetRemovedListeners();

    // The scene's world layer, or none.
    eng::Layer* worldLayer() const;
    // Adds a node to the attached list and to the world layer.
    void attachNode(eng::Node* node, int localZ);
    // Takes a node out of the attached list and the world layer.
    void detachNode(eng::Node* node);
    // int(footprint width x 60) / the native width, or 1 without a native size.
    float footprintScale() const;
    // A kind's looks after its picture is shown: anchor and absolute scale.
    void applyLooks(eng::Vec2 anchor, float absoluteScale);
    // A menu entry scaled to 70 units wide, from sprite frames or, when
    // fromFrames is false, from picture files; none (logged) when the normal
    // picture is missing. The tap runs onTap while the building lives.
    eng::MenuItem* menuEntry(const std::string& normal, const std::string& pressed, bool fromFrames,
                             std::function<void(Building*)> onTap);
    // Appends an entry to a menu made by createMenu (ignores none).
    static void appendEntry(eng::Node* menu, eng::MenuItem* entry);

private:
    // The callable is held weakly: it stays identifiable (its storage cannot
    // be reused by another listener) without keeping the listener alive.
    struct NamedListener {
        std::string eventName;
        std::weak_ptr<const EventManager::Callback> callable;
    };
    static const EventManager::FunctionPack* findListener(const NamedListener& listener);
    std::vector<NamedListener> namedListeners_;
    // The sprite is listed in `attached` like every node, but until the grid
    // puts it into the world layer nothing else holds it.
    eng::RefPtr<eng::Sprite> spriteHold_;
    // isGround's answer once asked: the kind never changes, and the path map
    // asks it for every half tile of the map.
    mutable signed char ground_ = -1;
    // The upgrade marker's last answer (-1 before the first): an unchanged
    // answer leaves the fade that runs alone, since every building asks again
    // on every job start.
    int markerShown_ = -1;
};
