/*
 * Keeps the view size and the scene stack, and runs the frame step that drives the clock, the
 * main-thread queue, the scheduler and the autorelease pool in that order. Pushing takes the old
 * top scene off stage before the new one enters; popping cleans up the top and brings the one
 * below back. The view functions convert between view points, with y down from the top, and design
 * points, with y up from the bottom. Application events are passed on to an optional listener.
 */
#include "engine/Director.h"

#include <cmath>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"

namespace eng {

Director& Director::instance() {
    // Never destroyed: objects still pooled or scheduled at process exit must
    // not outlive the managers that hold them.
    static Director* director = new Director();
    return *director;
}

Director::Director() {
    MainThread::bindToCurrentThread();
    scheduler_.attachActionManager(&actionManager_);
}

Director::~Director() = default;

// The view's name and size survive a reset. Scenes go first, while the managers their hooks may
// use still hold their state, and the pool is drained afterwards to let go of the references that
// popping left in it.
void Director::reset() {
    MainThread::bindToCurrentThread();
    popAllScenes();
    actionManager_.clear();
    scheduler_.clear();
    scheduler_.attachActionManager(&actionManager_);
    AutoreleasePool::drain();
    contextAttributes_ = ContextAttributes{};
    displayStats_ = false;
    animationInterval_ = kDefaultFrameSeconds;
    frameCount_ = 0;
    elapsedSeconds_ = 0;
    paused_ = false;
    frameLoopRunning_ = false;
    ended_ = false;
    exitHook_ = nullptr;
    appListener_.reset();
    stepping_ = false;
}

// ---- View -------------------------------------------------------------------------

void Director::createView(const std::string& name, Size frameSize) {
    // Written as a negated test so that NaN sizes are refused too; the conversions divide by the
    // width.
    if (!(frameSize.width > 0 && frameSize.height > 0)) {
        Log::warn("director", "createView \"" + name + "\": frame size must be positive; view unchanged");
        return;
    }
    hasView_ = true;
    viewName_ = name;
    frameSize_ = frameSize;
}

void Director::setFrameSize(Size frameSize) {
    if (!hasView_) {
        Log::warn("director", "setFrameSize: there is no view");
        return;
    }
    if (!(frameSize.width > 0 && frameSize.height > 0)) {
        Log::warn("director", "setFrameSize: frame size must be positive; unchanged");
        return;
    }
    frameSize_ = frameSize;
}

Size Director::designSize() const {
    if (!hasView_) return {};
    // Multiplied first, as the policy is written, and never truncated:
    // 1200 x 720 gives 614.4.
    return {kDesignWidth, frameSize_.height * kDesignWidth / frameSize_.width};
}

// For a 1200 x 720 view the design height is 614.4. The bottom-left view point (0, 720) scales to
// 614.4 below the top, so it lands on design (0, 0).
Vec2 Director::viewToDesign(Vec2 viewPoint) const {
    if (!hasView_) return viewPoint;
    const float perPixel = kDesignWidth / frameSize_.width;
    return {viewPoint.x * perPixel, designSize().height - viewPoint.y * perPixel};
}

// The inverse of viewToDesign: y is flipped in design units first, then scaled.
Vec2 Director::designToView(Vec2 designPoint) const {
    if (!hasView_) return designPoint;
    const float perUnit = frameSize_.width / kDesignWidth;
    return {designPoint.x * perUnit, (designSize().height - designPoint.y) * perUnit};
}

// ---- Scene stack ------------------------------------------------------------------

void Director::pushScene(Scene* scene) {
    ENG_ASSERT_MAIN_THREAD();
    if (!scene) {
        Log::warn("director", "pushScene: no scene");
        return;
    }
    for (auto& s : scenes_) {
        if (s.get() == scene) {
            Log::warn("director", "pushScene: the scene is on the stack already");
            return;
        }
    }
    if (scene->parent()) {
        Log::warn("director", "pushScene: the scene is a child of another node");
        return;
    }
    // Holds the scene while the old top's exit hooks run, before the stack has its own reference.
    RefPtr<Scene> keep(scene);
    if (!scenes_.empty() && scenes_.back()->isRunning()) scenes_.back()->exitTree();
    scenes_.push_back(scene);
    if (!scene->isRunning()) scene->enterTree();
}

void Director::popScene() {
    ENG_ASSERT_MAIN_THREAD();
    if (scenes_.empty()) {
        Log::warn("director", "popScene: the stack is empty");
        return;
    }
    dropTopScene();
    // A hook run during the drop may have pushed a scene that is already on stage; the check keeps
    // it from entering twice.
    if (!scenes_.empty() && !scenes_.back()->isRunning()) scenes_.back()->enterTree();
}

void Director::popAllScenes() {
    ENG_ASSERT_MAIN_THREAD();
    // Only the top scene is on stage; the others are cleaned up without being
    // brought back on stage first. Bounded in case hooks keep pushing.
    for (int guard = 0; guard < 1000 && !scenes_.empty(); ++guard) dropTopScene();
}

void Director::dropTopScene() {
    // Off the stack first, so hooks that push or pop see the stack as it
    // will be; the stack's reference is moved to the pool at the end.
    Scene* top = scenes_.back().get();
    // Popping releases the stack's reference, which may be the last one. This extra one keeps the
    // scene alive through its hooks, and autorelease hands it to the pool, so code still running
    // inside the scene does not lose it at once.
    top->retain();
    scenes_.pop_back();
    if (top->isRunning()) top->exitTree();
    top->cleanup();
    top->autorelease();
}

Scene* Director::runningScene() const {
    return scenes_.empty() ? nullptr : scenes_.back().get();
}

// ---- Frame ----------------------------------------------------------------------

void Director::step(double dt) {
    ENG_ASSERT_MAIN_THREAD();
    // While paused nothing below runs: a tied clock, queued main-thread work, the pool and the
    // frame count all stand still.
    if (paused_) return;
    if (stepping_) {
        Log::warn("director", "step called from inside a step; ignored");
        return;
    }
    if (!std::isfinite(dt) || dt < 0) {
        Log::warn("director", "step: dt must be a finite non-negative number; using 0");
        // The frame still runs with zero time, so queued work and the pool are not held up by a
        // bad dt.
        dt = 0;
    }
    stepping_ = true;
    // The clock moves first so that queued work and scheduled callbacks read this frame's time.
    // The pool drains after both, so objects they autorelease last until their work is done.
    Clock::onFrameStep(dt);
    MainThread::drain();
    scheduler_.step(dt);
    AutoreleasePool::drain();
    ++frameCount_;
    elapsedSeconds_ += dt;
    stepping_ = false;
}

// The flag is set before the scenes are popped, so their hooks already see it. The process itself
// goes on.
void Director::end() {
    ended_ = true;
    popAllScenes();
}

void Director::exitProcess(int code) {
    // With a hook set, control returns to the caller; without one, std::exit does not return.
    if (exitHook_) {
        exitHook_(code);
        return;
    }
    std::exit(code);
}

void Director::setExitHook(std::function<void(int)> hook) {
    exitHook_ = std::move(hook);
}

// ---- Application hooks ------------------------------------------------------------

void Director::setAppListener(std::unique_ptr<AppListener> listener) {
    appListener_ = std::move(listener);
}

bool Director::notifyLaunch() {
    // Having no listener counts as a successful launch.
    return appListener_ ? appListener_->onLaunch() : true;
}

void Director::notifyBackground() {
    if (appListener_) appListener_->onBackground();
}

void Director::notifyForeground() {
    if (appListener_) appListener_->onForeground();
}

void Director::notifyRendererRecreated() {
    if (appListener_) appListener_->onRendererRecreated();
}

void Director::notifyDestroy() {
    if (appListener_) appListener_->onDestroy();
}

}  // namespace eng
