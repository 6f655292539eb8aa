#pragma once
// The application object: it answers the platform's life-cycle calls. The
// director calls it through its notify* hooks once it is installed:
//   eng::Director::instance().setAppListener(std::make_unique<AppDelegate>());
//   eng::Director::instance().notifyLaunch();
//
// Launch sets up the view and the screen constants, installs the scene
// loader's master scene and opens the clouds on the home scene registered
// with SceneRegistry (none registered: the master scene stays). Going to
// the background stops the frame loop, the music and the analytics session;
// coming back starts all three again. Main thread only.

#include <functional>
#include <vector>

#include "engine/Director.h"

class AppDelegate : public eng::AppListener {
public:
    // The view launch makes when the platform has made none.
    static constexpr const char* kViewName = "Dravolune";
    static constexpr float kViewWidth = 1200;
    static constexpr float kViewHeight = 720;
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // The drawing context's colour, depth and stencil bits; launch asks for
    // them before it makes the view.
    static eng::ContextAttributes contextAttributes();

    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;
    void onRendererRecreated() override {}
    void onDestroy() override;

    // Releases that higher folders need at exit (their game-data tables),
    // run by onDestroy in the order they were added, after the language table
    // and the scene loader and before the music player.
    static void addExitRelease(std::function<void()> release);
    static void clearExitReleases();

private:
    static inline std::vector<std::function<void()>> exitReleases_;
};
