// The builder's file output.
//
// Until the library core offers its one safe writer, this is a small local
// one of the same kind: an exclusive temporary file beside the target, written,
// synced and renamed over it; a target that exists and is not a regular file
// is refused rather than replaced.

#include "tools/resources/Output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrowby::resources {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why)
{
    throw std::runtime_error("cannot write " + path + ": " + why);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

void WriteOutputFile(const std::string& path, const TBYTES& bytes)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        Fail(path, "not a regular file");
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        Fail(path, std::strerror(errno));
    const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const int err = errno;
    if (close(fd) != 0 || !ok || rename(temp.c_str(), path.c_str()) != 0) {
        const int why = ok ? errno : err;
        unlink(temp.c_str());
        Fail(path, std::strerror(why));
    }
}

TBYTES ReadInputFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    TBYTES bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void MakeDirectories(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
        throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

} // namespace carrowby::resources
