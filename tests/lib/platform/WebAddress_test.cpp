// Opening a web address: the address reaches the opener as one argument,
// untouched by any shell, and the caller neither waits nor leaves a zombie.

#include "lib/platform/WebAddress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz7 {
namespace {
namespace fs = std::filesystem;

class WebAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("qz7-web-" + std::to_string(getpid()));
        fs::create_directories(Dir);
        Opener = Dir / "opener";
        // The stand-in opener records how many arguments it got and each one
        // on a line of its own, then renames the record into place so that
        // the test never reads half of it.
        std::ofstream(Opener) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > '"
                              << (Dir / "args.tmp").string() << "'\nmv '" << (Dir / "args.tmp").string()
                              << "' '" << (Dir / "args").string() << "'\n";
        fs::permissions(Opener, fs::perms::owner_all);
        SetWebOpener(Opener.string());
    }
    void TearDown() override
    {
        SetWebOpener("");
        fs::remove_all(Dir);
    }
    // The opener runs on its own; this waits for its record, up to a few seconds.
    std::string Recorded() const
    {
        for (int i = 0; i < 500 && !fs::exists(Dir / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(Dir / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path Dir, Opener;
};

TEST_F(WebAddress, TheAddressIsOneArgumentThatNoShellSees)
{
    const std::string addresses[] = {
        "https://carrowby.org/",
        "https://carrowby.org/?a=1;touch " + (Dir / "pwned").string() + "&b=$(id)`id`",
        "--help",
        "https://carrowby.org/a b\"c'd\\e",
    };
    for (const std::string& address : addresses) {
        fs::remove(Dir / "args");
        ASSERT_TRUE(OpenWebAddress(address)) << address;
        EXPECT_EQ(Recorded(), "1\n" + address + "\n");
    }
    EXPECT_FALSE(fs::exists(Dir / "pwned"));
}

TEST_F(WebAddress, NoChildIsLeftToReap)
{
    ASSERT_TRUE(OpenWebAddress("https://carrowby.org/"));
    Recorded();
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(WebAddress, AMissingOpenerOrAnEmptyAddressDoesNothing)
{
    SetWebOpener((Dir / "no-such-opener").string());
    EXPECT_FALSE(OpenWebAddress("https://carrowby.org/"));
    SetWebOpener(Opener.string());
    EXPECT_FALSE(OpenWebAddress(""));
    EXPECT_FALSE(fs::exists(Dir / "args"));
}

} // namespace
} // namespace qz7
