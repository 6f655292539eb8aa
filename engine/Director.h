#pragma once
// The director owns the scene stack, the scheduler and the action manager,
// and steps the frame. Nothing is drawn: the "view" is a name and a frame
// size, from which the design size follows.
//
// A frame step, in this order (replays depend on it):
//   1. the engine clock moves on by dt;
//   2. the main-thread queue is drained;
//   3. the scheduler: the action manager, per-frame updates, timers;
//   4. the pool is drained.
// A paused director (the app is in the background) does none of these.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace eng {

class Scene;

// Colour, depth and stencil bits the game asks for; stored only.
struct ContextAttributes {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

// The platform's life-cycle calls, as the game wants to see them. The game
// installs one; the runner and tests call the Director's notify* methods.
class AppListener {
public:
    virtual ~AppListener() = default;
    virtual bool onLaunch() { return true; }
    virtual void onBackground() {}
    virtual void onForeground() {}
    virtual void onRendererRecreated() {}
    virtual void onDestroy() {}
};

class Director {
public:
    static constexpr double kDefaultFrameSeconds = 1.0 / 60.0;
    // Fixed-width policy: the design width is always this many units.
    static constexpr float kDesignWidth = 1024;

    static Director& instance();

    // Back to a fresh state: pops every scene (exit hooks, clean-up), stops
    // every action and timer, drains the pool, clears every flag and hook
    // except the view, and makes the calling thread the main thread.
    void reset();

    // ---- View and resolution -----------------------------------------------
    bool hasView() const { return hasView_; }
    // Creates the view, or renames and resizes the existing one.
    void createView(const std::string& name, Size frameSize);
    void setFrameSize(Size frameSize);
    const std::string& viewName() const { return viewName_; }
    Size frameSize() const { return frameSize_; }
    // Width 1024, height = frame height x 1024 / frame width (not truncated).
    // Visible, design and window size are all this value; origin (0, 0).
    Size designSize() const;
    Size visibleSize() const { return designSize(); }
    Size windowSize() const { return designSize(); }
    Vec2 visibleOrigin() const { return {0, 0}; }
    // View points have their origin top-left in frame pixels; design points
    // bottom-left in design units.
    Vec2 viewToDesign(Vec2 viewPoint) const;
    Vec2 designToView(Vec2 designPoint) const;

    // ---- Stored-only settings ----------------------------------------------
    void setContextAttributes(const ContextAttributes& attributes) { contextAttributes_ = attributes; }
    const ContextAttributes& contextAttributes() const { return contextAttributes_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayingStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }

    // ---- Scene stack (changes take effect at once) -------------------------
    // Only the top scene is on stage. Push: the covered scene gets its exit
    // hooks (its actions and timers keep running), the new one its enter
    // hooks. Pop: the top scene's exit hooks, a recursive clean-up of its
    // actions and timers, then its reference is dropped through the pool;
    // the scene below gets its enter hooks again.
    void pushScene(Scene* scene);
    void popScene();
    void popAllScenes();
    Scene* runningScene() const;
    std::size_t stackDepth() const { return scenes_.size(); }

    // ---- Frame ---------------------------------------------------------------
    void step(double dt = kDefaultFrameSeconds);
    std::uint64_t frameCount() const { return frameCount_; }
    // Sum of the dt of every step taken since the last reset.
    double elapsedSeconds() const { return elapsedSeconds_; }

    // Background: while paused a step does nothing, not even the queue.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // A flag the runner obeys; the director does not loop by itself.
    void startFrameLoop() { frameLoopRunning_ = true; }
    void stopFrameLoop() { frameLoopRunning_ = false; }
    bool isFrameLoopRunning() const { return frameLoopRunning_; }

    // Sets the "ended" flag and pops every scene; the runner stops stepping.
    void end();
    bool hasEnded() const { return ended_; }
    // Leaves the process through the exit hook (std::exit unless replaced).
    void exitProcess(int code);
    // An empty hook restores std::exit.
    void setExitHook(std::function<void(int code)> hook);

    // ---- Application hooks ---------------------------------------------------
    void setAppListener(std::unique_ptr<AppListener> listener);
    AppListener* appListener() const { return appListener_.get(); }
    // Each calls the listener when one is installed; launch answers its result
    // (true without a listener).
    bool notifyLaunch();
    void notifyBackground();
    void notifyForeground();
    void notifyRendererRecreated();
    void notifyDestroy();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }

private:
    Director();
    ~Director();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // Takes the top scene off the stack, off stage and through its clean-up;
    // the stack must not be empty.
    void dropTopScene();

    bool hasView_ = false;
    std::string viewName_;
    Size frameSize_;
    ContextAttributes contextAttributes_;
    bool displayStats_ = false;
    double animationInterval_ = kDefaultFrameSeconds;

    std::vector<RefPtr<Scene>> scenes_;
    std::uint64_t frameCount_ = 0;
    double elapsedSeconds_ = 0;
    bool paused_ = false;
    bool frameLoopRunning_ = false;
    bool ended_ = false;
    bool stepping_ = false;
    std::function<void(int)> exitHook_;
    std::unique_ptr<AppListener> appListener_;

    ActionManager actionManager_;
    Scheduler scheduler_;
};

}  // namespace eng
