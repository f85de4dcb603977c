#pragma once
// Output files written safely, and input files checked before they are read.
//
// Every file the library, the game and the tools write goes through TSAFEFILE
// (or WriteFileSafely, its one-call form). The bytes go to a temporary file
// created exclusively in the target's folder, never through a symbolic link;
// the temporary is flushed to the disk and only then renamed over the target,
// and the folder is synced, so a failure or a crash leaves either the old file
// or the new one, never a half-written one. A target that is not a regular
// file (a directory, a FIFO, a device, a symbolic link) is refused and left as
// it is, and so is an existing file that may not be written (a read-only file
// stays read-only and keeps its content). The name "/dev/stdout" is written to
// directly: the standard output is whatever the caller's shell made it.
//
// Failures raise EQZ7FILEERROR, a library error whose message is one line:
// the file name, then the cause.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/core/Errors.h"
#include "lib/core/Qz7Class.h"

namespace qz7 {

// A file that could not be read or written. what() is "<file>: <reason>",
// where the reason is the system's own text for the cause ("Permission
// denied") unless the caller gave one of its own; code() is the cause. It is
// a library error like every other the library raises, so one handler of
// EQZ7EXCEPTION sees it with the place it was raised; its ErrorCode is the
// catch-all code, because the cause says what went wrong.
class EQZ7FILEERROR : public EQZ7EXCEPTION {
public:
    EQZ7FILEERROR(const std::string& fileName, std::error_code cause);
    EQZ7FILEERROR(const std::string& fileName, const std::string& reason, std::error_code cause);
    const std::error_code& code() const noexcept { return Cause; }

    std::string FileName;

private:
    std::error_code Cause;
};

// One output file on its way. The constructor checks the target and creates
// the temporary file; Write adds bytes; Commit puts the file in place. A
// TSAFEFILE destroyed before Commit removes its temporary file and leaves the
// target untouched, so several files can be prepared first and committed only
// once all of them are written.
class TSAFEFILE : public TQZCLASS {
public:
    explicit TSAFEFILE(const std::string& fileName);
    ~TSAFEFILE() override;
    TSAFEFILE(const TSAFEFILE&) = delete;
    TSAFEFILE& operator=(const TSAFEFILE&) = delete;

    void Write(const void* data, size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Flushes the temporary file to the disk and closes it; nothing more can
    // be written after it. Commit calls it when the caller has not.
    void Finish();
    // Renames the temporary file over the target and syncs the folder.
    void Commit();

    const std::string& FileName() const { return Target; }
    // The temporary file beside the target that holds the bytes until Commit;
    // empty for the standard output. A caller committing several files as one
    // set records these names so that a crash between the renames can be
    // finished later.
    const std::string& TemporaryName() const { return Temporary; }

private:
    void CheckTarget();
    void CreateTemporary();
    void Raise(const std::string& about, int error) const;

    std::string Target;
    std::string Temporary; // empty when writing directly to the standard output
    int Handle = -1;
    unsigned KeepMode = 0; // the replaced file's permissions; 0 for a new file
    bool Finished = false;
    bool Committed = false;
};

// Writes size bytes as the whole content of fileName, the safe way.
void WriteFileSafely(const std::string& fileName, const void* data, size_t size);
inline void WriteFileSafely(const std::string& fileName, std::string_view bytes)
{
    WriteFileSafely(fileName, bytes.data(), bytes.size());
}

// Refuses (EQZ7FILEERROR) an output that names the same file as an input,
// whatever the path: same device and inode, through a link or a different
// spelling. Called before the input is read, so that nothing is lost. An
// output that does not exist yet passes.
void RequireDistinctFiles(const std::string& input, const std::string& output);

// Checks that fileName is a regular file of at most maxSize bytes that can be
// opened for reading; raises EQZ7FILEERROR naming the cause otherwise ("No
// such file or directory", "is a directory, not a regular file", "is too
// large").
void CheckInputFile(const std::string& fileName, int64_t maxSize);

// Opens a regular file of at most maxSize bytes for reading, without waiting
// (a FIFO is refused, not opened for reading): the descriptor, which the
// caller closes, and the file's size in size. Raises EQZ7FILEERROR as
// CheckInputFile does; its code() is EFBIG for a file too large.
int OpenInputFile(const std::string& fileName, int64_t maxSize, int64_t& size);

// The whole content of a regular file of at most maxSize bytes; raises
// EQZ7FILEERROR as CheckInputFile does. Opening never waits (a FIFO is refused,
// not read), and no more than maxSize bytes are ever read.
std::string ReadSmallFile(const std::string& fileName, int64_t maxSize);

} // namespace qz7
