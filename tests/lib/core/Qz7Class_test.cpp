#include "lib/core/Qz7Class.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/core/Units.h"

namespace qz7 {
namespace {

// Records the order of destruction and can free another registered object
// from its own destructor.
class TPROBE : public TQZCLASS {
public:
    TPROBE(std::vector<int>& log, int id) : Log(log), Id(id) {}
    ~TPROBE() override
    {
        Log.push_back(Id);
        if (FreeOnDeath)
            delete FreeOnDeath;
    }
    std::vector<int>& Log;
    int Id;
    TPROBE* FreeOnDeath = nullptr;
};

class AutoRelease : public ::testing::Test {
protected:
    void SetUp() override { StartLibraryCore(); }
    void TearDown() override { StopLibraryCore(); }
    std::vector<int> log;
};

TEST_F(AutoRelease, RegisterSetsFlagAndReleaseAllFreesInRegistrationOrder)
{
    auto* a = new TPROBE(log, 1);
    auto* b = new TPROBE(log, 2);
    auto* c = new TPROBE(log, 3);
    EXPECT_EQ(a->Flags, 0u);
    RegisterAutoRelease(a);
    RegisterAutoRelease(b);
    RegisterAutoRelease(c);
    EXPECT_EQ(a->Flags, AutoReleaseFlag);
    EXPECT_EQ(AutoReleaseCount(), 3);
    ReleaseAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(AutoReleaseCount(), 0);
}

TEST_F(AutoRelease, ObjectFreedByHandLeavesTheList)
{
    auto* a = new TPROBE(log, 1);
    auto* b = new TPROBE(log, 2);
    RegisterAutoRelease(a);
    RegisterAutoRelease(b);
    delete a;
    EXPECT_EQ(AutoReleaseCount(), 1);
    ReleaseAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(AutoRelease, UnregisterClearsFlagAndIgnoresStrangers)
{
    TPROBE stranger(log, 9);
    auto* a = new TPROBE(log, 1);
    RegisterAutoRelease(a);
    UnregisterAutoRelease(&stranger);
    EXPECT_EQ(AutoReleaseCount(), 1);
    UnregisterAutoRelease(nullptr);
    EXPECT_EQ(AutoReleaseCount(), 1);
    UnregisterAutoRelease(a);
    EXPECT_EQ(a->Flags, 0u);
    EXPECT_EQ(AutoReleaseCount(), 0);
    delete a;
}

TEST_F(AutoRelease, DestructorFreeingALaterObjectDuringReleaseAll)
{
    auto* a = new TPROBE(log, 1);
    auto* b = new TPROBE(log, 2);
    auto* c = new TPROBE(log, 3);
    a->FreeOnDeath = b; // b unlinks its own node while the list is walked
    RegisterAutoRelease(a);
    RegisterAutoRelease(b);
    RegisterAutoRelease(c);
    ReleaseAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(AutoReleaseCount(), 0);
}

TEST_F(AutoRelease, CopyIsNotOnTheList)
{
    auto* a = new TPROBE(log, 1);
    RegisterAutoRelease(a);
    TPROBE copy(*a);
    EXPECT_EQ(copy.Flags, 0u);
}

TEST(UnitSequence, StartsInOrderStopsInReverseCoreLast)
{
    static std::vector<std::string> events;
    events.clear();
    static std::vector<int> log;
    constexpr TUNIT units[] = {
        {"a", [] { events.push_back("start a"); },
         [] {
             events.push_back("stop a");
             events.push_back("registered " + std::to_string(AutoReleaseCount()));
         }},
        {"b",
         [] {
             events.push_back("start b");
             RegisterAutoRelease(new TPROBE(log, 7));
         },
         [] { events.push_back("stop b"); }},
    };
    {
        TUNITSEQUENCE sequence(units);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "start b", "stop b", "stop a", "registered 1"}));
    EXPECT_EQ(AutoReleaseCount(), 0);
    EXPECT_EQ(log, (std::vector<int>{7}));
}

TEST(UnitSequence, FailedStartStopsOnlyTheUnitsBefore)
{
    static std::vector<std::string> events;
    events.clear();
    constexpr TUNIT units[] = {
        {"a", [] { events.push_back("start a"); }, [] { events.push_back("stop a"); }},
        {"b", [] { throw 1; }, [] { events.push_back("stop b"); }},
    };
    EXPECT_THROW(TUNITSEQUENCE sequence(units), int);
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "stop a"}));
}

} // namespace
} // namespace qz7
