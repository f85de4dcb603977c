/*
 * Reports the system's name, its physical memory and the processor's CPUID data. OsName hands
 * uname's strings to OsNameFromKernel, or nulls when uname is absent or fails, so both cases share
 * one fallback. OsNameFromVersion stands apart and judges only the record it is given. The
 * TCPUINFO constructor reads the processor data, which GetCpuInfo and HasFeature then take from
 * the shared CpuInfo.
 */
#include "lib/core/SysInfo.h"

#include <cstring>

#include "lib/core/Helpers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QZ7_HAVE_CPUID 1
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/utsname.h>
#include <unistd.h>
#define QZ7_HAVE_POSIX 1
#endif

namespace qz7 {
namespace {

std::string NtName(const TOSVERSION& v)
{
    return "Windows NT " + VersionText(MakeVersion(v.Major, v.Minor, 0));
}

TSINGLETON<TCPUINFO> CpuInfo;

#ifdef QZ7_HAVE_CPUID
std::string RegistersText(const unsigned* regs, int count)
{
    std::string text(reinterpret_cast<const char*>(regs), count * 4);
    // Cuts the text at its first zero byte. The registers need not hold one: c_str() ends the copy
    // with its own, so a vendor name that fills all 12 bytes stays whole.
    text.resize(std::strlen(text.c_str()));
    return text;
}
#endif

} // namespace

std::string OsNameFromVersion(const TOSVERSION& v)
{
    switch (v.PlatformId) {
    case 0:
        return "Windows 3.x";
    case 1:
        if (v.Minor == 10)
            return "Windows 98";
        if (v.Minor == 90)
            return "Windows ME";
        return "Windows 95";
    case 2:
        if (v.Major == 5 && v.Minor == 0)
            return "Windows 2000";
        if (v.Major == 5 && v.Minor == 1)
            return "Windows XP";
        return NtName(v);
    default:
        return NtName(v);
    }
}

std::string OsNameFromKernel(const char* sysname, const char* release)
{
    if (sysname && *sysname)
        return release && *release ? std::string(sysname) + " " + release : std::string(sysname);
        // A system that cannot name itself is still the one the library was built
        // for; the Windows table describes version records this system has none of.
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "Darwin";
#else
    return "Unix";
#endif
}

std::string OsName()
{
#ifdef QZ7_HAVE_POSIX
    utsname names{};
    if (uname(&names) == 0)
        return OsNameFromKernel(names.sysname, names.release);
#endif
    return OsNameFromKernel(nullptr, nullptr);
}

int64_t RoundUpToMegabytes(int64_t bytes)
{
    constexpr int64_t mb = 1048576;
    // Division drops the remainder, so mb - 1 is added first: 1 gives 1048576, 1048576 stays,
    // 1048577 gives 2097152.
    return (bytes + mb - 1) / mb * mb;
}

int64_t TotalMemory()
{
#ifdef QZ7_HAVE_POSIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell, which leads to the result 0. Widening before
    // the product keeps a 32-bit long from overflowing.
    if (pages > 0 && pageSize > 0)
        return RoundUpToMegabytes(int64_t(pages) * pageSize);
#endif
    return 0;
}

TCPUINFO::TCPUINFO()
{
#ifdef QZ7_HAVE_CPUID
    // Every x86-64 processor has CPUID; __get_cpuid_max also performs the
    // flags-register ID test on 32-bit builds and reports 0 without it.
    unsigned a = 0, b = 0, c = 0, d = 0;
    MaxStandardLevel = __get_cpuid_max(0, nullptr);
    if (MaxStandardLevel == 0)
        return;
    __cpuid(0, a, b, c, d);
    // Leaf 0 spreads the vendor name over EBX, EDX and ECX, in that order.
    const unsigned vendor[3] = {b, d, c};
    VendorText = RegistersText(vendor, 3);
    if (MaxStandardLevel >= 1) {
        __cpuid(1, a, b, c, d);
        FamilyData = a;
        StandardFeatures = d;
    }
    MaxExtendedLevel = __get_cpuid_max(0x80000000, nullptr);
    if (MaxExtendedLevel >= 0x80000001) {
        __cpuid(0x80000001, a, b, c, d);
        ExtendedFeatures = d;
    }
    // The brand text takes three leaves of 16 bytes, 48 in all, so the last one must exist before
    // the first is read.
    if (MaxExtendedLevel >= 0x80000004) {
        unsigned brand[12];
        for (unsigned leaf = 0; leaf < 3; ++leaf)
            __cpuid(0x80000002 + leaf, brand[leaf * 4], brand[leaf * 4 + 1], brand[leaf * 4 + 2],
                    brand[leaf * 4 + 3]);
        BrandText = RegistersText(brand, 12);
    }
#endif
}

TCPUINFO::~TCPUINFO()
{
    CpuInfo.Forget(this);
}

TCPUINFO& GetCpuInfo()
{
    return CpuInfo.Get();
}

bool HasFeature(int n)
{
    return GetCpuInfo().HasFeature(n);
}

} // namespace qz7
