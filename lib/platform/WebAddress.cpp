#include "lib/platform/WebAddress.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz7 {

namespace {

const std::string DefaultOpener = "xdg-open";
std::string Opener = DefaultOpener;

// The opener runs in a grandchild: its parent exits at once and is reaped
// here, so the opener belongs to init and no zombie is left whatever the
// opener does, and the game waits only for one fork.
bool SpawnDetached(const std::string& program, const std::string& address)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (child == 0) {
        close(ready[0]);
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()),
                              nullptr};
        pid_t opener = 0;
        const int failed = posix_spawnp(&opener, program.c_str(), nullptr, nullptr, argv, environ);
        const char started = failed ? 0 : 1;
        (void)!write(ready[1], &started, 1);
        _exit(0);
    }
    close(ready[1]);
    char started = 0;
    ssize_t got;
    do
        got = read(ready[0], &started, 1);
    while (got < 0 && errno == EINTR);
    close(ready[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == 1 && started == 1;
}

} // namespace

bool OpenWebAddress(const std::string& address)
{
    return !address.empty() && SpawnDetached(Opener, address);
}

void SetWebOpener(const std::string& program)
{
    Opener = program.empty() ? DefaultOpener : program;
}

} // namespace qz7
