#pragma once
// A container of menu items, placed by hand. Its own touch listener takes
// its turn in the scene's front-to-back order; it claims a press only when it
// lands on an enabled, visible item (inside every clipping ancestor) and then
// swallows it, so a press between the items falls through to what is behind.
//
// One press at a time: the item pressed shows its selected look while the
// finger is over it, and activates if the finger lifts over that same item.
// Sliding onto another item does not move the press there.
//
// The menu covers the visible screen from (0, 0), anchor ignored, so item
// positions are screen positions until the menu is moved.

#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class SingleTouchListener;
class Touch;

class Menu : public Node {
public:
    Menu();
    static Menu* create();
    // Adds each item (none ends the list) in order.
    static Menu* create(std::initializer_list<MenuItem*> items);
    bool init() override;
    bool init(std::initializer_list<MenuItem*> items);

    // A disabled menu claims nothing; disabling it mid-press drops the press
    // without activating.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The front-most enabled, visible item under a world point, or none.
    MenuItem* itemAt(Vec2 worldPoint) const;
    // The item being pressed, or none.
    MenuItem* pressedItem() const { return pressed_.get(); }

protected:
    ~Menu() override;
    // Entering registers the listener again after an input reset; leaving
    // drops the press. Overrides call the base.
    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    void dropPress();
    void registerListener();

    bool enabled_ = true;
    RefPtr<SingleTouchListener> listener_;
    RefPtr<MenuItem> pressed_;
    int touchId_ = 0;
};

}  // namespace eng
