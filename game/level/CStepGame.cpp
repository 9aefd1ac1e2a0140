/*
 * Builds its level on a CGameField, once CGame has read the parameters.
 */
#include "game/level/CStepGame.h"

CStepGame::CStepGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress)
    : CGame(engine, params, difficulty, keep_progress)
{
    BuildLevel(false);
}

CStepGame::~CStepGame() = default;
