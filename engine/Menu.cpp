#include "engine/Menu.h"

#include "engine/ClipsChildren.h"
#include "engine/Director.h"
#include "engine/InputDispatcher.h"
#include "engine/InputListener.h"
#include "engine/Touch.h"

namespace eng {
namespace {

// Visible with every ancestor up to (not including) the menu; the menu's
// own visibility is the dispatcher's business.
bool shownUnder(const Node* item, const Node* menu) {
    for (const Node* n = item; n && n != menu; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

}  // namespace

Menu::Menu() = default;

Menu::~Menu() {
    if (listener_) InputDispatcher::instance().removeListener(listener_.get());
}

Menu* Menu::create() {
    return makeObject<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    auto* menu = new Menu();
    if (!menu->init(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return init({});
}

bool Menu::init(std::initializer_list<MenuItem*> items) {
    if (!Node::init()) return false;
    setContentSize(Director::instance().visibleSize());
    setAnchorIgnored(true);
    for (MenuItem* item : items) {
        if (!item) break;
        addChild(item);
    }
    auto* listener = SingleTouchListener::create();
    // A press on an item is the menu's alone: the map behind a dialog's
    // buttons must not pan.
    listener->setSwallowsTouches(true);
    // The dispatcher skips listeners of destroyed nodes, and the menu
    // removes its listener when destroyed, so `this` is never reached dead.
    listener->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { touchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { touchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { touchCancelled(t); };
    listener_ = listener;
    registerListener();
    return true;
}

void Menu::registerListener() {
    if (!listener_->isRegistered()) InputDispatcher::instance().addSceneGraphListener(listener_.get(), this);
}

void Menu::onEnter() {
    registerListener();
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) dropPress();
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    // Front-most first: the reverse of draw order.
    const std::vector<Node*> order = childrenInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled() || !shownUnder(item, this)) continue;
        if (!item->hitTest(worldPoint) || !isInsideClippingAncestors(item, worldPoint)) continue;
        return item;
    }
    return nullptr;
}

void Menu::onExit() {
    dropPress();
}

bool Menu::touchBegan(Touch* touch) {
    if (!enabled_) return false;
    if (pressed_) {
        // One press at a time; a press whose touch is gone (it ended while
        // the menu was off stage) no longer counts.
        if (InputDispatcher::instance().activeTouch(touchId_)) return false;
        dropPress();
    }
    MenuItem* item = itemAt(touch->location());
    if (!item) return false;
    RefPtr<Menu> keep(this);
    pressed_ = item;
    touchId_ = touch->id();
    item->select();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!pressed_ || touch->id() != touchId_) return;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = pressed_;
    if (itemAt(touch->location()) == item.get()) {
        item->select();
    } else {
        item->unselect();
    }
}

void Menu::touchEnded(Touch* touch) {
    if (!pressed_ || touch->id() != touchId_) return;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = pressed_;
    pressed_.reset();
    item->unselect();
    if (enabled_ && itemAt(touch->location()) == item.get()) item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (!pressed_ || touch->id() != touchId_) return;
    dropPress();
}

void Menu::dropPress() {
    if (!pressed_) return;
    RefPtr<MenuItem> item = pressed_;
    pressed_.reset();
    item->unselect();
}

}  // namespace eng
