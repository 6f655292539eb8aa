#pragma once
// The three game tables (structures, units, weapons) live for the whole
// process. The application object frees them at exit through its exit
// releases, but it sits below the economy and cannot name them, so the
// economy registers one release per table at start-up.

class TableReleases {
public:
    // Adds the releases to AppDelegate's exit releases, in table order. A
    // process registers them once (the restart of the runner empties the
    // exit releases with the other process statics first).
    static void install();
};
