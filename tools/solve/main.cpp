// carrowby-solve: reads a position of the card play (JSON with the trace's
// card codes and field names, or the first hand of a seed as the simulator
// plays it) and prints how many of the tricks left each side takes with best
// play by all four seats, and what each legal card of the seat to move is worth.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "game/analysis/Solver.h"
#include "game/rules/TrickRules.h"
#include "lib/data/Json.h"
#include "tools/solve/SeedDeal.h"

namespace carrowby::solve {

namespace {

// The exit status for a refused request; a printed answer or the help text ends with 0.
constexpr int ExitFault = 1;

const char* const Usage =
    "usage: carrowby-solve FILE.json | - | --deal SEED | --help\n"
    "  FILE.json   a position as one JSON object (- reads standard input):\n"
    "              {\"trump\":0-4, \"hands\":[[cards of seat 0],[seat 1],[seat 2],[seat 3]],\n"
    "               \"declarer\":0-3, \"misere\":false, \"tricks\":6-10, \"leader\":0-3,\n"
    "               \"plays\":[{\"seat\":S,\"card\":C},...], \"tricks_won\":[us,them]}\n"
    "              cards 0-42 as in the simulator's trace; only trump and hands are needed\n"
    "  --deal SEED the first hand of carrowby-sim --seed SEED at its first lead\n"
    "prints each side's tricks to come and in all, then one line per legal card:\n"
    "  card CODE (NAME): the tricks of the side to move after playing it\n";

// A refusal: the one line the program prints before it ends with status 1.
struct Refusal {
    // Holds the bare reason, without program name or line end, since main puts both around it.
    std::string Text;
};

// A missing field takes the fallback, but a field that is present and not a whole number is
// refused, so a mistyped value never turns into a default. The range is not checked here.
int32_t IntField(const qz7::JsonValue& object, const char* name, int32_t fallback)
{
    const qz7::JsonValue* field = object.Find(name);
    if (!field)
        return fallback;
    int32_t value = 0;
    if (!field->AsInt(value))
        throw Refusal{std::string("\"") + name + "\" must be a whole number"};
    return value;
}

// Missing means false. Numbers and strings are refused, so 0 or "false" does not pass for a JSON
// false.
bool BoolField(const qz7::JsonValue& object, const char* name)
{
    const qz7::JsonValue* field = object.Find(name);
    if (!field)
        return false;
    if (field->Type != qz7::JsonValue::Kind::Bool)
        throw Refusal{std::string("\"") + name + "\" must be true or false"};
    return field->Bool;
}

// The result is a reference into the object, or to one shared empty array when the field is
// missing, so callers can loop without a null check. It must not outlive the parsed root.
const qz7::JsonValue& ArrayField(const qz7::JsonValue& object, const char* name, size_t most)
{
    static const qz7::JsonValue empty = [] {
        qz7::JsonValue value;
        value.Type = qz7::JsonValue::Kind::Array;
        return value;
    }();
    const qz7::JsonValue* field = object.Find(name);
    if (!field)
        return empty;
    if (field->Type != qz7::JsonValue::Kind::Array || field->Items.size() > most)
        throw Refusal{std::string("\"") + name + "\" must be an array of at most " + std::to_string(most)};
    return *field;
}

Hand ReadHand(const qz7::JsonValue& cards, int32_t seat)
{
    // The size is checked before the loop because the loop writes to Cards by Count without a
    // bound of its own.
    if (cards.Type != qz7::JsonValue::Kind::Array || cards.Items.size() > size_t(HandSize))
        throw Refusal{"hand " + std::to_string(seat) + " must be an array of at most 10 cards"};
    Hand hand;
    ClearHand(hand);
    for (const qz7::JsonValue& item : cards.Items) {
        int32_t card = 0;
        // AsInt has to come first: it fills in the card that IsCard then tests.
        if (!item.AsInt(card) || !IsCard(card))
            throw Refusal{"hand " + std::to_string(seat) + " holds a value that is not a card 0-42"};
        hand.Cards[hand.Count++] = card;
    }
    return hand;
}

// Turns the JSON fields into a table, checking their shape and the card codes. Whether the table
// as a whole makes a position is left to MakePosition, which ReadPosition calls next.
TableState ReadTable(const qz7::JsonValue& root)
{
    if (root.Type != qz7::JsonValue::Kind::Object)
        throw Refusal{"the position must be a JSON object"};
    TableState table{};
    // Card codes start at 0, so a zeroed slot would read as card 0. The kitty and the trick must
    // be filled with NoCard before any play is set.
    table.Kitty.fill(NoCard);
    table.Trick.Cards.fill(NoCard);
    if (!root.Find("trump") || !root.Find("hands"))
        throw Refusal{"the position needs \"trump\" and \"hands\""};
    table.Trump = IntField(root, "trump", NoSuit);
    table.Misere = BoolField(root, "misere");
    // The order of these reads matters: misere decides the default for the tricks (10, or else 0),
    // and the declarer is the default leader.
    table.Declarer = IntField(root, "declarer", 0);
    table.ContractTricks = IntField(root, "tricks", table.Misere ? 10 : 0);
    table.Trick.Leader = IntField(root, "leader", table.Declarer);
    const qz7::JsonValue& hands = ArrayField(root, "hands", 4);
    // ArrayField only limits the length from above, so a missing or short list is caught here,
    // before the seats are indexed.
    if (hands.Items.size() != 4)
        throw Refusal{"\"hands\" must hold four hands"};
    for (int32_t seat = 0; seat < 4; ++seat)
        table.Hands[seat] = ReadHand(hands.Items[seat], seat);
    // At most three plays, because a fourth would complete the trick and leave no seat to move.
    for (const qz7::JsonValue& play : ArrayField(root, "plays", 3).Items) {
        int32_t seat = 0, card = 0;
        // Both Find results are tested before they are followed, and the seat's range before it is
        // used as an index.
        if (play.Type != qz7::JsonValue::Kind::Object || !play.Find("seat") || !play.Find("card") ||
            !play.Find("seat")->AsInt(seat) || !play.Find("card")->AsInt(card) || seat < 0 || seat > 3 ||
            !IsCard(card))
            throw Refusal{"each play must be {\"seat\":0-3,\"card\":0-42}"};
        // Relies on the NoCard fill above: a real card in the slot means this seat has already
        // played.
        if (IsCard(table.Trick.Cards[seat]))
            throw Refusal{"seat " + std::to_string(seat) + " plays twice to the trick"};
        table.Trick.Cards[seat] = card;
    }
    // Without this field both counts stay at the zero they were given with the table.
    const qz7::JsonValue& won = ArrayField(root, "tricks_won", 2);
    for (size_t side = 0; side < won.Items.size(); ++side)
        if (!won.Items[side].AsInt(table.TricksWon[side]))
            throw Refusal{"\"tricks_won\" must hold two whole numbers"};
    return table;
}

PlayPosition ReadPosition(const std::string& text)
{
    qz7::JsonValue root;
    std::string error;
    if (!qz7::ParseJson(text, root, error))
        throw Refusal{"bad JSON: " + error};
    PlayPosition position;
    if (!MakePosition(ReadTable(root), position, error))
        throw Refusal{error};
    return position;
}

std::string ReadInput(const std::string& path)
{
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw Refusal{path + ": cannot be opened"};
    std::string data;
    char buffer[4096];
    size_t got = 0;
    // Stops soon after the limit is passed, so a huge file is not read to its end. The text kept
    // is then already longer than JsonMaxBytes, which is how Run knows to refuse it.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && data.size() <= qz7::JsonMaxBytes)
        data.append(buffer, got);
    // The error flag has to be taken before fclose, after which the stream may not be used.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        throw Refusal{path + ": cannot be read"};
    return data;
}

std::string ContractText(const PlayPosition& position)
{
    if (position.Misere)
        return "misere by seat " + std::to_string(position.Declarer);
    // Zero tricks alone is not enough for a pass-out; the trump must be NoSuit too. Misere has
    // been dealt with above, whatever its trump.
    if (position.ContractTricks == 0 && position.Trump == NoSuit)
        return "no trumps, passed out";
    return std::to_string(position.ContractTricks) + " " + ContractName(position.Trump) + " by seat " +
           std::to_string(position.Declarer);
}

void Print(const PlayPosition& position)
{
    TSOLVER solver;
    const int32_t left = TricksLeft(position);
    const int32_t mover = SideOf(position.ToPlay);
    const int32_t moverTricks = solver.Solve(position);
    std::cout << ContractText(position) << "; seat " << position.ToPlay << " to play, " << left
              << " tricks left\n";
    for (int32_t side = 0; side < 2; ++side) {
        // Every trick left goes to one side or the other, so one solve serves both. With 7 left
        // and 4 for the mover's side, the other side gets 3, and with 2 already won it has 5 in
        // all.
        const int32_t toCome = side == mover ? moverTricks : left - moverTricks;
        std::cout << "side " << side << ": " << toCome << " tricks to come, "
                  << toCome + position.TricksWon[side] << " in all\n";
    }
    for (const CardValue& value : solver.CardValues(position))
        std::cout << "card " << value.Card << " (" << CardName(value.Card) << "): " << value.Tricks << '\n';
}

int Run(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::cout << Usage;
        return 0;
    }
    if (first == "--deal") {
        uint64_t seed = 0;
        const std::string_view text = argc == 3 ? argv[2] : "";
        // The whole argument must be used up: "12x" stops at the x and is refused, as are an empty
        // text, "-1" and a number too large for 64 bits.
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (argc != 3 || fault != std::errc() || end != text.data() + text.size())
            throw Refusal{"--deal needs a seed, a whole number 0 or more"};
        PlayPosition position;
        std::string error;
        if (!MakePosition(DealOfSeed(seed).Play, position, error))
            throw Refusal{error};
        Print(position);
        return 0;
    }
    // A lone "-" passes as standard input, while longer words starting with a dash are taken for
    // unknown options and not for file names.
    if (argc != 2 || (first.size() > 1 && first[0] == '-'))
        throw Refusal{argc == 1 ? "no position given (see carrowby-solve --help)"
                                : "unknown arguments (see carrowby-solve --help)"};
    const std::string text = ReadInput(argv[1]);
    // Covers standard input as well, which ReadInput takes in whole.
    if (text.size() > qz7::JsonMaxBytes)
        throw Refusal{std::string(argv[1]) + ": longer than " + std::to_string(qz7::JsonMaxBytes) + " bytes"};
    Print(ReadPosition(text));
    return 0;
}

} // namespace

} // namespace carrowby::solve

int main(int argc, char** argv)
{
    // Refusals from any depth end here, and their text goes to standard error, apart from the
    // results.
    try {
        return carrowby::solve::Run(argc, argv);
    } catch (const carrowby::solve::Refusal& refusal) {
        std::cerr << "carrowby-solve: " << refusal.Text << '\n';
        return carrowby::solve::ExitFault;
    }
}
