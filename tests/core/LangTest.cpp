/*
 * Loads the text tables through Lang, both the shipped ones and small ones written to a scratch
 * folder, and checks the language, font, direction, lookups and log lines that result. The stored
 * setting picks the language and the resource root picks the json/ folder that is read. Lang keeps
 * the outcome in static state, so a changed setting or root shows only after a release or an
 * updateLang. Log captures count how often a problem is reported.
 */
#include "core/Lang.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ScratchFolder.h"
#include "engine/Settings.h"

namespace {

const std::string kFaOk = "\xD8\xAA\xD8\xA7\xDB\x8C\xDB\x8C\xD8\xAF";  // "تایید"

class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
        // The settings file lies in the test's own scratch folder, so a language stored by another
        // test is not picked up.
        eng::Settings::shared().loadFrom(scratch.file("settings.json"));
        // A table left by an earlier test would make initLang do nothing, so it is dropped once
        // the root and the settings are in place.
        Lang::release();
    }
    void TearDown() override {
        Lang::release();
        // A test may have pointed the global root at its scratch folder, which later tests must
        // not read from.
        eng::FileUtils::setResourceRoot(DV_RESOURCE_DIR);
    }

    // Serves tables from the scratch folder instead of the shipped ones.
    void useTables(const std::string& fa, const std::string& en = "{}") {
        ::mkdir(scratch.file("json").c_str(), 0700);
        // From the second call on, json/ already exists and mkdir just fails; its result is
        // ignored because only the two files need replacing.
        scratch.write("json/fa.j", fa);
        scratch.write("json/en.j", en);
        // A new root does not touch a table already in memory, so a caller that has loaded one
        // must release Lang before the next load.
        eng::FileUtils::setResourceRoot(scratch.path());
    }

    // Counts lines, not occurrences: a line that holds the needle twice adds one.
    static std::size_t linesWith(const eng::LogCapture& log, const std::string& needle) {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

    ScratchFolder scratch;
};

TEST_F(LangTest, AFreshInstallReadsPersianRightToLeft) {
    Lang::initLang();
    EXPECT_EQ(Lang::GetLangKey(), "fa");
    EXPECT_EQ(Lang::TEXT_FONT, "fonts/Yekan.ttf");
    EXPECT_TRUE(Lang::IsLangRTL());
    EXPECT_EQ(Lang::getString("ok"), kFaOk);
}

TEST_F(LangTest, ChoosingEnglishSwitchesFontDirectionAndTable) {
    Lang::initLang();
    eng::Settings::shared().setString(Lang::kSettingsKey, "en");
    Lang::updateLang();
    EXPECT_EQ(Lang::GetLangKey(), "en");
    EXPECT_EQ(Lang::TEXT_FONT, "fonts/BerlinRFixed.ttf");
    EXPECT_FALSE(Lang::IsLangRTL());
    EXPECT_EQ(Lang::getString("ok"), "OK");

    // And back: the stored choice survives a reload of the settings file.
    eng::Settings::shared().setString(Lang::kSettingsKey, "fa");
    // Reading the file again shows that setString has already written the choice out, as no
    // separate save comes before it.
    eng::Settings::shared().loadFrom(scratch.file("settings.json"));
    Lang::updateLang();
    EXPECT_TRUE(Lang::IsLangRTL());
    EXPECT_EQ(Lang::getString("ok"), kFaOk);
}

TEST_F(LangTest, InitLangLoadsOnce) {
    Lang::initLang();
    eng::Settings::shared().setString(Lang::kSettingsKey, "en");
    Lang::initLang();
    EXPECT_EQ(Lang::GetLangKey(), "fa") << "only updateLang reads the setting again";
    EXPECT_EQ(Lang::getString("ok"), kFaOk);
}

TEST_F(LangTest, AnUnknownStoredLanguageBehavesExactlyAsPersian) {
    // Several values resemble en or fa but for case, a suffix or a folder. The last is built with
    // its length, 4, so that the zero byte stays inside; read as a C string it would end early and
    // pass for plain "en".
    const std::vector<std::string> stored = {"de",       "EN",   "",        "../../etc/passwd",
                                             "fa/../en", "en.j", "json/en", std::string("en\0x", 4)};
    for (const std::string& key : stored) {
        eng::LogCapture log;
        // Without the release, the second pass would keep the first pass's language and never look
        // at its own key.
        Lang::release();
        eng::Settings::shared().setString(Lang::kSettingsKey, key);
        Lang::initLang();
        EXPECT_EQ(Lang::GetLangKey(), "fa") << key;
        EXPECT_EQ(Lang::TEXT_FONT, "fonts/Yekan.ttf") << key;
        EXPECT_TRUE(Lang::IsLangRTL()) << key;
        EXPECT_EQ(Lang::getString("ok"), kFaOk) << key;
        // Given the raw stored value, the function still answers with the Persian file, so a "../"
        // in the setting does not reach the path.
        EXPECT_EQ(Lang::tableFileFor(key), "json/fa.j") << key;
        // One report for the whole pass, although the same key is passed in again through
        // tableFileFor.
        EXPECT_EQ(linesWith(log, "unknown language"), 1u) << key;
    }
    // A value of another type in the store reads as absent.
    Lang::release();
    eng::Settings::shared().setInt(Lang::kSettingsKey, 5);
    Lang::initLang();
    EXPECT_EQ(Lang::GetLangKey(), "fa");
}

TEST_F(LangTest, AMissingKeyReadsAsItselfAndIsLoggedOnce) {
    eng::LogCapture log;
    EXPECT_EQ(Lang::getString("no_such_text"), "no_such_text") << "getString loads the table if no scene did";
    EXPECT_EQ(Lang::getString("no_such_text"), "no_such_text");
    EXPECT_EQ(Lang::getString(""), "");
    EXPECT_EQ(linesWith(log, "no_such_text"), 1u);

    // A new table is a new chance to be missing: it is reported again.
    Lang::updateLang();
    Lang::getString("no_such_text");
    EXPECT_EQ(linesWith(log, "no_such_text"), 2u);
}

TEST_F(LangTest, AMissingTableGivesKeysNotACrash) {
    eng::FileUtils::setResourceRoot(scratch.path());  // holds no json/ folder
    eng::LogCapture log;
    Lang::initLang();
    EXPECT_EQ(Lang::textCount(), 0u);
    EXPECT_EQ(Lang::getString("ok"), "ok");
    EXPECT_TRUE(log.contains("json/fa.j is missing"));
    EXPECT_TRUE(Lang::IsLangRTL()) << "the language is still the chosen one";
}

TEST_F(LangTest, BrokenTablesAreToleratedAndLogged) {
    // texts is the number of usable entries left after loading. logged is part of the expected log
    // line and also labels a failing row.
    struct Case {
        std::string file;
        std::size_t texts;
        const char* logged;
    };
    // A table must parse, then be an object, and then its entries are judged one by one. Of ok,
    // profile, view_map and later, only view_map is a text, so one stays and three are reported.
    // 500 nested brackets still parse and fail for being an array. The last row has a byte order
    // mark before valid JSON and loads normally.
    const Case cases[] = {
        {"not json", 0, "does not parse"},
        {"{\"ok\": \"A\",", 0, "does not parse"},
        {"[\"ok\", \"A\"]", 0, "not an object"},
        {"\"ok\"", 0, "not an object"},
        // Nesting this deep overflows the stack of a recursive parser.
        {std::string(200000, '[') + std::string(200000, ']'), 0, "does not parse"},
        {std::string(500, '[') + std::string(500, ']'), 0, "not an object"},
        {"{\"ok\": 5, \"profile\": {\"a\": 1}, \"view_map\": \"V\", \"later\": null}", 1,
         "3 entries are not texts"},
        {"\xEF\xBB\xBF{\"ok\": \"A\"}", 1, "loaded"},
    };
    for (const Case& c : cases) {
        useTables(c.file);
        Lang::release();
        // The capture opens after the release and before the load, so the line it finds belongs to
        // this row.
        eng::LogCapture log;
        Lang::initLang();
        EXPECT_EQ(Lang::textCount(), c.texts) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_EQ(Lang::getString("profile"), "profile") << "a member of the wrong type reads as missing";
    }
    // The last row's table is still loaded here; its key must be found without the byte order mark
    // sticking to it.
    EXPECT_EQ(Lang::getString("ok"), "A");
}

TEST_F(LangTest, RepeatedKeysKeepTheirFirstText) {
    // No initLang is needed, as getString loads the table itself. RapidJSON keeps both members of
    // a repeated name, so the choice of the first is made in the lookup or the loading by Lang.
    useTables("{\"ok\": \"first\", \"ok\": \"second\"}");
    EXPECT_EQ(Lang::getString("ok"), "first");
}

TEST_F(LangTest, ShippedTablesHaveTheSameKeysAndOnlyTexts) {
    // Reads the file with RapidJSON directly, because Lang tolerates bad entries and would hide
    // them. Repeated keys stay in the list, so a key doubled in one table alone breaks the
    // comparison.
    auto keysOf = [](const std::string& name) {
        const auto file = eng::FileUtils::readText(name);
        EXPECT_TRUE(file.found) << name;
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseIterativeFlag>(file.text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << name;
        std::vector<std::string> keys;
        // Member iteration asserts on a value that is not an object, and a failed parse leaves the
        // document null.
        if (!doc.IsObject()) return keys;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            EXPECT_TRUE(it->value.IsString()) << name << " " << it->name.GetString();
            keys.emplace_back(it->name.GetString());
        }
        // The two files may list their entries in different orders, which does not matter here.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto fa = keysOf("json/fa.j");
    // Without this check, two tables that both came back empty would compare as equal.
    EXPECT_FALSE(fa.empty());
    EXPECT_EQ(fa, keysOf("json/en.j"));
}

}  // namespace
