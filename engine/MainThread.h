#pragma once
// The engine's API is main-thread only, with one exception: `MainThread::post`
// may be called from any thread (HTTP worker, texture loader, host callbacks).
// Posted work runs in FIFO order at the start of the next frame step.

#include <cassert>
#include <cstddef>
#include <functional>

namespace eng {

class MainThread {
public:
    using Task = std::function<void()>;

    static void post(Task task);
    // Runs the tasks posted before this call; tasks posted while draining wait
    // for the next drain. Called by the director at the start of a step.
    static std::size_t drain();
    static std::size_t pending();
    // Drops queued tasks without running them (engine shutdown, test reset).
    static void discardAll();

    // The calling thread becomes the main thread (the director does this).
    static void bindToCurrentThread();
    static bool isCurrent();
};

}  // namespace eng

// Debug builds check that main-thread-only calls come from the main thread.
#ifndef NDEBUG
#define ENG_ASSERT_MAIN_THREAD() assert(::eng::MainThread::isCurrent() && "engine call off the main thread")
#else
#define ENG_ASSERT_MAIN_THREAD() ((void)0)
#endif
