#pragma once
// Drives the engine for tests and the runner: a fresh director with a view,
// a fixed frame step, and the live-object count to compare against after.
// Destroying the harness resets the director again, so one test leaves
// nothing behind for the next.

#include <cstddef>
#include <functional>

#include "engine/Director.h"
#include "engine/Types.h"

namespace eng {

class Scene;

namespace testing {

class Harness {
public:
    static constexpr Size kDefaultFrame{1280, 720};

    explicit Harness(Size frameSize = kDefaultFrame, double frameSeconds = Director::kDefaultFrameSeconds);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director& director() { return Director::instance(); }
    double frameSeconds() const { return frameSeconds_; }
    void setFrameSeconds(double seconds) { frameSeconds_ = seconds; }

    void stepFrames(int frames);
    // Steps until the time stepped by this call reaches `seconds` (within
    // 1e-6, so 120 steps of 1/60 make 2 s); returns the time stepped.
    double stepSeconds(double seconds);
    // Steps until the predicate holds (checked before each step) or
    // `maxSeconds` of simulated time have passed; answers whether it held.
    bool stepUntil(const std::function<bool()>& predicate, double maxSeconds);
    // Simulated seconds stepped since the harness was made.
    double elapsedSeconds() const { return elapsed_; }

    // A new empty scene pushed on the stack.
    Scene* pushEmptyScene();

    // Live reference-counted objects when the harness was made, and now
    // (the pool is drained first, as at the end of a frame).
    std::size_t liveBaseline() const { return baseline_; }
    std::size_t liveNow() const;

private:
    double frameSeconds_;
    double elapsed_ = 0;
    std::size_t baseline_ = 0;
};

}  // namespace testing
}  // namespace eng
