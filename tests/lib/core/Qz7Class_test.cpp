/*
 * Follows objects through the auto-release list, the start and stop of units, and singleton slots
 * that rest on both. Probes write their id to a log as they die, so each test can check what was
 * freed, in which order and how often. The list is shared by the whole process: a test starts the
 * core before registering objects and stops it at the end, directly, through the fixture or
 * through a unit sequence.
 */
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
        // Logged before the other object is freed, so the ids appear in the order in which
        // destruction began.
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
    // Probes hold a reference to this log. TearDown frees those still registered while the
    // fixture, and so the log, is alive.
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
    // The destructor has to take the object off the list; otherwise ReleaseAll would free it a
    // second time.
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
    // An object that was not registered, or a null pointer, must leave the list as it is.
    UnregisterAutoRelease(&stranger);
    EXPECT_EQ(AutoReleaseCount(), 1);
    UnregisterAutoRelease(nullptr);
    EXPECT_EQ(AutoReleaseCount(), 1);
    UnregisterAutoRelease(a);
    EXPECT_EQ(a->Flags, 0u);
    EXPECT_EQ(AutoReleaseCount(), 0);
    // Off the list, the object belongs to the test again and has to be deleted by hand.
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
    // The 2 comes from a's destructor and the 3 from the walk going on past the vanished node. A
    // single 2 shows that b was not freed twice.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(AutoReleaseCount(), 0);
}

TEST_F(AutoRelease, CopyIsNotOnTheList)
{
    auto* a = new TPROBE(log, 1);
    RegisterAutoRelease(a);
    // The copy lives on the stack, so the list must not own it; a copied flag would claim a
    // membership it does not have.
    TPROBE copy(*a);
    EXPECT_EQ(copy.Flags, 0u);
}

TEST(UnitSequence, StartsInOrderStopsInReverseCoreLast)
{
    // Static, because lambdas that capture nothing can still reach it, and only such lambdas
    // convert to plain function pointers.
    static std::vector<std::string> events;
    events.clear();
    static std::vector<int> log;
    constexpr TUNIT units[] = {
        {"a", [] { events.push_back("start a"); },
         [] {
             events.push_back("stop a");
             // Unit a stops last, and the probe registered by b is still counted then: registered
             // objects outlive the stops of the units and are freed afterwards.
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
        // Construction starts the units, and the end of this block stops them.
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
    // A constructor that throws gets no destructor call, so it has to stop unit a itself. Unit b
    // did not finish starting, so its stop is not run.
    EXPECT_THROW(TUNITSEQUENCE sequence(units), int);
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "stop a"}));
}

// A singleton kind and a kind derived from it, as the library's getters make
// them (the keyboard's getter makes its buffered kind).
class TSHAPE;
// Defined ahead of the class because the destructor below uses it; the forward declaration is
// enough here.
TSINGLETON<TSHAPE> Shape;
int ShapesFreed = 0;

class TSHAPE : public TQZCLASS {
public:
    ~TSHAPE() override
    {
        ++ShapesFreed;
        // The slot must let go however the object is freed, or Existing would return a dangling
        // pointer.
        Shape.Forget(this);
    }
    virtual int Corners() const { return 0; }
};

class TSQUARE : public TSHAPE {
public:
    int Corners() const override { return 4; }
};

TEST(Singleton, MadeOnFirstUseRegisteredAndForgottenWhenFreed)
{
    StartLibraryCore();
    ShapesFreed = 0;
    EXPECT_EQ(Shape.Existing(), nullptr);
    TSHAPE& first = Shape.Get<TSQUARE>();
    EXPECT_EQ(first.Corners(), 4);
    EXPECT_EQ(&Shape.Get<TSQUARE>(), &first); // made once
    // The type asked for matters only while the slot is empty: this call returns the square
    // already made, whereas on the empty slot further down the same call makes a plain shape with
    // 0 corners.
    EXPECT_EQ(&Shape.Get(), &first);
    EXPECT_TRUE(first.Flags & AutoReleaseFlag);
    EXPECT_EQ(AutoReleaseCount(), 1);
    // The core's stop frees it; the slot lets go, and the next use makes one afresh.
    StopLibraryCore();
    EXPECT_EQ(ShapesFreed, 1);
    EXPECT_EQ(Shape.Existing(), nullptr);
    StartLibraryCore();
    EXPECT_EQ(Shape.Get().Corners(), 0);
    // Freeing it early takes it off the list, so that the core's stop does not free it twice.
    Shape.Free();
    EXPECT_EQ(ShapesFreed, 2);
    EXPECT_EQ(Shape.Existing(), nullptr);
    EXPECT_EQ(AutoReleaseCount(), 0);
    Shape.Free(); // nothing to free
    StopLibraryCore();
    EXPECT_EQ(ShapesFreed, 2);
}

} // namespace
} // namespace qz7
