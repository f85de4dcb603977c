/*
 * Turns a hand's record lines into a THANDREVIEW, then has the solver judge the contract and the
 * cards played. ReadHandReview empties the review and passes the parsed lines in order to
 * TREVIEWREADER, whose handlers fill it and refuse a line that does not fit what came before;
 * after the last line the tricks are replayed through the rules. TREVIEWSOLVER then walks the same
 * tricks, writing verdicts into that same review, so it needs one that was read with success. The
 * text functions at the end only format what the review holds.
 */
#include "game/review/HandReview.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "game/analysis/Solver.h"
#include "game/rules/Contracts.h"
#include "game/rules/TrickRules.h"
#include "lib/data/Json.h"

namespace carrowby {

namespace {

constexpr int32_t TricksInHand = 10;

// The one must be 64 bits wide before the shift, since card codes run past 31. The card has to be
// a valid code already; callers pass only cards that went through Cards.
uint64_t Bit(int32_t card)
{
    return uint64_t(1) << card;
}

// A missing key gives false and leaves out as it was, so a caller that ignores the result keeps
// its own default.
bool Int(const qz7::JsonValue& object, const char* key, int32_t& out)
{
    const qz7::JsonValue* value = object.Find(key);
    return value && value->AsInt(out);
}

// A missing key or a value that is not a boolean reads as false, so lines need to carry a flag
// only when it is set.
bool Flag(const qz7::JsonValue& object, const char* key)
{
    const qz7::JsonValue* value = object.Find(key);
    return value && value->Type == qz7::JsonValue::Kind::Bool && value->Bool;
}

bool IsSeat(int32_t seat)
{
    return seat >= 0 && seat < 4;
}

// An array of card codes of the given length.
bool Cards(const qz7::JsonValue* array, size_t count, int32_t* out)
{
    if (!array || array->Type != qz7::JsonValue::Kind::Array || array->Items.size() != count)
        return false;
    // On a bad item the codes before it are already written to out, so the output means something
    // only when true is returned.
    for (size_t i = 0; i < count; ++i)
        if (!array->Items[i].AsInt(out[i]) || !IsCard(out[i]))
            return false;
    return true;
}

// The reader's walk through a hand's lines, each checked against what came
// before it.
class TREVIEWREADER {
public:
    explicit TREVIEWREADER(THANDREVIEW& review) : Review(review) {}
    bool Line(const qz7::JsonValue& line, std::string& error);
    // The tricks played through the rules, each card checked as it falls.
    bool CheckTricks(std::string& error) const;

private:
    bool Deal(const qz7::JsonValue& line, std::string& error);
    bool BidTurn(const qz7::JsonValue& line, std::string& error);
    bool Contract(const qz7::JsonValue& line, bool passedOut, std::string& error);
    bool Discard(const qz7::JsonValue& line, std::string& error);
    bool Trick(const qz7::JsonValue& line, std::string& error);
    bool Claim(const qz7::JsonValue& line, std::string& error);
    bool Score(const qz7::JsonValue& line, std::string& error);

    THANDREVIEW& Review;
    // Set once a deal has passed all its checks; until then the lines that build on the hands are
    // refused.
    bool Dealt = false;
    // Set by a contract or a pass-out. It closes the auction and opens the discard, the tricks,
    // the claim and the score.
    bool Settled = false;
};

bool TREVIEWREADER::Line(const qz7::JsonValue& line, std::string& error)
{
    const qz7::JsonValue* eventValue = line.Find("event");
    const std::string event =
        eventValue && eventValue->Type == qz7::JsonValue::Kind::String ? eventValue->Text : std::string();
    // These lines say nothing about the hand itself, so they are skipped wherever they stand, even
    // before the deal.
    if (event == "game" || event == "end" || event == "totals")
        return true;
    if (event == "deal")
        return Deal(line, error);
    if (!Dealt) {
        error = "a " + event + " line before the deal";
        return false;
    }
    if (event == "bid")
        return BidTurn(line, error);
    if (event == "mulligan") {
        Review.Mulligan = true;
        return true;
    }
    if (event == "contract" || event == "passout")
        return Contract(line, event == "passout", error);
    if (event == "discard")
        return Discard(line, error);
    // The refusal has to be here and not in Trick, because Claim itself calls Trick after setting
    // Claimed.
    if (event == "trick" && Review.Claimed) {
        error = "a trick after the claim";
        return false;
    }
    if (event == "trick")
        return Trick(line, error);
    if (event == "claim")
        return Claim(line, error);
    if (event == "score")
        return Score(line, error);
    error = "an unknown event \"" + event + "\"";
    return false;
}

bool TREVIEWREADER::Deal(const qz7::JsonValue& line, std::string& error)
{
    if (Dealt) {
        error = "a second deal";
        return false;
    }
    // Both numbers may be absent and then stay 0. They are read into 32-bit locals because Int
    // fills an int32_t while the review's fields are 64 bits wide.
    int32_t game = 0, hand = 0;
    Int(line, "game", game);
    Int(line, "hand", hand);
    Review.Game = game;
    Review.Number = hand;
    const qz7::JsonValue* hands = line.Find("hands");
    if (!Int(line, "opener", Review.Opener) || !IsSeat(Review.Opener) || !hands ||
        hands->Type != qz7::JsonValue::Kind::Array || hands->Items.size() != 4 ||
        !Cards(line.Find("kitty"), KittySize, Review.Kitty.data())) {
        error = "a deal line without its opener, four hands and the kitty";
        return false;
    }
    // One bit a card, for the kitty and all four hands. A card dealt twice sets the same bit
    // again, so the count at the end falls short of the full pack.
    uint64_t seen = 0;
    for (int32_t card : Review.Kitty)
        seen |= Bit(card);
    for (int32_t seat = 0; seat < 4; ++seat) {
        std::array<int32_t, HandSize> cards{};
        if (!Cards(&hands->Items[seat], HandSize, cards.data())) {
            error = "seat " + std::to_string(seat) + " is not dealt ten cards";
            return false;
        }
        for (int32_t card : cards)
            seen |= Bit(card);
        Review.Dealt[seat].assign(cards.begin(), cards.end());
    }
    if (std::popcount(seen) != CardCount) {
        error = "the deal holds a card twice";
        return false;
    }
    Dealt = true;
    return true;
}

bool TREVIEWREADER::BidTurn(const qz7::JsonValue& line, std::string& error)
{
    TREVIEWBID turn;
    const qz7::JsonValue* bids = line.Find("bids");
    if (Settled || !Int(line, "seat", turn.Seat) || !IsSeat(turn.Seat) || !bids ||
        bids->Type != qz7::JsonValue::Kind::Array || bids->Items.size() != 4) {
        error = "a malformed bid line";
        return false;
    }
    // The line carries four bids, one a seat, but only the entry of the seat whose turn it is goes
    // into the auction. Suit and tricks must be there even for a pass.
    const qz7::JsonValue& own = bids->Items[turn.Seat];
    if (!Int(own, "suit", turn.Made.Suit) || !Int(own, "tricks", turn.Made.Tricks)) {
        error = "a bid without its suit and tricks";
        return false;
    }
    turn.Made.Passed = Flag(own, "passed");
    turn.Made.Misere = Flag(own, "misere");
    Review.Auction.push_back(turn);
    return true;
}

bool TREVIEWREADER::Contract(const qz7::JsonValue& line, bool passedOut, std::string& error)
{
    if (Settled || Review.Mulligan || !Int(line, "declarer", Review.Declarer) || !IsSeat(Review.Declarer)) {
        error = "a contract line out of place or without its declarer";
        return false;
    }
    Settled = true;
    Review.PassedOut = passedOut;
    // Trump and tricks are not read after a pass-out: they keep their defaults of no trumps and 0,
    // and the declarer is only nominal.
    if (passedOut)
        return true;
    // Read before the checks below, which depend on it: a suit or no-trump contract needs 6 to 10
    // tricks, while misère needs no trumps and its trick count is not tested.
    Review.Misere = Flag(line, "misere");
    if (!Int(line, "trump", Review.Trump) || !Int(line, "tricks", Review.ContractTricks) ||
        Review.Trump < 0 || Review.Trump > NoSuit ||
        (!Review.Misere && (Review.ContractTricks < 6 || Review.ContractTricks > 10)) ||
        (Review.Misere && Review.Trump != NoSuit)) {
        error = "a contract that is not one";
        return false;
    }
    return true;
}

bool TREVIEWREADER::Discard(const qz7::JsonValue& line, std::string& error)
{
    int32_t seat = 0;
    if (!Settled || Review.PassedOut || Review.HasDiscard || !Int(line, "seat", seat) ||
        seat != Review.Declarer || !Cards(line.Find("cards"), KittySize, Review.Discards.data())) {
        error = "a discard out of place or not the declarer's three cards";
        return false;
    }
    // The declarer may drop from the ten cards dealt and the three of the kitty together, so both
    // go into the mask.
    uint64_t held = 0;
    for (int32_t card : Review.Dealt[seat])
        held |= Bit(card);
    for (int32_t card : Review.Kitty)
        held |= Bit(card);
    uint64_t dropped = 0;
    for (int32_t card : Review.Discards)
        dropped |= Bit(card);
    // The first test catches a card not held, the second a card named twice. HandsBeforeTrick
    // relies on both, since it erases each discard without checking that it was found.
    if ((dropped & ~held) || std::popcount(dropped) != KittySize) {
        error = "the declarer discards cards it does not hold";
        return false;
    }
    Review.HasDiscard = true;
    return true;
}

bool TREVIEWREADER::Trick(const qz7::JsonValue& line, std::string& error)
{
    TREVIEWTRICK trick;
    int32_t number = 0;
    const qz7::JsonValue* plays = line.Find("plays");
    const bool claim = Review.Claimed;
    // Winner starts at 0, which is a real seat. Without this a line lacking its winner would be
    // credited to seat 0; NoWinner makes the seat test below refuse it.
    if (!claim && !Int(line, "winner", trick.Winner))
        trick.Winner = NoWinner;
    // Tricks are numbered from 1 without gaps: after six tricks only number 7 is taken. A
    // passed-out hand is played without a discard. Fewer than four plays pass here, as the right
    // number depends on the contract and is checked in CheckTricks.
    if (!Settled || (!Review.PassedOut && !Review.HasDiscard) || !Int(line, "trick", number) ||
        number != static_cast<int32_t>(Review.Tricks.size()) + 1 || !Int(line, "leader", trick.Leader) ||
        !IsSeat(trick.Leader) || (!claim && !IsSeat(trick.Winner)) || !plays ||
        plays->Type != qz7::JsonValue::Kind::Array || plays->Items.size() > 4) {
        error = claim ? "a malformed claim line" : "a malformed trick line";
        return false;
    }
    trick.Claimed = claim;
    if (claim)
        trick.Winner = NoWinner;
    for (const qz7::JsonValue& item : plays->Items) {
        TREVIEWPLAY play;
        if (!Int(item, "seat", play.Seat) || !Int(item, "card", play.Card) || !IsSeat(play.Seat) ||
            !IsCard(play.Card)) {
            error = "trick " + std::to_string(number) + " holds a play that is not one";
            return false;
        }
        trick.Plays.push_back(play);
    }
    Review.Tricks.push_back(std::move(trick));
    return true;
}

// A claim ends the play: its trick under way is read as a trick without a
// winner, and no trick line may follow it.
bool TREVIEWREADER::Claim(const qz7::JsonValue& line, std::string& error)
{
    // The claim must cover all that is left, the trick under way included: with 6 tricks complete
    // it has to be for 10 - 6 = 4.
    if (Review.Claimed || !Int(line, "seat", Review.ClaimSeat) || !IsSeat(Review.ClaimSeat) ||
        !Int(line, "side", Review.ClaimSide) || Review.ClaimSide < 0 || Review.ClaimSide > 1 ||
        !Int(line, "tricks", Review.ClaimTricks) ||
        Review.ClaimTricks != TricksInHand - static_cast<int32_t>(Review.Tricks.size())) {
        error = "a malformed claim line";
        return false;
    }
    // Must be set before the call, since Trick reads it to do without a winner and to mark the
    // trick as claimed.
    Review.Claimed = true;
    return Trick(line, error);
}

bool TREVIEWREADER::Score(const qz7::JsonValue& line, std::string& error)
{
    if (!Settled || !Int(line, "score_us", Review.ScoreUs) || !Int(line, "score_them", Review.ScoreThem)) {
        error = "a score line out of place";
        return false;
    }
    Review.Made = Flag(line, "made");
    Review.Scored = true;
    return true;
}

// Every card is checked by the rules' own legal-play test as the tricks are
// played through the solver's positions, so that a review never shows a
// verdict on a position the game could not have reached.
bool TREVIEWREADER::CheckTricks(std::string& error) const
{
    if (Review.Tricks.empty())
        return true;
    // The starting position takes its leader from the first trick's own record, so the leader test
    // below has effect from the second trick on, against the leader that the replay arrived at.
    PlayPosition position = PositionBefore(Review, 0, 0);
    for (size_t k = 0; k < Review.Tricks.size(); ++k) {
        const TREVIEWTRICK& trick = Review.Tricks[k];
        const std::string where = "trick " + std::to_string(k + 1);
        if (trick.Leader != position.Leader) {
            error = where + " is led out of turn";
            return false;
        }
        // Three cards make a trick when the declarer's partner sits out, otherwise four. A claimed
        // trick must have fewer than that, possibly none, since a full one would be an ordinary
        // trick with a winner.
        const size_t expected = PlaysIn(position, Partner(position.Declarer)) ? 4 : 3;
        if (trick.Claimed ? trick.Plays.size() >= expected : trick.Plays.size() != expected) {
            error = where + " does not hold a card of every seat";
            return false;
        }
        for (const TREVIEWPLAY& play : trick.Plays) {
            // Worked out afresh for each card, before it is played, because the legal cards depend
            // on the hand and on what lies in the trick so far.
            const Hand legal = LegalCards(position);
            if (play.Seat != position.ToPlay ||
                std::find(legal.Cards.begin(), legal.Cards.begin() + legal.Count, play.Card) ==
                    legal.Cards.begin() + legal.Count) {
                error = where + ": seat " + std::to_string(play.Seat) + " may not play " +
                        ShortCardName(play.Card);
                return false;
            }
            position = AfterPlay(position, play.Card);
        }
        // Once the last card has fallen, the position's leader is the seat that won the trick,
        // which must match the recorded winner.
        if (!trick.Claimed && position.Leader != trick.Winner) {
            error = where + " is credited to the wrong seat";
            return false;
        }
    }
    // The method is const but writes through the reference it holds. The replay counts only
    // completed tricks, so a claim is added on top: 4 and 2 taken with 4 claimed by the first side
    // gives 8 and 2.
    Review.TricksWon = position.TricksWon;
    if (Review.Claimed)
        Review.TricksWon[static_cast<size_t>(Review.ClaimSide)] += Review.ClaimTricks;
    return true;
}

// The best of the legal cards' values for the side to move.
int32_t BestValue(const std::vector<CardValue>& values, bool wantsTricks)
{
    // Needs at least one value. With 3, 5 and 5 the result is 5 for a side that wants tricks and 3
    // for one that avoids them.
    int32_t best = values.front().Tricks;
    for (const CardValue& value : values)
        best = wantsTricks ? std::max(best, value.Tricks) : std::min(best, value.Tricks);
    return best;
}

std::string Plural(int32_t n, const char* one)
{
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

} // namespace

bool ReadHandReview(const std::vector<std::string>& lines, THANDREVIEW& review, std::string& error)
{
    // Clears what an earlier hand left, so the same object can be read into again. After a failure
    // it may hold part of the new hand and should not be used.
    review = THANDREVIEW{};
    error.clear();
    TREVIEWREADER reader(review);
    for (size_t i = 0; i < lines.size(); ++i) {
        qz7::JsonValue line;
        std::string why;
        if (!qz7::ParseJson(lines[i], line, why) || line.Type != qz7::JsonValue::Kind::Object) {
            error = "line " + std::to_string(i + 1) + " is damaged";
            return false;
        }
        if (!reader.Line(line, why)) {
            error = "line " + std::to_string(i + 1) + ": " + why;
            return false;
        }
    }
    if (review.Dealt[0].empty()) {
        error = "no deal";
        return false;
    }
    // Trick sets no upper limit itself. The count is tested before the replay, which would
    // otherwise go on past the tenth trick with no cards left; it also stops a claim of 0 made
    // after ten tricks.
    if (review.Tricks.size() > TricksInHand) {
        error = "more than ten tricks";
        return false;
    }
    return reader.CheckTricks(error);
}

// Works by taking away from the deal: the declarer gets the kitty and loses the discards, then the
// cards of the earlier tricks go.
std::array<std::vector<int32_t>, 4> HandsBeforeTrick(const THANDREVIEW& review, int32_t trick)
{
    std::array<std::vector<int32_t>, 4> hands = review.Dealt;
    if (review.HasDiscard) {
        std::vector<int32_t>& declarer = hands[review.Declarer];
        // The kitty goes on the end, so the declarer's cards are no longer in display order.
        declarer.insert(declarer.end(), review.Kitty.begin(), review.Kitty.end());
        for (int32_t card : review.Discards)
            declarer.erase(std::find(declarer.begin(), declarer.end(), card));
    }
    // A trick number past the end is cut to what was played, so asking for 10 in a shorter hand
    // gives the cards left after its last trick.
    const int32_t played = std::min<int32_t>(trick, static_cast<int32_t>(review.Tricks.size()));
    for (int32_t k = 0; k < played; ++k)
        for (const TREVIEWPLAY& play : review.Tricks[k].Plays) {
            std::vector<int32_t>& hand = hands[play.Seat];
            hand.erase(std::remove(hand.begin(), hand.end(), play.Card), hand.end());
        }
    return hands;
}

PlayPosition PositionBefore(const THANDREVIEW& review, int32_t trick, int32_t play)
{
    PlayPosition position;
    // Begins at the first lead and replays each card through AfterPlay, so that the leader, the
    // seat to play and the tricks won follow from the play and need not be rebuilt here.
    const std::array<std::vector<int32_t>, 4> hands = HandsBeforeTrick(review, 0);
    position.Trump = review.PassedOut ? NoSuit : review.Trump;
    position.Misere = review.Misere;
    position.Declarer = review.Declarer;
    position.ContractTricks = review.ContractTricks;
    // The contract's fields are filled in first because PlaysIn is asked about this position. A
    // seat that sits out gets no cards here, though HandsBeforeTrick still lists them.
    for (int32_t seat = 0; seat < 4; ++seat)
        if (PlaysIn(position, seat))
            for (int32_t card : hands[seat])
                position.Hands[seat] |= Bit(card);
    position.Leader = position.ToPlay =
        review.Tricks.empty() ? review.Declarer : review.Tricks.front().Leader;
    for (int32_t k = 0; k <= trick && k < static_cast<int32_t>(review.Tricks.size()); ++k) {
        const std::vector<TREVIEWPLAY>& plays = review.Tricks[k].Plays;
        // Earlier tricks are replayed whole and the named one only up to the given play. With four
        // seats playing, trick 2 and play 1 means 4 + 4 + 1 = 9 cards.
        const int32_t upTo = k < trick ? static_cast<int32_t>(plays.size()) : play;
        for (int32_t p = 0; p < upTo && p < static_cast<int32_t>(plays.size()); ++p)
            position = AfterPlay(position, plays[p].Card);
    }
    return position;
}

// Keeps a reference to the review, which must outlive the solver. A hand not played out starts at
// its end, so Done is true at once; otherwise Trick stays -1, meaning the contract's verdict is
// still to come.
TREVIEWSOLVER::TREVIEWSOLVER(THANDREVIEW& review) : Review(review), Solver(std::make_unique<TSOLVER>())
{
    if (!Review.Played())
        Trick = static_cast<int32_t>(Review.Tricks.size());
}

// Defined here because the header only declares TSOLVER, and unique_ptr needs the full type to
// delete it.
TREVIEWSOLVER::~TREVIEWSOLVER() = default;

bool TREVIEWSOLVER::Done() const
{
    return Trick >= static_cast<int32_t>(Review.Tricks.size());
}

void TREVIEWSOLVER::Step()
{
    if (Done())
        return;
    if (Trick < 0) {
        Position = PositionBefore(Review, 0, 0);
        const int32_t mover = Solver->Solve(Position);
        // The result belongs to the side on lead. If that is the defence with 4 of the 10 tricks
        // left, the declarer's side has 10 - 4 = 6.
        Review.BestForDeclarer =
            SideOf(Position.ToPlay) == SideOf(Review.Declarer) ? mover : TricksLeft(Position) - mover;
        Review.ContractSolved = true;
        Trick = 0;
        Play = 0;
        // Needed here too, as a claim made at the very first lead leaves even the first trick
        // without cards.
        SkipEmptyTricks();
        return;
    }
    TREVIEWPLAY& play = Review.Tricks[Trick].Plays[Play];
    const std::vector<CardValue> values = Solver->CardValues(Position);
    const bool wants = WantsTricks(Position);
    const int32_t best = BestValue(values, wants);
    // Taken before the card is played, because the values count only tricks still to come. With 3
    // won, a best value of 4 and this card worth 3, Before is 7 and After is 6, so the card loses
    // a trick.
    const int32_t won = Position.TricksWon[SideOf(Position.ToPlay)];
    const auto own =
        std::find_if(values.begin(), values.end(), [&](const CardValue& v) { return v.Card == play.Card; });
    play.Before = won + best;
    // A card absent from the values is given the best one, so it is not marked as losing.
    play.After = won + (own == values.end() ? best : own->Tricks);
    // Any difference is a loss, in misère as well, because best is already the extreme in the
    // direction the side wants.
    play.Loses = play.After != play.Before;
    play.Better.clear();
    if (play.Loses)
        for (const CardValue& value : values)
            if (value.Tricks == best)
                play.Better.push_back(value.Card);
    play.Solved = true;
    // Moves on only after the verdict is stored, as everything above refers to the position before
    // the card.
    Position = AfterPlay(Position, play.Card);
    // The trick ends at the number of cards recorded, which also fits the three of a misère trick
    // and the partial trick of a claim.
    if (++Play == static_cast<int32_t>(Review.Tricks[Trick].Plays.size())) {
        Play = 0;
        ++Trick;
        SkipEmptyTricks();
    }
}

// A claim at a lead leaves its trick without a card to judge.
void TREVIEWSOLVER::SkipEmptyTricks()
{
    while (!Done() && Review.Tricks[static_cast<size_t>(Trick)].Plays.empty())
        ++Trick;
}

void TREVIEWSOLVER::Finish()
{
    while (!Done())
        Step();
}

std::string ContractVerdict(const THANDREVIEW& review, const std::array<std::string, 4>& names)
{
    if (!review.ContractSolved)
        return {};
    const int32_t best = review.BestForDeclarer;
    if (review.PassedOut) {
        const int32_t seat = review.Declarer;
        return "no contract: " + names[seat] + " & " + names[Partner(seat)] + " best " + std::to_string(best);
    }
    // Misère has no margin: a single trick in the best line of play means it fails.
    if (review.Misere)
        return best == 0 ? "could be made: no trick" : "could not be made: best " + Plural(best, "trick");
    if (best >= review.ContractTricks)
        return "could be made: " + std::to_string(best) + " of " + std::to_string(review.ContractTricks);
    return "could not be made: best " + std::to_string(best);
}

std::string ContractLine(const THANDREVIEW& review, const std::array<std::string, 4>& names)
{
    // Tested first because a thrown-in hand may have no contract, and the declarer would then be
    // just the default seat 0.
    if (review.Mulligan)
        return "Thrown in";
    if (review.PassedOut)
        return "Passed out";
    // The mask keeps the index within the four names.
    const std::string& name = names[review.Declarer & 3];
    if (review.Misere)
        return name + " bid Misere";
    return name + " bid " + std::to_string(review.ContractTricks) + " " + ContractName(review.Trump);
}

std::string BidText(const Bid& bid)
{
    // A pass still carries a suit and a trick count, so it has to be tested before they are
    // printed.
    if (bid.Passed)
        return "Pass";
    if (bid.Misere)
        return "Misere";
    return std::to_string(bid.Tricks) + " " + ContractName(bid.Suit);
}

std::string ShortCardName(int32_t card)
{
    // The joker belongs to no suit, so it is answered before the tables are used.
    if (card == Joker)
        return "Jo";
    if (!IsCard(card))
        return "?";
    // The suits differ in length: spades and clubs start at the five, diamonds and hearts at the
    // four, so each needs its own first code and lowest rank.
    constexpr int32_t firstCard[4] = {0, 10, 20, 31};
    constexpr int32_t lowestRank[4] = {5, 5, 4, 4};
    constexpr char suitLetters[4] = {'S', 'C', 'D', 'H'};
    int32_t suit = 3;
    // Goes down from the last suit to the one whose first code is not above the card. Code 29
    // stops at diamonds: 4 + 29 - 20 = 13, which is "KD".
    while (card < firstCard[suit])
        --suit;
    const int32_t rank = lowestRank[suit] + card - firstCard[suit];
    static const char* const faces[4] = {"J", "Q", "K", "A"};
    // Ranks 11 to 14 are the faces, so 11 maps to the first entry; code 26 has rank 10 and gives
    // "10D".
    const std::string rankText = rank <= 10 ? std::to_string(rank) : faces[rank - 11];
    return rankText + suitLetters[suit];
}

} // namespace carrowby
