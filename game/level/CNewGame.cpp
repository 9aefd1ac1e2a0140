/*
 * Plays the opening of a level in two stages: a rising label, then balls dropped into random empty
 * cells. The constructor empties the grid and resets the multiplier and bonuses, so building one
 * is itself a reset of the level. Update runs the label until its time is up, then calls AddBall
 * until the first m_add cells are full and sets m_is_finished, which the owner watches for. Balls
 * come from the field, which must outlive this object.
 */
#include "game/level/CNewGame.h"

#include "engine/CBubleButton.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/field/CGameField.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CNewGame::CNewGame(CGameNet* net, CGameField* field, CSrcStorage* params, OEngine* engine)
    : m_net(net), m_engine(engine), m_field(field), m_params(params)
{
    m_net->DeleteAll();
    // A small grid has fewer cells than kCellsToFill: 10 by 5 gives 50, which keeps CellOf inside
    // the grid.
    m_add = std::min(kCellsToFill, m_net->m_width * m_net->m_height);
    m_level_number = m_params->m_level;
    m_params->m_kscore = 1;
    m_params->m_bonus1_steps_left = 0;
    m_params->m_bonus7_steps_left = 0;
    m_params->m_bonus8_steps_left = 0;
    if (m_engine && m_params->m_font1) {
        m_label = new CBubleButton(m_engine, m_params->m_font1, 26, nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "LEVEL %i", m_level_number);
        const OClip* zero = m_params->m_font1[0];
        m_label->SetText(text, 0, 300, -10, zero ? zero->m_width : 0);
        // Centred over the grid, whose odd rows reach half a cell further right: the label
        // grows with the number and stays inside the walls.
        const double grid_width = m_params->width * m_params->cell_size + m_params->cell_size / 2;
        // The width is known only after SetText, hence the second placing. With x 20, a grid width
        // of 336 and a label of 200, the label starts at 20 + 68 = 88.
        const int x = static_cast<int>(std::floor(m_params->x + (grid_width - m_label->GetWidth()) / 2));
        m_label->MoveTo(x, 300, -10);
        m_label->SetMode(CLabel::kJiggle);
    }
}

CNewGame::~CNewGame()
{
    delete m_label;
}

void CNewGame::Update(int elapsed_ms)
{
    if (m_label_on) {
        if (m_label)
            m_label->Tick(elapsed_ms);
        MoveLabel();
        return;
    }
    // The counter starts at 0, so the first pair falls at once. With skip_before_adding_n 3, two
    // ticks then pass and the third adds the next pair.
    if (--m_skip_before_adding > 0)
        return;
    for (int k = 0; k < 2 && !m_is_finished; ++k) {
        m_skip_before_adding = m_params->skip_before_adding_n;
        if (m_add == 1)
            m_is_finished = true;
        // AddBall runs before the check, so the ball that fills the range also ends the opening,
        // without a wasted second pass.
        if (!AddBall() || RangeFull())
            m_is_finished = true;
    }
}

void CNewGame::MoveLabel()
{
    if (m_label && !m_label->m_letters.empty() && m_label->m_letters.front()) {
        const OClip* first = m_label->m_letters.front();
        m_label->MoveTo(first->m_pos[0], first->m_pos[1] - 1, first->m_pos[2]);
    }
    // The label goes only below zero, so a time of exactly 0 still gets one more tick.
    m_label_time -= kFixedTickMs;
    if (m_label_time < 0) {
        m_label_on = false;
        delete m_label;
        m_label = nullptr;
    }
}

// Counts row by row: with a width of 10, k = 23 is column 3 of row 2.
void CNewGame::CellOf(int k, int* i, int* j) const
{
    *i = k % m_net->m_width;
    *j = k / m_net->m_width;
}

bool CNewGame::RangeFull() const
{
    for (int k = 0; k < m_add; ++k) {
        int i, j;
        CellOf(k, &i, &j);
        if (m_net->IsEmpty(i, j))
            return false;
    }
    return true;
}

bool CNewGame::AddBall()
{
    // A restored level may come with its range already full; the scan below would never end.
    if (RangeFull())
        return false;
    int ci = -1, cj = -1;
    // Each empty cell has a 1 in 15 chance per scan. The scan does not stop at a hit, so the last
    // one wins: if cells 4 and 31 both hit, 31 is taken. A scan without a hit is repeated.
    while (ci < 0) {
        for (int k = 0; k < m_add; ++k) {
            int i, j;
            CellOf(k, &i, &j);
            if (m_net->IsEmpty(i, j) && Rand() % 15 == 1) {
                ci = i;
                cj = j;
            }
        }
    }
    // Not the colour of the left neighbour, or of the right one when there is none on the left.
    const CBall* side = m_net->GetBall(ci - 1, cj);
    if (!side)
        side = m_net->GetBall(ci + 1, cj);
    const int count = m_params->m_colour_count;
    int colour = Rand() % count;
    // With a single colour the redraw could never find another, so count must be above 1.
    while (side && count > 1 && colour == side->Colour())
        colour = Rand() % count;
    CBall* ball = m_field->MakeDrawnBall(BonusDrawVariant::kLevelStart, colour);
    if (!m_net->PutBall(ball, ci, cj))
        CBall::DeleteWithClip(ball);
    return true;
}

// The label is not saved: a restored opening shows it again for its full time before filling goes
// on.
void CNewGame::Save(OConfig* config)
{
    config->SetInt("NewGame.m_is_finished", m_is_finished ? 1 : 0);
    config->SetInt("NewGame.m_add", m_add);
    config->SetInt("NewGame.m_skip_before_adding", m_skip_before_adding);
}

bool CNewGame::Load(OConfig* config)
{
    m_is_finished = config->GetInt("NewGame.m_is_finished", 0) == 1;
    const int add = config->GetInt("NewGame.m_add", 0);
    m_skip_before_adding = config->GetInt("NewGame.m_skip_before_adding", 0);
    if (config->m_not_found)
        return false;
    // Keeps the range within 1 and the grid size: 0 becomes 1, and 500 on a 10 by 12 grid becomes
    // 120.
    m_add = std::max(1, std::min(add, m_net->m_width * m_net->m_height));
    return true;
}
