// qz7pack: the command-line face of the data containers, for people who make
// data packages and compressed files.
//
// Every output goes through the library's safe writer: a temporary file beside
// the target, synced and renamed into place once complete, so a failure never
// leaves a half-written file behind; a target that is not a regular file is
// refused, and so is an output that is one of the inputs. Errors are one line
// on standard error, naming the file and the cause, and exit status 1.

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/core/SafeFile.h"
#include "lib/data/Compressor.h"
#include "lib/data/FilePackage.h"
#include "lib/data/Memory.h"

namespace {

namespace fs = std::filesystem;
using namespace qz7;

constexpr const char* Usage = R"(usage: qz7pack COMMAND ...
  create OUT.qz7 FILE...   bundle the files into a package; entries are named
                           by the files' base names (at most 15 characters)
  list PKG                 show each entry's name, offset and size
  extract PKG [DIR]        write every entry into DIR (default: .)
  compress IN OUT          write IN compressed (a plain copy if it does not shrink)
  decompress IN OUT        write the decompressed content of IN
  --help                   show this text
)";

// A failure of the command: its text becomes the one line of the error report.
struct TUSAGEERROR : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw TUSAGEERROR(message);
}

// An input the library can read: a regular file no larger than a memory block.
void RequireFile(const std::string& name)
{
    CheckInputFile(name, INT32_MAX);
}

// A name that stays inside the directory it is extracted to: one plain path
// component.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\')
            return false;
    return true;
}

// Why an entry cannot become a file of the target directory; empty when it can.
// A control character (a NUL among them) would make a file whose name drives
// the terminal of whoever lists the folder, or cut the name short.
std::string EntryNameFault(const std::string& name, int32_t index)
{
    if (HasControlCharacter(name))
        return "entry " + std::to_string(index) + " has a name holding a control character (\"" +
               EscapeControlBytes(name) + "\"); it is not extracted";
    if (!IsSafeEntryName(name))
        return "entry " + std::to_string(index) + " has the name \"" + EscapeControlBytes(name) +
               "\", which would leave the target directory";
    return {};
}

void Create(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        Fail("create needs OUT.qz7 and at least one FILE");
    if (args.size() - 1 > size_t(PackageMaxEntries))
        Fail("a package holds at most " + std::to_string(PackageMaxEntries) + " entries, " +
             std::to_string(args.size() - 1) + " files given");
    TFILEPACKAGE package;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string name = fs::path(args[i]).filename().string();
        if (name.empty())
            Fail("no file name in " + args[i]);
        if (name.size() > size_t(PackageNameLength))
            Fail("entry name " + name + " is longer than " + std::to_string(PackageNameLength) +
                 " characters");
        // A package with a repeated name cannot be loaded again.
        if (const int32_t earlier = package.IndexOf(name))
            Fail(args[i] + " would repeat the entry name " + name + " of entry " + std::to_string(earlier));
        RequireDistinctFiles(args[i], args[0]);
        RequireFile(args[i]);
        package.AddFile(name, args[i]);
    }
    package.SaveToFile(args[0]);
}

TFILEPACKAGE& Load(TFILEPACKAGE& package, const std::string& fileName)
{
    RequireFile(fileName);
    package.LoadFromFile(fileName);
    return package;
}

void List(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        Fail("list needs exactly one PKG");
    TFILEPACKAGE package;
    Load(package, args[0]);
    for (int32_t i = 1; i <= package.Count(); ++i) {
        const TPACKAGEENTRY& e = package.Entry(i);
        // A name is the package's bytes: escaped, it can neither forge a row
        // nor drive the terminal.
        std::printf("%-15s %10u %10u\n", EscapeControlBytes(e.NameText()).c_str(), e.Offset, e.Size);
    }
}

void Extract(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        Fail("extract needs PKG and at most one DIR");
    TFILEPACKAGE package;
    Load(package, args[0]);
    for (int32_t i = 1; i <= package.Count(); ++i)
        if (const std::string fault = EntryNameFault(package.Entry(i).NameText(), i); !fault.empty())
            Fail(fault);
    const fs::path dir = args.size() == 2 ? fs::path(args[1]) : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec))
        Fail("cannot use " + dir.string() + " as a directory");
    // The package itself may sit in the folder under an entry's name.
    for (int32_t i = 1; i <= package.Count(); ++i)
        RequireDistinctFiles(args[0], (dir / package.Entry(i).NameText()).string());
    for (int32_t i = 1; i <= package.Count(); ++i)
        package.Blocks(i)->SaveToFile((dir / package.Entry(i).NameText()).string());
}

void LoadRaw(TMEMORY& block, const std::string& fileName)
{
    RequireFile(fileName);
    block.AutoDecompress = 0;
    if (!block.LoadFromFile(fileName))
        Fail(fileName + ": could not be read whole into memory");
}

void Compress(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        Fail("compress needs IN and OUT");
    RequireDistinctFiles(args[0], args[1]);
    TMEMORY source, packed;
    LoadRaw(source, args[0]);
    TCOMPRESSOR compressor;
    const bool shrunk = compressor.Compress(source, packed);
    packed.SaveToFile(args[1]);
    // The note goes to standard error when the data itself went to standard output.
    if (!shrunk)
        std::fprintf(args[1] == "/dev/stdout" ? stderr : stdout,
                     "%s does not compress; stored as a plain copy\n", args[0].c_str());
}

void Decompress(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        Fail("decompress needs IN and OUT");
    RequireDistinctFiles(args[0], args[1]);
    TMEMORY source, plain;
    LoadRaw(source, args[0]);
    TCOMPRESSOR compressor;
    if (!compressor.Decompress(source, plain))
        Fail(args[0] + " is not compressed data, or its stream is damaged");
    plain.SaveToFile(args[1]);
}

int Run(const std::vector<std::string>& argv)
{
    if (argv.empty())
        Fail("no command given (see qz7pack --help)");
    const std::string& command = argv[0];
    const std::vector<std::string> args(argv.begin() + 1, argv.end());
    if (command == "--help" || command == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == "create")
        Create(args);
    else if (command == "list")
        List(args);
    else if (command == "extract")
        Extract(args);
    else if (command == "compress")
        Compress(args);
    else if (command == "decompress")
        Decompress(args);
    else
        Fail("unknown command " + EscapeControlBytes(command) + " (see qz7pack --help)");
    return 0;
}

// The error report stays one line whatever the names in it hold.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qz7pack: %s\n", OneLine(e.what()).c_str());
        return 1;
    }
}
