/*
 * Turns a GAMESTATE into a single JSON text and back. Writing appends the members to a string in a
 * fixed order; reading first parses the whole text into a tree of JVALUE, then takes the members
 * out by name through TFIELDS, which checks type and range. Input that does not fit throws
 * EBADSTATE, so a caller gets a complete state or none. The two directions must change together: a
 * member written but not read is refused as unknown, and one read but not written is refused as
 * absent, unless it is asked for with Has first.
 */
#include "game/flow/GameState.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace carrowby {

namespace {

// ---- writing ----

class TJSONWRITER {
public:
    std::string Text;

    // Puts the comma before each member but the first of its object. The key is copied without
    // escaping, so it must hold no quote, backslash or control character; the reader refuses
    // escapes.
    void Key(const char* key)
    {
        Text += First ? "\"" : ",\"";
        Text += key;
        Text += "\":";
        First = false;
    }
    void Int(const char* key, int64_t value)
    {
        Key(key);
        Text += std::to_string(value);
    }
    void Bool(const char* key, bool value)
    {
        Key(key);
        Text += value ? "true" : "false";
    }
    // Goes out as a string because the reader keeps numbers as int64_t, which cannot hold the
    // upper half of the uint64_t range. The width is fixed: 255 becomes "00000000000000ff", and
    // the buffer has 16 digits and the closing zero.
    void Hex(const char* key, uint64_t value)
    {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
        Key(key);
        Text += '"';
        Text += digits;
        Text += '"';
    }
    // Commas between elements need a flag of their own, since First belongs to the members of the
    // enclosing object. An empty list gives [].
    template <typename T> void Ints(const char* key, const T& values)
    {
        Key(key);
        Text += '[';
        bool first = true;
        for (const auto value : values) {
            Text += first ? "" : ",";
            Text += std::to_string(static_cast<int64_t>(value));
            first = false;
        }
        Text += ']';
    }
    template <typename T> void Bools(const char* key, const T& values)
    {
        Key(key);
        Text += '[';
        bool first = true;
        for (const bool value : values) {
            Text += first ? "" : ",";
            Text += value ? "true" : "false";
            first = false;
        }
        Text += ']';
    }
    // An object as a value: the body writes its members.
    void Object(const std::function<void()>& body)
    {
        // First starts afresh for the inner members and is false afterwards, because the object
        // just closed counts as a member of the one around it. In {"a":{"b":1},"c":2} that is why
        // b has no comma before it and c has one.
        Text += '{';
        First = true;
        body();
        Text += '}';
        First = false;
    }
    void Object(const char* key, const std::function<void()>& body)
    {
        Key(key);
        Object(body);
    }
    // Runs each item through Object, so the callback writes members only and never the braces.
    template <typename T, typename F> void Objects(const char* key, const T& items, F each)
    {
        Key(key);
        Text += '[';
        bool first = true;
        for (const auto& item : items) {
            Text += first ? "" : ",";
            Object([&] { each(item); });
            first = false;
        }
        Text += ']';
    }

private:
    bool First = true;
};

// Names and list lengths here must agree with ReadTable, which asks for exactly these members.
void WriteTable(TJSONWRITER& out, const TableState& table)
{
    out.Objects("hands", table.Hands, [&](const Hand& hand) {
        out.Ints("slots", hand.Cards);
        out.Int("count", hand.Count);
    });
    out.Ints("kitty", table.Kitty);
    out.Ints("tricks_won", table.TricksWon);
    out.Int("trump", table.Trump);
    out.Int("tricks", table.ContractTricks);
    out.Int("declarer", table.Declarer);
    out.Bool("misere", table.Misere);
    out.Object("trick", [&] {
        out.Int("leader", table.Trick.Leader);
        out.Int("led_suit", table.Trick.LedSuit);
        out.Int("to_play", table.Trick.ToPlay);
        out.Ints("cards", table.Trick.Cards);
    });
    out.Bools("trump_ranks_played", table.TrumpRankPlayed);
}

// ---- reading ----

struct JVALUE {
    // Type says which one of the fields below holds the value; the others keep their defaults. The
    // reader has no case for null, so Null marks only a value not yet filled in.
    enum class Kind { Null, Bool, Number, String, Array, Object } Type = Kind::Null;
    bool Flag = false;
    int64_t Number = 0;
    std::string Text;
    std::vector<JVALUE> Items;
    // A vector and not a map, so that a repeated name survives parsing and TFIELDS can refuse it.
    std::vector<std::pair<std::string, JVALUE>> Members;
};

// A strict reader of the JSON that StateToJson writes: objects, arrays,
// whole numbers, true and false, and plain strings.
class TJSONREADER {
public:
    // Keeps only a view: the text must outlive the reader.
    explicit TJSONREADER(std::string_view text) : Text(text) {}

    // Exactly one value may stand in the text, with nothing but white space after it.
    JVALUE Document()
    {
        JVALUE value = Value(0);
        Space();
        if (At < Text.size())
            Fail("text after the state");
        return value;
    }

private:
    // Bounds the recursion of Value. The outermost value is depth 0 and depth 8 is still read; a
    // card in a hand's slots, the deepest that StateToJson writes, is at depth 5 (state, table,
    // hands, hand, slots, card).
    static constexpr int MaxDepth = 8;

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EBADSTATE("saved state: " + what + " at character " + std::to_string(At));
    }
    void Space()
    {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' || Text[At] == '\t'))
            ++At;
    }
    // White space is skipped even when the character does not match, so a failed Take may still
    // move At, but never past anything that counts.
    bool Take(char c)
    {
        Space();
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }
    void Expect(char c)
    {
        if (!Take(c))
            Fail(std::string("'") + c + "' expected");
    }
    bool Word(std::string_view word)
    {
        // substr cuts the length to what is left, so a word broken off at the end of the text
        // simply does not match, and At stays put.
        if (Text.substr(At, word.size()) != word)
            return false;
        At += word.size();
        return true;
    }
    std::string String()
    {
        Expect('"');
        std::string text;
        while (At < Text.size() && Text[At] != '"') {
            // The cast matters where char is signed: bytes from 0x80 up would otherwise be
            // negative and be taken for control characters. As it is they pass through unchanged.
            if (Text[At] == '\\' || static_cast<unsigned char>(Text[At]) < 0x20)
                Fail("an escape or control character in a string");
            text += Text[At++];
        }
        if (At >= Text.size())
            Fail("an unfinished string");
        ++At;
        return text;
    }
    JVALUE Value(int depth)
    {
        if (depth > MaxDepth)
            Fail("values nested too deep");
        Space();
        if (At >= Text.size())
            Fail("a value expected");
        JVALUE value;
        const char c = Text[At];
        if (c == '{') {
            value.Type = JVALUE::Kind::Object;
            ++At;
            // The empty object is settled before the loop, which insists on a member each time
            // round. A comma before the closing brace therefore fails, as String then finds no
            // quote.
            if (!Take('}')) {
                do {
                    std::string key = String();
                    Expect(':');
                    value.Members.emplace_back(std::move(key), Value(depth + 1));
                } while (Take(','));
                Expect('}');
            }
        } else if (c == '[') {
            value.Type = JVALUE::Kind::Array;
            ++At;
            if (!Take(']')) {
                do
                    value.Items.push_back(Value(depth + 1));
                while (Take(','));
                Expect(']');
            }
        } else if (c == '"') {
            value.Type = JVALUE::Kind::String;
            value.Text = String();
        } else if (Word("true")) {
            value.Type = JVALUE::Kind::Bool;
            value.Flag = true;
        } else if (Word("false")) {
            value.Type = JVALUE::Kind::Bool;
        } else {
            value.Type = JVALUE::Kind::Number;
            const char* begin = Text.data() + At;
            const char* end = Text.data() + Text.size();
            // from_chars accepts a minus sign but no plus, and reports a number beyond int64_t as
            // an error. A fraction is not caught here: 1.5 reads as 1, and the point then fails
            // where the caller expects a comma or a bracket.
            const auto [ptr, ec] = std::from_chars(begin, end, value.Number);
            if (ec != std::errc() || ptr == begin)
                Fail("a value expected");
            At += static_cast<size_t>(ptr - begin);
        }
        return value;
    }

    std::string_view Text;
    size_t At = 0;
};

// The members of one object, each to be taken exactly once.
class TFIELDS {
public:
    // Members points into the given value, which must outlive this object. Where is the name that
    // error messages give the object.
    TFIELDS(const JVALUE& value, std::string where) : Where(std::move(where))
    {
        if (value.Type != JVALUE::Kind::Object)
            Fail("is not an object");
        for (const auto& [key, member] : value.Members)
            if (!Members.emplace(key, &member).second)
                Fail("names " + key + " twice");
    }
    bool Has(const std::string& key) const { return Members.count(key) != 0; }
    const JVALUE& Get(const std::string& key)
    {
        // Taking a member removes it from the map, so a second Get of the same key fails and Done
        // sees only what nobody asked for. The reference returned stays good, because the value
        // itself lives in the parsed tree.
        const auto it = Members.find(key);
        if (it == Members.end())
            Fail("has no " + key);
        const JVALUE* value = it->second;
        Members.erase(it);
        return *value;
    }
    int32_t Int(const std::string& key, int64_t low, int64_t high)
    {
        return Number(Get(key), key, low, high);
    }
    bool Bool(const std::string& key) { return Flag(Get(key), key); }
    uint64_t Hex(const std::string& key)
    {
        const JVALUE& value = Get(key);
        uint64_t result = 0;
        const char* end = value.Text.data() + value.Text.size();
        // Runs before the type is checked, which does no harm: a value that is not a string has an
        // empty Text, and the test below refuses it. The test on ptr refuses a string whose digits
        // stop early.
        const auto [ptr, ec] = std::from_chars(value.Text.data(), end, result, 16);
        if (value.Type != JVALUE::Kind::String || value.Text.size() != 16 || ec != std::errc() || ptr != end)
            Fail(key + " is not 16 hexadecimal digits");
        return result;
    }
    template <size_t N> std::array<int32_t, N> Ints(const std::string& key, int64_t low, int64_t high)
    {
        const JVALUE& list = List(key, N);
        std::array<int32_t, N> result{};
        for (size_t i = 0; i < N; ++i)
            result[i] = Number(list.Items[i], key, low, high);
        return result;
    }
    template <size_t N> std::array<bool, N> Bools(const std::string& key)
    {
        const JVALUE& list = List(key, N);
        std::array<bool, N> result{};
        for (size_t i = 0; i < N; ++i)
            result[i] = Flag(list.Items[i], key);
        return result;
    }
    // The exact length is checked here, so callers index Items up to size without a test of their
    // own.
    const JVALUE& List(const std::string& key, size_t size)
    {
        const JVALUE& list = Get(key);
        if (list.Type != JVALUE::Kind::Array || list.Items.size() != size)
            Fail(key + " is not a list of " + std::to_string(size));
        return list;
    }
    // Every member has been read: anything left is unknown.
    void Done()
    {
        if (!Members.empty())
            Fail("has the unknown " + Members.begin()->first);
    }
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EBADSTATE("saved state: " + Where + " " + what);
    }
    // One element of a list, as a member's value is read.
    int32_t Number(const JVALUE& value, const std::string& key, int64_t low, int64_t high) const
    {
        // Both bounds are allowed values. They must fit int32_t themselves, since this test is
        // what keeps the cast below from losing anything.
        if (value.Type != JVALUE::Kind::Number || value.Number < low || value.Number > high)
            Fail(key + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return static_cast<int32_t>(value.Number);
    }

private:
    bool Flag(const JVALUE& value, const std::string& key) const
    {
        if (value.Type != JVALUE::Kind::Bool)
            Fail(key + " is not true or false");
        return value.Flag;
    }

    std::string Where;
    std::map<std::string, const JVALUE*> Members;
};

// Limit for scores and points in either direction. It fits int32_t, and so does the sum of two
// such values: 2,000,000,000 against a maximum of 2,147,483,647.
constexpr int64_t Big = 1'000'000'000;

// Leaves the final Done on the table to the caller, but closes the hands and the trick itself.
void ReadTable(TFIELDS& in, TableState& table)
{
    const JVALUE& hands = in.List("hands", 4);
    for (size_t seat = 0; seat < 4; ++seat) {
        TFIELDS hand(hands.Items[seat], "hand " + std::to_string(seat));
        // The range starts at NoCard and not at 0, so that empty slots read back; the kitty and
        // the trick below do the same.
        table.Hands[seat].Cards = hand.Ints<HandSlots>("slots", NoCard, CardCount - 1);
        table.Hands[seat].Count = hand.Int("count", 0, HandSlots);
        hand.Done();
    }
    table.Kitty = in.Ints<KittySize>("kitty", NoCard, CardCount - 1);
    table.TricksWon = in.Ints<2>("tricks_won", 0, 10);
    // NoSuit is the top of the range, so a table without a trump suit is accepted.
    table.Trump = in.Int("trump", Spades, NoSuit);
    table.ContractTricks = in.Int("tricks", 0, 10);
    table.Declarer = in.Int("declarer", 0, 3);
    table.Misere = in.Bool("misere");
    TFIELDS trick(in.Get("trick"), "trick");
    table.Trick.Leader = trick.Int("leader", 0, 3);
    table.Trick.LedSuit = trick.Int("led_suit", Spades, NoSuit);
    table.Trick.ToPlay = trick.Int("to_play", 0, 3);
    table.Trick.Cards = trick.Ints<4>("cards", NoCard, CardCount - 1);
    trick.Done();
    table.TrumpRankPlayed = in.Bools<14>("trump_ranks_played");
}

} // namespace

// Covers the GAMESTATE alone. The engine's undo points and what the seats remember lie outside it
// and are not written.
std::string StateToJson(const GAMESTATE& state)
{
    TJSONWRITER out;
    out.Object([&] {
        out.Int("phase", state.Phase);
        out.Int("next_opener", state.NextOpener);
        out.Int("score_us", state.ScoreUs);
        out.Int("score_them", state.ScoreThem);
        out.Int("turn", state.Turn);
        out.Int("tricks_played", state.TricksPlayed);
        out.Object("table", [&] { WriteTable(out, state.Table); });
        out.Objects("bids", state.Bids, [&](const Bid& bid) {
            out.Int("suit", bid.Suit);
            out.Int("tricks", bid.Tricks);
            out.Bool("passed", bid.Passed);
            out.Bool("misere", bid.Misere);
        });
        out.Ints("discarded", state.Discarded);
        // Flattened to one list of numbers: seat 2 playing card 17 and then seat 3 playing card 5
        // gives [2,17,3,5].
        std::vector<int32_t> played;
        for (const PlayedCard& play : state.Played) {
            played.push_back(play.Seat);
            played.push_back(play.Card);
        }
        out.Ints("played", played);
        out.Object("last_score", [&] {
            out.Int("score_us", state.LastScore.ScoreUs);
            out.Int("score_them", state.LastScore.ScoreThem);
            out.Int("declarer_side", state.LastScore.DeclarerSide);
            out.Bool("passed_out", state.LastScore.PassedOut);
            out.Bool("made", state.LastScore.Made);
            out.Int("contract_points", state.LastScore.ContractPoints);
        });
        out.Object("variations", [&] {
            out.Bool("mulligan", state.Variations.MulliganRule);
            out.Int("limit", state.Variations.NonBidderLimit);
            out.Bool("misere", state.Variations.MisereAllowed);
        });
        out.Object("order", [&] {
            out.Int("trump_position", state.Order.TrumpPosition);
            out.Bool("alternate_colours", state.Order.AlternateColours);
        });
        // Both words of the generator are kept, so a game read back draws on from the same point.
        out.Object("random", [&] {
            out.Hex("state", state.Random.StateWord());
            out.Hex("increment", state.Random.IncrementWord());
        });
        // Written only when set, so that an ordinary game's state reads as before.
        if (state.UndoAllowed)
            out.Bool("undo", true);
    });
    return out.Text;
}

GAMESTATE StateFromJson(std::string_view json)
{
    constexpr size_t MaxLength = 64 * 1024;
    // Refused before any parsing, so the tree built from the text stays bounded too. A text of
    // exactly 65,536 characters still passes.
    if (json.size() > MaxLength)
        throw EBADSTATE("saved state: longer than " + std::to_string(MaxLength) + " characters");
    // Must stay alive to the end of the function, because the TFIELDS below hold pointers into it.
    const JVALUE document = TJSONREADER(json).Document();
    GAMESTATE state;
    TFIELDS in(document, "state");
    state.Phase = in.Int("phase", PhaseIdle, PhaseGameOver);
    state.NextOpener = in.Int("next_opener", 0, 3);
    state.ScoreUs = in.Int("score_us", -Big, Big);
    state.ScoreThem = in.Int("score_them", -Big, Big);
    state.Turn = in.Int("turn", 0, 3);
    // 10 is a valid count: the last trick or an accepted claim brings it there before the hand is
    // scored.
    state.TricksPlayed = in.Int("tricks_played", 0, 10);
    TFIELDS table(in.Get("table"), "table");
    ReadTable(table, state.Table);
    table.Done();
    const JVALUE& bids = in.List("bids", 4);
    for (size_t seat = 0; seat < 4; ++seat) {
        TFIELDS bid(bids.Items[seat], "bid " + std::to_string(seat));
        state.Bids[seat].Suit = bid.Int("suit", Spades, NoSuit);
        state.Bids[seat].Tricks = bid.Int("tricks", 0, 10);
        state.Bids[seat].Passed = bid.Bool("passed");
        state.Bids[seat].Misere = bid.Bool("misere");
        bid.Done();
    }
    // Read with Get and not List because the length varies: a seat that leaves for the menu during
    // the discard may have dropped only some of its cards.
    const JVALUE& discarded = in.Get("discarded");
    if (discarded.Type != JVALUE::Kind::Array || discarded.Items.size() > KittySize)
        in.Fail("discarded is not a list of at most three cards");
    for (const JVALUE& card : discarded.Items) {
        // NoCard is not accepted here, unlike in a hand's slots, since an entry stands for a card
        // actually dropped.
        if (card.Type != JVALUE::Kind::Number || card.Number < 0 || card.Number >= CardCount)
            in.Fail("discarded holds a value that is no card");
        state.Discarded.push_back(static_cast<int32_t>(card.Number));
    }
    // The cards played, seat and card in turn; a state saved before they
    // were kept has none.
    if (in.Has("played")) {
        const JVALUE& played = in.Get("played");
        // At most 80 numbers, two for each of the 40 cards that four seats play in ten tricks. The
        // even length is what keeps i + 1 within the list in the loop below.
        if (played.Type != JVALUE::Kind::Array || played.Items.size() % 2 || played.Items.size() > 2 * 40)
            in.Fail("played is not a list of at most 40 seat and card pairs");
        for (size_t i = 0; i < played.Items.size(); i += 2)
            state.Played.push_back({in.Number(played.Items[i], "played", 0, 3),
                                    in.Number(played.Items[i + 1], "played", 0, CardCount - 1)});
    }
    TFIELDS last(in.Get("last_score"), "last_score");
    state.LastScore.ScoreUs = last.Int("score_us", -Big, Big);
    state.LastScore.ScoreThem = last.Int("score_them", -Big, Big);
    state.LastScore.DeclarerSide = last.Int("declarer_side", 0, 1);
    state.LastScore.PassedOut = last.Bool("passed_out");
    state.LastScore.Made = last.Bool("made");
    state.LastScore.ContractPoints = last.Int("contract_points", -Big, Big);
    last.Done();
    TFIELDS variations(in.Get("variations"), "variations");
    state.Variations.MulliganRule = variations.Bool("mulligan");
    state.Variations.NonBidderLimit = variations.Int("limit", -Big, Big);
    state.Variations.MisereAllowed = variations.Bool("misere");
    variations.Done();
    TFIELDS order(in.Get("order"), "order");
    state.Order.TrumpPosition = order.Int("trump_position", TrumpsUnsorted, TrumpsRight);
    state.Order.AlternateColours = order.Bool("alternate_colours");
    order.Done();
    TFIELDS random(in.Get("random"), "random");
    const uint64_t word = random.Hex("state");
    const uint64_t increment = random.Hex("increment");
    // Checked before Restore, so the generator is never handed an even increment.
    if ((increment & 1) == 0)
        random.Fail("increment is even");
    state.Random.Restore(word, increment);
    random.Done();
    // Has comes first because Get throws for an absent member. Without the member undo is off, and
    // an explicit false is accepted as well.
    state.UndoAllowed = in.Has("undo") && in.Bool("undo");
    // Has to follow the optional members: played or undo, if not yet taken, would be reported as
    // unknown.
    in.Done();
    return state;
}

} // namespace carrowby
