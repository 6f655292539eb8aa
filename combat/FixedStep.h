#pragma once
// The battle's clock. A battle must play out the same whether it is fought
// at 30 or 60 frames a second, with jitter, or replayed at four times the
// speed, because a replay only records the attacker's inputs with the tick
// they happened at and computes the rest again. So the battle never sees the
// viewer's frame time: the scene hands each frame's time to an accumulator,
// which answers how many whole steps of 1/60 s it now holds, and every
// battle rule runs that many times with dt = kStepSeconds.
//
// Tick 0 is the first step after the victim's base has loaded (the scene
// starts the accumulator then); steps before it do not exist. The remainder
// of a frame carries over to the next, so 1/30 s frames give two steps each
// and the same tick numbers, at the same simulated times, as 1/60 s frames.

#include <cstdint>

class FixedStep {
public:
    static constexpr double kStepSeconds = 1.0 / 60.0;
    // A frame of more than this many seconds (the app came back from the
    // background, a debugger stopped) is cut to it, so the battle never
    // runs minutes of steps in one frame; the lost time is simply not
    // simulated, which changes no tick's outcome.
    static constexpr double kMaxFrameSeconds = 0.25;

    // Adds one frame's time (times the playback speed) and answers how many
    // whole steps it now holds; those are taken off. A negative or non-finite
    // time adds nothing.
    int advance(double frameSeconds);
    // The accumulated time below one step.
    double remainder() const { return accumulated_; }
    // Steps handed out since the last reset: the next step's tick number.
    std::int64_t ticks() const { return ticks_; }
    void reset();

private:
    double accumulated_ = 0;
    std::int64_t ticks_ = 0;
};
