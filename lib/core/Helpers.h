#pragma once
// Number and text helpers used across the library and the game.
// Integers are signed 32-bit; text positions count from 1.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qz7 {

inline int32_t MaxInt(int32_t a, int32_t b)
{
    return b > a ? b : a;
}
inline int32_t MinInt(int32_t a, int32_t b)
{
    return b < a ? b : a;
}
// Limits to hi first, then raises to lo, so lo wins when lo > hi.
inline int32_t ClampInt(int32_t lo, int32_t v, int32_t hi)
{
    if (v > hi)
        v = hi;
    if (v < lo)
        v = lo;
    return v;
}
inline void SwapInt(int32_t& a, int32_t& b)
{
    std::swap(a, b);
}
inline int32_t SignOf(int32_t v)
{
    return (v > 0) - (v < 0);
}
int32_t LowestSetBit(uint32_t v);
int32_t BitLength(uint32_t v);
inline float MaxSingle(float a, float b)
{
    return b > a ? b : a;
}
float Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

inline std::string ChooseText(bool flag, std::string_view whenTrue, std::string_view whenFalse)
{
    return std::string(flag ? whenTrue : whenFalse);
}
std::string TextBetween(std::string_view s, std::string_view open, std::string_view close);
std::string TextBetween(std::string_view s, char quote);
std::string TextFrom(std::string_view s, int32_t n);
std::string TextLeft(std::string_view s, int32_t n);
std::string TextRight(std::string_view s, int32_t n);
std::string TextCycle(std::string_view s, int32_t n);
std::string TextUntilAny(std::string_view s, std::string_view stops);
// Whether the text holds a control character (below 0x20, or 0x7F), NUL among them.
bool HasControlCharacter(std::string_view text);

// Scan code of the Delete key, as an extended key.
inline constexpr int32_t ExtendedDeleteKey = 0x53;
// The typing rule of the edit boxes; returns the edited text.
std::string ApplyEditKey(std::string_view text, int32_t key, bool extended);

uint32_t MakeVersion(uint32_t major, uint32_t minor, uint32_t build);
std::string VersionText(uint32_t v);
int32_t TextToInt(std::string_view s);
std::string IntToText(int32_t n);

// Text from outside the program (a command line, a file's bytes) made safe to
// print on one line of a terminal: every control byte (below 0x20, 0x7F, a
// C1 control written in UTF-8) and every byte that is not part of
// well-formed UTF-8 becomes \xNN in upper-case hex, NUL included, so nothing
// is cut, no line is broken and no escape sequence reaches the terminal.
// Printable ASCII and well-formed UTF-8 stay as they are.
std::string EscapeControlBytes(std::string_view text);

template <class T> void FreeAndClear(std::unique_ptr<T>& variable)
{
    variable.reset();
}

} // namespace qz7
