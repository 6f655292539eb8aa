// The headless runner: plays a scripted session against the stand-in server.
//   dravolune-run [--quick]
#include <cstdio>
#include <cstring>

#include "app/Runner.h"
#include "app/Session.h"

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
            return 2;
        }
    }
    app::Runner runner;
    return runner.play(app::buildSession(quick));
}
