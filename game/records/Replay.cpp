/*
 * Reads a recorded hand's first line back into a deal, and turns a deal round the table. One table
 * of seen cards runs through the four hands and then the kitty, which is what makes the cards all
 * different across the whole deal. The reading fills a local deal, so a refused line leaves the
 * caller's deal as it was and gives only the reason.
 */
#include "game/records/Replay.h"

#include <cmath>

#include "lib/data/Json.h"

namespace carrowby {

namespace {

// The cards of a JSON array of exactly count whole numbers 0-42, each not
// seen before; false otherwise.
bool TakeCards(const qz7::JsonValue* array, size_t count, int32_t* out, std::array<bool, CardCount>& seen)
{
    if (!array || array->Type != qz7::JsonValue::Kind::Array || array->Items.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const qz7::JsonValue& item = array->Items[i];
        // The floor test comes before the cast, which would otherwise turn 3.5 into card 3; it
        // also refuses a NaN, since that never equals itself.
        if (item.Type != qz7::JsonValue::Kind::Number || std::floor(item.Number) != item.Number ||
            item.Number < 0 || item.Number >= CardCount)
            return false;
        const auto card = static_cast<int32_t>(item.Number);
        if (seen[static_cast<size_t>(card)])
            return false;
        seen[static_cast<size_t>(card)] = true;
        out[i] = card;
    }
    return true;
}

} // namespace

bool ReadRecordedDeal(const std::vector<std::string>& lines, TRECORDEDDEAL& deal, std::string& error)
{
    qz7::JsonValue line;
    if (lines.empty() || !qz7::ParseJson(lines.front(), line, error) ||
        line.Type != qz7::JsonValue::Kind::Object) {
        // This replaces whatever reason the parser gave, so an empty hand, a broken line and a
        // line that is no object all read the same.
        error = "the hand has no deal line";
        return false;
    }
    const qz7::JsonValue* event = line.Find("event");
    const qz7::JsonValue* opener = line.Find("opener");
    const qz7::JsonValue* hands = line.Find("hands");
    // The order matters: each pointer is tested for null before it is used, and the opener is
    // known to be whole and 0-3 before it is cast below.
    if (!event || event->Type != qz7::JsonValue::Kind::String || event->Text != "deal" || !opener ||
        opener->Type != qz7::JsonValue::Kind::Number || std::floor(opener->Number) != opener->Number ||
        opener->Number < 0 || opener->Number > 3 || !hands || hands->Type != qz7::JsonValue::Kind::Array ||
        hands->Items.size() != 4) {
        error = "the hand's first line is no deal of four hands";
        return false;
    }
    TRECORDEDDEAL read;
    read.Opener = static_cast<int32_t>(opener->Number);
    std::array<bool, CardCount> seen{};
    for (size_t seat = 0; seat < 4; ++seat) {
        Hand& cards = read.Hands[seat];
        ClearHand(cards);
        // TakeCards fills the card slots but not the count, so the count is set here.
        cards.Count = HandSize;
        if (!TakeCards(&hands->Items[seat], HandSize, cards.Cards.data(), seen)) {
            error = "seat " + std::to_string(seat) + "'s hand is not ten different cards";
            return false;
        }
    }
    if (!TakeCards(line.Find("kitty"), KittySize, read.Kitty.data(), seen)) {
        error = "the kitty is not three cards the hands do not hold";
        return false;
    }
    deal = read;
    error.clear();
    return true;
}

TRECORDEDDEAL RotatedDeal(const TRECORDEDDEAL& deal, int32_t seat)
{
    TRECORDEDDEAL rotated = deal;
    // With seat 1, new seat 0 takes old seat 1's cards and new seat 3 takes old seat 0's, as (3 +
    // 1) & 3 is 0. An opener of 0 becomes (0 - 1) & 3 = 3, the same player in the new place; %
    // would give -1 there. The kitty stays as copied.
    for (int32_t s = 0; s < 4; ++s)
        rotated.Hands[static_cast<size_t>(s)] = deal.Hands[static_cast<size_t>((s + seat) & 3)];
    rotated.Opener = (deal.Opener - seat) & 3;
    return rotated;
}

} // namespace carrowby
