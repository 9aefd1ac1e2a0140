#pragma once
// The strategy game: rows come in after missed shots.

#include "game/level/CGame.h"

class CStepGame : public CGame {
public:
    CStepGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress);
    ~CStepGame() override;
};
