#include "game/ai/Expert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/ComputerPlay.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardList;

uint64_t Bits(const std::string& text)
{
    uint64_t bits = 0;
    for (int32_t card : CardList(text))
        bits |= CardBit(card);
    return bits;
}

// Few layouts and a small table: the tests are about what the player may
// know and the card it must find, not about its strength.
ExpertSettings FastSettings(int32_t samples)
{
    ExpertSettings settings;
    settings.CardSamples = settings.DiscardSamples = settings.BidSamples = samples;
    settings.TableBytes = size_t(1) << 20;
    return settings;
}

// An ending from one seat's side: its own cards, the cards it cannot see
// (held by the others as the counts say, voids as revealed), and the trick in
// progress as "seat:card". Every other card has been played.
struct Ending {
    const char* Name;
    int32_t Seat;
    int32_t Trump;
    bool Misere;
    int32_t Declarer;
    int32_t ContractTricks;
    std::array<int32_t, 2> TricksWon;
    const char* Own;
    const char* Unseen;
    std::array<int32_t, 4> Counts;
    // For each seat, the effective suits it has shown out of, as "SCDHN" letters.
    std::array<const char*, 4> Voids;
    int32_t Leader;
    std::vector<std::pair<int32_t, const char*>> Trick;
    const char* Expected;
    const char* Refused;
};

SeatView EndingView(const Ending& ending)
{
    SeatView view;
    view.Seat = ending.Seat;
    view.Own = Bits(ending.Own);
    view.Settled = true;
    view.Trump = ending.Trump;
    view.Misere = ending.Misere;
    view.Declarer = ending.Declarer;
    view.ContractTricks = ending.ContractTricks;
    view.TricksWon = ending.TricksWon;
    view.HandCounts = ending.Counts;
    view.HandCounts[ending.Seat] = CountCards(view.Own);
    view.Leader = ending.Leader;
    view.ToPlay = ending.Seat;
    uint64_t inTrick = 0;
    for (const auto& [seat, text] : ending.Trick) {
        const int32_t card = testing::CardCode(text);
        view.TrickCards[seat] = card;
        inTrick |= CardBit(card);
    }
    const uint64_t gone = WholePack & ~(view.Own | Bits(ending.Unseen) | inTrick);
    for (int32_t card = 0; card < CardCount; ++card)
        if (gone & CardBit(card))
            view.Played.push_back({0, card});
    for (const auto& [seat, text] : ending.Trick)
        view.Played.push_back({seat, testing::CardCode(text)});
    for (int32_t seat = 0; seat < 4; ++seat)
        for (const char* c = ending.Voids[seat]; *c; ++c)
            view.Voids[seat] |= 1u << int32_t(std::string("SCDHN").find(*c));
    return view;
}

// The joker ending below, as it lies: the left opponent's clubs and
// diamonds, and the spades and hearts the other two share.
constexpr const char* JokerEndingUnseen = "5C QC 4D 10D 5S 7S 8S 9S 10S JS 9H QH";
constexpr std::array<const char*, 4> JokerEndingHands = {"Jo AC 8C 8D", "5C QC 4D 10D", "7S 10S JS 9H",
                                                         "5S 8S 9S QH"};

// The ending is a real one: with every hand in view, the joker is the one
// lead that takes the three tricks the contract needs.
TEST(ExpertEndingPosition, OnlyTheJokerLeadMakesTheContract)
{
    PlayPosition position;
    for (int32_t seat = 0; seat < 4; ++seat)
        position.Hands[seat] = Bits(JokerEndingHands[seat]);
    ASSERT_EQ(position.Hands[1] | position.Hands[2] | position.Hands[3], Bits(JokerEndingUnseen));
    position.Trump = NoSuit;
    position.Declarer = position.Leader = position.ToPlay = 0;
    position.ContractTricks = 7;
    position.TricksWon = {4, 2};
    TSOLVER solver(size_t(1) << 20);
    for (const CardValue& value : solver.CardValues(position))
        EXPECT_EQ(value.Tricks, value.Card == Joker ? 3 : 2) << CardName(value.Card);
}

class ExpertEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ExpertEnding, FindsTheCard)
{
    const Ending& ending = GetParam();
    TEXPERT expert(7, FastSettings(6));
    const int32_t card = expert.DecideCard(EndingView(ending));
    if (*ending.Expected) {
        EXPECT_EQ(CardName(card), CardName(testing::CardCode(ending.Expected))) << ending.Name;
    }
    if (*ending.Refused) {
        EXPECT_NE(CardName(card), CardName(testing::CardCode(ending.Refused))) << ending.Name;
    }
}

// Players' complaints about computer partners, each as the card the Expert
// must or must not play.
INSTANTIATE_TEST_SUITE_P(Complaints, ExpertEnding,
                         ::testing::Values(
                             // No trumps: the partner's ace already holds the trick, and every
                             // other heart is higher than ours, so the joker is worth a trick later.
                             Ending{"KeepsTheJokerWhenThePartnerHoldsTheTrick",
                                    0,
                                    NoSuit,
                                    false,
                                    2,
                                    7,
                                    {4, 3},
                                    "Jo 4H 5H",
                                    "AH KH QH JH 10H 9H 8H",
                                    {0, 3, 2, 2},
                                    {"", "S", "", "S"},
                                    2,
                                    {{2, "AS"}, {3, "6H"}},
                                    "4H",
                                    "Jo"},
                             // No trumps: the partner's spades are good and the opponents have
                             // shown out of them; the hearts are theirs.
                             Ending{"ReturnsToThePartnersLongSuit",
                                    0,
                                    NoSuit,
                                    false,
                                    0,
                                    8,
                                    {6, 1},
                                    "5S 4H 5H",
                                    "AS KS QS AH KH QH JH 10H 9H",
                                    {0, 3, 3, 3},
                                    {"S", "S", "", "S"},
                                    0,
                                    {},
                                    "5S",
                                    ""},
                             // Misère: the declarer holds the ace of spades and has shown out of
                             // hearts; a heart lets it throw the ace away, a spade makes it win.
                             Ending{"MisereDefenderLeadsTheSuitTheDeclarerMustWin",
                                    0,
                                    NoSuit,
                                    true,
                                    1,
                                    10,
                                    {8, 0},
                                    "5S 6H",
                                    "AS 4D 5H 4H",
                                    {0, 2, 2, 0},
                                    {"", "H", "SD", ""},
                                    0,
                                    {},
                                    "5S",
                                    ""},
                             // No trumps, every lead makes: the rules' own card (the joker) wins the tie.
                             Ending{"TakesTheRulesCardWhenEveryLeadMakes",
                                    0,
                                    NoSuit,
                                    false,
                                    0,
                                    7,
                                    {6, 1},
                                    "Jo 4H 5H",
                                    "AH KH QH JH 10H 9H 8H 7H 6H",
                                    {0, 3, 3, 3},
                                    {"", "", "SCD", ""},
                                    0,
                                    {},
                                    "Jo",
                                    ""},
                             // No trumps, three tricks needed of four. The left opponent holds the
                             // last clubs and diamonds (the others have shown out of both): the
                             // joker makes it throw one of them, and the diamond lead after it
                             // puts it on lead into the ace and 8 of clubs. Any other lead first
                             // leaves it a safe card and the contract one trick short.
                             Ending{"LeadsTheJokerThatMakesTheContract",
                                    0,
                                    NoSuit,
                                    false,
                                    0,
                                    7,
                                    {4, 2},
                                    "Jo AC 8C 8D",
                                    JokerEndingUnseen,
                                    {0, 4, 4, 4},
                                    {"", "SHN", "CDN", "CDN"},
                                    0,
                                    {},
                                    "Jo",
                                    ""}),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.Name);
                         });

// A random hand played part way by legal cards, the contract settled and the
// declarer's discard made; the deal from a seed.
struct Midplay {
    TableState Table{};
    SeatBids Bids{};
    std::vector<PlayedCard> Played;
    std::vector<int32_t> Discarded;
};

Midplay PlayPartWay(uint64_t seed, int32_t cardsToPlay)
{
    Midplay game;
    TRANDOM random(seed);
    TRANDOM dealer(seed + 1000);
    DealCards(game.Table, dealer);
    ResetBids(game.Bids);
    const int32_t declarer = random.Below(4);
    const bool misere = random.Below(6) == 0;
    game.Bids[declarer].Suit = misere ? NoSuit : random.Below(5);
    game.Bids[declarer].Tricks = misere ? 0 : 6 + random.Below(3);
    game.Bids[declarer].Misere = misere;
    for (int32_t s = 0; s < 4; ++s)
        game.Bids[s].Passed = s != declarer;
    int32_t nextOpener = 0;
    SettleContract(game.Table, game.Bids, nextOpener);
    const auto drop = ComputerDiscard(declarer, game.Table);
    game.Discarded.assign(drop.begin(), drop.end());
    SortHandsForTrick(game.Table, {});
    // Three seats play a misère: stop as far before its end.
    if (misere)
        cardsToPlay = cardsToPlay * 3 / 4;
    for (int32_t n = 0; n < cardsToPlay; ++n) {
        const int32_t seat = game.Table.Trick.ToPlay;
        const Hand legal = PlayableCards(seat, game.Table, {});
        const int32_t card = legal.Cards[random.Below(legal.Count)];
        carrowby::PlayCardToTrick(game.Table, seat, FindCard(card, game.Table.Hands[seat]));
        game.Played.push_back({seat, card});
        if (TrickComplete(game.Table)) {
            FinishTrick(game.Table);
            carrowby::ResetTrick(game.Table);
            SortHandsForTrick(game.Table, {});
        }
    }
    return game;
}

// The unseen cards dealt again among the other seats, each keeping its count
// and its revealed voids; for a seat that is not the declarer, the kitty and
// the discards take part too.
void ShuffleUnseen(Midplay& game, int32_t viewer, TRANDOM& random)
{
    TableState& table = game.Table;
    const SeatView view =
        MakeSeatView(viewer, table, game.Bids, true, game.Played, game.Discarded, 0, 0, {}, {});
    const bool hideKitty = viewer != table.Declarer;
    std::vector<int32_t> pool;
    for (int32_t s = 0; s < 4; ++s)
        if (s != viewer)
            for (int32_t i = 0; i < HandSlots; ++i)
                if (IsCard(table.Hands[s].Cards[i]))
                    pool.push_back(table.Hands[s].Cards[i]);
    if (hideKitty)
        pool.insert(pool.end(), game.Discarded.begin(), game.Discarded.end());
    for (int32_t attempt = 0; attempt < 2000; ++attempt) {
        for (size_t i = pool.size(); i > 1; --i)
            std::swap(pool[i - 1], pool[random.Below(int32_t(i))]);
        size_t next = 0;
        bool fits = true;
        std::array<Hand, 4> hands = table.Hands;
        for (int32_t s = 0; s < 4 && fits; ++s) {
            if (s == viewer)
                continue;
            for (int32_t i = 0; i < HandSlots; ++i) {
                if (!IsCard(hands[s].Cards[i]))
                    continue;
                const int32_t card = pool[next++];
                fits = fits && !(view.Voids[s] & (1u << EffectiveSuit(card, table.Trump)));
                hands[s].Cards[i] = card;
            }
        }
        if (!fits)
            continue;
        table.Hands = hands;
        if (hideKitty) {
            for (size_t k = 0; k < game.Discarded.size(); ++k)
                game.Discarded[k] = pool[next + k];
            for (int32_t k = 0; k < KittySize; ++k)
                table.Kitty[k] = pool[next + k];
        }
        return;
    }
}

// The Expert decides from its view alone: with the same seed, dealing the
// cards it cannot see again among the other seats (keeping what the play has
// revealed) changes neither its view nor its card.
TEST(ExpertHonesty, UnseenCardsNeverChangeACard)
{
    int32_t positions = 0;
    for (uint64_t seed = 1; seed <= 240; ++seed) {
        Midplay game = PlayPartWay(seed, 24 + int32_t(seed % 12));
        const int32_t viewer = game.Table.Trick.ToPlay;
        TRANDOM shuffle(seed * 31);
        Midplay other = game;
        ShuffleUnseen(other, viewer, shuffle);
        const SeatView before =
            MakeSeatView(viewer, game.Table, game.Bids, true, game.Played, game.Discarded, 0, 0, {}, {});
        const SeatView after =
            MakeSeatView(viewer, other.Table, other.Bids, true, other.Played, other.Discarded, 0, 0, {}, {});
        ASSERT_EQ(before, after) << "seed " << seed;
        TEXPERT first(seed, FastSettings(3)), second(seed, FastSettings(3));
        ASSERT_EQ(first.DecideCard(before), second.DecideCard(after)) << "seed " << seed;
        ++positions;
    }
    EXPECT_EQ(positions, 240);
}

// Before the play the view holds the seat's own cards and the bids only; the
// kitty and the other hands can lie any way.
TEST(ExpertHonesty, UnseenCardsNeverChangeABid)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        TableState table{};
        TRANDOM dealer(seed);
        DealCards(table, dealer);
        SeatBids bids{};
        ResetBids(bids);
        const SeatView before = MakeSeatView(1, table, bids, false, {}, {}, 0, 0, {}, {});
        TableState other = table;
        std::swap(other.Hands[0], other.Hands[2]);
        std::swap(other.Kitty[0], other.Hands[3].Cards[4]);
        const SeatView after = MakeSeatView(1, other, bids, false, {}, {}, 0, 0, {}, {});
        ASSERT_EQ(before, after);
        TEXPERT first(seed, FastSettings(1)), second(seed, FastSettings(1));
        EXPECT_EQ(first.DecideBid(before), second.DecideBid(after));
    }
}

// What a view holds: the kitty and the discards for the declarer alone, the
// voids the play revealed, and the counts of cards in each hand.
TEST(SeatView, ShowsTheKittyOnlyToTheDeclarerAndTheVoidsToAll)
{
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Midplay game = PlayPartWay(seed, 8);
        const int32_t declarer = game.Table.Declarer;
        for (int32_t seat = 0; seat < 4; ++seat) {
            const SeatView view =
                MakeSeatView(seat, game.Table, game.Bids, true, game.Played, game.Discarded, 0, 0, {}, {});
            EXPECT_EQ(view.Kitty != 0, seat == declarer);
            EXPECT_EQ(view.Discards != 0, seat == declarer);
            for (size_t first = 0; first + 4 <= view.Played.size() && !game.Table.Misere; first += 4)
                for (size_t k = first + 1; k < first + 4; ++k) {
                    const int32_t led = EffectiveSuit(view.Played[first].Card, view.Trump);
                    if (EffectiveSuit(view.Played[k].Card, view.Trump) != led) {
                        EXPECT_TRUE(view.Voids[view.Played[k].Seat] & (1u << led));
                    }
                }
            // What it cannot see is exactly the other hands, and the discards
            // unless it made them.
            uint64_t hidden = 0;
            for (int32_t s = 0; s < 4; ++s)
                for (int32_t i = 0; i < HandSlots && s != seat; ++i)
                    if (IsCard(game.Table.Hands[s].Cards[i]))
                        hidden |= CardBit(game.Table.Hands[s].Cards[i]);
            for (int32_t card : game.Discarded)
                if (seat != declarer)
                    hidden |= CardBit(card);
            // In misère the partner's ten cards are out of play and unseen as well.
            if (game.Table.Misere)
                hidden |= WholePack & ~(hidden | view.Own | view.Kitty | view.Discards);
            for (const PlayedCard& play : game.Played)
                hidden &= ~CardBit(play.Card);
            EXPECT_EQ(UnseenCards(view), hidden);
        }
    }
}

// Every layout gives each other seat its count and never a card of a suit it
// has shown out of.
TEST(SeatView, LayoutsKeepCountsAndVoids)
{
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Midplay game = PlayPartWay(seed, 20);
        const int32_t seat = game.Table.Trick.ToPlay;
        const SeatView view =
            MakeSeatView(seat, game.Table, game.Bids, true, game.Played, game.Discarded, 0, 0, {}, {});
        TRANDOM random(seed);
        for (int32_t n = 0; n < 20; ++n) {
            Layout layout;
            ASSERT_TRUE(SampleLayout(view, random, layout));
            uint64_t all = layout.OutOfPlay;
            for (int32_t s = 0; s < 4; ++s) {
                EXPECT_EQ(CountCards(layout.Hands[s]), view.HandCounts[s]);
                EXPECT_EQ(all & layout.Hands[s], 0u);
                all |= layout.Hands[s];
                for (int32_t card = 0; card < CardCount; ++card)
                    if (s != seat && (layout.Hands[s] & CardBit(card))) {
                        EXPECT_FALSE(view.Voids[s] & (1u << EffectiveSuit(card, view.Trump)));
                    }
            }
            EXPECT_EQ(all, view.Own | UnseenCards(view));
        }
    }
}

// A table on which seat 1 holds the given cards and the rest of the pack is
// dealt to the others and the kitty in order.
TableState TableWithSeatOne(const std::string& cards)
{
    TableState table{};
    for (Hand& hand : table.Hands)
        ClearHand(hand);
    const uint64_t own = Bits(cards);
    std::vector<int32_t> rest;
    for (int32_t card = 0; card < CardCount; ++card)
        if (!(own & CardBit(card)))
            rest.push_back(card);
    for (int32_t card : CardList(cards))
        table.Hands[1].Cards[table.Hands[1].Count++] = card;
    size_t next = 0;
    for (int32_t seat : {0, 2, 3})
        for (int32_t i = 0; i < HandSize; ++i)
            table.Hands[seat].Cards[table.Hands[seat].Count++] = rest[next++];
    for (int32_t k = 0; k < KittySize; ++k)
        table.Kitty[k] = rest[next++];
    return table;
}

// Eight top spades and two top hearts make nine or ten tricks. From 0-0 the
// Expert bids for the most the hand is worth; with its side at 440 any
// contract made wins the game, and it bids the lowest one that reaches 500
// and is made in every layout rather than the one that scores most.
TEST(ExpertDecisions, NearTheEndBidsTheSurestContractThatWinsTheGame)
{
    const TableState table = TableWithSeatOne("JS JC Jo AS KS QS 10S 9S AH KH");
    SeatBids bids{};
    ResetBids(bids);
    TEXPERT fresh(5, FastSettings(6)), ending(5, FastSettings(6));
    const BidDecision most = fresh.DecideBid(MakeSeatView(1, table, bids, false, {}, {}, 0, 0, {}, {}));
    ASSERT_EQ(most.Kind, BidKind::Contract);
    EXPECT_GE(most.Tricks, 9);
    const BidDecision winning = ending.DecideBid(MakeSeatView(1, table, bids, false, {}, {}, 0, 440, {}, {}));
    ASSERT_EQ(winning.Kind, BidKind::Contract);
    EXPECT_EQ(winning.Suit, Spades);
    EXPECT_EQ(winning.Tricks, 7);
}

// The table keeps its window alive through the think hook, which the Expert
// calls after every layout it solves for a bid or a card.
TEST(ExpertDecisions, CallsTheThinkHookAfterEveryLayout)
{
    int32_t calls = 0;
    TEXPERT expert(9, FastSettings(4));
    expert.SetThinkHook([&calls] { ++calls; });
    SeatBids bids{};
    ResetBids(bids);
    expert.DecideBid(MakeSeatView(1, TableWithSeatOne("JS JC Jo AS KS QS 10S 9S AH KH"), bids, false, {}, {},
                                  0, 0, {}, {}));
    EXPECT_EQ(calls, 4);
    Midplay game = PlayPartWay(3, 12);
    const int32_t seat = game.Table.Trick.ToPlay;
    ASSERT_GT(PlayableCards(seat, game.Table, {}).Count, 1);
    calls = 0;
    expert.DecideCard(
        MakeSeatView(seat, game.Table, game.Bids, true, game.Played, game.Discarded, 0, 0, {}, {}));
    EXPECT_EQ(calls, 4);
}

// The discard keeps ten cards of the thirteen, and the bids are ones the
// auction allows.
TEST(ExpertDecisions, DiscardsThreeOfItsOwnAndBidsAboveTheAuction)
{
    TableState table{};
    TRANDOM dealer(11);
    DealCards(table, dealer);
    SeatBids bids{};
    ResetBids(bids);
    bids[0].Suit = Spades;
    bids[0].Tricks = 7;
    TEXPERT expert(3, FastSettings(1));
    const BidDecision bid = expert.DecideBid(MakeSeatView(1, table, bids, false, {}, {}, 0, 0, {}, {}));
    if (bid.Kind == BidKind::Contract)
        EXPECT_TRUE(CanBidContract(bids, bid.Suit, bid.Tricks));
    else
        EXPECT_EQ(bid.Kind, BidKind::Pass);
    for (int32_t s = 0; s < 4; ++s)
        bids[s].Passed = s != 1;
    bids[1] = Bid{Hearts, 7, false, false};
    int32_t opener = 0;
    SettleContract(table, bids, opener);
    const SeatView view = MakeSeatView(1, table, bids, true, {}, {}, 0, 0, {}, {});
    const std::vector<int32_t> drop = expert.DecideDiscard(view);
    ASSERT_EQ(drop.size(), 3u);
    for (int32_t card : drop)
        EXPECT_TRUE(view.Own & CardBit(card));
    EXPECT_NE(drop[0], drop[1]);
    EXPECT_NE(drop[1], drop[2]);
}

} // namespace
} // namespace carrowby
