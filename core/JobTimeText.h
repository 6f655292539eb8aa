#pragma once
// The time text of jobs and timers ("59 s", "1m 1s", "1h 1m", "1d 1h"),
// needed by the core UI kit (time-stamp labels, shop tiles) below the folder
// that owns the jobs; Job::createLabel answers this same text.

#include <string>

// By whole units with integer division: "59 s", "1m", "1m 1s", "1h",
// "1h 1m", "1d " (the trailing blank is the game's own text), "1d 1h".
// Negative seconds read as "<n> s".
std::string jobTimeText(int seconds);
