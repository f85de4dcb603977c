// The entry of every test program. The headless drivers, the switched-off
// frame pacing and the seed-corpus folder are set here rather than through
// CTest, so that a test program run by hand behaves as under ctest; a value
// the caller already set is kept. The state folder (the game's records) is
// always one of the test program's own, removed at the end, so that no test
// writes into the tester's.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QZ7_NO_VSYNC", "1", 0);
    setenv("QZ7_CORPUS_DIR", QZ7_TEST_CORPUS_DIR, 0);
    std::string state = (std::filesystem::temp_directory_path() / "qz7-state-XXXXXX").string();
    const bool haveState = mkdtemp(state.data()) != nullptr;
    if (haveState)
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code error;
    if (haveState)
        std::filesystem::remove_all(state, error);
    return status;
}
