#pragma once
// A small JSON reader: the whole text into a tree of values, read through the
// bounded byte reader, with limits on size and nesting so that no input can
// make it run away. It reads RFC 8259 JSON: objects, arrays, strings with
// every escape (\u pairs into UTF-8), numbers, true, false and null. Errors
// are one line naming the byte offset and the cause.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz7 {

inline constexpr size_t JsonMaxBytes = size_t(1) << 20;
inline constexpr int32_t JsonMaxDepth = 64;

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Bool = false;
    double Number = 0;
    std::string Text;
    std::vector<JsonValue> Items;
    // Members in the order written; a repeated name is refused when read.
    std::vector<JsonMember> Members;

    // The member of that name, or null when there is none (or this is no object).
    const JsonValue* Find(std::string_view name) const;
    // The value as an integer: true only for a number with no fraction
    // within the 32-bit range.
    bool AsInt(int32_t& value) const;
};

struct JsonMember {
    std::string Name;
    JsonValue Value;
};

// Reads one JSON value (white space around it allowed, nothing else); on a
// fault returns false with "byte N: cause" in error.
bool ParseJson(std::string_view text, JsonValue& value, std::string& error);

} // namespace qz7
