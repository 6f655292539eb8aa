#pragma once
// The short vertical list of buttons that opens over a tapped row or object
// (a player's row in the chat, a map slot). SceneManager::createPopupMenu
// makes it: the scene pauses, a mask that closes the menu when tapped goes
// under it, and the menu is raised above every window.
//
// Rows are 200 x 60 with 10 between them and above the first, centred on
// the menu's origin. Closing works as for ModalLayer: BeforeModalClosed
// (sender: the menu) and AfterModalClosed, both in once-mode, with a close
// guard that may keep the menu.
//
// Like the windows, the menu leaves its own touch switch off: its mask must
// hear the taps beside the buttons.

#include <functional>
#include <string>
#include <vector>

#include "core/SceneManager.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

class PopupMenu : public eng::Layer {
public:
    static constexpr float kWidth = 200;
    static constexpr float kRowHeight = 60;
    static constexpr float kRowGap = 10;
    static constexpr float kTitleFontSize = 60;

    static constexpr const char* kFirstPicture = "modal/frame.png";
    static constexpr const char* kBackgroundPicture = "icons3/popup_back.png";
    static constexpr const char* kDefaultButtonPicture = "buttons/button_normal.png";

    // One button of the menu, kept by value in the list.
    struct PopupItemsInfoPack {
        std::string kind = "button";
        std::string text;
        std::function<void()> callback;
        // The button once drawn; none before.
        eng::RefPtr<eng::ui::Button> node;
        bool closeOnPress = true;
        std::string image = kDefaultButtonPicture;
    };

    static PopupMenu* create();
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;
    // Keeps the mask, switches its touch on and makes a tap on it close the menu.
    virtual void setMask(eng::ui::Widget* mask);
    eng::ui::Widget* getMask() const { return mask_.get(); }

    // Appends a button and redraws. With closeOnPress the menu closes after
    // the callback has run; without, it stays open.
    void AddButton(const std::string& text, std::function<void()> callback, bool closeOnPress = true,
                   const std::string& image = kDefaultButtonPicture);
    // Lays the background and every button out again.
    void UpdateDisplay();
    // Puts the menu's origin at the centre of the node (none: nothing).
    void PointOn(eng::Node* node);
    // The close sequence.
    void menuCloseCallback(eng::Node* sender);

    const std::vector<PopupItemsInfoPack>& getItems() const { return items_; }
    eng::Sprite* getBackground() const { return background_.get(); }
    eng::ui::Panel* getContentArea() const { return content_.get(); }
    eng::Vec2 getOrigin() const { return origin_; }

    // Asked by the close sequence; empty means "close".
    std::function<bool()> canClose;

private:
    void onButtonTouched(std::size_t index, eng::ui::TouchEventType type);

    eng::WeakRef<eng::ui::Widget> mask_;
    eng::RefPtr<eng::Sprite> background_;
    eng::RefPtr<eng::ui::Panel> content_;
    eng::Vec2 origin_;
    std::vector<PopupItemsInfoPack> items_;
};

// A button of the player-row popup: its caption and what a press does.
struct SceneManager::PopupButton {
    std::string label;
    std::function<void()> callback;
};
