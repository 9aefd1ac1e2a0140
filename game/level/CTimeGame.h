#pragma once
// The arcade game: rows come in as time passes.

#include "game/level/CGame.h"

class CTimeGame : public CGame {
public:
    CTimeGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress);
    ~CTimeGame() override;
};
