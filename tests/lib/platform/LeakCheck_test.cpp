// The sanitizer build's leak check: the platform's built-in suppressions name
// only system libraries, so a leak of the program's own still fails it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include <sys/wait.h>

#ifdef QZ7_LEAK_CHILD

extern "C" const char* __lsan_default_suppressions();

namespace {

TEST(LeakCheck, OnlySystemLibrariesAreSuppressed)
{
    std::istringstream lines(__lsan_default_suppressions());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(line.rfind("leak:lib", 0), 0u) << line;
        EXPECT_NE(line.find(".so"), std::string::npos) << line;
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
    }
    EXPECT_GT(count, 0);
}

TEST(LeakCheck, ALeakOfOurOwnStillFails)
{
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=exitcode=23 ") +
                                QZ7_LEAK_CHILD + " 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 23);
}

} // namespace

#endif
