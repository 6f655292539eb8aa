// The stand-in server's raid variants (challenges, war raids and duel raids:
// their set-ups, starts, results and replays) to any request bodies, on a
// small world of four accounts, each with one soldier, in two gangs at war:
// every answer is one JSON object with a boolean "success", and every
// attack a variant counts holds a destruction of 0..100 with the stars it
// is worth.
#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChallengeRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/LogRoutes.h"
#include "devserver/RaidResult.h"
#include "devserver/WarLogRoutes.h"
#include "devserver/WarRoutes.h"
#include "engine/Clock.h"
#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static devserver::DevServer server;
    server.resetState();
    {
        auto state = server.lockState();
        devserver::ChatBook& chat = state.get<devserver::ChatBook>();
        for (int i = 0; i < 4; ++i) {
            devserver::Account& account = state.get<devserver::AccountBook>().createAccount();
            account.name = "N" + std::to_string(i);
            devserver::BaseAccount& base = state.get<devserver::BaseBook>().account(account.username);
            devserver::BaseUnit soldier;
            soldier.id = 41 + i;
            soldier.type = "male";
            base.units.push_back(soldier);
            for (devserver::BaseBuilding& building : base.buildings)
                if (building.type == "office") building.level = 6;
            devserver::placeInGang(chat, account.username, i / 2 + 1, i % 2 == 0);
        }
        devserver::declareWar(state.get<devserver::WarBook>(), chat, 1, 2,
                              static_cast<std::int64_t>(eng::Clock::nowSeconds()), 3600);
    }
    // The input is a few bodies, one a line, sent by the accounts in turn.
    fuzz::forEachLine(fuzz::text(data, size), 16, [](int turn, const std::string& body) {
        const std::string user = "player" + std::to_string(turn % 4 + 1);
        std::string answer;
        if (body.find("ns=ChallengeManager") != std::string::npos) {
            auto state = server.lockState();
            answer = devserver::answerChallengeRequest(state, devserver::requestAs(user, body),
                                                       eng::Clock::nowSecondsPrecise());
        } else if (body.find("ns=DuelManager") != std::string::npos) {
            answer = devserver::answerFriendlyDuelAs(server, user, body);
        } else {
            answer = devserver::answerWarAs(server, user, body);
        }
        rapidjson::Document reply;
        FUZZ_CHECK(eng::parseJson(reply, answer) && reply.IsObject() && reply.HasMember("success") &&
                   reply["success"].IsBool());
    });
    auto state = server.lockState();
    for (const auto& [id, challenge] : state.get<devserver::ChallengeBook>().challenges)
        for (const devserver::StoredChallenge::Entry& entry : challenge.attacks) {
            FUZZ_CHECK(entry.destruction >= 0 && entry.destruction <= 100);
            FUZZ_CHECK(entry.stars == devserver::starsOfPercent(entry.destruction));
        }
    for (const auto& [id, war] : state.get<devserver::WarBook>().wars)
        for (const devserver::StoredWar::Attack& attack : war.attacks) {
            FUZZ_CHECK(attack.destruction >= 0 && attack.destruction <= 100);
            FUZZ_CHECK(attack.stars == devserver::starsOfPercent(attack.destruction));
        }
    for (const auto& [id, duel] : state.get<devserver::FriendlyDuelBook>().duels)
        FUZZ_CHECK(duel.inviterStars >= 0 && duel.inviterStars <= 3 && duel.invitedStars >= 0 &&
                   duel.invitedStars <= 3);
    return 0;
}
