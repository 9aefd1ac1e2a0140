#pragma once
// game/store: what the game reads and keeps. CSrcStorage holds the game parameters, the clip
// templates and the scores; BallCode names the ball codes and kinds; SavedLevelCheck decides
// whether a saved level fits the running game and names the keys of its cells; SavedClip
// writes and reads a clip's saved state. The lowest room: it includes no other.
//
// The game's parameter, resource and score store. One lives in the game screen for the whole
// run; every game object keeps a pointer to it and reads and writes its fields directly.
// A second store made by CopyParameters serves the demo's off-screen shot simulation: it has no
// screen, no clip templates and no sound chooser.

#include "game/store/BallCode.h"

#include <string>
#include <vector>

class OClip;
class OEngine;
class CSoundStorage;

constexpr int kBallColours = 6;  // colours 0-5
constexpr int kFaceClips = 8;    // index 2 * (face - 1) + variant
// Several game counters advance by this many milliseconds a tick, whatever time has passed.
constexpr int kFixedTickMs = 30;
// The bonus kinds whose active template the store loads and deletes (index kind - 1).
inline constexpr int kOwnedActiveKinds[] = {kKindSight,     kKindJoker,       kKindFireball,
                                            kKindPainter,   kKindStone,       kKindDoubleScore,
                                            kKindQuadScore, kKindLonelyBlast, kKindColourBlast};

// Frames of the clip's current group (of the clip itself when it has no groups).
int ClipFrameCount(const OClip* clip);

class CSrcStorage {
public:
    CSrcStorage();
    ~CSrcStorage();
    CSrcStorage(const CSrcStorage&) = delete;
    CSrcStorage& operator=(const CSrcStorage&) = delete;

    // Makes this (freshly constructed) store a simulation copy of the source: parameters,
    // score and multiplier copied; no screen, no clips, no face cycle, speed factor 1.0.
    void CopyParameters(const CSrcStorage* source);

    // Parses m_params_text and reads the game parameters, in the file's documented order,
    // under "<difficulty>." for the keys that depend on the difficulty. Sets m_engine to the
    // screen, m_kscore to 1 and the three steps-left counters to 0 along the way. Returns the
    // value of "rand" (non-zero: the caller reseeds the generator from the clock).
    int ReadParameters(const std::string& difficulty, OEngine* engine);
    // Forgets the lists read by ReadParameters (the level controller does this when it ends).
    void FreeParameterLists();

    // Checks a parameter text for all three difficulties: the lists every reader indexes and
    // the sizes every reader divides by. On failure *message (when given) names the difficulty
    // and the key, and says what is wrong.
    static bool CheckParameterText(const std::string& text, std::string* message);
    // Reads the enciphered parameter file into m_params_text and checks it. On failure
    // *message holds the text of the fatal error box (the caller ends the program with 255).
    bool LoadParameterFile(const std::string& path, std::string* message);

    // The splinter templates must be usable for the random placement and frame choice: each
    // needs at least 4 frames (in its current group) and must be smaller than every plain-ball
    // template. False, with *message naming the first bad one, otherwise.
    bool CheckSplinterClips(std::string* message) const;

    // The face template, read from its file the first time a ball shows that face and kept:
    // most games show few of the faces for a long while. None when it cannot be read, which
    // is said once on stderr, naming the file.
    const OClip* FaceClip(int index);
    // The same for the animation of a bonus kind (1-14), read when a bonus first plays it.
    const OClip* BonusActiveClip(int kind);
    // Lets go of the templates read from their files, for a game out of sight: they are read
    // again when next asked for. Clips copied from them keep their pixels.
    void ForgetReadTemplates();

    // Entry for n colours present (1-6) of a list by colours present; 0 for a missing list.
    static int ByColours(const std::vector<int>& list, int colours);
    // A random colour flagged in m_colors, drawn until one is; the caller makes sure one is.
    int RandomColourInPlay() const;

    // Clip templates. The store deletes the plain-ball templates, the active bonus templates,
    // the fuse overlay, the tank pieces, the rising bubbles and the face templates; the game
    // screen deletes the rest (see the destructor).
    OClip** m_ball_clips = nullptr;  // new[] array of m_colour_count clips
    int m_colour_count = 0;
    // Read from m_face_files when first asked for (FaceClip), or set directly.
    OClip* m_face_clips[kFaceClips] = {};
    // Where each face template is read from; empty for none.
    std::string m_face_files[kFaceClips];
    bool m_face_unreadable[kFaceClips] = {};
    OClip* m_splinter_clips[kBallColours] = {};
    OClip* m_bonus_clips[kBonusKinds] = {};
    // Read from m_bonus_active_files when first asked for (BonusActiveClip), or set directly.
    OClip* m_bonus_active_clips[kBonusKinds] = {};
    std::string m_bonus_active_files[kBonusKinds];
    bool m_bonus_active_unreadable[kBonusKinds] = {};
    OClip* m_fuse_clip = nullptr;
    OClip* m_tank_clips[4] = {};
    OClip* m_bubble_clips[3] = {};
    OClip* m_sight_dot_clip = nullptr;
    OClip* m_next_indicator_clip = nullptr;
    OClip* const* m_font1 = nullptr;  // shared glyph tables (44 clips), not owned
    OClip* const* m_font2 = nullptr;

    // Parameter lists, named as their keys (empty when missing). Lists by colours present hold
    // entry n - 1 for n colours in play.
    std::vector<int> m_bonus_weights[kBonusKinds];
    std::vector<int> m_field_bonus_weights[kBonusKinds];
    std::vector<int> bonus;
    std::vector<int> field_bonus;
    std::vector<int> m_faces_step;
    std::vector<int> AddRows;
    std::vector<int> waves;

    // Parameters, named as their keys.
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    double cell_size = 0;
    double speed = 0;
    double k_break = 0;
    double k_catch = 0;
    double cell_size_v = 0;
    double gravity_vector = 0;
    int face_prob = 0;
    int explode_time = 0;
    double adding_speed = 0;
    int skip_before_adding_n = 0;
    double explode_min = 0;
    double explode_max = 0;
    double m_fall_speed_min = 0;
    double m_fall_speed_max = 0;
    double m_fall_dist_min = 0;
    double m_fall_dist_max = 0;
    int m_timer_before_animation = 0;
    int m_probability_animation = 0;
    int m_fusing_time = 0;
    int m_pause_before_move = 0;
    double m_horisont_vel = 0;
    double m_vertical_vel = 0;
    double m_gravity = 0;
    int m_water_count_step = 0;
    int m_time_on_step = 0;
    double sight_dist = 0;
    int bonus1_steps = 0;
    int bonus7_steps = 0;
    int bonus8_steps = 0;
    double m_k_speed_min = 1.0;
    double m_k_speed_max = 1.0;

    // The running game: score, level, multiplier, the timed bonuses' shots left, the colours in
    // play, the speed factor and the pacing of hover and idle sounds.
    int m_score = 0;
    int m_level = 1;
    int m_kscore = 1;
    int m_bonus1_steps_left = 0;
    int m_bonus7_steps_left = 0;
    int m_bonus8_steps_left = 0;
    unsigned char m_colors[kBallColours] = {};
    double m_k_speed = 1.0;
    int m_sound_cooldown = -1;  // ms; hover and idle sounds only while below 0
    int m_sound_cooldown_period = 1000;

    OEngine* m_engine = nullptr;
    CSoundStorage* m_sound_storage = nullptr;  // not owned
    std::string m_params_text;

    // True for a store made by CopyParameters: it owns no templates.
    bool m_is_copy = false;
};
