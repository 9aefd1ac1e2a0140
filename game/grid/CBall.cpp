#include "game/grid/CBall.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen points handed to the grid are truncated toward zero; far-off points stay far off.
int Trunc(double v)
{
    return static_cast<int>(std::max(-1e9, std::min(1e9, v)));
}

}  // namespace

void DeleteClip(OEngine* engine, OClip* clip)
{
    if (!clip)
        return;
    // Through the screen, which deletes only what it holds: a screen that has already deleted
    // its clips (at shut-down) makes this a no-op instead of a second delete.
    if (engine)
        engine->RemoveClip(clip, true);
    else
        delete clip;
}

CBall::CBall(int code, int face, OClip* clip, CSrcStorage* params, CGameNet* net)
    : m_clp(clip), m_color(code), m_character(static_cast<unsigned char>(face)), m_net(net), m_params(params)
{
    if (m_clp) {
        m_clp->SetFrame(0, face);
        m_clp->m_Stop = false;
        m_clp->m_AutoMove = false;
    }
}

CBall::~CBall() = default;

void CBall::DeleteWithClip(CBall* ball)
{
    if (!ball)
        return;
    DeleteClip(ball->m_params ? ball->m_params->m_engine : nullptr, ball->m_clp);
    ball->m_clp = nullptr;
    delete ball;
}

dpoint CBall::Centre() const
{
    dpoint p;
    if (m_clp) {
        p.x = m_clp->m_pos[0] + m_params->cell_size / 2;
        p.y = m_clp->m_pos[1] + m_params->cell_size / 2;
        p.z = m_clp->m_pos[2];
    }
    return p;
}

void CBall::ReplaceClip(OClip* clip)
{
    OEngine* engine = m_params->m_engine;
    if (engine && clip)
        engine->AddClip(clip);
    DeleteClip(engine, m_clp);
    m_clp = clip;
}

void CBall::MergeUniquePoints(std::vector<spoint>* into, const std::vector<spoint>& from)
{
    for (const spoint& p : from)
        if (std::find(into->begin(), into->end(), p) == into->end())
            into->push_back(p);
}

bool CBall::BackOffToFreeCell(double px, double py, double vx, double vy)
{
    // Enough steps to cross the whole grid area at this speed; a path that stays occupied that
    // long, or leaves the grid, has no free cell behind it.
    const double len = std::hypot(vx, vy);
    const double span = m_net->m_width * m_params->cell_size + m_net->m_height * m_params->cell_size_v +
                        4 * m_params->cell_size;
    const int max_steps = len > 0 ? static_cast<int>(std::min(1e6, span / len)) + 2 : 1;
    for (int step = 0; step < max_steps; ++step) {
        int i, j;
        if (!m_net->CellAt(Trunc(px), Trunc(py), &i, &j))
            break;
        if (m_net->IsEmpty(i, j)) {
            m_end_pos_i = i;
            m_end_pos_j = j;
            return true;
        }
        px -= vx;
        py -= vy;
    }
    m_end_pos_i = -1;
    m_end_pos_j = -1;
    return false;
}

bool CBall::FlyStep()
{
    OClip* clip = m_clp;
    if (!clip)
        return false;
    const double c = m_params->cell_size;
    const double x0 = m_params->x;
    const double y0 = m_params->y;
    const double right = m_params->width * c - c / 2;  // largest clip x relative to x0
    // The probe is mirrored at the walls, so a ball beside a wall sees balls in the mirror.
    auto reflect = [&](double px) {
        if (px > x0 + right + c / 2)
            return 2 * (x0 + right + c / 2) - px;
        if (px < x0 + c / 2)
            return 2 * (x0 + c / 2) - px;
        return px;
    };
    for (int sub = 0; sub < 3; ++sub) {
        const double nx = clip->m_pos[0] + clip->m_vel[0] / 3;
        if (nx > x0 + right || nx < x0) {
            clip->m_vel[0] = -clip->m_vel[0];
            if (m_params->m_sound_storage)
                m_params->m_sound_storage->PlayNow(kWallSoundId, false);
        }
        for (int k = 0; k < 3; ++k)
            clip->m_pos[k] += clip->m_vel[k] / 3;

        const double vx = clip->m_vel[0];
        const double vy = clip->m_vel[1];
        const double len = std::hypot(vx, vy);
        if (!(len > 0))
            continue;  // no direction to look ahead in
        const double cx = clip->m_pos[0] + c / 2;
        const double cy = clip->m_pos[1] + c / 2;
        const double ax = 2 * c * vx / len;
        const double ay = 2 * c * vy / len;

        double px = reflect(cx + ax);
        double py = cy + ay;
        int i, j;
        if (!m_net->CellAt(Trunc(px), Trunc(py), &i, &j)) {
            if (py < y0) {
                // Past the top edge: the first free cell back along the path.
                const double span = m_net->m_height * m_params->cell_size_v + 4 * c;
                const int max_steps = static_cast<int>(std::min(1e6, span / len)) + 2;
                bool inside = false;
                for (int step = 0; step < max_steps && !inside; ++step) {
                    px -= vx;
                    py -= vy;
                    inside = m_net->CellAt(Trunc(px), Trunc(py), &i, &j);
                }
                if (!inside) {
                    m_end_pos_i = m_end_pos_j = -1;
                    return true;
                }
                BackOffToFreeCell(px, py, vx, vy);
                return true;
            }
        } else if (!m_net->IsEmpty(i, j)) {
            BackOffToFreeCell(px, py, vx, vy);
            return true;
        }

        int ci, cj;
        if (!m_net->CellAt(Trunc(cx), Trunc(cy), &ci, &cj))
            continue;
        const double qx = reflect(cx + ax);
        const double qy = cy + ay;
        const double catch_distance = c * m_params->k_catch;
        for (int bi = ci - 1; bi <= ci + 1; ++bi)
            for (int bj = cj - 2; bj <= cj + 1; ++bj) {
                const CBall* b = m_net->GetBall(bi, bj);
                if (!b || !b->m_clp)
                    continue;
                const dpoint bc = b->Centre();
                if (std::hypot(bc.x - qx, bc.y - qy) < catch_distance) {
                    BackOffToFreeCell(qx, qy, vx, vy);
                    return true;
                }
            }
    }
    return false;
}

bool CBall::SnapStep()
{
    OClip* clip = m_clp;
    if (!clip || !m_net->IsInside(m_end_pos_i, m_end_pos_j))
        return true;
    const double k_break = m_params->k_break;
    dpoint t = m_net->CellCentre(m_end_pos_i, m_end_pos_j);
    dpoint c = Centre();
    clip->m_vel[0] = (t.x - c.x) * m_params->m_k_speed / k_break;
    clip->m_vel[1] = (t.y - c.y) * m_params->m_k_speed / k_break;
    clip->m_vel[2] = 0;
    for (int sub = 0; sub < 3; ++sub) {
        clip->m_pos[0] += clip->m_vel[0] / 3;
        clip->m_pos[1] += clip->m_vel[1] / 3;
        t = m_net->CellCentre(m_end_pos_i, m_end_pos_j);
        c = Centre();
        if (std::hypot(t.x - c.x, t.y - c.y) < 1) {
            clip->m_subpixel = false;
            return true;
        }
        clip->m_vel[0] = (t.x - c.x) / k_break;
        clip->m_vel[1] = (t.y - c.y) / k_break;
    }
    return false;
}

void CBall::Activate(int, int, int*, std::vector<spoint>*) {}

bool CBall::IsSpecialKind()
{
    return false;
}

void CBall::Animate(bool) {}

void CBall::ApplyEffect(int, int, CBall*, int*, std::vector<spoint>*) {}

bool CBall::IsArmed() const
{
    return false;
}

void CBall::Arm() {}

bool CBall::TickFuse()
{
    return false;
}

void CBall::MoveFuseWithBall() {}

void CBall::ShowFuse(bool) {}

void CBall::Save(OConfig* config, const std::string& prefix)
{
    auto key = [&prefix](const char* name) { return prefix + name; };
    config->SetInt(key("m_character").c_str(), m_character);
    config->SetInt(key("m_color").c_str(), m_color);
    config->SetInt(key("m_end_pos_i").c_str(), m_end_pos_i);
    config->SetInt(key("m_end_pos_j").c_str(), m_end_pos_j);
    config->SetInt(key("m_is_check").c_str(), m_is_check ? 1 : 0);
    if (!m_clp)
        return;
    config->SetFloatArray(key("m_clp_pos").c_str(), m_clp->m_pos, 3);
    config->SetFloatArray(key("m_clp_vel").c_str(), m_clp->m_vel, 3);
    config->SetInt(key("m_clp_Visible").c_str(), m_clp->m_Visible ? 1 : 0);
    config->SetInt(key("m_clp_AutoMove").c_str(), m_clp->m_AutoMove ? 1 : 0);
    config->SetInt(key("m_clp_Stop").c_str(), m_clp->m_Stop ? 1 : 0);
    config->SetInt(key("m_clp_cGroup").c_str(), m_clp->m_cGroup);
    config->SetInt(key("m_clp_cFrame").c_str(), m_clp->m_cFrame);
}

void CBall::Load(OConfig* config, const std::string& prefix)
{
    auto key = [&prefix](const char* name) { return prefix + name; };
    m_character = static_cast<unsigned char>(config->GetInt(key("m_character").c_str(), 0));
    m_color = config->GetInt(key("m_color").c_str(), 0);
    m_end_pos_i = config->GetInt(key("m_end_pos_i").c_str(), 0);
    m_end_pos_j = config->GetInt(key("m_end_pos_j").c_str(), 0);
    m_is_check = config->GetInt(key("m_is_check").c_str(), 0) == 1 ? 1 : 0;
    if (!m_clp)
        return;
    // A missing list leaves the clip where it is.
    for (const char* name : {"m_clp_pos", "m_clp_vel"}) {
        int count = 0;
        double* values = config->GetFloatArray(key(name).c_str(), &count);
        double* target = name[6] == 'p' ? m_clp->m_pos : m_clp->m_vel;
        for (int k = 0; k < count && k < 3; ++k)
            target[k] = values[k];
        delete[] values;
    }
    m_clp->m_Visible = config->GetInt(key("m_clp_Visible").c_str(), 0) == 1;
    m_clp->m_AutoMove = config->GetInt(key("m_clp_AutoMove").c_str(), 0) == 1;
    const int frame = config->GetInt(key("m_clp_cFrame").c_str(), 0);
    const int group = config->GetInt(key("m_clp_cGroup").c_str(), 0);
    m_clp->SetFrame(frame, m_clp->m_groups.empty() ? -1 : group);
}
