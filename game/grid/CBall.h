#pragma once
// The abstract ball: a clip on the game screen plus a code, a face and a flood-fill mark.
// It flies one frame of a shot (bouncing off the side walls, deciding when it is caught),
// glides into its target cell and saves and loads itself. Ball kinds override the burst test,
// what they do when caught in a burst, their animation and, for the bomb family, the fuse.
// Its code (m_color) and face (m_character) are those of store/BallCode.h.

#include "game/grid/spoint.h"
#include "game/store/BallCode.h"

#include <string>
#include <vector>

class CGameNet;
class CSrcStorage;
class OClip;
class OConfig;
class OEngine;

constexpr int kWallSoundId = 1006;

// Takes the clip off the screen and deletes it; without a screen deletes it directly.
void DeleteClip(OEngine* engine, OClip* clip);
// The same for every clip of the list, which is left empty.
void DeleteClips(OEngine* engine, std::vector<OClip*>* clips);

class CBall {
public:
    // Keeps the clip (owned), code and face; shows frame 0 of the group equal to the face;
    // the clip neither stops nor moves by itself.
    CBall(int code, int face, OClip* clip, CSrcStorage* params, CGameNet* net);
    // The clip is the holder's to delete (see DeleteWithClip).
    virtual ~CBall();
    CBall(const CBall&) = delete;
    CBall& operator=(const CBall&) = delete;

    // One frame of a shot; true when the ball is caught. The target cell is then in
    // m_end_pos_i / m_end_pos_j, or -1 / -1 when no free cell could be found on the way back
    // (the ball is to be discarded).
    virtual bool FlyStep();
    // One frame of the glide into the target cell; true on arrival.
    virtual bool SnapStep();
    // Lists the cells that burst because this ball has landed at (i, j); count is the size of
    // the groups found (not the list length). An empty list: nothing bursts.
    virtual void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) = 0;
    // Effect of the ball at (i, j) when it is caught in a burst: appends further cells.
    virtual void Activate(int i, int j, int* count, std::vector<spoint>* cells);
    // Plays the ball's animation (callers pass true).
    virtual void Animate(bool on);
    virtual void Save(OConfig* config, const std::string& prefix);
    virtual void Load(OConfig* config, const std::string& prefix);
    // The bomb family's effect proper (called from its Activate); nothing here.
    virtual void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells);

    // The fuse of the bomb family; a ball without a fuse is never armed.
    virtual bool IsArmed() const;
    // Lights the fuse.
    virtual void Arm();
    // One tick of the fuse; true when it has run out.
    virtual bool TickFuse();
    // Keeps the fuse overlay on the ball while it moves.
    virtual void MoveFuseWithBall();
    // Visible flag of the fuse overlay, if any.
    virtual void ShowFuse(bool visible);

    // The colour group of this ball around (i, j), marked as it is walked: jokers join, stones
    // never. Balls of another colour that border the group play their animation when
    // animate_border is set.
    void CollectColourGroup(int i, int j, int* count, std::vector<spoint>* cells, bool animate_border);
    // Appends to into, in order, every cell of from that into does not hold yet.
    static void MergeUniquePoints(std::vector<spoint>* into, const std::vector<spoint>& from);
    // Takes the ball's clip off the screen (or deletes it directly without one) and deletes
    // the ball. None is ignored.
    static void DeleteWithClip(CBall* ball);

    int Kind() const { return m_color / 100; }
    int Colour() const { return m_color % 10; }
    // Any kind but the plain ball (codes 100 and up).
    bool IsBonus() const { return m_color >= 100; }
    // Centre of the ball: clip position plus half a cell in x and y.
    dpoint Centre() const;
    // Puts a new clip in the old one's place on the screen (the old one is removed and
    // deleted); the new clip is added to the screen when there is one.
    void ReplaceClip(OClip* clip);

    OClip* m_clp = nullptr;
    int m_color = 0;
    unsigned char m_character = 0;
    unsigned char m_is_check = 0;
    CGameNet* m_net = nullptr;
    CSrcStorage* m_params = nullptr;
    int m_end_pos_i = -1;
    int m_end_pos_j = -1;
};
