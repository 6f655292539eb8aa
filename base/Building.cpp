/*
 * Implements what the map's buildings share: picture, footprint, selection, construction state,
 * upgrade marker, menus and moves. init makes the sprite, attach then enters the building in the
 * grid, and finalize starts the listeners that keep the marker current. Besides the current tile,
 * two more are remembered: originalLocation, where a bad drop goes back to, and serverLocation,
 * where a refused move goes back to. A drag runs through onTouchMove and onTouchMoveFinished to
 * updateLocation, which holds the request back until the building has an id. The complete hooks
 * raise the level; the cancelled hooks refund half the cost.
 */
#include "base/Building.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

#include "base/BuildingLinks.h"
#include "base/IGround.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/Road.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Random.h"
#include "engine/ShaderProgram.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextMetrics.h"

namespace {
constexpr const char* kTag = "Building";

// Action tag of an animated picture; a new animation stops the old one.
constexpr int kAnimationTag = 1;
// Time per picture of an animation; a run of five frames takes half a second before its
// framePause.
constexpr double kFrameSeconds = 0.1;
constexpr double kMarkerFadeSeconds = 0.5;
constexpr int kMarkerFadeTag = 4402;
constexpr const char* kMarkerPicture = "icons3/upgrade_available.png";
constexpr float kMarkerWidth = 50;
constexpr float kMenuButtonWidth = 70;
// The distance from one menu button to the next: with buttons 70 wide it leaves a gap of 15, a
// number showMenu uses again when it works out the width of the row.
constexpr float kMenuButtonStep = 85;
constexpr const char* kTitleFont = "fonts/BerlinBFixed.ttf";
constexpr float kTitleFontSize = 58;
constexpr int kTitleZAboveSprite = 12000;
constexpr int kTopZ = INT_MAX;
// Lifts a building that stands on a bad tile, and also the accept and cancel buttons of a pending
// placement, over the rest of the map.
constexpr int kFaultZ = 100000;
// The pending menu of the tutorial's building points its arrow this late.
constexpr double kTutorialArrowDelaySeconds = 0.1;
constexpr const char* kMoveBoxPicture = "buildings/move_box.png";
constexpr const char* kSelectSound = "sounds/select.mp3";

// These types stand directly on the grass: attach gives them no ground picture.
bool isPlainDecoration(const std::string& type) {
    return type == "monument_ww2" || type == "tree1" || type == "tree2";
}

// Returns null when the normal frame is missing, so callers must test the result before adding or
// placing it. The scale brings each button to the same width: a frame 140 wide gets 70 / 140 =
// 0.5.
eng::MenuItemSprite* frameButton(const std::string& normal, const std::string& pressed,
                                 eng::MenuItem::Callback callback) {
    eng::Sprite* up = eng::Sprite::createWithFrameName(normal);
    eng::Sprite* down = eng::Sprite::createWithFrameName(pressed);
    if (!up) {
        eng::Log::warn(kTag, "no menu button frame \"" + normal + "\"");
        return nullptr;
    }
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(up, down, nullptr, std::move(callback));
    if (item && item->contentSize().width > 0) item->setScale(kMenuButtonWidth / item->contentSize().width);
    return item;
}

// A stream writes 12.0f as "12", where std::to_string would write "12.000000"; the move request
// and the log lines both use this short form.
std::string decimal(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}
}  // namespace

Building::Building(SceneManager* scene, int id, int level, std::string type, eng::Vec2 location)
    : IGameObj(id), originalLocation(location), level(level), type(std::move(type)) {
    sceneManager = scene;
    blocksTile = true;

    // The parameter named type was moved from in the initializer list, so from here on the member
    // has to be read through this->.
    const rapidjson::Value& entry = StructureManager::getStructureInfo(this->type);
    const std::string titleKey = "title_" + Lang::GetLangKey();
    if (entry.IsObject()) {
        const auto member = entry.FindMember(titleKey.c_str());
        // The table may come from the server's home record; the title is shown.
        if (member != entry.MemberEnd() && member->value.IsString())
            title = eng::toValidUtf8(
                std::string_view(member->value.GetString(), member->value.GetStringLength()));
    }
    if (title.empty())
        eng::Log::warn(kTag,
                       "no \"" + titleKey + "\" for the type \"" + eng::Log::outside(this->type) + "\"");

    // Health is taken only when the level's entry holds an integer; otherwise both health fields
    // keep the values they had before this block.
    const rapidjson::Value& levelEntry = StructureManager::getLevelInfo(this->type, level);
    if (levelEntry.IsObject()) {
        const auto health = levelEntry.FindMember("health");
        if (health != levelEntry.MemberEnd() && health->value.IsInt()) {
            totalHealth = static_cast<float>(health->value.GetInt());
            currentHealth = totalHealth;
        }
    }
}

// Listeners filed under this building as owner go in one call. The named events have no owner, so
// each entry is found again by comparing its callable with the one remembered in namedListeners_.
// Without this, the callbacks that finalize registers would run with a dangling this.
Building::~Building() {
    EventManager::removeListenersOf(this);
    for (const NamedListener& listener : namedListeners_) {
        const auto callable = listener.callable.lock();
        // An expired callable means that the event's list has already dropped the listener, so
        // there is nothing left to erase.
        if (!callable) continue;
        const auto it = EventManager::namedEventsLisneters.find(listener.eventName);
        if (it == EventManager::namedEventsLisneters.end()) continue;
        auto& list = it->second;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const EventManager::FunctionPack& pack) { return pack.function == callable; }),
            list.end());
        if (list.empty()) EventManager::namedEventsLisneters.erase(it);
    }
}

// ---- Listeners -------------------------------------------------------------

void Building::listenWhileAlive(const std::string& eventName, std::function<void()> callback, int tag) {
    // The event's argument is dropped, so one parameterless callback can serve events with
    // different arguments.
    EventManager::ListenByTag(
        eventName, [callback = std::move(callback)](IArg*) { callback(); }, tag);
    const auto it = EventManager::namedEventsLisneters.find(eventName);
    if (it == EventManager::namedEventsLisneters.end() || it->second.empty()) return;
    // The last entry of the event's list is taken as the one just registered, so nothing may be
    // registered for the event between the two steps. The building keeps only a weak hold on the
    // callable: the event's list decides how long it lives.
    namedListeners_.push_back({eventName, it->second.back().function});
}

void Building::listenToJobFinishWhileAlive(std::function<void()> callback) {
    EventManager::onJobFinishListeners.add([callback = std::move(callback)](Job*) { callback(); }, this);
}

void Building::listenToFundChangeWhileAlive(std::function<void()> callback) {
    EventManager::onFundChangeListeners.add([callback = std::move(callback)](int, int) { callback(); }, this);
}

// Keeps just the records whose callable is still registered under its event name, so
// namedListeners_ does not grow with entries that were removed elsewhere.
void Building::forgetRemovedListeners() {
    std::vector<NamedListener> kept;
    for (NamedListener& listener : namedListeners_)
        if (findListener(listener) != nullptr) kept.push_back(std::move(listener));
    namedListeners_ = std::move(kept);
}

// The result points into the event's own list, so it must be used before that list changes. Null
// stands for an expired callable, an unknown event or a listener that is no longer listed.
const EventManager::FunctionPack* Building::findListener(const NamedListener& listener) {
    const auto callable = listener.callable.lock();
    if (!callable) return nullptr;
    const auto it = EventManager::namedEventsLisneters.find(listener.eventName);
    if (it == EventManager::namedEventsLisneters.end()) return nullptr;
    for (const auto& pack : it->second)
        if (pack.function == callable) return &pack;
    return nullptr;
}

// ---- Small helpers -----------------------------------------------------------

eng::Layer* Building::worldLayer() const {
    return sceneManager ? sceneManager->worldLayer : nullptr;
}

void Building::deselect() {
    if (sceneManager) sceneManager->deselectObject(this);
}

// The node is listed in attached even when there is no world layer to add it to; in that case it
// has no parent, which detachNode allows for.
void Building::attachNode(eng::Node* node, int localZ) {
    if (!node) return;
    attached.push_back(node);
    if (eng::Layer* layer = worldLayer()) layer->addChild(node, localZ);
}

void Building::detachNode(eng::Node* node) {
    if (!node) return;
    // The list entry goes first, because leaving the parent can drop the last reference and free
    // the node. Callers set their own pointer to null afterwards for the same reason.
    attached.erase(std::remove(attached.begin(), attached.end(), node), attached.end());
    if (node->parent()) node->removeFromParent(true);
}

float Building::footprintScale() const {
    // Written as a negated comparison so that zero, negative and NaN widths all end in the neutral
    // scale 1 instead of a division.
    if (!(nativeSpriteSize.width > 0)) return 1;
    // Scales the picture to the width of the footprint, measured against nativeSpriteSize, the
    // size of the first picture, and not against the one shown now.
    return static_cast<float>(static_cast<int>(size.x * kUnitsPerTile)) / nativeSpriteSize.width;
}

// To be called after updateSprite, which sets the footprint's scale and the stored anchor again
// each time; Bank does it in that order. The anchor is also stored in anchorPoint, so that the
// shadow made in attach gets the same one.
void Building::applyLooks(eng::Vec2 anchor, float absoluteScale) {
    anchorPoint = anchor;
    setScale(absoluteScale);
    if (sprite) sprite->setAnchor(anchorPoint);
}

eng::MenuItem* Building::menuEntry(const std::string& normal, const std::string& pressed, bool fromFrames,
                                   std::function<void(Building*)> onTap) {
    // The menu can outlive the building, so the button holds a weak reference and a tap after the
    // building has gone does nothing.
    eng::WeakRef<Building> self(this);
    eng::MenuItem::Callback callback = [self, onTap = std::move(onTap)](eng::MenuItem*) {
        if (Building* b = self.get()) onTap(b);
    };
    if (fromFrames) return frameButton(normal, pressed, std::move(callback));
    eng::Sprite* up = eng::Sprite::create(normal);
    if (!up) {
        eng::Log::warn(kTag, "no menu entry picture \"" + normal + "\"");
        return nullptr;
    }
    eng::MenuItemSprite* item =
        eng::MenuItemSprite::create(up, eng::Sprite::create(pressed), nullptr, std::move(callback));
    if (item && item->contentSize().width > 0) item->setScale(kMenuButtonWidth / item->contentSize().width);
    return item;
}

// Accepts the null that menuEntry returns for a missing picture, so a caller can pass its result
// straight on.
void Building::appendEntry(eng::Node* menu, eng::MenuItem* entry) {
    if (menu && entry) menu->addChild(entry);
}

// ---- Footprint and collision -------------------------------------------------

bool Building::isFilled(eng::Vec2 t) {
    // The far edges are left out: a building at x = 10 with width 3 fills 10, 11 and 12 but not
    // 13, so neighbours standing side by side never share a tile.
    return location.x <= t.x && t.x < location.x + size.x && location.y <= t.y && t.y < location.y + size.y;
}

bool Building::collide(IGameObj* other, eng::Vec2 t) {
    if (!other) return false;
    const eng::Vec2 o = other->getSize();
    const float x = location.x, y = location.y, w = size.x, h = size.y;
    // Two rectangles are apart only if one ends strictly before the other begins. Edges that meet
    // therefore count: x = 10 with width 3 against t.x = 13 gives 13 < 13, which is false, so that
    // axis does not separate them.
    return !(x + w < t.x || t.x + o.x < x || y + h < t.y || t.y + o.y < y);
}

bool Building::collideAccurate(eng::Vec2 p) {
    const float x = location.x, y = location.y, w = size.x, h = size.y;
    // The point is compared with doubled tile coordinates, the near edge left out and the far edge
    // included. At x = 10 with width 3, p.x has to be above 20 and at most 2 * (10 + 3 - 1) = 24.
    return 2 * x < p.x && p.x <= 2 * (x + w - 1) && 2 * y < p.y && p.y <= 2 * (y + h - 1);
}

bool Building::collidePixelBased(eng::Vec2 point) {
    // The test uses the bounding box of the shadow, so a building without a shadow picture is
    // never hit this way.
    return shadowSprite && shadowSprite->boundingBox().contains(point);
}

bool Building::isGround() const {
    // The cast runs once and its answer is kept; a negative ground_ means not asked yet. The first
    // question must not come from a constructor: there the derived class does not exist yet, and
    // the cached answer would be 0 for good.
    if (ground_ < 0) ground_ = dynamic_cast<const IGround*>(this) != nullptr ? 1 : 0;
    return ground_ == 1;
}

std::string Building::getIconAddress() {
    return type + "-icon.png";
}

// ---- Life cycle ----------------------------------------------------------------

void Building::init() {
    // The first call creates the sprite and sets the footprint size. setLocation below picks the
    // picture a second time, because a road's frame depends on the tile it stands on.
    updateSprite();
    // The sprite is only listed, not added to the layer as attachNode would do: the grid puts it
    // into the world.
    if (sprite) attached.push_back(sprite);
    setLocation(originalLocation);
    // A building made from a server record stands where the server has it.
    serverLocation = originalLocation;

    eng::Sprite* normal = eng::Sprite::create(kMarkerPicture);
    eng::Sprite* pressed = eng::Sprite::create(kMarkerPicture);
    upgradeMarker = normal ? eng::MenuItemSprite::create(normal, pressed) : nullptr;
    if (!upgradeMarker) {
        eng::Log::warn(kTag, std::string("no picture \"") + kMarkerPicture + "\"; no upgrade marker");
        return;
    }
    if (upgradeMarker->contentSize().width > 0)
        upgradeMarker->setScale(kMarkerWidth / upgradeMarker->contentSize().width);
    attachNode(upgradeMarker, sprite ? sprite->localZ() : 0);
    // Half the drawn height: a picture of 100 by 100 is scaled to 0.5, so the marker is raised by
    // 100 * 0.5 * 0.5 = 25.
    const float raise = upgradeMarker->contentSize().height * upgradeMarker->scaleY() * 0.5f;
    upgradeMarker->setPosition(getIsoLocation() + eng::Vec2(0, raise));
    // The marker starts invisible; toggleUgradeAvailable fades it in once an upgrade can be
    // started.
    upgradeMarker->setOpacity(0);
    upgradeMarker->setAnchor(eng::Vec2(0.5f, 0));
}

bool Building::attach() {
    return attach(false);
}

// Expects init to have run, since the size, scale and anchor set there are used for the ground and
// the shadow. The flag is passed on to the grid. False is returned only when there is no scene.
bool Building::attach(bool flag) {
    if (!sceneManager) {
        eng::Log::warn(kTag, "attach: \"" + eng::Log::outside(type) + "\" has no scene");
        return false;
    }
    const eng::Vec2 at = getLocation();
    const int tileId = sceneManager->getTileId(this, static_cast<int>(at.x), static_cast<int>(at.y));
    // A refusal by the grid is logged and the remaining steps still run.
    if (!sceneManager->put(this, at, tileId, flag))
        eng::Log::warn(kTag,
                       "attach: the grid refused \"" + type + "\" at " + decimal(at.x) + "," + decimal(at.y));
    // The flag may have been set before there was a scene, when showConstruction returns without a
    // scaffold. Setting it again makes the scaffold now; one that already exists is not doubled.
    if (underConstruction) setUnderConstruction(true);

    const eng::Vec2 iso = getIsoLocation();
    // The ground picture follows the footprint, so a building 3 tiles wide takes
    // "buildings/ground3.png". Roads and other ground pieces are the ground themselves and get
    // none, and a barrel gets a transparent one.
    if (!groundSprite && !isGround() && !isPlainDecoration(type)) {
        const std::string picture =
            type == "barrel" ? std::string("icons3/transparent.png")
                             : "buildings/ground" + std::to_string(static_cast<int>(size.x)) + ".png";
        groundSprite = eng::Sprite::create(picture);
        if (groundSprite) {
            groundSprite->setTag(0);
            if (groundSprite->contentSize().width > 0)
                groundSprite->setScale(static_cast<float>(static_cast<int>(size.x * kUnitsPerTile)) /
                                       groundSprite->contentSize().width);
            groundSprite->setPosition(iso);
            groundSprite->setAnchor(eng::Vec2(0.5f, 0));
            attachNode(groundSprite, 0);
        }
    }

    if (!shadowSprite) {
        // Weaponry and banks have one shadow for each two levels: level 3 gives ceil(1.5) = 2 and
        // so "bank-2-shadow.png" for a bank. The other types have a single shadow for all levels.
        const std::string frame =
            (type == "weaponry" || type == "bank")
                ? type + "-" + std::to_string(static_cast<int>(std::ceil(level * 0.5))) + "-shadow.png"
                : type + "-shadow.png";
        shadowSprite = eng::Sprite::createWithFrameName(frame);
        if (shadowSprite) {
            shadowSprite->setTag(0);
            // Scale, position and anchor are those of the building's own picture, so the shadow
            // lines up with it.
            shadowSprite->setScale(scale);
            shadowSprite->setPosition(iso);
            shadowSprite->setAnchor(anchorPoint);
            attachNode(shadowSprite, 0);
        }
    }

    sceneManager->reorder(this, tileId);
    return true;
}

// Registers the marker check for the changes its answer depends on: oil, money, jobs started or
// finished, and the end of the home's loading. The lambda holds a plain this, which works because
// the destructor takes the listeners out again.
void Building::finalize() {
    auto check = [this] { toggleUgradeAvailable(); };
    listenWhileAlive(EventManager::OnJobStarted, check);
    listenWhileAlive(EventManager::SetupHomeComplete, check);
    listenWhileAlive(EventManager::OilChanged, check);
    listenToJobFinishWhileAlive(check);
    listenToFundChangeWhileAlive(check);
}

// Sends a move that updateLocation had to put off. While the id is still below 1, updateLocation
// sets the flag again, so the next tick tries once more.
void Building::tick(float) {
    // Nothing else runs on a building's tick: the road's slowing of enemy
    // units belongs to a debug mode that is never switched on.
    if (locationUpdatePending) updateLocation();
}

void Building::activate() {
    active = true;
    // rgbShader stays empty until a building is first greyed; before that no sprite has lost its
    // colour program and there is nothing to restore.
    if (sprite && HHelper::rgbShader) eng::NodePrograms::setProgram(sprite, HHelper::rgbShader);
}

void Building::deactivate() {
    active = false;
    if (!sprite) return;
    // The colour program is the one the first greyed sprite drew with; the
    // slot holds a reference of its own, dropped with the shared shaders.
    if (!HHelper::rgbShader) {
        // This must be read before the grey program is set below; read afterwards, the slot would
        // hold the grey one and activate could never bring the colours back.
        HHelper::rgbShader = eng::NodePrograms::programOf(sprite);
        HHelper::rgbShader->retain();
    }
    eng::NodePrograms::setProgram(sprite, HHelper::getGrayscaleShader());
}

// ---- Pictures ------------------------------------------------------------------

void Building::updateSprite() {
    updateSprite(true);
}

void Building::updateSprite(bool notifyNeighbours) {
    std::string frame;
    // A road's frame depends on its neighbours: one cell beyond each side is looked at, and each
    // side with a road adds its bit. For a road at 10,10 the cells are 9,10 (8), 10,9 (4), 12,10
    // (2) and 10,12 (1); roads at the first and the last give 8 + 1 = 9.
    if (type == "road") {
        size = eng::Vec2(2, 2);
        anchorPoint.x = 0.5f;
        const int x = static_cast<int>(location.x);
        const int y = static_cast<int>(location.y);
        int sum = 0;
        if (sceneManager) {
            const int last = SceneManager::kGridSize - 3;
            const struct {
                int cx, cy, bit;
            } sides[] = {{std::max(x - 1, 0), y, 8},
                         {x, std::max(y - 1, 0), 4},
                         {std::min(x + 2, last), y, 2},
                         {x, std::min(y + 2, last), 1}};
            for (const auto& side : sides) {
                if (side.cx < 0 || side.cy < 0 || side.cx >= SceneManager::kGridSize ||
                    side.cy >= SceneManager::kGridSize)
                    continue;
                for (IGameObj* obj : sceneManager->grid[side.cx][side.cy])
                    if (obj && obj->isBuilding() && obj->getBuildingType() == "road") sum += side.bit;
            }
        }
        frame = Road::frameForNeighbours(sum);
        // A new or moved road changes what its neighbours should show, so the other roads are
        // refreshed too. Passing false redraws this road without starting another round.
        if (notifyNeighbours && sceneManager) sceneManager->updateRoads();
    } else if (type == "fountain") {
        size = eng::Vec2(2, 2);
        anchorPoint = eng::Vec2(0.5f, -0.1f);
        frame = "fountain-" + std::to_string(level) + ".png";
    } else if (type == "monument_ww2") {
        size = eng::Vec2(3, 2);
        anchorPoint = eng::Vec2(0.37f, 0.03f);
        frame = "monument_ww2-" + std::to_string(level) + ".png";
    } else if (type == "tree1" || type == "tree2") {
        size = eng::Vec2(2, 2);
        anchorPoint.x = 0.5f;
        frame = "buildings/" + type + "/1.png";
    } else {
        // Types that have no branch here, and whose class does not override this method, get a
        // footprint of 3 by 3 and the placeholder picture.
        size = eng::Vec2(3, 3);
        frame = kUnknownPicture;
    }
    updateSprite(frame, false);
}

// Without animation, name is a frame name. With it, name is a printf pattern that is filled with
// the numbers 1 to frameCount, and numbers whose frame is not in the cache are left out.
void Building::updateSprite(const std::string& name, bool animated) {
    if (!animated) {
        if (sprite) {
            // A picture that stops animating (a level-0 look) drops the frames.
            sprite->stopActionByTag(kAnimationTag);
            sprite->setFrameByName(name);
        } else {
            sprite = eng::Sprite::createWithFrameName(name);
            // Taken from the first picture only. Later frames may differ in size, and measuring
            // each of them would make the building's scale jump from one picture to the next.
            if (sprite && !(nativeSpriteSize.width > 0)) nativeSpriteSize = sprite->contentSize();
        }
    } else {
        std::vector<std::string> frames;
        for (int i = 1; i <= frameCount; ++i) {
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, name.c_str(), i);
            if (eng::SpriteFrameCache::find(buffer)) frames.emplace_back(buffer);
        }
        if (!sprite) {
            char first[256];
            std::snprintf(first, sizeof first, name.c_str(), 1);
            sprite = eng::Sprite::createWithFrameName(first);
        }
        if (sprite) {
            sprite->stopActionByTag(kAnimationTag);
            // One round shows the frames and then rests for framePause seconds, and the whole is
            // repeated until the tag is stopped.
            auto* run = eng::Sequence::create(
                {eng::FrameAnimation::create(frames, kFrameSeconds), eng::Delay::create(framePause)});
            sprite->runAction(eng::RepeatForever::create(run), kAnimationTag);
            if (!(nativeSpriteSize.width > 0)) nativeSpriteSize = sprite->contentSize();
        }
    }
    if (!sprite) {
        // Once per picture: defenses re-pick theirs on every battle tick.
        static std::set<std::string> reported;
        if (reported.insert(name).second)
            eng::Log::warn(kTag, "no picture \"" + eng::Log::outside(name) + "\" for \"" +
                                     eng::Log::outside(type) + "\"");
        return;
    }
    // The building keeps its own sprite alive: until the grid puts it into the
    // world layer, nothing else holds it.
    if (spriteHold_.get() != sprite) spriteHold_ = sprite;
    // The scale and anchor are set again with each picture, which is why subclasses with looks of
    // their own apply them after this call.
    float newScale = footprintScale();
    if (type == "fountain") newScale *= 0.8f;
    setScale(newScale);
    sprite->setAnchor(anchorPoint);
}

// ---- Construction display ------------------------------------------------------

void Building::setJob(Job* newJob) {
    job = newJob;
    setUnderConstruction(true);
    showUpgradeBar();
}

void Building::setUnderConstruction(bool on) {
    // createMenu chooses its buttons by underConstruction, so a menu opened before the change
    // would offer the wrong ones.
    deselect();
    underConstruction = on;
    if (on) {
        showConstruction();
    } else {
        hideConstruction();
    }
}

void Building::showConstruction() {
    // Calling this again is harmless: an existing scaffold is kept, and without a scene the call
    // waits for attach to repeat it.
    if (!underConstruction || constructionSprite || !sceneManager) return;
    const std::string picture = "buildings/construction" + std::to_string(static_cast<int>(size.x)) + ".png";
    constructionSprite = eng::Sprite::create(picture);
    if (!constructionSprite) {
        eng::Log::warn(kTag, "no scaffold picture \"" + picture + "\"");
        return;
    }
    constructionSprite->setPosition(getIsoLocation() + eng::Vec2(0, 5));
    // Measured while the scaffold still has its natural scale, so dividing the footprint's width
    // by it gives the final scale directly.
    const float width = constructionSprite->boundingBox().size.width;
    if (width > 0) constructionSprite->setScale(size.x * kUnitsPerTile / width);
    constructionSprite->setAnchor(eng::Vec2(0.5f, 0));
    // One above the building's own tile order, so the scaffold is drawn in front of the picture it
    // covers.
    attachNode(constructionSprite, sceneManager->getTileId(this) + 1);
}

void Building::hideConstruction() {
    if (!constructionSprite) return;
    detachNode(constructionSprite);
    constructionSprite = nullptr;
}

void Building::showUpgradeBar() {
    if (!job) return;
    // The job is configured before its bar is looked at, so the test for a missing bar node has to
    // stay below this call.
    job->configureJob();
    if (!job->barNode) return;
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    // The place is worked out from the current tile at each call. After a move the bar must
    // therefore be shown again to follow the building, as onTouchMoveFinished and onDeselect do.
    job->barNode->setPosition(getIsoLocation() + eng::Vec2(0, spriteHeight + 30));
    if (job->barBackground) job->setScale(job->barBackground->scale() * 1.5f);
    if (eng::Layer* layer = worldLayer()) layer->addChild(job->barNode.get(), kJobBarZ);
    job->showsProgress = true;
}

void Building::hideUpgradeBar() {
    if (!job) return;
    job->showsProgress = false;
    if (job->barNode) job->barNode->setVisible(false);
}

// ---- Build and upgrade hooks -----------------------------------------------------

void Building::onBuildStarted() {
    // The build request tells the server this tile.
    serverLocation = getLocation();
    disablePending();
    // The building may be listed already; a second entry would count it twice in the scene.
    if (sceneManager && !sceneManager->buildings.contains(this)) sceneManager->buildings.push_back(this);
    // The tutorial's turret: selected, so its gem shortcut is at hand, and
    // the chain told its build has started.
    if (SceneManager::GetTutorialMode() && type == "turret") {
        // Selecting the selected object again would toggle it off.
        if (sceneManager && sceneManager->selectedObject != this) sceneManager->selectObject(this, false);
        EventManager::Raise(EventManager::StartBuilding, nullptr, true);
    }
}

// onUpgradeComplete does the shared work first, taking a new building from level 0 to 1, so
// listeners of the creation event see a finished building. finalize comes last: the building
// watches for a possible upgrade only once it stands.
void Building::onBuildComplete() {
    deselect();
    onUpgradeComplete();
    EventManager::Raise(EventManager::BuildingCreationComplete, new IGameObjectArg(this));
    if (sceneManager) sceneManager->activateBuildings();
    finalize();
}

void Building::onUpgradeComplete() {
    deselect();
    setUnderConstruction(false);
    // Raised before anything else looks at it: the experience is that of the level just reached,
    // and updateSprite chooses the new picture by it. Overrides that call this first, as Bank
    // does, find the level just left at level - 1.
    ++level;
    const int experience = StructureManager::getLevelValue(type, level, "experience");
    EventManager::onLevelChangeListeners.notifyEach(experience);
    EventManager::Raise(EventManager::BuildingUpgradeComplete, new IGameObjectArg(this));
    updateSprite();
}

void Building::onBuildCancelled() {
    deselect();
    if (sceneManager) {
        sceneManager->buildings.remove(this);
        sceneManager->remove(this);
    }
    // The build start listed the building; a cancelled one was never built,
    // so the shop must not count it among the player's buildings (also when
    // the job was restored from the home record).
    StructureManager::forgetBuilding(this);
    setUnderConstruction(false);
    // A building that was never finished has paid for level 1, so that is the cost halved here.
    // The division drops the remainder: a cost of 75 gives back 37.
    OilManager::addOil(StructureManager::getLevelValue(type, 1, "cost") / 2, false);
    if (sceneManager) sceneManager->activateBuildings();
}

void Building::onUpgradeCancelled() {
    deselect();
    setUnderConstruction(false);
    // The level has not been raised yet, so the cost paid is that of level + 1: cancelling an
    // upgrade from 2 to 3 returns half the cost of level 3.
    OilManager::addOil(StructureManager::getLevelValue(type, level + 1, "cost") / 2, false);
}

void Building::onUpgradeStart() {}

// The id goes unused; the job is found through the building itself.
void Building::finishJobUsingGem(int, bool confirmed) {
    JobManager::finishJobUsingGem(this, confirmed);
}

// ---- Upgrade marker ------------------------------------------------------------

void Building::toggleUgradeAvailable() {
    if (!upgradeMarker) return;
    const int next = level + 1;
    Building* office = StructureManager::getOffice();
    // Without an office the level counts as 0, so an upgrade that asks for office level 1 or more
    // is not offered.
    const int officeLevel = office ? office->level : 0;
    int oil = 0;
    {
        // Only the copy is made under the lock; the table look-ups below run without holding it.
        std::lock_guard<std::recursive_mutex> lock(OilManager::oilMutex);
        oil = OilManager::oil;
    }
    // The maximum is tested first on purpose: at the top level the chain stops there, and no cost
    // is looked up for a level that does not exist.
    const bool available = level < StructureManager::getMaxLevel(type) &&
                           oil >= StructureManager::getLevelValue(type, next, "cost") &&
                           officeLevel >= StructureManager::getLevelValue(type, next, "office_level") &&
                           StructureManager::isUserAllowedToBuildStructure(this, false);
    // An unchanged answer leaves the marker alone; otherwise each change of oil or money would
    // start the fade again.
    if (markerShown_ == (available ? 1 : 0)) return;
    markerShown_ = available ? 1 : 0;
    upgradeMarker->setCascadeOpacity(true);
    // A new fade replaces one still running, so the last answer wins.
    upgradeMarker->stopAllActionsByTag(kMarkerFadeTag);
    if (available) {
        upgradeMarker->runAction(eng::FadeIn::create(kMarkerFadeSeconds), kMarkerFadeTag);
    } else {
        upgradeMarker->runAction(eng::FadeOut::create(kMarkerFadeSeconds), kMarkerFadeTag);
    }
}

// ---- Menus and pages -------------------------------------------------------------

eng::Node* Building::createMenu(bool readOnly) {
    eng::WeakRef<Building> self(this);
    auto* info = frameButton("info.png", "info_pressed.png", [self](eng::MenuItem*) {
        if (Building* b = self.get()) {
            // The building is deselected before the page opens, so its button menu does not stay
            // behind the page.
            b->deselect();
            b->showInfo();
        }
    });
    auto* upgrade = frameButton("upgrade.png", "upgrade_pressed.png", [self](eng::MenuItem*) {
        if (Building* b = self.get()) {
            b->deselect();
            b->showUpgrade();
        }
    });
    auto* cancel = frameButton("cancel.png", "cancel_pressed.png", [self](eng::MenuItem*) {
        if (Building* b = self.get()) JobManager::askToCancelJob(b);
    });
    auto* gem = frameButton("btn_gem.png", "btn_gem_pressed.png", [self](eng::MenuItem*) {
        if (Building* b = self.get()) {
            b->deselect();
            b->finishJobUsingGem(b->getId(), false);
        }
    });
    if (gem) gem->setPosition(0, 0);

    if (moveBox) moveBox->setVisible(!readOnly);

    eng::Menu* menu = eng::Menu::create();
    auto add = [menu](eng::MenuItem* item) {
        // frameButton returns null for a missing frame; the menu then simply has one button fewer.
        if (item) menu->addChild(item);
    };
    if (readOnly) {
        add(info);
        return menu;
    }
    if (!underConstruction && level < StructureManager::getMaxLevel(type) && active) {
        add(info);
        add(upgrade);
    } else if (underConstruction) {
        add(cancel);
        add(info);
        add(gem);
    } else {
        add(info);
    }
    if (type == "office")
        EventManager::Raise(EventManager::SelectOfficeUpgrade, new NodeNameArg(upgrade, ""), true);
    return menu;
}

// Returns true only when a title was put up. A building still being placed has its accept and
// cancel buttons instead, and a road has no menu, just the move box.
bool Building::showMenu(eng::Layer* menuLayer, bool readOnly) {
    if (pendingMode) return false;
    if (type == "road") {
        if (moveBox) moveBox->setVisible(!readOnly);
        return false;
    }
    eng::Node* menu = createMenu(readOnly);
    if (menu && menuLayer) {
        const auto& items = menu->children();
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i]->setPosition(kMenuButtonStep * static_cast<float>(i), readOnly ? 50.0f : 10.0f);
        const int n = static_cast<int>(items.size());
        // The row is n steps of 85 less the last gap of 15: three buttons make 3 * 85 - 15 = 240,
        // so the menu starts 120 left of the screen's middle.
        const float x = static_cast<float>(SceneHelper::CAMERA_WIDTH / 2 - (n * 85 - 15) / 2);
        menu->setAnchor(eng::Vec2(0.5f, 0.5f));
        menu->setPosition(x, 0);
        menuLayer->addChild(menu);
        // The menu starts at y = 0 and springs up to 100 in 0.8 seconds.
        menu->runAction(eng::EaseElasticOut::create(eng::MoveTo::create(0.8, eng::Vec2(x, 100))));
    }

    menuTitleNode = eng::Node::create();
    eng::Label* label =
        eng::Label::createWithTTF(title + " - " + Lang::getString("level") + " " + std::to_string(level),
                                  kTitleFont, kTitleFontSize, eng::Size(), eng::TextHAlign::Center);
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    if (label) {
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
        label->setPosition(0, spriteHeight + 20);
        menuTitleNode->addChild(label);
    }
    menuTitleNode->setPosition(getIsoLocation());
    // The title belongs to the world layer and moves with the map, while the buttons sit in the
    // menu layer. hideMenu therefore has two places to clear.
    attachNode(menuTitleNode, (sprite ? sprite->localZ() : 0) + kTitleZAboveSprite);
    return true;
}

bool Building::hideMenu(eng::Layer* menuLayer) {
    // Empties the whole layer, not just this building's menu, so nothing lasting may be kept in
    // it.
    if (menuLayer) menuLayer->removeAllChildren();
    if (menuTitleNode) {
        detachNode(menuTitleNode);
        menuTitleNode = nullptr;
    }
    return true;
}

// Each row holds a key, its label, the current value and the value at the next level. At the top
// level the current value is repeated as the next. Subclasses start from these rows and append
// their own.
Building::InfoItems Building::getInfoItems() {
    InfoItems rows;
    const rapidjson::Value& entry = StructureManager::getLevelInfo(type, level);
    if (!entry.IsObject() || !entry.HasMember("health")) return rows;
    const int current = StructureManager::getLevelValue(type, level, "health");
    const int next = level < StructureManager::getMaxLevel(type)
                         ? StructureManager::getLevelValue(type, level + 1, "health")
                         : current;
    rows.emplace_back("health", Lang::getString("health"), current, next);
    return rows;
}

// ---- Placement and moving ----------------------------------------------------------

void Building::setLocation(eng::Vec2 tile) {
    // The base call comes first, since the box position and a road's picture are both worked out
    // from the new tile. The grid is not touched here: when a building changes tiles, callers move
    // it there first.
    IGameObj::setLocation(tile);
    if (moveBox)
        moveBox->setPosition(getIsoLocation() +
                             eng::Vec2(0, static_cast<float>(static_cast<int>(size.y * 44 * 0.5f))));
    if (sceneManager) sceneManager->activateBuildings();
    updateSprite();
}

void Building::saveOriginalLocation() {
    originalLocation = getLocation();
}

eng::Vec2 Building::getOriginalLocation() {
    return originalLocation;
}

bool Building::onSelect() {
    // Remembers the tile before a drag can begin, so that onDeselect has a place to return to
    // after a bad drop.
    saveOriginalLocation();
    if (sprite) {
        const float current = scale;
        // A short pop: 0.05 larger and back again within 0.14 seconds.
        sprite->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.07, current + 0.05f), eng::ScaleTo::create(0.07, current)}));
        auto* grey = eng::TintTo::create(0.8, eng::Color3B(100, 100, 100));
        auto* white = eng::TintTo::create(0.8, eng::Color3B::white());
        // The running action is kept because it repeats without end; onDeselect needs the pointer
        // to stop it.
        selectBlinkAction =
            sprite->runAction(eng::RepeatForever::create(eng::Sequence::create({grey, white})));
    }
    const eng::Vec2 boxAt =
        getIsoLocation() + eng::Vec2(0, static_cast<float>(static_cast<int>(size.y * 44 * 0.5f)));
    if (moveBox) {
        moveBox->setPosition(boxAt);
        moveBox->setVisible(true);
    } else if (eng::Layer* layer = worldLayer()) {
        moveBox = eng::Sprite::create(kMoveBoxPicture);
        if (moveBox) {
            moveBox->setAnchor(eng::Vec2(0.5f, 0.5f));
            if (moveBox->contentSize().width > 0)
                moveBox->setScale(static_cast<float>(static_cast<int>(size.x * kUnitsPerTile)) /
                                  moveBox->contentSize().width);
            moveBox->setPosition(boxAt);
            layer->addChild(moveBox, kTopZ);
            // The two factors cancel out, 1.25 * 0.8 = 1, so the box pulses without growing from
            // round to round.
            moveBox->runAction(eng::RepeatForever::create(
                eng::Sequence::create({eng::ScaleBy::create(0.5, 1.25f), eng::ScaleBy::create(0.5, 0.8f)})));
        }
    }
    MusicManager::GetSingleInstance()->PlayForeGroundSound(kSelectSound);
    // An inactive building can still be selected; the player is only told why it does nothing.
    if (!active) EventManager::showError(Lang::getString("inactive_building_error"));
    return true;
}

// The player's moves are checked over the whole footprint; stored homes are
// attached through the lowest-corner test (doesCollide) when they load.
bool Building::onDeselect() {
    // A building that is still being placed refuses to be deselected: only its accept or cancel
    // button ends the placement.
    if (pendingMode) return false;
    if (sceneManager && (sceneManager->doesFootprintCollide(this, getLocation()) || faultShown)) {
        // The grid is corrected before the building's own position, the same order as in a drag.
        // The bar is shown again afterwards because the drag hid it and the place has changed.
        sceneManager->move(this, originalLocation);
        setLocation(originalLocation);
        showUpgradeBar();
        hideFault();
    }
    if (selectBlinkAction) {
        if (sprite) sprite->stopAction(selectBlinkAction);
        selectBlinkAction = nullptr;
        if (moveBox) moveBox->setVisible(false);
    }
    if (sprite) {
        // The pop and the blink can be cut off halfway, so scale and colour are put back to their
        // resting values.
        sprite->setScale(scale);
        sprite->setColor(eng::Color3B::white());
    }
    return true;
}

bool Building::onTouchEnd(const Touches&, eng::Vec2, bool flag) {
    if (sceneManager) sceneManager->selectObject(this, flag);
    return true;
}

bool Building::onTouchMove(const Touches&, eng::Vec2 previous, eng::Vec2 current) {
    // The bar and the pending buttons would stay behind at the old tile; onTouchMoveFinished puts
    // them back at the new one.
    hideUpgradeBar();
    hidePendingOptions();
    // Only a drag that starts on the building's own tiles moves it; other drags are answered with
    // true but change nothing.
    if (!isFilled(previous) || !sceneManager) return true;
    // The cast cuts toward zero, so a step of 1.7 tiles moves one tile and a step of 0.6 moves
    // none.
    const int dx = static_cast<int>(current.x - previous.x);
    const int dy = static_cast<int>(current.y - previous.y);
    if (dx == 0 && dy == 0) return true;
    const eng::Vec2 tile = getLocation() + eng::Vec2(static_cast<float>(dx), static_cast<float>(dy));
    if (!sceneManager->move(this, tile, true)) return true;
    setLocation(tile);
    // A bad tile does not stop the drag, as the player may be passing over other buildings. It is
    // only marked, and the drop decides.
    const bool collides = sceneManager->doesFootprintCollide(this, tile);
    const bool fault = type == "road" ? checkRoadForFault(tile) : false;
    if (collides || fault) {
        showFault();
    } else {
        hideFault();
    }
    return true;
}

bool Building::onTouchMoveFinished(const Touches&, eng::Vec2) {
    showPendingOptions();
    // After a bad drop nothing is saved or sent, so originalLocation still names the last good
    // tile and onDeselect can return the building there.
    if (faultShown || (sceneManager && sceneManager->doesFootprintCollide(this, getLocation()))) return true;
    saveOriginalLocation();
    updateLocation();
    showUpgradeBar();
    return true;
}

void Building::showFault() {
    // The blink starts only once, although a drag calls this for each step over a bad tile. The
    // reorder below runs every time.
    if (!faultShown) {
        eng::Node* target = groundSprite ? static_cast<eng::Node*>(groundSprite) : sprite;
        if (target) {
            auto* red = eng::TintTo::create(0.8, eng::Color3B(200, 50, 50));
            auto* white = eng::TintTo::create(0.8, eng::Color3B::white());
            faultBlinkAction =
                target->runAction(eng::RepeatForever::create(eng::Sequence::create({red, white})));
        }
        faultShown = true;
    }
    if (sceneManager) sceneManager->reorder(this, kFaultZ);
}

void Building::hideFault() {
    if (!faultShown) return;
    if (groundSprite) {
        // The tint may stop at any shade between red and white, so the ground is painted white
        // again after the action ends.
        if (faultBlinkAction) groundSprite->stopAction(faultBlinkAction);
        groundSprite->setColor(eng::Color3B::white());
    } else if (sprite && faultBlinkAction) {
        sprite->stopAction(faultBlinkAction);
    }
    faultBlinkAction = nullptr;
    faultShown = false;
}

// Tells whether a road at this tile would meet its neighbours badly. A side may touch no road, or
// one road along two cells. Two different roads on one side are a fault, and so is contact along a
// single cell, which means the pieces are shifted against each other.
bool Building::checkRoadForFault(eng::Vec2 t) {
    if (!sceneManager) return false;
    const int last = SceneManager::kGridSize - 1;
    const int tx = static_cast<int>(t.x), ty = static_cast<int>(t.y);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    // Keeps the cells inside the grid. At the border the row beyond folds back onto the road's own
    // cells, which is one reason the loop below skips this building.
    auto cap = [last](int v) { return std::min(std::max(v, 0), last); };

    struct Side {
        std::vector<std::pair<int, int>> cells;
    };
    Side sides[4];
    // Collects the cells just outside each side. A road of 2 by 2 at 10,10 has 12,10 and 12,11 on
    // its far x side: one road in both is straight contact, while a road in 12,11 alone is shifted
    // by a tile.
    for (int x = tx; x < tx + w; ++x) {
        sides[0].cells.emplace_back(cap(x), cap(std::max(ty - 1, 0)));
        sides[1].cells.emplace_back(cap(x), cap(std::min(ty + h, last)));
    }
    for (int y = ty; y < ty + h; ++y) {
        sides[2].cells.emplace_back(cap(std::max(tx - 1, 0)), cap(y));
        sides[3].cells.emplace_back(cap(std::min(tx + w, last)), cap(y));
    }

    // Shared by the four sides on purpose: one side with a two-cell contact
    // lets a later side pass with one.
    bool seenTwice = false;
    for (const Side& side : sides) {
        IGameObj* found = nullptr;
        for (const auto& [cx, cy] : side.cells) {
            for (IGameObj* obj : sceneManager->grid[cx][cy]) {
                if (obj == this || !obj || !obj->isBuilding() || obj->getBuildingType() != "road") continue;
                if (!found) {
                    found = obj;
                } else if (obj != found) {
                    return true;
                } else {
                    seenTwice = true;
                }
            }
        }
        if (found && !seenTwice) return true;
    }
    return false;
}

void Building::updateLocation() {
    // Another player's building is never moved by this player.
    if (sceneManager && sceneManager->readOnly) return;
    // The request names the building by its id, so it cannot be sent while the id is below 1; tick
    // tries again later.
    if (getId() < 1) {
        locationUpdatePending = true;
        return;
    }
    locationUpdatePending = false;
    const eng::Vec2 at = getLocation();
    // The reply may come after the building has gone, hence the weak reference. The tile is copied
    // too, so that the reply confirms the place that was sent and not one the building has been
    // dragged to since.
    eng::WeakRef<Building> self(this);
    Comm::get("ns=StructureManager&m=execCommandOnStructure&op=changeLocation&structureId=" +
                  std::to_string(getId()) + "&x=" + decimal(at.x) + "&y=" + decimal(at.y),
              [self, at](rapidjson::Document* reply) {
                  // No usable answer is different from a refusal: the player's state and the
                  // server's can no longer be compared, so it is reported as a consistency failure
                  // and the building stays put.
                  if (!reply || !reply->IsObject()) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  Building* b = self.get();
                  if (reply->HasMember("success") && (*reply)["success"].IsTrue()) {
                      if (b) b->serverLocation = at;
                      return;
                  }
                  // The server keeps the building where it was: show it there, so
                  // the map never disagrees with the home the next load brings.
                  if (b) b->returnToServerLocation();
              });
}

void Building::returnToServerLocation() {
    eng::Log::warn(kTag, "the server refused the move of building " + std::to_string(getId()) +
                             "; it goes back to where the server has it");
    // Comes before the move: onDeselect may send the building to originalLocation, which must not
    // happen after the server's tile is set. That tile then becomes the new originalLocation, so a
    // later deselect keeps it.
    deselect();
    if (sceneManager) sceneManager->move(this, serverLocation, true);
    setLocation(serverLocation);
    saveOriginalLocation();
    hideFault();
    EventManager::showError(Lang::getString("cannot_put_here"));
}

void Building::enablePending(std::function<bool()> confirm) {
    pendingMode = true;
    // The function runs when the player taps accept. It returns true if the placement is settled;
    // on false the building stays pending and the player can try another tile.
    pendingConfirm = std::move(confirm);
    showPendingOptions();
    if (sceneManager) sceneManager->pendingPlacement = true;
}

// Ends the building's own pending state only. The scene's pendingPlacement flag is cleared by the
// accept and cancel buttons.
void Building::disablePending() {
    pendingMode = false;
    hidePendingOptions();
}

void Building::showPendingOptions() {
    // The end of each drag calls this, so it does nothing for a building that is not pending, and
    // it never stacks a second menu on the first.
    if (!pendingMode || pendingOptionsMenu || !worldLayer()) return;
    eng::WeakRef<Building> self(this);
    auto* cancel = frameButton("cancel.png", "cancel_pressed.png", [self](eng::MenuItem* sender) {
        Building* b = self.get();
        if (!b) return;
        // The button runs this from inside itself and leaves the world with
        // its menu below: it must outlive its own callback.
        const eng::RefPtr<eng::Node> keepButton(sender);
        // The steps that use the building come first, because the release at the end may destroy
        // it; nothing may touch b after that.
        if (b->sceneManager) b->sceneManager->pendingPlacement = false;
        if (b->moveBox) b->moveBox->setVisible(false);
        if (b->sceneManager) b->sceneManager->remove(b);
        b->hidePendingOptions();
        // The shop's reference: the placement was the building's only life.
        b->release();
    });
    auto* accept = frameButton("accept.png", "accept_pressed.png", [self](eng::MenuItem*) {
        Building* b = self.get();
        if (!b || !b->pendingConfirm) return;
        // The confirm function may end the placement (and so this menu).
        const std::function<bool()> confirm = b->pendingConfirm;
        // Copied before confirm runs, so that the building itself need not be touched once the
        // placement may be over.
        SceneManager* scene = b->sceneManager;
        if (SceneManager::GetTutorialMode() && scene) scene->hideTutorialPointerArrow();
        if (confirm() && scene) scene->pendingPlacement = false;
    });
    for (eng::MenuItem* item : {static_cast<eng::MenuItem*>(cancel), static_cast<eng::MenuItem*>(accept)})
        if (item && item->contentSize().width > 0) item->setScale(150 / item->contentSize().width);
    // With buttons 150 wide and set 180 apart, a gap of 30 is left between them.
    if (cancel) cancel->setPosition(-90, 10);
    if (accept) accept->setPosition(90, 10);
    pendingOptionsMenu = eng::Menu::create();
    if (cancel) pendingOptionsMenu->addChild(cancel);
    if (accept) pendingOptionsMenu->addChild(accept);
    const float spriteHeight = sprite ? sprite->boundingBox().size.height : 0;
    pendingOptionsMenu->setPosition(getIsoLocation() + eng::Vec2(0, spriteHeight + 40));
    attachNode(pendingOptionsMenu, kFaultZ);
    // A new player cannot back out of the tutorial's building; the arrow
    // shows the accept button once the menu has settled.
    if (SceneManager::GetTutorialMode() && cancel && accept) {
        cancel->setVisible(false);
        // The menu can disappear during the short delay, for example when a drag begins, so both
        // the building and the button are checked again before the arrow is shown.
        const eng::WeakRef<eng::MenuItem> acceptButton(accept);
        pendingOptionsMenu->runAction(eng::Sequence::create(
            {eng::Delay::create(kTutorialArrowDelaySeconds), eng::Call::create([self, acceptButton] {
                 Building* b = self.get();
                 if (b && b->sceneManager && acceptButton.get())
                     b->sceneManager->ShowTutorialPointerArrow(acceptButton.get(), eng::Vec2(0, 0), false, 1,
                                                               0);
             })}));
    }
}

void Building::hidePendingOptions() {
    if (!pendingOptionsMenu) return;
    detachNode(pendingOptionsMenu);
    // Clearing the pointer is what lets showPendingOptions build a new menu at the building's new
    // place.
    pendingOptionsMenu = nullptr;
}
