#pragma once
// The framed window every page of the game floats over the scene: a frame
// picture, a title, a close button in the top-right corner and a content
// area. Pages never make one themselves: SceneManager::createModalLayer
// does, so that the scene pauses, a full-screen mask goes under the window
// and the scene resumes when the window closes.
//
// Closing raises BeforeModalClosed (a bare IArg whose sender is the window)
// and then AfterModalClosed, both in once-mode: every listener of either
// event is dropped by a close, so code that wants the next close registers
// again after the window exists. A page that keeps its window between
// openings sets `canClose`; a guard that answers false keeps the window (it
// hides it with hide()), and AfterModalClosed still fires so the scene takes
// input again.
//
// The window itself takes no touches: the mask under it swallows every
// touch that misses the window's own buttons, and leaving the window's touch
// switch off keeps a popup menu's mask (raised above it) reachable.

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

class ModalLayer : public eng::Layer {
public:
    static constexpr float kWidth = 600;
    static constexpr float kHeight = 400;
    // Whatever size a page gives the window, this is the room it may fill
    // inside the frame and under the title.
    static constexpr float kAllowedContentWidth = 550;
    static constexpr float kAllowedContentHeight = 340;
    // Above anything a page adds, so the close button is never covered.
    static constexpr int kCloseMenuZ = 10000;
    static constexpr float kCloseButtonWidth = 80;
    static constexpr float kCloseInset = 10;
    static constexpr float kTitleDrop = 40;
    static constexpr float kTitleFontSize = 40;
    static constexpr float kOpeningScale = 0.8f;
    static constexpr double kOpeningSeconds = 1.5;

    static constexpr const char* kFramePicture = "modal/frame.png";
    static constexpr const char* kClosePicture = "modal/close.png";
    static constexpr const char* kClosePressedPicture = "modal/close_pressed.png";
    static constexpr const char* kTitleFont = "fonts/BadabomBBFixed.ttf";
    static constexpr const char* kCloseButtonName = "closeBtn";

    static ModalLayer* create();
    // Builds the empty window centred on the screen, with its opening
    // animation; false only when the base layer fails.
    bool init() override;
    // Claims every touch it is offered (its touch switch stays off, see above).
    bool onTouchBegan(eng::Touch* touch) override;
    // The full-screen mask under the window; it lives in the popup layer
    // beside the window and is removed with it.
    virtual void setMask(eng::ui::Widget* mask);
    eng::ui::Widget* getMask() const { return mask_.get(); }

    void setTitle(const std::string& text);
    // Resizes the window around its centre: the frame is 10 wider than the
    // window on each side and exactly as high; the title and close button
    // keep their offsets from the top-right, scaled with the frame's height.
    void setSize(int width, int height);
    // Always 550 x 340, whatever setSize was given.
    eng::Size getAllowedContentSize() const;
    void addItem(eng::Node* node);
    // Takes the close button away; close() still works.
    void disableClose();
    // The close sequence, exactly as a press of the close button.
    void close();
    void menuCloseCallback(eng::Node* sender);
    // Mask and window invisible (they stay in the scene) / visible again.
    void hide();
    void show();
    void touchEvent(eng::Node* sender, eng::ui::TouchEventType type);

    // The pop-in every window, error box and popup menu opens with: scale
    // 0.8, then to 1.0 over 1.5 s with an elastic ease.
    static void runOpeningAnimation(eng::Node* node);
    // The close sequence of every window and popup menu, as described at the
    // top: BeforeModalClosed with `window` as sender; then, unless `canClose`
    // answers false, `mask` and the window leave the scene; then
    // AfterModalClosed. Both are read after the first event, whose listeners
    // may change them.
    static void runCloseSequence(eng::Node* window, const std::function<bool()>& canClose,
                                 const eng::WeakRef<eng::ui::Widget>& mask);

    eng::Sprite* getFrame() const { return frame_.get(); }
    eng::Label* getTitleLabel() const { return title_.get(); }
    // None after disableClose.
    eng::Menu* getCloseMenu() const { return closeMenu_.get(); }
    eng::MenuItemImage* getCloseButton() const { return closeButton_.get(); }
    eng::ui::Panel* getContentArea() const { return content_.get(); }

    // Asked by close(); empty means "close". Pages assign it directly.
    std::function<bool()> canClose;
    // Cleared by hide(), set by show(); pages that keep their window read it.
    bool shown = true;

private:
    eng::WeakRef<eng::ui::Widget> mask_;
    eng::RefPtr<eng::Sprite> frame_;
    eng::RefPtr<eng::Label> title_;
    eng::RefPtr<eng::Menu> closeMenu_;
    eng::RefPtr<eng::MenuItemImage> closeButton_;
    eng::RefPtr<eng::ui::Panel> content_;
};
