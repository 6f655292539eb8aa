#pragma once
// The headless runner: plays a fixed list of session steps against the
// stand-in server and prints a transcript that is the same on every run.
//
// Each step acts (through input injection and the library's public entry
// points only), then the runner steps frames until the step's expectation
// holds or its simulated time runs out. Transfers over loopback go in
// lockstep: after every frame the runner waits until no transfer is in
// flight, and replies are delivered a fixed number of frames after they
// were sent, so wall-clock speed never changes what a frame sees.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace app {

class Runner;

struct SessionStep {
    std::string name;
    // Runs once when the step starts; may be empty.
    std::function<void(Runner&)> act;
    // Checked after every frame; the step ends when it holds.
    std::function<bool(Runner&)> done;
    double timeoutSeconds = 10;
};

// A check run after every frame; a non-empty answer fails the session.
using Watchdog = std::function<std::string(Runner&)>;

class Runner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Replies reach the game this many frames after the transfer finished.
    static constexpr int kReplyDelayFrames = 2;
    // The runner touches an empty corner this often, well inside the home
    // scene's inactivity limit.
    static constexpr double kKeepAliveSeconds = 30;
    // Seeds every random source, so placements and tips repeat run to run.
    static constexpr unsigned kSessionSeed = 20261227;

    Runner();
    ~Runner();

    // Plays the steps in order; answers the process exit code.
    int play(const std::vector<SessionStep>& steps);

    void addWatchdog(std::string name, Watchdog check);
    // One transcript line, stamped with the simulated time.
    void note(const std::string& text);

    devserver::DevServer& server() { return *server_; }
    double simulatedSeconds() const { return simulatedSeconds_; }
    std::uint64_t frames() const { return frames_; }
    void stepFrame();
    // While set, the error scene and a failed consistency check are what the
    // step expects: a fault the game recovers from by starting the home again.
    void expectRecovery(bool on) { recoveryExpected_ = on; }
    bool recoveryExpected() const { return recoveryExpected_; }
    // The homes that finished loading (SetupHomeComplete) since the last reset.
    int homesReady() const { return homesReady_; }
    void resetHomesReady() { homesReady_ = 0; }

private:
    std::string checkWatchdogs();
    void reportServerTraffic();
    void reportSceneChange();
    void listenToLinkEvents();
    std::string leakReport();

    std::unique_ptr<devserver::DevServer> server_;
    std::vector<std::pair<std::string, Watchdog>> watchdogs_;
    double simulatedSeconds_ = 0;
    double lastKeepAlive_ = 0;
    std::uint64_t frames_ = 0;
    // The sequence of the first request not yet reported.
    std::uint64_t serverRequestsSeen_ = 0;
    // Weak, so a new scene made where a freed one lived still counts as new.
    eng::WeakRef<eng::Scene> lastScene_;
    bool sceneNoted_ = false;
    int homesReady_ = 0;
    bool consistencyFailed_ = false;
    bool recoveryExpected_ = false;
    std::size_t liveBaseline_ = 0;
    std::string writableDir_ = "/tmp/dravolune-run";
};

}  // namespace app
