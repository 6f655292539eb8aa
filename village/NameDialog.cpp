/*
 * Builds the window in which a new player types a name, and hands the text to
 * LoginManager::submitName when OK is tapped. Nothing is validated or sent here: a refused name
 * leaves the window open, and the same button can be tapped again. The edit box and the button
 * carry fixed names, through which the two lookup functions find them again in an open dialog.
 */
#include "village/NameDialog.h"

#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/EditBox.h"
#include "village/LoginManager.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "login";
const eng::Color3B kCaptionColor{50, 50, 50};

}  // namespace

ModalLayer* NameDialog::open(VillageScene* scene) {
    // A null scene and a scene without a world end the same way, with a logged error and null.
    SceneManager* world = scene ? scene->sceneManager : nullptr;
    if (!world) {
        eng::Log::error(kTag, "the name dialog needs the home's world; there is none yet");
        return nullptr;
    }
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return nullptr;
    const eng::Size visible = eng::Director::instance().visibleSize();
    window->setSize(kWidth, kHeight);
    window->setPosition(visible.width / 2, visible.height / 2 + kRaise);
    // A new player must choose a name: there is no way out but OK.
    window->disableClose();
    window->setTitle(Lang::getString("welcome"));

    // The box's own limit does not replace the check in submitName, which counts UTF-8 bytes: 16
    // two-byte letters make 32 bytes and are refused, since 30 is the maximum.
    eng::ui::EditBox* box = HHelper::createFormEditBox(kBoxSize, kBoxPicture, kFontSize,
                                                       Lang::getString("your_name"), kMaxCharacters);
    box->setName(kEditBoxName);
    box->setAnchor(eng::Vec2(0, 0));
    box->setPosition(kBoxCorner);
    // The scene ignores the return key, so only OK submits.
    box->setDelegate(scene);
    window->addChild(box);

    eng::WeakRef<VillageScene> weakScene(scene);
    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    eng::MenuItemImage* ok =
        eng::MenuItemImage::create(kButtonPicture, kButtonPressedPicture, std::string(),
                                   [weakScene, weakWindow, weakBox](eng::MenuItem*) {
                                       VillageScene* s = weakScene.get();
                                       eng::ui::EditBox* b = weakBox.get();
                                       // Scene and box are both required, while the window may be
                                       // null and is passed on as it is. The text is read at the
                                       // tap, so it is what the player sees then.
                                       if (!s || !b) return;
                                       LoginManager::submitName(s, weakWindow.get(), b->text());
                                   });
    ok->setName(kOkButtonName);
    const float buttonHeight = ok->contentSize().height;
    // Brings the picture to kButtonHeight whatever its own size: one twice as tall gets 0.5. A
    // picture without height keeps scale 1, which avoids a division by zero.
    const float scale = buttonHeight > 0 ? kButtonHeight / buttonHeight : 1.0f;
    ok->setScale(scale);
    // Anchored at its bottom right corner, so both insets count from the window's edges and the
    // scale does not shift them.
    ok->setAnchor(eng::Vec2(1, 0));
    ok->setPosition(kWidth - kButtonRightInset, kButtonBottomInset);

    HHelper::addButtonCaption(ok, Lang::getString("ok"), kCaptionFont, kCaptionFontSize, kCaptionColor,
                              kCaptionPosition);

    eng::Menu* menu = eng::Menu::create({ok});
    // At the origin, so that the position given to the button counts from the window's corner.
    menu->setPosition(0, 0);
    window->addChild(menu);
    return window;
}

// Null for a null dialog, and also when the widget of that name is not an edit box.
eng::ui::EditBox* NameDialog::editBoxOf(ModalLayer* dialog) {
    if (!dialog) return nullptr;
    return dynamic_cast<eng::ui::EditBox*>(dialog->findDescendant(kEditBoxName));
}

eng::MenuItemImage* NameDialog::okButtonOf(ModalLayer* dialog) {
    if (!dialog) return nullptr;
    // The button sits inside the menu, not directly in the window, so the search has to go through
    // descendants.
    return dynamic_cast<eng::MenuItemImage*>(dialog->findDescendant(kOkButtonName));
}
