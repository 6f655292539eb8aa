/*
 * Checks the protected key and value stores through their public calls. A contract suite runs
 * against the memory store and the file store alike, each built by a factory from the test's
 * scratch folder; the other tests look at the file itself: its mode, a link in its place, contents
 * that cannot be read and a write that fails. A restart is played by building a second store on
 * the same path. The secrecy test and the active-store test also change process-wide state, the
 * active store and the writable folder, which outlives a single test.
 */
#include "engine/SecureStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ScratchFolder.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

using eng::FileSecureStore;
using eng::MemorySecureStore;
using eng::SecureStore;

// The secrecy checks search files and log lines for this text, so it has to be one that would not
// turn up there by chance. A longer value made from it, as kPassword + "2" below, is caught by the
// same search.
const std::string kPassword = "Sup3r-Secret-Pa55word!";

// Both stores keep the same promises.
struct StoreKind {
    const char* name;
    // A factory rather than a ready store, so that a test gets a fresh store in its own folder.
    // The memory variant ignores the folder.
    std::function<std::unique_ptr<SecureStore>(const ScratchFolder&)> make;
};

class SecureStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // GoogleTest builds a new fixture for each test, so the file store starts on a path where no
    // file has been written yet; the first has() check depends on that.
    ScratchFolder folder_;
};

TEST_P(SecureStoreContract, GetSetRemove) {
    auto store = GetParam().make(folder_);
    EXPECT_FALSE(store->has("password"));
    // Without a fallback a missing key reads as "", just as a stored empty text would; has() or a
    // distinct fallback tells the two apart.
    EXPECT_EQ(store->get("password"), "");
    EXPECT_EQ(store->get("password", "none"), "none");

    EXPECT_TRUE(store->set("password", kPassword));
    EXPECT_TRUE(store->has("password"));
    EXPECT_EQ(store->get("password"), kPassword);

    EXPECT_TRUE(store->set("password", "changed"));
    EXPECT_EQ(store->get("password"), "changed");

    store->remove("password");
    // Removing a key that is absent must do no harm.
    store->remove("never-there");
    EXPECT_FALSE(store->has("password"));
    EXPECT_EQ(store->get("password", "gone"), "gone");
}

// The kind's name ends up in the test's name, as in Stores/SecureStoreContract.GetSetRemove/file,
// so names must differ and hold only characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(
    Stores, SecureStoreContract,
    ::testing::Values(StoreKind{"memory",
                                [](const ScratchFolder&) { return std::make_unique<MemorySecureStore>(); }},
                      StoreKind{"file",
                                [](const ScratchFolder& folder) {
                                    return std::make_unique<FileSecureStore>(folder.file("protected.json"));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

class FileSecureStoreTest : public ::testing::Test {
protected:
    std::string path() const { return folder_.file("protected.json"); }
    ScratchFolder folder_;
};

TEST_F(FileSecureStoreTest, SurvivesARestartInAnOwnerOnlyFile) {
    mode_t oldMask = ::umask(0);  // even a careless umask must not widen it
    {
        FileSecureStore store(path());
        ASSERT_TRUE(store.set("password", kPassword));
    }
    ::umask(oldMask);
    // With a mask of 0 nothing is taken off the mode asked for, so 0600 can only be the store's
    // own doing.
    EXPECT_EQ(folder_.mode("protected.json"), 0600u);
    FileSecureStore again(path());
    EXPECT_EQ(again.get("password"), kPassword);

    again.remove("password");
    // The temporary store reads the file anew, which shows that the removal reached the disk and
    // not just the memory of the other store.
    EXPECT_FALSE(FileSecureStore(path()).has("password"));
}

TEST_F(FileSecureStoreTest, AWidenedFileIsMadeOwnerOnlyAgain) {
    { FileSecureStore(path()).set("password", kPassword); }
    ::chmod(path().c_str(), 0644);
    // Opened after the setup, so the line looked for comes from the constructor below. That is
    // where 0644 goes back to 0600, before a get or set is called.
    eng::LogCapture log;
    FileSecureStore store(path());
    EXPECT_EQ(folder_.mode("protected.json"), 0600u);
    EXPECT_TRUE(log.contains("made owner-only"));
    EXPECT_EQ(store.get("password"), kPassword);
}

// A link planted at the protected file's name must not lend its target the
// store's reads, nor have the target's mode changed by the check.
TEST_F(FileSecureStoreTest, ALinkAtTheFileIsNeitherReadNorNarrowed) {
    ScratchFolder elsewhere;
    // The target is a well-formed store with mode 0644: if the link were followed, its contents
    // would be accepted and its mode would be there to narrow.
    elsewhere.write("shared.json", "{\"format\": \"dravolune-protected\", \"version\": 1, \"values\": {}}");
    ::chmod(elsewhere.file("shared.json").c_str(), 0644);
    ASSERT_EQ(::symlink(elsewhere.file("shared.json").c_str(), path().c_str()), 0);
    eng::LogCapture log;
    FileSecureStore store(path());
    EXPECT_EQ(elsewhere.mode("shared.json"), 0644u);
    EXPECT_FALSE(log.contains("made owner-only"));
    ASSERT_TRUE(store.set("password", kPassword));
    EXPECT_EQ(elsewhere.read("shared.json").find(kPassword), std::string::npos);
    EXPECT_EQ(folder_.mode("protected.json"), 0600u) << "the link was replaced by a file of the store's own";
}

TEST_F(FileSecureStoreTest, AnUnreadableFileGivesAnEmptyStoreWithoutShowingIt) {
    // The texts fail for different reasons: an object cut short, no JSON, another version, an
    // array at the top, endless nesting, bytes after the end. Four of them hold the password,
    // which a parse error quoting its input would put in the log.
    const std::string kFiles[] = {
        "{\"format\": \"dravolune-protected\", \"version\": 1, \"values\": {\"password\": \"" + kPassword +
            "\"",
        kPassword,
        "{\"format\": \"dravolune-protected\", \"version\": 9, \"values\": {\"password\": \"" + kPassword +
            "\"}}",
        "[\"" + kPassword + "\"]",
        // A megabyte of brackets once overflowed the stack at every start.
        std::string(1 << 20, '['),
        // Junk after a NUL once passed for the end of the file.
        std::string(R"({"format": "dravolune-protected", "version": 1, "values": {}})") + '\0' + "x",
    };
    for (const auto& text : kFiles) {
        // The size names the case in a failure message; the text itself would print the password
        // or a megabyte of brackets.
        SCOPED_TRACE(text.size());
        folder_.write("protected.json", text);
        eng::LogCapture log;
        FileSecureStore store(path());
        EXPECT_FALSE(store.has("password"));
        // Some line must be logged, or the search below would pass for want of anything to search.
        EXPECT_FALSE(log.lines().empty());
        for (const auto& line : log.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    // One value of the wrong type costs that entry alone: 5 is not a text, so "password" is
    // dropped while "other" still loads.
    folder_.write(
        "protected.json",
        R"({"format": "dravolune-protected", "version": 1, "values": {"password": 5, "other": "x"}})");
    FileSecureStore store(path());
    EXPECT_FALSE(store.has("password"));
    EXPECT_EQ(store.get("other"), "x");
}

TEST_F(FileSecureStoreTest, AFailedWriteKeepsTheValueForThisRun) {
    // A path that leads through a regular file cannot be opened or created, whatever rights the
    // test runs with.
    folder_.write("blocker", "a file, not a folder");
    FileSecureStore store(folder_.file("blocker/protected.json"));
    EXPECT_FALSE(store.set("password", kPassword));
    EXPECT_EQ(store.get("password"), kPassword);
}

// The account's password goes to protected storage only: not into the
// settings file, not into any log line, whatever the two stores do.
TEST(StorageSecrecy, ThePasswordNeverReachesTheSettingsFileOrTheLog) {
    ScratchFolder folder;
    const std::string oldDir = eng::FileUtils::writableDir();
    // This comes before reloadDefault() and setActive(nullptr), since both take their file from
    // the writable folder.
    eng::FileUtils::setWritableDir(folder.path());
    eng::LogCapture log;
    {
        eng::Settings settings;
        settings.reloadDefault();
        SecureStore::setActive(nullptr);  // the file store of this folder
        settings.setString("username", "gang_boss_42");
        SecureStore::active().set("password", kPassword);
        settings.setString("password", kPassword);  // a slip the store refuses
        settings.setBool("BMute", true);
        SecureStore::active().set("password", kPassword + "2");
        SecureStore::active().remove("password");
        SecureStore::active().set("password", kPassword);
        settings.reloadDefault();
        SecureStore::setActive(nullptr);  // and a reload of the protected file
        EXPECT_EQ(SecureStore::active().get("password"), kPassword);
    }

    const std::string settingsFile = folder.read("settings.json");
    // The name shows that the settings file really was written, without which the two absences
    // below would prove nothing.
    EXPECT_NE(settingsFile.find("gang_boss_42"), std::string::npos);
    EXPECT_EQ(settingsFile.find(kPassword), std::string::npos);
    EXPECT_EQ(settingsFile.find("password"), std::string::npos);
    EXPECT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;

    // Later code must not go on writing through a store tied to this scratch folder, so a memory
    // store takes its place.
    SecureStore::setActive(std::make_unique<MemorySecureStore>());
    eng::FileUtils::setWritableDir(oldDir);
}

TEST(SecureStoreActive, TestsInstallTheMemoryStore) {
    auto memory = std::make_unique<MemorySecureStore>();
    // Ownership moves into setActive(), so the plain pointer is kept to compare addresses; it
    // stays valid as long as that store is the active one.
    SecureStore* raw = memory.get();
    SecureStore::setActive(std::move(memory));
    EXPECT_EQ(&SecureStore::active(), raw);
    SecureStore::active().set("password", "p");
    EXPECT_EQ(raw->get("password"), "p");
}

}  // namespace
