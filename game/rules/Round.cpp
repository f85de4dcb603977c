/*
 * Carries a hand from the bidding to its last trick by changing a TableState and the SeatBids in
 * place. ResetForBidding comes first; each decision then passes BidRefusal before ApplyBid, and
 * SettleContract turns the winning bid into trump, declarer and leader. A trick is a run of
 * PlayCardToTrick calls until TrickComplete, then one FinishTrick, then ResetTrick, which wipes
 * the cards and copies the new leader. The refusal functions only check and the apply functions
 * write without checking, so callers must use them in pairs.
 */
#include "game/rules/Round.h"

#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

constexpr int32_t VacantTrumpRank = 7;
constexpr int32_t MisereTricks = 10;

// Misère overrides the suit and tricks copied from the bid, since its record carries none; the
// trump test below then fails and no rank is marked. The kitty lands behind the ten dealt cards,
// which must fill slots 0 to 9, and Count becomes 13 so that the discards can be counted off it.
void SettleBidContract(TableState& table, const Bid& bid, int32_t declarer)
{
    table.Trump = bid.Suit;
    table.ContractTricks = bid.Tricks;
    table.Declarer = declarer;
    table.Misere = bid.Misere;
    if (table.Misere) {
        table.Trump = NoSuit;
        table.ContractTricks = MisereTricks;
        ClearHand(table.Hands[Partner(declarer)]);
    }
    // The trump suit has no rank 7: its jack is the right bower.
    if (table.Trump >= Spades && table.Trump <= Hearts)
        table.TrumpRankPlayed[VacantTrumpRank] = true;
    Hand& hand = table.Hands[declarer];
    for (int32_t k = 0; k < KittySize; ++k)
        hand.Cards[HandSize + k] = table.Kitty[k];
    hand.Count = HandSize + KittySize;
    table.Trick.Leader = declarer;
}

} // namespace

void ResetBids(SeatBids& bids)
{
    for (Bid& bid : bids)
        bid = Bid{};
}

int32_t ResetForBidding(TableState& table, SeatBids& bids, int32_t& nextOpener, const DisplayOrder& display)
{
    for (Hand& hand : table.Hands)
        SortForDisplay(hand, NoSuit, display);
    ResetBids(bids);
    const int32_t opener = nextOpener & 3;
    nextOpener = NextSeat(opener);
    return opener;
}

int32_t NextBidder(int32_t turn)
{
    return NextSeat(turn);
}

bool BiddingOver(const SeatBids& bids)
{
    // Three passes with no bid standing are not enough: the fourth seat must still get its turn.
    const int32_t passes = CountPasses(bids);
    return passes == 4 || (passes == 3 && BidValue(bids[HighestBid(bids)]) > 0);
}

void PlacePlayerBid(SeatBids& bids, int32_t suit, int32_t tricks)
{
    Bid& own = bids[SeatPlayer];
    // The old suit must be compared before it is overwritten. After the player's 6 spades, 7
    // hearts clears the other seats' passes while 7 spades leaves them; an earlier misère has 0
    // tricks and so clears nothing.
    if (own.Tricks > 0 && own.Suit != suit)
        for (int32_t seat = SeatLeft; seat <= SeatRight; ++seat)
            bids[seat].Passed = false;
    own.Suit = suit;
    own.Tricks = tricks;
    own.Misere = false;
}

void PlacePlayerMisere(SeatBids& bids)
{
    Bid& own = bids[SeatPlayer];
    own.Suit = NoSuit;
    own.Tricks = 0;
    own.Misere = true;
}

bool MulliganAllowed(const Hand& hand, const Bid& bid, bool mulliganRule)
{
    // Misère has to be tested on its own, because PlacePlayerMisere leaves Tricks at 0 just as an
    // empty record does.
    return mulliganRule && bid.Tricks == 0 && !bid.Misere && CountHonours(hand) == 0;
}

namespace {

bool ValidContract(int32_t suit, int32_t tricks)
{
    return suit >= Spades && suit <= NoSuit && tricks >= 6 && tricks <= 10;
}

// The slot of the card among all thirteen: a hand that a discard left with
// holes keeps cards beyond its count.
int32_t SlotOf(int32_t card, const Hand& hand)
{
    for (int32_t slot = 0; slot < HandSlots; ++slot)
        if (IsCard(card) && hand.Cards[slot] == card)
            return slot;
    return -1;
}

} // namespace

std::string BidRefusal(const SeatBids& bids, int32_t seat, const Hand& hand, const BidDecision& bid,
                       const RuleVariations& variations, bool playerRules)
{
    if (seat < 0 || seat > 3)
        return "there is no such seat";
    if (bids[seat].Passed)
        return "the seat has passed";
    const bool player = playerRules && seat == SeatPlayer;
    switch (bid.Kind) {
    case BidKind::Pass:
    case BidKind::LeftForMenu:
        return "";
    case BidKind::Contract:
        if (!ValidContract(bid.Suit, bid.Tricks))
            return "there is no such contract";
        if (!CanBidContract(bids, bid.Suit, bid.Tricks))
            return "it is not above the highest bid";
        return "";
    case BidKind::Misere:
        if (!player)
            return "only the player may bid misère";
        if (!CanBidMisere(bids, variations.MisereAllowed))
            return variations.MisereAllowed ? "the highest bid is 250 or more" : "misère is not played";
        return "";
    case BidKind::Mulligan:
        if (!player)
            return "only the player may call a mulligan";
        // The reason is found by elimination: with the rule on and no honour held, only an earlier
        // contract or misère can have made MulliganAllowed fail.
        if (!MulliganAllowed(hand, bids[seat], variations.MulliganRule))
            return !variations.MulliganRule ? "the mulligan is not played"
                   : CountHonours(hand) > 0 ? "the hand holds an honour"
                                            : "the player has bid already";
        return "";
    case BidKind::Undo:
        // Whether the game allows it is the game's to say, not the rules'.
        return player ? "" : "only the player may take back a choice";
    }
    return "there is no such decision";
}

// Leaving for the menu, a mulligan and Undo match no branch and write nothing. Misère goes to the
// player's record whatever the seat, which fits because BidRefusal allows it to no other.
void ApplyBid(SeatBids& bids, int32_t seat, const BidDecision& bid, bool playerRules)
{
    Bid& own = bids[seat & 3];
    const bool player = playerRules && seat == SeatPlayer;
    if (bid.Kind == BidKind::Pass) {
        // Only the flag changes: the suit and tricks of an earlier bid stay in the record.
        own.Passed = true;
    } else if (bid.Kind == BidKind::Misere) {
        PlacePlayerMisere(bids);
    } else if (bid.Kind == BidKind::Contract && player) {
        PlacePlayerBid(bids, bid.Suit, bid.Tricks);
    } else if (bid.Kind == BidKind::Contract) {
        own.Suit = bid.Suit;
        own.Tricks = bid.Tricks;
        own.Misere = false;
    }
}

std::string DiscardRefusal(const Hand& hand, const DiscardDecision& discard)
{
    // With 13 cards 3 must go; if one was put away before leaving for the menu, Count is 12 and 2
    // remain.
    const int32_t needed = hand.Count - HandSize;
    const int32_t given = static_cast<int32_t>(discard.Cards.size());
    if (given > needed || (given < needed && !discard.LeftForMenu))
        return std::to_string(given) + " cards where " + std::to_string(needed) + " must go";
    for (int32_t i = 0; i < given; ++i) {
        const int32_t card = discard.Cards[i];
        if (SlotOf(card, hand) < 0)
            return "card " + std::to_string(card) + " is not in the hand";
        // A card named twice has to be refused here, because ApplyDiscard empties its slot the
        // first time and would find none the second.
        for (int32_t j = 0; j < i; ++j)
            if (discard.Cards[j] == card)
                return "card " + std::to_string(card) + " is named twice";
    }
    return "";
}

void ApplyDiscard(Hand& hand, const std::vector<int32_t>& cards, int32_t trump, const DisplayOrder& display)
{
    for (int32_t card : cards) {
        hand.Cards[SlotOf(card, hand)] = NoCard;
        --hand.Count;
    }
    // A discard cut short keeps its holes until it is finished, as the
    // player left it.
    if (hand.Count == HandSize)
        SortForDisplay(hand, trump, display);
}

int32_t SettleContract(TableState& table, const SeatBids& bids, int32_t nextOpener)
{
    const int32_t winner = HighestBid(bids);
    if (IsValidBid(bids[winner])) {
        SettleBidContract(table, bids[winner], winner);
    } else {
        table.Trump = NoSuit;
        table.ContractTricks = 0;
        table.Declarer = nextOpener & 3;
        table.Misere = false;
    }
    // Comes after the declarer has been made leader, because ToPlay is copied from Leader.
    ResetTrick(table);
    return table.Declarer;
}

void ResetTrick(TableState& table)
{
    table.Trick.Cards.fill(NoCard);
    table.Trick.LedSuit = NoSuit;
    table.Trick.ToPlay = table.Trick.Leader;
}

bool TakesPart(int32_t seat, const TableState& table)
{
    return !(table.Misere && seat == Partner(table.Declarer));
}

void SortHandsForTrick(TableState& table, const DisplayOrder& display)
{
    for (Hand& hand : table.Hands)
        SortForDisplay(hand, table.Trump, display);
}

int32_t PlayCardToTrick(TableState& table, int32_t seat, int32_t slot)
{
    Hand& hand = table.Hands[seat];
    const int32_t card = hand.Cards[slot];
    table.Trick.Cards[seat] = card;
    // Count is left alone so that HeldCount still spans the cards behind the hole; SortForDisplay
    // later closes it and recounts.
    hand.Cards[slot] = NoCard;
    if (IsCard(card) && EffectiveSuit(card, table.Trump) == table.Trump)
        table.TrumpRankPlayed[CardRank(card, table.Trump)] = true;
    // The effective suit is what must be followed, so a left bower led asks for trumps. A joker
    // led under no trumps sets NoSuit, which leaves the followers free.
    if (seat == table.Trick.Leader)
        table.Trick.LedSuit = EffectiveSuit(card, table.Trump);
    int32_t next = NextSeat(seat);
    if (!TakesPart(next, table))
        next = NextSeat(next);
    table.Trick.ToPlay = next;
    return card;
}

bool TrickComplete(const TableState& table)
{
    for (int32_t seat = 0; seat < 4; ++seat)
        if (TakesPart(seat, table) && !HasPlayedToTrick(seat, table))
            return false;
    return true;
}

int32_t FinishTrick(TableState& table)
{
    // Needs the trick's cards and led suit still in place; a second call for the same trick would
    // count it twice.
    const int32_t winner = TrickWinner(table);
    ++table.TricksWon[SideOf(winner)];
    table.Trick.Leader = winner;
    return winner;
}

int32_t ClaimedSide(const TableState& table, int32_t seat)
{
    // Sides are 0 and 1, so the subtraction gives the opponents; in misère the claiming seat is
    // ignored.
    return table.Misere ? 1 - SideOf(table.Declarer) : SideOf(seat);
}

} // namespace carrowby
