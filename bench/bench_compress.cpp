// The compressor beside zlib on the same data: our Compress against deflate at
// level 6, our Decompress against inflate. Three data sets: a 640 x 480 x 3
// picture, 1 MB of text and 1 MB of random bytes. Each benchmark reports its
// throughput on the uncompressed size and, as the counter "ratio", the
// compressed size over the uncompressed size.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/data/Compressor.h"

namespace {

using namespace qz7;
using TBYTES = std::vector<uint8_t>;

// A card table: a felt gradient with a little grain, cards with borders,
// pips and lettering in flat colours.
TBYTES Picture()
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

TBYTES Text()
{
    static const char* const words[] = {
        "the",   "kitty",   "trick",   "bid",       "spades", "clubs", "diamonds", "hearts", "joker",
        "seven", "misere",  "partner", "opponents", "left",   "bower", "no",       "trumps", "wins",
        "hand",  "score",   "of",      "and",       "to",     "a",     "in",       "player", "game",
        "five",  "hundred", "points",  "side",      "takes",  "lead",  "follows",  "suit"};
    std::mt19937 random(2);
    TBYTES t;
    while (t.size() < 1000000) {
        const std::string w = words[random() % (sizeof words / sizeof words[0])];
        t.insert(t.end(), w.begin(), w.end());
        t.push_back(random() % 12 == 0 ? '\n' : random() % 9 == 0 ? ',' : ' ');
    }
    t.resize(1000000);
    return t;
}

TBYTES Random()
{
    std::mt19937 random(3);
    TBYTES r(1000000);
    for (uint8_t& b : r)
        b = uint8_t(random());
    return r;
}

const TBYTES& DataSet(int which)
{
    static const TBYTES sets[] = {Picture(), Text(), Random()};
    return sets[which];
}

const char* const SetNames[] = {"picture", "text", "random"};

void Load(TMEMORY& m, const TBYTES& bytes)
{
    m.SetSize(int32_t(bytes.size()));
    std::memcpy(m.Address, bytes.data(), bytes.size());
}

void BM_Qz7Compress(benchmark::State& state)
{
    const TBYTES& data = DataSet(int(state.range(0)));
    TMEMORY source, packed;
    Load(source, data);
    TCOMPRESSOR compressor;
    for (auto _ : state) {
        compressor.Compress(source, packed);
        benchmark::DoNotOptimize(packed.Address);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packed.Size) / double(data.size());
    state.SetLabel(SetNames[state.range(0)]);
}

void BM_Qz7Decompress(benchmark::State& state)
{
    const TBYTES& data = DataSet(int(state.range(0)));
    TMEMORY source, packed, plain;
    Load(source, data);
    TCOMPRESSOR compressor;
    compressor.Compress(source, packed);
    for (auto _ : state) {
        compressor.Decompress(packed, plain);
        benchmark::DoNotOptimize(plain.Address);
    }
    if (plain.Size != source.Size || std::memcmp(plain.Address, source.Address, size_t(plain.Size)) != 0)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packed.Size) / double(data.size());
    state.SetLabel(SetNames[state.range(0)]);
}

void BM_ZlibCompress(benchmark::State& state)
{
    const TBYTES& data = DataSet(int(state.range(0)));
    TBYTES packed(compressBound(uLong(data.size())));
    uLongf packedSize = 0;
    for (auto _ : state) {
        packedSize = uLongf(packed.size());
        compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), 6);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packedSize) / double(data.size());
    state.SetLabel(SetNames[state.range(0)]);
}

void BM_ZlibInflate(benchmark::State& state)
{
    const TBYTES& data = DataSet(int(state.range(0)));
    TBYTES packed(compressBound(uLong(data.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), 6);
    TBYTES plain(data.size());
    for (auto _ : state) {
        uLongf plainSize = uLongf(plain.size());
        uncompress(plain.data(), &plainSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(plain.data());
    }
    if (plain != data)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packedSize) / double(data.size());
    state.SetLabel(SetNames[state.range(0)]);
}

BENCHMARK(BM_Qz7Compress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qz7Decompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
