// The leak checker's built-in suppressions, compiled into every program that
// uses the platform when the build has the sanitizers. Once SDL has connected
// to the session bus (a real display, the message boxes), the system's D-Bus
// library keeps a few allocations for the life of the process, which the
// checker would report at exit and so fail a game that ends normally. Only
// system libraries are named here, by their file: a leak of the program's
// own code is still reported and still fails.

#if defined(__SANITIZE_ADDRESS__)
#define QZ7_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ7_LEAK_CHECKER 1
#endif
#endif

#ifdef QZ7_LEAK_CHECKER
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif
