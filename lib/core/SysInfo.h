#pragma once
// Small queries about the machine: operating-system name, physical memory and
// the processor's feature flags.

#include <cstdint>
#include <string>

#include "lib/core/Qz7Class.h"

namespace qz7 {

// The fields of a platform version record that name the system.
struct TOSVERSION {
    uint32_t PlatformId;
    uint32_t Major;
    uint32_t Minor;
};

// The name a version record stands for (the Windows naming table).
std::string OsNameFromVersion(const TOSVERSION& version);
// The running system's name; on POSIX systems the kernel's own name and
// release, for example "Linux 6.1.0".
std::string OsName();
// The name from the kernel's name and release; null or empty where they could
// not be read, which gives the system's plain name ("Linux" on Linux).
std::string OsNameFromKernel(const char* sysname, const char* release);
// Physical memory in bytes, rounded up to whole megabytes. 64-bit, since
// machines with more than 2 GB are the rule.
int64_t TotalMemory();
// Rounds a byte count up to whole megabytes.
int64_t RoundUpToMegabytes(int64_t bytes);

class TCPUINFO : public TQZCLASS {
public:
    TCPUINFO(); // reads CPUID where the processor has it; all zero elsewhere
    ~TCPUINFO() override;

    bool HasFeature(int n) const { return n >= 0 && n < 32 && ((StandardFeatures >> n) & 1) != 0; }

    uint32_t MaxStandardLevel = 0;
    uint32_t MaxExtendedLevel = 0;
    uint32_t FamilyData = 0;       // leaf 1, EAX
    uint32_t StandardFeatures = 0; // leaf 1, EDX
    uint32_t ExtendedFeatures = 0; // leaf 0x80000001, EDX
    std::string VendorText;
    std::string BrandText;
};

// The program's processor information, created on first use and registered
// for automatic release.
TCPUINFO& GetCpuInfo();
// Bit n of the standard feature flags (4: time-stamp counter, 23: MMX).
bool HasFeature(int n);

} // namespace qz7
