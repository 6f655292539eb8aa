#pragma once
// Toasts: short, non-modal notices. A red line of text shows up above the
// middle of the screen, the ones already shown slide up to make room, and
// each fades away after kLifeSeconds.
//
// Every scene makes one and hands it to its scene manager; the scene's
// set-up lists showError among the error listeners of the event bus, so any
// part of the game shows a toast with EventManager::showError(text). The
// toasts age only in tick, which the owning scene's tick calls, so a paused
// or hidden scene keeps its toasts. The layer takes no touches.

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Ref.h"

class ImplicitError : public eng::Layer {
public:
    static constexpr float kLifeSeconds = 5.0f;
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kRiseSeconds = 0.2;
    static constexpr float kRisePoints = 50;
    // Above the middle of the screen: (CAMERA_WIDTH / 2, CAMERA_HEIGHT / 2 + 100).
    static constexpr int kRaiseAboveMiddle = 100;
    static constexpr float kFontSize = 26;
    static constexpr float kTextWidth = 700;
    // The rise of earlier toasts runs under this tag, so a burst of toasts
    // replaces a rise still under way instead of fighting it.
    static constexpr int kRiseTag = 3010;

    static ImplicitError* create();

    // Shows one toast. A right-to-left language gets the right-to-left mark
    // U+200F in front, so a text that starts with Latin letters or digits
    // still reads from the right.
    virtual void showError(std::string text);
    // Ages the live toasts by dt; a toast whose time is up fades out (and is
    // no longer aged nor moved by later toasts).
    virtual void tick(float dt);
    // The end of a toast's fade: the label leaves the layer with clean-up.
    void fadeOutFinished(eng::Label* label);

    // The live toasts, oldest first, with the seconds each has left.
    struct Toast {
        eng::RefPtr<eng::Label> label;
        float secondsLeft = 0;
        // Where its rises are taking it; the label may still be on its way.
        float targetY = 0;
    };
    const std::vector<Toast>& liveToasts() const { return toasts; }

private:
    // Oldest first, so the fades of toasts that expire on the same tick start
    // in the order the toasts appeared.
    std::vector<Toast> toasts;
};
