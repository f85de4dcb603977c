/*
 * Converts a table into the compact position the solver works on, refusing one that cannot be a
 * point in the play, and moves such positions forward. MakePosition reads the contract, the hands
 * and the trick, then checks turn order, card counts and legality; later steps rely on what
 * earlier ones stored, and the first failure leaves its reason in error. PositionTable goes the
 * other way, and LegalCards and AfterPlay use it so that the table's own rules decide what may be
 * played and who leads next.
 */
#include "game/analysis/Position.h"

#include <bit>

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

constexpr int32_t TricksInHand = 10;

// The card must be a valid code, as shifting by a negative amount or by 64 and more is undefined.
uint64_t Bit(int32_t card)
{
    return uint64_t(1) << card;
}

// Each pass takes the lowest set bit and rest & (rest - 1) clears it, so a mask with bits 1 and 3
// gives cards 1, 3 in ascending order. The mask must have no more than HandSlots bits, because
// each one fills a slot.
Hand HandOfMask(uint64_t cards)
{
    Hand hand;
    ClearHand(hand);
    for (uint64_t rest = cards; rest; rest &= rest - 1)
        hand.Cards[hand.Count++] = std::countr_zero(rest);
    return hand;
}

// Reads the cards of one hand into a mask; false on a value that is not a
// card or a card seen before (in this or an earlier hand).
bool ReadHand(const Hand& hand, uint64_t& cards, uint64_t& seen, std::string& error, int32_t seat)
{
    // Checked before the loop, which uses the count as its bound for indexing the slots.
    if (hand.Count < 0 || hand.Count > HandSlots) {
        error = "seat " + std::to_string(seat) + " has a card count outside 0-13";
        return false;
    }
    for (int32_t i = 0; i < hand.Count; ++i) {
        const int32_t card = hand.Cards[i];
        // An empty slot within the count is accepted, so the number of cards comes from the mask
        // and not from hand.Count.
        if (card == NoCard)
            continue;
        if (!IsCard(card)) {
            error = "seat " + std::to_string(seat) + " holds " + std::to_string(card) + ", not a card";
            return false;
        }
        if (seen & Bit(card)) {
            error = "card " + std::to_string(card) + " is held twice";
            return false;
        }
        // The caller passes the same seen mask for all four hands, which is how a card held by two
        // seats is found.
        seen |= Bit(card);
        cards |= Bit(card);
    }
    return true;
}

// Checks the table's values before copying them, so a bad seat or trump never reaches the
// position.
bool ReadContract(const TableState& table, PlayPosition& position, std::string& error)
{
    // NoSuit is the upper end of the range and is allowed: it stands for a contract without
    // trumps.
    if (table.Trump < Spades || table.Trump > NoSuit) {
        error = "trump " + std::to_string(table.Trump) + " is not a suit 0-4";
        return false;
    }
    if (table.Declarer < 0 || table.Declarer > 3) {
        error = "declarer " + std::to_string(table.Declarer) + " is not a seat 0-3";
        return false;
    }
    if (table.Misere && table.Trump != NoSuit) {
        error = "a misere contract is played without trumps";
        return false;
    }
    if (table.Trick.Leader < 0 || table.Trick.Leader > 3) {
        error = "leader " + std::to_string(table.Trick.Leader) + " is not a seat 0-3";
        return false;
    }
    if (table.TricksWon[0] < 0 || table.TricksWon[1] < 0) {
        error = "a side has taken fewer than no tricks";
        return false;
    }
    position.Trump = table.Trump;
    position.Misere = table.Misere;
    position.Declarer = table.Declarer;
    position.ContractTricks = table.ContractTricks;
    position.Leader = table.Trick.Leader;
    position.TricksWon = table.TricksWon;
    // Has to follow the copying, since PlaysIn reads Misere and Declarer from the position.
    if (!PlaysIn(position, position.Leader)) {
        error = "the leader sits out this misere";
        return false;
    }
    return true;
}

// The seats that have played to the trick must be the leader and the seats
// after it in turn; the first that has not is the seat to play. A seat that
// sits out has no card in the trick.
bool ReadTrickOrder(const TableState& table, PlayPosition& position, std::string& error)
{
    // Set at the first seat still to play. If the leader and the next seat have played, the third
    // seat sets it and becomes ToPlay, and a card from the fourth is then refused.
    bool gap = false;
    position.ToPlay = -1;
    for (int32_t step = 0, seat = position.Leader; step < 4; ++step, seat = NextSeat(seat)) {
        const bool played = IsCard(table.Trick.Cards[seat]);
        if (played && (gap || !PlaysIn(position, seat))) {
            error = "seat " + std::to_string(seat) + " has played to the trick out of turn";
            return false;
        }
        // Skipped before the gap test, otherwise the seat sitting out would be taken for the one
        // to play.
        if (!PlaysIn(position, seat))
            continue;
        if (played) {
            position.TrickCards[seat] = table.Trick.Cards[seat];
        } else if (!gap) {
            gap = true;
            position.ToPlay = seat;
        }
    }
    // No gap means that every playing seat has a card down; such a trick must be finished and
    // cleared before the table is a position.
    if (position.ToPlay < 0) {
        error = "the trick in progress is already complete";
        return false;
    }
    return true;
}

// Every seat that plays must hold the same number of tricks' worth of cards,
// counting its card in the trick; the one who sits out holds none.
bool CheckCounts(const PlayPosition& position, std::string& error)
{
    const int32_t leader = position.Leader;
    // The leader is the yardstick because ReadContract has made sure it plays. A leader with six
    // cards in hand and one in the trick gives 7, so a seat yet to play must hold seven.
    const int32_t tricks = std::popcount(position.Hands[leader]) + IsCard(position.TrickCards[leader]);
    for (int32_t seat = 0; seat < 4; ++seat) {
        const int32_t held = std::popcount(position.Hands[seat]) + IsCard(position.TrickCards[seat]);
        if (held != (PlaysIn(position, seat) ? tricks : 0)) {
            error = "seat " + std::to_string(seat) + " holds " + std::to_string(held) + " cards, not " +
                    std::to_string(PlaysIn(position, seat) ? tricks : 0);
            return false;
        }
    }
    // The trick in progress counts among those left: 7 left with 2 and 1 taken makes 10 and
    // passes, with 2 and 2 it makes 11 and fails. Fewer than ten in all is accepted.
    if (tricks < 1 || tricks + position.TricksWon[0] + position.TricksWon[1] > TricksInHand) {
        error = tricks < 1 ? "no cards are left to play" : "more than ten tricks in the hand";
        return false;
    }
    return true;
}

// Each card that follows to the trick must have been legal when it was
// played, from the hand it was played from: what the seat holds now and that card.
bool CheckTrickPlays(const PlayPosition& position, std::string& error)
{
    // PositionTable also derives the led suit from the leader's card, against which the followers
    // are judged.
    TableState table = PositionTable(position);
    for (int32_t seat = 0; seat < 4; ++seat) {
        const int32_t card = position.TrickCards[seat];
        // The leader is passed over, as it had no suit to follow.
        if (!IsCard(card) || seat == position.Leader)
            continue;
        // Puts the table back to the moment before this seat played: the card is in its hand again
        // and its trick slot is empty. Only this seat's entries change, so the hands of seats
        // still to be checked are unaffected.
        table.Hands[seat] = HandOfMask(position.Hands[seat] | Bit(card));
        table.Trick.Cards[seat] = NoCard;
        if (!IsLegalPlay(seat, card, table)) {
            error =
                "seat " + std::to_string(seat) + " played " + std::to_string(card) + " but could follow suit";
            return false;
        }
    }
    return true;
}

} // namespace

// Depends on Misere and Declarer alone, so it can be used as soon as those two are set, before
// hands or trick are read.
bool PlaysIn(const PlayPosition& position, int32_t seat)
{
    return !(position.Misere && seat == Partner(position.Declarer));
}

bool MakePosition(const TableState& table, PlayPosition& position, std::string& error)
{
    // Starts from a blank position and an empty error, so both arguments can be reused between
    // calls. After a failure the position may be partly filled and should not be used.
    position = PlayPosition{};
    error.clear();
    if (!ReadContract(table, position, error))
        return false;
    uint64_t seen = 0;
    for (int32_t seat = 0; seat < 4; ++seat)
        if (!ReadHand(table.Hands[seat], position.Hands[seat], seen, error, seat))
            return false;
    for (int32_t seat = 0; seat < 4; ++seat) {
        const int32_t card = table.Trick.Cards[seat];
        // An empty trick slot can carry either marker; any other value must be a card that has not
        // been seen in a hand or an earlier slot.
        if (card == NoCard || card == NoTrickCard)
            continue;
        if (!IsCard(card) || (seen & Bit(card))) {
            error = IsCard(card) ? "card " + std::to_string(card) + " is held twice"
                                 : "trick slot " + std::to_string(seat) + " holds " + std::to_string(card) +
                                       ", not a card";
            return false;
        }
        seen |= Bit(card);
    }
    // The order matters: ReadTrickOrder fills TrickCards and ToPlay, CheckCounts adds those trick
    // cards to the hands, and CheckTrickPlays rebuilds hands whose sizes have by then been
    // checked.
    return ReadTrickOrder(table, position, error) && CheckCounts(position, error) &&
           CheckTrickPlays(position, error);
}

TableState PositionTable(const PlayPosition& position, const DisplayOrder& display)
{
    TableState table{};
    for (int32_t seat = 0; seat < 4; ++seat) {
        table.Hands[seat] = HandOfMask(position.Hands[seat]);
        SortForDisplay(table.Hands[seat], position.Trump, display);
    }
    // A position does not record the kitty, so its slots are marked empty and cannot be read as
    // cards.
    table.Kitty.fill(NoCard);
    table.TricksWon = position.TricksWon;
    table.Trump = position.Trump;
    table.ContractTricks = position.ContractTricks;
    table.Declarer = position.Declarer;
    table.Misere = position.Misere;
    table.Trick.Leader = position.Leader;
    table.Trick.ToPlay = position.ToPlay;
    table.Trick.Cards = position.TrickCards;
    // The led suit is not stored in a position but worked out from the leader's card, by effective
    // suit so that trumps count as trumps; before the lead it is NoSuit.
    const int32_t led = position.TrickCards[position.Leader];
    table.Trick.LedSuit = IsCard(led) ? EffectiveSuit(led, position.Trump) : NoSuit;
    return table;
}

// Includes the trick in progress: a leader with five cards before leading and with four after it
// gives 5 both times. The leader's hand is used because the leader never sits out.
int32_t TricksLeft(const PlayPosition& position)
{
    return std::popcount(position.Hands[position.Leader]) + IsCard(position.TrickCards[position.Leader]);
}

Hand LegalCards(const PlayPosition& position, const DisplayOrder& display)
{
    return PlayableCards(position.ToPlay, PositionTable(position, display), display);
}

// The card must be a legal one from the hand of the seat to play, as nothing here checks it. The
// given position is left unchanged, so a caller can try several cards from the same point.
PlayPosition AfterPlay(const PlayPosition& position, int32_t card)
{
    TableState table = PositionTable(position);
    const int32_t seat = position.ToPlay;
    // Played on a rebuilt table so that the rules choose the next seat, including the skip over a
    // seat that sits out.
    PlayCardToTrick(table, seat, FindCard(card, table.Hands[seat]));
    PlayPosition next = position;
    next.Hands[seat] &= ~Bit(card);
    next.TrickCards[seat] = card;
    next.ToPlay = table.Trick.ToPlay;
    if (TrickComplete(table)) {
        FinishTrick(table);
        ResetTrick(table);
        // Read only after the trick has been finished and reset, when the table holds the new
        // totals and the next leader. That seat is also the one to play, since the new trick is
        // empty.
        next.TricksWon = table.TricksWon;
        next.Leader = next.ToPlay = table.Trick.Leader;
        next.TrickCards.fill(NoCard);
    }
    // After the last trick the hands are empty and TricksLeft gives 0 for this position.
    return next;
}

} // namespace carrowby
