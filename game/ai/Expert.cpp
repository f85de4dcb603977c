#include "game/ai/Expert.h"

#include <algorithm>
#include <array>

#include "game/analysis/Position.h"
#include "game/rules/ComputerBid.h"
#include "game/rules/ComputerPlay.h"
#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

bool PassedOut(const SeatView& view)
{
    return !view.Misere && view.ContractTricks == 0;
}

PlayPosition PositionOf(const SeatView& view, const Layout& layout)
{
    PlayPosition position;
    position.Hands = layout.Hands;
    position.Trump = view.Trump;
    position.Misere = view.Misere;
    position.Declarer = view.Declarer;
    position.ContractTricks = view.ContractTricks;
    position.Leader = view.Leader;
    position.TrickCards = view.TrickCards;
    position.ToPlay = view.Seat;
    position.TricksWon = view.TricksWon;
    return position;
}

// The table as the computer rules see it from this seat: its own hand, the
// trick, the contract and the trumps gone; every other hand empty.
TableState NormalTable(const SeatView& view)
{
    TableState table{};
    for (Hand& hand : table.Hands)
        ClearHand(hand);
    table.Hands[view.Seat] = OwnHand(view);
    table.Kitty = {NoCard, NoCard, NoCard};
    table.TricksWon = view.TricksWon;
    table.Trump = view.Trump;
    table.ContractTricks = view.ContractTricks;
    table.Declarer = view.Declarer;
    table.Misere = view.Misere;
    table.Trick.Leader = view.Leader;
    table.Trick.ToPlay = view.ToPlay;
    table.Trick.Cards = view.TrickCards;
    table.Trick.LedSuit = IsCard(view.TrickCards[view.Leader])
                              ? EffectiveSuit(view.TrickCards[view.Leader], view.Trump)
                              : NoSuit;
    table.TrumpRankPlayed = view.TrumpRankPlayed;
    return table;
}

// The three cards the computer rules would drop from these thirteen under the trump.
uint64_t QuickDiscard(uint64_t cards, int32_t trump, int32_t seat)
{
    TableState table{};
    for (Hand& hand : table.Hands)
        ClearHand(hand);
    Hand& hand = table.Hands[seat];
    for (int32_t card = 0; card < CardCount; ++card)
        if (cards & CardBit(card))
            hand.Cards[hand.Count++] = card;
    table.Trump = trump;
    table.Declarer = seat;
    // The computer rules' discard draws nothing, so the program's generator is untouched.
    uint64_t dropped = 0;
    for (int32_t card : ComputerDiscard(seat, table))
        dropped |= CardBit(card);
    return dropped;
}

int32_t CountTrumps(uint64_t cards, int32_t trump)
{
    int32_t n = 0;
    for (int32_t card = 0; card < CardCount; ++card)
        n += (cards & CardBit(card)) && EffectiveSuit(card, trump) == trump;
    return n;
}

// The lowest number of tricks the auction still allows in the trump, or 0.
int32_t LowestLevel(const SeatBids& bids, int32_t trump)
{
    for (int32_t level = 6; level <= HandSize; ++level)
        if (CanBidContract(bids, trump, level))
            return level;
    return 0;
}

// What a seat's suit bid shows of its ten cards: a hand seldom bids a level
// with fewer trumps than the level less three, nor with fewer trump points
// than the computer rules ask of an opening bid at that level. Nothing for
// no trumps or misère. Packed as suit, trumps and points in one number.
int32_t BidShows(const Bid& bid)
{
    if (!IsValidBid(bid) || bid.Misere || bid.Suit == NoSuit)
        return 0;
    const int32_t tricks = std::min(bid.Tricks, 9);
    return bid.Suit * 4096 + (tricks - 3) * 256 + BidRequirement(0, tricks).Points;
}

// The other seats' bids as the layouts must fit them.
std::array<int32_t, 4> BidsShown(const SeatView& view)
{
    std::array<int32_t, 4> shown{};
    for (int32_t seat = 0; seat < 4; ++seat)
        if (seat != view.Seat)
            shown[seat] = BidShows(view.Bids[seat]);
    return shown;
}

Hand HandOfBits(uint64_t cards)
{
    Hand hand;
    ClearHand(hand);
    for (int32_t card = 0; card < CardCount && hand.Count < HandSlots; ++card)
        if (cards & CardBit(card))
            hand.Cards[hand.Count++] = card;
    return hand;
}

bool FitsBids(const Layout& layout, const std::array<int32_t, 4>& shown)
{
    for (int32_t seat = 0; seat < 4; ++seat) {
        if (!shown[seat])
            continue;
        const BidStrength strength = TrumpStrength(HandOfBits(layout.Hands[seat]), shown[seat] / 4096);
        if (strength.Trumps < shown[seat] / 256 % 16 || strength.Points < shown[seat] % 256)
            return false;
    }
    return true;
}

} // namespace

int32_t HandWorth(const SeatView& view, int32_t side, int32_t declarerTricks)
{
    const int32_t declarerSide = SideOf(view.Declarer);
    int32_t worth = 0;
    if (PassedOut(view)) {
        worth = 10 * (2 * declarerTricks - 10);
    } else if (view.Misere) {
        worth = (declarerTricks == 0 ? MisereValue : -MisereValue) - 10 * (10 - declarerTricks);
    } else {
        const int32_t points = ContractScore(view.Trump, view.ContractTricks, declarerTricks);
        worth = (declarerTricks >= view.ContractTricks ? points : -points) - 10 * (10 - declarerTricks);
    }
    return side == declarerSide ? worth : -worth;
}

int32_t NormalChoice(const SeatView& view)
{
    const TableState table = NormalTable(view);
    // The rules choose among equal top cards at random; the Expert asks only
    // for their preference, from a generator of its own that starts alike at
    // every question, so that the choice follows from the view alone.
    TRANDOM preference(0);
    const int32_t slot = ChooseCard(view.Seat, table, view.Order, preference);
    return table.Hands[view.Seat].Cards[slot];
}

struct TEXPERT::BidEstimate {
    uint64_t Own = 0;
    // The other seats' bids the layouts were drawn to fit.
    std::array<int32_t, 4> Shown{};
    // The layouts of the unseen cards, drawn once for the hand, so that a
    // later turn of the same auction goes on with the same layouts.
    std::vector<Layout> Layouts;
    size_t Solved = 0;
    // For each trump, the declaring side's tricks in the layouts solved; a
    // count below the lowest level the auction allowed when it was solved is
    // kept as that level less one, since all that matters of it is the failure.
    std::array<std::vector<int32_t>, 5> Tricks;
    // No contract in the trump can be made in the share of layouts needed,
    // as long as the share needed stays at least ClosedAt.
    std::array<bool, 5> Closed{};
    std::array<double, 5> ClosedAt{};
};

double TEXPERT::MinShare(const SeatView& view, int32_t value) const
{
    const int32_t side = SideOf(view.Seat);
    const int32_t ours = side == SideUs ? view.ScoreUs : view.ScoreThem;
    const int32_t theirs = side == SideUs ? view.ScoreThem : view.ScoreUs;
    const int32_t high = HighestBid(view.Bids);
    if (IsValidBid(view.Bids[high]) && SideOf(high) != side &&
        theirs + BidValue(view.Bids[high]) >= WinningScore)
        return std::min(Settings.RescueShare, Settings.MinMakeShare);
    if (value > 0 && ours - value <= LosingScore)
        return std::max(Settings.SureShare, Settings.MinMakeShare);
    return Settings.MinMakeShare;
}

double TEXPERT::PassWorth(const SeatView& view) const
{
    const int32_t high = HighestBid(view.Bids);
    if (high != Partner(view.Seat) || !IsValidBid(view.Bids[high]) || view.Bids[high].Misere)
        return 0;
    return (2 * Settings.PartnerMakes - 1) * BidValue(view.Bids[high]);
}

TEXPERT::TEXPERT(uint64_t seed, const ExpertSettings& settings)
    : Random(seed), Settings(settings), Solver(std::make_unique<TSOLVER>(settings.TableBytes))
{
}

TEXPERT::~TEXPERT() = default;

TEXPERT::TMEMORY TEXPERT::Remember() const
{
    return {Random, Estimate ? std::make_shared<const BidEstimate>(*Estimate) : nullptr};
}

void TEXPERT::Recall(const TMEMORY& memory)
{
    Random = memory.Random;
    Estimate = memory.Estimate ? std::make_unique<BidEstimate>(*memory.Estimate) : nullptr;
}

void TEXPERT::Think() const
{
    if (Hook)
        Hook();
}

bool TEXPERT::Spent(int64_t startNodes, int32_t samples, int64_t budget) const
{
    return samples >= Settings.MinSamples && Solver->Stats().Nodes - startNodes >= budget;
}

int32_t TEXPERT::DecideCard(const SeatView& view)
{
    const TableState table = NormalTable(view);
    const Hand legal = PlayableCards(view.Seat, table, view.Order);
    const int32_t normal = NormalChoice(view);
    if (legal.Count <= 1)
        return normal;
    std::array<int64_t, CardCount> total{};
    const int32_t side = SideOf(view.Seat);
    const int32_t declarerSide = SideOf(view.Declarer);
    // Early in the hand a layout costs most to solve and the layouts differ
    // least in what they teach, so fewer are drawn.
    const int32_t tricksLeft = 10 - view.TricksWon[0] - view.TricksWon[1];
    const int32_t samples =
        tricksLeft >= 9 ? std::max(1, Settings.CardSamples * 3 / 5) : Settings.CardSamples;
    const int64_t start = Solver->Stats().Nodes;
    Solver->SetNodeBudget(Settings.CardNodeCap);
    for (int32_t sample = 0; sample < samples && !Spent(start, sample, Settings.CardNodes); ++sample) {
        Layout layout;
        if (!SampleLayout(view, Random, layout))
            break;
        const std::vector<CardValue> values = Solver->CardValues(PositionOf(view, layout), view.Order);
        if (Solver->Stopped())
            break;
        for (const CardValue& value : values) {
            const int32_t ours = view.TricksWon[side] + value.Tricks;
            total[value.Card] += HandWorth(view, side, side == declarerSide ? ours : 10 - ours);
        }
        Think();
    }
    Solver->LiftNodeBudget();
    // The best total wins; the computer rules' card wins a tie, then the
    // cheapest card, so equal cards go as the Normal level plays them.
    int32_t best = normal;
    for (int32_t i = 0; i < legal.Count; ++i) {
        const int32_t card = legal.Cards[i];
        if (total[card] > total[best] || (total[card] == total[best] && best != normal &&
                                          CardRank(card, view.Trump) < CardRank(best, view.Trump)))
            best = card;
    }
    return best;
}

std::vector<int32_t> TEXPERT::DecideDiscard(const SeatView& view)
{
    const int32_t drop = CountCards(view.Own) - HandSize;
    if (drop <= 0)
        return {};
    // Candidates: the computer rules' discard, the highest cards (for
    // misère), and each short side suit dropped whole with the lowest
    // other side cards making up the count.
    const uint64_t quick = QuickDiscard(view.Own, view.Trump, view.Seat);
    std::vector<uint64_t> candidates{quick};
    std::vector<int32_t> byRank;
    for (int32_t card = 0; card < CardCount; ++card)
        if (view.Own & CardBit(card))
            byRank.push_back(card);
    std::stable_sort(byRank.begin(), byRank.end(), [&](int32_t a, int32_t b) {
        const bool ta = EffectiveSuit(a, view.Trump) == view.Trump,
                   tb = EffectiveSuit(b, view.Trump) == view.Trump;
        return ta != tb ? tb : CardRank(a, view.Trump) < CardRank(b, view.Trump);
    });
    uint64_t highest = 0;
    for (int32_t i = 0; i < drop; ++i)
        highest |= CardBit(byRank[byRank.size() - 1 - i]);
    candidates.push_back(highest);
    for (int32_t suit = 0; suit < 4; ++suit) {
        if (suit == view.Trump)
            continue;
        uint64_t set = 0;
        for (int32_t card : byRank)
            if (EffectiveSuit(card, view.Trump) == suit)
                set |= CardBit(card);
        if (set == 0 || CountCards(set) > drop)
            continue;
        for (int32_t card : byRank)
            if (CountCards(set) < drop && EffectiveSuit(card, view.Trump) != view.Trump)
                set |= CardBit(card);
        candidates.push_back(set);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // The computer rules' discard first, so that it wins a tie.
    std::iter_swap(candidates.begin(), std::find(candidates.begin(), candidates.end(), quick));
    std::vector<int64_t> total(candidates.size(), 0);
    if (candidates.size() > 1) {
        SeatView after = view;
        after.HandCounts[view.Seat] = HandSize;
        const int64_t start = Solver->Stats().Nodes;
        Solver->SetNodeBudget(Settings.DiscardNodeCap);
        std::vector<int64_t> worth(candidates.size(), 0);
        for (int32_t sample = 0;
             sample < Settings.DiscardSamples && !Spent(start, sample, Settings.DiscardNodes); ++sample) {
            Layout layout;
            if (!SampleLayout(view, Random, layout))
                break;
            for (size_t c = 0; c < candidates.size(); ++c) {
                layout.Hands[view.Seat] = view.Own & ~candidates[c];
                after.Own = layout.Hands[view.Seat];
                PlayPosition position = PositionOf(after, layout);
                position.Leader = position.ToPlay = view.Declarer;
                worth[c] = HandWorth(view, SideOf(view.Seat), Solver->Solve(position));
            }
            if (Solver->Stopped())
                break;
            for (size_t c = 0; c < candidates.size(); ++c)
                total[c] += worth[c];
            Think();
        }
        Solver->LiftNodeBudget();
    }
    const size_t best = std::max_element(total.begin(), total.end()) - total.begin();
    std::vector<int32_t> cards;
    for (int32_t card : byRank)
        if (candidates[best] & CardBit(card))
            cards.push_back(card);
    return cards;
}

int32_t TEXPERT::BidTricks(const SeatView& view, const Layout& layout, int32_t trump, int32_t low)
{
    const uint64_t thirteen = view.Own | layout.OutOfPlay;
    // A suit with fewer than four trumps among the thirteen is never worth a
    // contract, and is left unsolved as a failure.
    if (trump < NoSuit && CountTrumps(thirteen, trump) < 4)
        return 0;
    PlayPosition position;
    position.Hands = layout.Hands;
    position.Hands[view.Seat] = thirteen & ~QuickDiscard(thirteen, trump, view.Seat);
    position.Trump = trump;
    position.Declarer = position.Leader = position.ToPlay = view.Seat;
    position.ContractTricks = low;
    // One test settles most layouts: a hand that cannot take the lowest
    // contract open needs no exact count.
    return Solver->CanTake(position, low) ? Solver->SolveWithin(position, low, HandSize) : low - 1;
}

const TEXPERT::BidEstimate& TEXPERT::EstimateTricks(const SeatView& view)
{
    // The layouts fit what the other seats' bids show of their hands, so a
    // new bid at the table draws them again.
    const std::array<int32_t, 4> shown = BidsShown(view);
    if (!Estimate || Estimate->Own != view.Own || Estimate->Shown != shown) {
        Estimate = std::make_unique<BidEstimate>();
        Estimate->Own = view.Own;
        Estimate->Shown = shown;
        for (int32_t sample = 0; sample < Settings.BidSamples; ++sample) {
            Layout layout;
            bool drawn = SampleLayout(view, Random, layout);
            for (int32_t attempt = 1; drawn && attempt < Settings.FitAttempts && !FitsBids(layout, shown);
                 ++attempt)
                drawn = SampleLayout(view, Random, layout);
            if (!drawn)
                break;
            Estimate->Layouts.push_back(layout);
        }
    }
    BidEstimate& estimate = *Estimate;
    const double share = MinShare(view, 0);
    const double needed = share * double(estimate.Layouts.size());
    const int64_t start = Solver->Stats().Nodes;
    Solver->SetNodeBudget(Settings.BidNodeCap);
    for (size_t i = 0; i < estimate.Layouts.size(); ++i) {
        if (int32_t(i) >= Settings.MinBidSamples && Solver->Stats().Nodes - start >= Settings.BidNodes)
            break;
        // A layout cut short by the budget is left out whole.
        const BidEstimate before = estimate;
        for (int32_t trump = 0; trump <= NoSuit; ++trump) {
            const int32_t low = LowestLevel(view.Bids, trump);
            if (low == 0) {
                estimate.Closed[trump] = true;
                estimate.ClosedAt[trump] = 0;
            }
            // A trump closed for a share that the auction has since lowered
            // opens again and catches up on the layouts it skipped.
            if (estimate.Closed[trump] && share < estimate.ClosedAt[trump])
                estimate.Closed[trump] = false;
            std::vector<int32_t>& tricks = estimate.Tricks[trump];
            while (!estimate.Closed[trump] && tricks.size() <= i) {
                tricks.push_back(BidTricks(view, estimate.Layouts[tricks.size()], trump, low));
                // Once too many layouts fail the lowest level open, no level of
                // the trump can reach the share, whatever the rest would show.
                const auto fails =
                    std::count_if(tricks.begin(), tricks.end(), [low](int32_t t) { return t < low; });
                if (double(estimate.Layouts.size()) - double(fails) < needed) {
                    estimate.Closed[trump] = true;
                    estimate.ClosedAt[trump] = share;
                }
            }
        }
        if (Solver->Stopped()) {
            estimate = before;
            break;
        }
        Think();
    }
    Solver->LiftNodeBudget();
    return estimate;
}

BidDecision TEXPERT::DecideBid(const SeatView& view)
{
    const BidEstimate& estimate = EstimateTricks(view);
    const int32_t side = SideOf(view.Seat);
    const int32_t ours = side == SideUs ? view.ScoreUs : view.ScoreThem;
    BidDecision best = BidDecision::Of(BidKind::Pass);
    double bestWorth = PassWorth(view);
    double bestShare = 0;
    bool bestWins = false;
    for (int32_t trump = 0; trump <= NoSuit; ++trump) {
        const std::vector<int32_t>& tricks = estimate.Tricks[trump];
        if (estimate.Closed[trump] || tricks.empty())
            continue;
        for (int32_t level = 6; level <= HandSize; ++level) {
            if (!CanBidContract(view.Bids, trump, level))
                continue;
            SeatView contract = view;
            contract.Trump = trump;
            contract.ContractTricks = level;
            contract.Declarer = view.Seat;
            contract.Misere = false;
            // The solver plays the declarer's cards seeing all four hands,
            // which the table never does: each layout counts half at its
            // count and half at one trick fewer, so that a contract made
            // only exactly is half a contract made.
            int64_t worth = 0;
            int32_t made = 0;
            for (int32_t t : tricks) {
                worth += HandWorth(contract, side, t) + HandWorth(contract, side, std::max(t - 1, 0));
                made += (t >= level) + (t > level);
            }
            const double share = double(made) / double(2 * tricks.size());
            const double mean = double(worth) / double(2 * tricks.size());
            const int32_t value = ContractScore(trump, level, level);
            if (share < MinShare(view, value))
                continue;
            // A contract that wins the game when made is worth the game:
            // among those the surest goes first, whatever it scores.
            const bool wins = ours + value >= WinningScore;
            const bool better = wins != bestWins ? wins : wins ? share > bestShare : mean > bestWorth;
            if (better) {
                bestWorth = mean;
                bestShare = share;
                bestWins = wins;
                best = BidDecision::Contract(trump, level);
            }
        }
    }
    return best;
}

} // namespace carrowby
