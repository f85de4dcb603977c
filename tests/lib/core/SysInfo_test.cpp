/*
 * Checks how the system is named, how memory is rounded and how processor features are looked up.
 * Fixed tables cover naming and rounding, so those results do not depend on the machine; a few
 * checks then ask the running system. The processor's data is a singleton on the auto-release
 * list, so its test runs between a start and a stop of the core.
 */
#include "lib/core/SysInfo.h"

#include <gtest/gtest.h>

#include "lib/core/Units.h"

namespace qz7 {
namespace {

TEST(OsName, WindowsVersionTable)
{
    struct Case {
        TOSVERSION version;
        const char* name;
    };
    // The first number picks the family and the other two the name within it. {3, 1, 0} shows that
    // an unlisted family falls back to the NT wording with its version.
    const Case cases[] = {
        {{0, 3, 10}, "Windows 3.x"},   {{1, 4, 10}, "Windows 98"},    {{1, 4, 90}, "Windows ME"},
        {{1, 4, 0}, "Windows 95"},     {{2, 4, 0}, "Windows NT 4.0"}, {{2, 3, 51}, "Windows NT 3.51"},
        {{2, 5, 0}, "Windows 2000"},   {{2, 5, 1}, "Windows XP"},     {{2, 5, 2}, "Windows NT 5.2"},
        {{2, 6, 1}, "Windows NT 6.1"}, {{3, 1, 0}, "Windows NT 1.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsNameFromVersion(c.version), c.name);
}

TEST(OsName, RunningSystemNamesItself)
{
#ifdef __linux__
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The size check then requires something after those six characters.
    EXPECT_EQ(OsName().rfind("Linux ", 0), 0u);
    EXPECT_GT(OsName().size(), 6u);
#endif
}

TEST(OsName, AKernelThatCannotBeAskedIsStillNamedForItsSystem)
{
    struct Case {
        const char* sysname;
        const char* release;
        std::string name;
    };
#ifdef __linux__
    const std::string plain = "Linux";
#else
    // Elsewhere the fallback name is taken from the function itself, so the table then shows only
    // that null and empty names agree.
    const std::string plain = OsNameFromKernel(nullptr, nullptr);
#endif
    const Case cases[] = {
        {"Linux", "6.1.0-18-amd64", "Linux 6.1.0-18-amd64"},
        {"Linux", "", "Linux"},
        {nullptr, nullptr, plain},
        {"", "6.1.0", plain},
    };
    for (const Case& c : cases) {
        const std::string name = OsNameFromKernel(c.sysname, c.release);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(name.find("Windows"), std::string::npos) << name;
    }
}

TEST(TotalMemory, RoundsUpToWholeMegabytes)
{
    constexpr int64_t mb = 1048576;
    EXPECT_EQ(RoundUpToMegabytes(int64_t(511.6 * mb)), 512 * mb);
    EXPECT_EQ(RoundUpToMegabytes(512 * mb), 512 * mb);
    EXPECT_EQ(RoundUpToMegabytes(1), mb);
    // 24 * 1024 megabytes is 25769803776 bytes, beyond 32 bits, so the rounding has to work in 64.
    EXPECT_EQ(RoundUpToMegabytes(int64_t(24) * 1024 * mb - 5), int64_t(24) * 1024 * mb);
    EXPECT_GT(TotalMemory(), 0);
    EXPECT_EQ(TotalMemory() % mb, 0);
}

TEST(CpuInfo, SingletonIsRegisteredAndFlagsMatchTheQuery)
{
    StartLibraryCore();
    TCPUINFO& info = GetCpuInfo();
    EXPECT_EQ(&info, &GetCpuInfo());
    EXPECT_TRUE(info.Flags & AutoReleaseFlag);
    EXPECT_EQ(AutoReleaseCount(), 1);
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(HasFeature(n), ((info.StandardFeatures >> n) & 1) != 0);
    // Numbers outside 0 to 31 give false instead of an invalid shift.
    EXPECT_FALSE(HasFeature(32));
    EXPECT_FALSE(HasFeature(-1));
#if defined(__x86_64__)
    EXPECT_TRUE(HasFeature(4)); // every x86-64 processor has a time-stamp counter
    // The processor reports its vendor as three registers of four characters.
    EXPECT_EQ(info.VendorText.size(), 12u);
#endif
    StopLibraryCore();
    // Released with the core; the next query makes a new one.
    StartLibraryCore();
    EXPECT_EQ(AutoReleaseCount(), 0);
    GetCpuInfo();
    EXPECT_EQ(AutoReleaseCount(), 1);
    StopLibraryCore();
}

} // namespace
} // namespace qz7
