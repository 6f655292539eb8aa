/*
 * Drives controls with synthetic touches and judges the result mostly from the target's own state
 * afterwards. The typing helpers tap only when the input is not yet editing, then pass the text
 * straight to it. Helpers that send touches hold a reference to the target, since a callback may
 * drop the last other one before that state is read. A null target is logged and answered with
 * false.
 */
#include "engine/ui/UiInjection.h"

#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"

namespace eng::ui {
namespace {

constexpr const char* kTag = "inject";

// Answers true when the target is missing, so callers use it as their early exit.
bool refuseNone(const void* target, const char* what) {
    if (target) return false;
    Log::warn(kTag, std::string(what) + ": no target");
    return true;
}

}  // namespace

Vec2 worldCenterOf(const Node* node) {
    if (!node) return Vec2();
    const Size size = node->contentSize();
    return node->localToWorld(Vec2(size.width / 2, size.height / 2));
}

bool tapWidget(Widget* widget) {
    if (refuseNone(widget, "tap widget")) return false;
    RefPtr<Widget> keep(widget);
    // The counter rises only for a release over the widget. If it goes from 4 to 5 the tap landed;
    // if it stays at 4, the touch was taken elsewhere or refused.
    const std::size_t before = widget->clickCount();
    InputDispatcher::instance().tap(kInjectedTouchId, worldCenterOf(widget));
    const bool heard = widget->clickCount() > before;
    if (!heard) Log::info(kTag, "tap on widget \"" + widget->name() + "\" did not reach it");
    return heard;
}

bool typeIntoEditBox(EditBox* box, const std::string& text, bool pressReturnAfter) {
    if (refuseNone(box, "type into edit box")) return false;
    RefPtr<EditBox> keep(box);
    if (!box->isEditing()) tapWidget(box);
    if (!box->isEditing()) {
        Log::warn(kTag, "edit box \"" + box->name() + "\" did not start editing");
        return false;
    }
    // The text itself is never logged: it may be a password.
    box->insertText(text);
    // May end the editing, so the answer below rests on the earlier check and not on the box's
    // state now.
    if (pressReturnAfter) box->pressReturn();
    return true;
}

bool pressReturn(EditBox* box) {
    if (refuseNone(box, "press return")) return false;
    if (!box->isEditing()) return false;
    box->pressReturn();
    return true;
}

bool typeIntoTextField(TextField* field, const std::string& text) {
    if (refuseNone(field, "type into text field")) return false;
    RefPtr<TextField> keep(field);
    if (!field->isAttached()) tapWidget(field);
    if (!field->isAttached()) {
        Log::warn(kTag, "text field \"" + field->name() + "\" did not attach");
        return false;
    }
    // The result is not passed on: a field already at its limit adds nothing, yet the answer is
    // still true because it is attached.
    field->insertText(text);
    return true;
}

bool dragSlider(Slider* slider, int percent, int moveCount) {
    if (refuseNone(slider, "drag slider")) return false;
    RefPtr<Slider> keep(slider);
    // Both ends are worked out in the slider's own space and then converted, so its place in the
    // scene is accounted for.
    const Vec2 from = slider->localToWorld(slider->ballPosition());
    const float y = slider->contentSize().height / 2;
    const Vec2 to = slider->localToWorld(Vec2(slider->xForPercent(percent), y));
    InputDispatcher::instance().drag(kInjectedTouchId, from, to, moveCount);
    // Compares the final percent only, so a slider that already stood at the target answers true
    // even if the drag never reached it.
    return slider->percent() == percent;
}

bool toggleCheckBox(CheckBox* box) {
    if (refuseNone(box, "toggle check box")) return false;
    RefPtr<CheckBox> keep(box);
    const bool before = box->isSelected();
    tapWidget(box);
    return box->isSelected() != before;
}

bool tapMenuItem(MenuItem* item) {
    if (refuseNone(item, "tap menu item")) return false;
    RefPtr<MenuItem> keep(item);
    const Vec2 center = worldCenterOf(item);
    auto* menu = dynamic_cast<Menu*>(item->parent());
    // Asked before the tap, because the item's action may change the menu. An item whose parent is
    // not a Menu answers false, though the tap is still sent.
    const bool reachable = menu && menu->itemAt(center) == item;
    InputDispatcher::instance().tap(kInjectedTouchId, center);
    return reachable;
}

}  // namespace eng::ui
