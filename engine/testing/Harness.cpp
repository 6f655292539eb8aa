/*
 * Gives one test a controlled run of the engine's shared instances: the constructor resets them,
 * makes a view and records the live-object count, the step methods advance the director while
 * summing elapsed_, and the destructor resets again. The director is shared, so a second harness
 * made meanwhile resets the first one's.
 */
#include "engine/testing/Harness.h"

#include "engine/InputDispatcher.h"

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace eng {
namespace testing {
namespace {

constexpr double kEpsilon = 1e-6;

void resetEngine() {
    MainThread::discardAll();
    Director::instance().reset();
    // Listeners hold references; a test must not inherit the last one's.
    InputDispatcher::instance().reset();
    // Drained last, so that anything the earlier resets leave in the pool is released too.
    AutoreleasePool::drain();
}

}  // namespace

Harness::Harness(Size frameSize, double frameSeconds) : frameSeconds_(frameSeconds) {
    resetEngine();
    Director::instance().createView("Dravolune", frameSize);
    // Counted after the view is made, so objects the view keeps alive belong to the baseline.
    baseline_ = LiveObjects::total();
}

Harness::~Harness() {
    resetEngine();
}

void Harness::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        Director::instance().step(frameSeconds_);
        elapsed_ += frameSeconds_;
    }
}

double Harness::stepSeconds(double seconds) {
    double stepped = 0;
    if (frameSeconds_ <= 0) {
        Log::warn("harness", "stepSeconds: the frame step is not positive");
        return stepped;
    }
    while (stepped < seconds - kEpsilon) {
        Director::instance().step(frameSeconds_);
        stepped += frameSeconds_;
        elapsed_ += frameSeconds_;
    }
    return stepped;
}

bool Harness::stepUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double stepped = 0;
    for (;;) {
        if (predicate()) return true;
        // Checked after the predicate, so the state left by the last step is still examined, and a
        // maxSeconds of 0 tests once without stepping.
        if (stepped >= maxSeconds - kEpsilon || frameSeconds_ <= 0) return false;
        Director::instance().step(frameSeconds_);
        stepped += frameSeconds_;
        elapsed_ += frameSeconds_;
    }
}

Scene* Harness::pushEmptyScene() {
    Scene* scene = Scene::create();
    Director::instance().pushScene(scene);
    return scene;
}

std::size_t Harness::liveNow() const {
    AutoreleasePool::drain();
    return LiveObjects::total();
}

}  // namespace testing
}  // namespace eng
