/*
 * Builds its level on a CTimeGameField, once CGame has read the parameters.
 */
#include "game/level/CTimeGame.h"

CTimeGame::CTimeGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress)
    : CGame(engine, params, difficulty, keep_progress)
{
    BuildLevel(true);
}

CTimeGame::~CTimeGame() = default;
