/*
 * Checks how resource names and writable paths turn into file reads and writes, and that neither
 * gets out of its folder by an unsafe name or a link. The two roots are process-wide settings, so
 * the fixture points them at scratch folders before each test and puts the old ones back
 * afterwards. Names go through the name check, then path resolution, then the read, and a refusal
 * comes back as an empty path or a not-found result with a log line. The link tests add a third
 * folder outside both roots, whose contents must be neither read nor changed.
 */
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
    // Runs before the fixture's members are destroyed, so the global roots stop naming the scratch
    // folders while those objects still exist.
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
    // The last entry's length of 15 is 10 for inside.txt, 1 for the zero byte and 4 for .png. A C
    // file call would stop at the zero and open inside.txt, which does exist, so the name has to
    // be refused before it gets that far.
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
    // One capture spans the whole loop, so this shows that a refusal was logged, not that each
    // name logged one.
    EXPECT_TRUE(log.contains("refused unsafe resource name"));
}

// A name built from a server value reaches the log line of its refusal
// escaped: it cannot end the line and forge the next.
TEST_F(FileUtilsTest, ARefusedNameIsLoggedEscaped) {
    eng::LogCapture log;
    FileUtils::readText("../lang\n[E] files: forged\x1b[2J");
    // Just one line for one refused read: the newline appears as a backslash and an n, and the
    // escape byte as the four characters \x1b.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "files: refused unsafe resource name: ../lang\\n[E] files: forged\\x1b[2J");
}

TEST_F(FileUtilsTest, OrdinaryNamesResolveUnderTheirRoot) {
    // Two dots are unsafe only as a whole path segment, so names that merely start or end with
    // them pass. A single-dot segment is kept as written: ./a.txt resolves to the root followed by
    // /./a.txt. None of these files is created, so resolving a name does not need the file to
    // exist.
    const char* kSafe[] = {"a.txt", "json/lang_fa.j", "./a.txt", "json/./a", "..a", "a..", "a..b/c"};
    for (const char* name : kSafe) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FileUtils::isSafeRelativeName(name));
        EXPECT_EQ(FileUtils::fullPath(name), resources_.path() + "/" + name);
        EXPECT_EQ(FileUtils::writablePath(name), writable_.path() + "/" + name);
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsTextAndBytes) {
    // The length 13 is the 12 bytes written out plus the literal's closing zero. Zero bytes inside
    // and at the end catch a read that stops at a terminator, and the line endings catch one that
    // translates them.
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
    // The text is empty for a missing file too, so the found flag is what tells the two apart.
    EXPECT_TRUE(empty.found);
    EXPECT_EQ(empty.text, "");
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersReadAsNotFound) {
    ::mkdir(resources_.file("json").c_str(), 0700);
    // The three names cover a missing file in an existing folder, a folder itself, and a path
    // whose parent folders are missing.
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
    // readAbsolute works without a root, and a folder or an empty path gives no value.
    EXPECT_FALSE(FileUtils::readAbsolute(resources_.path()).has_value());
    EXPECT_FALSE(FileUtils::readAbsolute("").has_value());
}

TEST_F(FileUtilsTest, AtomicWriteCreatesParentsAndReplacesWholeFiles) {
    const std::string path = writable_.file("deep/er/settings.json");
    // The first text is longer on purpose: writing "second" over it in place without truncating
    // would leave "secondversion, rather long". Neither parent folder exists yet, so this first
    // write has to make both.
    ASSERT_TRUE(FileUtils::writeAtomically(path, "first version, rather long"));
    ASSERT_TRUE(FileUtils::writeAtomically(path, "second"));
    EXPECT_EQ(FileUtils::readAbsolute(path).value_or("?"), "second");
    // The temporary file sits beside its target under the added .tmp suffix and must be gone after
    // a successful write.
    EXPECT_FALSE(writable_.exists("deep/er/settings.json.tmp"));
    EXPECT_EQ(writable_.mode("deep"), 0700u);
}

TEST_F(FileUtilsTest, OwnerOnlyWritesAreOwnerOnlyWhateverWasLeftBehind) {
    // A crash can leave the temporary file behind with a wider mode; the
    // protected file must not inherit it, nor the wide umask.
    writable_.write("protected.json.tmp", "stale");
    ::chmod(writable_.file("protected.json.tmp").c_str(), 0666);
    // With a umask of 0 nothing narrows the mode the writer asks for, so 0600 has to come from the
    // writer itself. The mask belongs to the whole process, so it is restored before the assertion
    // that could leave the test early.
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
    // A regular file stands where the parent folder is needed, so the folder cannot be made, even
    // by a user whom permission bits would not stop.
    EXPECT_FALSE(FileUtils::writeAtomically(writable_.file("blocker/settings.json"), "new"));
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_EQ(writable_.read("settings.json"), "old");
}

// A link planted in a folder (a picture, a folder, the settings file) may
// point anywhere; following it would read or write outside the game's folders.
class FileUtilsLinkTest : public FileUtilsTest {
protected:
    // Hides the base SetUp, so it has to call it; without that call the roots would not point at
    // the scratch folders.
    void SetUp() override {
        FileUtilsTest::SetUp();
        outside_.write("secret.txt", "outside the roots");
        ::mkdir(resources_.file("json").c_str(), 0700);
        resources_.write("json/inside.j", "inside");
    }
    // A relative target is resolved from the folder holding the link, not from the working folder.
    // A failed assertion here returns from this helper only, so the calling test carries on with
    // the failure recorded.
    void link(const std::string& target, const std::string& at) const {
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    }

    ScratchFolder outside_;
};

TEST_F(FileUtilsLinkTest, ResourceLinksLeadingOutReadAsNotFound) {
    link(outside_.file("secret.txt"), resources_.file("json/lang_xx.j"));
    link(outside_.path(), resources_.file("pictures"));
    // Dropping the leading slash lets the outside path follow the upward steps. With a root of
    // /a/b, three steps up from /a/b/json reach /, and the rest then names the outside file.
    link("../../../" + outside_.path().substr(1) + "/secret.txt", resources_.file("json/relative.j"));
    // Dangling now, and leading out once its target is made.
    link(outside_.file("later"), resources_.file("sounds"));
    eng::LogCapture log;
    // In turn: a link at the file, a link at a folder on the way, a relative link, and a link
    // whose target does not exist yet.
    for (const char* name : {"json/lang_xx.j", "pictures/secret.txt", "json/relative.j", "sounds/tap.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileUtils::fullPath(name), "");
        EXPECT_FALSE(FileUtils::exists(name));
        EXPECT_FALSE(FileUtils::readText(name).found);
        EXPECT_FALSE(FileUtils::readBytes(name).has_value());
    }
    EXPECT_TRUE(log.contains("leads out of its folder through a link"));
}

TEST_F(FileUtilsLinkTest, LinksThatStayInsideStillRead) {
    // One relative file link and one absolute folder link, so what counts is where a link ends,
    // not that it is a link or how its target is spelled.
    link("inside.j", resources_.file("json/alias.j"));
    link(resources_.file("json"), resources_.file("tables"));
    EXPECT_EQ(FileUtils::readText("json/alias.j").text, "inside");
    EXPECT_EQ(FileUtils::readText("tables/inside.j").text, "inside");
}

TEST_F(FileUtilsLinkTest, AbsoluteReadsDoNotFollowALinkAtTheFileItself) {
    link(outside_.file("secret.txt"), writable_.file("settings.json"));
    EXPECT_FALSE(FileUtils::readAbsolute(writable_.file("settings.json")).has_value());
}

TEST_F(FileUtilsLinkTest, WritesDoNotLeaveTheWritableFolderThroughALink) {
    link(outside_.path(), writable_.file("saves"));
    eng::LogCapture log;
    EXPECT_FALSE(FileUtils::writeAtomically(writable_.file("saves/settings.json"), "planted"));
    // The parents new and deeper do not exist, so the link has to be noticed before any folder is
    // made; otherwise new would appear in the outside folder.
    EXPECT_FALSE(FileUtils::writeAtomically(writable_.file("saves/new/deeper/settings.json"), "planted"));
    EXPECT_EQ(FileUtils::writablePath("saves/settings.json"), "");
    EXPECT_TRUE(log.contains("a link leads out of the writable folder"));
    EXPECT_FALSE(outside_.exists("settings.json"));
    EXPECT_FALSE(outside_.exists("new"));
    EXPECT_EQ(outside_.read("secret.txt"), "outside the roots");
}

TEST_F(FileUtilsLinkTest, AWriteOverALinkReplacesTheLinkNotItsTarget) {
    link(outside_.file("secret.txt"), writable_.file("settings.json"));
    ASSERT_TRUE(FileUtils::writeAtomically(writable_.file("settings.json"), "mine"));
    EXPECT_EQ(outside_.read("secret.txt"), "outside the roots");
    // readAbsolute refuses a link at the file itself, so getting a value back also shows that
    // settings.json is now a regular file.
    EXPECT_EQ(FileUtils::readAbsolute(writable_.file("settings.json")).value_or("?"), "mine");
}

// Uses no fixture, so it sees the process's own default and depends on the fixture tests having
// restored it.
TEST(FileUtilsDefaults, WritableFolderIsNotSharedBetweenUsers) {
    std::string dir = FileUtils::writableDir();
    EXPECT_NE(dir, "/tmp/dravolune");
    EXPECT_NE(dir, "/tmp");
    EXPECT_FALSE(dir.empty());
}

}  // namespace
