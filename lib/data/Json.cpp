/*
 * Parses one JSON text into a tree of JsonValue nodes by recursive descent. ParseJson clears the
 * result, checks the length and starts the parser; Value picks a method by the next byte, and
 * Object and Array call back into Value one level deeper. The methods share the reader's position
 * and the error text. Each returns false at the first fault, and that false travels straight up to
 * ParseJson, which then discards the partial tree.
 */
#include "lib/data/Json.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "lib/data/ByteReader.h"

namespace qz7 {

namespace {

class TJSONPARSER {
public:
    explicit TJSONPARSER(std::string_view text)
        : Reader(reinterpret_cast<const uint8_t*>(text.data()), text.size())
    {
    }

    bool Document(JsonValue& value)
    {
        SkipSpace();
        if (!Value(value, 0))
            return false;
        SkipSpace();
        // Only white space may follow the value, so "1 2" is refused.
        return Reader.AtEnd() || Fail("text after the value");
    }

    // Set by Fail, and read only after Document has returned false.
    std::string Error;

private:
    // Gives the next byte without consuming it. The -1 at the end keeps a NUL byte in the text
    // apart from the end, and lets callers compare with a character without testing for the end
    // first.
    int Peek() const { return Reader.AtEnd() ? -1 : Reader.ByteAt(Reader.Position()); }

    // Records the position at the moment of the call, which is why some callers step or seek back
    // first. The result is always false, so callers can return it directly.
    bool Fail(const char* cause)
    {
        Error = "byte " + std::to_string(Reader.Position()) + ": " + cause;
        return false;
    }

    void SkipSpace()
    {
        for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek())
            Reader.Skip(1);
    }

    // Stops at the first byte that differs. What follows the word is left to the caller: "truex"
    // gets through here and fails on the x.
    bool Literal(const char* word)
    {
        for (const char* p = word; *p; ++p) {
            if (Peek() != uint8_t(*p))
                return Fail("not a JSON value");
            Reader.Skip(1);
        }
        return true;
    }

    // Needs a freshly constructed value: null sets no field at all, and false leaves Bool at its
    // default.
    bool Value(JsonValue& value, int32_t depth)
    {
        // Bounds the recursion, and so the stack. The outermost value has depth 0 and scalars
        // count as well: with a limit of 2, [1] and [[]] would pass but [[1]] would not.
        if (depth >= JsonMaxDepth)
            return Fail("nested too deeply");
        switch (Peek()) {
        case '{':
            return Object(value, depth);
        case '[':
            return Array(value, depth);
        case '"':
            value.Type = JsonValue::Kind::String;
            return String(value.Text);
        case 't':
            value.Type = JsonValue::Kind::Bool;
            value.Bool = true;
            return Literal("true");
        case 'f':
            value.Type = JsonValue::Kind::Bool;
            return Literal("false");
        case 'n':
            return Literal("null");
        case -1:
            return Fail("the text ends where a value should be");
        default:
            // Number also rejects bytes that start no value at all, such as a stray ']'.
            return Number(value);
        }
    }

    bool Object(JsonValue& value, int32_t depth)
    {
        value.Type = JsonValue::Kind::Object;
        Reader.Skip(1);
        SkipSpace();
        // The empty object is settled here, so the loop can insist on a member after each comma;
        // {"a":1,} fails at its closing brace.
        if (Peek() == '}') {
            Reader.Skip(1);
            return true;
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '"')
                return Fail("a member name must be a string");
            std::string name;
            if (!String(name))
                return false;
            if (value.Find(name))
                return Fail("a member name is repeated");
            SkipSpace();
            if (Peek() != ':')
                return Fail("':' expected after a member name");
            Reader.Skip(1);
            SkipSpace();
            // The member is stored first and its value parsed in place. The reference stays valid,
            // because nested calls append only to the child's own lists.
            value.Members.push_back(JsonMember{std::move(name), JsonValue{}});
            if (!Value(value.Members.back().Value, depth + 1))
                return false;
            SkipSpace();
            const int c = Peek();
            Reader.Skip(1);
            if (c == '}')
                return true;
            if (c != ',') {
                // Undoes the Skip above, so that the message points at the unexpected byte and not
                // past it.
                Reader.Back(1);
                return Fail("',' or '}' expected in an object");
            }
        }
    }

    bool Array(JsonValue& value, int32_t depth)
    {
        value.Type = JsonValue::Kind::Array;
        Reader.Skip(1);
        SkipSpace();
        if (Peek() == ']') {
            Reader.Skip(1);
            return true;
        }
        for (;;) {
            SkipSpace();
            // The new item is parsed in place. After a trailing comma, as in [1,], Value meets the
            // bracket and fails.
            value.Items.emplace_back();
            if (!Value(value.Items.back(), depth + 1))
                return false;
            SkipSpace();
            const int c = Peek();
            Reader.Skip(1);
            if (c == ']')
                return true;
            if (c != ',') {
                Reader.Back(1);
                return Fail("',' or ']' expected in an array");
            }
        }
    }

    // Reads exactly four digits, high digit first: 00e9 runs through 0, 0, 14 and ends at 233. A
    // fifth digit is ordinary text.
    bool Hex4(uint32_t& code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = Peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return Fail("\\u needs four hex digits");
            code = code << 4 | uint32_t(digit);
            Reader.Skip(1);
        }
        return true;
    }

    // Expects a code up to 0x10FFFF that is not a surrogate, which Escape ensures. The lead byte
    // takes the top bits and each further byte six more: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC.
    static void PutUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // Called with the backslash already consumed, and appends the decoded character to out.
    bool Escape(std::string& out)
    {
        const int c = Peek();
        if (c < 0)
            return Fail("a string is not closed");
        Reader.Skip(1);
        static const char plain[] = "\"\\/bfnrt";
        // Runs parallel to plain: the letter at index i stands for the character at the same index
        // here, so both must change together.
        static const char meant[] = "\"\\/\b\f\n\r\t";
        for (int i = 0; plain[i]; ++i)
            if (c == plain[i]) {
                out += meant[i];
                return true;
            }
        if (c != 'u') {
            Reader.Back(1);
            return Fail("an unknown escape in a string");
        }
        uint32_t code = 0;
        if (!Hex4(code))
            return false;
        // A low half is valid only after a high one, where the branch below reads it.
        if (code >= 0xDC00 && code < 0xE000)
            return Fail("a lone low surrogate in a string");
        if (code >= 0xD800 && code < 0xDC00) {
            uint32_t low = 0;
            // The comma expression consumes the backslash before looking for the u, so a failure
            // there is reported one byte later.
            if (Peek() != '\\' || (Reader.Skip(1), Peek() != 'u'))
                return Fail("a high surrogate without its low half");
            Reader.Skip(1);
            if (!Hex4(low))
                return false;
            if (low < 0xDC00 || low >= 0xE000)
                return Fail("a high surrogate without its low half");
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // largest pair gives 0x10FFFF.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        PutUtf8(out, code);
        return true;
    }

    // Starts on the opening quote and consumes the closing one. It appends, so out must come in
    // empty.
    bool String(std::string& out)
    {
        Reader.Skip(1);
        for (;;) {
            const int c = Peek();
            // Must precede the control character test, which -1 would also satisfy.
            if (c < 0)
                return Fail("a string is not closed");
            if (c < 0x20)
                return Fail("a control character in a string");
            Reader.Skip(1);
            if (c == '"')
                return true;
            if (c != '\\')
                out += char(c);
            else if (!Escape(out))
                return false;
        }
    }

    // May add nothing; callers that need a digit compare the length before and after.
    void Digits(std::string& text)
    {
        for (int c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            text += char(c);
            Reader.Skip(1);
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number(JsonValue& value)
    {
        const size_t start = Reader.Position();
        std::string text;
        if (Peek() == '-') {
            text += '-';
            Reader.Skip(1);
        }
        const int first = Peek();
        if (first < '0' || first > '9')
            return Fail("not a JSON value");
        Digits(text);
        // Only the sign and integer digits are in text so far. "0" and "-0" pass, "012" and "-01"
        // do not.
        if (first == '0' && text.size() > (text[0] == '-' ? 2u : 1u)) {
            Reader.Seek(start);
            return Fail("a number with a leading zero");
        }
        if (Peek() == '.') {
            text += '.';
            Reader.Skip(1);
            const size_t before = text.size();
            Digits(text);
            if (text.size() == before)
                return Fail("digits expected after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            text += 'e';
            Reader.Skip(1);
            if (Peek() == '+' || Peek() == '-') {
                text += char(Peek());
                Reader.Skip(1);
            }
            const size_t before = text.size();
            Digits(text);
            if (text.size() == before)
                return Fail("digits expected in an exponent");
        }
        value.Type = JsonValue::Kind::Number;
        // from_chars reads the same text whatever the locale; a value too large
        // for a double is refused rather than turned into infinity.
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value.Number);
        if (fault != std::errc() || end != text.data() + text.size()) {
            // Returns to the first character, so that the message names where the number begins.
            Reader.Seek(start);
            return Fail("a number out of range");
        }
        return true;
    }

    TBYTEREADER Reader;
};

} // namespace

// Null means no such member, also for values that are not objects; a member holding JSON null
// yields a real pointer. The pointer leads into this tree and lasts only as long as its member
// list is unchanged.
const JsonValue* JsonValue::Find(std::string_view name) const
{
    for (const JsonMember& member : Members)
        if (member.Name == name)
            return &member.Value;
    return nullptr;
}

// Goes by the value, not the spelling: 3.0 and 1e3 are accepted, 2.5 is not. On false the output
// keeps its old content.
bool JsonValue::AsInt(int32_t& value) const
{
    // The range test has to come before the cast, since converting a double that does not fit is
    // undefined behaviour.
    if (Type != Kind::Number || !std::isfinite(Number) || Number != std::floor(Number) ||
        Number < -2147483648.0 || Number > 2147483647.0)
        return false;
    value = int32_t(Number);
    return true;
}

bool ParseJson(std::string_view text, JsonValue& value, std::string& error)
{
    // Gives the parser the fresh value it relies on. For this reason text must not view a string
    // held inside value. On success error is left as it was.
    value = JsonValue{};
    if (text.size() > JsonMaxBytes) {
        error = "the text is longer than " + std::to_string(JsonMaxBytes) + " bytes";
        return false;
    }
    TJSONPARSER parser(text);
    if (parser.Document(value))
        return true;
    error = parser.Error;
    value = JsonValue{};
    return false;
}

} // namespace qz7
