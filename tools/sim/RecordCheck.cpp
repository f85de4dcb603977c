/*
 * Plays a written game file again, hand by hand, and reports the first place where it departs from
 * the rules. CheckRecord cuts the text into lines, TRECORDCHECK gathers them into hands, and a
 * TGAMECHECK for each game plays those through a real engine. A hand's lines are used twice:
 * ScriptOf turns them into decisions for scripted seats, and TRECORDWATCH compares the lines the
 * replay gives with those written. Scores and turn order live on in the engine from hand to hand,
 * so hands must be checked in file order. A fault travels as a TFAULT, and the first one ends the
 * walk.
 */
#include "tools/sim/RecordCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "game/flow/Engine.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "lib/data/Json.h"
#include "tools/sim/Checks.h"

namespace carrowby::sim {

namespace {

using qz7::JsonValue;

// A fault of the file, at a line of it.
class TFAULT : public std::runtime_error {
public:
    // The line number travels beside the message, not in it; CheckRecord joins the two with the
    // game and hand numbers.
    TFAULT(int64_t line, const std::string& what) : std::runtime_error(what), Line(line) {}
    int64_t Line;
};

// One parsed line of the file. ParsedLine fills Event only after it has found a string there, so
// later code can compare it without another lookup.
struct TLINE {
    int64_t Number = 0;
    std::string Text;
    JsonValue Value;
    std::string Event;
};

// Reads a whole number from low to high, both ends included. A missing key, another type, a
// fraction such as 2.5 and a number out of range share one fault, so a caller that asks for 0 to 3
// may use the result as a seat index.
int64_t Int(const TLINE& line, const char* key, int64_t low, int64_t high)
{
    const JsonValue* value = line.Value.Find(key);
    if (!value || value->Type != JsonValue::Kind::Number ||
        value->Number != static_cast<int64_t>(value->Number) || value->Number < double(low) ||
        value->Number > double(high))
        throw TFAULT(line.Number, std::string("the ") + line.Event + " line's \"" + key +
                                      "\" is not a number from " + std::to_string(low) + " to " +
                                      std::to_string(high));
    return static_cast<int64_t>(value->Number);
}

// Takes the value itself and not a key, for the seats inside a play's object.
int32_t Seat(const TLINE& line, const JsonValue& value)
{
    int32_t seat = -1;
    if (!value.AsInt(seat) || seat < 0 || seat > 3)
        throw TFAULT(line.Number, "a seat that is not 0 to 3");
    return seat;
}

// Tests only the range of the code. Whether the seat holds the card, or the deal has it twice, is
// left to the checks that run during the replay.
int32_t Card(const TLINE& line, const JsonValue& value)
{
    int32_t card = -1;
    if (!value.AsInt(card) || !IsCard(card))
        throw TFAULT(line.Number, "a card code that is not 0 to 42");
    return card;
}

// The exact size is part of the test, so callers index the items without a check of their own. A
// null value is a fault like any other, so the result of Find can be passed straight in. The
// reference points into the parsed line and lives no longer than it.
const JsonValue& Array(const TLINE& line, const JsonValue* value, const char* what, size_t size)
{
    if (!value || value->Type != JsonValue::Kind::Array || value->Items.size() != size)
        throw TFAULT(line.Number, std::string("the ") + line.Event + " line's " + what +
                                      " is not an array of " + std::to_string(size));
    return *value;
}

// A missing key or a value that is not a bool counts as false, so a bid need not write the flags
// that do not apply to it.
bool Flag(const JsonValue& object, const char* key)
{
    const JsonValue* value = object.Find(key);
    return value && value->Type == JsonValue::Kind::Bool && value->Bool;
}

// Whether the written value holds everything the expected one does: the
// same scalars and arrays, and at least the expected object's members (a
// record adds keys of its own to some lines).
bool Covers(const JsonValue& expected, const JsonValue& written)
{
    // With the types equal, each case below may read the same field of both values; the number 1
    // never matches the string "1".
    if (expected.Type != written.Type)
        return false;
    switch (expected.Type) {
    case JsonValue::Kind::Null:
        return true;
    case JsonValue::Kind::Bool:
        return expected.Bool == written.Bool;
    case JsonValue::Kind::Number:
        return expected.Number == written.Number;
    case JsonValue::Kind::String:
        return expected.Text == written.Text;
    case JsonValue::Kind::Array:
        // Arrays must agree in length and order, so [1, 2] does not cover [1, 2, 3]. This is why
        // hands are sorted before they are compared.
        if (expected.Items.size() != written.Items.size())
            return false;
        for (size_t i = 0; i < expected.Items.size(); ++i)
            if (!Covers(expected.Items[i], written.Items[i]))
                return false;
        return true;
    case JsonValue::Kind::Object:
        // Walks the expected members only: a key that only the file has passes at any depth, while
        // one the file lacks fails.
        for (const qz7::JsonMember& member : expected.Members) {
            const JsonValue* other = written.Find(member.Name);
            if (!other || !Covers(member.Value, *other))
                return false;
        }
        return true;
    }
    return false;
}

// A deal's hands, and a claim's, are written in the display order of the
// game that played them; each is compared as a set of cards.
void SortDealtHands(JsonValue& line)
{
    // Sorts in place, so callers pass copies. The seats keep their order and only the cards within
    // each hand move: [[9, 2], [7, 4]] becomes [[2, 9], [4, 7]].
    for (qz7::JsonMember& member : line.Members)
        if (member.Name == "hands" && member.Value.Type == JsonValue::Kind::Array)
            for (JsonValue& hand : member.Value.Items)
                std::sort(hand.Items.begin(), hand.Items.end(),
                          [](const JsonValue& a, const JsonValue& b) { return a.Number < b.Number; });
}

// One decision of a hand as its lines tell it.
struct TSTEP {
    // ScriptOf relies on Bid being the default: its bid and mulligan branch does not set What.
    enum class Kind { Bid, Discard, Card, Claim } What = Kind::Bid;
    int32_t Seat = 0;
    int64_t Line = 0;
    // Read for Bid steps only. The other kinds use Cards: KittySize cards for a discard, one for a
    // card, none for a claim.
    BidDecision Bid;
    std::vector<int32_t> Cards;
};

// The words are chosen to finish the sentence "seat 2 is to ..." in TSCRIPT::Take.
const char* KindName(TSTEP::Kind kind)
{
    return kind == TSTEP::Kind::Bid       ? "bid"
           : kind == TSTEP::Kind::Discard ? "discard"
           : kind == TSTEP::Kind::Claim   ? "claim"
                                          : "play a card";
}

// The hand's decisions in their order; the seats take them one by one.
struct TSCRIPT {
    std::vector<TSTEP> Steps;
    // Index of the first step not yet taken. After the hand it must equal the number of steps, or
    // the lines hold decisions the engine did not ask for.
    size_t Next = 0;
    // Named when the steps run out, since there is then no step left to take a line from.
    int64_t LastLine = 0;

    // Whether the seat's next decision is a claim of the rest of the hand.
    bool ClaimNext(int32_t seat) const
    {
        // Looks without moving Next, so that DecideCard can choose between a claim and a card
        // before it takes the step.
        return Next < Steps.size() && Steps[Next].What == TSTEP::Kind::Claim && Steps[Next].Seat == seat;
    }
    // Gives out the next step only if the engine wants that kind of decision from that seat;
    // otherwise the file and the engine disagree about whose turn it is. The reference points into
    // Steps and holds until the script is replaced.
    const TSTEP& Take(TSTEP::Kind kind, int32_t seat)
    {
        const std::string asked = "seat " + std::to_string(seat) + " is to " + KindName(kind);
        if (Next >= Steps.size())
            throw TFAULT(LastLine, asked + ", but the hand's lines end");
        const TSTEP& step = Steps[Next];
        // If seat 2 is asked for a card where seat 1's discard is written, the fault reads "seat 2
        // is to play a card, but the line has seat 1 discard".
        if (step.What != kind || step.Seat != seat)
            throw TFAULT(step.Line, asked + ", but the line has seat " + std::to_string(step.Seat) + " " +
                                        KindName(step.What));
        ++Next;
        return step;
    }
};

// A seat that reads its decisions off the script. All four seats of a game share one script, which
// fixes the order between the seats as well as within each. The game state is ignored, because the
// engine and the checks judge the decisions.
class TSCRIPTEDSEAT : public TSEAT {
public:
    // The script is kept by reference: CheckHand fills the same object anew for each hand while
    // the seats stay in the engine.
    TSCRIPTEDSEAT(TSCRIPT& script, bool player) : Script(script), Player(player) {}
    BidDecision DecideBid(const GAMESTATE& /*game*/, int32_t seat) override
    {
        return Script.Take(TSTEP::Kind::Bid, seat).Bid;
    }
    DiscardDecision DecideDiscard(const GAMESTATE& /*game*/, int32_t seat) override
    {
        return {Script.Take(TSTEP::Kind::Discard, seat).Cards, false};
    }
    CardDecision DecideCard(const GAMESTATE& /*game*/, int32_t seat, const Hand& /*playable*/,
                            TRANDOM& /*random*/) override
    {
        // A claim is made in place of a card, so it is looked for here. Any other step goes on to
        // Take, which faults unless it is this seat's card.
        if (Script.ClaimNext(seat)) {
            Script.Take(TSTEP::Kind::Claim, seat);
            return CardDecision::ClaimRest();
        }
        // The first element exists, as ScriptOf gives every Card step exactly one card.
        return CardDecision::Play(Script.Take(TSTEP::Kind::Card, seat).Cards[0]);
    }
    bool PlayerBidRules() const override { return Player; }

private:
    TSCRIPT& Script;
    bool Player;
};

// The decision a bid line records: the acting seat's bid after its turn.
BidDecision BidOf(const TLINE& line, int32_t seat)
{
    // The line holds the bids of all four seats, but only the acting seat's is this step's
    // decision.
    const JsonValue& bids = Array(line, line.Value.Find("bids"), "\"bids\"", 4);
    const JsonValue& own = bids.Items[static_cast<size_t>(seat)];
    if (own.Type != JsonValue::Kind::Object)
        throw TFAULT(line.Number, "a bid that is not an object");
    // The flags are read before the suit and tricks, so a pass or a misère needs neither.
    if (Flag(own, "passed"))
        return BidDecision::Of(BidKind::Pass);
    if (Flag(own, "misere"))
        return BidDecision::Of(BidKind::Misere);
    int32_t suit = -1, tricks = -1;
    const JsonValue* suitValue = own.Find("suit");
    const JsonValue* tricksValue = own.Find("tricks");
    if (!suitValue || !tricksValue || !suitValue->AsInt(suit) || !tricksValue->AsInt(tricks))
        throw TFAULT(line.Number, "a bid without its suit and tricks");
    return BidDecision::Contract(suit, tricks);
}

// Collects the hand's decisions in file order. Lines that record a result, such as the contract or
// the score, add no step and serve only for the comparison. The hand must not be empty, as its
// last line is read at once.
TSCRIPT ScriptOf(const std::vector<TLINE>& hand)
{
    TSCRIPT script;
    script.LastLine = hand.back().Number;
    for (const TLINE& line : hand) {
        TSTEP step;
        step.Line = line.Number;
        if (line.Event == "bid" || line.Event == "mulligan") {
            step.Seat = static_cast<int32_t>(Int(line, "seat", 0, 3));
            // A mulligan is one of the answers to a request for a bid, so it becomes a Bid step
            // with its own BidKind.
            step.Bid = line.Event == "bid" ? BidOf(line, step.Seat) : BidDecision::Of(BidKind::Mulligan);
            script.Steps.push_back(step);
        } else if (line.Event == "discard") {
            step.What = TSTEP::Kind::Discard;
            step.Seat = static_cast<int32_t>(Int(line, "seat", 0, 3));
            for (const JsonValue& card :
                 Array(line, line.Value.Find("cards"), "\"cards\"", static_cast<size_t>(KittySize)).Items)
                step.Cards.push_back(Card(line, card));
            script.Steps.push_back(step);
        } else if (line.Event == "trick" || line.Event == "claim") {
            // A claim's plays are the cards of the trick it found under way.
            const JsonValue* plays = line.Value.Find("plays");
            if (!plays || plays->Type != JsonValue::Kind::Array || plays->Items.size() > 4)
                throw TFAULT(line.Number, "the " + line.Event + " line's \"plays\" are not up to four plays");
            step.What = TSTEP::Kind::Card;
            // One step object serves all the plays of the line; it is overwritten and a copy
            // pushed each time.
            for (const JsonValue& play : plays->Items) {
                const JsonValue* seat = play.Find("seat");
                const JsonValue* card = play.Find("card");
                if (!seat || !card)
                    throw TFAULT(line.Number, "a play without its seat and card");
                step.Seat = Seat(line, *seat);
                step.Cards = {Card(line, *card)};
                script.Steps.push_back(step);
            }
            // The claim follows the cards of its trick. A claim by seat 2 over plays of seats 0
            // and 1 gives three steps: the card of 0, the card of 1, the claim of 2. Cards is
            // cleared so that the claim does not carry the last play's card.
            if (line.Event == "claim") {
                step.What = TSTEP::Kind::Claim;
                step.Seat = static_cast<int32_t>(Int(line, "seat", 0, 3));
                step.Cards.clear();
                script.Steps.push_back(step);
            }
        }
    }
    return script;
}

// Hears the hand played again: the simulator's checks first, then each line
// they give against the line written, so that the first line that differs
// is the one named.
// The place as the hands before it left it.
HandPlace Before(HandPlace place)
{
    // To check hand 5 the checks must start from 4. The parameter is a copy, so the game's own
    // count stays as it is.
    --place.Hand;
    return place;
}

// Passes each event on to CheckedHand, which writes its lines into Out as it would in a run. It
// refers to the hand's written lines, so those must outlive it.
class TRECORDWATCH : public THANDEVENTS {
public:
    // place is the hand being checked; the checks count it in at its deal.
    TRECORDWATCH(const HandPlace& place, const std::vector<TLINE>& written)
        : Check(Before(place), &Out), Written(written)
    {
    }

    // The written line the hand has reached: the one the next event gives.
    int64_t CurrentLine() const { return Written[std::min(Index, Written.size() - 1)].Number; }
    // Index cannot pass the size, because CompareLine throws on a line too many.
    bool AllHeard() const { return Index == Written.size(); }

    void Dealt(const GAMESTATE& s, const std::array<Hand, 4>& d) override
    {
        Check.Dealt(s, d);
        Compare();
    }
    void BidMade(const GAMESTATE& s, int32_t seat, const SeatBids& before) override
    {
        Check.BidMade(s, seat, before);
        Compare();
    }
    void Mulligan(const GAMESTATE& s, int32_t seat) override
    {
        Check.Mulligan(s, seat);
        Compare();
    }
    void ContractSettled(const GAMESTATE& s) override
    {
        Check.ContractSettled(s);
        Compare();
    }
    void Discarded(const GAMESTATE& s, int32_t seat, const std::array<int32_t, KittySize>& cards) override
    {
        Check.Discarded(s, seat, cards);
        Compare();
    }
    void CardPlayed(const GAMESTATE& s, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override
    {
        // Nothing is compared here, as cards are written with their trick. Anything the checks
        // write now is read at the next event that calls Compare.
        Check.CardPlayed(s, seat, slot, card, before);
    }
    void TrickWon(const GAMESTATE& s, int32_t winner) override
    {
        Check.TrickWon(s, winner);
        Compare();
    }
    void ClaimAccepted(const GAMESTATE& s, int32_t seat, int32_t side, int32_t tricks) override
    {
        Check.ClaimAccepted(s, seat, side, tricks);
        Compare();
    }
    void HandScored(const GAMESTATE& s, const HandScore& score) override
    {
        Check.HandScored(s, score);
        Compare();
    }

private:
    // Out only grows, and Consumed marks how far earlier calls have read it. Only whole lines are
    // compared; text after the last newline waits for the next call.
    void Compare()
    {
        const std::string text = Out.str();
        size_t start = Consumed;
        // From Consumed 0, two lines of 10 characters with their newlines and 3 characters more
        // give two comparisons and leave Consumed at 20.
        for (size_t end = text.find('\n', start); end != std::string::npos; end = text.find('\n', start)) {
            CompareLine(text.substr(start, end - start));
            start = end + 1;
        }
        Consumed = start;
    }
    void CompareLine(const std::string& given)
    {
        // The rules give one more line than the file has, so its last line is the nearest that can
        // be named.
        if (Index >= Written.size())
            throw TFAULT(Written.back().Number, "the hand's lines end before " + given);
        const TLINE& line = Written[Index];
        JsonValue expected;
        std::string error;
        qz7::ParseJson(given, expected, error);
        // Copied because sorting changes it, while the written lines are only borrowed.
        JsonValue written = line.Value;
        if (line.Event == "deal" || line.Event == "claim") {
            SortDealtHands(expected);
            SortDealtHands(written);
        }
        // The replayed line is the expected side, so each key it has must be in the file with an
        // equal value, while the file's extra keys pass.
        if (!Covers(expected, written))
            throw TFAULT(line.Number, "the line differs from what the rules give: " + given);
        ++Index;
    }

    CheckedHand Check;
    std::ostringstream Out;
    const std::vector<TLINE>& Written;
    size_t Index = 0;
    size_t Consumed = 0;
};

// The checker's message without its own "(game G, hand H)", which the
// verdict gives with the line.
std::string WithoutPlace(std::string text)
{
    // The last such group is the one cut: "bad lead (game 2, hand 7)" becomes "bad lead". A
    // message that does not end in a bracket comes back whole.
    const size_t at = text.rfind(" (game ");
    if (at != std::string::npos && text.back() == ')')
        text.erase(at);
    return text;
}

// One game of the file: its engine, its seats and where it stands.
class TGAMECHECK {
public:
    // The levels come by value: they are the defaults, and a "levels" array in the line replaces
    // all four.
    TGAMECHECK(const TLINE& line, int64_t game, std::array<std::string, 4> levels) : Game(game)
    {
        Limit = static_cast<int32_t>(Int(line, "limit", 0, 1000));
        if (Limit != 460 && Limit != 490 && Limit != 500)
            throw TFAULT(line.Number, "the game line's limit is not 460, 490 or 500");
        if (const JsonValue* named = line.Value.Find("levels")) {
            Array(line, named, "\"levels\"", 4);
            // A level that is not a string becomes empty, which is neither "player" nor "normal":
            // seat 0 then bids by the computers' rules, and the other seats may bid no trumps.
            for (size_t seat = 0; seat < 4; ++seat)
                levels[seat] =
                    named->Items[seat].Type == JsonValue::Kind::String ? named->Items[seat].Text : "";
        }
        TSEATS seats;
        // The seats refer to this object's Script member, so a TGAMECHECK must not move;
        // TRECORDCHECK holds it by pointer.
        for (int32_t seat = 0; seat < 4; ++seat)
            seats[seat] =
                std::make_unique<TSCRIPTEDSEAT>(Script, seat == SeatPlayer && levels[0] == "player");
        Engine = std::make_unique<TENGINE>(std::move(seats));
        // Every claim the lines make is taken, and the checks judge it as
        // the solver would have: so a claim that did not hold is named as
        // such rather than as a hand that went another way.
        Engine->ClaimReferee = [](const TableState&, int32_t) { return true; };
        Engine->Variations = {true, Limit, true};
        Engine->NewGame();
        // Place tells the checks the limit and bidding rules that the engine and seats were given,
        // so that both judge a bid alike.
        Place.Game = game;
        Place.Limit = Limit;
        Place.PlayerRules = levels[0] == "player";
        for (int32_t seat = 1; seat < 4; ++seat)
            Place.NoTrumpBidders[seat] = levels[seat] != "normal";
    }

    void CheckHand(const std::vector<TLINE>& hand);
    void CheckEnd(const TLINE& line) const;
    int64_t GameNumber() const { return Game; }
    // Includes the hand being checked, as CheckHand raises the count first.
    int64_t HandsPlayed() const { return Place.Hand; }

private:
    void Deal(const TLINE& deal, TRECORDWATCH& watch);

    int64_t Game;
    int32_t Limit = 460;
    // Declared before Engine, whose seats refer to it, so that it is destroyed after them.
    TSCRIPT Script;
    std::unique_ptr<TENGINE> Engine;
    HandPlace Place;
    // Whether the last hand ended the game, and who won it then.
    bool Over = false;
    Outcome Result = Outcome::None;
};

// The table as the deal line has it, put where the engine's own deal would.
void TGAMECHECK::Deal(const TLINE& deal, TRECORDWATCH& watch)
{
    if (Over)
        throw TFAULT(deal.Number, "a hand after the game was over");
    // CheckHand has just raised Place.Hand, so it is the number this hand must bear; a skipped or
    // repeated number ends here.
    if (Int(deal, "game", 0, INT64_MAX / 2) != Game || Int(deal, "hand", 0, INT64_MAX / 2) != Place.Hand)
        throw TFAULT(deal.Number, "the hand is not numbered game " + std::to_string(Game) + ", hand " +
                                      std::to_string(Place.Hand));
    const int32_t opener = static_cast<int32_t>(Int(deal, "opener", 0, 3));
    // The mask turns a running count into a seat: 6 becomes seat 2. The opener is compared and not
    // set, because whose turn it is to open is part of what is checked.
    if (opener != (Engine->NextOpener & 3))
        throw TFAULT(deal.Number, "seat " + std::to_string(opener) + " opens where the turn is seat " +
                                      std::to_string(Engine->NextOpener & 3) + "'s");
    const JsonValue& hands = Array(deal, deal.Value.Find("hands"), "\"hands\"", 4);
    const JsonValue& kitty =
        Array(deal, deal.Value.Find("kitty"), "\"kitty\"", static_cast<size_t>(KittySize));
    // The deal itself resets the rest of the table; its cards are replaced.
    TRANDOM unused(0);
    DealCards(Engine->Table, unused);
    // Only the card codes are overwritten; the other fields of a hand stay as DealCards left them.
    for (size_t seat = 0; seat < 4; ++seat) {
        const JsonValue& cards = Array(deal, &hands.Items[seat], "hand", static_cast<size_t>(HandSize));
        for (size_t i = 0; i < static_cast<size_t>(HandSize); ++i)
            Engine->Table.Hands[seat].Cards[i] = Card(deal, cards.Items[i]);
    }
    for (size_t k = 0; k < static_cast<size_t>(KittySize); ++k)
        Engine->Table.Kitty[k] = Card(deal, kitty.Items[k]);
    const std::array<Hand, 4> asDealt = Engine->Table.Hands;
    Engine->ResetForBidding();
    // One engine plays the whole game, so what the hand before left in these lists must go. The
    // phase then makes PlayGame start with the bidding and not with a deal of its own.
    Engine->Discarded.clear();
    Engine->Played.clear();
    Engine->TricksPlayed = 0;
    Engine->Phase = PhaseBidding;
    // The engine did not make this deal, so the watcher is told here. Otherwise the deal line
    // would stay unmatched and the next line given would be compared with it.
    watch.Dealt(Engine->State(), asDealt);
}

// Plays one hand. Its first line is the deal, as TRECORDCHECK::Line lets no other event open a
// hand. The scores come from the engine and not from the file. Place and Script must be ready
// before the watch is built, and the watcher set before Deal, which already reports to it.
void TGAMECHECK::CheckHand(const std::vector<TLINE>& hand)
{
    ++Place.Hand;
    Place.ScoreUs = Engine->ScoreUs;
    Place.ScoreThem = Engine->ScoreThem;
    Script = ScriptOf(hand);
    TRECORDWATCH watch(Place, hand);
    Engine->Watcher = &watch;
    try {
        Deal(hand.front(), watch);
        // Plays a single hand and returns; the scores and the next opener stay in the engine for
        // the following call.
        const GameStop stop = Engine->PlayGame({.Hands = 1});
        Over = stop.Why == StopReason::GameOver;
        Result = stop.Result;
    } catch (const BrokenRule& broken) {
        // The checks do not know the file's lines, so the watch supplies the one the replay had
        // reached. A TFAULT from a seat or the watch already has its line and passes through.
        throw TFAULT(watch.CurrentLine(), WithoutPlace(broken.what()));
    } catch (const EREFUSEDDECISION& refused) {
        throw TFAULT(watch.CurrentLine(), refused.what());
    }
    // The watch is local to this call, so the engine must not keep its address.
    Engine->Watcher = nullptr;
    // Both uses of the lines must be finished: every line matched and every decision taken.
    if (!watch.AllHeard() || Script.Next != Script.Steps.size())
        throw TFAULT(watch.CurrentLine(), "the hand goes on after it was over");
}

// Compares the end line with what the replayed hands led to. A game that no hand decided must be
// written as "unfinished".
void TGAMECHECK::CheckEnd(const TLINE& line) const
{
    const Outcome outcome = Result;
    const char* result = outcome == Outcome::Won ? "won" : outcome == Outcome::Lost ? "lost" : "unfinished";
    const JsonValue* written = line.Value.Find("result");
    if (!written || written->Type != JsonValue::Kind::String || written->Text != result)
        throw TFAULT(line.Number, std::string("the game ends \"") + (written ? written->Text : "") +
                                      "\" where its scores make it \"" + result + "\"");
    // Place.Hand includes hands that ended in a mulligan, so the written count must too.
    if (Int(line, "hands", 0, INT64_MAX / 2) != Place.Hand)
        throw TFAULT(line.Number, "the end line counts " +
                                      std::to_string(Int(line, "hands", 0, INT64_MAX / 2)) + " hands of " +
                                      std::to_string(Place.Hand));
    if (Int(line, "score_us", -100000, 100000) != Engine->ScoreUs ||
        Int(line, "score_them", -100000, 100000) != Engine->ScoreThem)
        throw TFAULT(line.Number, "the end line's scores are not " + std::to_string(Engine->ScoreUs) + "/" +
                                      std::to_string(Engine->ScoreThem));
}

// The walk through the file, line by line.
class TRECORDCHECK {
public:
    explicit TRECORDCHECK(const std::array<std::string, 4>& levels) : Levels(levels) {}
    RecordVerdict Verdict;

    void Line(TLINE line);
    // Only an open hand is a fault. A file that stops between two hands passes, even if its last
    // game has no end line.
    void Close()
    {
        if (!Hand.empty())
            throw TFAULT(Hand.back().Number, "the file ends inside a hand");
    }
    int64_t GameNumber() const { return Current ? Current->GameNumber() : 0; }
    // While lines are gathered the hand is not yet in HandsPlayed: after 4 hands, a fault among
    // the fifth's lines says hand 5. During its check Hand is empty but CheckHand has raised the
    // count, which gives 5 again.
    int64_t HandNumber() const { return Current ? Current->HandsPlayed() + (Hand.empty() ? 0 : 1) : 0; }

private:
    // The hand leaves the list before it is checked, so that a fault in it
    // is told with its own number.
    void EndOfHand()
    {
        const std::vector<TLINE> hand = std::move(Hand);
        Hand.clear();
        Current->CheckHand(hand);
        // Not reached when CheckHand throws, so the broken hand is not counted.
        ++Verdict.Hands;
    }

    std::array<std::string, 4> Levels;
    std::unique_ptr<TGAMECHECK> Current;
    bool Ended = false;
    int64_t LastGame = 0;
    std::vector<TLINE> Hand;
};

void TRECORDCHECK::Line(TLINE line)
{
    // Copied because line is moved into Hand below and the event is still needed after that.
    const std::string event = line.Event;
    if (event == "totals") {
        if (line.Number != 1)
            throw TFAULT(line.Number, "a totals line that is not the file's first");
        LastGame = Int(line, "last_game", 0, INT64_MAX / 2);
        return;
    }
    if (event == "game" || event == "end" || event == "deal") {
        if (!Hand.empty())
            throw TFAULT(line.Number, "a hand ends without its score line");
    }
    if (event == "game") {
        const int64_t game = Int(line, "game", 1, INT64_MAX / 2);
        // Numbers must rise but may leave gaps: after game 7, game 9 is taken and a second game 7
        // is not. A totals line sets the starting point.
        if (game <= LastGame)
            throw TFAULT(line.Number, "game " + std::to_string(game) + " does not follow game " +
                                          std::to_string(LastGame));
        LastGame = game;
        // Replaces the game before with its engine and scores, whether or not that game had an end
        // line.
        Current = std::make_unique<TGAMECHECK>(line, game, Levels);
        Ended = false;
        ++Verdict.Games;
        return;
    }
    // Ended stays set until the next game line, so neither a deal nor a second end line can follow
    // an end.
    if (!Current || Ended)
        throw TFAULT(line.Number, "a " + event + " line outside a game");
    if (event == "end") {
        if (Int(line, "game", 0, INT64_MAX / 2) != Current->GameNumber())
            throw TFAULT(line.Number,
                         "the end line is not game " + std::to_string(Current->GameNumber()) + "'s");
        Current->CheckEnd(line);
        Ended = true;
        return;
    }
    // The order of these within a hand is not tested here; a line out of place shows when the hand
    // is replayed.
    static const char* const handEvents[] = {"deal",    "bid",   "mulligan", "contract", "passout",
                                             "discard", "trick", "claim",    "score"};
    if (std::find(std::begin(handEvents), std::end(handEvents), event) == std::end(handEvents))
        throw TFAULT(line.Number, "an unknown event \"" + event + "\"");
    if (event != "deal" && Hand.empty())
        throw TFAULT(line.Number, "a " + event + " line outside a hand");
    Hand.push_back(std::move(line));
    // A passout line does not close a hand: its score line must still follow.
    if (event == "score" || event == "mulligan")
        EndOfHand();
}

// The bracketed reason is added only when the parser gives one, since a valid value that is no
// object, such as [1], is refused here too.
TLINE ParsedLine(std::string_view text, int64_t number)
{
    TLINE line;
    line.Number = number;
    line.Text = text;
    std::string error;
    if (!qz7::ParseJson(text, line.Value, error) || line.Value.Type != JsonValue::Kind::Object)
        throw TFAULT(number, "not a JSON object" + (error.empty() ? std::string() : " (" + error + ")"));
    const JsonValue* event = line.Value.Find("event");
    if (!event || event->Type != JsonValue::Kind::String)
        throw TFAULT(number, "a line without its event");
    line.Event = event->Text;
    return line;
}

} // namespace

// Stops at the first TFAULT, with Games and Hands left as counted up to there. An empty text is
// sound with no games. A last line without its newline is refused even if it would parse.
RecordVerdict CheckRecord(std::string_view text, const std::array<std::string, 4>& levels)
{
    TRECORDCHECK check(levels);
    int64_t number = 0;
    try {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            // Raised before any test, so the first line is 1 and empty lines count although they
            // are skipped.
            ++number;
            const std::string_view line = text.substr(0, end);
            if (end == std::string_view::npos)
                throw TFAULT(number, "the last line has no newline: the file was cut off");
            text.remove_prefix(end + 1);
            if (!line.empty())
                check.Line(ParsedLine(line, number));
        }
        check.Close();
    } catch (const TFAULT& fault) {
        check.Verdict.Sound = false;
        // A fault before the first game line is told as game 0, hand 0.
        check.Verdict.Fault = "line " + std::to_string(fault.Line) + " (game " +
                              std::to_string(check.GameNumber()) + ", hand " +
                              std::to_string(check.HandNumber()) + "): " + fault.what();
    }
    return check.Verdict;
}

} // namespace carrowby::sim
