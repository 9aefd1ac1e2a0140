/*
 * Runs the launcher side of a level: it makes the balls, holds the one ready to shoot and the one
 * after it, and decides when new rows are due. Once no ball is ready, none flies and no rows are
 * being added, Update recounts the colours, charges a miss if the last shot left more balls than
 * before, and prepares the next shot. Shoot hands the ready ball to the fly control, which opens
 * that path again. Colour flags and bonus counters live in the shared parameters, and Save and
 * Load carry them along with the balls and the grid.
 */
#include "game/field/CGameField.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/OWindow.h"
#include "engine/Random.h"
#include "game/bonus/CBonus1.h"
#include "game/bonus/CBonus10.h"
#include "game/bonus/CBonus13.h"
#include "game/bonus/CBonus2.h"
#include "game/bonus/CBonus3.h"
#include "game/bonus/CBonus4.h"
#include "game/bonus/CBonus5.h"
#include "game/bonus/CBonus6.h"
#include "game/bonus/CBonus7.h"
#include "game/bonus/CBonus8.h"
#include "game/field/AddRow.h"
#include "game/field/CSight.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSimpleBall.h"
#include "game/grid/CSoundStorage.h"
#include "game/grid/ShotFlight.h"
#include "game/shot/FlyControl.h"
#include "game/store/CSrcStorage.h"
#include "game/store/SavedLevelCheck.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

// Set when the number of colours in play drops, and kept until the rows owed for it can be
// started. Being global it outlives a field, so Load clears it, as does a count of all six
// colours.
bool g_colour_lost = false;

CGameField::CGameField(CSrcStorage* params, FlyControl* fly_control, CGameNet* net, AddRow* add_row)
    : m_add_row(add_row), m_engine(params->m_engine), m_params(params), m_fly_control(fly_control), m_net(net),
      m_grid_x(params->x), m_cell_size(params->cell_size), m_next_control(params), m_mover(params),
      m_water(params)
{
    // From here on the row adder can ask this field for its colour count and for new balls; fields
    // without a row adder pass null.
    if (m_add_row)
        m_add_row->SetField(this);
    Reset();
}

CGameField::~CGameField()
{
    // A ball that was shot is no longer held here, because LaunchMasterBall clears the pointer, so
    // it is not deleted twice.
    DeleteSight();
    CBall::DeleteWithClip(m_master_ball);
    CBall::DeleteWithClip(m_next_ball);
}

void CGameField::Reset()
{
    // With the step at 0, the very first miss already brings rows; see AdvanceWave for how the
    // count goes on from there.
    m_current_wave = CSrcStorage::ByColours(m_params->waves, 6);
    m_current_step = 0;
    m_balls_before_shoot = kNoMiss;
    for (int k = 0; k < 4; ++k)
        m_faces[k] = k + 1;
    m_smile_count = 1;
    m_ncurrent_step = 0;
    m_face_curr = 0;
    m_water.SetLevel(0);
    m_anim_timer = m_params->m_timer_before_animation;
}

double CGameField::LauncherX() const
{
    return m_grid_x + m_params->width * m_cell_size / 2;
}

bool CGameField::IsAddingRows() const
{
    return m_add_row && m_add_row->m_status != AddRow::kIdle;
}

void CGameField::DeleteSight()
{
    delete m_sight;
    m_sight = nullptr;
}

void CGameField::IdleAnimation(bool with_sound)
{
    // The timer restarts before the chance is drawn, so a failed draw also waits a full period.
    // With a probability of 30, draws 0 to 29 animate a ball and 30 to 99 do not.
    m_anim_timer = m_params->m_timer_before_animation;
    if (Rand() % 100 >= m_params->m_probability_animation)
        return;
    std::vector<CBall*> candidates;
    for (int i = 0; i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j)
            if (CBall* b = m_net->GetBall(i, j); b && (b->IsBonus() || b->m_character != 0))
                candidates.push_back(b);
    if (candidates.empty())
        return;
    CBall* ball = candidates[static_cast<size_t>(Rand()) % candidates.size()];
    AnimateInPlace(ball);
    // The order of the tests matters: without sound the turn is not taken, so the cooldown stays
    // free for the next caller.
    if (with_sound && TakeSoundTurn() && m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction8(ball);
}

void CGameField::FloatNextBall()
{
    if (m_next_ball)
        m_water.FloatOnSurface(m_next_ball->m_clp);
    m_water.SetSightIndicator(m_params->m_bonus1_steps_left);
    m_water.SetDoubleScoreIndicator(m_params->m_bonus7_steps_left);
    m_water.SetQuadScoreIndicator(m_params->m_bonus8_steps_left);
}

void CGameField::UpdateLauncher(int elapsed_ms, bool idle_sound)
{
    m_anim_timer -= elapsed_ms;
    m_next_control.Update();
    m_mover.Update(m_master_ball);
    if (m_anim_timer < 0)
        IdleAnimation(idle_sound);
    if (m_net->BottomRowOccupied())
        DeleteSight();
    if (m_master_ball && m_master_ball->IsBonus())
        AnimateInPlace(m_master_ball);
}

void CGameField::AnimateInPlace(CBall* ball)
{
    ball->Animate(true);
    if (m_engine)
        m_engine->SortByDepth();
}

bool CGameField::TakeSoundTurn()
{
    // The turn is free only below 0; a cooldown of exactly 0 still blocks. Idle and hover sounds
    // share this one cooldown, so they do not pile up.
    if (m_params->m_sound_cooldown >= 0)
        return false;
    m_params->m_sound_cooldown = m_params->m_sound_cooldown_period;
    return true;
}

void CGameField::Update(int elapsed_ms)
{
    UpdateLauncher(elapsed_ms, true);
    FloatNextBall();
    if (!m_master_ball && m_fly_control->m_status == FlyControl::kIdle && !IsAddingRows()) {
        // The colours must be recounted first, since AdvanceWave and the ball draw read the flags.
        // This may itself start rows for a lost colour, and PrepareNextShot then makes no ball
        // until they are in.
        const bool present = UpdateColours();
        // The stored count was taken at launch, without the flying ball. From 40 balls, a shot
        // that only sticks leaves 41 and is a miss; one that removes three in all leaves 38.
        if (m_net->CountBalls() > m_balls_before_shoot)
            AdvanceWave();
        if (!PrepareNextShot(!m_ignore_mouse, present))
            return;
    }
    m_water.UpdateBubbleClips();
    RefreshSight();
}

void CGameField::AdvanceWave()
{
    // With no colour in play there is no entry to read: the level is over, not owed rows.
    const int colours = CountColours();
    if (colours == 0)
        return;
    // Each round allows one miss fewer than the last. With a wave of 2 and a step of 2, the third
    // miss brings rows and sets both to 1, then the second miss does, then the first. The wave is
    // then below 0 and both are read afresh for the colours now in play.
    --m_current_step;
    if (m_current_step < 0) {
        --m_current_wave;
        m_current_step = m_current_wave;
        if (m_add_row)
            m_add_row->Start(CSrcStorage::ByColours(m_params->AddRows, colours));
        // The rows change the number of balls, so the count from before the shot must not be
        // compared with the grid again.
        m_balls_before_shoot = kNoMiss;
    }
    if (m_current_wave < 0)
        m_current_wave = m_current_step = CSrcStorage::ByColours(m_params->waves, colours);
    m_water.SetLevel(m_current_step);
}

bool CGameField::PrepareNextShot(bool use_mouse, bool present)
{
    // True here means that the update goes on as usual, though no ball was made; the call is
    // repeated once the rows are in.
    if (IsAddingRows())
        return true;
    if (m_params->m_bonus1_steps_left != 0 && !m_sight)
        m_sight = new CSight(m_params->m_sight_dot_clip, m_params, m_net);
    if (use_mouse && m_engine && m_engine->m_window) {
        int x, y;
        m_engine->m_window->GetCursorPos(&x, &y);
        Aim(x, y);
    }
    // The grid holds no colour to play for, so no ball is made and Update stops early. The balls
    // at the launcher do not count for this.
    if (!present)
        return false;
    MakeNewBall();
    return true;
}

void CGameField::MakeNewBall()
{
    if (CountColours() == 0 || m_params->m_colour_count <= 0)
        return;
    // The colour is drawn before MakeDrawnBall draws the bonus chance. Swapping the two would
    // change the sequence of random numbers and with it the later draws.
    AdvanceBalls(MakeDrawnBall(BonusDrawVariant::kField, m_params->RandomColourInPlay()));
}

CBall* CGameField::MakeDrawnBall(BonusDrawVariant variant, int colour)
{
    const bool field = variant == BonusDrawVariant::kField;
    // The level start always reads the six-colour entries.
    const int colours = variant == BonusDrawVariant::kLevelStart ? 6 : CountColours();
    const int chance = CSrcStorage::ByColours(field ? m_params->bonus : m_params->field_bonus, colours);
    CBall* ball = nullptr;
    if (Rand() % 100 < chance) {
        // The real colour count is tested apart from the entry to read, because at the level start
        // that entry is fixed at six whatever is in play.
        const int kind = DrawBonusKind(variant,
                                       field ? m_params->m_bonus_weights : m_params->m_field_bonus_weights,
                                       colours, CountColours() == 6, m_params->m_level);
        if (kind == kKindJoker)
            ball = MakeJoker(colour, variant != BonusDrawVariant::kLevelStart);
        else if (kind != kKindPlain)
            ball = MakeBonusBall(kind, colour);
    }
    // One fallback serves several cases: the chance failed, the plain kind was drawn, no colour is
    // absent for a joker, or the kind has no class.
    if (!ball)
        ball = MakePlainBall(colour, ChooseFace());
    Present(ball);
    return ball;
}

CBall* CGameField::MakePlainBall(int colour, int face)
{
    // The clip is not known to the engine yet; Present adds it. The colour is used as an index
    // into the ball clips and must be one of them.
    OClip* clip = new OClip(m_params->m_ball_clips ? m_params->m_ball_clips[colour] : nullptr, 0);
    return new CSimpleBall(colour, face, clip, m_params, m_net);
}

CBall* CGameField::MakeJoker(int colour, bool check_grid)
{
    // A joker brings back a colour that is out of play -- unless the grid still holds that
    // colour, where a plain ball of the drawn colour is made instead.
    const int absent = RandomAbsentColour();
    // Either no colour is in play or none is missing. The caller then makes a plain ball.
    if (absent < 0)
        return nullptr;
    for (int i = 0; check_grid && i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j)
            if (const CBall* b = m_net->GetBall(i, j); b && b->Colour() == absent)
                return MakePlainBall(colour, ChooseFace());
    return MakeBonusBall(kKindJoker, absent);
}

CBall* CGameField::MakeBonusBall(int kind, int colour)
{
    // Every bonus ball shows the bonus face whatever it is given; the draw stays all the same,
    // since every later random choice of the game depends on it.
    const int face = Rand() % 5;
    // Kinds count from 1 and the clip list from 0. The clip is made before the kind is checked, so
    // the default branch has to delete it again.
    OClip* clip = new OClip(m_params->m_bonus_clips[kind - 1], 0);
    switch (kind) {
    case kKindSight: return new CBonus1(colour, face, clip, m_params, m_net);
    case kKindJoker: return new CBonus2(colour, face, clip, m_params, m_net, this);
    case kKindFireball:
        // The fireball ignores the colour asked for and takes 1, which is why UpdateColours leaves
        // a waiting fireball out of the colours in play.
        return new CBonus3(1, face, clip, m_params, m_net,
                           m_fly_control ? m_fly_control->m_explode_control : nullptr);
    case kKindBomb: return new CBonus4(colour, face, clip, m_params, m_net);
    case kKindPainter: return new CBonus5(colour, face, clip, m_params, m_net);
    case kKindStone: return new CBonus6(colour, face, clip, m_params, m_net);
    case kKindDoubleScore: return new CBonus7(colour, face, clip, m_params, m_net);
    case kKindQuadScore: return new CBonus8(colour, face, clip, m_params, m_net);
    case kKindLonelyBlast: return new CBonus10(colour, face, clip, m_params, m_net);
    case kKindColourBlast: return new CBonus13(colour, face, clip, m_params, m_net);
    default: delete clip; return nullptr;
    }
}

void CGameField::Present(CBall* ball)
{
    OClip* clip = ball->m_clp;
    clip->m_Visible = true;
    clip->m_AutoMove = false;
    if (m_engine) {
        m_engine->AddClip(clip);
        m_engine->SortByDepth();
    }
}

CBall* CGameField::CreateBallByCode(int code)
{
    return CreateBallByCode(code, true);
}

CBall* CGameField::CreateBallByCode(int code, bool draw_face)
{
    if (code < 0)
        return nullptr;
    // A code is the kind times 100 plus the colour: 304 is kind 3 in colour 4. Plain balls use the
    // whole code as their colour, so a code of 57 is refused rather than read as colour 7.
    const int kind = code / 100;
    const int colour = code % 10;
    CBall* ball = nullptr;
    if (kind == kKindPlain) {
        if (code >= m_params->m_colour_count)
            return nullptr;
        ball = MakePlainBall(code, draw_face ? ChooseFace() : 0);
    } else if (kind == kKindJoker) {
        // The colour digit of a joker code is not used. The lower bound of 1 avoids a division by
        // zero when no colours are set.
        ball = MakeBonusBall(kind, Rand() % std::max(1, m_params->m_colour_count));
    } else if (kind <= kBonusKinds) {
        ball = MakeBonusBall(kind, colour);
    }
    if (ball)
        Present(ball);
    return ball;
}

void CGameField::PlaceNextBall(CBall* ball)
{
    // The old pointer is overwritten without a delete, so the caller must have moved or deleted
    // that ball first. The new ball must not be null.
    m_next_ball = ball;
    OClip* clip = ball->m_clp;
    clip->m_pos[0] = kNextBallX;
    clip->m_pos[1] = m_water.GetSurfaceY() - CWaterControl::kBallAboveSurface;
    clip->m_pos[2] = 0;
}

void CGameField::AdvanceBalls(CBall* ball)
{
    // On a fresh launcher the first call fills just the waiting place. The ready ball is still
    // missing, so the next Update draws a second ball, which pushes the first one up.
    if (!m_next_ball) {
        PlaceNextBall(ball);
        return;
    }
    m_master_ball = m_next_ball;
    OClip* clip = m_master_ball->m_clp;
    clip->m_pos[0] = LauncherX();
    clip->m_pos[1] = kLauncherY;
    clip->m_pos[2] = 0;
    clip->m_vel[0] = clip->m_vel[1] = clip->m_vel[2] = 0;
    clip->SetFrame(0, -1);
    clip->m_Stop = false;
    m_master_ball->Animate(true);
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction1(m_master_ball);
    PlaceNextBall(ball);
    m_next_control.SetColour(ball->Colour());
}

void CGameField::ReplaceNextBall(CBall* ball)
{
    CBall::DeleteWithClip(m_next_ball);
    m_next_ball = nullptr;
    PlaceNextBall(ball);
    m_next_control.SetColour(ball->Colour());
}

int CGameField::CountColours() const
{
    int n = 0;
    for (unsigned char flag : m_params->m_colors)
        n += flag ? 1 : 0;
    return n;
}

bool CGameField::UpdateColours()
{
    const int before = CountColours();
    if (before == 6)
        g_colour_lost = false;
    // The flags are rebuilt from nothing, so a colour whose last ball went drops out here. Jokers
    // and balls with a colour beyond the level's own do not keep one alive.
    std::fill(std::begin(m_params->m_colors), std::end(m_params->m_colors), 0);
    bool present = false;
    for (int i = 0; i < m_net->m_width; ++i) {
        for (int j = 0; j < m_net->m_height; ++j) {
            const CBall* b = m_net->GetBall(i, j);
            if (!b || b->Colour() >= m_params->m_colour_count || b->Kind() == kKindJoker)
                continue;
            m_params->m_colors[b->Colour()] = 1;
            present = true;
        }
    }
    // Balls at the launcher keep their colour in play although the grid has none of it, but they
    // do not set the result, which speaks for the grid alone.
    for (const CBall* b : {m_master_ball, m_next_ball})
        if (b && b->Colour() < m_params->m_colour_count && b->m_color != kFireballCode)
            m_params->m_colors[b->Colour()] = 1;
    const int after = CountColours();
    // Going from 5 colours to 4 counts as a loss, going from 1 to 0 does not. The flag waits while
    // rows are being added or a ball flies, and is paid off by a later call.
    if (after > 0 && after < before)
        g_colour_lost = true;
    // A lost colour owes rows only while some colour is left to draw them from.
    if (!IsAddingRows() && m_fly_control->m_status == FlyControl::kIdle && g_colour_lost && after > 0) {
        if (m_add_row)
            m_add_row->Start(CSrcStorage::ByColours(m_params->AddRows, after));
        m_balls_before_shoot = kNoMiss;
        g_colour_lost = false;
    }
    m_colour_in_grid = present;
    return present;
}

int CGameField::RandomAbsentColour()
{
    const int colours = CountColours();
    if (colours == 0 || colours >= m_params->m_colour_count)
        return -1;
    int colour;
    // The loop ends because fewer flags are set than there are colours, so at least one colour in
    // the range is clear.
    do
        colour = Rand() % m_params->m_colour_count;
    while (m_params->m_colors[colour]);
    return colour;
}

int CGameField::ChooseFace()
{
    if (Rand() % 100 >= m_params->face_prob)
        return 0;
    std::vector<int>& steps = m_params->m_faces_step;
    // The stage may come from a saved level, so it is checked before it is used as an index.
    if (steps.size() >= 4 && m_face_curr >= 0 && m_face_curr < 4) {
        ++m_ncurrent_step;
        if (m_ncurrent_step == steps[static_cast<size_t>(m_face_curr)]) {
            m_ncurrent_step = 0;
            // The number of faces to draw from goes 1, 2, 3, 4 and back to 1, each lasting as many
            // faces as its entry in steps says. After four stages the entries are shuffled by
            // swapping the first with a random one.
            m_smile_count = m_smile_count % 4 + 1;
            if (++m_face_curr == 4) {
                m_face_curr = 0;
                for (int k = 0; k < 20; ++k)
                    std::swap(steps[0], steps[static_cast<size_t>(Rand() % 4)]);
            }
        }
    }
    // With a count of 3 this gives faces 1 to 3. A loaded count of 0 is treated as 1.
    return Rand() % std::max(1, m_smile_count) + 1;
}

void CGameField::Shoot(int x, int y)
{
    // A click without a ready ball launches nothing and so uses up no bonus step.
    if (LaunchMasterBall(x, y))
        CountTimedBonuses();
}

void CGameField::AimClip(OClip* clip, int x, int y, double cell_size, double speed)
{
    // AimVelocity writes the velocity straight into the clip; the position is just read.
    AimVelocity(clip->m_pos[0], clip->m_pos[1], x, y, cell_size, speed, &clip->m_vel[0], &clip->m_vel[1]);
    clip->m_subpixel = true;
}

bool CGameField::LaunchMasterBall(int x, int y)
{
    if (!m_master_ball)
        return false;
    // The line shows the path of this very shot while it flies.
    if (m_sight)
        m_sight->Update(x, y, m_master_ball);
    AimClip(m_master_ball->m_clp, x, y, m_cell_size, m_params->speed * m_params->m_k_speed);
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction3(m_master_ball);
    m_fly_control->Launch(m_master_ball);
    // The fly control has the ball now. Clearing the pointer makes a second click do nothing and
    // lets Update prepare the next ball after the flight.
    m_master_ball = nullptr;
    m_balls_before_shoot = m_net->CountBalls();
    return true;
}

void CGameField::CountTimedBonuses()
{
    // The score factor goes back to 1 on the launch that takes a counter from 1 to 0. A counter
    // already at 0 is skipped, so later shots leave the factor alone.
    if (m_params->m_bonus8_steps_left != 0 && --m_params->m_bonus8_steps_left == 0)
        m_params->m_kscore = 1;
    if (m_params->m_bonus7_steps_left != 0 && --m_params->m_bonus7_steps_left == 0)
        m_params->m_kscore = 1;
    // The sight serves one more shot (or step) after its counter reaches 0.
    if (m_params->m_bonus1_steps_left != 0)
        --m_params->m_bonus1_steps_left;
    else
        DeleteSight();
}

void CGameField::Aim(int x, int y)
{
    int ty = y;
    // A mouse beside or below the ball is read as a point above it: with the ball at 400 and a
    // clamp of 20, a y of 450 becomes 380. This concerns the hovered cell alone.
    if (m_master_ball)
        ty = std::min(y, static_cast<int>(m_master_ball->m_clp->m_pos[1] - kHoverClamp));
    // The line aims at the mouse point itself, as a click there would shoot.
    if (m_sight)
        m_sight->Update(x, y, m_master_ball);
    int i, j;
    if (!m_net->CellAt(x, ty, &i, &j))
        return;
    CBall* ball = m_net->GetBall(i, j);
    if (!ball)
        return;
    AnimateInPlace(ball);
    if (TakeSoundTurn() && m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction8NoRepeat(ball);
}

void CGameField::RefreshSight()
{
    if (!m_sight)
        return;
    if (m_master_ball)
        m_sight->Refresh(m_master_ball);
    else if (m_fly_control->m_status == FlyControl::kIdle)
        m_sight->Refresh(nullptr);
}

void CGameField::Show(bool visible)
{
    if (m_master_ball)
        m_master_ball->m_clp->m_Visible = visible;
    if (m_next_ball)
        m_next_ball->m_clp->m_Visible = visible;
    m_water.SetIndicatorsVisible(visible);
    if (m_sight)
        m_sight->SetVisible(visible);
}

void CGameField::RemoveBalls()
{
    CBall::DeleteWithClip(m_master_ball);
    CBall::DeleteWithClip(m_next_ball);
    // The pointers are cleared because the destructor and LoadBalls delete through them again.
    m_master_ball = m_next_ball = nullptr;
    m_water.RemoveIndicators();
}

namespace {

std::string CellPrefix(int i, int j, const CGameNet* net)
{
    return "ball" + std::to_string(SavedCellIndex(i, j, net->m_width, net->m_height)) + ".";
}

void SaveBall(OConfig* config, const std::string& prefix, CBall* ball)
{
    // Empty places are written too, as 0, so a ball from an earlier save in the same config does
    // not come back.
    config->SetInt((prefix + "exist").c_str(), ball ? 1 : 0);
    if (ball)
        ball->Save(config, prefix);
}

}  // namespace

void CGameField::Save(OConfig* config)
{
    config->SetInt("m_current_wave", m_current_wave);
    config->SetInt("m_current_step", m_current_step);
    config->SetInt("m_balls_before_shoot", m_balls_before_shoot);
    config->SetIntArray("m_faces", m_faces, 4);
    config->SetInt("m_smile_count", m_smile_count);
    config->SetInt("m_ncurrent_step", m_ncurrent_step);
    config->SetInt("m_face_curr", m_face_curr);
    config->SetInt("m_bonus8_steps_left", m_params->m_bonus8_steps_left);
    config->SetInt("m_kscore", m_params->m_kscore);
    config->SetInt("m_bonus7_steps_left", m_params->m_bonus7_steps_left);
    config->SetInt("m_bonus1_steps_left", m_params->m_bonus1_steps_left);
    for (int c = 0; c < kBallColours; ++c)
        config->SetInt(("m_colors" + std::to_string(c)).c_str(), m_params->m_colors[c] ? 1 : 0);
    SaveBall(config, "m_master_ball.", m_master_ball);
    SaveBall(config, "m_next_ball.", m_next_ball);
    for (int j = 0; j < m_net->m_height; ++j)
        for (int i = 0; i < m_net->m_width; ++i)
            SaveBall(config, CellPrefix(i, j, m_net), m_net->GetBall(i, j));
}

CBall* CGameField::LoadBall(OConfig* config, const std::string& prefix)
{
    if (config->GetInt((prefix + "exist").c_str(), 0) != 1)
        return nullptr;
    // No face is drawn, which leaves the face cycle just restored by Load untouched; the ball's
    // own Load fills in its saved state.
    CBall* ball = CreateBallByCode(config->GetInt((prefix + "m_color").c_str(), 0), false);
    if (ball)
        ball->Load(config, prefix);
    return ball;
}

void CGameField::Load(OConfig* config)
{
    m_current_wave = config->GetInt("m_current_wave", 0);
    m_current_step = config->GetInt("m_current_step", 0);
    m_balls_before_shoot = config->GetInt("m_balls_before_shoot", 0);
    int count = 0;
    if (int* faces = config->GetIntArray("m_faces", &count)) {
        // The array belongs to the caller and is freed below. A shorter one leaves the remaining
        // faces as they were.
        for (int k = 0; k < 4 && k < count; ++k)
            m_faces[k] = faces[k];
        delete[] faces;
    }
    m_smile_count = config->GetInt("m_smile_count", 0);
    m_ncurrent_step = config->GetInt("m_ncurrent_step", 0);
    m_face_curr = config->GetInt("m_face_curr", 0);
    m_params->m_bonus8_steps_left = config->GetInt("m_bonus8_steps_left", 0);
    m_params->m_kscore = config->GetInt("m_kscore", 0);
    m_params->m_bonus7_steps_left = config->GetInt("m_bonus7_steps_left", 0);
    m_params->m_bonus1_steps_left = config->GetInt("m_bonus1_steps_left", 0);
    // The sight itself is not saved; it is built again whenever its counter still has steps.
    if (m_params->m_bonus1_steps_left != 0 && !m_sight) {
        m_sight = new CSight(m_params->m_sight_dot_clip, m_params, m_net);
        // The restored line aims where the mouse is, as the next click would shoot.
        if (!m_ignore_mouse && m_engine && m_engine->m_window)
            m_engine->m_window->GetCursorPos(&m_sight->m_target_x, &m_sight->m_target_y);
    }
    for (int c = 0; c < kBallColours; ++c)
        m_params->m_colors[c] = config->GetInt(("m_colors" + std::to_string(c)).c_str(), 0) == 1;
    // A restored level owes no rows for a colour lost before it was saved.
    g_colour_lost = false;
    LoadBalls(config);
    m_water.SetLevel(m_current_step);
    if (m_next_ball)
        m_next_control.SetColour(m_next_ball->Colour());
    RefreshSight();
}

void CGameField::LoadBalls(OConfig* config)
{
    RemoveBalls();
    m_master_ball = LoadBall(config, "m_master_ball.");
    if (m_master_ball)
        m_master_ball->Animate(true);
    m_next_ball = LoadBall(config, "m_next_ball.");
    // The grid is emptied before the saved balls go in, since PutBall can refuse a cell and the
    // restored ball would then be deleted.
    m_net->DeleteAll();
    for (int j = 0; j < m_net->m_height; ++j) {
        for (int i = 0; i < m_net->m_width; ++i) {
            const std::string prefix = CellPrefix(i, j, m_net);
            CBall* ball = LoadBall(config, prefix);
            if (!ball)
                continue;
            if (!m_net->PutBall(ball, i, j))
                CBall::DeleteWithClip(ball);
            else
                ball->Load(config, prefix);  // PutBall snaps and stops it: a row shift resumes
        }
    }
}
