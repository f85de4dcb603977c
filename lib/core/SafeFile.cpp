#include "lib/core/SafeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz7 {
namespace {

constexpr const char* StandardOutputName = "/dev/stdout";
constexpr int TemporaryAttempts = 100;
// Longest part of the target's name kept in the temporary's name, so that a
// target near the system's name limit still gets a temporary beside it.
constexpr size_t TemporaryStemLength = 200;

std::error_code Cause(int error)
{
    return std::error_code(error, std::generic_category());
}

// What a file that is not a regular one is, for the refusal.
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a plain file";
}

[[noreturn]] void RaiseNotRegular(const std::string& fileName, mode_t mode, const char* tail)
{
    const std::error_code code = Cause(S_ISDIR(mode) ? EISDIR : EINVAL);
    throw EQZ7FILEERROR(fileName, "is " + KindOf(mode) + ", not a regular file" + tail, code);
}

std::string FolderOf(const std::string& fileName)
{
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// Six letters and digits from the system's random source; the counter keeps
// them changing should that source fail.
std::string RandomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned counter = 0;
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes))
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(getpid() + counter++ * 131u + (&b - bytes) * 17u);
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += letters[b % (sizeof letters - 1)];
    return suffix;
}

// Opens an input without waiting on it (a FIFO with no writer would block)
// and checks what it is; the open descriptor, which the caller closes.
int OpenInput(const std::string& fileName, int64_t maxSize, struct stat& info)
{
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw EQZ7FILEERROR(fileName, Cause(errno));
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        throw EQZ7FILEERROR(fileName, Cause(error));
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        RaiseNotRegular(fileName, info.st_mode, "");
    }
    if (info.st_size > maxSize) {
        close(fd);
        throw EQZ7FILEERROR(fileName,
                            "is too large (" + std::to_string(info.st_size) + " bytes; at most " +
                                std::to_string(maxSize) + ")",
                            Cause(EFBIG));
    }
    return fd;
}

} // namespace

EQZ7FILEERROR::EQZ7FILEERROR(const std::string& fileName, std::error_code cause)
    : EQZ7FILEERROR(fileName, cause.message(), cause)
{
}

EQZ7FILEERROR::EQZ7FILEERROR(const std::string& fileName, const std::string& reason, std::error_code cause)
    : EQZ7EXCEPTION(fileName + ": " + reason, errUnknown), FileName(fileName), Cause(cause)
{
}

TSAFEFILE::TSAFEFILE(const std::string& fileName) : Target(fileName)
{
    if (Target == StandardOutputName) {
        Handle = STDOUT_FILENO;
        return;
    }
    CheckTarget();
    CreateTemporary();
}

TSAFEFILE::~TSAFEFILE()
{
    if (Handle >= 0 && !Temporary.empty())
        close(Handle);
    if (!Temporary.empty() && !Committed)
        unlink(Temporary.c_str());
}

void TSAFEFILE::Raise(const std::string& about, int error) const
{
    throw EQZ7FILEERROR(Target, about + ": " + std::strerror(error), Cause(error));
}

// The target must be missing or a regular file that may be written: anything
// else is refused before a byte is written.
void TSAFEFILE::CheckTarget()
{
    // An empty name names no file; without this it would become the folder "."
    // for the temporary and fail only at the rename.
    if (Target.empty())
        throw EQZ7FILEERROR(Target, Cause(ENOENT));
    struct stat info {};
    if (lstat(Target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            throw EQZ7FILEERROR(Target, Cause(errno));
        return;
    }
    if (!S_ISREG(info.st_mode))
        RaiseNotRegular(Target, info.st_mode, "; it is not replaced");
    // A file without any write permission is read-only even for a user whom
    // the system would let write it anyway (the superuser).
    if ((info.st_mode & 0222) == 0)
        throw EQZ7FILEERROR(Target, Cause(EACCES));
    if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
        throw EQZ7FILEERROR(Target, Cause(errno));
    KeepMode = info.st_mode & 0777;
}

void TSAFEFILE::CreateTemporary()
{
    std::string stem = std::filesystem::path(Target).filename().string();
    if (stem.size() > TemporaryStemLength)
        stem.resize(TemporaryStemLength);
    const std::string folder = FolderOf(Target);
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const std::string name = folder + "/." + stem + "." + RandomSuffix() + ".tmp";
        // O_EXCL creates a new file or fails; it never opens an existing one
        // and never follows a symbolic link placed at the name.
        Handle = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (Handle >= 0) {
            Temporary = name;
            break;
        }
        if (errno != EEXIST)
            Raise("cannot create a file in " + folder, errno);
    }
    if (Handle < 0)
        Raise("cannot create a file in " + folder, EEXIST);
    // The replacement keeps the permissions of the file it replaces. The
    // destructor does not run for a constructor that fails, so the temporary
    // is removed here.
    if (KeepMode != 0 && fchmod(Handle, KeepMode) != 0) {
        const int error = errno;
        close(Handle);
        unlink(Temporary.c_str());
        Raise("cannot set the permissions", error);
    }
}

void TSAFEFILE::Write(const void* data, size_t size)
{
    if (Finished)
        Raise("cannot write", EBADF);
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(Handle, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Raise("cannot write", written < 0 ? errno : EIO);
        bytes += written;
        size -= size_t(written);
    }
}

void TSAFEFILE::Finish()
{
    if (Finished)
        return;
    Finished = true;
    if (Temporary.empty())
        return; // the standard output stays open for the rest of the program
    const int handle = Handle;
    Handle = -1;
    if (fsync(handle) != 0) {
        const int error = errno;
        close(handle);
        Raise("cannot write", error);
    }
    if (close(handle) != 0)
        Raise("cannot write", errno);
}

void TSAFEFILE::Commit()
{
    Finish();
    if (Temporary.empty() || Committed)
        return;
    if (rename(Temporary.c_str(), Target.c_str()) != 0)
        Raise("cannot replace the file", errno);
    Committed = true;
    // The rename is durable only once the folder that records it is synced.
    const std::string folder = FolderOf(Target);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        Raise("cannot sync " + folder, errno);
    const bool synced = fsync(dir) == 0 || errno == EINVAL;
    const int error = errno;
    close(dir);
    if (!synced)
        Raise("cannot sync " + folder, error);
}

void WriteFileSafely(const std::string& fileName, const void* data, size_t size)
{
    TSAFEFILE file(fileName);
    file.Write(data, size);
    file.Commit();
}

void RequireDistinctFiles(const std::string& input, const std::string& output)
{
    struct stat in {
    }, out{};
    if (stat(input.c_str(), &in) != 0 || stat(output.c_str(), &out) != 0)
        return;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw EQZ7FILEERROR(output, "is the same file as the input " + input + "; it is not overwritten",
                            Cause(EINVAL));
}

int OpenInputFile(const std::string& fileName, int64_t maxSize, int64_t& size)
{
    struct stat info {};
    const int fd = OpenInput(fileName, maxSize, info);
    size = info.st_size;
    return fd;
}

void CheckInputFile(const std::string& fileName, int64_t maxSize)
{
    struct stat info {};
    close(OpenInput(fileName, maxSize, info));
}

std::string ReadSmallFile(const std::string& fileName, int64_t maxSize)
{
    struct stat info {};
    const int fd = OpenInput(fileName, maxSize, info);
    std::string content;
    char chunk[16384];
    // Reading on past the size found by the check tells a file that grew
    // since; no more than one chunk beyond the limit is ever taken.
    while (int64_t(content.size()) <= maxSize) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            throw EQZ7FILEERROR(fileName, Cause(error));
        }
        if (got == 0)
            break;
        content.append(chunk, size_t(got));
    }
    close(fd);
    if (int64_t(content.size()) > maxSize)
        throw EQZ7FILEERROR(fileName, "is too large (more than " + std::to_string(maxSize) + " bytes)",
                            Cause(EFBIG));
    return content;
}

} // namespace qz7
