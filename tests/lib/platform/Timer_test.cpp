#include "lib/platform/Timer.h"

#include <gtest/gtest.h>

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

TEST_F(TimerTest, CalibrationMeasuresTheTimeStampRate)
{
    StepPerRead = 1;
    CalibrateTsc();
    // Each of the three rounds spans 22 counter ticks (a fiftieth of a second
    // is 20; the loop reads once past it, and the first read precedes q0), so
    // the rate is 7 x 22 x 50.
    EXPECT_EQ(TscFrequency, 7 * 22 * 50);
    StepPerRead = 0;
    TTIMER timer;
    timer.SetTimerSource(TimerSourceTsc);
    EXPECT_EQ(timer.TimerSource(), TimerSourceTsc);
    EXPECT_EQ(timer.Frequency(), 7700);
    timer.ResetTimer();
    FakeCounter += 1100; // 7700 time-stamp ticks
    EXPECT_FLOAT_EQ(timer.ElapsedSeconds(), 1.0f);
    int64_t raw = 0;
    ReadTsc(raw);
    EXPECT_EQ(raw, FakeCounter * 7);
}

TEST_F(TimerTest, WithoutATimeStampCounterTheTimerUsesThePerformanceCounter)
{
    UseFakeClock(false);
    CalibrateTsc();
    EXPECT_EQ(TscFrequency, 0);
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
