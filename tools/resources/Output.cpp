// The builder's file output, through the library's one safe writer.

#include "tools/resources/Output.h"

#include <filesystem>
#include <stdexcept>

#include "lib/core/SafeFile.h"

namespace carrowby::resources {
namespace {

// The largest input the builder copies (a font); far above any it needs.
constexpr int64_t MaxInputSize = 64 << 20;

} // namespace

void WriteOutputFile(const std::string& path, const TBYTES& bytes)
{
    qz7::WriteFileSafely(path, bytes.data(), bytes.size());
}

TBYTES ReadInputFile(const std::string& path)
{
    const std::string text = qz7::ReadSmallFile(path, MaxInputSize);
    return TBYTES(text.begin(), text.end());
}

void MakeDirectories(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

} // namespace carrowby::resources
