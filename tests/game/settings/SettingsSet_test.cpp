// The five settings files as one set across a crash: what an interrupted save
// leaves is finished or cleared at the next start, and a real saving process
// killed at each of its writes, syncs, renames and removals leaves the old
// five or the new five, never a mixture and never a temporary.

#include "game/settings/SettingsSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/settings/Settings.h"
#include "lib/core/ProgramDir.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

const std::vector<std::string> FiveNames = {"players.txt", "graphics.txt", "miscpref.txt", "cusbacks.txt",
                                            "variants.txt"};

using TFILES = std::map<std::string, std::string>;

class SettingsSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "carrowby-setXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        fs::create_directories(Folder());
        qz7::SetProgramDirectory(Root);
        DefaultSettings();
    }
    void TearDown() override
    {
        qz7::SetProgramDirectory({});
        DefaultSettings();
        fs::remove_all(Root);
    }
    fs::path Folder() const { return Root / "resource" / "settings"; }
    void Put(const std::string& name, const std::string& text) const
    {
        std::ofstream(Folder() / name, std::ios::binary) << text;
    }
    void PutAll(const TFILES& files) const
    {
        for (const auto& [name, text] : files)
            Put(name, text);
    }
    // Everything in the folder, name to content.
    TFILES Listing() const
    {
        TFILES files;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[entry.path().filename().string()] = text.str();
        }
        return files;
    }
    static TFILES Set(const std::string& tag)
    {
        TFILES files;
        for (const std::string& name : FiveNames)
            files[name] = tag + " " + name + "\n";
        return files;
    }
    static std::string Temporary(const std::string& name) { return "." + name + ".Ab12Cd.tmp"; }

    fs::path Root;
};

// What a start finds after a save was interrupted at one of its stages, and
// what it leaves: the new set once the marker was written, the old set before.
TEST_F(SettingsSetTest, AStartFinishesACommittedSetAndClearsAnUncommittedOne)
{
    const TFILES oldSet = Set("old"), newSet = Set("new");
    std::string marker;
    for (const std::string& name : FiveNames)
        marker += name + " " + Temporary(name) + "\n";
    struct Case {
        const char* what;
        std::function<void()> leave;
        const TFILES& expected;
    };
    const Case cases[] = {
        {"temporaries written, no marker",
         [&] {
             for (const std::string& name : FiveNames)
                 Put(Temporary(name), newSet.at(name));
         },
         oldSet},
        {"some temporaries written, the marker's own temporary begun",
         [&] {
             Put(Temporary("players.txt"), newSet.at("players.txt"));
             Put(Temporary(SettingsCommitMarker), marker.substr(0, 20));
         },
         oldSet},
        {"marker written, no rename yet",
         [&] {
             for (const std::string& name : FiveNames)
                 Put(Temporary(name), newSet.at(name));
             Put(SettingsCommitMarker, marker);
         },
         newSet},
        {"marker written, two renames done",
         [&] {
             for (size_t i = 0; i < FiveNames.size(); ++i)
                 Put(i < 2 ? FiveNames[i] : Temporary(FiveNames[i]), newSet.at(FiveNames[i]));
             Put(SettingsCommitMarker, marker);
         },
         newSet},
        {"every rename done, the marker not yet removed",
         [&] {
             PutAll(newSet);
             Put(SettingsCommitMarker, marker);
         },
         newSet},
        {"a marker that leads out of the folder or onto another file",
         [&] {
             Put(Temporary("players.txt"), newSet.at("players.txt"));
             Put(SettingsCommitMarker, "players.txt ../outside.tmp\n../outside.txt " +
                                           Temporary("players.txt") + "\ngraphics.txt " +
                                           Temporary("players.txt") + "\nno space here\n");
         },
         oldSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::remove(entry.path());
        std::ofstream(Root / "resource" / "outside.tmp") << "outside";
        PutAll(oldSet);
        Put("notes.txt", "the player's own file");
        c.leave();
        LoadSettings();
        TFILES expected = c.expected;
        expected["notes.txt"] = "the player's own file";
        EXPECT_EQ(Listing(), expected);
        EXPECT_TRUE(fs::is_regular_file(Root / "resource" / "outside.tmp"));
        EXPECT_FALSE(fs::exists(Root / "resource" / "outside.txt"));
    }
}

TEST_F(SettingsSetTest, ASaveLeavesTheFiveFilesAlone)
{
    SaveSettings();
    std::set<std::string> names;
    for (const auto& [name, text] : Listing())
        names.insert(name);
    EXPECT_EQ(names, std::set<std::string>(FiveNames.begin(), FiveNames.end()));
}

// The exit status of a shell command: its code, or 128 + the signal that ended it.
int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A real process saving a new set is killed at the n-th call of each kind of
// step, for every n until it gets through; every start after a kill finds the
// old five or the new five, whole, and nothing else in the folder.
TEST_F(SettingsSetTest, ASaveKilledAtAnyStepLeavesTheOldSetOrTheNewOne)
{
    if (RunShell("strace -qq -o /dev/null true") != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const std::string child = SAVE_CHILD;
    // The child's sanitizer may not look for leaks: its leak check needs the
    // ptrace that strace holds.
    const std::string environment = "ASAN_OPTIONS=detect_leaks=0 ";
    SaveSettings();
    const TFILES oldSet = Listing();
    ASSERT_EQ(RunShell(environment + child + " " + Root.string()), 0);
    const TFILES newSet = Listing();
    for (const std::string& name : FiveNames)
        ASSERT_NE(oldSet.at(name), newSet.at(name)) << name;

    const char* steps[] = {"write", "fsync,fdatasync", "rename,renameat,renameat2", "unlink,unlinkat"};
    for (const char* step : steps) {
        int kills = 0;
        for (int n = 1; n < 100; ++n) {
            SCOPED_TRACE(std::string(step) + " #" + std::to_string(n));
            for (const auto& entry : fs::directory_iterator(Folder()))
                fs::remove(entry.path());
            PutAll(oldSet);
            const std::string command = environment + "strace -f -qq -o /dev/null -e trace=" + step +
                                        " -e inject=" + step + ":signal=KILL:when=" + std::to_string(n) +
                                        " " + child + " " + Root.string() + " 2>/dev/null";
            const int status = RunShell(command);
            // The start after it.
            DefaultSettings();
            LoadSettings();
            const TFILES after = Listing();
            if (status == 0) {
                EXPECT_EQ(after, newSet);
                break;
            }
            ++kills;
            EXPECT_TRUE(after == oldSet || after == newSet) << testing::PrintToString(after);
        }
        EXPECT_GT(kills, 0) << step << " was never reached";
    }
}

} // namespace
} // namespace carrowby
