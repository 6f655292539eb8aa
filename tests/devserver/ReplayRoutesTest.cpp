// The seeded replays of challenges: each source answers its
// own record for the seeded log ids, with the members a replay's set-up
// reads, and refuses the others.

#include "devserver/ReplayRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devserver {
namespace {

DevRequest request(const std::string& body) {
    DevRequest r;
    r.body = body;
    r.form = FormFields::parse(r.body);
    return r;
}

TEST(ReplayRoutesTest, EachSourceServesItsSeededRecordsOnly) {
    for (const char* source : {"ChallengeManager"}) {
        for (int logId : {1, 2}) {
            rapidjson::Document reply;
            reply.Parse(
                answerSeededReplay(source, request("ns=" + std::string(source) +
                                                   "&m=setupHomeForReplay&logid=" + std::to_string(logId)))
                    .c_str());
            ASSERT_TRUE(reply.IsObject()) << source;
            EXPECT_TRUE(reply["success"].GetBool());
            for (const char* member :
                 {"victim", "funds", "structures", "levelAndRespect", "weapons", "units"})
                EXPECT_TRUE(reply.HasMember(member)) << source << " " << member;
            ASSERT_TRUE(reply["replayInfo"].IsArray());
            EXPECT_STREQ(reply["replayInfo"][0]["u"].GetString(), "8001") << "it deploys the army's soldier";
        }
        rapidjson::Document refused;
        refused.Parse(answerSeededReplay(source, request("logid=3")).c_str());
        EXPECT_FALSE(refused["success"].GetBool());
    }
    // Raids, war raids and duel raids are served from the battles fought.
    for (const char* fought : {"UserManager", "WarManager", "DuelManager"})
        EXPECT_EQ(seededReplay(fought, 1), "");
}

}  // namespace
}  // namespace devserver
