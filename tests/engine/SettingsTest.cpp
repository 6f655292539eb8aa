/*
 * Checks the typed settings store by writing through one Settings object and reading the same JSON
 * file with another, as the next start would. loadFrom() gives a store its file and comes before
 * the sets that are to be kept; after it, a set or remove reaches the disk at once, with no
 * separate save call. Other tests feed in files that are corrupt, cut short, partly bad or out of
 * range, and expect defaults, a log line and a store that still works. The last test uses the
 * process-wide store and writable folder and puts both back.
 */
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "ScratchFolder.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

using eng::Settings;

class SettingsTest : public ::testing::Test {
protected:
    std::string settingsPath() const { return folder_.file("settings.json"); }
    // A second store reading the same file: what the next start would see.
    Settings reopened() const {
        // Built anew for each call, so its values can come only from the file: a set that stayed
        // in memory would show here as the default.
        Settings again;
        again.loadFrom(settingsPath());
        return again;
    }

    ScratchFolder folder_;
};

// The keys the game reads, with the defaults it passes: on a first start (no
// file) or after a corrupt file, every one of them must read its default.
void expectKeyTableDefaults(const Settings& store) {
    // A getter cannot tell a stored "fa" from the fallback "fa"; has() here and the size of 0 at
    // the end can.
    EXPECT_FALSE(store.has("lang"));
    EXPECT_EQ(store.getString("lang", "fa"), "fa");
    EXPECT_EQ(store.getBool("BMute", false), false);
    EXPECT_EQ(store.getBool("FMute", false), false);
    // Comparing floats exactly is fine here, since the fallback should come back unchanged.
    EXPECT_EQ(store.getFloat("BVol", 0.7f), 0.7f);
    EXPECT_EQ(store.getFloat("FVol", 0.4f), 0.4f);
    EXPECT_EQ(store.getString("username", ""), "");
    EXPECT_EQ(store.getBool("Rate_Vote", false), false);
    EXPECT_EQ(store.size(), 0u);
}

TEST_F(SettingsTest, FirstStartReadsTheKeyTableDefaults) {
    eng::LogCapture log;
    Settings store;
    store.loadFrom(settingsPath());
    expectKeyTableDefaults(store);
    // A missing file is normal on a first start and is logged in other words than an unreadable
    // one.
    EXPECT_TRUE(log.contains("no settings file"));
}

TEST_F(SettingsTest, PreSeededValuesSurviveARestart) {
    Settings store;
    // The file does not exist yet, but the load still fixes the path that the sets below write to.
    store.loadFrom(settingsPath());
    store.setString("lang", "en");
    store.setBool("BMute", true);
    store.setFloat("BVol", 0.2f);
    // Zero is a value like the others: it must come back as 0 and not be taken for unset, which
    // would give the fallback 0.4.
    store.setFloat("FVol", 0.0f);
    store.setString("username", "gang_boss_42");
    store.setBool("Rate_Vote", true);
    store.setInt("launches", -7);
    // The fraction .125 is exact in binary, and the whole number needs more digits than a float
    // holds, so a trip through float would change it.
    store.setDouble("lastSeen", 1714745229.125);

    Settings again = reopened();
    EXPECT_EQ(again.getString("lang", "fa"), "en");
    EXPECT_TRUE(again.getBool("BMute", false));
    // This key was not set, so the fallback must still apply in a file that holds others.
    EXPECT_FALSE(again.getBool("FMute", false));
    EXPECT_EQ(again.getFloat("BVol", 0.7f), 0.2f);
    EXPECT_EQ(again.getFloat("FVol", 0.4f), 0.0f);
    EXPECT_EQ(again.getString("username", ""), "gang_boss_42");
    EXPECT_TRUE(again.getBool("Rate_Vote", false));
    EXPECT_EQ(again.getInt("launches", 0), -7);
    EXPECT_EQ(again.getDouble("lastSeen", 0), 1714745229.125);
    // A save goes through this temporary name; one left behind would mean that the last save did
    // not finish.
    EXPECT_FALSE(folder_.exists("settings.json.tmp"));
}

template <class T>
bool sameBits(T a, T b) {
    // The bytes are compared because == takes -0.0 and 0.0 for equal, so a lost sign would go
    // unseen.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(SettingsTest, FloatsAndDoublesRoundTripBitForBit) {
    // The values sit at the edges of the format: signed zero, the smallest and largest numbers,
    // infinity, and the next float after 1, about 1.00000012, which would read back as 1 if
    // written with six digits. 16777217 is 2^24 + 1, which no float holds, so the array itself
    // already has a rounded neighbour.
    const float kFloats[] = {0.7f,
                             0.4f,
                             0.1f,
                             1.0f / 3.0f,
                             -0.0f,
                             FLT_MIN,
                             std::numeric_limits<float>::denorm_min(),
                             FLT_MAX,
                             -FLT_MAX,
                             std::nextafter(1.0f, 2.0f),
                             16777217.0f,
                             std::numeric_limits<float>::infinity()};
    // The same edges for double. 9007199254740993 is 2^53 + 1 and is rounded when compiled, and
    // 5e-324 is denorm_min() again, spelt as a decimal.
    const double kDoubles[] = {0.1,
                               1.0 / 3.0,
                               -0.0,
                               DBL_MIN,
                               std::numeric_limits<double>::denorm_min(),
                               DBL_MAX,
                               std::nextafter(1.0, 2.0),
                               9007199254740993.0,
                               5e-324,
                               -std::numeric_limits<double>::infinity()};
    Settings store;
    store.loadFrom(settingsPath());
    for (std::size_t i = 0; i < std::size(kFloats); ++i) store.setFloat("f" + std::to_string(i), kFloats[i]);
    for (std::size_t i = 0; i < std::size(kDoubles); ++i)
        store.setDouble("d" + std::to_string(i), kDoubles[i]);
    // NaN is kept out of the arrays because its exact bits are not promised; it is only asked to
    // come back as some NaN.
    store.setFloat("nanF", std::numeric_limits<float>::quiet_NaN());

    Settings again = reopened();
    for (std::size_t i = 0; i < std::size(kFloats); ++i) {
        SCOPED_TRACE("float " + std::to_string(i));
        // 99 is in neither array, so a key that was lost cannot pass for the stored value.
        EXPECT_TRUE(sameBits(again.getFloat("f" + std::to_string(i), 99.0f), kFloats[i]));
    }
    for (std::size_t i = 0; i < std::size(kDoubles); ++i) {
        SCOPED_TRACE("double " + std::to_string(i));
        EXPECT_TRUE(sameBits(again.getDouble("d" + std::to_string(i), 99.0), kDoubles[i]));
    }
    EXPECT_TRUE(std::isnan(again.getFloat("nanF", 1.0f)));
}

TEST_F(SettingsTest, ATypeMismatchReadsAsTheDefault) {
    Settings store;
    store.loadFrom(settingsPath());
    // The stored values differ from the fallbacks used in the loop, so a result equal to the
    // fallback means that the getter refused the key. The text "1" is one that a lenient getter
    // could turn into an int or a bool.
    store.setInt("int", 5);
    store.setFloat("float", 0.5f);
    store.setDouble("double", 0.25);
    store.setString("string", "1");
    store.setBool("bool", true);

    // A want flag is true where that getter should return the stored value and false where it
    // should return its fallback.
    struct Read {
        const char* key;
        bool wantString, wantBool, wantInt, wantFloat, wantDouble;
    };
    // Each key answers only the getter of its own type.
    const Read kReads[] = {
        {"int", false, false, true, false, false},    {"float", false, false, false, true, false},
        {"double", false, false, false, false, true}, {"string", true, false, false, false, false},
        {"bool", false, true, false, false, false},
    };
    for (const auto& r : kReads) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(store.getString(r.key, "dflt") != "dflt", r.wantString);
        EXPECT_EQ(store.getBool(r.key, false), r.wantBool);
        // For "float", which holds 0.5, this must give -1 and not the 0 that a conversion to int
        // would make of it.
        EXPECT_EQ(store.getInt(r.key, -1) != -1, r.wantInt);
        EXPECT_EQ(store.getFloat(r.key, -1.0f) != -1.0f, r.wantFloat);
        EXPECT_EQ(store.getDouble(r.key, -1.0) != -1.0, r.wantDouble);
    }
    // Changing a key's type replaces it.
    store.setString("int", "five");
    // A key has one value of one type: had the int been kept beside the text, this would read 5.
    EXPECT_EQ(reopened().getInt("int", 0), 0);
    EXPECT_EQ(reopened().getString("int", ""), "five");
}

TEST_F(SettingsTest, CorruptFilesGiveDefaultsAndALogLine) {
    // The texts fail at different stages: not JSON, JSON of the wrong shape, another format name
    // or version, an object cut short, and sound JSON with stray bytes before or after it. The PNG
    // text is given its length of 11 because a plain literal would end at the first NUL.
    const std::string kCorrupt[] = {
        "",
        "{",
        "not json at all",
        "[]",
        "null",
        "{\"values\": 3}",
        "{\"format\": \"dravolune-settings\", \"version\": 2, \"values\": {}}",
        "{\"format\": \"someone-else\", \"version\": 1, \"values\": {}}",
        std::string("\x89PNG\r\n\x1a\n\0\0\0", 11),
        "{\"format\": \"dravolune-settings\", \"version\": 1, \"values\": {\"lang\": {\"type\": \"string\", "
        "\"value\": \"en\"}",
        // A megabyte of brackets once overflowed the stack at every start.
        std::string(1 << 20, '['),
        std::string(R"({"format": "dravolune-settings", "version": 1, "values": {}})") + '\0' + "junk",
        "\xEF{\"format\": \"dravolune-settings\", \"version\": 1, \"values\": {}}",
    };
    for (const auto& text : kCorrupt) {
        SCOPED_TRACE("file: " + text);
        folder_.write("settings.json", text);
        eng::LogCapture log;
        Settings store;
        store.loadFrom(settingsPath());
        expectKeyTableDefaults(store);
        EXPECT_TRUE(log.contains("unreadable settings file"));
        // Kept aside for a look, and the next set writes a sound file.
        EXPECT_EQ(folder_.read("settings.json.corrupt"), text);
        store.setString("lang", "ar");
        EXPECT_EQ(reopened().getString("lang", "fa"), "ar");
    }
}

// A kill during a write that did not go through the temporary file would
// leave a prefix: every prefix of a real file must load as empty, not crash.
TEST_F(SettingsTest, EveryHalfWrittenFileGivesDefaults) {
    {
        Settings store;
        store.loadFrom(settingsPath());
        store.setString("lang", "en");
        store.setBool("BMute", true);
        store.setFloat("BVol", 0.3f);
        // The quote, backslash and newline need escapes in JSON, so some of the cuts below fall in
        // the middle of an escape.
        store.setString("username", "x\"y\\z\n");
    }
    const std::string whole = folder_.read("settings.json");
    // Guards the loop: a file that was empty or nearly so would leave it little or nothing to
    // check.
    ASSERT_GT(whole.size(), 40u);
    // The final newline is not part of the JSON.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        folder_.write("settings.json", whole.substr(0, cut));
        eng::LogCapture log;
        Settings store;
        store.loadFrom(settingsPath());
        // ASSERT ends the test at the first bad cut, which the trace names, instead of repeating
        // the failure for the cuts that follow.
        ASSERT_EQ(store.size(), 0u);
        ASSERT_TRUE(log.contains("unreadable settings file"));
    }
    // The uncut text must still load, which shows that the cuts, and nothing else in the file,
    // caused the failures.
    folder_.write("settings.json", whole);
    EXPECT_EQ(reopened().getString("username", ""), "x\"y\\z\n");
}

TEST_F(SettingsTest, BadEntriesAreSkippedAndTheRestKept) {
    // Six entries are bad in different ways: a text for a bool, no value, no type, 1.5 for an int,
    // 99999999999, which is above the 32-bit limit of 2147483647, and an unknown type. Only "lang"
    // and "Rate_Vote" can load, hence the size of 2 below.
    folder_.write("settings.json", R"({"format": "dravolune-settings", "version": 1, "values": {
        "lang": {"type": "string", "value": "en"},
        "BMute": {"type": "bool", "value": "yes"},
        "BVol": {"type": "float"},
        "FVol": 0.4,
        "count": {"type": "int", "value": 1.5},
        "huge": {"type": "int", "value": 99999999999},
        "odd": {"type": "colour", "value": "red"},
        "Rate_Vote": {"type": "bool", "value": true}
    }})");
    eng::LogCapture log;
    Settings store;
    store.loadFrom(settingsPath());
    EXPECT_EQ(store.getString("lang", "fa"), "en");
    EXPECT_TRUE(store.getBool("Rate_Vote", false));
    EXPECT_EQ(store.size(), 2u);
    EXPECT_FALSE(store.getBool("BMute", false));
    EXPECT_EQ(store.getFloat("BVol", 0.7f), 0.7f);
    for (const char* key : {"BMute", "BVol", "FVol", "count", "huge", "odd"}) {
        SCOPED_TRACE(key);
        // The log must name the key that was dropped, so that a lost setting can be traced.
        EXPECT_TRUE(log.contains(std::string("skipped \"") + key + "\""));
    }
}

TEST_F(SettingsTest, TextValuesKeepEveryByte) {
    // The NUL text is built with its length of 8, or it would stop after "nul". The bytes ff fe
    // are not valid UTF-8, so the file has to carry them in a form that gives back the same bytes.
    const std::string kTexts[] = {"فارسی",
                                  "quote \" and backslash \\",
                                  "line\nbreak\ttab",
                                  std::string("nul\0byte", 8),
                                  "\xff\xfe not utf-8",
                                  ""};
    Settings store;
    store.loadFrom(settingsPath());
    for (std::size_t i = 0; i < std::size(kTexts); ++i) store.setString("t" + std::to_string(i), kTexts[i]);
    // Keys need the same care as values, so one outside ASCII makes the trip too.
    store.setString("کلید", "value under a Persian key");
    Settings again = reopened();
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        SCOPED_TRACE(i);
        // The fallback "?" is not among the texts, so the stored empty text is told apart from a
        // missing key.
        EXPECT_EQ(again.getString("t" + std::to_string(i), "?"), kTexts[i]);
        EXPECT_TRUE(again.has("t" + std::to_string(i)));
    }
    EXPECT_EQ(again.getString("کلید", ""), "value under a Persian key");
}

TEST_F(SettingsTest, RemoveForgetsAKeyOnDisk) {
    Settings store;
    store.loadFrom(settingsPath());
    store.setString("username", "someone");
    store.setBool("BMute", true);
    store.remove("username");
    // An unknown key is no error, and the entries that remain must survive the call.
    store.remove("never-there");
    EXPECT_FALSE(store.has("username"));
    Settings again = reopened();
    EXPECT_FALSE(again.has("username"));
    EXPECT_TRUE(again.getBool("BMute", false));
}

TEST_F(SettingsTest, PasswordIsRefusedAndPurgedHoweverItIsSpelt) {
    const std::string kSecret = "Hunter2-Very-Secret";
    // One round for each spelling, as the check must ignore case both when a value is set and when
    // a file is loaded.
    for (const char* key : {"password", "Password", "PASSWORD", "pAsSwOrD"}) {
        SCOPED_TRACE(key);
        // Opened at the start of the round, so the search at its end covers the lines of the
        // refused set and of the load.
        eng::LogCapture log;
        Settings store;
        store.loadFrom(settingsPath());
        store.setString(key, kSecret);
        EXPECT_FALSE(store.has(key));
        EXPECT_TRUE(log.contains("belongs in protected storage"));
        EXPECT_EQ(folder_.read("settings.json").find(kSecret), std::string::npos);

        // A file from an older build that held it: dropped and rewritten at once.
        folder_.write("settings.json", R"({"format": "dravolune-settings", "version": 1, "values": {
            ")" + std::string(key) + R"(": {"type": "string", "value": ")" +
                                           kSecret + R"("},
            "username": {"type": "string", "value": "me"}}})");
        // No set follows this load, so the secret can be gone from the file below only if loading
        // itself rewrites it. The other entry, "username", must come through that rewrite.
        store.loadFrom(settingsPath());
        EXPECT_FALSE(store.has(key));
        EXPECT_EQ(store.getString("username", ""), "me");
        EXPECT_EQ(folder_.read("settings.json").find(kSecret), std::string::npos);
        for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
    Settings store;
    store.loadFrom(settingsPath());
    // The whole name has to match: one letter more makes it an ordinary key.
    store.setString("passwords", "not the protected key");
    EXPECT_TRUE(store.has("passwords"));
}

// Number texts a hand or a broken disk may leave. The full-precision mode of
// the JSON library this once used had undefined behaviour on "0e40"; a float
// beyond the float range was stored as infinity.
TEST_F(SettingsTest, NumbersThatDoNotFitAreSkipped) {
    // Float and double have different limits. 1e300 fits a double but is far above the float
    // maximum of about 3.4e38, so it is skipped as a float and kept as a double. 1e-400 lies below
    // the smallest double and becomes 0 instead of being skipped.
    folder_.write("settings.json", R"({"format": "dravolune-settings", "version": 1, "values": {
        "zeroExp": {"type": "float", "value": 0e40},
        "zeroExpD": {"type": "double", "value": 0e40},
        "tooBigF": {"type": "float", "value": 1e300},
        "tooBigNegF": {"type": "float", "value": -1e300},
        "bigD": {"type": "double", "value": 1e300},
        "tinyD": {"type": "double", "value": 1e-400},
        "maxF": {"type": "float", "value": 3.4028234663852886e38},
        "infF": {"type": "float", "value": Infinity}
    }})");
    eng::LogCapture log;
    Settings store;
    store.loadFrom(settingsPath());
    // 0e40 is simply zero; the fallback 1 would show that the entry had been skipped.
    EXPECT_EQ(store.getFloat("zeroExp", 1.0f), 0.0f);
    EXPECT_EQ(store.getDouble("zeroExpD", 1.0), 0.0);
    EXPECT_FALSE(store.has("tooBigF"));
    EXPECT_FALSE(store.has("tooBigNegF"));
    EXPECT_TRUE(log.contains("skipped \"tooBigF\""));
    EXPECT_EQ(store.getDouble("bigD", 0), 1e300);
    EXPECT_EQ(store.getDouble("tinyD", 1), 0.0);
    // The limit itself still belongs to the range, so a check that refused it would be one step
    // too strict.
    EXPECT_EQ(store.getFloat("maxF", 0), FLT_MAX);
    // Infinity spelt out is accepted, while a finite number too large for a float is not turned
    // into it.
    EXPECT_EQ(store.getFloat("infF", 0), std::numeric_limits<float>::infinity());

    // A whole file of it is not a settings file, and reads as empty.
    folder_.write("settings.json", R"({"v":0e40})");
    // The store still holds the values of the first load; a size of 0 shows that a failed load
    // drops them too.
    store.loadFrom(settingsPath());
    EXPECT_EQ(store.size(), 0u);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheValueForThisRun) {
    folder_.write("blocker", "a file, not a folder");
    eng::LogCapture log;
    Settings store;
    // The path leads through a regular file, so there is nothing to read and nowhere to write, yet
    // the store must take it and go on.
    store.loadFrom(folder_.file("blocker/settings.json"));
    store.setBool("BMute", true);
    EXPECT_TRUE(store.getBool("BMute", false));
    // The test sees the failed write through the log, as the getter answers just as it would after
    // a good one.
    EXPECT_TRUE(log.contains("cannot write"));
}

TEST_F(SettingsTest, AStoreWithoutAFileKeepsValuesInMemory) {
    Settings store;
    // No loadFrom() came before, so there is no path and the value lives in this object alone.
    store.setInt("a", 1);
    EXPECT_EQ(store.getInt("a", 0), 1);
    EXPECT_EQ(store.path(), "");
    // An empty key is dropped without harm to the store.
    store.setString("", "ignored");
    EXPECT_FALSE(store.has(""));
}

TEST_F(SettingsTest, TheSharedStoreFollowsTheWritableFolder) {
    const std::string old = eng::FileUtils::writableDir();
    eng::FileUtils::setWritableDir(folder_.path());
    // The path is worked out during this call, so it has to follow setWritableDir().
    Settings::shared().reloadDefault();
    EXPECT_EQ(Settings::shared().path(), settingsPath());
    Settings::shared().setString("lang", "en");
    EXPECT_EQ(reopened().getString("lang", "fa"), "en");
    eng::FileUtils::setWritableDir(old);
    // The shared store outlives this test; the empty path parts it from the scratch folder, so
    // later sets do not write there.
    Settings::shared().loadFrom("");
}

}  // namespace
