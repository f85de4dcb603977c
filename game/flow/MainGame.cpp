#include "game/flow/MainGame.h"

#include "game/settings/Settings.h"

namespace carrowby {

TMAINGAME::TMAINGAME()
{
    LoadSettings();
    Phase = PhaseIdle;
}

TMAINGAME::~TMAINGAME() = default;

void TMAINGAME::ShuffleAndDeal()
{
    DealCards(Table);
}

void StartGameUnit()
{
    TheGame = nullptr;
}

void StopGameUnit()
{
    TheGame = nullptr;
}

} // namespace carrowby
