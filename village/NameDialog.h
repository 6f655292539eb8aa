#pragma once
// The window that asks a new player for a display name: a title, one edit
// box and an OK button, and no close button, so the player cannot leave
// without a name. The keyboard's return key does not submit it (the home
// scene is the box's delegate and ignores return); only OK does, through
// LoginManager::submitName.

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class MenuItemImage;
namespace ui {
class EditBox;
class EditBoxDelegate;
}  // namespace ui
}  // namespace eng

class ModalLayer;
class SceneManager;
class VillageScene;

class NameDialog {
public:
    NameDialog() = delete;

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 200;
    // Above the screen centre, so the keyboard does not cover it.
    static constexpr float kRaise = 100;
    static constexpr eng::Size kBoxSize{300, 100};
    static constexpr eng::Vec2 kBoxCorner{10, 50};
    static constexpr float kFontSize = 25;
    static constexpr int kMaxCharacters = 30;
    static constexpr float kButtonHeight = 80;
    static constexpr float kButtonRightInset = 25;
    static constexpr float kButtonBottomInset = 5;
    static constexpr float kCaptionFontSize = 28;
    // Where the caption sits on the button's own picture.
    static constexpr eng::Vec2 kCaptionPosition{200, 100};

    static constexpr const char* kBoxPicture = "editbox.png";
    static constexpr const char* kButtonPicture = "buttons/btn_green.png";
    static constexpr const char* kButtonPressedPicture = "buttons/btn_green_selected.png";
    static constexpr const char* kCaptionFont = "fonts/BerlinBFixed.ttf";
    // Names of the children, for tests and the runner.
    static constexpr const char* kEditBoxName = "nameBox";
    static constexpr const char* kOkButtonName = "okBtn";

    // Opens the dialog in the scene's world; the box's delegate is the scene.
    // None (logged) when the scene has no world or the world made no window.
    static ModalLayer* open(VillageScene* scene);

    // The parts of an open dialog; none when it has no such child.
    static eng::ui::EditBox* editBoxOf(ModalLayer* dialog);
    static eng::MenuItemImage* okButtonOf(ModalLayer* dialog);
};
