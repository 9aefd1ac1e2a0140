#pragma once
// The bomb, and the base of most bonus balls. A bomb caught in a burst is armed instead of
// bursting: its fuse burns while a launcher ball waits, and when it runs out the bomb turns
// plain and bursts with its six neighbours.

#include "game/grid/CBall.h"

class CBonus4 : public CBall {
public:
    // The fuse overlay sits this far from the ball's clip.
    static constexpr int kFuseDx = 22;
    static constexpr int kFuseDy = -12;
    static constexpr int kFuseFrameDelay = 100;

    CBonus4(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);
    ~CBonus4() override;

    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;
    bool IsArmed() const override;
    void Arm() override;
    bool TickFuse() override;
    void MoveFuseWithBall() override;
    void ShowFuse(bool visible) override;

    // One cell of a detonation: skips empty cells, stones, other armed bombs and marked balls.
    void AddNeighbour(int i, int j, int* count, std::vector<spoint>* cells);

    // Walks the list, re-reading its length, and lets every bonus ball on it (IsBonus(),
    // other than skip) add its effect; cells they list are appended unless already there.
    static void ActivationChain(CGameNet* net, std::vector<spoint>* cells, const CBall* skip = nullptr);
    // The end of a burst test by group, once the group is listed: the marks are cleared; a
    // group of fewer than three bursts nothing (no cells, a count of 0), a larger one takes
    // the effects of the bonus balls in it (ActivationChain).
    void BurstGroupOfThree(int* count, std::vector<spoint>* cells);

    OClip* m_fuse_overlay = nullptr;
    unsigned char m_armed = 0;
    int m_fuse_left = 0;

protected:
    // For the kinds built on the bomb: the ball's code and the clip group it shows (-1 keeps
    // the clip's own group).
    struct Look {
        int code;
        int group;
    };
    CBonus4(Look look, OClip* clip, CSrcStorage* params, CGameNet* net);

    // Activate is re-entered through the walks (a multiplier activates itself once per code on
    // its way down to plain). A call for the code already being activated would never end --
    // a painter whose group search came back to its own cell -- so it returns at once.
    // The code whose Activate is running, -1 for none.
    int m_activating_code = -1;

    // Marks the ball's present code as being activated for its lifetime, and then restores the
    // code marked before (the effect lowers the ball's code on the way). Entered() is false,
    // and nothing is marked, when that code's Activate is already running.
    class ActivationScope {
    public:
        explicit ActivationScope(CBonus4* ball)
            : m_ball(ball), m_previous(ball->m_activating_code),
              m_entered(ball->m_activating_code != ball->m_color)
        {
            if (m_entered)
                m_ball->m_activating_code = m_ball->m_color;
        }
        ~ActivationScope()
        {
            if (m_entered)
                m_ball->m_activating_code = m_previous;
        }
        ActivationScope(const ActivationScope&) = delete;
        ActivationScope& operator=(const ActivationScope&) = delete;
        bool Entered() const { return m_entered; }

    private:
        CBonus4* m_ball;
        int m_previous;
        bool m_entered;
    };

private:
    void RemoveFuse();
};
