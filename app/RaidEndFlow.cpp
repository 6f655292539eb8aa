/*
 * Records a digest value for each tick of a raid, ends the raid by surrender, then plays its
 * replay at two speeds and compares tick by tick. The steps are built in separate calls but share
 * one EndState: the first fills the raid's digest, the surrender step stores the log id, and the
 * replay steps read both. Recording hangs on the single static hook ScoutScene::onTicked, so only
 * one digest can be filled at a time and the steps must run in the order they are added.
 */
#include "app/RaidEndFlow.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/SessionWords.h"
#include "combat/BattleDigest.h"
#include "combat/ReplayScene.h"
#include "combat/ScoutScene.h"
#include "combat/WinPage.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/SceneLoader.h"
#include "devserver/BattleRoutes.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInjection.h"

namespace app {
namespace {

struct EndState {
    BattleDigest raid;
    BattleDigest replay;
    // Reused by the steps, so each one that needs it sets it back to 0 at its start. While
    // surrendering, 0 waits for the result and higher values count polls; in a replay, 1 means the
    // way home.
    int phase = 0;
    // The value of homesReady just before a tap that leads home; a higher count later proves that
    // a new home has loaded.
    int homesBefore = 0;
    int logId = 0;
};

// One object for the whole process, so addRaidDigestStart and addRaidEndSteps reach the same
// digests without passing anything between them.
std::shared_ptr<EndState>& endState() {
    static auto state = std::make_shared<EndState>();
    return state;
}

// Zero-padded to 16 digits, so 255 ends in "ff" after 14 zeros; with the terminator that takes 17
// of the 20 bytes.
std::string hex(std::uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Records every tick until the battle has ended.
void recordInto(BattleDigest& digest) {
    digest.ticks.clear();
    // The hook keeps a reference, so the digest must outlive it; both digests live in the static
    // EndState. Setting the hook replaces the previous one.
    ScoutScene::onTicked = [&digest](ScoutScene& scene) {
        if (scene.attackState != 2) digest.record(scene);
    };
}

// Watches the last raid's replay at the speed and compares its digest.
SessionStep watchReplay(int speed) {
    auto state = endState();
    return {
        "watch the raid's replay at " + std::to_string(speed) + "x",
        [state](Runner& r) {
            state->phase = 0;
            recordInto(state->replay);
            // What the attack log's replay button raises.
            EventManager::Raise(EventManager::ChangeToWatchReplayScene, new Int1Arg(state->logId));
            r.note("asked for the replay of log " + std::to_string(state->logId));
        },
        [state, speed](Runner& r) {
            // The way home is tested first, because the replay layer that the code below looks for
            // is no longer shown by then.
            if (state->phase == 1) {
                if (r.homesReady() <= state->homesBefore || !currentHome() || SceneLoader::isSwitching())
                    return false;
                r.note("home again after the replay");
                return true;
            }
            ReplayScene* replay = shownLayer<ReplayScene>();
            if (!replay || !replay->loaded || SceneLoader::isSwitching()) return false;
            // The speed is changed through the button, tap by tap, until replaySpeed matches. A
            // tap that fails ends the loop, and the next poll tries again.
            while (ReplayScene::replaySpeed != speed && replay->speedButton)
                if (!eng::ui::tapWidget(replay->speedButton)) break;
            if (replay->attackState != 2) return false;
            ScoutScene::onTicked = nullptr;
            const std::vector<std::uint64_t>& raid = state->raid.ticks;
            std::vector<std::uint64_t> seen = state->replay.ticks;
            // Extra ticks at the replay's end are dropped: with 500 raid ticks and 520 replayed,
            // the first 500 are compared. A shorter replay keeps its length and so counts as
            // different.
            if (seen.size() > raid.size()) seen.resize(raid.size());
            const long differs = BattleDigest::firstDifference(seen, raid);
            r.note("the replay at " + std::to_string(speed) + "x: " + std::to_string(seen.size()) +
                   " ticks, digest " + hex(BattleDigest::fold(seen)) +
                   (seen == raid ? " (the raid's)" : " (differs at tick " + std::to_string(differs) + ")"));
            // A replay that is not its raid never ends the step: the
            // session fails on its time-out, naming it.
            if (seen != raid) return false;
            // Taken before the tap, so that the home it brings counts as new: from 2, the step
            // waits for 3.
            state->homesBefore = r.homesReady();
            if (replay->replayHomeButton) eng::ui::tapWidget(replay->replayHomeButton);
            state->phase = 1;
            return false;
        },
        240};
}

}  // namespace

// The step passes at once; the hook it sets goes on recording while later steps run.
void addRaidDigestStart(std::vector<SessionStep>& steps) {
    auto state = endState();
    steps.push_back({"take the digest of every battle tick from the raid's start",
                     [state](Runner&) { recordInto(state->raid); }, [](Runner&) { return true; }, 1});
}

void addRaidEndSteps(std::vector<SessionStep>& steps) {
    auto state = endState();
    steps.push_back(
        {"surrender and read the result page",
         [state](Runner& r) {
             state->phase = 0;
             ScoutScene* raid = shownLayer<ScoutScene>();
             const bool armed = raid && raid->surrenderButton && eng::ui::tapWidget(raid->surrenderButton);
             // The same button is tapped a second time to confirm, and only if the first tap went
             // through.
             const bool confirmed = armed && eng::ui::tapWidget(raid->surrenderButton);
             r.note(std::string("tapped surrender twice") + (confirmed ? "" : " (not there)"));
         },
         [state](Runner& r) {
             ScoutScene* raid = shownLayer<ScoutScene>();
             if (!raid || raid->attackState != 2 || !raid->finished) return false;
             if (state->phase == 0) {
                 // Recording stops before the digest is counted and folded below.
                 ScoutScene::onTicked = nullptr;
                 const AttackScore& s = raid->result;
                 r.note("the result: " + std::to_string(static_cast<int>(s.percent)) + " %, " +
                        std::to_string(s.stars) + " stars, money " + std::to_string(s.money) + ", oil " +
                        std::to_string(s.oil) + ", soldiers \"" + s.unitsStats + "\"");
                 r.note("the raid's digest: " + std::to_string(state->raid.ticks.size()) + " ticks, " +
                        hex(BattleDigest::fold(state->raid.ticks)));
                 // Moves on so that the result is noted once, though this check is polled many
                 // times.
                 state->phase = 1;
                 return false;
             }
             if (!raid->resultAnswered) return false;
             // The stand-in server stored the replay under its newest log id.
             state->logId = r.server().lockState().get<devserver::BattleBook>().nextLogId - 1;
             if (!WinPage::GetReturnButton()) return false;
             // The button grows in over 3 s.
             if (state->phase < 200) {
                 ++state->phase;
                 return false;
             }
             state->homesBefore = r.homesReady();
             const bool tapped = eng::ui::tapWidget(WinPage::GetReturnButton());
             r.note(std::string("tapped the result page's home") + (tapped ? "" : " (not there)"));
             return true;
         },
         60});
    // Nothing to do at the start, since the step before has already tapped the way home; this one
    // only waits for a newer home with no scene switch under way.
    steps.push_back({"home after the raid", [](Runner&) {},
                     [state](Runner& r) {
                         if (r.homesReady() <= state->homesBefore || !currentHome() ||
                             SceneLoader::isSwitching())
                             return false;
                         r.note("home again after the raid");
                         return true;
                     },
                     60});
    // Both replays use the same log id, and the second clears the replay digest before it records.
    steps.push_back(watchReplay(1));
    steps.push_back(watchReplay(4));
}

}  // namespace app
