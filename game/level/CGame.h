#pragma once
// game/level: the life of a level. CGame is the level controller, CStepGame and CTimeGame the
// strategy and arcade games, CNewGame the level start, CEndGame the end of a lost level.
// Includes field and the rooms below it.
//
// One level in play. The level controller reads the game parameters when it is built, owns every
// object of the level, steps them once a tick in a fixed order, decides each tick whether the
// level is lost or complete, passes the mouse on, shows or hides the level, and saves and
// restores it. CStepGame is the strategy game, CTimeGame the arcade game, CStepGameDemo the
// demo that plays itself.

#include <string>

class AddRow;
class CEndGame;
class CGameField;
class CGameNet;
class CNewGame;
class CSrcStorage;
class ExplodeControl;
class FallControl;
class FlyControl;
class OConfig;
class OEngine;

// Seeds the generator of a new level when the parameter "rand" asks for it. Replaceable so that
// tests and the level harness can pin the sequence.
extern unsigned int (*g_level_seed)();

class CGame {
public:
    // difficulty: "easy", "medium" or "hard". Without keep_progress the level and score start
    // afresh (level 1, score 0); with it both carry over from the previous level.
    CGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress);
    virtual ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    virtual void Update(int elapsed_ms);
    virtual void OnClick(int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void Show(bool visible);

    // Writes the whole level into the configuration; the game goes on unchanged.
    void Save(OConfig* config);
    // Rebuilds the level from a saved configuration. A text that is not a complete, sound saved
    // level is refused whole: false, the level stays as constructed, and *reason (when given)
    // names the first key at fault.
    bool Load(OConfig* config, std::string* reason = nullptr);

    // Nothing flies, bursts or falls.
    bool IsQuiet() const;
    // Some grid ball has a colour that can be in play (jokers and stones have none).
    bool GridHoldsColour() const;

    unsigned char m_is_over = 0;
    unsigned char m_is_level_complete = 0;
    OEngine* m_engine = nullptr;
    CGameNet* m_net = nullptr;
    CGameField* m_field = nullptr;
    CSrcStorage* m_params = nullptr;
    CNewGame* m_new_game = nullptr;
    CEndGame* m_end_game = nullptr;
    FlyControl* m_fly_control = nullptr;
    ExplodeControl* m_explode_control = nullptr;
    FallControl* m_fall_control = nullptr;
    AddRow* m_add_row = nullptr;

protected:
    // Builds the level's objects and starts the level-start sequence; the derived constructors
    // call it with their kind of field.
    void BuildLevel(bool arcade);
    void CompleteLevel();
    // A lost level: the launcher, the shot and the splinters go and the end animation starts.
    void StartEndAnimation();
};
