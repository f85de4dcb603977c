// The leak checker's built-in suppressions for the platform tests. A test
// that lets SDL look for a real display (the no-display tests) connects SDL
// to the session bus, and the system's D-Bus library keeps a few allocations
// for the life of the process, as the real-window tests' lsan.supp says.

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
