// Where the resource tree and the settings are found: beside the program in
// a build folder, under share/ and the player's configuration folder when
// installed.

#include "game/settings/GamePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "game/settings/Settings.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class TENVVAR {
public:
    // A null value removes the variable instead of setting it. Name keeps the caller's pointer, so
    // the string must outlive the object.
    TENVVAR(const char* name, const char* value) : Name(name)
    {
        // The old value is copied before the change, because the pointer from getenv may not
        // survive a call to setenv.
        if (const char* old = std::getenv(name))
            Old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~TENVVAR() { Old ? setenv(Name, Old->c_str(), 1) : unsetenv(Name); }

private:
    const char* Name;
    // Empty when the variable was not set at all, which is different from being set to an empty
    // text; the destructor unsets it in that case.
    std::optional<std::string> Old;
};

// Builds a throwaway prefix with a bin folder and names that as the program's directory, so both
// layouts can be made by creating folders. The program directory and the settings outlive a test,
// so TearDown resets both.
class GamePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        Root = fs::temp_directory_path() / ("carrowby-paths-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "prefix" / "bin");
        fs::create_directories(Root / "home");
        qz7::SetProgramDirectory(Root / "prefix" / "bin");
        DefaultSettings();
    }
    void TearDown() override
    {
        qz7::SetProgramDirectory({});
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Root);
        DefaultSettings();
    }
    fs::path Beside() const { return Root / "prefix" / "bin" / "resource"; }
    fs::path Installed() const { return Root / "prefix" / "share" / "carrowby" / "resource"; }

    fs::path Root;
};

// The steps build on each other: no tree, then only the installed one, then both. The tree beside
// the program wins whenever it exists, and it is also the fallback when there is none.
TEST_F(GamePaths, TheTreeBesideTheProgramComesFirstThenTheInstalledOne)
{
    EXPECT_EQ(ResourceDirectory(), Beside()) << "neither exists: the missing files are reported beside";
    fs::create_directories(Installed());
    EXPECT_EQ(ResourceDirectory(), Installed());
    fs::create_directories(Beside() / "settings");
    EXPECT_EQ(ResourceDirectory(), Beside());
    EXPECT_EQ(SettingsDirectory(), Beside() / "settings") << "a build folder keeps its settings beside";
}

TEST_F(GamePaths, AnInstalledGameKeepsItsSettingsInTheConfigurationFolder)
{
    fs::create_directories(Installed() / "settings");
    const std::string home = (Root / "home").string();
    const std::string config = (Root / "config").string();
    struct Case {
        const char* Name;
        const char* XdgConfigHome;
        fs::path Expected;
    };
    // The rows hold pointers into config, so that string has to live as long as the table. An
    // empty or relative value counts as unset, and the path then starts from HOME.
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", config.c_str(), Root / "config" / "carrowby"},
        {"XDG_CONFIG_HOME unset", nullptr, Root / "home" / ".config" / "carrowby"},
        {"XDG_CONFIG_HOME empty", "", Root / "home" / ".config" / "carrowby"},
        {"XDG_CONFIG_HOME relative, ignored", "relative/dir", Root / "home" / ".config" / "carrowby"},
    };
    // HOME points into the test folder, so the fallback does not depend on the account running the
    // test.
    TENVVAR homeVar("HOME", home.c_str());
    for (const Case& c : cases) {
        TENVVAR xdg("XDG_CONFIG_HOME", c.XdgConfigHome);
        EXPECT_EQ(SettingsDirectory(), c.Expected) << c.Name;
    }
}

TEST_F(GamePaths, AnUnwritableSettingsFolderBesideTheProgramIsNotUsed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root can write a read-only folder";
    fs::create_directories(Beside() / "settings");
    // The folder can still be read and entered, so the missing write permission alone must send
    // the settings to the configuration folder.
    fs::permissions(Beside() / "settings", fs::perms::owner_read | fs::perms::owner_exec);
    TENVVAR xdg("XDG_CONFIG_HOME", (Root / "config").c_str());
    EXPECT_EQ(SettingsDirectory(), Root / "config" / "carrowby");
    fs::permissions(Beside() / "settings", fs::perms::owner_all);
}

TEST_F(GamePaths, TheFirstSaveCreatesTheConfigurationFolderAndLoadingReadsIt)
{
    fs::create_directories(Installed() / "settings");
    TENVVAR xdg("XDG_CONFIG_HOME", (Root / "config").c_str());
    PlayerNames[0] = "Wren";
    SaveSettings();
    EXPECT_TRUE(fs::is_regular_file(Root / "config" / "carrowby" / "players.txt"));
    EXPECT_TRUE(fs::is_empty(Installed() / "settings")) << "nothing is written into the installed tree";
    // Clears the name from memory, so the one read back below can only come from the saved file.
    DefaultSettings();
    LoadSettings();
    EXPECT_EQ(PlayerNames[0], "Wren");
}

// A configuration folder that cannot be made (its parent is a plain file) is
// an error of the save that names the folder; nothing is left half made.
TEST_F(GamePaths, AConfigurationFolderThatCannotBeMadeIsNamedByTheSave)
{
    fs::create_directories(Installed() / "settings");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // save runs.
    std::ofstream(Root / "config") << "a file, not a folder";
    TENVVAR xdg("XDG_CONFIG_HOME", (Root / "config").c_str());
    try {
        SaveSettings();
        // Reached only if nothing was thrown; without it a save that wrongly succeeds would pass
        // the test.
        ADD_FAILURE() << "the save did not fail";
    } catch (const qz7::EQZ7FILEERROR& e) {
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the folder's path.
        EXPECT_EQ(
            std::string(e.what()).rfind((Root / "config" / "carrowby").string() + ": cannot be created", 0),
            0u)
            << e.what();
    }
    EXPECT_TRUE(fs::is_regular_file(Root / "config"));
}

} // namespace
} // namespace carrowby
