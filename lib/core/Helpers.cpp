/*
 * Implements the bit, distance, text, version and number helpers as free functions that keep no
 * state between calls. Text comes in as views and goes out as new strings, so a result doesn't
 * depend on the caller's buffer. Out-of-range arguments and unparsable text mostly give an empty
 * string, 0 or -1 instead of an error. EscapeControlBytes relies on the file-local
 * PrintableUtf8Length to decide which bytes above ASCII may pass unchanged.
 */
#include "lib/core/Helpers.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace qz7 {

int32_t LowestSetBit(uint32_t v)
{
    return v == 0 ? -1 : std::countr_zero(v);
}

// Counts bits rather than giving an index: 8 gives 4, where LowestSetBit gives 3. Zero gives -1,
// not 0.
int32_t BitLength(uint32_t v)
{
    return v == 0 ? -1 : 32 - std::countl_zero(v);
}

float Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The squares are summed in 64 bits: far-apart points would overflow 32.
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

std::string TextBetween(std::string_view s, std::string_view open, std::string_view close)
{
    const size_t start = s.find(open);
    if (start == std::string_view::npos)
        return {};
    // The search for close starts after open, so equal marks work: a'b'c with the quote ' gives b.
    // With no closing mark, find returns npos and substr takes everything to the end.
    const std::string_view rest = s.substr(start + open.size());
    return std::string(rest.substr(0, rest.find(close)));
}

std::string TextBetween(std::string_view s, char quote)
{
    const std::string_view q(&quote, 1);
    return TextBetween(s, q, q);
}

std::string TextFrom(std::string_view s, int32_t n)
{
    // Positions below 1 count as 1, which also keeps n - 1 from wrapping round as an unsigned
    // offset.
    if (n < 1)
        n = 1;
    if (static_cast<size_t>(n) > s.size())
        return {};
    return std::string(s.substr(n - 1));
}

std::string TextLeft(std::string_view s, int32_t n)
{
    if (n <= 0)
        return {};
    return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string TextRight(std::string_view s, int32_t n)
{
    if (n <= 0)
        return {};
    if (static_cast<size_t>(n) >= s.size())
        return std::string(s);
    return std::string(s.substr(s.size() - n));
}

std::string TextCycle(std::string_view s, int32_t n)
{
    std::string out;
    if (n <= 0 || s.empty())
        return out;
    out.reserve(n);
    // The index wraps at the end of s: "abc" with n = 5 gives "abcab".
    for (int32_t i = 0; i < n; ++i)
        out.push_back(s[i % s.size()]);
    return out;
}

std::string TextUntilAny(std::string_view s, std::string_view stops)
{
    return std::string(s.substr(0, s.find_first_of(stops)));
}

bool HasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20;
        // the cast prevents that.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return true;
    }
    return false;
}

std::string ApplyEditKey(std::string_view text, int32_t key, bool extended)
{
    std::string out(text);
    // Extended keys are handled apart because their scan codes overlap character codes: 0x53 is
    // Delete here but the letter S below.
    if (extended) {
        if (key == ExtendedDeleteKey && !out.empty())
            out.pop_back();
        return out;
    }
    switch (key) {
    case 8:
        if (!out.empty())
            out.pop_back();
        break;
    case 9:
    case 13:
    case 27:
        break;
    default:
        out.push_back(static_cast<char>(key));
        break;
    }
    return out;
}

uint32_t MakeVersion(uint32_t major, uint32_t minor, uint32_t build)
{
    // Major takes the top 8 bits, minor the middle 16 and build the low 8, so 1, 2, 3 gives
    // 0x01000203. The masks stop a large part from spilling into its neighbour.
    return ((major & 0xFF) << 24) + ((minor & 0xFFFF) << 8) + (build & 0xFF);
}

std::string VersionText(uint32_t v)
{
    const uint32_t major = v >> 24;
    if (major == 255)
        return "obsolete";
    const uint32_t minor = (v >> 8) & 0xFFFF;
    const uint32_t build = v & 0xFF;
    std::string text = std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    if (build != 0) {
        text += '.';
        text += std::to_string(build);
    }
    return text;
}

int32_t TextToInt(std::string_view s)
{
    // Accepts an optional sign and decimal digits, nothing else; anything
    // that is not a whole number in range gives 0.
    if (!s.empty() && s.front() == '+') {
        // from_chars accepts a minus but not a plus, so the plus is removed here; "+-5" must then
        // be refused explicitly.
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return 0;
    }
    if (s.empty())
        return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check rejects trailing characters: "12x" parses as 12 but stops before the x.
    if (error != std::errc() || end != s.data() + s.size())
        return 0;
    return value;
}

std::string IntToText(int32_t n)
{
    return std::to_string(n);
}

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// start of s that encodes a character from U+00A0 on (the C1 controls
// U+0080..U+009F count as not printable), or 0. Overlong forms, surrogates
// and values past U+10FFFF are not well formed.
size_t PrintableUtf8Length(std::string_view s)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // Indexed by sequence length, this catches overlong forms: E0 80 80 decodes to 0, below the
    // 0x800 that three bytes require.
    static constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value < 0xA0 ? 0 : length;
}

} // namespace

std::string EscapeControlBytes(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A rejected sequence is escaped one byte at a time and scanning resumes at the next byte,
        // so C2 followed by A becomes \xC2A and the letter survives.
        if (const size_t length = c >= 0x80 ? PrintableUtf8Length(text.substr(i)) : 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 15];
        ++i;
    }
    return out;
}

} // namespace qz7
