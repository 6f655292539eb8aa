#include "engine/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ScratchFolder.h"
#include "engine/Log.h"

namespace {

using eng::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldResources_ = FileUtils::resourceRoot();
        oldWritable_ = FileUtils::writableDir();
        FileUtils::setResourceRoot(resources_.path());
        FileUtils::setWritableDir(writable_.path());
    }
    void TearDown() override {
        FileUtils::setResourceRoot(oldResources_);
        FileUtils::setWritableDir(oldWritable_);
    }

    ScratchFolder resources_;
    ScratchFolder writable_;
    std::string oldResources_;
    std::string oldWritable_;
};

// Names are built from server values (a language named by the server), so
// none of these may reach outside the root, even when the target exists.
TEST_F(FileUtilsTest, UnsafeNamesReadAsNotFound) {
    resources_.write("inside.txt", "inside");
    const std::string kUnsafe[] = {
        "",
        "/etc/passwd",
        resources_.file("inside.txt"),  // absolute, though it points inside
        "..",
        "../inside.txt",
        "json/../inside.txt",
        "json/..",
        "json\\lang.j",
        "..\\inside.txt",
        std::string("inside.txt\0.png", 15),
    };
    eng::LogCapture log;
    for (const auto& name : kUnsafe) {
        SCOPED_TRACE("name: " + name);
        EXPECT_FALSE(FileUtils::isSafeRelativeName(name));
        EXPECT_EQ(FileUtils::fullPath(name), "");
        EXPECT_EQ(FileUtils::writablePath(name), "");
        EXPECT_FALSE(FileUtils::exists(name));
        auto text = FileUtils::readText(name);
        EXPECT_FALSE(text.found);
        EXPECT_EQ(text.text, "");
        EXPECT_FALSE(FileUtils::readBytes(name).has_value());
    }
    EXPECT_TRUE(log.contains("refused unsafe resource name"));
}

TEST_F(FileUtilsTest, OrdinaryNamesResolveUnderTheirRoot) {
    const char* kSafe[] = {"a.txt", "json/lang_fa.j", "./a.txt", "json/./a", "..a", "a..", "a..b/c"};
    for (const char* name : kSafe) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FileUtils::isSafeRelativeName(name));
        EXPECT_EQ(FileUtils::fullPath(name), resources_.path() + "/" + name);
        EXPECT_EQ(FileUtils::writablePath(name), writable_.path() + "/" + name);
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextAndBytes) {
    const std::string binary("PNG\0\x01\xff\n\r\nend", 13);
    ::mkdir(resources_.file("json").c_str(), 0700);
    resources_.write("json/lang_en.j", "{\"ok\": 1}");
    resources_.write("pic.png", binary);

    auto text = FileUtils::readText("json/lang_en.j");
    EXPECT_TRUE(text.found);
    EXPECT_EQ(text.text, "{\"ok\": 1}");
    EXPECT_TRUE(FileUtils::exists("json/lang_en.j"));

    auto bytes = FileUtils::readBytes("pic.png");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);

    resources_.write("empty.j", "");
    auto empty = FileUtils::readText("empty.j");
    EXPECT_TRUE(empty.found);
    EXPECT_EQ(empty.text, "");
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersReadAsNotFound) {
    ::mkdir(resources_.file("json").c_str(), 0700);
    for (const char* name : {"json/lang_xx.j", "json", "nowhere/deep/file.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileUtils::exists(name));
        auto text = FileUtils::readText(name);
        EXPECT_FALSE(text.found);
        EXPECT_EQ(text.text, "");
    }
    // Not a regular file: read as missing, and without waiting for a writer.
    ASSERT_EQ(::mkfifo(resources_.file("json/lang_pipe.j").c_str(), 0600), 0);
    EXPECT_FALSE(FileUtils::exists("json/lang_pipe.j"));
    EXPECT_FALSE(FileUtils::readText("json/lang_pipe.j").found);
    EXPECT_FALSE(FileUtils::readAbsolute(resources_.path()).has_value());
    EXPECT_FALSE(FileUtils::readAbsolute("").has_value());
}

TEST_F(FileUtilsTest, AtomicWriteCreatesParentsAndReplacesWholeFiles) {
    const std::string path = writable_.file("deep/er/settings.json");
    ASSERT_TRUE(FileUtils::writeAtomically(path, "first version, rather long"));
    ASSERT_TRUE(FileUtils::writeAtomically(path, "second"));
    EXPECT_EQ(FileUtils::readAbsolute(path).value_or("?"), "second");
    EXPECT_FALSE(writable_.exists("deep/er/settings.json.tmp"));
    EXPECT_EQ(writable_.mode("deep"), 0700u);
}

TEST_F(FileUtilsTest, OwnerOnlyWritesAreOwnerOnlyWhateverWasLeftBehind) {
    // A crash can leave the temporary file behind with a wider mode; the
    // protected file must not inherit it, nor the wide umask.
    writable_.write("protected.json.tmp", "stale");
    ::chmod(writable_.file("protected.json.tmp").c_str(), 0666);
    mode_t oldMask = ::umask(0);
    bool ok = FileUtils::writeAtomically(writable_.file("protected.json"), "{}", /*ownerOnly=*/true);
    ::umask(oldMask);
    ASSERT_TRUE(ok);
    EXPECT_EQ(writable_.mode("protected.json"), 0600u);
    EXPECT_EQ(writable_.read("protected.json"), "{}");
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    writable_.write("settings.json", "old");
    writable_.write("blocker", "a file where a folder should be");
    eng::LogCapture log;
    EXPECT_FALSE(FileUtils::writeAtomically(writable_.file("blocker/settings.json"), "new"));
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_EQ(writable_.read("settings.json"), "old");
}

TEST(FileUtilsDefaults, WritableFolderIsNotSharedBetweenUsers) {
    std::string dir = FileUtils::writableDir();
    EXPECT_NE(dir, "/tmp/dravolune");
    EXPECT_NE(dir, "/tmp");
    EXPECT_FALSE(dir.empty());
}

}  // namespace
