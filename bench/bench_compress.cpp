// The compressor beside zlib on the same data: our Compress against deflate at
// levels 1 (its fastest) and 6 (its default), our Decompress against inflate
// of each level's stream. The data is real: the project's own source text, a
// binary (the first megabyte of the cmake program that built this), a drawn picture as a 24-bit BMP
// (ImageMagick's built-in logo, converted when the benchmark starts), random bytes, and the synthetic card
// table the earlier runs used. Every benchmark reports the compressed size ("bytes") and the compressed size
// over the uncompressed size
// ("ratio"); after the run a table gives both sizes of every data set and the
// time of ours over the time of each zlib level (below 1.0 is faster), from
// the medians when the run has repetitions. Each compression is checked
// against the plain encoder's bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/data/Compressor.h"

namespace {

using namespace qz7;
using TBYTES = std::vector<uint8_t>;

constexpr size_t SetSize = 1000000;

// A card table: a felt gradient with a little grain, cards with borders,
// pips and lettering in flat colours.
TBYTES CardTable()
{
    const int w = 640, h = 480;
    std::mt19937 random(1);
    TBYTES p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p[(size_t(y) * w + x) * 3];
            const int grain = int(random() % 3);
            px[0] = uint8_t(20 + y / 24 + grain);
            px[1] = uint8_t(90 + y / 8 + grain);
            px[2] = uint8_t(30 + x / 32);
        }
    for (int card = 0; card < 13; ++card) {
        const int x0 = 20 + card * 45, y0 = 300 + (card % 3) * 20;
        for (int y = y0; y < y0 + 96 && y < h; ++y)
            for (int x = x0; x < x0 + 71 && x < w; ++x) {
                uint8_t* px = &p[(size_t(y) * w + x) * 3];
                const bool border = x == x0 || y == y0 || x == x0 + 70 || y == y0 + 95;
                const bool ink = ((x - x0) / 6 + (y - y0) / 9 + card) % 7 == 0 && (y - y0) % 9 < 6;
                const uint8_t v = border ? 0 : ink ? (card % 2 ? 200 : 10) : 255;
                px[0] = v;
                px[1] = ink && card % 2 ? 0 : v;
                px[2] = ink && card % 2 ? 0 : v;
            }
    }
    return p;
}

TBYTES FileBytes(const std::filesystem::path& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    TBYTES bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(limit));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The library's and the game's sources, in name order, up to a megabyte.
TBYTES SourceText()
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"lib", "game", "tools", "app"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(QZ7_SOURCE_DIR) / folder,
                 std::filesystem::directory_options::skip_permission_denied))
            if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    TBYTES text;
    for (const auto& f : files) {
        const TBYTES part = FileBytes(f, SetSize - text.size());
        text.insert(text.end(), part.begin(), part.end());
    }
    return text;
}

// A fixed command of our own: no outside input reaches the shell.
TBYTES DrawnPicture()
{
    TBYTES bmp;
    if (std::FILE* pipe = popen("convert logo: -type TrueColor bmp3:- 2>/dev/null", "r")) {
        uint8_t chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            bmp.insert(bmp.end(), chunk, chunk + got);
        pclose(pipe);
    }
    return bmp;
}

TBYTES RandomBytes()
{
    std::mt19937 random(3);
    TBYTES r(SetSize);
    for (uint8_t& b : r)
        b = uint8_t(random());
    return r;
}

struct TDATASET {
    const char* Name;
    TBYTES Bytes;
};

const std::vector<TDATASET>& DataSets()
{
    static const std::vector<TDATASET> sets = {
        {"source", SourceText()},    {"binary", FileBytes(QZ7_BINARY_SAMPLE, SetSize)},
        {"picture", DrawnPicture()}, {"random", RandomBytes()},
        {"cardtable", CardTable()},
    };
    return sets;
}

void Load(TMEMORY& m, const TBYTES& bytes)
{
    m.SetSize(int32_t(bytes.size()));
    std::memcpy(m.Address, bytes.data(), bytes.size());
}

void Report(benchmark::State& state, const TBYTES& data, size_t packedSize)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["bytes"] = double(packedSize);
    state.counters["ratio"] = double(packedSize) / double(data.size());
}

void Qz7Compress(benchmark::State& state, const TBYTES* data)
{
    TMEMORY source, packed;
    Load(source, *data);
    TCOMPRESSOR compressor;
    for (auto _ : state) {
        compressor.Compress(source, packed);
        benchmark::DoNotOptimize(packed.Address);
    }
    // A faster search that wrote other bytes would be a broken one, not a win.
    TMEMORY plain;
    CompressReference(source, plain);
    if (plain.Size != packed.Size || std::memcmp(plain.Address, packed.Address, size_t(plain.Size)) != 0)
        state.SkipWithError("not the bytes of the plain search");
    Report(state, *data, size_t(packed.Size));
}

void Qz7Decompress(benchmark::State& state, const TBYTES* data)
{
    TMEMORY source, packed, plain;
    Load(source, *data);
    TCOMPRESSOR compressor;
    compressor.Compress(source, packed);
    for (auto _ : state) {
        compressor.Decompress(packed, plain);
        benchmark::DoNotOptimize(plain.Address);
    }
    if (plain.Size != source.Size || std::memcmp(plain.Address, source.Address, size_t(plain.Size)) != 0)
        state.SkipWithError("round trip failed");
    Report(state, *data, size_t(packed.Size));
}

TBYTES Deflate(const TBYTES& data, int level)
{
    TBYTES packed(compressBound(uLong(data.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), level);
    packed.resize(packedSize);
    return packed;
}

void ZlibCompress(benchmark::State& state, const TBYTES* data, int level)
{
    TBYTES packed(compressBound(uLong(data->size())));
    uLongf packedSize = 0;
    for (auto _ : state) {
        packedSize = uLongf(packed.size());
        compress2(packed.data(), &packedSize, data->data(), uLong(data->size()), level);
        benchmark::DoNotOptimize(packed.data());
    }
    Report(state, *data, packedSize);
}

void ZlibInflate(benchmark::State& state, const TBYTES* data, int level)
{
    const TBYTES packed = Deflate(*data, level);
    TBYTES plain(data->size());
    for (auto _ : state) {
        uLongf plainSize = uLongf(plain.size());
        uncompress(plain.data(), &plainSize, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(plain.data());
    }
    if (plain != *data)
        state.SkipWithError("round trip failed");
    Report(state, *data, packed.size());
}

// Prints the usual table, then per data set the three compressed sizes and
// the time of ours over each zlib level's, for compressing and decompressing.
class TRATIOREPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type == Run::RT_Aggregate || Medians.count(name) > 0))
                continue;
            if (median)
                Medians.insert(name);
            Times[name] = run.GetAdjustedRealTime();
            const auto bytes = run.counters.find("bytes");
            if (bytes != run.counters.end())
                Sizes[name] = bytes->second;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %9s %9s %9s %9s   %-25s   %-25s\n", "", "", "", "", "", "compress time, us/zlib",
                    "decompress time, us/zlib");
        std::printf("%-10s %9s %9s %9s %9s   %12s %12s   %12s %12s\n", "data", "size", "qz7", "zlib -1",
                    "zlib -6", "level 1", "level 6", "level 1", "level 6");
        for (const TDATASET& set : DataSets()) {
            const std::string c = std::string("Compress/") + set.Name,
                              d = std::string("Decompress/") + set.Name;
            std::printf("%-10s %9zu %9.0f %9.0f %9.0f   %12.2f %12.2f   %12.2f %12.2f\n", set.Name,
                        set.Bytes.size(), Sizes[c + "/qz7"], Sizes[c + "/zlib1"], Sizes[c + "/zlib6"],
                        Ratio(c, "zlib1"), Ratio(c, "zlib6"), Ratio(d, "zlib1"), Ratio(d, "zlib6"));
        }
    }

private:
    double Ratio(const std::string& stem, const char* anchor)
    {
        const double them = Times[stem + "/" + anchor];
        return them > 0 ? Times[stem + "/qz7"] / them : 0;
    }

    std::map<std::string, double> Times;
    std::map<std::string, double> Sizes;
    std::set<std::string> Medians;
};

void Register()
{
    for (const TDATASET& set : DataSets()) {
        if (set.Bytes.empty()) {
            std::fprintf(stderr, "bench_compress: no %s data (is ImageMagick's convert installed?)\n",
                         set.Name);
            continue;
        }
        const std::string c = std::string("Compress/") + set.Name, d = std::string("Decompress/") + set.Name;
        const TBYTES* bytes = &set.Bytes;
        benchmark::RegisterBenchmark((c + "/qz7").c_str(), Qz7Compress, bytes)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((c + "/zlib1").c_str(), ZlibCompress, bytes, 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((c + "/zlib6").c_str(), ZlibCompress, bytes, 6)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((d + "/qz7").c_str(), Qz7Decompress, bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((d + "/zlib1").c_str(), ZlibInflate, bytes, 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((d + "/zlib6").c_str(), ZlibInflate, bytes, 6)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    TRATIOREPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
