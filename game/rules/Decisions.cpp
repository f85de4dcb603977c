/*
 * Puts a bid decision into words, with the contract's suit name taken from ContractName.
 */
#include "game/rules/Decisions.h"

namespace carrowby {

std::string DescribeBid(const BidDecision& bid)
{
    switch (bid.Kind) {
    case BidKind::Contract:
        return std::to_string(bid.Tricks) + " " + ContractName(bid.Suit);
    case BidKind::Misere:
        return "misère";
    case BidKind::Pass:
        return "a pass";
    case BidKind::Mulligan:
        return "a mulligan";
    case BidKind::Undo:
        return "taking back the last choice";
    // Breaks to the final return, which also answers for a value outside the enumeration.
    case BidKind::LeftForMenu:
        break;
    }
    return "leaving for the menu";
}

} // namespace carrowby
