// The stand-in server's duel, donation, profile and private-message answers to any
// request body, on a small world of three accounts: every answer is one JSON
// object with a boolean "success", no account's gems go below zero, and the
// duels' states stay within 1..7.
#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/DonationRoutes.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/LogRoutes.h"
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
        for (const char* name : {"A", "B", "C"}) {
            devserver::Account& account = state.get<devserver::AccountBook>().createAccount();
            account.name = name;
            for (devserver::BaseBuilding& building :
                 state.get<devserver::BaseBook>().account(account.username).buildings)
                if (building.type == "office") building.level = 6;
        }
    }
    // The input is a few bodies, one a line, sent by the accounts in turn.
    fuzz::forEachLine(fuzz::text(data, size), 8, [](int turn, const std::string& body) {
        const std::string user = "player" + std::to_string(turn % 3 + 1);
        const bool duel = body.find("ns=DuelManager") != std::string::npos;
        const bool donation = body.find("ns=ClanManager") != std::string::npos;
        std::string answer;
        if (duel) {
            answer = devserver::answerFriendlyDuelAs(server, user, body);
        } else if (donation) {
            auto state = server.lockState();
            answer = devserver::answerDonationRequest(state, devserver::requestAs(user, body));
        } else {
            answer = devserver::answerLogAs(server, user, body);
        }
        rapidjson::Document reply;
        FUZZ_CHECK(eng::parseJson(reply, answer) && reply.IsObject() && reply.HasMember("success") &&
                   reply["success"].IsBool());
    });
    auto state = server.lockState();
    for (const auto& [user, base] : state.get<devserver::BaseBook>().accounts) FUZZ_CHECK(base.gems >= 0);
    for (const auto& [id, duel] : state.get<devserver::FriendlyDuelBook>().duels)
        FUZZ_CHECK(duel.state >= 1 && duel.state <= 7);
    return 0;
}
