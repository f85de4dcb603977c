/*
 * Turns the steps of one hand into JSON lines on a stream the caller owns. Head opens each line of
 * a hand and leaves the object unclosed; the method that called it appends its own keys and ends
 * with the closing brace and the newline. Nothing is kept between calls but the stream and the two
 * numbers, so the lines stand in the order the caller makes its calls. The two free functions at
 * the end write the lines that frame a whole game and do without Head, as those carry no hand
 * number.
 */
#include "game/flow/HandTrace.h"

#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

// The comma goes before every number but the first, so a count of 0 gives an empty array. cards
// must have at least count entries.
void WriteCards(std::ostream& out, const int32_t* cards, int32_t count)
{
    out << '[';
    for (int32_t i = 0; i < count; ++i)
        out << (i ? "," : "") << cards[i];
    out << ']';
}

void WriteBid(std::ostream& out, const Bid& bid)
{
    out << "{\"suit\":" << bid.Suit << ",\"tricks\":" << bid.Tricks
        << ",\"passed\":" << (bid.Passed ? "true" : "false")
        << ",\"misere\":" << (bid.Misere ? "true" : "false") << '}';
}

const char* Flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Leaves the object open for the caller to close: "deal" in game 2, hand 5 gives
// {"event":"deal","game":2,"hand":5 and nothing more. The name is written unescaped, so it must
// hold no quotes.
void THANDTRACE::Head(const char* event)
{
    Out << "{\"event\":\"" << event << "\",\"game\":" << Game << ",\"hand\":" << HandNumber;
}

void THANDTRACE::Deal(const TableState& table, int32_t opener)
{
    Head("deal");
    Out << ",\"opener\":" << opener << ",\"hands\":[";
    for (int32_t seat = 0; seat < 4; ++seat) {
        Out << (seat ? "," : "");
        WriteCards(Out, table.Hands[seat].Cards.data(), table.Hands[seat].Count);
    }
    Out << "],\"kitty\":";
    WriteCards(Out, table.Kitty.data(), KittySize);
    Out << "}\n";
}

void THANDTRACE::BidTurn(int32_t seat, const SeatBids& after)
{
    Head("bid");
    Out << ",\"seat\":" << seat << ",\"bids\":[";
    for (int32_t s = 0; s < 4; ++s) {
        Out << (s ? "," : "");
        WriteBid(Out, after[s]);
    }
    Out << "]}\n";
}

void THANDTRACE::Mulligan(int32_t seat)
{
    Head("mulligan");
    Out << ",\"seat\":" << seat << "}\n";
}

void THANDTRACE::Settled(const TableState& table, bool passedOut)
{
    if (passedOut) {
        Head("passout");
        Out << ",\"declarer\":" << table.Declarer << "}\n";
        return;
    }
    Head("contract");
    Out << ",\"trump\":" << table.Trump << ",\"tricks\":" << table.ContractTricks
        << ",\"declarer\":" << table.Declarer << ",\"misere\":" << Flag(table.Misere) << "}\n";
}

void THANDTRACE::Discard(int32_t seat, const std::array<int32_t, KittySize>& cards)
{
    Head("discard");
    Out << ",\"seat\":" << seat << ",\"cards\":";
    WriteCards(Out, cards.data(), KittySize);
    Out << "}\n";
}

void THANDTRACE::Trick(int32_t number, const std::vector<std::pair<int32_t, int32_t>>& plays, int32_t winner)
{
    Head("trick");
    // With no plays there is no first seat to read, and the leader is written as -1.
    Out << ",\"trick\":" << number << ",\"leader\":" << (plays.empty() ? -1 : plays.front().first)
        << ",\"plays\":[";
    for (size_t i = 0; i < plays.size(); ++i)
        Out << (i ? "," : "") << "{\"seat\":" << plays[i].first << ",\"card\":" << plays[i].second << '}';
    Out << "],\"winner\":" << winner << "}\n";
}

void THANDTRACE::Claim(const TableState& table, int32_t seat, int32_t side, int32_t tricks)
{
    // The type needs its namespace here, because inside the class Trick names the method.
    const carrowby::Trick& trick = table.Trick;
    Head("claim");
    // A hand has ten tricks, so a claim of the last 3 starts at trick 11 - 3 = 8, and a claim of
    // all 10 at trick 1. This holds only if tricks counts the one in progress.
    Out << ",\"seat\":" << seat << ",\"trick\":" << 11 - tricks << ",\"leader\":" << trick.Leader
        << ",\"plays\":[";
    bool first = true;
    // Goes round the table from the leader, so the plays come out in playing order. A seat that
    // has not played yet has no card in its slot and is skipped, which is why first and not step
    // decides the comma.
    for (int32_t step = 0, s = trick.Leader; step < 4; ++step, s = NextSeat(s)) {
        if (!IsCard(trick.Cards[s]))
            continue;
        Out << (first ? "" : ",") << "{\"seat\":" << s << ",\"card\":" << trick.Cards[s] << '}';
        first = false;
    }
    Out << "],\"hands\":[";
    for (int32_t s = 0; s < 4; ++s) {
        const Hand& hand = table.Hands[s];
        Out << (s ? ",[" : "[");
        first = true;
        // Looks at every slot and passes over those without a card, so gaps between the cards
        // still held do no harm.
        for (const int32_t card : hand.Cards) {
            if (!IsCard(card))
                continue;
            Out << (first ? "" : ",") << card;
            first = false;
        }
        Out << ']';
    }
    Out << "],\"side\":" << side << ",\"tricks\":" << tricks << "}\n";
}

void THANDTRACE::Score(const TableState& table, const HandScore& score, int32_t doubleDummy)
{
    Head("score");
    Out << ",\"tricks_won\":[" << table.TricksWon[0] << ',' << table.TricksWon[1]
        << "],\"made\":" << Flag(score.Made) << ",\"score_us\":" << score.ScoreUs
        << ",\"score_them\":" << score.ScoreThem;
    // 0 is a real result and is written; only a negative value leaves the key out.
    if (doubleDummy >= 0)
        Out << ",\"double_dummy\":" << doubleDummy;
    Out << "}\n";
}

void WriteGameLine(std::ostream& out, int64_t game, uint64_t seed, int32_t limit, std::string_view extra)
{
    out << "{\"event\":\"game\",\"game\":" << game << ",\"seed\":" << seed << ",\"limit\":" << limit << extra
        << "}\n";
}

// result is put between quotes unescaped, so it must be a plain word.
void WriteEndLine(std::ostream& out, int64_t game, int64_t hands, const char* result, int32_t scoreUs,
                  int32_t scoreThem, std::string_view extra)
{
    out << "{\"event\":\"end\",\"game\":" << game << ",\"hands\":" << hands << ",\"result\":\"" << result
        << "\",\"score_us\":" << scoreUs << ",\"score_them\":" << scoreThem << extra << "}\n";
}

} // namespace carrowby
