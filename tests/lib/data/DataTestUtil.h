#pragma once
// Helpers shared by the data-container tests: a temporary directory, whole
// files as byte vectors, seeded test data and the fuzz seed corpus.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/data/Memory.h"

namespace qz7 {

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TTEMPDIR {
public:
    TTEMPDIR()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qz7data-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            Path = pattern;
    }
    ~TTEMPDIR()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TTEMPDIR(const TTEMPDIR&) = delete;
    TTEMPDIR& operator=(const TTEMPDIR&) = delete;

    std::string File(const std::string& name) const { return (Path / name).string(); }

    std::filesystem::path Path;
};

inline void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> BytesOf(const TMEMORY& m)
{
    return m.Size > 0 ? std::vector<uint8_t>(m.Address, m.Address + m.Size) : std::vector<uint8_t>();
}

inline void SetBytes(TMEMORY& m, const std::vector<uint8_t>& bytes)
{
    m.SetSize(static_cast<int32_t>(bytes.size()));
    m.WriteAt(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(random());
    return v;
}

// Text-like data: words from a small vocabulary, spaces and line breaks.
inline std::vector<uint8_t> TextBytes(size_t n, uint32_t seed)
{
    static const char* const words[] = {"the",    "kitty", "trick",  "bid",    "spades",  "clubs", "diamonds",
                                        "hearts", "joker", "seven",  "misere", "partner", "left",  "right",
                                        "bower",  "no",    "trumps", "wins",   "hand",    "score", "of"};
    std::mt19937 random(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const std::string w = words[random() % (sizeof words / sizeof words[0])];
        v.insert(v.end(), w.begin(), w.end());
        v.push_back(random() % 9 == 0 ? '\n' : ' ');
    }
    v.resize(n);
    return v;
}

// Writes one seed input into $QZ7_CORPUS_DIR/<target>/<name>; nothing when the
// variable is unset.
inline void WriteSeed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* root = std::getenv("QZ7_CORPUS_DIR");
    if (root == nullptr || *root == 0)
        return;
    const std::filesystem::path dir = std::filesystem::path(root) / target;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    WriteBytes((dir / name).string(), bytes);
}

} // namespace qz7
