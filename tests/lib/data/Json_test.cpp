/*
 * Checks the JSON parser from three sides: the tree it builds from a document with every kind of
 * value, the narrowing of numbers to 32-bit integers, and the exact error text for input it
 * refuses. ParseJson returns false on failure, puts the cause and, except for oversized text, the
 * byte offset in the error string, and leaves the value Null. Two sample documents are also
 * written as fuzz seeds; they are not parsed here.
 */
#include "lib/data/Json.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/lib/data/DataTestUtil.h"

namespace qz7 {
namespace {

TEST(Json, ReadsEveryKindOfValue)
{
    // A solver position and a trace line seed the fuzz target.
    const std::string position = "{\"trump\":0,\"leader\":0,\"plays\":[{\"seat\":0,\"card\":0}],"
                                 "\"hands\":[[2],[16,3],[6,9],[39,40]],\"tricks_won\":[4,4]}";
    WriteSeed("json", "position.json", std::vector<uint8_t>(position.begin(), position.end()));
    const std::string line = "{\"event\":\"contract\",\"game\":1,\"hand\":1,\"trump\":2,\"tricks\":7,"
                             "\"declarer\":1,\"misere\":false}";
    WriteSeed("json", "contract.json", std::vector<uint8_t>(line.begin(), line.end()));
    JsonValue value;
    std::string error;
    // Leading blanks, a trailing CR LF and an empty member name are all accepted.
    ASSERT_TRUE(
        ParseJson(" {\"a\": [1, -2.5e1, 0, true, false, null], \"b\": {\"c\": \"x\\u00e9\\ud83c\\udca1\\n\"},"
                  " \"\": []}\r\n",
                  value, error))
        << error;
    ASSERT_EQ(value.Type, JsonValue::Kind::Object);
    ASSERT_EQ(value.Members.size(), 3u);
    EXPECT_EQ(value.Members[0].Name, "a");
    const JsonValue* a = value.Find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Items.size(), 6u);
    int32_t number = 0;
    EXPECT_TRUE(a->Items[0].AsInt(number));
    EXPECT_EQ(number, 1);
    EXPECT_DOUBLE_EQ(a->Items[1].Number, -25.0);
    // -2.5e1 is written with a fraction and an exponent, yet it converts, because what counts is
    // that its value is whole.
    EXPECT_TRUE(a->Items[1].AsInt(number));
    EXPECT_EQ(number, -25);
    EXPECT_EQ(a->Items[3].Type, JsonValue::Kind::Bool);
    EXPECT_TRUE(a->Items[3].Bool);
    EXPECT_FALSE(a->Items[4].Bool);
    EXPECT_EQ(a->Items[5].Type, JsonValue::Kind::Null);
    EXPECT_EQ(value.Find("b")->Find("c")->Text, "x\xC3\xA9\xF0\x9F\x82\xA1\n");
    EXPECT_EQ(value.Find("missing"), nullptr);
    // Find on an array gives null too, so a caller can look up a member before checking the type.
    EXPECT_EQ(a->Find("a"), nullptr);
}

TEST(Json, AsIntTakesOnlyWholeNumbersOfThirtyTwoBits)
{
    // -2147483648 is the smallest int32_t, while 2147483648 is one above the largest. The string
    // "7" and true are valid JSON but are not converted to numbers.
    const struct {
        const char* Text;
        bool Whole;
    } cases[] = {{"42", true},  {"-2147483648", true}, {"2147483648", false}, {"1.5", false},
                 {"1e2", true}, {"\"7\"", false},      {"true", false}};
    for (const auto& c : cases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.Text, value, error)) << c.Text;
        int32_t number = 0;
        EXPECT_EQ(value.AsInt(number), c.Whole) << c.Text;
    }
}

// Malformed input, fuzz findings included: each is refused with its offset and cause.
TEST(Json, RefusesMalformedTextWithTheOffsetAndCause)
{
    // Offsets count from 0 and mark where the fault is noticed: a repeated name is reported at 10,
    // just after its closing quote, but 01 and 1e999 at the start of the number. With 65 brackets
    // the first 64 pass and the one at byte 64 is refused.
    const struct {
        std::string Text;
        const char* Error;
    } cases[] = {
        {"", "byte 0: the text ends where a value should be"},
        {"   ", "byte 3: the text ends where a value should be"},
        {"{", "byte 1: a member name must be a string"},
        {"{\"a\" 1}", "byte 5: ':' expected after a member name"},
        {"{\"a\":1 \"b\":2}", "byte 7: ',' or '}' expected in an object"},
        {"{\"a\":1,\"a\":2}", "byte 10: a member name is repeated"},
        {"{1:2}", "byte 1: a member name must be a string"},
        {"[1,]", "byte 3: not a JSON value"},
        {"[1 2]", "byte 3: ',' or ']' expected in an array"},
        {"[", "byte 1: the text ends where a value should be"},
        {"\"abc", "byte 4: a string is not closed"},
        {"\"ab\\", "byte 4: a string is not closed"},
        {"\"a\\x\"", "byte 3: an unknown escape in a string"},
        {"\"\\u12g4\"", "byte 5: \\u needs four hex digits"},
        {"\"\\udc00\"", "byte 7: a lone low surrogate in a string"},
        {"\"\\ud800x\"", "byte 7: a high surrogate without its low half"},
        {"\"\\ud800\\u0041\"", "byte 13: a high surrogate without its low half"},
        {std::string("\"a\x01\""), "byte 2: a control character in a string"},
        {"01", "byte 0: a number with a leading zero"},
        {"-", "byte 1: not a JSON value"},
        {"1.", "byte 2: digits expected after '.'"},
        {"1e+", "byte 3: digits expected in an exponent"},
        {"1e999", "byte 0: a number out of range"},
        {"tru", "byte 3: not a JSON value"},
        {"nul!", "byte 3: not a JSON value"},
        {"+1", "byte 0: not a JSON value"},
        {"1 2", "byte 2: text after the value"},
        {std::string(65, '[') + std::string(65, ']'), "byte 64: nested too deeply"},
        {std::string(JsonMaxBytes + 1, ' '), "the text is longer than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        JsonValue value;
        std::string error;
        // The label is cut to 40 characters because one case is over a megabyte long.
        EXPECT_FALSE(ParseJson(c.Text, value, error)) << c.Text.substr(0, 40);
        EXPECT_EQ(error, c.Error) << c.Text.substr(0, 40);
        // Text that fails late, such as "[1,]", must not leave a half-built tree behind.
        EXPECT_EQ(value.Type, JsonValue::Kind::Null);
    }
}

} // namespace
} // namespace qz7
