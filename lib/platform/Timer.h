#pragma once
// The stopwatch of the program's pauses and animations, on the platform's
// high-resolution performance counter or the processor's time-stamp counter.

#include <cstdint>

#include "lib/core/Qz7Class.h"

namespace qz7 {

inline constexpr int32_t TimerSourceCounter = 0;
inline constexpr int32_t TimerSourceTsc = 1;

// Ticks per second of the performance counter (its low 32 bits).
extern uint32_t CounterFrequency;
// Whether the processor has a time-stamp counter, and its measured rate: 0
// without one, and 0 until something asks for it (TimeStampFrequency).
extern bool TscAvailable;
extern int64_t TscFrequency;

class TTIMER : public TQZCLASS {
public:
    TTIMER();
    ~TTIMER() override;

    void SetTimerSource(int32_t source);
    void ResetTimer();
    void StartTimer();
    void StopTimer();
    void SetRunning(bool on);
    bool Running() const { return IsRunning; }
    int32_t TimerSource() const { return Source; }
    // Ticks per second of the source; the time-stamp counter's rate is
    // measured when a timer on it first needs it.
    int64_t Frequency() const;
    float ElapsedSeconds() const;

private:
    int64_t Now() const;

    bool IsRunning = false;
    int32_t Source = TimerSourceCounter;
    int64_t Start = 0;
    int64_t Stop = 0;
    int64_t Ticks = 1;
};

// The time-stamp counter's rate is measured from two pairs of readings of it
// and of the performance counter: one taken when the timer unit starts (or
// by the first measurement, where the unit has not started), and one when
// the rate is first needed. Nothing waits at start-up; a measurement asked
// for less than TscCalibrationSpan after the first readings sleeps (it does
// not spin) until that span has passed, so the rate is never taken from a
// shorter one.
inline constexpr double TscCalibrationSpan = 0.06;
// Takes the first pair of readings now (again when already taken) and forgets
// any measured rate.
void MarkTscStart();
// Measures TscFrequency now from the first readings (taken here where there
// are none) to now; 0 without a time-stamp counter.
void CalibrateTsc();
// TscFrequency, measured first where nothing has measured it yet (0 without a
// time-stamp counter).
int64_t TimeStampFrequency();
// Stores the raw time-stamp counter; raises a library error without one.
void ReadTsc(int64_t& variable);

// The clocks the timers read, replaceable so that tests drive time
// themselves. A null reader means the real one.
struct TCLOCKSOURCE {
    int64_t (*PerformanceCounter)() = nullptr;
    uint64_t PerformanceFrequency = 0; // used with PerformanceCounter
    // Used with PerformanceCounter: waits until it reaches the deadline (a
    // test's clock moves itself on); null returns at once.
    void (*SleepUntil)(int64_t deadline) = nullptr;
    int64_t (*TimeStampCounter)() = nullptr;
    bool HasTimeStampCounter = false; // used with TimeStampCounter
};
// Installs the clocks and reads the counter frequency and the time-stamp
// counter's presence again (it does not calibrate).
void SetClockSource(const TCLOCKSOURCE& source);
// The performance counter: the monotonic clock in nanoseconds unless a test
// installed its own.
int64_t ReadPerformanceCounter();
// Ticks per second of the performance counter (CounterFrequency, read first
// where nothing has read it yet).
int64_t PerformanceFrequency();
// Sleeps until the performance counter reaches the deadline (an absolute
// counter value): clock_nanosleep on the monotonic clock, or the installed
// clock's own wait. Returns at once for a deadline already past.
void SleepUntilCounter(int64_t deadline);

// Start-up: the counter frequency, the first readings of the time-stamp
// counter's measurement, the module timer on the time-stamp counter (nothing
// here waits). The stop frees the module timer.
void StartTimerUnit();
void StopTimerUnit();

} // namespace qz7
