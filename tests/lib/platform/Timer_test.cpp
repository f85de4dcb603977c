#include "lib/platform/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lib/core/Errors.h"

namespace qz7 {
namespace {

// A clock the test moves by hand: 1000 ticks a second on the performance
// counter, and a time-stamp counter running 7 times as fast.
int64_t FakeCounter = 0;
int64_t StepPerRead = 0;

int64_t FakePerformanceCounter()
{
    const int64_t now = FakeCounter;
    FakeCounter += StepPerRead;
    return now;
}

int64_t FakeTimeStamp()
{
    return FakeCounter * 7;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { UseFakeClock(true); }
    void TearDown() override { SetClockSource(TCLOCKSOURCE{}); }
    static void UseFakeClock(bool withTsc)
    {
        FakeCounter = 1000;
        StepPerRead = 0;
        TCLOCKSOURCE clock;
        clock.PerformanceCounter = FakePerformanceCounter;
        clock.PerformanceFrequency = 1000;
        clock.TimeStampCounter = FakeTimeStamp;
        clock.HasTimeStampCounter = withTsc;
        SetClockSource(clock);
    }
};

TEST_F(TimerTest, StopHoldsTheTimeAndStartContinuesFromIt)
{
    TTIMER timer;
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.ElapsedSeconds(), 0.0f);
    timer.ResetTimer();
    FakeCounter += 500;
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.5f);
    FakeCounter += 250;
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.75f);
    timer.StopTimer();
    FakeCounter += 1000;
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.75f);
    timer.StartTimer();
    FakeCounter += 125;
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.875f);
    timer.StartTimer(); // already running: nothing changes
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.875f);
    timer.SetRunning(false);
    FakeCounter += 10;
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 0.875f);
    timer.ResetTimer();
    EXPECT_EQ(timer.ElapsedSeconds(), 0.0f);
}

TEST_F(TimerTest, TheTimeStampRateIsMeasuredFromTheStartToItsFirstUse)
{
    MarkTscStart();
    FakeCounter += 500;
    TTIMER timer;
    timer.SetTimerSource(TimerSourceTsc);
    EXPECT_EQ(timer.TimerSource(), TimerSourceTsc);
    // Choosing the source measures nothing; the first use does, over the
    // half second since the mark.
    EXPECT_EQ(TscFrequency, 0);
    timer.ResetTimer();
    EXPECT_EQ(timer.Frequency(), 7000);
    EXPECT_EQ(TscFrequency, 7000);
    FakeCounter += 1000; // 7000 time-stamp ticks
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 1.0f);
    int64_t raw = 0;
    ReadTsc(raw);
    EXPECT_EQ(raw, FakeCounter * 7);
}

// The start-up and an early first use: the unit's start reads the clocks a
// few times and never waits; a measurement asked for before the span has
// passed sleeps to its end once, instead of reading the counter until then.
int32_t CounterReads = 0;
std::vector<int64_t> Sleeps;
int64_t CountedCounter()
{
    ++CounterReads;
    return FakeCounter;
}
void SleepTo(int64_t deadline)
{
    Sleeps.push_back(deadline);
    FakeCounter = std::max(FakeCounter, deadline);
}

TEST_F(TimerTest, NothingWaitsAtStartAndAnEarlyMeasurementSleepsToTheSpan)
{
    TCLOCKSOURCE clock;
    clock.PerformanceCounter = CountedCounter;
    clock.PerformanceFrequency = 1000;
    clock.SleepUntil = SleepTo;
    clock.TimeStampCounter = FakeTimeStamp;
    clock.HasTimeStampCounter = true;
    SetClockSource(clock);
    CounterReads = 0;
    Sleeps.clear();
    StartTimerUnit();
    EXPECT_LE(CounterReads, 4);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(TscFrequency, 0);
    FakeCounter += 10; // 10 ms later, before the 60 ms span
    CounterReads = 0;
    EXPECT_EQ(TimeStampFrequency(), 7000);
    EXPECT_EQ(Sleeps, std::vector<int64_t>{1000 + 60});
    EXPECT_LE(CounterReads, 4);
    // Measured once: asking again reads nothing.
    CounterReads = 0;
    EXPECT_EQ(TimeStampFrequency(), 7000);
    EXPECT_EQ(CounterReads, 0);
    StopTimerUnit();
}

TEST_F(TimerTest, WithoutATimeStampCounterTheTimerUsesThePerformanceCounter)
{
    UseFakeClock(false);
    MarkTscStart();
    CalibrateTsc();
    EXPECT_EQ(TscFrequency, 0);
    EXPECT_EQ(TimeStampFrequency(), 0);
    TTIMER timer;
    timer.SetTimerSource(TimerSourceTsc);
    EXPECT_EQ(timer.TimerSource(), TimerSourceCounter);
    EXPECT_EQ(timer.Frequency(), 1000);
    int64_t raw = 0;
    try {
        ReadTsc(raw);
        ADD_FAILURE() << "ReadTsc returned";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "TSC Function not supported by CPU.");
        EXPECT_EQ(e.ErrorCode, errUnknown);
    }
}

TEST(RealTimer, GrowsWithTheRealCounter)
{
    SetClockSource(TCLOCKSOURCE{});
    TTIMER timer;
    timer.ResetTimer();
    const int64_t start = ReadPerformanceCounter();
    while (ReadPerformanceCounter() - start < static_cast<int64_t>(CounterFrequency) / 1000) {
    }
    EXPECT_GT(timer.ElapsedSeconds(), 0.0f);
    EXPECT_GT(CounterFrequency, 0u);
}

// The sleep takes an absolute deadline on the performance counter: it ends
// at or after it, and at once for one already past.
TEST(RealTimer, SleepsToADeadlineOnTheCounter)
{
    SetClockSource(TCLOCKSOURCE{});
    const int64_t frequency = PerformanceFrequency();
    const int64_t deadline = ReadPerformanceCounter() + frequency / 500; // 2 ms ahead
    SleepUntilCounter(deadline);
    EXPECT_GE(ReadPerformanceCounter(), deadline);
    const int64_t before = ReadPerformanceCounter();
    SleepUntilCounter(before - frequency);
    EXPECT_LT(ReadPerformanceCounter() - before, frequency / 10);
}

TEST_F(TimerTest, TheInstalledClocksSleepIsUsed)
{
    static std::vector<int64_t> sleeps;
    sleeps.clear();
    SleepUntilCounter(5000); // a clock without a sleep returns at once
    TCLOCKSOURCE clock;
    clock.PerformanceCounter = FakePerformanceCounter;
    clock.PerformanceFrequency = 1000;
    clock.SleepUntil = [](int64_t deadline) { sleeps.push_back(deadline); };
    SetClockSource(clock);
    SleepUntilCounter(5000);
    EXPECT_EQ(sleeps, std::vector<int64_t>{5000});
    EXPECT_EQ(PerformanceFrequency(), 1000);
}

} // namespace
} // namespace qz7
