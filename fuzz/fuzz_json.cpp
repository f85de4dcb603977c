// The JSON reader on arbitrary bytes: it must end with a value or one error
// line, never read outside its text, and read the same text the same way twice.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/data/Json.h"

using namespace qz7;

namespace {

bool Same(const JsonValue& a, const JsonValue& b)
{
    if (a.Type != b.Type || a.Bool != b.Bool || a.Text != b.Text || a.Items.size() != b.Items.size() ||
        a.Members.size() != b.Members.size())
        return false;
    if (a.Type == JsonValue::Kind::Number && !(a.Number == b.Number))
        return false;
    for (size_t i = 0; i < a.Items.size(); ++i)
        if (!Same(a.Items[i], b.Items[i]))
            return false;
    for (size_t i = 0; i < a.Members.size(); ++i)
        if (a.Members[i].Name != b.Members[i].Name || !Same(a.Members[i].Value, b.Members[i].Value))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonValue first, second;
    std::string error, again;
    const bool read = ParseJson(text, first, error);
    if (read != ParseJson(text, second, again) || error != again)
        std::abort();
    if (read ? !error.empty() : (error.empty() || error.find('\n') != std::string::npos))
        std::abort();
    if (read && !Same(first, second))
        std::abort();
    return 0;
}
