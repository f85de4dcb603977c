/*
 * Checks that the program's folder comes from the executable's path and does not depend on the
 * current folder. ProgramDirectoryOf gets made-up paths, including ones it must refuse, and
 * ProgramDirectory is then asked in the running process after the current folder has been moved.
 */
#include "lib/core/ProgramDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/core/Errors.h"

namespace qz7 {
namespace {

namespace fs = std::filesystem;

TEST(ProgramDirectory, IsTheExecutablesFolderAndNeverTheCurrentOne)
{
    struct Case {
        fs::path exe;
        fs::path folder; // empty: refused
    };
    const Case cases[] = {
        {"/opt/carrowby/bin/carrowby", "/opt/carrowby/bin"},
        {"/carrowby", "/"},
        {"", ""},         // the executable's path could not be read
        {"carrowby", ""}, // a bare name would mean the current folder
    };
    for (const Case& c : cases) {
        if (!c.folder.empty()) {
            EXPECT_EQ(ProgramDirectoryOf(c.exe), c.folder) << c.exe;
            continue;
        }
        try {
            ProgramDirectoryOf(c.exe);
            // Reached only when nothing was thrown; ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << c.exe << " gave a folder";
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_EQ(e.ErrorCode, errUnknown);
            EXPECT_NE(std::string(e.what()).find("program's own path could not be read"), std::string::npos)
                << e.what();
        }
    }
}

TEST(ProgramDirectory, FollowsTheRunningExecutableWhereverTheProgramStarted)
{
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(ProgramDirectory(), ProgramPath().parent_path());
    EXPECT_NE(ProgramDirectory(), fs::current_path());
    fs::current_path(before);
}

} // namespace
} // namespace qz7
