// `qz7img convert` of a 2048 x 1536 JPEG to BMP beside `djpeg -bmp`, each as
// a whole process: start-up, reading, decoding, writing the 9 MB file. The
// ratio table (RatioReporter.h) gives us / anchor from the medians of the
// repetitions. Two anchors: `djpeg -bmp` as its users run it (fancy
// upsampling on, a smoother picture for more work) and `djpeg -bmp
// -nosmooth`, which takes chroma from the nearest sample as we do. Our output
// goes through the safe writer, which syncs the file to the disk before it
// replaces the target; djpeg only writes it.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "ReaderPictures.h"

extern char** environ;

namespace {

// A folder of the benchmark's own with the picture in it, removed at the end.
struct TFOLDER {
    std::filesystem::path Path;
    TFOLDER()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qz7convertXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        Path = pattern;
        const qz7bench::Bytes jpeg = qz7bench::EncodeJpeg(2048, 1536, false);
        std::ofstream(Path / "photo.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    ~TFOLDER()
    {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
};

TFOLDER& Folder()
{
    static TFOLDER folder;
    return folder;
}

// Runs the program with its arguments (no shell) and waits for it; false
// unless it exits with status 0.
bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Convert(benchmark::State& state, std::vector<std::string> args)
{
    if (args[0].empty()) {
        state.SkipWithError("djpeg is not installed (Debian libjpeg-turbo-progs)");
        return;
    }
    for (auto _ : state)
        if (!Run(args)) {
            state.SkipWithError(("failed: " + args[0]).c_str());
            return;
        }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string in = (Folder().Path / "photo.jpg").string();
    const std::string out = (Folder().Path / "out").string();
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"Convert2048/us", {QZ7IMG_PROGRAM, "convert", in, out + "-us.bmp"}},
        {"Convert2048/djpeg-bmp", {DJPEG_PROGRAM, "-bmp", "-outfile", out + "-djpeg.bmp", in}},
        {"Convert2048/djpeg-bmp-nosmooth",
         {DJPEG_PROGRAM, "-bmp", "-nosmooth", "-outfile", out + "-nosmooth.bmp", in}},
    };
    for (const auto& [name, args] : runs)
        benchmark::RegisterBenchmark(name.c_str(), Convert, args)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    return qz7bench::RunWithRatios(argc, argv);
}
