/*
 * Builds both question boxes from one set of helpers. Each factory gets a window through
 * `openBox`, gives up with null if there is none, then sets the title and size and adds the
 * question text and a menu of two buttons. The answer comes back through `closeThen`, which ties a
 * button to the window and to the caller's action. Nothing here blocks or returns the choice: the
 * factory returns as soon as the box is built, and the action runs when its button is chosen.
 */
#include "core/ConfirmBox.h"

#include <utility>

#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace {

const eng::Color3B kTextColor{10, 10, 10};
constexpr float kQuestionButtonWidth = 60;
constexpr float kLabelledButtonWidth = 130;
// In window coordinates and shared by both boxes; x is half of `kBoxWidth` (700 / 2), so a new
// width needs this and the menu positions changed too.
const eng::Vec2 kTextPosition{350, 120};

// A sprite of the scene's sheets, or an empty one: a missing frame is
// recorded by the engine and the box still works.
eng::Sprite* frameSprite(const char* frameName) {
    eng::Sprite* sprite = eng::Sprite::createWithFrameName(frameName);
    return sprite ? sprite : eng::Sprite::create();
}

// The same fallback for a picture file, used by the two-button box in place of sheet frames.
eng::Sprite* pictureSprite(const char* pictureName) {
    eng::Sprite* sprite = eng::Sprite::create(pictureName);
    return sprite ? sprite : eng::Sprite::create();
}

// One factor scales the whole node: a picture 120 wide asked to be 60 gets 0.5. The empty sprite
// of a missing picture can have width 0, and the test then skips the division.
void scaleToWidth(eng::Node* node, float width) {
    const float natural = node->contentSize().width;
    if (natural > 0) node->setScale(width / natural);
}

// Closes the box, then runs the action: by then the scene has resumed, so
// the action may open the next window.
eng::MenuItem::Callback closeThen(ModalLayer* window, ConfirmBox::Action action) {
    // Weak because the window holds the menu, the menu the button and the button this callback; an
    // owning reference would close that circle.
    eng::WeakRef<ModalLayer> box(window);
    return [box, action = std::move(action)](eng::MenuItem*) {
        if (ModalLayer* w = box.get()) w->close();
        // The action runs even if the window was already gone; an empty one, as the cancel button
        // passes, makes the button close the box and no more.
        if (action) action();
    };
}

eng::Label* questionText(const std::string& text) {
    eng::Label* label = eng::Label::createWithTTF(text, Lang::TEXT_FONT, ConfirmBox::kTextFontSize,
                                                  eng::Size(), eng::TextHAlign::Center, eng::TextVAlign::Top);
    label->setPosition(kTextPosition);
    label->setColor(kTextColor);
    return label;
}

// Null means no scene or no window from it; only the first case is logged here.
ModalLayer* openBox(SceneManager* scene, bool raise) {
    if (!scene) {
        eng::Log::error("windows", "a question box needs a scene; none was given");
        return nullptr;
    }
    return scene->createModalLayer(raise);
}

}  // namespace

ModalLayer* ConfirmBox::create(SceneManager* scene, const std::string& title, const std::string& text,
                               Action onAccept, bool raise) {
    ModalLayer* window = openBox(scene, raise);
    if (!window) return nullptr;
    window->disableClose();
    window->setTitle(title);
    window->setSize(kBoxWidth, kBoxHeight);

    eng::MenuItemSprite* cancel = eng::MenuItemSprite::create(
        frameSprite(kCancelFrame), frameSprite(kCancelPressedFrame), nullptr, closeThen(window, nullptr));
    cancel->setPosition(-40, 0);
    scaleToWidth(cancel, kQuestionButtonWidth);

    eng::MenuItemSprite* accept =
        eng::MenuItemSprite::create(frameSprite(kAcceptFrame), frameSprite(kAcceptPressedFrame), nullptr,
                                    closeThen(window, std::move(onAccept)));
    accept->setPosition(40, 0);
    scaleToWidth(accept, kQuestionButtonWidth);

    eng::Menu* menu = eng::Menu::create({cancel, accept});
    // Button positions are relative to the menu, so they land at x 310 and 390; 80 apart and 60
    // wide, they leave a gap of 20.
    menu->setPosition(350, 50);

    window->addChild(questionText(text));
    window->addChild(menu);
    return window;
}

ModalLayer* ConfirmBox::createTwoButton(SceneManager* scene, const std::string& title,
                                        const std::string& text, const std::string& label1, Action onFirst,
                                        const std::string& label2, Action onSecond) {
    ModalLayer* window = openBox(scene, false);
    if (!window) return nullptr;
    window->setTitle(title);
    window->setSize(kBoxWidth, kBoxHeight);

    eng::MenuItemSprite* first =
        eng::MenuItemSprite::create(pictureSprite(kFirstPicture), pictureSprite(kFirstPressedPicture),
                                    nullptr, closeThen(window, std::move(onFirst)));
    first->setPosition(-100, 0);
    scaleToWidth(first, kLabelledButtonWidth);

    eng::MenuItemSprite* second =
        eng::MenuItemSprite::create(pictureSprite(kSecondPicture), pictureSprite(kSecondPressedPicture),
                                    nullptr, closeThen(window, std::move(onSecond)));
    second->setPosition(100, 0);
    scaleToWidth(second, kLabelledButtonWidth);

    // `text` here is the caption and hides the question text of the outer function.
    auto caption = [](const std::string& text, eng::Vec2 at) {
        eng::Label* label = eng::Label::createWithTTF(text, kCaptionFont, kTextFontSize, eng::Size(),
                                                      eng::TextHAlign::Center, eng::TextVAlign::Top);
        label->setColor(kTextColor);
        label->setPosition(at);
        return label;
    };

    eng::Menu* menu = eng::Menu::create({first, second});
    menu->setPosition(350, 40);

    // The captions come last so they draw over the buttons.
    window->addChild(questionText(text));
    window->addChild(menu);
    // The captions are children of the window, not of the menu, so they repeat the buttons' places
    // in window coordinates: 350 - 100 = 250 and 350 + 100 = 450. Moving the menu or a button
    // means moving these as well.
    window->addChild(caption(label1, eng::Vec2(250, 40)));
    window->addChild(caption(label2, eng::Vec2(450, 40)));
    return window;
}
