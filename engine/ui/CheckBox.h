#pragma once
// A box the player ticks: settings switches, "remember me". Five pictures:
// the box, the box while pressed, the tick, the box when disabled and the
// tick when disabled. The tick shows while selected. A tap (a release over
// the box) toggles the selection and then fires the event; setSelected from
// code fires nothing.

#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using EventCallback = std::function<void(CheckBox* sender, EventType type)>;

    CheckBox();
    static CheckBox* create();
    // Empty names mean none; a look without its own picture falls back to
    // the box or the tick. Unknown pictures are left empty and recorded.
    static CheckBox* create(const std::string& box, const std::string& boxPressed, const std::string& tick,
                            const std::string& boxDisabled, const std::string& tickDisabled,
                            PictureSource source = PictureSource::File);
    bool init() override;
    bool init(const std::string& box, const std::string& boxPressed, const std::string& tick,
              const std::string& boxDisabled, const std::string& tickDisabled, PictureSource source);

    void loadPictures(const std::string& box, const std::string& boxPressed, const std::string& tick,
                      const std::string& boxDisabled, const std::string& tickDisabled,
                      PictureSource source = PictureSource::File);
    Sprite* boxPicture() const { return box_.get(); }
    Sprite* boxPressedPicture() const { return boxPressed_.get(); }
    Sprite* tickPicture() const { return tick_.get(); }
    Sprite* boxDisabledPicture() const { return boxDisabled_.get(); }
    Sprite* tickDisabledPicture() const { return tickDisabled_.get(); }
    // The box picture showing now, and the tick picture showing now (none
    // while not selected).
    Sprite* shownBoxPicture() const;
    Sprite* shownTickPicture() const;

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

protected:
    void onTouchEnded(Touch* touch) override;
    void onHighlightChanged() override;
    void onEnabledChanged() override;

private:
    void refreshLook();

    RefPtr<Sprite> box_, boxPressed_, tick_, boxDisabled_, tickDisabled_;
    std::string boxPressedName_, boxDisabledName_, tickDisabledName_;
    bool selected_ = false;
    EventCallback eventCallback_;
};

}  // namespace eng::ui
