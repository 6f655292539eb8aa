#pragma once
// Items of a Menu: things the player presses that are not widgets (the
// older, lighter buttons of the HUD and dialogs). An item shows its selected
// look while a finger is down on it and activates when the finger lifts over
// the same item; activating calls its callback, if it has one. Items may
// carry children (badges, counters) like any node.
//
// The kinds are distinct types, so game code can tell them apart:
//   MenuItemLabel  - a text;
//   MenuItemSprite - three nodes: normal, selected, disabled;
//   MenuItemImage  - the same from three picture files;
//   MenuItemToggle - a list of items of which one shows; a tap advances it.

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;

    MenuItem();
    static MenuItem* create(Callback callback = {});
    bool init() override;
    bool init(Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(callback_); }

    // A disabled item is never pressed; disabling a pressed item drops its
    // selected look.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The selected look: on while pressed. The menu drives these.
    void select();
    void unselect();
    bool isSelected() const { return selected_; }

    // What a release over the item does: the callback, if any. The toggle
    // advances first.
    virtual void activate();

    // Whether a world point is on the item (its content box, edges in). An
    // empty item (a missing picture) covers nothing.
    virtual bool hitTest(Vec2 worldPoint) const;

protected:
    // The look to show after a change of enabled or selected.
    virtual void refreshLook() {}
    void runCallback();

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A text item. Pressed, it grows to kPressedScale of its own scale; disabled,
// its text shows in the disabled colour.
class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressedScale = 1.2f;

    MenuItemLabel();
    // Refused: a label item needs its label.
    bool init() override { return false; }
    // None when there is no label.
    static MenuItemLabel* create(Label* label, Callback callback = {});
    bool init(Label* label, Callback callback);

    Label* label() const { return label_.get(); }
    // Changes the text; the item's size follows it.
    void setString(const std::string& text);
    const std::string& string() const { return label_->string(); }

    void setDisabledColor(Color3B color) {
        disabledColor_ = color;
        refreshLook();
    }
    Color3B disabledColor() const { return disabledColor_; }

    // The scale the item has when not pressed; setScale while pressed changes
    // it, so a release never restores a stale value.
    void setScale(float scale) override;
    float restingScale() const { return restingScale_; }

protected:
    void refreshLook() override;

private:
    void fitToLabel();

    RefPtr<Label> label_;
    Color3B labelColor_;
    Color3B disabledColor_{126, 126, 126};
    float restingScale_ = 1;
    bool grown_ = false;
};

}  // namespace eng
