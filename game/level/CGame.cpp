/*
 * Runs one level through three phases: the opening, play, and the end animation of a lost level.
 * The derived constructor calls BuildLevel, which makes the grid, the controls and the field and
 * links them; after that, Update steps whichever phase is current. CNewGame and CEndGame each
 * exist just for their own phase, so their pointers double as the phase state. In play, Update
 * first judges whether the level is won or lost, then steps the objects in a fixed order. Save and
 * Load pass one configuration through the same objects.
 */
#include "game/level/CGame.h"

#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/field/CTimeGameField.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/level/CEndGame.h"
#include "game/level/CNewGame.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "game/store/CSrcStorage.h"
#include "game/store/SavedLevelCheck.h"

#include <chrono>

namespace {

// Microseconds rather than seconds: two levels started within one second must not repeat.
unsigned int ClockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<unsigned int>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace

// May be set to null: the constructor then leaves the generator as it stands, even when the
// parameters ask for a new seed.
unsigned int (*g_level_seed)() = ClockSeed;

CGame::CGame(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress)
    : m_engine(engine), m_params(params)
{
    // Seeding happens before the derived constructor reaches BuildLevel, so what the level draws
    // follows from this seed.
    if (m_params->ReadParameters(difficulty, engine) != 0 && g_level_seed)
        SeedRand(g_level_seed());
    if (!keep_progress) {
        m_params->m_level = 1;
        m_params->m_score = 0;
    }
    for (unsigned char& present : m_params->m_colors)
        present = 1;
    // A colour lost in an earlier level (or a demo) owes this level no rows.
    g_colour_lost = false;
}

// The parameter lists are freed last, after the objects that hold m_params.
CGame::~CGame()
{
    delete m_add_row;
    delete m_fall_control;
    delete m_explode_control;
    delete m_fly_control;
    delete m_field;
    delete m_net;
    delete m_new_game;
    delete m_end_game;
    m_params->FreeParameterLists();
}

// Must run once, after the base constructor, since the other methods use these pointers without a
// test. The controls are created before the field because its constructor takes them; their own
// m_field links can therefore be set only afterwards.
void CGame::BuildLevel(bool arcade)
{
    m_net = new CGameNet(m_params);
    m_fall_control = new FallControl(m_params, m_net);
    m_explode_control = new ExplodeControl(m_params, m_net, m_fall_control);
    m_fall_control->m_explode_control = m_explode_control;
    m_fly_control = new FlyControl(m_params, m_net, m_explode_control);
    m_add_row = new AddRow(m_params, m_net, m_fall_control, m_fly_control);
    if (arcade)
        m_field = new CTimeGameField(m_params, m_fly_control, m_net, m_add_row);
    else
        m_field = new CGameField(m_params, m_fly_control, m_net, m_add_row);
    m_explode_control->m_field = m_field;
    m_fly_control->m_field = m_field;
    m_new_game = new CNewGame(m_net, m_field, m_params, m_engine);
    // Even with 0 ms this uses up one tick of the label, because the label's time is counted in
    // fixed ticks.
    m_new_game->Update(0);
    m_is_over = 0;
    m_is_level_complete = 0;
}

bool CGame::IsQuiet() const
{
    const bool flying = m_fly_control->m_status != FlyControl::kIdle;
    // An armed bomb whose fuse is still burning does not count as bursting, so the level can be
    // quiet while one waits in the grid.
    const bool bursting = m_explode_control->m_status == ExplodeControl::kBursting ||
                          m_explode_control->m_status == ExplodeControl::kOneByOne;
    // Balls still falling land and score before the level ends.
    const bool falling = m_fall_control->m_status != FallControl::kIdle;
    return !flying && !bursting && !falling;
}

bool CGame::GridHoldsColour() const
{
    for (int i = 0; i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j) {
            const CBall* b = m_net->GetBall(i, j);
            // With m_colour_count 5, colours 0 to 4 count and 5 does not. A joker is ruled out by
            // its kind, whatever its colour number.
            if (b && b->Colour() < m_params->m_colour_count && b->Kind() != kKindJoker)
                return true;
        }
    return false;
}

// m_level already holds the next level's number when m_is_over is seen, so a new game built with
// keep_progress continues from it.
void CGame::CompleteLevel()
{
    m_is_over = 1;
    m_is_level_complete = 1;
    ++m_params->m_level;
}

// A bottom row reached in this tick rules out the second way to win, with only jokers and stones
// left, but not the first, an empty grid.
void CGame::Update(int elapsed_ms)
{
    if (m_new_game) {
        m_new_game->Update(elapsed_ms);
        if (m_new_game->m_is_finished) {
            delete m_new_game;
            m_new_game = nullptr;
        }
        // Returns even on the tick that ends the opening: a half-filled grid is never judged, and
        // play starts with the next tick.
        return;
    }
    if (m_end_game) {
        m_end_game->Tick(elapsed_ms);
        // StartEndAnimation leaves the fall control as it is, so it is still stepped here, while
        // the field and the other controls stand still.
        m_fall_control->Update(elapsed_ms);
        if (m_end_game->m_is_finished) {
            delete m_end_game;
            m_end_game = nullptr;
            m_is_over = 1;
        }
        return;
    }
    // While rows are being pushed in, an occupied bottom row is not yet a loss; it is judged once
    // the insertion is idle.
    const bool adding = m_add_row->m_status != AddRow::kIdle;
    if (m_net->BottomRowOccupied() && !adding)
        m_is_over = 1;
    // Cleared wins over lost in the same tick.
    if (m_net->CountBalls() == 0 && IsQuiet()) {
        CompleteLevel();
    } else if (!m_is_over && IsQuiet() && !adding && !GridHoldsColour()) {
        // Only jokers and stones left: no new ball can be made, so the level is won rather
        // than left waiting for ever.
        CompleteLevel();
    }
    if (!m_is_over)
        m_field->Update(elapsed_ms);
    // Order matters: a burst that ends in the explode step calls StartFall, and the fall control
    // then steps in the same tick.
    m_fly_control->Update(elapsed_ms);
    m_explode_control->Update(elapsed_ms);
    m_fall_control->Update(elapsed_ms);
    m_add_row->Update();
    if (m_is_over && !m_is_level_complete)
        StartEndAnimation();
}

void CGame::StartEndAnimation()
{
    // The screen learns of the loss when the animation ends.
    m_field->RemoveBalls();
    // Save and Show still reach the fly control during the animation, so it must not keep a
    // pointer to the deleted ball.
    if (m_fly_control->m_master_ball) {
        CBall::DeleteWithClip(m_fly_control->m_master_ball);
        m_fly_control->m_master_ball = nullptr;
        m_fly_control->m_status = FlyControl::kIdle;
    }
    // Forgets the armed bombs without deleting them; they stay in the grid as balls for the end
    // animation to burst.
    m_explode_control->Clear();
    m_end_game = new CEndGame(m_net, m_params, m_engine);
    m_is_over = 0;
}

void CGame::OnClick(int x, int y)
{
    if (m_add_row->m_status == AddRow::kIdle)
        m_field->Shoot(x, y);
    if (m_end_game)
        m_end_game->OnClick(x, y);
}

void CGame::OnMouseMove(int x, int y)
{
    m_field->Aim(x, y);
}

void CGame::Show(bool visible)
{
    m_field->Show(visible);
    m_net->SetVisible(visible);
    m_fly_control->Show(visible);
    m_explode_control->Show(visible);
    m_fall_control->Show(visible);
}

// The opening and the end animation write their keys only while they exist; Load tells from the
// absent keys that a phase was not running.
void CGame::Save(OConfig* config)
{
    if (m_new_game)
        m_new_game->Save(config);
    if (m_end_game)
        m_end_game->Save(config);
    m_fly_control->Save(config);
    // Saving must not change the game: armed bombs are written as they lie (their fuses are not
    // part of the format, so they come back unarmed) instead of going off now.
    m_explode_control->Save(config, false);
    m_field->Save(config);
    m_add_row->Save(config);
    config->SetInt("m_score", m_params->m_score);
    config->SetInt("m_level", m_params->m_level);
    config->SetInt("m_bonus7_steps_left", m_params->m_bonus7_steps_left);
    config->SetInt("m_bonus8_steps_left", m_params->m_bonus8_steps_left);
    config->SetInt("m_bonus1_steps_left", m_params->m_bonus1_steps_left);
    config->SetInt("All_Saved", 1);
}

bool CGame::Load(OConfig* config, std::string* reason)
{
    SavedLevelShape shape;
    shape.width = m_params->width;
    shape.height = m_params->height;
    shape.colour_count = m_params->m_colour_count;
    shape.x = m_params->x;
    shape.y = m_params->y;
    shape.cell_size = m_params->cell_size;
    // Runs before anything is changed, which is what lets a refused text leave the level as it
    // was.
    if (!CheckSavedLevel(*config, shape, reason))
        return false;

    delete m_new_game;
    // Needed even when the text holds no opening: the CNewGame constructor empties the grid, sets
    // the score multiplier to 1 and zeroes the bonus steps. It must therefore come before the
    // field is loaded and before the saved bonus steps are read, or it would wipe them.
    m_new_game = new CNewGame(m_net, m_field, m_params, m_engine);
    if (!m_new_game->Load(config)) {
        delete m_new_game;
        m_new_game = nullptr;
    }
    m_field->Load(config);
    m_fly_control->Load(config);
    m_explode_control->Load(config);
    m_add_row->Load(config);
    m_params->m_score = config->GetInt("m_score", 0);
    m_params->m_level = config->GetInt("m_level", 0);
    m_params->m_bonus7_steps_left = config->GetInt("m_bonus7_steps_left", 0);
    m_params->m_bonus8_steps_left = config->GetInt("m_bonus8_steps_left", 0);
    m_params->m_bonus1_steps_left = config->GetInt("m_bonus1_steps_left", 0);
    delete m_end_game;
    m_end_game = new CEndGame(m_net, m_params, m_engine);
    if (!m_end_game->Load(config)) {
        delete m_end_game;
        m_end_game = nullptr;
    }
    m_is_over = 0;
    m_is_level_complete = 0;
    return true;
}
