#include "game/analysis/Solver.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

constexpr int32_t SuitCount = 5; // the four suits and the joker's own under no trumps
constexpr int32_t MaxMoves = HandSlots;

uint64_t Bit(int32_t index)
{
    return uint64_t(1) << index;
}

// A portable build has no popcount instruction, and the library call it
// falls back on costs more than this on the search's hot path.
int32_t CountBits(uint64_t mask)
{
    mask -= (mask >> 1) & 0x5555555555555555ull;
    mask = (mask & 0x3333333333333333ull) + ((mask >> 2) & 0x3333333333333333ull);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int32_t((mask * 0x0101010101010101ull) >> 56);
}

int32_t TopBit(uint64_t mask)
{
    return 63 - std::countl_zero(mask);
}

// The cards renumbered so that each effective suit is a run of bits from
// its lowest card up, with every value read from the rules under one trump.
struct Layout {
    int32_t Trump = -1;
    bool Misere = false;
    int32_t Declarer = -1;
    int8_t BitOf[CardCount];
    int8_t CodeOf[64];
    int8_t SuitOf[64];
    int8_t RankOf[64];
    // Strength of a card in a trick by led suit (index 0-4); nothing led is 4.
    int8_t Strength[SuitCount][64];
    uint64_t SuitMask[SuitCount];
    uint64_t TrumpMask = 0;
    int32_t Next[4];
    int32_t Players = 4;
    int32_t CountedSide = SideUs;
    uint64_t Context = 0;
};

void BuildLayout(Layout& layout, const PlayPosition& position)
{
    layout.Trump = position.Trump;
    layout.Misere = position.Misere;
    layout.Declarer = position.Declarer;
    std::memset(layout.CodeOf, -1, sizeof layout.CodeOf);
    std::memset(layout.SuitOf, SuitCount, sizeof layout.SuitOf);
    std::memset(layout.RankOf, 0, sizeof layout.RankOf);
    std::memset(layout.Strength, -2, sizeof layout.Strength);
    int32_t order[CardCount];
    for (int32_t card = 0; card < CardCount; ++card)
        order[card] = card;
    const int32_t trump = position.Trump;
    std::sort(order, order + CardCount, [trump](int32_t a, int32_t b) {
        const int32_t sa = EffectiveSuit(a, trump), sb = EffectiveSuit(b, trump);
        return sa != sb ? sa < sb : CardRank(a, trump) < CardRank(b, trump);
    });
    std::fill(layout.SuitMask, layout.SuitMask + SuitCount, 0);
    TableState scratch{};
    scratch.Trump = trump;
    for (int32_t bit = 0; bit < CardCount; ++bit) {
        const int32_t card = order[bit];
        layout.BitOf[card] = int8_t(bit);
        layout.CodeOf[bit] = int8_t(card);
        layout.SuitOf[bit] = int8_t(EffectiveSuit(card, trump));
        layout.RankOf[bit] = int8_t(CardRank(card, trump));
        layout.SuitMask[layout.SuitOf[bit]] |= Bit(bit);
        for (int32_t led = 0; led < SuitCount; ++led) {
            scratch.Trick.LedSuit = led;
            layout.Strength[led][bit] = int8_t(TrickStrength(card, scratch));
        }
    }
    // Under no trumps the joker's effective suit is the trump value 4, so it
    // is the one "trump" of the hand.
    layout.TrumpMask = layout.SuitMask[trump];
    layout.Players = 0;
    for (int32_t seat = 0; seat < 4; ++seat) {
        layout.Players += PlaysIn(position, seat);
        int32_t next = NextSeat(seat);
        if (!PlaysIn(position, next))
            next = NextSeat(next);
        layout.Next[seat] = next;
    }
    layout.CountedSide = position.Misere ? SideThem : SideUs;
    const uint64_t sitter = position.Misere ? uint64_t(Partner(position.Declarer)) + 1 : 0;
    layout.Context = uint64_t(trump) | uint64_t(position.Misere) << 3 | sitter << 4;
}

// Everything about the trick in progress, saved and restored whole around a move.
struct TrickState {
    uint64_t InPlay = 0;
    int8_t Cards[4] = {-1, -1, -1, -1};
    int32_t Leader = 0;
    int32_t ToMove = 0;
    int32_t Played = 0;
    int32_t Led = NoSuit;
    int32_t WinSeat = 0;
    int32_t WinStrength = -2;
    int32_t Left = 0;
};

// Generation 0 marks an empty entry, so that zeroed memory is an empty table.
struct Entry {
    uint64_t KeyLo;
    uint64_t KeyHi;
    int8_t Lower;
    int8_t Upper;
    int8_t Best;
    int8_t Left;
    uint8_t Generation;
};

// The table comes zeroed from calloc, whose large blocks the system maps
// lazily: a solver costs nothing for the part of its table it never touches.
struct FreeMemory {
    void operator()(Entry* entries) const { std::free(entries); }
};

struct Key {
    uint64_t Lo = 0;
    uint64_t Hi = 0;
    int32_t Used = 0;
    void Push(uint64_t value, int32_t bits)
    {
        if (Used < 64) {
            Lo |= value << Used;
            if (Used + bits > 64)
                Hi |= value >> (64 - Used);
        } else {
            Hi |= value << (Used - 64);
        }
        Used += bits;
    }
};

} // namespace

struct TSOLVER::Search {
    explicit Search(size_t bytes, SolverStats& counters);

    void Setup(const PlayPosition& position);
    int32_t Node(int32_t alpha, int32_t beta);
    int32_t Mtd(int32_t guess, int32_t lower, int32_t upper);
    // The exact count for side 0's goal from the position set up.
    int32_t Value(int32_t guess);

    bool Play(int32_t bit, int32_t& credit);
    int32_t LastTrick() const;
    void Bounds(int32_t& lower, int32_t& upper) const;
    int32_t QuickTricks(int32_t leader) const;
    bool PartnerEntry(int32_t leader) const;
    Key MakeKey() const;
    Entry* Find(const Key& key);
    void Store(const Key& key, int32_t lower, int32_t upper, int32_t best);
    int32_t Moves(int8_t* moves, int32_t bestLead) const;
    int32_t Score(int32_t bit) const;
    // The representative of the card's run of equivalent cards in its hand.
    int32_t Representative(int32_t bit) const;

    Layout Cards;
    uint64_t Hands[4] = {};
    int8_t Owner[64] = {};
    TrickState Trick;
    std::unique_ptr<Entry[], FreeMemory> Table;
    size_t Entries = 0;
    uint64_t IndexMask = 0;
    uint8_t Generation = 1;
    int32_t History[4][64] = {};
    SolverStats& Counters;
    // The node count past which every search stops, and whether one did.
    int64_t Visited = 0;
    int64_t Limit = INT64_MAX;
    bool Stopped = false;
};

TSOLVER::Search::Search(size_t bytes, SolverStats& counters) : Counters(counters)
{
    size_t entries = 4;
    while (entries * 2 * sizeof(Entry) <= bytes)
        entries *= 2;
    Table.reset(static_cast<Entry*>(std::calloc(entries, sizeof(Entry))));
    if (!Table)
        throw std::bad_alloc();
    Entries = entries;
    IndexMask = entries - 1;
}

void TSOLVER::Search::Setup(const PlayPosition& position)
{
    if (Cards.Trump != position.Trump || Cards.Misere != position.Misere ||
        Cards.Declarer != position.Declarer)
        BuildLayout(Cards, position);
    Trick = TrickState{};
    std::memset(Owner, 0, sizeof Owner);
    for (int32_t seat = 0; seat < 4; ++seat) {
        Hands[seat] = 0;
        for (uint64_t rest = position.Hands[seat]; rest; rest &= rest - 1) {
            const int32_t bit = Cards.BitOf[std::countr_zero(rest)];
            Hands[seat] |= Bit(bit);
            Owner[bit] = int8_t(seat);
        }
        Trick.InPlay |= Hands[seat];
    }
    Trick.Leader = position.Leader;
    Trick.ToMove = position.ToPlay;
    Trick.Left = TricksLeft(position);
    for (int32_t step = 0, seat = position.Leader; step < 4; ++step, seat = NextSeat(seat)) {
        const int32_t card = position.TrickCards[seat];
        if (!IsCard(card))
            continue;
        const int32_t bit = Cards.BitOf[card];
        Trick.Cards[seat] = int8_t(bit);
        Trick.InPlay |= Bit(bit);
        if (Trick.Played++ == 0)
            Trick.Led = Cards.SuitOf[bit];
        const int32_t strength = Cards.Strength[Trick.Led][bit];
        if (strength > Trick.WinStrength) {
            Trick.WinStrength = strength;
            Trick.WinSeat = seat;
        }
    }
    std::memset(History, 0, sizeof History);
}

// Plays the card of the seat to move; true when it completes the trick, with
// credit 1 when the trick counts for side 0's goal.
bool TSOLVER::Search::Play(int32_t bit, int32_t& credit)
{
    const int32_t seat = Trick.ToMove;
    Hands[seat] &= ~Bit(bit);
    Trick.Cards[seat] = int8_t(bit);
    if (Trick.Played == 0)
        Trick.Led = Cards.SuitOf[bit];
    const int32_t strength = Cards.Strength[Trick.Led][bit];
    if (Trick.Played == 0 || strength > Trick.WinStrength) {
        Trick.WinStrength = strength;
        Trick.WinSeat = seat;
    }
    if (++Trick.Played < Cards.Players) {
        Trick.ToMove = Cards.Next[seat];
        return false;
    }
    for (int32_t s = 0; s < 4; ++s)
        if (Trick.Cards[s] >= 0) {
            Trick.InPlay &= ~Bit(Trick.Cards[s]);
            Trick.Cards[s] = -1;
        }
    credit = SideOf(Trick.WinSeat) == Cards.CountedSide;
    Trick.Leader = Trick.ToMove = Trick.WinSeat;
    Trick.Played = 0;
    Trick.Led = NoSuit;
    Trick.WinStrength = -2;
    --Trick.Left;
    return true;
}

// With one card in every hand the last trick plays itself.
int32_t TSOLVER::Search::LastTrick() const
{
    int32_t seat = Trick.Leader;
    const int32_t lead = std::countr_zero(Hands[seat]);
    const int32_t led = Cards.SuitOf[lead];
    int32_t winner = seat;
    int32_t best = Cards.Strength[led][lead];
    for (int32_t k = 1; k < Cards.Players; ++k) {
        seat = Cards.Next[seat];
        const int32_t strength = Cards.Strength[led][std::countr_zero(Hands[seat])];
        if (strength > best) {
            best = strength;
            winner = seat;
        }
    }
    return SideOf(winner) == Cards.CountedSide;
}

// Side 0's count cannot leave these bounds, whoever plays what: every trump
// in the run that the holder of the highest trump holds wins its own trick
// when played, whatever the goal; and in a contract the leader takes its top
// cards of each plain suit while both opponents follow it or hold no trump.
void TSOLVER::Search::Bounds(int32_t& lower, int32_t& upper) const
{
    int32_t run = 0;
    int32_t holder = -1;
    // The top trumps held by one side, counted by hand: each hand's share
    // wins in tricks of its own (a hand plays one card a trick), and a trick
    // where both partners' top trumps fall is still the side's.
    int32_t shares[4] = {};
    bool single = true;
    for (uint64_t trumps = Trick.InPlay & Cards.TrumpMask; trumps;) {
        const int32_t bit = TopBit(trumps);
        const int32_t owner = Owner[bit];
        if (holder >= 0 && owner != holder) {
            if (SideOf(owner) != SideOf(holder))
                break;
            single = false;
        }
        if (holder < 0)
            holder = owner;
        if (single)
            ++run;
        ++shares[owner];
        trumps &= ~Bit(bit);
    }
    const int32_t sideRun = holder >= 0 ? std::max(shares[holder], shares[Partner(holder)]) : 0;
    // The side on lead cashes its top cards, the leader's own or, through an
    // entry, the partner's; a trump run in the hand that cashes comes on top,
    // since those trumps are never spent on the cashed tricks.
    const int32_t leader = Trick.Leader;
    const int32_t partner = Partner(leader);
    int32_t quick = 0;
    if (!Cards.Misere) {
        quick = QuickTricks(leader) + (holder == leader ? run : 0);
        if (PartnerEntry(leader))
            quick = std::max(quick, QuickTricks(partner) + (holder == partner ? run : 0));
    }
    if (holder >= 0 && SideOf(holder) == SideOf(leader))
        quick = std::max(quick, sideRun);
    // The other side's trump run never shares a trick with the leader's cashes.
    const int32_t theirs = holder >= 0 && SideOf(holder) != SideOf(leader) ? sideRun : 0;
    const bool leaderCounted = SideOf(leader) == Cards.CountedSide;
    const int32_t counted = leaderCounted ? quick : theirs;
    const int32_t against = leaderCounted ? theirs : quick;
    lower = counted;
    upper = Trick.Left - against;
}

// Whether the leader can put the partner on lead at once: a plain suit in
// which the leader has a card and the partner the highest, and neither
// opponent can ruff the first round.
bool TSOLVER::Search::PartnerEntry(int32_t leader) const
{
    const int32_t partner = Partner(leader);
    const int32_t left = (leader + 1) & 3;
    const int32_t right = (leader + 3) & 3;
    for (int32_t suit = 0; suit < 4; ++suit) {
        const uint64_t cards = Cards.SuitMask[suit];
        const uint64_t rest = Trick.InPlay & cards;
        if (suit == Cards.Trump || !(Hands[leader] & rest) || Owner[TopBit(rest)] != partner)
            continue;
        const bool leftRuffs = !(Hands[left] & cards) && (Hands[left] & Cards.TrumpMask);
        const bool rightRuffs = !(Hands[right] & cards) && (Hands[right] & Cards.TrumpMask);
        if (!leftRuffs && !rightRuffs)
            return true;
    }
    return false;
}

int32_t TSOLVER::Search::QuickTricks(int32_t leader) const
{
    const int32_t left = (leader + 1) & 3;
    const int32_t right = (leader + 3) & 3;
    const bool leftRuffs = (Hands[left] & Cards.TrumpMask) != 0;
    const bool rightRuffs = (Hands[right] & Cards.TrumpMask) != 0;
    // A partner holding nothing but trumps must ruff the leader's winners
    // and take the lead away; the count is sure only when no opponent has a
    // trump to win the lead back with.
    const uint64_t partner = Hands[Partner(leader)];
    if (partner && !(partner & ~Cards.TrumpMask) && (leftRuffs || rightRuffs))
        return 0;
    int32_t total = 0;
    for (int32_t suit = 0; suit < 4; ++suit) {
        if (suit == Cards.Trump)
            continue;
        uint64_t rest = Trick.InPlay & Cards.SuitMask[suit];
        if (!(Hands[leader] & rest))
            continue;
        int32_t run = 0;
        while (rest && Owner[TopBit(rest)] == leader) {
            ++run;
            rest &= ~Bit(TopBit(rest));
        }
        const int32_t leftLength = CountBits(Hands[left] & Cards.SuitMask[suit]);
        const int32_t rightLength = CountBits(Hands[right] & Cards.SuitMask[suit]);
        if (leftRuffs)
            run = std::min(run, leftLength);
        if (rightRuffs)
            run = std::min(run, rightLength);
        // Without a trump between them, once the top cards have drawn every
        // card the opponents hold in the suit, the leader's low cards of it
        // win too, as long as none of the partner's is higher and takes the lead.
        const uint64_t own = Hands[leader] & Cards.SuitMask[suit];
        const uint64_t partners = Hands[Partner(leader)] & Cards.SuitMask[suit];
        if (!leftRuffs && !rightRuffs && run >= std::max(leftLength, rightLength) &&
            (!partners || TopBit(partners) < std::countr_zero(own)))
            run = CountBits(own);
        total += run;
    }
    return total;
}

namespace {

// The cards in play by relative rank: for each effective suit how many are
// left and who holds each from the lowest up, as two bit strings (the low and
// the high bit of each owner's seat); then the leader and the contract. With
// the processor's bit extraction and bit count a suit's part is a few
// instructions; without them, a walk over the cards. The key is made at every
// boundary node, so the choice between the two ways is made once a key, not
// once a suit.
struct KeyCards {
    uint64_t InPlay;
    const uint64_t* Hands;
    const uint64_t* SuitMask;
    int32_t Leader;
    uint64_t Context;
};

using KeyMaker = Key (*)(const KeyCards& cards);

Key KeyByWalk(const KeyCards& cards)
{
    const uint64_t odd = cards.Hands[1] | cards.Hands[3];
    const uint64_t upper = cards.Hands[2] | cards.Hands[3];
    Key key;
    for (int32_t suit = 0; suit < SuitCount; ++suit) {
        const uint64_t rest = cards.InPlay & cards.SuitMask[suit];
        uint64_t low = 0, high = 0;
        int32_t place = 0;
        for (uint64_t bits = rest; bits; bits &= bits - 1, ++place) {
            const uint64_t card = bits & -bits;
            low |= uint64_t((odd & card) != 0) << place;
            high |= uint64_t((upper & card) != 0) << place;
        }
        key.Push(uint64_t(place), 4);
        if (place) {
            key.Push(low, place);
            key.Push(high, place);
        }
    }
    key.Push(uint64_t(cards.Leader), 2);
    key.Push(cards.Context, 8);
    return key;
}

#if defined(__x86_64__)
__attribute__((target("bmi2,popcnt"))) Key KeyByExtract(const KeyCards& cards)
{
    const uint64_t odd = cards.Hands[1] | cards.Hands[3];
    const uint64_t upper = cards.Hands[2] | cards.Hands[3];
    Key key;
    for (int32_t suit = 0; suit < SuitCount; ++suit) {
        const uint64_t rest = cards.InPlay & cards.SuitMask[suit];
        const int32_t count = __builtin_popcountll(rest);
        key.Push(uint64_t(count), 4);
        if (count) {
            key.Push(__builtin_ia32_pext_di(odd, rest), count);
            key.Push(__builtin_ia32_pext_di(upper, rest), count);
        }
    }
    key.Push(uint64_t(cards.Leader), 2);
    key.Push(cards.Context, 8);
    return key;
}
#endif

KeyMaker ChooseKeyMaker()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"))
        return KeyByExtract;
#endif
    return KeyByWalk;
}

// Both ways make the same bits, so a switch between them (the tests make
// one) never mixes two kinds of key in a table.
KeyMaker MakeKeyOf = ChooseKeyMaker();

} // namespace

namespace detail {

void SolverUsePlainBitWalk(bool plain)
{
    MakeKeyOf = plain ? KeyByWalk : ChooseKeyMaker();
}

} // namespace detail

Key TSOLVER::Search::MakeKey() const
{
    return MakeKeyOf(KeyCards{Trick.InPlay, Hands, Cards.SuitMask, Trick.Leader, Cards.Context});
}

namespace {

size_t KeyHash(const Key& key)
{
    uint64_t h = (key.Lo ^ (key.Hi * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    return size_t(h * 0x94D049BB133111EBull >> 20);
}

constexpr size_t Ways = 4;

} // namespace

Entry* TSOLVER::Search::Find(const Key& key)
{
    Entry* bucket = &Table[(KeyHash(key) & IndexMask) & ~(Ways - 1)];
    for (size_t i = 0; i < Ways; ++i)
        if (bucket[i].Generation == Generation && bucket[i].KeyLo == key.Lo && bucket[i].KeyHi == key.Hi)
            return &bucket[i];
    return nullptr;
}

void TSOLVER::Search::Store(const Key& key, int32_t lower, int32_t upper, int32_t best)
{
    Entry* slot = Find(key);
    if (slot) {
        lower = std::max<int32_t>(lower, slot->Lower);
        upper = std::min<int32_t>(upper, slot->Upper);
    } else {
        // An entry of an older generation goes first, then the one nearest
        // the end of the hand, which is the cheapest to find again.
        Entry* bucket = &Table[(KeyHash(key) & IndexMask) & ~(Ways - 1)];
        slot = bucket;
        for (size_t i = 0; i < Ways; ++i) {
            if (bucket[i].Generation != Generation) {
                slot = &bucket[i];
                break;
            }
            if (bucket[i].Left < slot->Left)
                slot = &bucket[i];
        }
    }
    *slot = Entry{key.Lo, key.Hi, int8_t(lower), int8_t(upper), int8_t(best), int8_t(Trick.Left), Generation};
}

int32_t TSOLVER::Search::Representative(int32_t bit) const
{
    const uint64_t suit = Cards.SuitMask[Cards.SuitOf[bit]];
    const uint64_t mine = Hands[Trick.ToMove];
    for (;;) {
        const uint64_t below = Trick.InPlay & suit & (Bit(bit) - 1);
        if (!below || !(mine & Bit(TopBit(below))))
            return bit;
        bit = TopBit(below);
    }
}

// How promising a card is, from what it does to the trick. Leading, a side
// that wants tricks cashes its top cards of suits nobody can ruff, leads to
// its partner's top card or for the partner to ruff, and avoids suits an
// opponent can ruff; a side that wants to lose leads low. Following, it wins
// cheaply, leaves the partner's winner alone and throws its lowest; wanting
// to lose, it ducks with the highest card it can. Ties go to the cards that
// have caused cut-offs.
int32_t TSOLVER::Search::Score(int32_t bit) const
{
    const int32_t seat = Trick.ToMove;
    const int32_t rank = Cards.RankOf[bit];
    const int32_t history = std::min(History[seat][bit], 4095);
    if (Trick.Played > 0) {
        const int32_t strength = Cards.Strength[Trick.Led][bit];
        const bool takes = strength > Trick.WinStrength;
        const bool partnerHolds = SideOf(Trick.WinSeat) == SideOf(seat);
        int32_t score = 0;
        if (Cards.Misere)
            score = takes || partnerHolds ? 1000 + rank : 3000 + rank;
        else
            score = takes && !partnerHolds ? 3000 - strength : partnerHolds ? 2800 - rank : 1000 - rank;
        return score * 4096 + history;
    }
    const int32_t suit = Cards.SuitOf[bit];
    const uint64_t cards = Cards.SuitMask[suit];
    if (Cards.Misere) {
        // The declarer leads a card that a defender can beat; a defender
        // leads under the declarer's lowest card of the suit, so that it must win.
        const uint64_t higher = Trick.InPlay & cards & ~(Bit(bit + 1) - 1);
        const uint64_t declarers = Hands[Cards.Declarer] & cards;
        const bool good = seat == Cards.Declarer ? (higher & ~declarers) != 0
                                                 : declarers && std::countr_zero(declarers) > bit;
        return (2000 + (good ? 500 : 0) - rank * 10) * 4096 + history;
    }
    const int32_t top = TopBit(Trick.InPlay & cards);
    const int32_t partner = Partner(seat);
    const bool plain = suit != Cards.Trump;
    const auto ruffs = [&](int32_t other) {
        return !(Hands[other] & cards) && (Hands[other] & Cards.TrumpMask) != 0;
    };
    const bool ruffable = plain && (ruffs((seat + 1) & 3) || ruffs((seat + 3) & 3));
    int32_t score = top == bit ? 3000 + rank : Owner[top] == partner ? 2500 - rank : 1000 - rank;
    // Of the other leads, those from the suit the side holds most cards of
    // come first: its long cards are the tricks it can still set up.
    if (top != bit && Owner[top] != partner)
        score += 16 * CountBits((Hands[seat] | Hands[partner]) & cards);
    if (top == bit && plain)
        score += ruffable ? -1000 : 500;
    if (ruffable)
        score -= 1500;
    else if (plain && Cards.Trump != NoSuit && ruffs(partner))
        score += 800;
    return score * 4096 + history;
}

// The cards worth trying, one of each run of equivalent cards, best first;
// the lead stored in the table (as a suit and a place from the bottom) leads.
int32_t TSOLVER::Search::Moves(int8_t* moves, int32_t bestLead) const
{
    const uint64_t hand = Hands[Trick.ToMove];
    uint64_t legal = hand;
    if (Trick.Played > 0 && (hand & Cards.SuitMask[Trick.Led]))
        legal = hand & Cards.SuitMask[Trick.Led];
    int32_t scores[MaxMoves];
    int32_t count = 0;
    int32_t first = -1;
    if (bestLead >= 0) {
        uint64_t rest = Trick.InPlay & Cards.SuitMask[bestLead / 16];
        for (int32_t k = bestLead % 16; k > 0 && rest; --k)
            rest &= rest - 1;
        if (rest && (legal & (rest & -rest)))
            first = Representative(std::countr_zero(rest));
    }
    for (uint64_t bits = legal; bits; bits &= bits - 1) {
        const int32_t bit = std::countr_zero(bits);
        const uint64_t below = Trick.InPlay & Cards.SuitMask[Cards.SuitOf[bit]] & (Bit(bit) - 1);
        if (below && (hand & Bit(TopBit(below))))
            continue;
        moves[count] = int8_t(bit);
        scores[count++] = bit == first ? 1 << 30 : Score(bit);
    }
    for (int32_t i = 1; i < count; ++i)
        for (int32_t j = i; j > 0 && scores[j] > scores[j - 1]; --j) {
            std::swap(scores[j], scores[j - 1]);
            std::swap(moves[j], moves[j - 1]);
        }
    return count;
}

int32_t TSOLVER::Search::Node(int32_t alpha, int32_t beta)
{
    ++Counters.Nodes;
    if (++Visited > Limit)
        Stopped = true;
    if (Stopped)
        return alpha;
    const bool boundary = Trick.Played == 0;
    Key key;
    int32_t bestLead = -1;
    int32_t lower = 0;
    int32_t upper = Trick.Left;
    if (boundary) {
        if (Trick.Left == 0)
            return 0;
        if (Trick.Left == 1)
            return LastTrick();
        // The table's bucket is fetched while the bounds are worked out.
        key = MakeKey();
        __builtin_prefetch(&Table[(KeyHash(key) & IndexMask) & ~(Ways - 1)]);
        // A stored entry already holds the quick bounds of its position, so
        // the table is asked first and the bounds are worked out only when
        // its answer does not settle the window.
        ++Counters.TableProbes;
        if (const Entry* entry = Find(key)) {
            ++Counters.TableHits;
            lower = entry->Lower;
            upper = entry->Upper;
            bestLead = entry->Best;
            if (lower >= beta || lower == upper)
                return lower;
            if (upper <= alpha)
                return upper;
        }
        int32_t quickLower = 0, quickUpper = 0;
        Bounds(quickLower, quickUpper);
        lower = std::max(lower, quickLower);
        upper = std::min(upper, quickUpper);
        if (lower >= beta || lower == upper)
            return lower;
        if (upper <= alpha)
            return upper;
    }
    int8_t moves[MaxMoves];
    const int32_t count = Moves(moves, bestLead);
    const int32_t seat = Trick.ToMove;
    const bool maximise = SideOf(seat) == SideUs;
    const int32_t windowLow = alpha;
    const int32_t windowHigh = beta;
    const TrickState saved = Trick;
    int32_t best = maximise ? -1 : Trick.Left + 1;
    int32_t bestMove = moves[0];
    bool cut = false;
    for (int32_t i = 0; i < count && !cut; ++i) {
        int32_t credit = 0;
        const int32_t value =
            Play(moves[i], credit) ? credit + Node(alpha - credit, beta - credit) : Node(alpha, beta);
        Trick = saved;
        Hands[seat] |= Bit(moves[i]);
        // A stopped search unwinds without storing what it never finished.
        if (Stopped)
            return value;
        if (maximise ? value > best : value < best) {
            best = value;
            bestMove = moves[i];
        }
        if (maximise) {
            cut = best >= beta;
            alpha = std::max(alpha, best);
        } else {
            cut = best <= alpha;
            beta = std::min(beta, best);
        }
    }
    if (cut)
        History[seat][bestMove] += Trick.Left;
    if (boundary) {
        if (best <= windowLow)
            upper = std::min(upper, best);
        else if (best >= windowHigh)
            lower = std::max(lower, best);
        else
            lower = upper = best;
        const int32_t suit = Cards.SuitOf[bestMove];
        const int32_t place = CountBits(Trick.InPlay & Cards.SuitMask[suit] & (Bit(bestMove) - 1));
        Store(key, lower, upper, suit * 16 + place);
    }
    return best;
}

// Null-window tests close in on the count from a guess: each one either
// proves a lower bound or an upper bound.
int32_t TSOLVER::Search::Mtd(int32_t guess, int32_t lower, int32_t upper)
{
    ++Counters.Searches;
    int32_t value = std::clamp(guess, lower, upper);
    while (lower < upper && !Stopped) {
        const int32_t beta = value == lower ? value + 1 : value;
        value = Node(beta - 1, beta);
        ++Counters.Searches;
        if (value < beta)
            upper = value;
        else
            lower = value;
    }
    return value;
}

int32_t TSOLVER::Search::Value(int32_t guess)
{
    return Mtd(guess, 0, Trick.Left);
}

namespace {

// The mover's own tricks from side 0's count, and the count from the mover's tricks.
int32_t MoverTricks(const PlayPosition& position, int32_t counted)
{
    const int32_t countedSide = position.Misere ? SideThem : SideUs;
    return SideOf(position.ToPlay) == countedSide ? counted : TricksLeft(position) - counted;
}

// Where the null-window tests start: the declarer's side taking what it
// still needs for its contract (none in misère), which is where most
// positions of a bid hand end.
int32_t FirstGuess(const PlayPosition& position)
{
    const int32_t left = TricksLeft(position);
    const int32_t side = SideOf(position.Declarer);
    const int32_t wanted =
        position.Misere ? 0 : std::clamp(position.ContractTricks - position.TricksWon[side], 0, left);
    const int32_t countedSide = position.Misere ? SideThem : SideUs;
    return side == countedSide ? wanted : left - wanted;
}

} // namespace

TSOLVER::TSOLVER(size_t tableBytes) : Engine(std::make_unique<Search>(tableBytes, Counters)) {}

TSOLVER::~TSOLVER() = default;

int32_t TSOLVER::Solve(const PlayPosition& position)
{
    Engine->Setup(position);
    return MoverTricks(position, Engine->Value(FirstGuess(position)));
}

bool TSOLVER::CanTake(const PlayPosition& position, int32_t target)
{
    const int32_t left = TricksLeft(position);
    if (target <= 0)
        return true;
    if (target > left)
        return false;
    Engine->Setup(position);
    ++Counters.Searches;
    // The mover's tricks and side 0's count rise together or one falls as
    // the other rises; the test is on side 0's count either way.
    if (MoverTricks(position, 0) == 0)
        return Engine->Node(target - 1, target) >= target;
    const int32_t counted = left - target;
    return Engine->Node(counted, counted + 1) <= counted;
}

int32_t TSOLVER::SolveWithin(const PlayPosition& position, int32_t low, int32_t high)
{
    const int32_t left = TricksLeft(position);
    low = std::clamp(low, 0, left);
    high = std::clamp(high, low, left);
    Engine->Setup(position);
    const bool rising = MoverTricks(position, 0) == 0;
    const int32_t countedLow = rising ? low : left - high;
    const int32_t countedHigh = rising ? high : left - low;
    const int32_t counted = Engine->Mtd((countedLow + countedHigh) / 2, countedLow, countedHigh);
    return std::clamp(MoverTricks(position, std::clamp(counted, countedLow, countedHigh)), low, high);
}

std::vector<CardValue> TSOLVER::CardValues(const PlayPosition& position, const DisplayOrder& display)
{
    const Hand legal = LegalCards(position, display);
    const int32_t countedSide = position.Misere ? SideThem : SideUs;
    Engine->Setup(position);
    const int32_t rootValue = Engine->Value(TricksLeft(position) / 2);
    // Cards of one run of equivalents are worth the same: one search each run.
    int32_t known[64];
    std::fill(known, known + 64, -1);
    std::vector<CardValue> values;
    for (int32_t i = 0; i < legal.Count && !Engine->Stopped; ++i) {
        const int32_t card = legal.Cards[i];
        Engine->Setup(position);
        const int32_t run = Engine->Representative(Engine->Cards.BitOf[card]);
        if (known[run] < 0) {
            const PlayPosition next = AfterPlay(position, card);
            const int32_t credit = next.TricksWon[countedSide] - position.TricksWon[countedSide];
            Engine->Setup(next);
            known[run] = credit + Engine->Value(rootValue - credit);
        }
        values.push_back(CardValue{card, MoverTricks(position, known[run])});
    }
    return values;
}

void TSOLVER::SetNodeBudget(int64_t nodes)
{
    Engine->Limit = Engine->Visited + nodes;
    Engine->Stopped = false;
}

void TSOLVER::LiftNodeBudget()
{
    Engine->Limit = INT64_MAX;
    Engine->Stopped = false;
}

bool TSOLVER::Stopped() const
{
    return Engine->Stopped;
}

void TSOLVER::ClearTable()
{
    if (++Engine->Generation == 0) {
        std::memset(static_cast<void*>(Engine->Table.get()), 0, Engine->Entries * sizeof(Entry));
        Engine->Generation = 1;
    }
}

size_t TSOLVER::TableBytes() const
{
    return Engine->Entries * sizeof(Entry);
}

bool WantsTricks(const PlayPosition& position)
{
    return !position.Misere;
}

int32_t Solve(const PlayPosition& position)
{
    TSOLVER solver(size_t(1) << 20);
    return solver.Solve(position);
}

} // namespace carrowby
