/*
 * Holds the small number and text helpers to fixed results by comparing calls with literal
 * expected values. The tests share no state and can run in any order; the larger sets of inputs
 * are tables walked by a loop that adds row data to the failure message. The edge rows matter
 * most, since they fix what callers get for empty, missing, out-of-range or malformed input.
 */
#include "lib/core/Helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace qz7 {
namespace {

TEST(NumberHelpers, MinMaxClampSign)
{
    EXPECT_EQ(MaxInt(3, 5), 5);
    EXPECT_EQ(MinInt(3, 5), 3);
    // The arguments are lo, value, hi: in the next line the value 7 exceeds hi and gives 5.
    EXPECT_EQ(ClampInt(10, 3, 5), 10); // lo wins when lo > hi
    EXPECT_EQ(ClampInt(0, 7, 5), 5);
    EXPECT_EQ(ClampInt(0, -7, 5), 0);
    EXPECT_EQ(ClampInt(0, 3, 5), 3);
    EXPECT_EQ(SignOf(-9), -1);
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(SignOf(4), 1);
    int32_t a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(MaxSingle(1.5f, 2.5f), 2.5f);
}

TEST(NumberHelpers, Bits)
{
    EXPECT_EQ(BitLength(1), 1);
    EXPECT_EQ(BitLength(0x80000000u), 32);
    // BitLength counts from one and LowestSetBit from zero, so 0x80000000 gives 32 and 31. Zero
    // has no set bit and gives -1 in both.
    EXPECT_EQ(BitLength(0), -1);
    EXPECT_EQ(LowestSetBit(0x00F80000u), 19);
    EXPECT_EQ(LowestSetBit(0), -1);
    EXPECT_EQ(LowestSetBit(0x80000000u), 31);
}

TEST(NumberHelpers, Distance)
{
    EXPECT_FLOAT_EQ(Distance(0, 0, 3, 4), 5.0f);
    EXPECT_FLOAT_EQ(Distance(3, 4, 0, 0), 5.0f);
    // Far-apart points whose squared sum does not fit 32 bits.
    EXPECT_NEAR(Distance(-40000, 0, 40000, 0), 80000.0f, 0.5f);
}

TEST(TextHelpers, BetweenFromLeftRight)
{
    EXPECT_EQ(TextBetween("a[bc]d", "[", "]"), "bc");
    EXPECT_EQ(TextBetween("abc", "[", "]"), "");
    // A missing closing mark takes the text to its end, whereas a missing opening mark gives an
    // empty result.
    EXPECT_EQ(TextBetween("a[bcd", "[", "]"), "bcd");
    EXPECT_EQ(TextBetween("key=\"value\" x", '"'), "value");
    EXPECT_EQ(TextBetween("key=value", '"'), "");
    // Positions count from one, so 3 starts at 'c'; 0 acts like 1, and a position past the end
    // gives an empty text.
    EXPECT_EQ(TextFrom("abcdef", 3), "cdef");
    EXPECT_EQ(TextFrom("abc", 0), "abc");
    EXPECT_EQ(TextFrom("abc", 4), "");
    EXPECT_EQ(TextFrom("abc", 3), "c");
    EXPECT_EQ(TextLeft("abcdef", 2), "ab");
    EXPECT_EQ(TextLeft("ab", 5), "ab");
    EXPECT_EQ(TextLeft("ab", 0), "");
    EXPECT_EQ(TextLeft("ab", -1), "");
    EXPECT_EQ(TextRight("abcdef", 2), "ef");
    EXPECT_EQ(TextRight("ab", 5), "ab");
    EXPECT_EQ(TextCycle("ab", 5), "ababa");
    EXPECT_EQ(TextCycle("ab", 0), "");
    EXPECT_EQ(TextCycle("", 3), "");
    EXPECT_EQ(TextUntilAny("full_screen=\"true\"", "="), "full_screen");
    EXPECT_EQ(TextUntilAny("abc", "xyz"), "abc");
    EXPECT_EQ(ChooseText(true, "yes", "no"), "yes");
    EXPECT_EQ(ChooseText(false, "yes", "no"), "no");
}

TEST(TextHelpers, ApplyEditKey)
{
    // The flag decides how a code is read: 'd' is appended when extended is false and ignored when
    // it is true.
    struct Case {
        const char* text;
        int32_t key;
        bool extended;
        const char* result;
    };
    const Case cases[] = {
        {"", 8, false, ""},        {"abc", 8, false, "ab"},   {"abc", 13, false, "abc"},
        {"abc", 9, false, "abc"},  {"abc", 27, false, "abc"}, {"abc", 'd', false, "abcd"},
        {"abc", 0x53, true, "ab"}, {"", 0x53, true, ""},      {"abc", 0x48, true, "abc"},
        {"abc", 'd', true, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyEditKey(c.text, c.key, c.extended), c.result) << c.text << " " << c.key;
}

TEST(TextHelpers, Versions)
{
    // The fields take 8, 16 and 8 bits: 5 is 0x05, 266 is 0x010A and 40 is 0x28. Masking keeps an
    // oversized field from spilling into its neighbour.
    EXPECT_EQ(MakeVersion(5, 266, 40), 0x05010A28u);
    EXPECT_EQ(VersionText(0x05010A28u), "5.266.40");
    // A zero last field is left out, but a zero middle field stays.
    EXPECT_EQ(VersionText(0x04000000u), "4.0");
    EXPECT_EQ(VersionText(0xFF000000u), "obsolete");
    EXPECT_EQ(VersionText(MakeVersion(6, 1, 0)), "6.1");
    EXPECT_EQ(MakeVersion(0x1FF, 0x1FFFF, 0x1FF), 0xFFFFFFFFu); // fields are masked
}

TEST(TextHelpers, IntConversions)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // The whole text must be a number that fits int32_t; otherwise the result is 0, with no other
    // sign of failure. One above the maximum gives 0, not the maximum.
    const Case cases[] = {{"460", 460},     {"-500", -500}, {"+7", 7},
                          {"abc", 0},       {"", 0},        {"12x", 0},
                          {" 5", 0},        {"+-5", 0},     {"2147483647", 2147483647},
                          {"2147483648", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(IntToText(0), "0");
}

// Outside text printed on one line: controls and broken UTF-8 become \xNN,
// printable text (accented letters included) stays as it is.
TEST(TextHelpers, EscapeControlBytes)
{
    // A std::string built with the length 9 keeps the embedded zero byte; a plain C string would
    // end before it.
    struct Case {
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"window", "window"},
        {"", ""},
        {"a b~!'\"\\", "a b~!'\"\\"},
        {"tab\there", "tab\\x09here"},
        {"two\nlines\r", "two\\x0Alines\\x0D"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("nul\0after", 9), "nul\\x00after"},
        {"del\x7f", "del\\x7F"},
        {"fen\xc3\xaatre \xe2\x82\xac \xf0\x9f\x82\xa1", "fen\xc3\xaatre \xe2\x82\xac \xf0\x9f\x82\xa1"},
        {"\xc2\x9bJ", "\\xC2\\x9BJ"},                 // C1 control (CSI) in UTF-8
        {"\xc2\xa0", "\xc2\xa0"},                     // the first character after them
        {"\x9bJ", "\\x9BJ"},                          // a lone continuation byte
        {"\xc3", "\\xC3"},                            // a sequence cut at the end
        {"\xc3(", "\\xC3("},                          // a lead without its continuation
        {"\xc0\xaf", "\\xC0\\xAF"},                   // overlong
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
        {"\xff\xfe", "\\xFF\\xFE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

TEST(TextHelpers, FreeAndClear)
{
    auto p = std::make_unique<int>(3);
    FreeAndClear(p);
    EXPECT_EQ(p, nullptr);
    // The second call gets an already null pointer and must leave it null.
    FreeAndClear(p);
    EXPECT_EQ(p, nullptr);
}

} // namespace
} // namespace qz7
