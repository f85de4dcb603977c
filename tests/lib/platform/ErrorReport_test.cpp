/*
 * Tests how an error becomes a report: a message, code and addresses go into BuildErrorRecord,
 * ErrorReportText lays the record out, and the result reaches a message box or standard error. The
 * ReportTest fixture swaps the global box handler for one that stores the text, so RunProgram can
 * be checked inside the test process. Death tests cover the paths that end the process, with exit
 * code 217 marking a reported error. ReadDeck and DealFromDeck supply a known call chain, and the
 * expected stack text depends on where their source lines stand.
 */
#include "lib/platform/ErrorReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SysInfo.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/WinShell.h"

namespace qz7 {
namespace {

TEST(ErrorRecord, DescriptionFollowsTheCodesTable)
{
    struct Case {
        const char* what;
        std::string message;
        int32_t code;
        std::string description;
    };
    // The rows cover the ways text is chosen: table text and message joined by a newline, either
    // one alone, and a fallback when both are missing. A code outside the table leaves the message
    // unchanged.
    const Case cases[] = {
        {"file name after the table text", "cards.gif", errFileNotFound,
         "The specified file could not be found.\ncards.gif"},
        {"unknown code keeps the message alone", "Something broke", errUnknown, "Something broke"},
        {"unknown code without message", "", errUnknown, "Unknown qz7suite error."},
        {"code 0 without message", "", 0, "None available"},
        {"code outside the table", "odd", 0x00030000, "odd"},
        {"table text only", "", errVideoNotInitialised,
         "Video access attempted when video mode has not been initialised."},
    };
    for (const Case& c : cases) {
        const ErrorRecord record = BuildErrorRecord(c.message, c.code, 0, {});
        EXPECT_EQ(record.Description, c.description) << c.what;
        EXPECT_EQ(record.Unit, "Not provided") << c.what;
        EXPECT_EQ(record.Function, "Not provided") << c.what;
    }
    // A message of 300 characters is cut to the 255 that a description can hold.
    EXPECT_EQ(BuildErrorRecord(std::string(300, 'x'), errUnknown, 0, {}).Description, std::string(255, 'x'));
}

TEST(ErrorReportText, HasThePartsInOrder)
{
    ErrorRecord record = BuildErrorRecord("cards.gif", errFileNotFound, 0, {});
    const std::string text = ErrorReportText(record);
    const std::string expectedStart =
        "Description: \nThe specified file could not be found.\ncards.gif\n\nFile: " +
        ProgramPath().string() + "\nUnit: Not provided\nFunction: Not provided\n" + "System: " + OsName() +
        ", " + std::to_string(TotalMemory() / 1048576) + "Mb RAM\n\nStack Trace: \n";
    ASSERT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // With no addresses given, the nine stack lines are still printed, each as five spaces.
    std::string lines;
    for (int i = 0; i < 9; ++i)
        lines += "     \n";
    EXPECT_EQ(text.substr(expectedStart.size()), lines);
}

TEST(ErrorReportText, TheFirstBlockEndsAt255Characters)
{
    const std::string text = ErrorReportText(BuildErrorRecord(std::string(300, 'y'), errUnknown, 0, {}));
    // The heading "Description: " and its newline take 14 characters, leaving 241 of the 255 for
    // the message. The cut also drops the blank line and the "File: " label, so the program path
    // follows directly.
    EXPECT_EQ(text.substr(0, 255), "Description: \n" + std::string(241, 'y'));
    EXPECT_EQ(text.substr(255, ProgramPath().string().size()), ProgramPath().string());
}

// Must not be inlined: the builtin would then give the return address of the surrounding function
// instead of a place in the test body.
[[gnu::noinline]] uintptr_t ReturnAddress()
{
    return reinterpret_cast<uintptr_t>(__builtin_return_address(0));
}

TEST(DescribeAddress, GivesFunctionLineAndUnitWhereTheBuildHasThem)
{
    // Counts on the call standing on the very next line, so nothing may be inserted between the
    // two.
    const int line = __LINE__ + 1;
    const uintptr_t address = ReturnAddress();
    const TADDRESSINFO info = DescribeAddress(address);
    // Without line information the function and unit must be empty as well, never half filled; the
    // remaining checks would have nothing to compare.
    if (info.Line == 0) {
        EXPECT_TRUE(info.Function.empty());
        EXPECT_TRUE(info.Unit.empty());
        GTEST_SKIP() << "this build carries no line information";
    }
    EXPECT_NE(info.Function.find("TestBody"), std::string::npos) << info.Function;
    EXPECT_EQ(info.Line, line);
    EXPECT_EQ(info.Unit, "ErrorReport_test.cpp");
    const ErrorRecord record = BuildErrorRecord("", 0, address, {address});
    // The record puts two spaces before "line", while the stack lines below use one.
    EXPECT_EQ(record.Function, info.Function + ",  line " + std::to_string(line));
    EXPECT_EQ(record.Unit, "ErrorReport_test.cpp");
    const TSTACKLINES lines = StackLines(record.StackFrame);
    EXPECT_EQ(lines[0], "0x" + AddressHex(address) + " " + info.Function + ", line " + std::to_string(line) +
                            " of ErrorReport_test.cpp");
    // Just one address was passed in, so the second stack line stays empty.
    EXPECT_TRUE(lines[1].empty());
}

TEST(AddressHex, WritesAtLeastEightUpperCaseDigits)
{
    EXPECT_EQ(AddressHex(0xABC), "00000ABC");
    EXPECT_EQ(AddressHex(0xDEADBEEF), "DEADBEEF");
    if (sizeof(uintptr_t) == 8) {
        // A value of 12 digits is padded to 16, not left at its own length. The check is limited
        // to 64-bit builds because the value does not fit a 32-bit address.
        EXPECT_EQ(AddressHex(uintptr_t{0x7F0012345678}), "00007F0012345678");
    }
}

// Captures what the report shows instead of showing it.
std::string ShownCaption, ShownText;
int ErrorReportHookCalls = 0;

// Stores the last box shown, so a test that runs several programs must check each report before
// starting the next.
bool CaptureBox(const std::string& caption, const std::string& text, bool)
{
    ShownCaption = caption;
    ShownText = text;
    return true;
}

// The handlers and captured strings are globals. SetUp clears what an earlier test captured, and
// TearDown removes the handlers so that later tests do not call into this fixture's code.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShownCaption.clear();
        ShownText.clear();
        ErrorReportHookCalls = 0;
        MessageBoxHandler = CaptureBox;
        OnErrorReport = [] { ++ErrorReportHookCalls; };
        WindowTitle = "Carrowby";
    }
    void TearDown() override
    {
        MessageBoxHandler = nullptr;
        OnErrorReport = nullptr;
    }
};

[[gnu::noinline]] void LoadCards()
{
    RaiseLibraryError("cards.gif", errFileNotFound);
}

TEST_F(ReportTest, AnErrorEscapingTheProgramIsReportedAndEndsWith217)
{
    // The body's own return value of 0 is never reached; the code comes from RunProgram after it
    // has reported the escaped error.
    const int code = RunProgram([] {
        LoadCards();
        return 0;
    });
    EXPECT_EQ(code, 217);
    EXPECT_EQ(ErrorReportHookCalls, 1);
    EXPECT_EQ(ShownCaption, "Carrowby Application error");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(
        ShownText.rfind("Description: \nThe specified file could not be found.\ncards.gif\n\nFile: ", 0), 0u)
        << ShownText;
}

// A standard exception contributes its what() text in quotes, while a thrown int has no text to
// give. Addresses change from run to run, so the expected strings stop at "0x".
TEST_F(ReportTest, OtherExceptionsAreQuotedAndObjectsOfNoClassDescribedByAddress)
{
    EXPECT_EQ(RunProgram([]() -> int { throw std::runtime_error("bad thing"); }), 217);
    EXPECT_NE(ShownText.find("Description: \n\"bad thing\" exception occurred at 0x"), std::string::npos)
        << ShownText;
    EXPECT_EQ(RunProgram([]() -> int { throw 42; }), 217);
    EXPECT_NE(ShownText.find("Description: \nException error; occurred at 0x"), std::string::npos)
        << ShownText;
    EXPECT_NE(ShownText.find(" stack frame: 0x"), std::string::npos);
}

TEST_F(ReportTest, FatalErrorReportsWithoutRaising)
{
    // The guard's destructor shows that FatalError unwinds the body's locals on its way out, so
    // cleanup code still runs.
    bool unwound = false;
    struct TGUARD {
        bool& Flag;
        ~TGUARD() { Flag = true; }
    };
    const int code = RunProgram([&] {
        TGUARD guard{unwound};
        FatalError("");
        return 0;
    });
    EXPECT_EQ(code, 217);
    EXPECT_TRUE(unwound);
    EXPECT_EQ(ShownText.rfind("Description: \nNone available\n\n", 0), 0u) << ShownText;
}

// A failure two calls below the program's body, one way of raising a line.
constexpr int ThrowLine = __LINE__ + 5;
[[gnu::noipa]] void ReadDeck(int kind)
{
    switch (kind) {
    case 0:
        RaiseLibraryError("cards.gif", errFileNotFound);
    case 1:
        throw std::runtime_error("deck is short");
    default:
        throw 42;
    }
}

// The attribute keeps this function as a separate frame in the recorded stack. The return after
// the call also prevents a tail call, which would remove the frame the tests look for.
[[gnu::noipa]] int DealFromDeck(int kind)
{
    ReadDeck(kind);
    return 0;
}

// The function, line and unit the report names in front of the stack, and
// the function of the first stack line; with line information the line too.
struct TWHERE {
    std::string Function;
    std::string StackLine;
};

TWHERE WhereReadDeckRaises(int kind)
{
    // An address inside ReadDeck yields its name without raising anything. The line found there is
    // not that of the raise, so the line number is worked out separately.
    const TADDRESSINFO info = DescribeAddress(reinterpret_cast<uintptr_t>(&ReadDeck) + 1);
    // The raises in ReadDeck stand two lines apart: kind 0 is at ThrowLine, kind 1 at ThrowLine +
    // 2 and kind 2 at ThrowLine + 4. Adding or removing a line between ThrowLine and the last
    // throw breaks this.
    const std::string line = std::to_string(ThrowLine + 2 * kind);
    // Without line information the expected stack text comes from BackTraceText with its address
    // cut off, since the raise has a different one. The cut covers "0x", the digits and one space:
    // 2 + 16 + 1 = 19 characters for a 16-digit address.
    if (info.Line == 0)
        return {"Function: Not provided",
                " " + BackTraceText(reinterpret_cast<uintptr_t>(&ReadDeck) + 1)
                          .substr(2 + AddressHex(uintptr_t(&ReadDeck) + 1).size() + 1)};
    return {"Unit: ErrorReport_test.cpp\nFunction: " + info.Function + ",  line " + line + "\n",
            " " + info.Function + ", line " + line + " of ErrorReport_test.cpp\n"};
}

// The stack has unwound by the time RunProgram reports; the report still
// names the code that raised, from the stack recorded at the raise.
TEST_F(ReportTest, UnderRunProgramTheReportNamesTheRaisingFunction)
{
    // Kinds 0, 1 and 2 raise a library error, a standard exception and an int, so the recorded
    // stack is checked for each sort of thrown object.
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(RunProgram([kind] { return DealFromDeck(kind); }), 217);
        const TWHERE where = WhereReadDeckRaises(kind);
        EXPECT_NE(ShownText.find(where.Function), std::string::npos) << kind << "\n" << ShownText;
        const size_t stack = ShownText.find("Stack Trace: \n     0x");
        ASSERT_NE(stack, std::string::npos) << ShownText;
        // Requires the raising function on the first stack line, not just somewhere in the stack.
        // The heading is 14 characters, so searching from stack + 15 skips its newline and finds
        // the end of the first entry. StackLine includes that newline, hence the + 1.
        EXPECT_EQ(ShownText.find(where.StackLine),
                  ShownText.find('\n', stack + 15) - where.StackLine.size() + 1)
            << kind << "\n"
            << ShownText;
        EXPECT_NE(ShownText.find("DealFromDeck"), std::string::npos) << ShownText;
    }
}

// An error raised again with the handler's own words keeps the place of the
// first raise.
TEST_F(ReportTest, AnErrorRaisedAgainKeepsWhereItWasFirstRaised)
{
    EXPECT_EQ(RunProgram([] {
                  try {
                      DealFromDeck(0);
                  } catch (const EQZ7EXCEPTION& e) {
                      // Passing e as the third argument carries the first raise's place along; the
                      // expected function is therefore still ReadDeck and not this handler.
                      RaiseLibraryError(std::string("The cards are missing.\n") + e.what(), e.ErrorCode, e);
                  }
                  return 0;
              }),
              217);
    EXPECT_NE(ShownText.find(WhereReadDeckRaises(0).Function), std::string::npos) << ShownText;
    EXPECT_NE(ShownText.find("The cards are missing.\ncards.gif"), std::string::npos) << ShownText;
}

// The program's entry as a program has it (the units in their order, the
// body under RunProgram), run in a child process that the report ends.
int ProgramEntry(int kind)
{
    static constexpr TUNIT Units[] = {VideoUnit, WindowShellUnit, ErrorReportUnit, TimerUnit};
    // Constructed before RunProgram and alive throughout it, so the units surround the body and
    // the reporting of its error.
    TUNITSEQUENCE units(Units);
    return RunProgram([kind] { return DealFromDeck(kind); });
}

TEST(ReportDeathTest, TheProgramsEntryReportsWhereTheErrorWasRaised)
{
    // This style starts the test program afresh for the child, so globals changed by earlier
    // tests, such as the fixture's window title, do not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* descriptions[] = {
        "Description: \nThe specified file could not be found.\ncards.gif\n",
        "Description: \n\"deck is short\" exception occurred at 0x",
        "Description: \nException error; occurred at 0x",
    };
    for (int kind = 0; kind < 3; ++kind) {
        const TWHERE where = WhereReadDeckRaises(kind);
        // EXPECT_EXIT matches what the child writes to standard error, so the whole report has to
        // arrive there. No box handler is set in this test. If ProgramEntry returns, std::exit
        // passes its result on as the exit code.
        EXPECT_EXIT(std::exit(ProgramEntry(kind)), ::testing::ExitedWithCode(217),
                    ::testing::AllOf(::testing::HasSubstr(descriptions[kind]),
                                     ::testing::HasSubstr(where.Function),
                                     ::testing::HasSubstr(where.StackLine)))
            << kind;
    }
}

// Strings captured in the child's memory would be lost to the parent, so this handler prints the
// caption and text to standard error, where the death test can match them.
void DeathTestBox()
{
    MessageBoxHandler = [](const std::string& caption, const std::string& text, bool) {
        fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        return true;
    };
}

// An exception leaving a noexcept function calls std::terminate instead of unwinding to a caller.
// This exercises reporting without RunProgram around the code.
[[gnu::noinline]] void RaiseWhereNothingCatches() noexcept
{
    RaiseLibraryError("no catcher", errGraphicsUnknown);
}

TEST(ReportDeathTest, AnUncaughtErrorEndsTheProcessWith217)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The unit is started before the raise, as nothing after it in the block can run. The expected
    // text has the caption first, then the table text, with the raised message last.
    EXPECT_EXIT(
        {
            DeathTestBox();
            StartErrorReportUnit();
            RaiseWhereNothingCatches();
        },
        ::testing::ExitedWithCode(217),
        "Qz7suite_Application Application error\nDescription: \nAn unknown error has occured in the qz7suite "
        "graphics subsystem.\nPlease report this error to the author of this application\nno catcher");
}

TEST(ReportDeathTest, AProgramExitWhereNothingUnwindsEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no RunProgram to unwind to, EndProgram must end the process itself and keep the code it
    // was given.
    EXPECT_EXIT(
        {
            StartErrorReportUnit();
            EndProgram(0);
        },
        ::testing::ExitedWithCode(0), "");
    // ReportError ends the process with 217 when called directly, here without an exception and
    // without starting the unit first.
    EXPECT_EXIT(
        {
            DeathTestBox();
            ReportError("direct", errUnknown);
        },
        ::testing::ExitedWithCode(217), "Description: \ndirect\n");
}

} // namespace
} // namespace qz7
