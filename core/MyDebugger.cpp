/*
 * Keeps a running text log and shows it in a modal window that is built when a message needs one.
 * A message is stored first, then references to a closed window are dropped, a new window is
 * opened if none is left, and the label is refilled and scrolled. The window, its label and its
 * scroll view are held weakly and are set and forgotten together, so each use checks for null.
 * Nothing is logged until debug mode has been switched on with a world. The buttons feed back into
 * the same state: following, the text and the enabled switch.
 */
#include "core/MyDebugger.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/MenuItemToggle.h"
#include "engine/Sprite.h"

namespace {

const char* const kTag = "debugger";

// A menu item showing one sprite frame, or none (logged) when the frame is
// not loaded: the debug sheets are packed only into debug builds.
eng::MenuItemSprite* frameItem(const char* frame, eng::MenuItem::Callback callback) {
    eng::Sprite* sprite = eng::Sprite::createWithFrameName(frame);
    if (!sprite) {
        eng::Log::warn(kTag, std::string("no frame ") + frame + "; its button is left out");
        return nullptr;
    }
    return eng::MenuItemSprite::create(sprite, nullptr, nullptr, std::move(callback));
}

// Scales both axes alike, so the height follows: an item 160 wide asked for 80 gets scale 0.5. An
// item without width keeps its scale, which avoids a division by zero.
void scaleToWidth(eng::Node* node, float width) {
    const float natural = node->contentSize().width;
    if (natural > 0) node->setScale(width / natural);
}

// A null item is skipped, so a missing frame costs only its own button. A width of 0 keeps the
// item's own size.
void place(eng::Menu* menu, eng::MenuItem* item, const char* name, eng::Vec2 at, float width) {
    if (!item) return;
    item->setName(name);
    item->setAnchor(eng::Vec2(0.5f, 0.5f));
    item->setPosition(at);
    if (width > 0) scaleToWidth(item, width);
    menu->addChild(item);
}

}  // namespace

MyDebugger::~MyDebugger() = default;

MyDebugger* MyDebugger::getInstance() {
    if (!_instance) {
        // The constructor is private, so std::make_unique could not call it.
        _instance.reset(new MyDebugger());
        _flag = true;
    }
    return _instance.get();
}

// The debug mode and the world are static and survive this; the text, the following state and the
// enabled switch start afresh with the next instance.
void MyDebugger::DeleteInstance() {
    _instance.reset();
    _flag = false;
}

void MyDebugger::SetDebugMode(bool on, SceneManager* world) {
    if (on != (world != nullptr)) return;
    _debugMode = on;
    sceneManager = world;
}

ModalLayer* MyDebugger::getWindow() const {
    return window_.get();
}

void MyDebugger::msg(const std::string& text, bool append) {
    if (!_debugMode || !enabled_) return;
    // The first line gets no leading break: "a" and then "b" give "a", a line break, "b". The text
    // is stored before any window is looked for, so it is kept even when none can open.
    text_ = (!append || text_.empty()) ? text : text_ + "\n" + text;

    // Must come before the test below: a closed window may still be alive, and the text would go
    // to a label nobody sees.
    forgetClosedWindow();
    if (!window_.get()) {
        SceneManager* world = sceneManager.get();
        if (!world) {
            // Warns once, not per message; opening a window arms the warning again.
            if (!warnedNoWorld_)
                eng::Log::warn(kTag, "the world of the debug window is gone; the log is kept");
            warnedNoWorld_ = true;
            return;
        }
        openWindow(world);
    }
    showText();
    if (ModalLayer* window = window_.get()) {
        if (window->getFrame()) window->getFrame()->setOpacity(kFrameOpacity);
    }
}

void MyDebugger::clear() {
    text_.clear();
    // Written directly, not through showText, so the eraser also works while following is paused.
    if (eng::Label* label = label_.get()) label->setString("");
}

void MyDebugger::showText() {
    // While paused the log keeps growing unseen; the toggle calls this again on resuming and the
    // label catches up.
    if (!follow_) return;
    eng::Label* label = label_.get();
    eng::ui::ScrollView* scroll = scrollView_.get();
    if (!label || !scroll) return;
    // The text is set first because the label's size, which becomes the scrollable size, depends
    // on it.
    label->setString(text_);
    scroll->setInnerContainerSize(label->contentSize());
    // The text starts at the top of the content, however short it is.
    label->setPosition(0, scroll->innerContainerSize().height);
    scroll->scrollToBottom(kScrollSeconds, true);
}

void MyDebugger::forgetClosedWindow() {
    ModalLayer* window = window_.get();
    if (window && window->parent()) return;
    window_ = nullptr;
    label_ = nullptr;
    scrollView_ = nullptr;
}

// Expects a non-null world. The members are assigned only at the end, so a failed opening leaves
// them null and showText does nothing.
void MyDebugger::openWindow(SceneManager* world) {
    ModalLayer* window = world->createModalLayer(false);
    if (!window) {
        eng::Log::warn(kTag, "the debug window could not be opened");
        return;
    }
    window->setSize(kWindowWidth, kWindowHeight);
    const eng::Size visible = eng::Director::instance().visibleSize();
    window->setPosition(visible.width / 2 + kWindowOffsetX, visible.height / 2);
    window->disableClose();
    window->setTitle(kTitle);

    eng::ui::ScrollView* scroll = eng::ui::ScrollView::create();
    scroll->setDirection(eng::ui::ScrollDirection::Vertical);
    scroll->setContentSize(eng::Size(980, 530));
    scroll->setPosition(5, 5);
    scroll->setBounceEnabled(true);
    scroll->setClippingEnabled(true);
    window->addItem(scroll);

    eng::Label* label = eng::Label::createWithSystemFont("", kFont, kFontSize, eng::Size(kTextWidth, 0));
    if (label) {
        label->setColor(eng::Color3B::black());
        label->setTextColor(eng::Color4B(0, 0, 0, 255));
        // Anchored at its top left corner, so placing it at the content's height puts the first
        // line at the top.
        label->setAnchor(eng::Vec2(0, 1));
        scroll->addChild(label);
    }

    // The buttons act on the window they sit in and on whichever debugger
    // is current when they are pressed: the instance may have been replaced.
    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);

    eng::MenuItemSprite* play = frameItem("play_icon.png", {});
    eng::MenuItemSprite* pause = frameItem("pause_icon.png", {});
    std::vector<eng::MenuItem*> looks;
    for (eng::MenuItem* look : std::initializer_list<eng::MenuItem*>{play, pause}) {
        if (look) looks.push_back(look);
    }
    // One loaded frame is enough for a toggle; with neither there is no button and the log goes on
    // following.
    if (!looks.empty()) {
        eng::MenuItemToggle* toggle = eng::MenuItemToggle::create(
            [](eng::MenuItem*) {
                if (MyDebugger* debugger = _instance.get()) {
                    debugger->follow_ = !debugger->follow_;
                    debugger->showText();
                }
            },
            looks);
        place(menu, toggle, kFollowToggleName, eng::Vec2(810, 380), kButtonWidth);
    }
    place(menu,
          frameItem("eraser_icon.png",
                    [](eng::MenuItem*) {
                        if (MyDebugger* debugger = _instance.get()) debugger->clear();
                    }),
          kEraserName, eng::Vec2(900, 370), kButtonWidth);
    place(menu,
          frameItem("close_all.png",
                    [weakWindow](eng::MenuItem*) {
                        // Disabled before closing, so a message logged during the close cannot
                        // open a new window.
                        if (MyDebugger* debugger = _instance.get()) debugger->enabled_ = false;
                        if (ModalLayer* w = weakWindow.get()) w->close();
                    }),
          kCloseAllName, eng::Vec2(900, 270), 0);
    place(menu,
          frameItem("close_msg.png",
                    [weakWindow](eng::MenuItem*) {
                        // The text stays, so the next appended message brings the whole log back.
                        if (ModalLayer* w = weakWindow.get()) w->close();
                    }),
          kCloseName, eng::Vec2(900, 170), 0);
    window->addItem(menu);

    window_ = window;
    label_ = label;
    scrollView_ = scroll;
    warnedNoWorld_ = false;

    // Not replacing: the world's own listener must still resume the scene.
    // Any window's close fires it, so it forgets this window only once the
    // window has really left the scene.
    EventManager::Listen(EventManager::AfterModalClosed, [](IArg*) {
        if (MyDebugger* debugger = _instance.get()) debugger->forgetClosedWindow();
    });
}
