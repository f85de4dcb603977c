// The review of a recorded hand: hands played headless are recorded, read
// back from their lines and solved; every verdict equals a fresh solve of
// the engine's own table at that card, trick-losing cards are marked and
// cards of equal value are not, and lines that are not a hand are refused.

#include "game/review/HandReview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "game/analysis/Solver.h"
#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "game/rules/Contracts.h"

namespace carrowby {
namespace {

// Seat 0 bids misère whenever the rules let it (the computer rules never
// do), so that misère hands are recorded too.
class TMISERESEAT : public TCOMPUTERSEAT {
public:
    // The rules are asked afresh at each turn. Once misère is no longer open to the seat, the
    // computer rules answer, so the auction still ends in the ordinary way.
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        if (CanBidMisere(game.Bids, game.Variations.MisereAllowed))
            return BidDecision::Of(BidKind::Misere);
        return TCOMPUTERSEAT::DecideBid(game, seat);
    }
    bool PlayerBidRules() const override { return true; }
};

// A fresh solve of the engine's own table before every card, beside the
// recorder's lines: what the review must find again from the record alone.
struct TFRESHPLAY {
    // The card the engine really played. CheckReview matches it against the review's card at the
    // same place before comparing any values.
    int32_t Card = NoCard;
    // The side of the seat that played, used as an index into TricksWon.
    int32_t Side = 0;
    // Tricks this side had already won before the card. The solver counts only tricks still to
    // come, while the review counts those of the whole hand, so CheckReview adds this to both
    // values it compares.
    int32_t Won = 0;
    // One entry for each legal card, with the tricks the side to play still gets after it.
    std::vector<CardValue> Values;
    // False when the side to play is out to take as few tricks as it can. Best then looks for the
    // lowest value instead of the highest.
    bool WantsTricks = true;
};

// Plays and the first-lead value are gathered while the engine plays. Lines stays empty until
// PlayHands fills it from the parsed record.
struct TPLAYEDHAND {
    std::vector<std::string> Lines;
    std::vector<TFRESHPLAY> Plays;
    // The tricks the declarer's side gets with best play from the first lead on; -1 until a card
    // has been played.
    int32_t FirstLeadDeclarerTricks = -1;
};

// Stands between the engine and the recorder, since the engine has a single Watcher. Every event
// overridden here is passed on; one left out would be missing from the record that the review is
// later read from.
class TFRESHSOLVES : public THANDEVENTS {
public:
    explicit TFRESHSOLVES(THANDRECORDER& recorder) : Recorder(recorder) {}

    void Dealt(const GAMESTATE& s, const std::array<Hand, 4>& d) override
    {
        // Starting afresh at each deal drops whatever a hand thrown in had gathered. Such a hand
        // is never scored, so it never reaches Hands.
        Recorder.Dealt(s, d);
        Current = TPLAYEDHAND{};
    }
    void BidMade(const GAMESTATE& s, int32_t seat, const SeatBids& b) override
    {
        Recorder.BidMade(s, seat, b);
    }
    void Mulligan(const GAMESTATE& s, int32_t seat) override { Recorder.Mulligan(s, seat); }
    void ContractSettled(const GAMESTATE& s) override { Recorder.ContractSettled(s); }
    void Discarded(const GAMESTATE& s, int32_t seat, const std::array<int32_t, KittySize>& c) override
    {
        Recorder.Discarded(s, seat, c);
    }
    void CardPlayed(const GAMESTATE& s, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override
    {
        // The position comes from the table before the card, not from the state handed in beside
        // it, because the verdict is about the choice the seat still had. If it cannot be made,
        // the assertion leaves this method at once and the card is neither noted nor passed on.
        PlayPosition position;
        std::string error;
        ASSERT_TRUE(MakePosition(before, position, error)) << error;
        TFRESHPLAY play;
        play.Card = card;
        play.Side = SideOf(seat);
        play.Won = before.TricksWon[play.Side];
        TSOLVER solver;
        play.Values = solver.CardValues(position);
        play.WantsTricks = WantsTricks(position);
        // Solve counts for the side about to play. When the defenders lead, the declarer's side
        // gets what is left over: with 10 tricks left and 4 for the leaders, the declarer's side
        // has 6. It is taken once a hand, at the first card.
        if (Current.Plays.empty()) {
            const int32_t mover = solver.Solve(position);
            Current.FirstLeadDeclarerTricks =
                SideOf(position.ToPlay) == SideOf(before.Declarer) ? mover : TricksLeft(position) - mover;
        }
        Current.Plays.push_back(std::move(play));
        Recorder.CardPlayed(s, seat, slot, card, before);
    }
    void TrickWon(const GAMESTATE& s, int32_t winner) override { Recorder.TrickWon(s, winner); }
    void HandScored(const GAMESTATE& s, const HandScore& score) override
    {
        Recorder.HandScored(s, score);
        // Only a scored hand is kept, so Hands.size() counts finished hands and is what PlayHands
        // stops on.
        Hands.push_back(Current);
    }

    // Held by reference, so the recorder must outlive this watcher.
    THANDRECORDER& Recorder;
    TPLAYEDHAND Current;
    std::vector<TPLAYEDHAND> Hands;
};

// Collects the lines of all hands in one text, which ParseRecord can read as a whole record.
class TLINESINK : public TRECORDSINK {
public:
    std::string All;
    void AppendHand(std::string_view lines, bool) override { All.append(lines); }
};

// The first hands of a game from the seed, recorded and solved afresh.
std::vector<TPLAYEDHAND> PlayHands(uint64_t seed, int32_t hands, bool misereSeat = false)
{
    // Seats left empty are played by the computer rules.
    TSEATS seats;
    if (misereSeat)
        seats[SeatPlayer] = std::make_unique<TMISERESEAT>();
    TENGINE engine(std::move(seats));
    engine.Random = TRANDOM(seed);
    engine.NewGame();
    TLINESINK sink;
    THANDRECORDER recorder(sink);
    // The game is announced before the watcher is set and the first card dealt, so that the hands
    // recorded belong to game 1.
    recorder.StartGame(TGAMEINFO{}, 1);
    TFRESHSOLVES fresh(recorder);
    engine.Watcher = &fresh;
    // Counts scored hands, so one thrown in does not use up the number asked for. A game that ends
    // sooner gives fewer hands, which is why callers that need one check for an empty list.
    engine.PlayGame(
        {.StopWhen = [&](const GAMESTATE&) { return static_cast<int32_t>(fresh.Hands.size()) >= hands; }});
    const TRECORD record = ParseRecord(sink.All);
    EXPECT_TRUE(record.Warnings.empty());
    // The record's scored hands in order, each with the fresh solves of its play.
    std::vector<TPLAYEDHAND> played;
    // Steps through the fresh solves only when a hand of the record was not thrown in. Counting a
    // mulligan here would pair every later hand's lines with another hand's solves.
    size_t next = 0;
    for (const TRECORDEDHAND& hand : record.Hands)
        if (!hand.Mulligan && next < fresh.Hands.size()) {
            played.push_back(fresh.Hands[next++]);
            played.back().Lines = hand.Lines;
        }
    return played;
}

// The value of the best legal card for the side to play. Of values 4, 6 and 5 it is 6 for a side
// that wants tricks and 4 for one that avoids them. There must be at least one value, as the first
// is read unchecked.
int32_t Best(const TFRESHPLAY& play)
{
    int32_t best = play.Values.front().Tricks;
    for (const CardValue& v : play.Values)
        best = play.WantsTricks ? std::max(best, v.Tricks) : std::min(best, v.Tricks);
    return best;
}

// The value of one card. A card missing from the legal ones is reported as a failure and given -1,
// which no real count equals, so the caller can go on.
int32_t ValueOf(const TFRESHPLAY& play, int32_t card)
{
    for (const CardValue& v : play.Values)
        if (v.Card == card)
            return v.Tricks;
    ADD_FAILURE() << "card " << card << " was not legal";
    return -1;
}

// Totals over all hands checked. They let the test fail if the chosen seeds stop producing a kind
// of hand or verdict, rather than pass without having tried it.
struct TTALLY {
    int32_t Plays = 0, Losing = 0, EqualUnmarked = 0, Contracts = 0, Misere = 0, PassedOut = 0;
};

// Every verdict of the review equals the fresh solve of the engine's table
// before that card: before and after, the mark, and the better cards.
void CheckReview(const TPLAYEDHAND& hand, TTALLY& tally)
{
    // A failed ASSERT below leaves only this function. The caller's loop still goes on to the next
    // hand.
    THANDREVIEW review;
    std::string error;
    ASSERT_TRUE(ReadHandReview(hand.Lines, review, error)) << error;
    ASSERT_TRUE(review.Played());
    // The solver works on the review it is given, and Finish carries it to the end. The verdicts
    // are read from the review afterwards, not from the solver.
    TREVIEWSOLVER solver(review);
    solver.Finish();
    ASSERT_TRUE(review.ContractSolved);
    EXPECT_EQ(review.BestForDeclarer, hand.FirstLeadDeclarerTricks);
    tally.Misere += review.Misere;
    tally.PassedOut += review.PassedOut;
    tally.Contracts += !review.Misere && !review.PassedOut;
    // Runs on across the tricks, because the fresh plays are one flat list while the review groups
    // them by trick. The check after the loops makes sure no play is left over.
    size_t p = 0;
    for (const TREVIEWTRICK& trick : review.Tricks)
        for (const TREVIEWPLAY& play : trick.Plays) {
            ASSERT_LT(p, hand.Plays.size());
            const TFRESHPLAY& fresh = hand.Plays[p++];
            ASSERT_EQ(play.Card, fresh.Card);
            ASSERT_TRUE(play.Solved);
            const int32_t best = Best(fresh);
            const int32_t own = ValueOf(fresh, play.Card);
            // With 3 tricks won, a best card worth 4 more and the played one worth 3, Before is 7,
            // After is 6 and the card loses. For a side avoiding tricks, 0 won, best 0 and own 1
            // give 0 and 1, which loses as well; hence the mark tests for a difference, not for a
            // smaller number.
            EXPECT_EQ(play.Before, fresh.Won + best);
            EXPECT_EQ(play.After, fresh.Won + own);
            EXPECT_EQ(play.Loses, own != best) << ShortCardName(play.Card);
            // Stays empty for a card that loses nothing, so the review must then show no better
            // card either. Both lists are sorted because their order is not part of what is
            // checked.
            std::vector<int32_t> better;
            if (own != best)
                for (const CardValue& v : fresh.Values)
                    if (v.Tricks == best)
                        better.push_back(v.Card);
            std::sort(better.begin(), better.end());
            std::vector<int32_t> shown = play.Better;
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, better);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), play.Card), 0);
            ++tally.Plays;
            tally.Losing += play.Loses;
            // Another legal card of the same worth as the one played: the
            // played card stays unmarked however different the two are.
            tally.EqualUnmarked +=
                !play.Loses &&
                std::count_if(fresh.Values.begin(), fresh.Values.end(),
                              [&](const CardValue& v) { return v.Card != play.Card && v.Tricks == own; }) > 0;
        }
    EXPECT_EQ(p, hand.Plays.size());
}

TEST(HandReview, EveryVerdictEqualsAFreshSolveOfTheTableAtThatCard)
{
    TTALLY tally;
    for (uint64_t seed : {3u, 11u, 29u})
        for (const TPLAYEDHAND& hand : PlayHands(seed, 3))
            CheckReview(hand, tally);
    // With the misère seat in play, these seeds supply the misère hands counted below.
    for (uint64_t seed : {5u, 8u, 13u, 21u})
        for (const TPLAYEDHAND& hand : PlayHands(seed, 2, true))
            CheckReview(hand, tally);
    // The hands reviewed hold every kind of verdict the screen shows.
    EXPECT_GT(tally.Plays, 300);
    EXPECT_GT(tally.Losing, 0);
    EXPECT_GT(tally.EqualUnmarked, 0);
    EXPECT_GT(tally.Contracts, 0);
    EXPECT_GT(tally.Misere, 0);
}

TEST(HandReview, TheDeclarersHandTakesTheKittyLessTheDiscardsAndTheTricksTakeTheirCards)
{
    const std::vector<TPLAYEDHAND> hands = PlayHands(3, 1);
    ASSERT_FALSE(hands.empty());
    THANDREVIEW review;
    std::string error;
    ASSERT_TRUE(ReadHandReview(hands.front().Lines, review, error)) << error;
    const auto first = HandsBeforeTrick(review, 0);
    // What the declarer should hold at the first lead is worked out from the deal alone: the dealt
    // cards, plus the kitty, less the discards. Each discard must be among them for the erase to
    // be valid.
    std::vector<int32_t> expected = review.Dealt[review.Declarer];
    expected.insert(expected.end(), review.Kitty.begin(), review.Kitty.end());
    for (int32_t card : review.Discards)
        expected.erase(std::find(expected.begin(), expected.end(), card));
    std::vector<int32_t> declarer = first[review.Declarer];
    std::sort(declarer.begin(), declarer.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(declarer, expected);
    // Tricks count from 0 here, so 0 is the full ten cards and 10, one past the last trick, is
    // four empty hands.
    for (int32_t k = 0; k <= 10; ++k)
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(HandsBeforeTrick(review, k)[seat].size(), size_t(10 - k)) << "trick " << k;
    EXPECT_EQ(review.TricksWon[0] + review.TricksWon[1], 10);
    ASSERT_TRUE(review.Scored);
}

// Lines that are not a hand, each a change of one recorded hand.
TEST(HandReview, LinesThatAreNotAHandAreRefusedWithTheReason)
{
    const std::vector<TPLAYEDHAND> hands = PlayHands(11, 1);
    ASSERT_FALSE(hands.empty());
    const std::vector<std::string> good = hands.front().Lines;
    // The index of the first line with the given event, or good.size() when there is none. The
    // trick and discard indexes are checked against that before the cases use them.
    auto lineOf = [&](const char* event) {
        for (size_t i = 0; i < good.size(); ++i)
            if (good[i].find(std::string("\"event\":\"") + event + "\"") != std::string::npos)
                return i;
        return good.size();
    };
    // Changes the first match only, in a copy of the line. Without a match the line comes back as
    // it was, the hand is then accepted and the case fails, so a change that no longer fits the
    // format is noticed.
    auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        const size_t at = line.find(from);
        if (at != std::string::npos)
            line.replace(at, from.size(), to);
        return line;
    };
    const size_t deal = lineOf("deal"), trick = lineOf("trick"), discard = lineOf("discard");
    ASSERT_LT(trick, good.size());
    ASSERT_LT(discard, good.size());
    // Reason is a part of the expected message. Requiring it keeps a case from passing because the
    // hand was refused for something else.
    struct TCASE {
        const char* Name;
        std::function<void(std::vector<std::string>&)> Change;
        const char* Reason;
    };
    const std::vector<TCASE> cases = {
        {"cut mid-line", [&](auto& l) { l[trick].resize(l[trick].size() / 2); }, "damaged"},
        {"no deal", [&](auto& l) { l.erase(l.begin() + static_cast<long>(deal)); }, "before the deal"},
        {"a card dealt twice",
         [&](auto& l) {
             // The kitty's first card replaced by the first card of seat 0.
             THANDREVIEW r;
             std::string e;
             ReadHandReview(good, r, e);
             // The opening bracket ties the match to the first card of the kitty, so the same
             // number elsewhere in the line is left alone.
             l[deal] = replaced(l[deal], "\"kitty\":[" + std::to_string(r.Kitty[0]),
                                "\"kitty\":[" + std::to_string(r.Dealt[0][0]));
         },
         "twice"},
        {"the winner changed",
         [&](auto& l) {
             // The digit stands 9 characters after the start of the key, and a seat is a single
             // digit. The next seat is taken round the table, so 3 becomes 0, and the line is
             // closed again after it.
             const size_t at = l[trick].rfind("\"winner\":");
             const int32_t winner = l[trick][at + 9] - '0';
             l[trick] = l[trick].substr(0, at) + "\"winner\":" + std::to_string((winner + 1) % 4) + "}";
         },
         "wrong seat"},
        {"two cards of a trick swapped between seats",
         [&](auto& l) {
             // The first two plays' seats swapped: the second seat leads out of turn.
             THANDREVIEW r;
             std::string e;
             ReadHandReview(good, r, e);
             const auto& plays = r.Tricks[0].Plays;
             l[trick] = replaced(l[trick], "{\"seat\":" + std::to_string(plays[0].Seat) + ",",
                                 "{\"seat\":" + std::to_string(plays[1].Seat) + ",");
         },
         "may not play"},
        {"a trick repeated", [&](auto& l) { l.insert(l.begin() + static_cast<long>(trick) + 1, l[trick]); },
         "malformed trick"},
        {"the discard of a card not held",
         [&](auto& l) {
             THANDREVIEW r;
             std::string e;
             ReadHandReview(good, r, e);
             // A card dealt to the next seat can be in neither the declarer's dealt cards nor the
             // kitty, so the declarer cannot hold it.
             const int32_t other = r.Dealt[NextSeat(r.Declarer)][0];
             l[discard] = replaced(l[discard], "\"cards\":[" + std::to_string(r.Discards[0]),
                                   "\"cards\":[" + std::to_string(other));
         },
         "does not hold"},
    };
    for (const TCASE& c : cases) {
        // Each case changes its own copy, so the changes never add up.
        std::vector<std::string> lines = good;
        c.Change(lines);
        THANDREVIEW review;
        std::string error;
        EXPECT_FALSE(ReadHandReview(lines, review, error)) << c.Name;
        EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Name << ": " << error;
    }
}

TEST(HandReview, AHandWithoutItsScoreLineIsReadAsFarAsItGoesAndAMulliganHasNoPlay)
{
    const std::vector<TPLAYEDHAND> hands = PlayHands(29, 1);
    ASSERT_FALSE(hands.empty());
    std::vector<std::string> lines = hands.front().Lines;
    // The score is the last line of a recorded hand; without it the hand is still read with its
    // play, only unscored.
    lines.pop_back();
    THANDREVIEW review;
    std::string error;
    ASSERT_TRUE(ReadHandReview(lines, review, error)) << error;
    EXPECT_TRUE(review.Played());
    EXPECT_FALSE(review.Scored);

    const std::vector<std::string> mulligan = {lines.front(),
                                               "{\"event\":\"mulligan\",\"game\":1,\"hand\":1,\"seat\":0}"};
    // The same review object is read into again on purpose: Played() turning false shows that
    // nothing of the earlier hand stays behind.
    ASSERT_TRUE(ReadHandReview(mulligan, review, error)) << error;
    EXPECT_TRUE(review.Mulligan);
    EXPECT_FALSE(review.Played());
    // Without any play there is nothing to solve, so the solver is done before its first step.
    TREVIEWSOLVER solver(review);
    EXPECT_TRUE(solver.Done());
    EXPECT_EQ(ContractLine(review, DefaultSeatNames), "Thrown in");
}

// A hand whose last tricks were claimed: the lines up to trick 7, then a
// claim at the lead of trick 8 or with its first card played.
TEST(HandReview, AClaimEndsThePlayAndCreditsItsSide)
{
    const std::vector<TPLAYEDHAND> hands = PlayHands(3, 1);
    ASSERT_FALSE(hands.empty());
    THANDREVIEW whole;
    std::string error;
    ASSERT_TRUE(ReadHandReview(hands.front().Lines, whole, error)) << error;
    std::vector<std::string> lines;
    // Keeps the lines before trick 8, which also drops the score at the end. What is kept is an
    // unbroken start of the hand, so lines.size() is the index of the first line left out.
    for (const std::string& line : hands.front().Lines) {
        if (line.find("\"trick\":8,") != std::string::npos)
            break;
        lines.push_back(line);
    }
    // The record numbers tricks from 1 and the review's list from 0, so trick 8 is at index 7.
    const TREVIEWTRICK& eighth = whole.Tricks[7];
    for (const size_t played : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(played);
        std::ostringstream claim;
        // The claim gives side 0 all three tricks left after seven. That includes trick 8 itself,
        // even when its first card already lies on the table.
        claim << "{\"event\":\"claim\",\"game\":1,\"hand\":1,\"seat\":0,\"trick\":8,\"leader\":"
              << eighth.Leader << ",\"plays\":[";
        if (played)
            claim << "{\"seat\":" << eighth.Plays[0].Seat << ",\"card\":" << eighth.Plays[0].Card << "}";
        claim << "],\"hands\":[[],[],[],[]],\"side\":0,\"tricks\":3}";
        std::vector<std::string> claimed = lines;
        claimed.push_back(claim.str());
        THANDREVIEW review;
        ASSERT_TRUE(ReadHandReview(claimed, review, error)) << error;
        EXPECT_TRUE(review.Played());
        EXPECT_TRUE(review.Claimed);
        ASSERT_EQ(review.Tricks.size(), 8u);
        EXPECT_TRUE(review.Tricks.back().Claimed);
        EXPECT_EQ(review.Tricks.back().Plays.size(), played);
        EXPECT_EQ(review.TricksWon[0] + review.TricksWon[1], 10);
        // Takes away what side 0 won of the last three tricks in the full hand and adds the three
        // claimed. Seats 0 and 2 are side 0, so an even winner counts. If side 0 took 6 in all and
        // 1 of those three, the claim makes it 6 - 1 + 3 = 8.
        EXPECT_EQ(review.TricksWon[0], whole.TricksWon[0] - (whole.Tricks[7].Winner & 1 ? 0 : 1) -
                                           (whole.Tricks[8].Winner & 1 ? 0 : 1) -
                                           (whole.Tricks[9].Winner & 1 ? 0 : 1) + 3);
        TREVIEWSOLVER solver(review);
        solver.Finish();
        EXPECT_TRUE(review.ContractSolved);
        // The cards before the claim are solved as in a hand played out, including a lone card in
        // the claimed trick.
        for (const TREVIEWTRICK& trick : review.Tricks)
            for (const TREVIEWPLAY& play : trick.Plays)
                EXPECT_TRUE(play.Solved);
        // No trick may follow a claim, and a claim must take all the tricks left.
        claimed.push_back(hands.front().Lines[lines.size()]);
        // The line just added is the hand's own trick 8, the first one left out above, so it is
        // refused for its place and not for its content.
        EXPECT_FALSE(ReadHandReview(claimed, review, error));
        claimed.pop_back();
        claimed.back().replace(claimed.back().find("\"tricks\":3"), 11, "\"tricks\":2");
        EXPECT_FALSE(ReadHandReview(claimed, review, error));
    }
}

TEST(HandReview, TheContractsVerdictSaysWhatBestPlayReaches)
{
    struct TCASE {
        int32_t Tricks;
        bool Misere, PassedOut;
        int32_t Best;
        const char* Text;
    };
    // An ordinary contract is made when the best reaches its number, so 7 of 7 counts as made.
    // Misère is made only with 0, whatever its ContractTricks. A passed-out hand has no contract
    // to judge and names the side of the Declarer field instead.
    const TCASE cases[] = {
        {7, false, false, 8, "could be made: 8 of 7"},
        {7, false, false, 7, "could be made: 7 of 7"},
        {8, false, false, 6, "could not be made: best 6"},
        {10, true, false, 0, "could be made: no trick"},
        {10, true, false, 1, "could not be made: best 1 trick"},
        {10, true, false, 3, "could not be made: best 3 tricks"},
        {0, false, true, 6, "no contract: Odile & Tobin best 6"},
    };
    for (const TCASE& c : cases) {
        THANDREVIEW review;
        review.ContractTricks = c.Tricks;
        review.Misere = c.Misere;
        review.PassedOut = c.PassedOut;
        review.Declarer = SeatLeft;
        // Asked before the solved flag is set: until then the verdict is empty, so that no
        // unfinished number is shown.
        EXPECT_EQ(ContractVerdict(review, DefaultSeatNames), "") << "unsolved";
        review.ContractSolved = true;
        review.BestForDeclarer = c.Best;
        EXPECT_EQ(ContractVerdict(review, DefaultSeatNames), c.Text);
    }
}

TEST(HandReview, ShortCardNames)
{
    // The rows sit at the edges of the suits. Spades run from 0 and clubs from 10, both starting
    // at the five; diamonds from 20 and hearts from 31 start at the four, so the jack of diamonds
    // is 20 + 7 = 27. The joker follows the ace of hearts as 42.
    const std::pair<int32_t, const char*> cases[] = {{0, "5S"},  {9, "AS"},  {10, "5C"}, {15, "10C"},
                                                     {20, "4D"}, {27, "JD"}, {31, "4H"}, {40, "KH"},
                                                     {41, "AH"}, {42, "Jo"}};
    for (const auto& [card, name] : cases)
        EXPECT_EQ(ShortCardName(card), name);
}

} // namespace
} // namespace carrowby
