// Opening a web address: the address reaches the opener as one argument,
// untouched by any shell, and the caller neither waits nor leaves a zombie.

#include "lib/platform/WebAddress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/StandInOpener.h"

namespace qz7 {
namespace {
namespace fs = std::filesystem;

class WebAddress : public ::testing::Test {
protected:
    qz7test::TSTANDINOPENER Opener{"qz7-web"};
    const fs::path& Dir = Opener.Dir;
};

TEST_F(WebAddress, TheAddressIsOneArgumentThatNoShellSees)
{
    // The second address would run touch and id if a shell read it, the third looks like an
    // option, and the last would be split or unquoted.
    const std::string addresses[] = {
        "https://carrowby.org/",
        "https://carrowby.org/?a=1;touch " + (Dir / "pwned").string() + "&b=$(id)`id`",
        "--help",
        "https://carrowby.org/a b\"c'd\\e",
    };
    for (const std::string& address : addresses) {
        Opener.Forget();
        ASSERT_TRUE(OpenWebAddress(address)) << address;
        // The record is the argument count, then the argument, so --help must give "1\n--help\n".
        EXPECT_EQ(Opener.Recorded(), "1\n" + address + "\n");
    }
    EXPECT_FALSE(fs::exists(Dir / "pwned"));
}

TEST_F(WebAddress, NoChildIsLeftToReap)
{
    ASSERT_TRUE(OpenWebAddress("https://carrowby.org/"));
    Opener.Recorded();
    // Cleared so that an old ECHILD cannot pass the check below. With WNOHANG, a child still
    // running would give 0 and a zombie its pid; only having no children gives -1 with ECHILD.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(WebAddress, AMissingOpenerOrAnEmptyAddressDoesNothing)
{
    SetWebOpener((Dir / "no-such-opener").string());
    EXPECT_FALSE(OpenWebAddress("https://carrowby.org/"));
    SetWebOpener(Opener.Script.string());
    // The working opener is back in place, so only the empty address can cause this refusal.
    EXPECT_FALSE(OpenWebAddress(""));
    EXPECT_FALSE(Opener.Ran());
}

} // namespace
} // namespace qz7
