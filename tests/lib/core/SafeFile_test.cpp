/*
 * Checks file replacement, limited reading and the same-file test against real files in a
 * temporary folder. The fixture makes a fresh folder for each test and removes it afterwards;
 * tests fill it, call the library, then compare content, permission bits and the list of names. A
 * replacement is written and finished in a temporary beside its target, and only the commit
 * changes the target. Changes to the umask and standard output are undone within their tests, and
 * the file-size limit is confined to a child process.
 */
#include "lib/core/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz7 {
namespace {

namespace fs = std::filesystem;

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern then
        // holds the real name. If it fails, the assertion keeps the test body from running.
        std::string pattern = (fs::temp_directory_path() / "qz7safe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Deleting entries needs write and search permission on the folder, not on the files, so
        // only the folder's mode is widened. The error_code overloads keep cleanup trouble from
        // throwing.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Dir, ignored);
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    void Put(const std::string& name, const std::string& text) const
    {
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the library sees it.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Get(const std::string& name) const
    {
        // A missing file reads as empty text, just like an empty one; use Names where existence
        // matters.
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder, so that a test sees a temporary left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so sorting is what makes lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    unsigned ModeOf(const std::string& name) const
    {
        struct stat info {};
        // lstat describes a link itself, not its target. The mask drops the file type and keeps
        // the permission, set-ID and sticky bits.
        lstat(Path(name).c_str(), &info);
        return info.st_mode & 07777;
    }

    fs::path Dir;
};

// The message of the error an action raises, or "no error".
std::string ErrorOf(const std::function<void()>& action)
{
    // Only the library's file error becomes text; another kind of exception escapes and fails the
    // test.
    try {
        action();
    } catch (const EQZ7FILEERROR& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(SafeFile, WritesANewFileWithTheUsualPermissionsAndNothingElse)
{
    // The umask belongs to the whole process; fixing it makes the expected mode independent of the
    // environment: 0666 without 022 is 0644.
    const mode_t mask = umask(022);
    WriteFileSafely(Path("new.bin"), std::string("hello\0world", 11));
    umask(mask);
    EXPECT_EQ(Get("new.bin"), std::string("hello\0world", 11));
    EXPECT_EQ(ModeOf("new.bin"), 0644u);
    EXPECT_EQ(Names(), std::vector<std::string>{"new.bin"});

    WriteFileSafely(Path("empty"), "");
    EXPECT_EQ(Get("empty"), "");
}

TEST_F(SafeFile, ReplacesAFileWholeAndKeepsItsPermissions)
{
    Put("old.txt", "a much longer old content that must not survive in part");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement with
    // default permissions would show.
    fs::permissions(Path("old.txt"), fs::perms(0640));
    WriteFileSafely(Path("old.txt"), "new");
    EXPECT_EQ(Get("old.txt"), "new");
    EXPECT_EQ(ModeOf("old.txt"), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"old.txt"});
}

// Every target that must not be replaced is refused with one line naming it
// and the reason, is left exactly as it was, and no temporary stays behind.
TEST_F(SafeFile, RefusesTargetsThatAreNotWritableRegularFiles)
{
    fs::create_directory(Dir / "folder");
    // A FIFO without a reader blocks a plain open for writing, so the refusal must come without
    // such an open.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    Put("pointed", "pointed-to");
    fs::create_symlink(Path("pointed"), Dir / "link");
    // Writing through this link would create "nowhere", which is checked for below.
    fs::create_symlink(Path("nowhere"), Dir / "dangling");
    Put("readonly", "keep me");
    // Renaming over a file needs permission on its folder only, so a read-only target has to be
    // refused by a check of its own.
    fs::permissions(Path("readonly"), fs::perms(0444));
    struct Case {
        std::string target;
        std::string message;
    };
    const Case cases[] = {
        {Path("folder"), Path("folder") + ": is a directory, not a regular file; it is not replaced"},
        {Path("fifo"), Path("fifo") + ": is a FIFO, not a regular file; it is not replaced"},
        {Path("link"), Path("link") + ": is a symbolic link, not a regular file; it is not replaced"},
        {Path("dangling"), Path("dangling") + ": is a symbolic link, not a regular file; it is not replaced"},
        {Path("readonly"), Path("readonly") + ": Permission denied"},
        {"/dev/null", "/dev/null: is a character device, not a regular file; it is not replaced"},
        {"", ": No such file or directory"},
        {Path("no/such/folder/x"), Path("no/such/folder/x") + ": cannot create a file in " +
                                       Path("no/such/folder") + ": No such file or directory"},
    };
    // Taken after the setup, so any extra name after a refusal is a leftover.
    const std::vector<std::string> before = Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ErrorOf([&] { WriteFileSafely(c.target, "replacement"); }), c.message);
        EXPECT_EQ(Names(), before);
    }
    EXPECT_TRUE(fs::is_directory(Dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(Dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(Dir / "link"));
    EXPECT_EQ(Get("pointed"), "pointed-to");
    EXPECT_FALSE(fs::exists(Dir / "nowhere"));
    EXPECT_EQ(Get("readonly"), "keep me");
    EXPECT_EQ(ModeOf("readonly"), 0444u);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(SafeFile, RaisesALibraryFileErrorWithItsCause)
{
    Put("readonly", "x");
    fs::permissions(Path("readonly"), fs::perms(0400));
    try {
        // The constructor itself must raise, before any content is written.
        TSAFEFILE file(Path("readonly"));
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        // Caught as the library's own error, it is still the file error.
        const auto* file = dynamic_cast<const EQZ7FILEERROR*>(&e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->code(), std::errc::permission_denied);
        EXPECT_EQ(file->FileName, Path("readonly"));
        EXPECT_EQ(e.ErrorCode, errUnknown);
        EXPECT_GT(e.RaisedAt.Count, 0);
    }
}

TEST_F(SafeFile, NothingChangesUntilCommitAndAnUncommittedFileLeavesNoTrace)
{
    Put("a", "old a");
    Put("b", "old b");
    {
        TSAFEFILE a(Path("a")), b(Path("b"));
        a.Write("new a");
        // Successive writes append, and both a C string and a std::string are accepted.
        b.Write("new ");
        b.Write(std::string("b"));
        // Both files are finished but only a is committed, which shows that finishing alone leaves
        // the target untouched.
        a.Finish();
        b.Finish();
        EXPECT_EQ(Get("a"), "old a");
        EXPECT_EQ(Names().size(), 4u); // the two temporaries sit beside their targets
        a.Commit();
        EXPECT_EQ(Get("a"), "new a");
        // b goes out of scope uncommitted.
    }
    EXPECT_EQ(Get("b"), "old b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SafeFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    // A child process with a file-size limit: writing past it fails with
    // EFBIG, as a full disk would fail with ENOSPC.
    Put("target", "old content");
    const pid_t pid = fork();
    if (pid == 0) {
        // The signal's default action would kill the child; when it is ignored, the write returns
        // an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // With 10000 bytes to write, the limit of 4096 lets a first part through, so the failure
        // can strike a partly written temporary.
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileSafely(Path("target"), std::string(10000, 'x'));
        } catch (const EQZ7FILEERROR& e) {
            // _exit keeps the child from running the test program's own exit work. Status 0 means
            // the expected error, 2 another file error and 1 no error at all.
            _exit(e.code() == std::errc::file_too_large ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status has a meaning only if the child ended by exiting.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Get("target"), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"target"});
}

TEST_F(SafeFile, StandardOutputIsWrittenDirectlyAndNeverReplaced)
{
    const std::string captured = Path("captured");
    // Text still buffered would otherwise be flushed into the captured file later.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int out = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    close(out);
    std::string error;
    try {
        WriteFileSafely("/dev/stdout", "to the output");
    } catch (const EQZ7FILEERROR& e) {
        error = e.what();
    }
    // Standard output is restored before the first check, so failure reports reach the real output
    // and not the captured file.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Get("captured"), "to the output");
    EXPECT_TRUE(fs::is_symlink("/dev/stdout") || fs::is_character_file("/dev/stdout"));
    EXPECT_EQ(Names(), std::vector<std::string>{"captured"});
}

TEST_F(SafeFile, OutputNamingTheInputIsRefusedWhateverThePath)
{
    Put("input", "precious");
    Put("other", "other");
    // A hard link shares no path text with the input, so comparing names, even resolved ones,
    // would miss it; the files' identity has to be compared.
    fs::create_hard_link(Path("input"), Dir / "hardlink");
    fs::create_symlink(Path("input"), Dir / "symlink");
    struct Case {
        std::string output;
        bool refused;
    };
    const Case cases[] = {
        {Path("input"), true},    {(Dir / "." / "input").string(), true},
        {Path("hardlink"), true}, {Path("symlink"), true},
        {Path("other"), false},   {Path("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string message = ErrorOf([&] { RequireDistinctFiles(Path("input"), c.output); });
        if (c.refused)
            EXPECT_EQ(message, c.output + ": is the same file as the input " + Path("input") +
                                   "; it is not overwritten");
        else
            EXPECT_EQ(message, "no error");
    }
    EXPECT_EQ(Get("input"), "precious");
}

TEST_F(SafeFile, InputsAreRegularFilesWithinTheirLimit)
{
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0); // no writer: opening must not wait
    Put("ten", "0123456789");
    struct Case {
        std::string file;
        int64_t limit;
        std::string result; // the content, or the error's message
    };
    // The limit is inclusive: ten bytes pass at 10 and fail at 9. A device such as /dev/zero never
    // ends, so its type must be checked, not just its size.
    const Case cases[] = {
        {Path("ten"), 10, "0123456789"},
        {Path("ten"), 9, Path("ten") + ": is too large (10 bytes; at most 9)"},
        {Path("missing"), 10, Path("missing") + ": No such file or directory"},
        {Path("folder"), 10, Path("folder") + ": is a directory, not a regular file"},
        {Path("fifo"), 10, Path("fifo") + ": is a FIFO, not a regular file"},
        {"/dev/zero", 10, "/dev/zero: is a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string got;
        try {
            got = ReadSmallFile(c.file, c.limit);
        } catch (const EQZ7FILEERROR& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.result);
        const std::string checked = ErrorOf([&] { CheckInputFile(c.file, c.limit); });
        // CheckInputFile must reach the same verdict as the read. The one successful row is
        // recognised by its content, so a new successful row with other content needs this
        // condition extended.
        EXPECT_EQ(checked, c.result == "0123456789" ? "no error" : c.result);
    }
}

} // namespace
} // namespace qz7
