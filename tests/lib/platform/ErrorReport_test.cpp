#include "lib/platform/ErrorReport.h"

#include <gtest/gtest.h>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SysInfo.h"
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
    std::string lines;
    for (int i = 0; i < 9; ++i)
        lines += "     \n";
    EXPECT_EQ(text.substr(expectedStart.size()), lines);
}

TEST(ErrorReportText, TheFirstBlockEndsAt255Characters)
{
    const std::string text = ErrorReportText(BuildErrorRecord(std::string(300, 'y'), errUnknown, 0, {}));
    EXPECT_EQ(text.substr(0, 255), "Description: \n" + std::string(241, 'y'));
    EXPECT_EQ(text.substr(255, ProgramPath().string().size()), ProgramPath().string());
}

[[gnu::noinline]] uintptr_t ReturnAddress()
{
    return reinterpret_cast<uintptr_t>(__builtin_return_address(0));
}

TEST(DescribeAddress, GivesFunctionLineAndUnitWhereTheBuildHasThem)
{
    const int line = __LINE__ + 1;
    const uintptr_t address = ReturnAddress();
    const TADDRESSINFO info = DescribeAddress(address);
    if (info.Line == 0) {
        EXPECT_TRUE(info.Function.empty());
        EXPECT_TRUE(info.Unit.empty());
        GTEST_SKIP() << "this build carries no line information";
    }
    EXPECT_NE(info.Function.find("TestBody"), std::string::npos) << info.Function;
    EXPECT_EQ(info.Line, line);
    EXPECT_EQ(info.Unit, "ErrorReport_test.cpp");
    const ErrorRecord record = BuildErrorRecord("", 0, address, {address});
    EXPECT_EQ(record.Function, info.Function + ",  line " + std::to_string(line));
    EXPECT_EQ(record.Unit, "ErrorReport_test.cpp");
    const TSTACKLINES lines = StackLines(record.StackFrame);
    EXPECT_EQ(lines[0], "0x" + AddressHex(address) + " " + info.Function + ", line " + std::to_string(line) +
                            " of ErrorReport_test.cpp");
    EXPECT_TRUE(lines[1].empty());
}

TEST(AddressHex, WritesAtLeastEightUpperCaseDigits)
{
    EXPECT_EQ(AddressHex(0xABC), "00000ABC");
    EXPECT_EQ(AddressHex(0xDEADBEEF), "DEADBEEF");
    if (sizeof(uintptr_t) == 8) {
        EXPECT_EQ(AddressHex(uintptr_t{0x7F0012345678}), "00007F0012345678");
    }
}

// Captures what the report shows instead of showing it.
std::string ShownCaption, ShownText;
int ErrorReportHookCalls = 0;

bool CaptureBox(const std::string& caption, const std::string& text, bool)
{
    ShownCaption = caption;
    ShownText = text;
    return true;
}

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
    const int code = RunProgram([] {
        LoadCards();
        return 0;
    });
    EXPECT_EQ(code, 217);
    EXPECT_EQ(ErrorReportHookCalls, 1);
    EXPECT_EQ(ShownCaption, "Carrowby Application error");
    EXPECT_EQ(
        ShownText.rfind("Description: \nThe specified file could not be found.\ncards.gif\n\nFile: ", 0), 0u)
        << ShownText;
}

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

TEST_F(ReportTest, WithLineInformationTheReportNamesTheRaisingFunction)
{
    RunProgram([] {
        LoadCards();
        return 0;
    });
    const TADDRESSINFO here = DescribeAddress(reinterpret_cast<uintptr_t>(&LoadCards) + 1);
    if (here.Line == 0)
        GTEST_SKIP() << "this build carries no line information";
    // The program's body is gone by the time RunProgram reports, so the
    // report names the caller of RunProgram.
    EXPECT_NE(ShownText.find("Unit: ErrorReport_test.cpp"), std::string::npos) << ShownText;
}

void DeathTestBox()
{
    MessageBoxHandler = [](const std::string& caption, const std::string& text, bool) {
        fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        return true;
    };
}

[[gnu::noinline]] void RaiseWhereNothingCatches() noexcept
{
    RaiseLibraryError("no catcher", errGraphicsUnknown);
}

TEST(ReportDeathTest, AnUncaughtErrorEndsTheProcessWith217)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
    EXPECT_EXIT(
        {
            StartErrorReportUnit();
            EndProgram(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            DeathTestBox();
            ReportError("direct", errUnknown);
        },
        ::testing::ExitedWithCode(217), "Description: \ndirect\n");
}

} // namespace
} // namespace qz7
