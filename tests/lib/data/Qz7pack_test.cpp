// The qz7pack program, run as a real executable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/lib/data/DataTestUtil.h"

// The build passes the program's path; without the program there is nothing to run.
#ifdef QZ7PACK_PATH

namespace qz7 {
namespace {

namespace fs = std::filesystem;
using TBYTES = std::vector<uint8_t>;

// Runs the built qz7pack executable as a child process and judges it by what a user would see:
// exit status, the two output streams and the files it leaves. A test writes its input files,
// calls Run with an argument list, then compares the returned TRUN and the directory contents with
// expected values. Runs within one test share a directory, so a package made by one command is
// there for the next. Packages that the program itself would not create are assembled byte by
// byte, so that list and extract can be shown refusing them or escaping their names.
struct TRUN {
    // The exit status, or -1 when the process did not exit by itself, for instance because a
    // signal ended it.
    int Status;
    std::string Out;
    std::string Err;
};

// GoogleTest builds a new fixture object for each test, so neither directory member is carried
// over to the next one. Captured output has a directory of its own because the refusal test
// compares full listings of Dir: a stdout.txt there would look like something qz7pack left behind.
class Qz7pack : public ::testing::Test {
protected:
    // Runs qz7pack with the given arguments in the temporary directory.
    TRUN Run(const std::vector<std::string>& args)
    {
        const std::string outFile = Work.File("stdout.txt"), errFile = Work.File("stderr.txt");
        // The child redirects its streams, changes directory and becomes qz7pack, while the parent
        // waits and then reads the captures. Output goes to files rather than pipes, so a long
        // output cannot block the child while the parent sits in waitpid.
        const pid_t pid = fork();
        if (pid == 0) {
            // O_TRUNC empties the capture of an earlier Run in the same test; otherwise a shorter
            // output would keep the tail of the longer one before it.
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            // The working directory changes in the child only, so the test process keeps its own.
            // A relative program path would be looked up from Dir after this step. The codes 126
            // and 127 mark a failed chdir and a failed execv, and no test expects either of them.
            if (chdir(Dir.Path.c_str()) != 0)
                _exit(126);
            std::vector<char*> argv;
            std::string program = QZ7PACK_PATH;
            argv.push_back(program.data());
            // execv wants pointers to writable, NUL-terminated strings, ending with a null
            // pointer. The copies must stay alive and must not be resized once their data pointers
            // are in argv.
            std::vector<std::string> copies = args;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        // Waiting comes before reading the captures: until the child has ended, the files may be
        // incomplete.
        waitpid(pid, &status, 0);
        const TBYTES out = ReadBytes(outFile), err = ReadBytes(errFile);
        // WEXITSTATUS has a meaning only after a normal exit, hence the check. The value -1 cannot
        // equal an exit status, so a crash fails the tests that expect 0 or 1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end()),
                std::string(err.begin(), err.end())};
    }

    void Write(const std::string& name, const std::string& content)
    {
        WriteBytes(Dir.File(name), TBYTES(content.begin(), content.end()));
    }

    std::string Read(const std::string& name)
    {
        const TBYTES b = ReadBytes(Dir.File(name));
        return std::string(b.begin(), b.end());
    }

    // The names in the working directory, sorted.
    std::vector<std::string> Listing(const fs::path& dir)
    {
        // Directory iteration has no set order, so the names are sorted before they are compared.
        // Only direct children are listed, and a directory that does not exist makes the iterator
        // throw.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A refusal: status 1, one line on standard error, nothing on standard output.
    void ExpectRefused(const TRUN& run, const std::string& part)
    {
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        // With a start position of 0, rfind can match only at the very beginning, so this checks
        // the prefix of the message and not just its presence somewhere.
        EXPECT_EQ(run.Err.rfind("qz7pack: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(part), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }

    TTEMPDIR Dir;  // where qz7pack runs
    TTEMPDIR Work; // its captured output
};

TEST_F(Qz7pack, CreatesListsAndExtractsAPackage)
{
    Write("ace.gif", "GIF89a ace");
    Write("empty.txt", "");
    // The third input lies in a subdirectory to show that an entry is stored under its base name:
    // sub/king.gif is listed and extracted as king.gif.
    fs::create_directory(Dir.Path / "sub");
    Write("sub/king.gif", std::string(3000, 'k'));
    ASSERT_EQ(Run({"create", "cards.qz7", "ace.gif", "empty.txt", "sub/king.gif"}).Status, 0);

    const TRUN list = Run({"list", "cards.qz7"});
    EXPECT_EQ(list.Status, 0);
    // The columns are name, offset and size. The data starts after a 40-byte header and three
    // 24-byte records: 40 + 3 * 24 = 112. The first entry takes 10 bytes, so the next starts at
    // 122; being empty, it shares that offset with king.gif.
    EXPECT_EQ(list.Out, "ace.gif                112         10\n"
                        "empty.txt              122          0\n"
                        "king.gif               122       3000\n");

    // The directory out does not exist yet, so extract has to create it.
    ASSERT_EQ(Run({"extract", "cards.qz7", "out"}).Status, 0);
    EXPECT_EQ(Listing(Dir.Path / "out"), (std::vector<std::string>{"ace.gif", "empty.txt", "king.gif"}));
    EXPECT_EQ(Read("out/ace.gif"), "GIF89a ace");
    EXPECT_EQ(Read("out/empty.txt"), "");
    EXPECT_EQ(Read("out/king.gif"), std::string(3000, 'k'));
    WriteSeed("package", "qz7pack", ReadBytes(Dir.File("cards.qz7")));
}

TEST_F(Qz7pack, CompressesAndDecompressesFiles)
{
    const TBYTES text = TextBytes(20000, 21);
    WriteBytes(Dir.File("text.txt"), text);
    ASSERT_EQ(Run({"compress", "text.txt", "text.lz"}).Status, 0);
    // A size limit is checked rather than exact bytes: the 20000 bytes of text must shrink to less
    // than 10000. The decompression below then proves that nothing was lost.
    EXPECT_LT(ReadBytes(Dir.File("text.lz")).size(), text.size() / 2);
    ASSERT_EQ(Run({"decompress", "text.lz", "back.txt"}).Status, 0);
    EXPECT_EQ(ReadBytes(Dir.File("back.txt")), text);

    // Random bytes do not shrink. The command still succeeds, says so on standard output, and
    // writes the input unchanged, with no header in front.
    const TBYTES noise = RandomBytes(5000, 22);
    WriteBytes(Dir.File("noise"), noise);
    const TRUN run = Run({"compress", "noise", "noise.lz"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("does not compress"), std::string::npos);
    EXPECT_EQ(ReadBytes(Dir.File("noise.lz")), noise);
}

TEST_F(Qz7pack, RefusesBadInputWithOneLineAndLeavesNothingBehind)
{
    Write("plain.txt", "not compressed");
    Write("sixteen_chars.gi", "x");
    Write("bad.qz7", "qz7_package but far too short");
    // Begins with a compressed-file signature but cannot be unpacked, so it gets past a check of
    // the first bytes alone, unlike plain.txt.
    TBYTES damaged = {'Q', 'Z', '7', '_', 'L', 'Z', 'R', 'W', 0, 0, 0, 0, 9, 0, 0, 0, 0xFF, 'a'};
    WriteBytes(Dir.File("damaged.lz"), damaged);
    // Outputs that must not be replaced, and a package holding an entry of its own name.
    fs::create_directory(Dir.Path / "folder");
    // Opening a FIFO for reading normally blocks until a writer appears, so a program that opened
    // it before checking its type would hang here.
    ASSERT_EQ(mkfifo(Dir.File("fifo").c_str(), 0600), 0);
    Write("readonly.txt", "keep");
    fs::permissions(Dir.File("readonly.txt"), fs::perms(0444));
    // Two names for one file: comparing path strings cannot tell that writing hard.txt would
    // destroy the input plain.txt, so this case needs a comparison of the files themselves.
    fs::create_hard_link(Dir.File("plain.txt"), Dir.Path / "hard.txt");
    fs::create_directory(Dir.Path / "sub");
    Write("sub/plain.txt", "same base name");
    Write("sub/self.qz7", "would replace the package");
    // The entry is named self.qz7 after its base name. Extracting it without a target directory
    // would write ./self.qz7, which is the very package being read.
    ASSERT_EQ(Run({"create", "self.qz7", "sub/self.qz7"}).Status, 0);
    // Sparse: larger than a memory block can hold, taking no space.
    Write("big.qz7", "");
    // The length is 516353 bytes above the 2147483647 limit named in the expected message.
    ASSERT_EQ(truncate(Dir.File("big.qz7").c_str(), 2148000000), 0) << std::strerror(errno);
    struct Case {
        std::vector<std::string> args;
        std::string part;
    };
    const Case cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"create", "out.qz7"}, "at least one FILE"},
        {{"create", "out.qz7", "sixteen_chars.gi"}, "longer than 15 characters"},
        {{"create", "out.qz7", "missing.gif"}, "missing.gif: No such file or directory"},
        {{"create", "no/such/dir/out.qz7", "plain.txt"},
         "no/such/dir/out.qz7: cannot create a file in no/such/dir: No such file or directory"},
        {{"create", "out.qz7", "plain.txt", "sub/plain.txt"},
         "sub/plain.txt would repeat the entry name plain.txt of entry 1"},
        {{"create", "plain.txt", "plain.txt"}, "plain.txt: is the same file as the input plain.txt"},
        {{"create", "folder", "plain.txt"}, "folder: is a directory, not a regular file; it is not replaced"},
        {{"list", "missing.qz7"}, "missing.qz7: No such file or directory"},
        {{"list", "folder"}, "folder: is a directory, not a regular file"},
        {{"list", "fifo"}, "fifo: is a FIFO, not a regular file"},
        {{"list", "big.qz7"}, "big.qz7: is too large (2148000000 bytes; at most 2147483647)"},
        {{"extract", "self.qz7"}, "./self.qz7: is the same file as the input self.qz7"},
        {{"compress", "plain.txt", "plain.txt"}, "plain.txt: is the same file as the input plain.txt"},
        {{"compress", "plain.txt", "hard.txt"}, "hard.txt: is the same file as the input plain.txt"},
        {{"compress", "plain.txt", "fifo"}, "fifo: is a FIFO, not a regular file; it is not replaced"},
        {{"compress", "plain.txt", "readonly.txt"}, "readonly.txt: Permission denied"},
        {{"compress", "plain.txt", "/dev/null"},
         "/dev/null: is a character device, not a regular file; it is not replaced"},
        {{"list", "bad.qz7"}, "FilePack bad.qz7"},
        {{"list", "plain.txt"}, "Illegal FilePack header: not compress"},
        {{"extract", "bad.qz7", "out"}, "FilePack bad.qz7"},
        {{"decompress", "plain.txt", "out.txt"}, "plain.txt is not compressed data"},
        {{"decompress", "damaged.lz", "out.txt"}, "damaged.lz is not compressed data"},
        {{"compress", "plain.txt"}, "compress needs IN and OUT"},
    };
    // Taken once, after all inputs exist. Each refused command must leave the same set of names,
    // so a partial output, a temporary file or a newly made out directory shows up as a
    // difference.
    const std::vector<std::string> before = Listing(Dir.Path);
    const TBYTES package = ReadBytes(Dir.File("self.qz7"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        ExpectRefused(Run(c.args), c.part);
        EXPECT_EQ(Listing(Dir.Path), before);
    }
    // The listing compares names only, so the contents and types of the files that were named as
    // outputs are checked separately.
    EXPECT_EQ(Read("plain.txt"), "not compressed");
    EXPECT_EQ(Read("readonly.txt"), "keep");
    EXPECT_TRUE(fs::is_fifo(Dir.Path / "fifo"));
    EXPECT_TRUE(fs::is_directory(Dir.Path / "folder"));
    EXPECT_EQ(ReadBytes(Dir.File("self.qz7")), package);
}

TEST_F(Qz7pack, WritesToStandardOutputDirectly)
{
    const TBYTES text = TextBytes(5000, 23);
    WriteBytes(Dir.File("text.txt"), text);
    ASSERT_EQ(Run({"compress", "text.txt", "packed.lz"}).Status, 0);
    // Standard output of the child is the capture file, so the unpacked bytes come back in
    // run.Out. They must be the data alone, with no message mixed in.
    const TRUN run = Run({"decompress", "packed.lz", "/dev/stdout"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(TBYTES(run.Out.begin(), run.Out.end()), text);
}

// A package of one entry of the given name holding one byte.
TBYTES OneEntryPackage(const std::string& n)
{
    // Header of 40 bytes: the signature at the front and the entry count at byte 36. The remaining
    // bytes stay zero.
    TBYTES file(40, 0);
    const std::string magic = "qz7_package ";
    std::copy(magic.begin(), magic.end(), file.begin());
    file[36] = 1;
    TBYTES record(24, 0);
    // A record is 24 bytes: name length, up to 15 name bytes, offset at 16 and size at 20. The
    // name is not checked here, so a caller must keep it within 15 bytes or it runs into the
    // offset.
    record[0] = static_cast<uint8_t>(n.size());
    std::copy(n.begin(), n.end(), record.begin() + 1);
    // The data follows the header and the single record: 40 + 24 = 64. Setting the low byte is
    // enough, as the value fits in it and the others are zero.
    record[16] = 64;
    record[20] = 1;
    file.insert(file.end(), record.begin(), record.end());
    file.push_back('!');
    return file;
}

// Names that would leave the directory, and names holding a control
// character or a NUL, are refused by the entry's index, the name shown escaped.
TEST_F(Qz7pack, ExtractRefusesNamesThatLeaveTheDirectoryOrHoldControlCharacters)
{
    const struct {
        std::string name;
        std::string part;
    } cases[] = {
        {"../evil", "entry 1 has the name \"../evil\", which would leave the target directory"},
        {"..", "would leave the target directory"},
        {"a/b", "would leave the target directory"},
        {"a\\b", "entry 1 has the name \"a\\b\", which would leave the target directory"},
        {"", "would leave the target directory"},
        {"a\x1b[2Jb", "entry 1 has a name holding a control character (\"a\\x1B[2Jb\"); it is not extracted"},
        {"row\nforged", "entry 1 has a name holding a control character (\"row\\x0Aforged\")"},
        {std::string("nul\0cut", 7), "entry 1 has a name holding a control character (\"nul\\x00cut\")"},
        {"del\x7f", "(\"del\\x7F\")"},
    };
    // The index goes into the seed name, so each package is handed to WriteSeed under a name of
    // its own.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string& n = cases[k].name;
        SCOPED_TRACE(cases[k].part);
        const TBYTES file = OneEntryPackage(n);
        WriteBytes(Dir.File("evil.qz7"), file);
        // Made beforehand because Listing throws on a missing directory. On later passes it
        // already exists, which create_directory accepts without an error.
        fs::create_directory(Dir.Path / "out");
        ExpectRefused(Run({"extract", "evil.qz7", "out"}), cases[k].part);
        EXPECT_TRUE(Listing(Dir.Path / "out").empty());
        // From out, the name ../evil leads to this path, one level above the target directory,
        // where the listing of out would not show it.
        EXPECT_FALSE(fs::exists(Dir.Path / "evil"));
        WriteSeed("package", "evil-" + std::to_string(k), file);
    }
}

// A listed name is shown escaped: it cannot start a row of its own or send
// the terminal an escape sequence. The unknown command is echoed the same way.
TEST_F(Qz7pack, ListAndErrorsShowControlCharactersEscaped)
{
    WriteBytes(Dir.File("odd.qz7"), OneEntryPackage("a\nb\x1b[31mc"));
    const TRUN listed = Run({"list", "odd.qz7"});
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    // Padding counts the 15 characters shown, not the 9 bytes of the raw name, so the numbers stay
    // in their columns.
    EXPECT_EQ(listed.Out, "a\\x0Ab\\x1B[31mc         64          1\n");
    ExpectRefused(Run({"\x1b]0;title\x07"}), "unknown command \\x1B]0;title\\x07 (see qz7pack --help)");
}

// Two entries of one name would overwrite each other on extraction, and
// overlapping entries hand out the same bytes twice: both are refused before
// anything is listed or written.
TEST_F(Qz7pack, ListAndExtractRefuseRepeatedNamesAndOverlappingEntries)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> records; // name and offset; every entry is 2 bytes
        std::string part;
    };
    // The header and two records end at 40 + 2 * 24 = 88, and four data bytes fill 88 to 91.
    // Offsets 88 and 90 are therefore a valid layout, leaving only the repeated name to refuse; 88
    // and 89 share byte 89; 86 lies inside the second record.
    const Case cases[] = {
        {"repeated name", {{"a.gif", 88}, {"a.gif", 90}}, "entries 1 and 2 are both named a.gif"},
        {"overlap", {{"a.gif", 88}, {"b.gif", 89}}, "entries 1 (a.gif) and 2 (b.gif) overlap"},
        {"in the directory",
         {{"a.gif", 86}, {"b.gif", 89}},
         "entry 1 (a.gif) at offset 86 overlaps the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBYTES file(40, 0);
        const std::string magic = "qz7_package ";
        std::copy(magic.begin(), magic.end(), file.begin());
        file[36] = static_cast<uint8_t>(c.records.size());
        for (const auto& [name, offset] : c.records) {
            TBYTES record(24, 0);
            record[0] = static_cast<uint8_t>(name.size());
            std::copy(name.begin(), name.end(), record.begin() + 1);
            // Only the low byte is written, so the offsets in the table must stay below 256.
            record[16] = static_cast<uint8_t>(offset);
            record[20] = 2;
            file.insert(file.end(), record.begin(), record.end());
        }
        file.insert(file.end(), {'1', '2', '3', '4'});
        WriteBytes(Dir.File("odd.qz7"), file);
        fs::create_directory(Dir.Path / "out");
        ExpectRefused(Run({"list", "odd.qz7"}), c.part);
        // Both commands must give the same refusal, so extract may not rely on list having been
        // run first.
        ExpectRefused(Run({"extract", "odd.qz7", "out"}), c.part);
        EXPECT_TRUE(Listing(Dir.Path / "out").empty());
        // The loop variable is a reference into the array, so this difference is the index of the
        // case.
        WriteSeed("package", "layout-" + std::to_string(&c - cases), file);
    }
}

TEST_F(Qz7pack, HelpGoesToStandardOutput)
{
    const TRUN run = Run({"--help"});
    // Asking for help counts as success, unlike the empty command line, which is refused with
    // status 1.
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("usage: qz7pack"), std::string::npos);
    EXPECT_EQ(run.Err, "");
}

} // namespace
} // namespace qz7

#endif // QZ7PACK_PATH
