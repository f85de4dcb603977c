/*
 * Builds a game object over a fresh program directory and checks that it starts idle, with no
 * score and the default names, then that one shuffle and deal gives every hand ten cards.
 */
#include "game/flow/MainGame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "game/settings/Settings.h"
#include "lib/core/ProgramDir.h"

namespace carrowby {
namespace {

TEST(MainGame, StartsIdleWithDefaultNamesWhenNoSettingsExist)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("carrowby-flow-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "resource" / "settings");
    qz7::SetProgramDirectory(root);
    DefaultSettings();
    {
        // The inner scope ends the game before its program directory is reset and removed.
        TMAINGAME game;
        EXPECT_EQ(game.Phase, PhaseIdle);
        EXPECT_FALSE(game.QuitRequested);
        EXPECT_EQ(game.ScoreUs, 0);
        EXPECT_EQ(game.ScoreThem, 0);
        EXPECT_EQ(game.NextOpener, 0);
        EXPECT_EQ(PlayerNames, (std::array<std::string, 4>{"Marten", "Odile", "Runa", "Tobin"}));
        game.ShuffleAndDeal();
        for (const Hand& hand : game.Table.Hands)
            EXPECT_EQ(hand.Count, 10);
    }
    qz7::SetProgramDirectory({});
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace carrowby
