#pragma once
// How a seat decides during a hand. The player's seat asks the table's panels
// and prompts; a computer seat asks the computer rules. Each question returns
// a decision (game/rules/Decisions.h) and changes nothing: the game checks it
// against the rules, refuses one the rules do not allow with an
// EREFUSEDDECISION that names the seat and the decision, and applies it. The
// game and the simulator play the same sequence with different seats.

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Decisions.h"
#include "game/rules/Random.h"

namespace carrowby {

struct GAMESTATE;

// A decision that the rules do not allow: a program error in the seat that
// made it, never something the game quietly corrects.
class EREFUSEDDECISION : public std::logic_error {
public:
    EREFUSEDDECISION(int32_t seat, const std::string& decision, const std::string& why);
    int32_t Seat;
};

class TSEAT {
public:
    virtual ~TSEAT() = default;
    // The seat's turn in the bidding (only seats that have not passed are asked).
    virtual BidDecision DecideBid(const GAMESTATE& game, int32_t seat) = 0;
    // The declarer, holding 11 to 13 cards, names the cards it drops to keep ten.
    virtual DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) = 0;
    // The card to play; playable holds the cards the rules allow now, in
    // display order. A seat that chooses at random draws from random, the
    // game's own generator, so that a saved game plays on alike.
    virtual CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                                    TRANDOM& random) = 0;
    // Whether the seat bids by the player's rules (in seat 0 only: no trumps,
    // misère, the mulligan, and a change of suit that reopens the bidding) or
    // by the computers' (suit contracts and passes).
    virtual bool PlayerBidRules() const { return false; }
    // What the seat carries from one decision to the next besides the game's
    // state (an Expert's own generator): an undo puts it back with the state,
    // so that the seat answers again as it answered before. Empty for a seat
    // that carries nothing; Recall ignores what another kind of seat kept.
    virtual std::any Remember() const { return {}; }
    virtual void Recall(const std::any& /*memory*/) {}
};

// The computer rules in a seat.
class TCOMPUTERSEAT : public TSEAT {
public:
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
};

} // namespace carrowby
