#pragma once
// The floating label ("hire", "heal", "upgrade", "build", "join_gang_please")
// that the office, hospital, gym, weaponry and cafe show above themselves when
// something can be done there. A holder node with a tappable picture (the tap
// does nothing) and a text; it moves with its building (attached nodes) and
// is drawn in the world layer at the building picture's z-order.

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class Building;

class NoticeBadge {
public:
    static constexpr const char* kPicture = "icons3/label_building.png";
    static constexpr double kFadeSeconds = 0.5;

    struct Style {
        // Width of the picture in world units.
        float width = 140;
        // Extra height above 44 x the building's tile height.
        float raise = 0;
        // The office names its parts so that the tutorial can find them.
        std::string itemName;
        std::string pictureName;
        std::string labelName;
    };

    // Creates the badge over the building when there is none (the holder
    // starts transparent and fades in); does nothing when it exists.
    // Answers whether a badge was made.
    bool create(Building* building, const std::string& text, int fontSize, const Style& style);
    // Takes the holder out of the attached nodes and the world layer.
    void remove(Building* building);
    void fadeIn();
    // Fades out; the badge stays (the office keeps it for the next fade in).
    void fadeOut();
    // Fades out, then runs `done` (which typically removes the badge).
    void fadeOutThen(std::function<void()> done);
    void setText(const std::string& text);

    // A job with time left runs on or in the building. With
    // ignoreHostedConstructions, the jobs the building hosts for another
    // building (the office hosts every construction) do not count.
    static bool hasRunningJob(Building* building, bool ignoreHostedConstructions);

    bool shown() const { return holder_ != nullptr; }
    eng::Node* holder() const { return holder_.get(); }
    eng::Label* label() const { return label_.get(); }
    eng::MenuItem* item() const { return item_.get(); }

private:
    // Held so that the badge can always be taken out again, whatever became
    // of the world layer.
    eng::RefPtr<eng::Node> holder_;
    eng::RefPtr<eng::Label> label_;
    eng::RefPtr<eng::MenuItem> item_;
};
