#include "engine/CBubleButton.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"

CBubleButton::CBubleButton(OEngine* engine, OClip* const* glyphs, int depth, OClip* particle_clip)
    : CLabel(engine, glyphs, depth, particle_clip)
{
}

bool CBubleButton::Hover(int x, int y)
{
    if (!FirstLetter())
        return true;
    m_hovered = InTextBox(x, y);
    SetMode(m_hovered ? kJiggle : kStill);
    return true;
}

bool CBubleButton::Click(int x, int y)
{
    OClip* first = FirstLetter();
    if (!first || !first->m_Visible || !InTextBox(x, y))
        return false;
    if (m_anim_mode != kBurst) {
        ResetToHome();
        SetMode(kBurst);
    }
    m_hovered = false;
    return true;
}

void CBubleButton::Tick(int elapsed_ms)
{
    const int before = m_anim_mode;
    CLabel::Tick(elapsed_ms);
    if (before == kBurst && m_anim_mode == kStill) {
        // The letters come back first, so that a screen the click opens is drawn over the
        // whole button; the screen may then hide or even delete it.
        ShowLetters();
        if (m_engine)
            m_engine->OnClick(this);
    }
}

void CBubleButton::Interrupt()
{
    // A click not yet reported belongs to the screen's turn on top: once a screen covers it
    // or it closes, the click is dropped, so it can never act on a screen that is not current.
    m_hovered = false;
    if (m_anim_mode != kBurst) {
        SetMode(kStill);
        return;
    }
    EndBurst();
    ShowLetters();
}
