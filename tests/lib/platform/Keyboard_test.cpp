/*
 * Checks the path from a key press to the code a program reads. The plain tests drive the ring
 * buffer, the scan code table and the code page 437 lookup directly, without a window. The
 * KeyCodes tests go through the open test window instead: they queue SDL events, let PumpMessages
 * turn them into codes, and read those codes back out of the keyboard's buffer. That buffer is
 * shared state, so a test that compares its contents has to drain it before it queues the next
 * key.
 */
#include "lib/platform/Keyboard.h"

#include "tests/lib/platform/ShellFixture.h"

namespace qz7::test {
namespace {

// A full ring refuses the new code and keeps the old ones: codes 1 to 32 go in, and 1 to 31 come
// out in order.
TEST(KeyRing, HoldsThirtyOneCodesAndDropsTheThirtySecond)
{
    TKEYBD_BUFFERED ring;
    for (int32_t code = 1; code <= 32; ++code)
        ring.PushKey(code);
    std::vector<int32_t> read;
    while (ring.KeyPressed())
        read.push_back(ring.ReadKey());
    ASSERT_EQ(read.size(), 31u);
    for (int32_t i = 0; i < 31; ++i)
        EXPECT_EQ(read[i], i + 1);
    // The indices wrapped: the ring keeps working across the end.
    for (int round = 0; round < 3; ++round) {
        // Twenty codes stay below the 31 the ring can hold, so none is dropped in a round.
        for (int32_t code = 0; code < 20; ++code)
            ring.PushKey(0x100 + code);
        for (int32_t code = 0; code < 20; ++code)
            EXPECT_EQ(ring.ReadKey(), 0x100 + code);
    }
    EXPECT_FALSE(ring.KeyPressed());
}

TEST(KeyRing, FlushEmptiesAndKeyPressedAsksTheWaitHookOnlyWhenEmpty)
{
    // WaitHook is a plain function pointer, so the lambda can't capture and the counter has to be
    // static. A static keeps its value if the test runs again in the same process, hence the reset
    // below.
    static int calls;
    calls = 0;
    TKEYBD_BUFFERED ring;
    ring.WaitHook = [] { ++calls; };
    ring.PushKey('a');
    EXPECT_TRUE(ring.KeyPressed());
    EXPECT_EQ(calls, 0);
    ring.FlushKeys();
    EXPECT_FALSE(ring.KeyPressed());
    EXPECT_EQ(calls, 2); // the flush's last test and the one above
}

TEST(TranslateKey, MapsFunctionAndCursorScanCodesKeepingTheHighBits)
{
    TKEYBD_BUFFERED keyboard;
    struct Case {
        int32_t in, out;
    };
    // Two ranges are shifted by a fixed offset: 0x13B becomes 0x201, so 0x144, nine further on,
    // becomes 0x20A; 0x147 becomes 0x301, so 0x152 becomes 0x30C. Their neighbours 0x145, 0x146
    // and 0x153 come back unchanged. In 0x10148 the low part turns into 0x302 and the bit above it
    // stays.
    const Case cases[] = {
        {0x13B, 0x201}, {0x144, 0x20A}, {0x185, 0x20B}, {0x186, 0x20C}, {0x147, 0x301},     {0x148, 0x302},
        {0x152, 0x30C}, {0x153, 0x153}, {0x146, 0x146}, {0x61, 0x61},   {0x10148, 0x10302}, {0x145, 0x145},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyboard.TranslateKey(c.in), c.out) << std::hex << c.in;
}

TEST(CodePage437, TypedCharactersTakeTheirFontCodes)
{
    EXPECT_EQ(UnicodeToCodePage437('A'), 'A');
    EXPECT_EQ(UnicodeToCodePage437(0xE9), 0x82); // e acute
    EXPECT_EQ(UnicodeToCodePage437(0xC9), 0x90); // E acute
    EXPECT_EQ(UnicodeToCodePage437(0xDF), 0xE1); // sharp s
    EXPECT_EQ(UnicodeToCodePage437(0xA3), 0x9C); // pound sign
    EXPECT_EQ(UnicodeToCodePage437(0xA0), 0xFF);
    EXPECT_EQ(UnicodeToCodePage437(0x20AC), 0); // the euro sign has no place
}

using KeyCodes = ShellTest;

TEST_F(KeyCodes, KeyDownEventsGiveTheLibraryCodes)
{
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint16_t mod;
        // Null queues the key press alone, so the code has to come from the key and its modifiers.
        // Otherwise a text event follows the press and its character takes precedence.
        const char* text;
        int32_t code;
    };
    // Caps lock and shift cancel each other out. Keypad 7 shares 0x301 with home until num lock
    // turns it into a digit. The bytes C3 A9 are e acute in UTF-8 and have to end up as the single
    // code 0x82.
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, nullptr, 0x61},
        {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, nullptr, 0x41},
        {"caps a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, nullptr, 0x41},
        {"caps shift a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT, nullptr, 0x61},
        {"shift 2", SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, nullptr, '@'},
        {"shift 2 typed as quote", SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, "\"", '"'},
        {"typed text wins", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "A", 0x41},
        {"typed e acute", SDL_SCANCODE_2, SDLK_2, KMOD_NONE, "\xC3\xA9", 0x82},
        {"layout key e acute", SDL_SCANCODE_2, 0xE9, KMOD_NONE, nullptr, 0x82},
        {"layout key shift e acute", SDL_SCANCODE_2, 0xE9, KMOD_LSHIFT, nullptr, 0x90},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, nullptr, 0x20},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, 8},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, 9},
        {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, 13},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, 13},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, 27},
        {"ctrl c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, 3},
        {"ctrl 5 types nothing", SDL_SCANCODE_5, SDLK_5, KMOD_LCTRL, nullptr, 0x106},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, 0x201},
        {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, nullptr, 0x205},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, nullptr, 0x20A},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, nullptr, 0x20B},
        {"shift F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, nullptr, 0x20C},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, 0x153},
        {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, nullptr, 0x301},
        {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, 0x302},
        {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, nullptr, 0x303},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, 0x305},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, 0x307},
        {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, nullptr, 0x309},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, 0x30A},
        {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, 0x30B},
        {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, nullptr, 0x30C},
        {"keypad 7 without num lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, nullptr, 0x301},
        {"keypad 5 without num lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, nullptr, 0x306},
        {"keypad 7 with num lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, nullptr, '7'},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, nullptr, '-'},
        {"left shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, 0x12A},
        {"pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, nullptr, 0x145},
    };
    for (const Case& c : cases) {
        QueueKey(c.scancode, c.sym, c.mod, c.text);
        PumpMessages();
        // BufferedKeys empties the buffer as it reads, so the cases don't mix. Comparing the
        // complete list also catches a press that yields two codes, one from the key and one from
        // its text.
        EXPECT_EQ(BufferedKeys(), std::vector<int32_t>{c.code}) << c.what;
    }
}

TEST_F(KeyCodes, SystemKeysAndStrayTextGiveNothing)
{
    QueueKey(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    QueueKey(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "q", sizeof typed.text.text);
    SDL_PushEvent(&typed);
    PumpMessages();
    EXPECT_TRUE(BufferedKeys().empty());
}

TEST_F(KeyCodes, AutoRepeatGivesEveryCodeInOrder)
{
    QueueKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    QueueKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, true);
    QueueKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, true);
    // A press and its text together give one 'b', so these two presses give two codes and not
    // four.
    QueueKey(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b");
    QueueKey(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b", true);
    PumpMessages();
    EXPECT_EQ(BufferedKeys(), (std::vector<int32_t>{0x307, 0x307, 0x307, 'b', 'b'}));
}

TEST_F(KeyCodes, ReadKeyPumpsUntilAKeyArrives)
{
    // The motion is queued ahead of the key, so ReadKey has to pump past it. The mouse position
    // below shows that it was handled on the way and not thrown away.
    QueueMotion(3, 4, 0);
    QueueKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(ReadKey(), 13);
    EXPECT_EQ(GetMouse().X(), 3);
}

TEST_F(KeyCodes, ClosingTheShellStopsTheKeyboardWaitingOnIt)
{
    EXPECT_EQ(GetKeyboard().WaitHook, &PumpMessages);
    // TearDown stops the unit again, so a second stop has to be accepted.
    StopWindowShellUnit();
    EXPECT_EQ(GetKeyboard().WaitHook, nullptr);
    EXPECT_EQ(ReadKey(), 0); // nothing can arrive: it returns instead of hanging
}

} // namespace
} // namespace qz7::test
