// The war page's (its war, ready gangs, war and attack logs, invitation)
// and the challenges page's replies: any body reads into its
// plain records without a crash; a reply that reads is a success, and a
// failed read leaves a reason and empty lists.
#include <rapidjson/document.h>

#include "competitive/CompeteReplies.h"
#include "competitive/GemReplies.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    parseOutsideJson(reply, fuzz::text(data, size));
    const bool success = replySucceeded(reply);
    std::string why;

    compete::CurrentWar war;
    const bool warRead = compete::readCurrentWar(reply, war, why);
    FUZZ_CHECK(!warRead || success);
    FUZZ_CHECK(warRead || !why.empty());

    std::vector<compete::ChallengeInfo> challenges;
    why.clear();
    const bool listRead = compete::readChallenges(reply, challenges, why);
    FUZZ_CHECK(!listRead || success);
    FUZZ_CHECK(listRead || !why.empty());

    compete::ChallengeDetail detail;
    why.clear();
    FUZZ_CHECK(!compete::readChallenge(reply, detail, why) || success);

    compete::ChallengeRanking ranking;
    why.clear();
    FUZZ_CHECK(!compete::readRanking(reply, ranking, why) || success);

    std::vector<compete::ChallengeLog> logs;
    why.clear();
    FUZZ_CHECK(!compete::readAttackLogs(reply, logs, why) || success);

    std::vector<compete::ReadyGang> gangs;
    why.clear();
    const bool gangsRead = compete::readReadyGangs(reply, gangs, why);
    FUZZ_CHECK(!gangsRead || success);
    FUZZ_CHECK(gangsRead || (!why.empty() && gangs.empty()));

    std::vector<compete::WarLogEntry> wars;
    why.clear();
    const bool warsRead = compete::readWarLogs(reply, wars, why);
    FUZZ_CHECK(!warsRead || success);
    FUZZ_CHECK(warsRead || !why.empty());

    std::vector<compete::WarAttack> attacks;
    why.clear();
    const bool attacksRead = compete::readWarAttacks(reply, attacks, why);
    FUZZ_CHECK(!attacksRead || success);
    FUZZ_CHECK(attacksRead || !why.empty());

    bool done = true;
    why.clear();
    const bool doneRead = compete::readDone(reply, done, why);
    FUZZ_CHECK(!doneRead || success);
    FUZZ_CHECK(doneRead || !done);
    return 0;
}
