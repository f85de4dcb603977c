// A stand-in for speech-dispatcher's client library, for the tests that play
// the game by ear: the game's loader finds it as libspeechd.so.2 through
// LD_LIBRARY_PATH, and every text the game says is written as one line to
// the file that CARROWBY_HEARD names (a cancel as "(hush)"), so that a test
// hears what a player would.

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex Guard;
int Connection = 0;

void Write(const char* text)
{
    const char* path = std::getenv("CARROWBY_HEARD");
    if (!path)
        return;
    std::lock_guard lock(Guard);
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", text);
        std::fclose(file);
    }
}

} // namespace

extern "C" {

void* spd_open(const char*, const char*, const char*, int)
{
    return &Connection;
}

int spd_say(void*, int, const char* text)
{
    Write(text);
    return 0;
}

int spd_set_voice_rate(void*, int)
{
    return 0;
}

int spd_cancel(void*)
{
    Write("(hush)");
    return 0;
}

void spd_close(void*) {}
}
