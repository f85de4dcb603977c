// The entry of every test program. The headless drivers, the switched-off
// frame pacing and the seed-corpus folder are set here rather than through
// CTest, so that a test program run by hand behaves as under ctest; a value
// the caller already set is kept.

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QZ7_NO_VSYNC", "1", 0);
    setenv("QZ7_CORPUS_DIR", QZ7_TEST_CORPUS_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
