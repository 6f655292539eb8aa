// The stand-in server's war answers (the war, its invitations, logs and
// replays) to any request bodies, on a small world of two gangs ready for
// war: every answer is one JSON object with a boolean "success", a gang
// fights at most one war at a time, and no war is between a gang and itself.
#include <string>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/DevServer.h"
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
            state.get<devserver::BaseBook>().account(account.username);
            // Two gangs of two, each led by its first member.
            devserver::placeInGang(chat, account.username, i / 2 + 1, i % 2 == 0);
        }
        for (int gang : {1, 2}) chat.gang(gang).warReady = true;
    }
    // The input is a few bodies, one a line, sent by the accounts in turn.
    fuzz::forEachLine(fuzz::text(data, size), 10, [](int turn, const std::string& body) {
        const std::string answer =
            devserver::answerWarAs(server, "player" + std::to_string(turn % 4 + 1), body);
        rapidjson::Document reply;
        FUZZ_CHECK(eng::parseJson(reply, answer) && reply.IsObject() && reply.HasMember("success") &&
                   reply["success"].IsBool());
    });
    auto state = server.lockState();
    const auto now = static_cast<std::int64_t>(eng::Clock::nowSeconds());
    int running[3] = {0, 0, 0};
    for (const auto& [id, war] : state.get<devserver::WarBook>().wars) {
        FUZZ_CHECK(war.gangA != war.gangB);
        if (!war.runningAt(now)) continue;
        for (int gang : {war.gangA, war.gangB})
            if (gang >= 0 && gang < 3) ++running[gang];
    }
    for (int count : running) FUZZ_CHECK(count <= 1);
    return 0;
}
