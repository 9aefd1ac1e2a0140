#pragma once
// The animation of a bonus ball: its still clip is replaced by a copy of its kind's animated
// template, unless the previous animation is still running.

class CBall;

// kind selects m_bonus_active_clips[kind - 1]; keep_look keeps the template's own frame and
// group (the fireball and the stone) instead of showing the ball's colour. Needs a screen.
void PlayBonusAnimation(CBall* ball, int kind, bool keep_look);
