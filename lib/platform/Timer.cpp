/*
 * Elapsed time here is the difference between two readings of one clock divided by that clock's
 * rate, and both clocks are reached through a replaceable set of function pointers.
 * ReadClockProperties fills in the shared rate and presence variables, CalibrateTsc then measures
 * the time-stamp rate against the performance counter, and a stopwatch copies the rate it needs
 * when its source is chosen. StartTimerUnit therefore runs those steps in that order before it
 * puts the module timer on the time-stamp counter. A stopwatch keeps its copied rate until
 * SetTimerSource is called again, so a later calibration does not reach it.
 */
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
    if (!TscAvailable)
        TscFrequency = 0;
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
    // A request for the time-stamp counter on a machine without one falls back silently to the
    // performance counter; TimerSource tells which was taken.
    Source = (source == TimerSourceTsc && TscAvailable) ? TimerSourceTsc : TimerSourceCounter;
    Ticks = Source == TimerSourceTsc ? TscFrequency : static_cast<int64_t>(CounterFrequency);
    // A rate of 0 (an uncalibrated counter) would divide by zero; one tick a
    // second keeps the arithmetic defined.
    if (Ticks <= 0)
        Ticks = 1;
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

float TTIMER::ElapsedSeconds() const
{
    // The difference is taken in integers and divided in double, because a float could not hold
    // raw counter values exactly.
    const int64_t ticks = (IsRunning ? Now() : Stop) - Start;
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(Ticks));
}

int64_t TTIMER::Now() const
{
    return Source == TimerSourceTsc ? ReadTimeStamp() : ReadPerformanceCounter();
}

void CalibrateTsc()
{
    if (!TscAvailable) {
        TscFrequency = 0;
        return;
    }
    // One round lasts a fiftieth of a second, which is 20000000 ticks of the nanosecond clock. The
    // time-stamp ticks counted in it are multiplied by 50 to give a rate per second, and three
    // rounds are averaged.
    const int64_t step = static_cast<int64_t>(CounterFrequency) / 50;
    int64_t total = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t t0 = ReadTimeStamp();
        const int64_t q0 = ReadPerformanceCounter();
        while (ReadPerformanceCounter() - q0 <= step) {
        }
        const int64_t t1 = ReadTimeStamp();
        total += (t1 - t0) * 50;
    }
    TscFrequency = static_cast<int64_t>(std::llround(static_cast<double>(total) / 3.0));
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
    CalibrateTsc();
    TTIMER& timer = ModuleTimer.Get();
    timer.SetTimerSource(TimerSourceTsc);
    timer.StartTimer();
}

void StopTimerUnit()
{
    ModuleTimer.Free();
}

} // namespace qz7
