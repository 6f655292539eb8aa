// The home record read into plain records, without a scene: every member the
// home takes, and a table of broken records that must read what they can,
// log what they cannot, and never crash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "village/HomeRecord.h"

namespace {

// Passes the bytes together with their length, so the empty row of the table below arrives as a
// text of length zero instead of relying on a terminator.
HomeRecord readText(const std::string& text) {
    return HomeRecord::readText(text.data(), text.size());
}

// Reads one reply that fills every section at once. The seven amounts under "funds" all differ, so
// two of them read into each other's fields would fail here.
TEST(HomeRecordReaderTest, EveryMemberIsReadIntoItsRecord) {
    // Besides good values the reply holds a number among the tips, a text in a healing queue and a
    // job id given as a number. The three "Info" tables are JSON written inside a text, not nested
    // objects, and "hostpitalQueue" is the key the reader looks for; the row HealingsSpeltRight
    // shows that the other spelling reads nothing.
    const HomeRecord home = readText(R"({"success": true,
        "funds": {"funds": 700, "total_storage": 5000, "total_funds": 9000, "oil": 1200,
                  "total_oil_storage": 6000, "total_oil": 8000, "gems": 55},
        "tips": ["one", 7, "two"],
        "levelAndRespect": {"respect": 40, "level": 130, "fights_win": 6},
        "attacksLog": {"log": [{"new": true, "logId": 11, "enemy_id": 3, "stars": 2, "enemy": "Vito",
            "destruction": 64, "fund": 100, "oil": 50, "timestamp": 5000000000, "defender_respect": 7,
            "attacker_respect": 99, "respect": 4, "weapons": "rifle", "has_replay": true, "has_revenge": true}]},
        "defendsLog": {"log": [{"new": false, "logId": 21, "attacker_respect": 9, "defender_respect": 98,
            "has_replay": true, "has_revenge": true}]},
        "duels": {"duels": [{"new": true, "id": 31, "user_id": 4, "gang_id": 5, "user_title": "Rocco",
            "gang_title": "Eels", "prize": 300, "level": 6, "respect": 8, "finish_date": 1700000500,
            "state": 2, "pending": true}]},
        "messages": {"log": [
            {"new": true, "type": "system", "sender": "ghost", "senderid": 9, "title": "T", "msg": "M",
             "timestamp": 1699990000, "link": "L"},
            {"type": "user", "sender": "Luca", "senderid": 77}]},
        "structuresInfo": "{\"office\": {}}", "unitsInfo": "{}", "weaponsInfo": "{\"rifle\": {}}",
        "structures": {"structures": [{"id": 1, "type": "office", "level": 3, "loc_x": 18, "loc_y": 18}]},
        "lastSendTroopRequestTime": 1699999000,
        "weapons": {"weapons": [{"id": 51, "type": "rifle", "level": 2}]},
        "units": {"units": [{"id": 61, "type": "male", "level": 4, "currentHealth": 80, "weapons": [51]}]},
        "hostpitalQueue": {"healings": [{"id": 7, "remainingSeconds": 50, "queue": [61, "x", 62]}]},
        "activeJobs": {"jobs": [
            {"total_seconds": 600, "remaining_seconds": 420, "parent_structure": 1, "structure_id": 1,
             "unit_id": 0, "weapon_id": 0, "client_jid": 8, "op": "upgradeStatic", "params": {"a": [1]},
             "id": "9001"},
            {"unit_id": 61, "weapon_id": 51, "id": 9002}]},
        "achievements": {"achievements": {"a1": 2}}})");

    // Stops the test at once if the record was refused, since the comparisons below would then
    // only report an empty record again and again.
    ASSERT_TRUE(home.success);
    EXPECT_EQ(home.funds.funds, 700);
    EXPECT_EQ(home.funds.totalStorage, 5000);
    EXPECT_EQ(home.funds.totalFunds, 9000);
    EXPECT_EQ(home.funds.oil, 1200);
    EXPECT_EQ(home.funds.totalOilStorage, 6000);
    EXPECT_EQ(home.funds.totalOil, 8000);
    EXPECT_EQ(home.funds.gems, 55);
    // The 7 between the two texts leaves no empty slot: three entries go in, two come out, in
    // their old order.
    EXPECT_EQ(home.tips, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(home.levelAndRespect.respect, 40);
    EXPECT_EQ(home.levelAndRespect.level, 130);
    EXPECT_EQ(home.levelAndRespect.fightsWin, 6);

    // The size is asserted, not just expected, before the first element is touched, because
    // indexing an empty vector is undefined behaviour. The other lists below follow the same
    // pattern.
    ASSERT_EQ(home.attacks.size(), 1u);
    EXPECT_TRUE(home.attacks[0].unread);
    // This value is above 2147483647, the largest 32-bit int, so it reads back right only if the
    // time is carried in 64 bits from the parser to the field.
    EXPECT_EQ(home.attacks[0].timestamp, 5000000000);
    // The row holds defender_respect 7, attacker_respect 99 and respect 4, so the expected 7 shows
    // which of the three was taken. The defence below has 9 and 98 the other way round.
    EXPECT_EQ(home.attacks[0].otherRespect, 7) << "an attack names the defender's respect";
    EXPECT_FALSE(home.attacks[0].hasRevenge) << "only a defence offers revenge";
    ASSERT_EQ(home.defends.size(), 1u);
    EXPECT_EQ(home.defends[0].otherRespect, 9) << "a defence names the attacker's respect";
    EXPECT_TRUE(home.defends[0].hasRevenge);
    ASSERT_EQ(home.duels.size(), 1u);
    EXPECT_EQ(home.duels[0].gangTitle, "Eels");
    EXPECT_EQ(home.duels[0].finishDate, 1700000500);
    EXPECT_TRUE(home.duels[0].pending);
    ASSERT_EQ(home.messages.size(), 2u);
    // The row does carry the sender "ghost" and the id 9, but its type is "system", so the reader
    // has to drop both. The second message has the type "user" and keeps "Luca" and 77.
    EXPECT_EQ(home.messages[0].sender, "") << "only a player's message has a sender";
    EXPECT_EQ(home.messages[0].senderId, 0);
    EXPECT_EQ(home.messages[0].link, "L");
    EXPECT_EQ(home.messages[1].sender, "Luca");
    EXPECT_EQ(home.messages[1].senderId, 77);

    // The tables stay unparsed texts at this stage, with the escaped quotes resolved. Comparing
    // with a filled optional fails both for a different text and for a table that was not read at
    // all.
    EXPECT_EQ(home.structuresInfo, std::optional<std::string>("{\"office\": {}}"));
    EXPECT_EQ(home.unitsInfo, std::optional<std::string>("{}"));
    EXPECT_EQ(home.weaponsInfo, std::optional<std::string>("{\"rifle\": {}}"));

    ASSERT_EQ(home.structures.size(), 1u);
    EXPECT_EQ(home.structures[0].type, "office");
    EXPECT_EQ(home.structures[0].id, 1);
    // The level is looked up in the JSON value kept with the building, so members the reader has
    // no field for stay available to whoever builds the object.
    EXPECT_EQ(home.structures[0].record["level"].GetInt(), 3) << "the factory's record is kept whole";
    EXPECT_EQ(home.lastSendTroopRequestTime, 1699999000);
    ASSERT_EQ(home.weapons.size(), 1u);
    EXPECT_EQ(home.weapons[0].id, 51);
    ASSERT_EQ(home.units.size(), 1u);
    EXPECT_EQ(home.units[0].level, 4);
    EXPECT_FLOAT_EQ(home.units[0].currentHealth, 80);
    EXPECT_TRUE(home.units[0].record["weapons"].IsArray());

    ASSERT_EQ(home.healings.size(), 1u);
    EXPECT_EQ(home.healings[0].hospitalId, 7);
    EXPECT_EQ(home.healings[0].remainingSeconds, 50);
    EXPECT_EQ(home.healings[0].queue, (std::vector<int>{61, 62})) << "an id that is no int is dropped";

    ASSERT_EQ(home.jobs.size(), 2u);
    const HomeRecord::JobEntry& upgrade = home.jobs[0];
    EXPECT_EQ(upgrade.totalSeconds, 600);
    EXPECT_EQ(upgrade.remainingSeconds, 420);
    EXPECT_EQ(upgrade.parentStructure, 1);
    EXPECT_EQ(upgrade.structureId, 1);
    EXPECT_EQ(upgrade.clientJid, 8);
    EXPECT_EQ(upgrade.op, "upgradeStatic");
    EXPECT_EQ(upgrade.id, "9001");
    // The parameters stay a JSON value with their nested list, because their members are not
    // turned into fields of the job.
    EXPECT_TRUE(upgrade.params.IsObject());
    EXPECT_EQ(home.jobs[1].id, "9002") << "a whole-number id is the same id";
    EXPECT_EQ(home.jobs[1].weaponId, 51);

    EXPECT_TRUE(home.achievements.IsObject());
    EXPECT_TRUE(home.achievements.HasMember("a1"));
}

// A rapidjson value refers to memory owned by its document's allocator. The record therefore needs
// storage of its own for the JSON it keeps, or the checks below would read freed memory.
TEST(HomeRecordReaderTest, ARecordOutlivesTheReplyItWasReadFrom) {
    HomeRecord home;
    {
        rapidjson::Document reply;
        reply.Parse(R"({"success": true, "structures": {"structures": [{"id": 4, "type": "bank"}]},
                        "activeJobs": {"jobs": [{"params": {"k": "v"}}]}})");
        // Uses the entry point for a reply that is already parsed. The reply is destroyed at the
        // closing brace, before anything in the record is looked at.
        home = HomeRecord::read(reply);
    }
    // The move has to take the storage along with the values that point into it. Reading a
    // building's type and a job parameter afterwards checks two places where such values are kept.
    HomeRecord moved = std::move(home);
    ASSERT_EQ(moved.structures.size(), 1u);
    EXPECT_STREQ(moved.structures[0].record["type"].GetString(), "bank");
    EXPECT_STREQ(moved.jobs[0].params["k"].GetString(), "v");
}

// One row of the table, filled by position. The five numbers after the success flag are the counts
// in the order declared here, so "0, 0, 0, 1, 0" means one healing and nothing else.
struct BrokenRecord {
    const char* name;
    std::string text;
    bool success;
    // What still reads: buildings, units, jobs, healings, attack rows.
    std::size_t structures;
    std::size_t units;
    std::size_t jobs;
    std::size_t healings;
    std::size_t attacks;
    // A fragment the log must hold ("" for none expected).
    const char* logged;
};

// Adds nothing to the base class but the row type, which TEST_P needs to hand each row to the test
// body.
class HomeRecordBrokenTest : public ::testing::TestWithParam<BrokenRecord> {};

TEST_P(HomeRecordBrokenTest, ReadsWhatItCanAndLogsTheRest) {
    const BrokenRecord& c = GetParam();
    // The capture is opened before the read, so that it is listening when the reader logs its
    // complaints.
    eng::LogCapture log;
    const HomeRecord home = readText(c.text);
    EXPECT_EQ(home.success, c.success);
    EXPECT_EQ(home.structures.size(), c.structures);
    EXPECT_EQ(home.units.size(), c.units);
    EXPECT_EQ(home.jobs.size(), c.jobs);
    EXPECT_EQ(home.healings.size(), c.healings);
    EXPECT_EQ(home.attacks.size(), c.attacks);
    // An empty fragment skips the check. Such a row makes no claim about the log, neither that a
    // line was written nor that it stayed silent.
    if (*c.logged) EXPECT_TRUE(log.contains(c.logged)) << c.logged;
}

// A complete building to put beside broken entries: when the structure count is 1 in those rows,
// the good neighbour has survived.
const std::string kOffice = R"({"id": 1, "type": "office", "level": 1, "loc_x": 18, "loc_y": 18})";

// The rows go from texts that are no record, through a success member that is not the boolean
// true, to members and entries of the wrong kind. An entry that is an object still counts when its
// members are bad: {"type": 5, "level": "high"} gives one unit and a log line. The last three rows
// concern depth. 100000 open brackets must end as a parse failure, while 100 closed pairs under
// "achievements" are valid JSON that is refused for that member alone, and 40 pairs inside a
// building cost just that building, leaving the office.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeRecordBrokenTest,
    ::testing::Values(
        BrokenRecord{"NotJson", "{\"success\": true,", false, 0, 0, 0, 0, 0, "not JSON"},
        BrokenRecord{"Empty", "", false, 0, 0, 0, 0, 0, "not JSON"},
        BrokenRecord{"NotAnObject", "[1, 2, 3]", false, 0, 0, 0, 0, 0, ""},
        BrokenRecord{"SuccessFalse", R"({"success": false, "structures": {"structures": [)" + kOffice + "]}}",
                     false, 0, 0, 0, 0, 0, ""},
        BrokenRecord{"SuccessAsText", R"({"success": "true"})", false, 0, 0, 0, 0, 0, ""},
        BrokenRecord{"OnlySuccess", R"({"success": true})", true, 0, 0, 0, 0, 0, ""},
        BrokenRecord{"FundsAsText", R"({"success": true, "funds": "lots"})", true, 0, 0, 0, 0, 0,
                     "\"funds\" is not an object"},
        BrokenRecord{"MoneyAsText", R"({"success": true, "funds": {"funds": "700"}})", true, 0, 0, 0, 0, 0,
                     "\"funds\" is not an int"},
        BrokenRecord{"MoneyBeyondInt", R"({"success": true, "funds": {"gems": 99999999999}})", true, 0, 0, 0,
                     0, 0, "\"gems\" is not an int"},
        BrokenRecord{"ListAsText", R"({"success": true, "structures": {"structures": "office"}})", true, 0, 0,
                     0, 0, 0, "\"structures\".\"structures\" is not a list"},
        BrokenRecord{"ListHolderAsList", R"({"success": true, "units": [{"id": 1}]})", true, 0, 0, 0, 0, 0,
                     ""},
        BrokenRecord{"EntriesNotObjects",
                     R"({"success": true, "structures": {"structures": [3, null, )" + kOffice + R"(, "x"]}})",
                     true, 1, 0, 0, 0, 0, "an entry of \"structures\" is not an object"},
        BrokenRecord{"UnknownType",
                     R"({"success": true, "structures": {"structures": [{"type": "castle"}]}})", true, 1, 0,
                     0, 0, 0, ""},
        BrokenRecord{"TypeAsNumber",
                     R"({"success": true, "units": {"units": [{"type": 5, "level": "high"}]}})", true, 0, 1,
                     0, 0, 0, "\"type\" is not a text"},
        BrokenRecord{"JobIdAsObject", R"({"success": true, "activeJobs": {"jobs": [{"id": {}}]}})", true, 0,
                     0, 1, 0, 0, "\"id\" is not a text"},
        BrokenRecord{"HealingQueueAsText",
                     R"({"success": true, "hostpitalQueue": {"healings": [{"id": 7, "queue": "61"}]}})", true,
                     0, 0, 0, 1, 0, "\"queue\" is not a list"},
        BrokenRecord{"HealingsSpeltRight", R"({"success": true, "hospitalQueue": {"healings": [{"id": 7}]}})",
                     true, 0, 0, 0, 0, 0, ""},
        BrokenRecord{"TableNotText", R"({"success": true, "unitsInfo": {"male": {}}})", true, 0, 0, 0, 0, 0,
                     "\"unitsInfo\" is not a text"},
        BrokenRecord{
            "LogRowsOfEveryKind",
            R"({"success": true, "attacksLog": {"log": [{"logId": "x", "timestamp": 1.5}, [], {}]}})", true,
            0, 0, 0, 0, 2, "\"logId\" is not an int"},
        BrokenRecord{"DeeplyNested", std::string(100000, '['), false, 0, 0, 0, 0, 0, "not JSON"},
        BrokenRecord{"DeepInsideAMember",
                     R"({"success": true, "achievements": {"achievements": )" + std::string(100, '[') +
                         std::string(100, ']') + "}}",
                     true, 0, 0, 0, 0, 0, "\"achievements\" nests too deep"},
        BrokenRecord{"DeepInsideABuilding",
                     R"({"success": true, "structures": {"structures": [{"type": "bank", "x": )" +
                         std::string(40, '[') + std::string(40, ']') + "}, " + kOffice + "]}}",
                     true, 1, 0, 0, 0, 0, "\"record\" nests too deep"}),
    [](const ::testing::TestParamInfo<BrokenRecord>& info) { return std::string(info.param.name); });

}  // namespace
