#include "lib/platform/Timer.h"

#include <time.h>

#include <cerrno>
#include <cmath>

#include "lib/core/Errors.h"
#include "lib/core/SysInfo.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define QZ7_HAVE_RDTSC 1
#endif

namespace qz7 {

uint32_t CounterFrequency = 0;
bool TscAvailable = false;
int64_t TscFrequency = 0;

namespace {

constexpr int TimeStampFeatureBit = 4;

TCLOCKSOURCE Clock;
TSINGLETON<TTIMER> ModuleTimer;

// The first pair of readings of the time-stamp counter's measurement.
struct TTSCMARK {
    bool Taken = false;
    int64_t TimeStamp = 0;
    int64_t Counter = 0;
};
TTSCMARK TscMark;

int64_t RealTimeStamp()
{
#ifdef QZ7_HAVE_RDTSC
    return static_cast<int64_t>(__rdtsc());
#else
    return 0;
#endif
}

// The performance counter: the monotonic clock in nanoseconds, the clock
// that clock_nanosleep waits on, so that a deadline read from the counter can
// be slept to exactly.
constexpr uint64_t RealCounterFrequency = 1000000000;

int64_t RealCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void RealSleepUntil(int64_t deadline)
{
    if (deadline <= 0)
        return;
    timespec due{};
    due.tv_sec = static_cast<time_t>(deadline / 1000000000);
    due.tv_nsec = static_cast<long>(deadline % 1000000000);
    // A signal ends the sleep early; the absolute deadline stays the same.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

int64_t ReadTimeStamp()
{
    return Clock.TimeStampCounter ? Clock.TimeStampCounter() : RealTimeStamp();
}

void ReadClockProperties()
{
    const uint64_t frequency = Clock.PerformanceCounter ? Clock.PerformanceFrequency : RealCounterFrequency;
    CounterFrequency = static_cast<uint32_t>(frequency);
    // An installed time-stamp reader brings its own answer on presence; the processor's feature
    // bit counts only for the real counter.
    if (Clock.TimeStampCounter) {
        TscAvailable = Clock.HasTimeStampCounter;
    } else {
#ifdef QZ7_HAVE_RDTSC
        TscAvailable = HasFeature(TimeStampFeatureBit);
#else
        TscAvailable = false;
#endif
    }
}

} // namespace

int64_t ReadPerformanceCounter()
{
    return Clock.PerformanceCounter ? Clock.PerformanceCounter() : RealCounter();
}

int64_t PerformanceFrequency()
{
    if (CounterFrequency == 0)
        ReadClockProperties();
    return static_cast<int64_t>(CounterFrequency);
}

void SleepUntilCounter(int64_t deadline)
{
    if (!Clock.PerformanceCounter)
        RealSleepUntil(deadline);
    else if (Clock.SleepUntil)
        Clock.SleepUntil(deadline);
}

void SetClockSource(const TCLOCKSOURCE& source)
{
    Clock = source;
    ReadClockProperties();
    // A rate measured on other clocks means nothing on these.
    TscFrequency = 0;
    TscMark = TTSCMARK{};
}

TTIMER::TTIMER()
{
    if (CounterFrequency == 0)
        ReadClockProperties();
    SetTimerSource(TimerSourceCounter);
}

TTIMER::~TTIMER()
{
    ModuleTimer.Forget(this);
}

void TTIMER::SetTimerSource(int32_t source)
{
    Source = (source == TimerSourceTsc && TscAvailable) ? TimerSourceTsc : TimerSourceCounter;
    // The time-stamp counter's rate is looked up when it is used, so that
    // choosing the source costs no measurement.
    Ticks = static_cast<int64_t>(CounterFrequency);
    Start = Stop = Now();
    IsRunning = false;
}

void TTIMER::ResetTimer()
{
    Start = Stop = Now();
    // A reset leaves the watch running from zero, whereas SetTimerSource leaves it stopped at
    // zero.
    IsRunning = true;
}

void TTIMER::StartTimer()
{
    if (IsRunning)
        return;
    // Moves Start forward by the length of the pause, so that time already counted is kept: with
    // Start 100 and Stop 150, a restart at 400 gives Start 350, which is 50 ticks elapsed.
    Start = Now() - (Stop - Start);
    IsRunning = true;
}

void TTIMER::StopTimer()
{
    Stop = Now();
    IsRunning = false;
}

void TTIMER::SetRunning(bool on)
{
    if (on)
        StartTimer();
    else
        StopTimer();
}

int64_t TTIMER::Frequency() const
{
    const int64_t ticks = Source == TimerSourceTsc ? TimeStampFrequency() : Ticks;
    // A rate of 0 (a counter that could not be measured) would divide by
    // zero; one tick a second keeps the arithmetic defined.
    return ticks > 0 ? ticks : 1;
}

float TTIMER::ElapsedSeconds() const
{
    const int64_t ticks = (IsRunning ? Now() : Stop) - Start;
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(Frequency()));
}

int64_t TTIMER::Now() const
{
    return Source == TimerSourceTsc ? ReadTimeStamp() : ReadPerformanceCounter();
}

void MarkTscStart()
{
    TscFrequency = 0;
    TscMark = TTSCMARK{};
    if (!TscAvailable)
        return;
    TscMark.TimeStamp = ReadTimeStamp();
    TscMark.Counter = ReadPerformanceCounter();
    TscMark.Taken = true;
}

void CalibrateTsc()
{
    if (!TscAvailable) {
        TscFrequency = 0;
        return;
    }
    if (!TscMark.Taken)
        MarkTscStart();
    const int64_t frequency = PerformanceFrequency();
    const auto span = static_cast<int64_t>(std::llround(TscCalibrationSpan * static_cast<double>(frequency)));
    SleepUntilCounter(TscMark.Counter + span);
    const int64_t counter = ReadPerformanceCounter();
    const int64_t timeStamp = ReadTimeStamp();
    const int64_t counted = counter - TscMark.Counter;
    if (counted <= 0) {
        TscFrequency = 0;
        return;
    }
    // In floating point: minutes of a gigahertz counter times a gigahertz
    // frequency overflow 64 bits.
    TscFrequency =
        static_cast<int64_t>(std::llround(static_cast<double>(timeStamp - TscMark.TimeStamp) *
                                          static_cast<double>(frequency) / static_cast<double>(counted)));
}

int64_t TimeStampFrequency()
{
    if (TscFrequency == 0 && TscAvailable)
        CalibrateTsc();
    return TscFrequency;
}

void ReadTsc(int64_t& variable)
{
    if (!TscAvailable)
        RaiseLibraryError("TSC Function not supported by CPU.");
    variable = ReadTimeStamp();
}

void StartTimerUnit()
{
    ReadClockProperties();
    MarkTscStart();
    TTIMER& timer = ModuleTimer.Get();
    timer.SetTimerSource(TimerSourceTsc);
    timer.StartTimer();
}

void StopTimerUnit()
{
    ModuleTimer.Free();
}

} // namespace qz7
