/*
 * Turns a text into a row of copied glyph clips, adds them to the engine and animates them in one
 * of three modes: still, jiggling or bursting. SetText fills m_letters and m_home side by side,
 * one entry per character of m_text, with a null letter where the character has no glyph, so loops
 * over letters must skip nulls. Tick acts on m_anim_mode. A burst hides the letters, sends
 * particles out from where they stood, and falls back to still with the letters home but hidden,
 * leaving it to the caller to show them again.
 */
#include "engine/CLabel.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kParticlesPerLetter = 3;
constexpr int kParticleStepTicks = 4;
// Draws of a particle's place before one on the letter's very centre is taken as it is.
constexpr int kPlaceTries = 64;

OClip* CopyClip(const OClip* source)
{
    return new OClip(source, 0);
}

}  // namespace

// The new x and y are both worked out before out is written, so out and v may be the same array. A
// positive angle takes the x axis towards negative y: (1, 0) turned by a quarter circle gives (0,
// -1).
void RotateVector(double out[3], const double v[3], double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = c * v[0] + s * v[1];
    const double y = -s * v[0] + c * v[1];
    out[0] = x;
    out[1] = y;
    out[2] = v[2];
}

// Digits take 0..9, letters 10..35 whatever their case, and the signs below 36..43, which fills
// the table of kGlyphCount entries. Both 'C' and 'c' give 12.
int GlyphIndex(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'Z')
        return 10 + (ch - 'A');
    if (ch >= 'a' && ch <= 'z')
        return 10 + (ch - 'a');
    switch (ch) {
    case '!': return 36;
    case '.': return 37;
    case '-': return 38;
    case ':': return 39;
    case '?': return 40;
    case '@': return 41;
    case '_': return 42;
    case '^': return 43;
    default: return -1;
    }
}

// Copies the table's pointers, not the clips: SetText makes its copies from them later, so the
// glyph clips must still exist then. The label does not delete them.
CLabel::CLabel(OEngine* engine, OClip* const* glyphs, int, OClip* particle_clip) : m_engine(engine)
{
    if (glyphs)
        for (int i = 0; i < kGlyphCount; ++i)
            m_glyphs[i] = glyphs[i];
    // Particles are placed inside each glyph at random, so they need at least two pixels
    // of room each way, and at least three frames (two looks and the fade-out).
    if (particle_clip && particle_clip->m_frame_count >= 3) {
        bool fits = true;
        for (const OClip* g : m_glyphs)
            if (g && (g->m_width - particle_clip->m_width < 2 || g->m_height - particle_clip->m_width < 2))
                fits = false;
        if (fits)
            m_particle_clip = particle_clip;
    }
}

CLabel::~CLabel()
{
    ClearLetters();
    m_particles.clear();
}

OClip* CLabel::FirstLetter() const
{
    for (OClip* l : m_letters)
        if (l)
            return l;
    return nullptr;
}

OClip* CLabel::LastLetter() const
{
    for (auto it = m_letters.rbegin(); it != m_letters.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

// Offset of character i from the start of the line. Spacing 0 means the letter's own width times
// i, not the sum of the widths before it: at i = 2 a letter 32 wide stands at 64, while a spacing
// of 20 gives 40. Since i counts characters without a glyph too, these leave a gap.
double CLabel::PitchAt(size_t i, const OClip* letter) const
{
    return static_cast<double>(i) * (m_spacing != 0 ? m_spacing : letter->m_width);
}

void CLabel::ClearLetters()
{
    for (OClip*& l : m_letters) {
        if (!l)
            continue;
        if (m_engine)
            m_engine->RemoveClip(l, true);
        else
            delete l;
        l = nullptr;
    }
    m_letters.clear();
    m_home.clear();
}

void CLabel::SetText(const char* text, double x, double y, double z, int spacing)
{
    std::string t = text ? text : "";
    if (static_cast<int>(t.size()) > kTextLimit)
        t.resize(kTextLimit);
    // The same text again changes nothing, not even with a new place or spacing; MoveTo is the way
    // to shift a standing text.
    if (t == m_text)
        return;
    ClearLetters();
    m_spacing = spacing;
    m_text = t;
    m_letters.assign(m_text.size(), nullptr);
    m_home.assign(m_text.size(), Home{0, 0, 0});
    for (size_t i = 0; i < m_text.size(); ++i) {
        const int g = GlyphIndex(m_text[i]);
        if (g < 0 || !m_glyphs[g])
            continue;
        OClip* letter = CopyClip(m_glyphs[g]);
        letter->m_pos[0] = x + PitchAt(i, letter);
        letter->m_pos[1] = y;
        letter->m_pos[2] = z;
        letter->m_AutoMove = false;
        m_home[i] = Home{letter->m_pos[0], y, z};
        m_letters[i] = letter;
        if (m_engine)
            m_engine->AddClip(letter);
    }
}

// A still label is laid out afresh from x. A jiggling one has its homes shifted and its letters
// left alone; TickJiggle steers them over once they are farther than the radius from home. During
// a burst the call does nothing.
void CLabel::MoveTo(double x, double y, double z)
{
    OClip* first = FirstLetter();
    if (!first)
        return;
    if (m_anim_mode == kStill) {
        for (size_t i = 0; i < m_letters.size(); ++i) {
            OClip* l = m_letters[i];
            if (!l)
                continue;
            l->m_pos[0] = x + PitchAt(i, l);
            l->m_pos[1] = y;
            l->m_pos[2] = z;
            m_home[i] = Home{l->m_pos[0], y, z};
        }
    } else if (m_anim_mode == kJiggle) {
        const double dx = x - first->m_pos[0], dy = y - first->m_pos[1], dz = z - first->m_pos[2];
        for (size_t i = 0; i < m_letters.size(); ++i) {
            if (!m_letters[i])
                continue;
            m_home[i].x += dx;
            m_home[i].y += dy;
            m_home[i].z += dz;
        }
    }
}

void CLabel::ShowLetters()
{
    for (OClip* l : m_letters)
        if (l)
            l->m_Visible = true;
}

void CLabel::HideLetters()
{
    for (OClip* l : m_letters)
        if (l)
            l->m_Visible = false;
}

void CLabel::ResetToHome()
{
    for (size_t i = 0; i < m_letters.size(); ++i) {
        OClip* l = m_letters[i];
        if (!l)
            continue;
        l->m_pos[0] = m_home[i].x;
        l->m_pos[1] = m_home[i].y;
        l->m_pos[2] = m_home[i].z;
    }
}

// A burst can't be stopped or replaced from here, so a hover during it has no effect on the mode;
// EndBurst writes m_anim_mode itself for that reason. Going still also snaps the letters home, and
// unknown modes are ignored.
void CLabel::SetMode(int mode)
{
    if (m_anim_mode == kBurst)
        return;
    if (mode == kStill) {
        ResetToHome();
        m_anim_mode = kStill;
    } else if (mode == kJiggle || mode == kBurst) {
        m_anim_mode = mode;
    }
}

// Spans from the first letter's x to the last one's, plus the first letter's width: letters at 100
// and 160 that are 30 wide give 90. If a first letter exists, so does a last, so one null check
// covers both.
int CLabel::GetWidth() const
{
    OClip* first = FirstLetter();
    OClip* last = LastLetter();
    if (!first)
        return 0;
    return static_cast<int>(last->m_pos[0] - first->m_pos[0] + first->m_width);
}

void CLabel::Tick(int)
{
    if (m_anim_mode == kJiggle)
        TickJiggle();
    else if (m_anim_mode == kBurst)
        TickBurst();
}

bool CLabel::Click(int, int)
{
    return false;
}

bool CLabel::Hover(int, int)
{
    return false;
}

void CLabel::Interrupt() {}

// Uses the letters' present places, so the box sways a little with a jiggling label.
bool CLabel::InTextBox(int x, int y) const
{
    OClip* first = FirstLetter();
    OClip* last = LastLetter();
    if (!first)
        return false;
    return x > first->m_pos[0] && x < last->m_pos[0] + first->m_width && y > first->m_pos[1] &&
           y < first->m_pos[1] + first->m_height;
}

void CLabel::TickJiggle()
{
    for (size_t i = 0; i < m_letters.size(); ++i) {
        OClip* l = m_letters[i];
        if (!l)
            continue;
        double* v = l->m_vel;
        // A letter that has never moved gets a random direction at one pixel a tick and sets off
        // on the next tick.
        if (v[0] == 0 && v[1] == 0 && v[2] == 0) {
            const double unit[3] = {1, 0, 0};
            RotateVector(v, unit, (Rand() % 360) * kPi / 180.0);
            continue;
        }
        l->m_pos[0] += v[0];
        l->m_pos[1] += v[1];
        l->m_pos[2] += v[2];
        const double hx = m_home[i].x - l->m_pos[0];
        const double hy = m_home[i].y - l->m_pos[1];
        const double dist = std::sqrt(hx * hx + hy * hy);
        // Outside the radius the letter turns towards home, give or take 45 degrees, keeping its
        // speed of one. With home at (100, 50) and the letter at (106, 50), dist is 6 and unit is
        // (-1, 0).
        if (dist > m_jiggle_radius) {
            const double unit[3] = {hx / dist, hy / dist, 0};
            RotateVector(v, unit, (Rand() % 90 - 45) * kPi / 180.0);
        }
    }
}

void CLabel::TickBurst()
{
    if (m_text.empty())
        return;
    // The first tick of a burst just sets it up. Without particles the next tick finds none
    // visible and ends it, so such a burst lasts two ticks.
    if (!m_burst_started) {
        StartBurst();
        return;
    }
    MoveParticles();
    for (OClip* part : m_particles)
        if (part->m_Visible)
            return;
    EndBurst();
}

void CLabel::StartBurst()
{
    m_burst_started = true;
    HideLetters();
    if (!m_particle_clip || !m_engine)
        return;
    for (OClip* l : m_letters)
        if (l)
            ScatterParticles(l);
    m_particle_step = kParticleStepTicks;
}

// A few particles at random places over the letter, each flying away from its centre.
void CLabel::ScatterParticles(const OClip* l)
{
    const OClip* p = m_particle_clip;
    // Random offsets run from 0 to room - 1, so a particle 8 wide on a letter 32 wide starts 0..23
    // pixels in. The check below also keeps the modulo from dividing by zero.
    const int room_x = l->m_width - p->m_width;
    const int room_y = l->m_height - p->m_width;
    if (room_x < 1 || room_y < 1)
        return;
    const double lcx = l->m_pos[0] + l->m_width / 2;
    const double lcy = l->m_pos[1] + l->m_height / 2;
    for (int k = 0; k < kParticlesPerLetter; ++k) {
        OClip* part = CopyClip(p);
        part->m_Stop = true;
        part->m_AutoMove = false;
        const int frames = part->m_frame_count;
        // Starts at frame 2 or later, so each particle shrinks at least twice before it vanishes;
        // with 5 frames the choice is 2..4.
        part->SetFrame(frames > 2 ? Rand() % (frames - 2) + 2 : 0, -1);
        double dx = 0, dy = 0;
        // Bounded: a letter barely larger than the particle may have no place
        // off its centre at all.
        for (int t = 0; t < kPlaceTries; ++t) {
            part->m_pos[0] = l->m_pos[0] + Rand() % room_x;
            part->m_pos[1] = l->m_pos[1] + Rand() % room_y;
            part->m_pos[2] = l->m_pos[2];
            dx = part->m_pos[0] + part->m_width / 2 - lcx;
            dy = part->m_pos[1] + part->m_height / 2 - lcy;
            if (std::sqrt(dx * dx + dy * dy) >= 0.1)
                break;
        }
        const double len = std::sqrt(dx * dx + dy * dy);
        // Gives 1.0 to 4.8 pixels a tick.
        const double speed = (Rand() % 20 + 5) * 0.2;
        if (len >= 0.1) {
            part->m_vel[0] = dx / len * speed;
            part->m_vel[1] = dy / len * speed;
        } else {
            // With no direction to be had from the centre, the particle flies to the right instead
            // of dividing by a length near zero.
            part->m_vel[0] = speed;
            part->m_vel[1] = 0;
        }
        part->m_vel[2] = 0;
        m_particles.push_back(part);
        m_engine->AddClip(part);
    }
}

// Every tick the particles fly on; every few ticks each shrinks by a frame and vanishes
// after its first.
void CLabel::MoveParticles()
{
    --m_particle_step;
    for (OClip* part : m_particles) {
        part->m_pos[0] += part->m_vel[0];
        part->m_pos[1] += part->m_vel[1];
    }
    if (m_particle_step > 0)
        return;
    // Frame 0 is tested before stepping down, so it too is shown for a full four ticks. A particle
    // starting at frame 2 vanishes on the twelfth call.
    for (OClip* part : m_particles) {
        if (part->m_cFrame == 0)
            part->m_Visible = false;
        else
            part->SetFrame(part->m_cFrame - 1, -1);
    }
    m_particle_step = kParticleStepTicks;
}

// Also works before the first burst tick, when there are no particles yet. The mode must be reset
// here directly, because SetMode refuses to leave a burst.
void CLabel::EndBurst()
{
    for (OClip* part : m_particles) {
        if (m_engine)
            m_engine->RemoveClip(part, true);
        else
            delete part;
    }
    m_particles.clear();
    m_burst_started = false;
    m_anim_mode = kStill;
    ResetToHome();
}
