// The game in progress: saved after every step play can go on from, taken
// back after the program was killed at any of them (a real process, killed
// with SIGKILL), so that the game ends with the same record as one never
// stopped; a saved game that cannot be taken is refused whole and moved aside.

#include "game/records/SavedGame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "game/analysis/Claim.h"
#include "game/flow/Engine.h"
#include "lib/core/SafeFile.h"
#include "tests/game/flow/ClaimingSeat.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

constexpr int64_t StartTime = 1767225600;

class TEMPFOLDER {
public:
    TEMPFOLDER()
    {
        std::string pattern = (fs::temp_directory_path() / "saved-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TEMPFOLDER()
    {
        std::error_code error;
        fs::remove_all(Path, error);
    }
    fs::path Path;
};

// The game's record and save in one folder, as the program keeps them.
struct TKEPT {
    explicit TKEPT(const fs::path& folder)
        : Sink(folder), Recorder(Sink), Save(folder), Keeper(Recorder, Save)
    {
        Recorder.Clock = [] { return StartTime + 60; };
    }
    TFILESINK Sink;
    THANDRECORDER Recorder;
    TGAMESAVE Save;
    TGAMEKEEPER Keeper;
};

// The engine of the game: the computer rules in all four seats, or with
// claims seat 0 claiming as TCLAIMINGSEAT does, refereed by the solver.
std::unique_ptr<TENGINE> MakeEngine(bool claims)
{
    TSEATS seats;
    if (claims)
        seats[SeatPlayer] = std::make_unique<testing::TCLAIMINGSEAT<TCOMPUTERSEAT>>();
    auto engine = std::make_unique<TENGINE>(std::move(seats));
    if (claims)
        engine->ClaimReferee = [](const TableState& table, int32_t seat) { return ClaimHolds(table, seat); };
    return engine;
}

// A new game from seed, played to its end; stopAfter: the save after which
// the program kills itself (0: never); onSave hears the number of each save.
void PlayNewGame(const fs::path& folder, uint64_t seed, int32_t stopAfter, bool claims = false,
                 const std::function<void(int32_t)>& onSave = nullptr)
{
    TKEPT kept(folder);
    const std::unique_ptr<TENGINE> made = MakeEngine(claims);
    TENGINE& engine = *made;
    engine.Random = TRANDOM(seed);
    engine.NewGame();
    TGAMEINFO info;
    info.Seed = seed;
    info.Time = StartTime;
    kept.Recorder.StartGame(info, 1);
    int32_t saves = 0;
    if (stopAfter > 0 || onSave)
        kept.Keeper.AfterSave = [&] {
            if (++saves == stopAfter)
                kill(getpid(), SIGKILL);
            if (onSave)
                onSave(saves);
        };
    engine.Watcher = &kept.Keeper;
    engine.PlayGame();
}

// The next start: the saved game taken back and played to its end.
void ContinueSavedGame(const fs::path& folder, bool claims = false)
{
    TKEPT kept(folder);
    std::string message;
    const std::optional<TSAVEDGAME> saved = kept.Save.Load(message);
    ASSERT_TRUE(saved) << message;
    const std::unique_ptr<TENGINE> made = MakeEngine(claims);
    TENGINE& engine = *made;
    engine.State() = saved->State;
    kept.Recorder.Restore(saved->Record);
    engine.Watcher = &kept.Keeper;
    engine.PlayGame();
}

std::string RecordOf(const fs::path& folder)
{
    return qz7::ReadSmallFile((folder / "hands.jsonl").string(), MaxRecordBytes);
}

TEST(SavedGame, AGameKilledAfterAnyStepEndsWithTheRecordOfOneNeverStopped)
{
    constexpr uint64_t seed = 12;
    TEMPFOLDER whole;
    PlayNewGame(whole.Path, seed, 0);
    const std::string expected = RecordOf(whole.Path);
    EXPECT_FALSE(fs::exists(whole.Path / "game.json")) << "a finished game leaves nothing to continue";
    // The deal, bids, the contract, the discard, tricks and a score, of the
    // first hand and of later ones.
    for (int32_t stopAfter : {1, 2, 3, 5, 7, 8, 12, 17, 18, 19, 20, 33, 50, 71, 90}) {
        TEMPFOLDER folder;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayNewGame(folder.Path, seed, stopAfter);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue; // the game had fewer saves than that
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stopped after save " << stopAfter;
        ContinueSavedGame(folder.Path);
        EXPECT_EQ(RecordOf(folder.Path), expected) << "stopped after save " << stopAfter;
    }
}

// A claim ends its hand at once with the score, which is saved as every
// score is: a game with claims stopped just before the first claimed hand's
// claim or just after its score ends with the record of one never stopped.
TEST(SavedGame, AGameStoppedAroundAClaimEndsAlike)
{
    constexpr uint64_t seed = 12;
    TEMPFOLDER whole;
    // The saves around the first claimed hand: the last before the claim
    // and the score's, after which the record holds its claim.
    std::vector<int32_t> stops;
    size_t claimsRecorded = 0;
    PlayNewGame(whole.Path, seed, 0, true, [&](int32_t save) {
        std::error_code error;
        if (!stops.empty() || !fs::exists(whole.Path / "hands.jsonl", error))
            return;
        const std::string record = RecordOf(whole.Path);
        size_t claims = 0;
        for (size_t at = record.find("\"claim\""); at != std::string::npos;
             at = record.find("\"claim\"", at + 1))
            ++claims;
        if (claims > claimsRecorded)
            stops.insert(stops.end(), {save - 1, save});
        claimsRecorded = claims;
    });
    const std::string expected = RecordOf(whole.Path);
    ASSERT_FALSE(stops.empty()) << "no claim held in this game";
    for (int32_t stopAfter : stops) {
        TEMPFOLDER folder;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayNewGame(folder.Path, seed, stopAfter, true);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stopped after save " << stopAfter;
        ContinueSavedGame(folder.Path, true);
        EXPECT_EQ(RecordOf(folder.Path), expected) << "stopped after save " << stopAfter;
    }
}

TEST(SavedGame, ASavedGameReadsBackAsItWasWritten)
{
    TSAVEDGAME saved;
    saved.State.Phase = PhasePlay;
    saved.State.ScoreUs = 120;
    saved.State.Random = TRANDOM(99);
    saved.Record.Game = 4;
    saved.Record.HandNumber = 2;
    saved.Record.TricksDone = 3;
    saved.Record.Info.Seed = UINT64_MAX;
    saved.Record.Info.Stream = 12345678901234567890u;
    saved.Record.Info.Levels = {"player", "expert", "computer", "expert"};
    saved.Record.Lines = "{\"event\":\"deal\",\"game\":4,\"hand\":2}\n";
    EXPECT_EQ(SavedGameFromText(SavedGameText(saved)), saved);
}

// Each row spoils a real saved game one way; every one is refused whole,
// the file moved aside and the reason given.
TEST(SavedGame, ASpoiltSaveIsRefusedAndMovedAside)
{
    TEMPFOLDER source;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayNewGame(source.Path, 3, 9);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string good = qz7::ReadSmallFile((source.Path / "game.json").string(), MaxSavedGameBytes);
    const size_t stateStart = good.find('\n') + 1;
    const size_t linesStart = good.find('\n', stateStart) + 1;
    struct Row {
        const char* Name;
        std::string Text;
        const char* Reason;
    };
    std::string otherVersion = good;
    otherVersion.replace(otherVersion.find("\"version\":1"), 11, "\"version\":2");
    std::string badState = good;
    badState.replace(stateStart + 1, 5, "#####");
    std::string badLine = good;
    badLine.replace(linesStart + 3, 4, "\x01\x02\x03\x04");
    std::string badSeed = good;
    badSeed.replace(badSeed.find("\"seed\":\"") + 8, 1, "x");
    const Row rows[] = {
        {"another version", otherVersion, "another version"},
        {"cut in the header", good.substr(0, 40), "middle of a line"},
        {"cut in the state", good.substr(0, stateStart + 100), "middle of a line"},
        {"cut in the hand's lines", good.substr(0, good.size() - 5), "middle of a line"},
        {"a damaged state", badState, "state is damaged"},
        {"a damaged hand line", badLine, "hand in progress"},
        {"a seed that is no number", badSeed, "no number"},
        {"no saved game", "{\"format\":\"something else\"}\n", "no saved game"},
        {"empty", "", "middle of a line"},
    };
    for (const Row& row : rows) {
        TEMPFOLDER folder;
        const TGAMESAVE save(folder.Path);
        qz7::WriteFileSafely(save.Path().string(), row.Text);
        std::string message;
        EXPECT_FALSE(save.Load(message)) << row.Name;
        EXPECT_NE(message.find(row.Reason), std::string::npos) << row.Name << ": " << message;
        EXPECT_FALSE(fs::exists(save.Path())) << row.Name;
        EXPECT_TRUE(fs::exists(save.RefusedPath())) << row.Name;
    }
}

} // namespace
} // namespace carrowby
