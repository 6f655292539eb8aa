// The scene's window services: pausing and resuming its input, modal
// windows over a mask, popup menus and error boxes.
//
// The event bus and the engine keep the resume handlers (an AfterModalClosed
// listener, an error box's exit callback) beyond the life of this world: a
// scene change pops the scene after its clean-up has released the world. So
// every handler holds the world weakly and does nothing once it is gone.

#include <algorithm>
#include <climits>
#include <functional>

#include "core/ErrorLayer.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"

namespace {

const char* const kTag = "windows";
constexpr const char* kMaskPicture = "transparent.png";
constexpr const char* kRowButtonPicture = "buttons/button_normal.png";

// A clear picture over the whole screen that takes every touch, so nothing
// under a window reacts while it is open.
eng::ui::ImageView* createMask() {
    const eng::Size screen = eng::Director::instance().designSize();
    eng::ui::ImageView* mask = eng::ui::ImageView::create(kMaskPicture);
    mask->setContentSize(screen);
    mask->setAnchor(eng::Vec2(0.5f, 0.5f));
    mask->setPosition(screen.width / 2, screen.height / 2);
    mask->setTouchEnabled(true);
    mask->setSwallowTouches(true);
    return mask;
}

// The highest z among the popup layer's children, at least 0.
int topZ(const eng::Layer* layer) {
    int top = 0;
    for (const eng::Node* child : layer->children()) top = std::max(top, child->localZ());
    return top;
}

void setLayerTouch(eng::Layer* layer, bool on) {
    if (layer) layer->setTouchEnabled(on);
}

// What gives the scene its input back; it does nothing once the world is
// gone (see the top of this file).
std::function<void()> resumeLater(SceneManager* world) {
    eng::WeakRef<SceneManager> self(world);
    return [self] {
        if (SceneManager* alive = self.get()) alive->resume();
    };
}

// Pauses the scene and lays a mask on the popup layer for a window or popup
// menu about to open; the scene resumes when the next close raises
// AfterModalClosed.
eng::ui::ImageView* pauseUnderMask(SceneManager* world) {
    world->pause();
    eng::ui::ImageView* mask = createMask();
    world->popupLayer->addChild(mask);
    EventManager::Listen(
        EventManager::AfterModalClosed, [resume = resumeLater(world)](IArg*) { resume(); }, true);
    return mask;
}

// Puts the mask and then the window just above everything on the popup
// layer; false when the z-order has no room left.
bool stackOnTop(const eng::Layer* popupLayer, eng::Node* mask, eng::Node* window) {
    const int m = topZ(popupLayer);
    // Past the top, the order of equal z would put the window back under
    // whatever was added last; the limit is far beyond what a session opens.
    if (m > INT_MAX - 2) return false;
    mask->setLocalZ(m + 1);
    window->setLocalZ(m + 2);
    return true;
}

}  // namespace

void SceneManager::pause() {
    paused = true;
    setLayerTouch(worldLayer, false);
    setLayerTouch(infoLayer, false);
    setLayerTouch(menuLayer, false);
}

void SceneManager::resume() {
    paused = false;
    setLayerTouch(worldLayer, true);
    setLayerTouch(infoLayer, true);
    setLayerTouch(menuLayer, true);
}

ModalLayer* SceneManager::createModalLayer(bool raise) {
    if (!popupLayer) {
        eng::Log::error(kTag, "no popup layer to open a window in");
        return nullptr;
    }
    ModalLayer* window = ModalLayer::create();
    if (!window) {
        eng::Log::error(kTag, "a window could not be made");
        return nullptr;
    }
    window->setMask(pauseUnderMask(this));
    // After its mask, so it draws above it at equal z.
    popupLayer->addChild(window);
    if (raise) raiseModalLayer(window);
    return window;
}

void SceneManager::raiseModalLayer(ModalLayer* window) {
    if (!popupLayer || !window) return;
    eng::ui::Widget* mask = window->getMask();
    if (!mask) return;
    if (!stackOnTop(popupLayer, mask, window))
        eng::Log::warn(kTag, "the popup layer's z-order is exhausted; the window is not raised");
}

PopupMenu* SceneManager::createPopupMenu(eng::Node* node) {
    if (!popupLayer) {
        eng::Log::error(kTag, "no popup layer to open a popup menu in");
        return nullptr;
    }
    PopupMenu* menu = PopupMenu::create();
    if (!menu) {
        eng::Log::error(kTag, "a popup menu could not be made");
        return nullptr;
    }
    eng::ui::ImageView* mask = pauseUnderMask(this);
    menu->setMask(mask);
    popupLayer->addChild(menu);
    if (node) menu->PointOn(node);
    // Always above every window; a full z-order leaves it where it was added.
    stackOnTop(popupLayer, mask, menu);
    return menu;
}

ErrorLayer* SceneManager::createError() {
    if (!popupLayer) {
        eng::Log::error(kTag, "no popup layer to open an error box in");
        return nullptr;
    }
    ErrorLayer* box = ErrorLayer::create();
    if (!box) {
        eng::Log::error(kTag, "an error box could not be made");
        return nullptr;
    }
    // Whatever takes the box out of the scene (OK, close(), a scene change)
    // gives the scene its input back.
    box->setExitCallback(resumeLater(this));
    pause();
    popupLayer->addChild(box);
    return box;
}

PopupMenu* SceneManager::MakeCustomePopupMenu(eng::Node* node, int userId,
                                              const std::vector<PopupButton>& items, bool showViewMap) {
    PopupMenu* menu = createPopupMenu(node);
    if (!menu) return nullptr;
    for (const PopupButton& item : items) menu->AddButton(item.label, item.callback, true, kRowButtonPicture);
    // The visit that follows switches the scene, which takes the menu away.
    if (showViewMap)
        menu->AddButton(
            Lang::getString("view_map"),
            [userId] { EventManager::Raise(EventManager::StartVisitScene, new Int1Arg(userId)); }, false,
            kRowButtonPicture);
    menu->AddButton(
        Lang::getString("profile"),
        [userId] { EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(userId)); }, true,
        kRowButtonPicture);
    return menu;
}
