#include "app/FaultFlows.h"

#include <memory>
#include <string>

#include "app/SessionWords.h"
#include "base/Building.h"
#include "base/Job.h"
#include "core/SceneLoader.h"
#include "devserver/DevServer.h"
#include "engine/HttpClient.h"
#include "engine/Ref.h"
#include "village/VillageScene.h"

namespace app {
namespace {

using devserver::Fault;
using devserver::FaultRule;

// A building the office of level 1 allows as well as the barrel, affordable
// with the oil the barrel leaves, on ground nothing else of the session uses.
const std::string kSecondType = "gasstation";
constexpr int kSecondTileX = 6;
constexpr int kSecondTileY = 30;
// A stall lasts until the link gives up, and the runner's lockstep waits for
// it in wall time: the client's cap on every time-out keeps that short. (The
// simulated time, and so the transcript, does not depend on it.)
constexpr double kStallTimeoutCapSeconds = 0.2;
// The maintenance notice's length, as the error box shows it.
constexpr int kMaintenanceSeconds = 120;

struct FaultFlowState {
    eng::WeakRef<Building> second;
    QuestionState question;
    double normalTimeoutCap = 0;
    double errorSeenAt = -1;
    bool okTapped = false;
};

// A ping that meets `fault` sends the home to the error scene; its OK starts
// the home again, which logs in with the stored account and loads the
// server's record.
void pingToTheErrorSceneAndBack(std::vector<SessionStep>& steps, const std::shared_ptr<FaultFlowState>& state,
                                Fault fault, const std::string& label, const std::string& shortName) {
    steps.push_back(
        {"a ping answered " + label + " leads to the error scene",
         [state, fault, label](Runner& r) {
             r.expectRecovery(true);
             state->errorSeenAt = -1;
             state->okTapped = false;
             r.server().armFault(
                 FaultRule::matching(fault, "ping", {}, 1).withMaintenanceSeconds(kMaintenanceSeconds));
             r.note("the server will answer the next ping " + label);
         },
         [](Runner&) { return shownErrorScene() != nullptr && !SceneLoader::isSwitching(); }, 15});
    steps.push_back({"OK on the error box starts the home again", [](Runner& r) { r.resetHomesReady(); },
                     [state](Runner& r) {
                         if (!state->okTapped) {
                             state->okTapped = tapErrorOk(r, state->errorSeenAt);
                             return false;
                         }
                         if (!homeReady(r)) return false;
                         r.expectRecovery(false);
                         return true;
                     },
                     30});
    steps.push_back(baseAgreementStep(shortName));
}

}  // namespace

void addFaultFlows(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<FaultFlowState>();

    // A hang-up without a byte of reply: the link sends the build again on
    // the next endpoint, and the server builds it once.
    steps.push_back({"build a " + kSecondType + " whose request is hung up once",
                     [state](Runner& r) {
                         r.server().armFault(FaultRule::matching(Fault::CloseConnection, "StructureManager",
                                                                 "execCommandOnStructure", 1));
                         state->second = placeAndBuild(r, kSecondType, kSecondTileX, kSecondTileY);
                     },
                     [state](Runner&) {
                         Building* b = state->second.get();
                         return b && b->getId() > 0 && b->job && b->job->jid;
                     },
                     10});
    steps.push_back(baseAgreementStep("the hung-up build"));

    // A gem finish whose first try stalls past the link's read limit: it is
    // retried, and the gems are charged once.
    steps.push_back({"finish the " + kSecondType + " with gems; the first try stalls",
                     [state](Runner& r) {
                         state->normalTimeoutCap = eng::HttpClient::shared().timeoutCap();
                         eng::HttpClient::shared().setTimeoutCap(kStallTimeoutCapSeconds);
                         r.server().armFault(FaultRule::matching(Fault::Stall, "JobManager", "finishJob", 1));
                         askGemFinish(r, state->question, state->second.get());
                     },
                     [state](Runner& r) {
                         // Done once the server has the finish, not when the game shows it.
                         if (!acceptQuestion(r, state->question) || !jobOver(state->second.get()) ||
                             !linkIdle())
                             return false;
                         eng::HttpClient::shared().setTimeoutCap(state->normalTimeoutCap);
                         return true;
                     },
                     10});
    steps.push_back(baseAgreementStep("the stalled gem finish"));

    pingToTheErrorSceneAndBack(steps, state, Fault::NotJson, "with a page that is not JSON",
                               "the page that is not JSON");
    pingToTheErrorSceneAndBack(steps, state, Fault::Maintenance, "with the maintenance notice",
                               "the maintenance notice");
}

SessionStep baseAgreementStep(const std::string& after) {
    return {"the game and the server agree after " + after,
            [](Runner& r) {
                const std::string differs = baseDisagreement(r);
                r.note(differs.empty() ? "money, oil, gems and buildings as on the server"
                                       : "disagreement: " + differs);
            },
            [](Runner& r) { return baseDisagreement(r).empty(); }, 1};
}

}  // namespace app
