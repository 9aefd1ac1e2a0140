/*
 * Loads, checks and hands out the game's parameters and keeps the clip templates.
 * LoadParameterFile deciphers the text and keeps it only when CheckParameterText finds no fault;
 * ReadParameters later parses the kept text again and fills the fields for one difficulty.
 * CopyParameters prepares a storage for a simulation, with no engine and no templates taken over.
 * Face and active bonus templates can be read from their files on first use and dropped again by
 * ForgetReadTemplates.
 */
#include "game/store/CSrcStorage.h"

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "platform/FileFault.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Each name plus a dot is the key prefix of one difficulty. CheckParameterText goes through all of
// them, so a fault shows at loading and not when that difficulty is chosen.
const char* const kDifficulties[] = {"easy", "medium", "hard"};

// A missing key gives an empty list. The array from GetIntArray belongs to the caller, so it is
// copied into the vector and freed here.
std::vector<int> ReadList(OConfig& cfg, const std::string& key)
{
    int count = 0;
    int* values = cfg.GetIntArray(key.c_str(), &count);
    std::vector<int> list;
    if (values)
        list.assign(values, values + count);
    delete[] values;
    return list;
}

}  // namespace

// Counts the frames of the current group, or of group 0 when m_cGroup is out of range. A clip
// without groups counts its own frame list, and null counts as 0, so callers can compare the
// result without a null test.
int ClipFrameCount(const OClip* clip)
{
    if (!clip)
        return 0;
    if (!clip->m_groups.empty()) {
        const int n = static_cast<int>(clip->m_groups.size());
        const int g = clip->m_cGroup >= 0 && clip->m_cGroup < n ? clip->m_cGroup : 0;
        return static_cast<int>(clip->m_groups[static_cast<size_t>(g)]->m_frames.size());
    }
    return static_cast<int>(clip->m_frames.size());
}

CSrcStorage::CSrcStorage() = default;

CSrcStorage::~CSrcStorage()
{
    // A simulation copy shares nothing it could delete.
    if (m_is_copy)
        return;
    // Both the array and its m_colour_count clips belong to this storage, so the count must still
    // be the one the array was filled with.
    if (m_ball_clips) {
        for (int c = 0; c < m_colour_count; ++c)
            delete m_ball_clips[c];
        delete[] m_ball_clips;
    }
    // Kinds count from 1 and slots from 0, hence kind - 1. Only the kinds in this list are deleted
    // here.
    for (int kind : kOwnedActiveKinds)
        delete m_bonus_active_clips[kind - 1];
    delete m_fuse_clip;
    for (OClip* clip : m_tank_clips)
        delete clip;
    for (OClip* clip : m_bubble_clips)
        delete clip;
    for (OClip* clip : m_face_clips)
        delete clip;
}

namespace {

// A template kept in *slot, read from path the first time it is asked for. A file that cannot
// be read (checked at start-up: gone or damaged since) is said once and not tried again.
const OClip* ReadWhenFirstAsked(OClip** slot, const std::string& path, bool* unreadable, const char* what)
{
    // Without a path nothing can be read, so the slot's present content is returned, be it a clip
    // set elsewhere or null.
    if (*slot || path.empty() || *unreadable)
        return *slot;
    // The clip reaches the slot only after a complete read; on failure the smart pointer frees it
    // and the slot stays null.
    auto clip = std::make_unique<OClip>();
    if (!clip->LoadFromFile(path.c_str())) {
        std::fprintf(stderr, "Qorvanet: the %s %s %s; the game goes on without it.\n", what, path.c_str(),
                     DescribeLoadFailure(path).c_str());
        *unreadable = true;
        return nullptr;
    }
    *slot = clip.release();
    return *slot;
}

}  // namespace

const OClip* CSrcStorage::FaceClip(int index)
{
    // An index outside the table gives null, the same answer as an unreadable file, so a caller
    // needs only one test.
    if (index < 0 || index >= kFaceClips)
        return nullptr;
    const size_t i = static_cast<size_t>(index);
    return ReadWhenFirstAsked(&m_face_clips[i], m_face_files[i], &m_face_unreadable[i], "face animation");
}

const OClip* CSrcStorage::BonusActiveClip(int kind)
{
    if (kind < 1 || kind > kBonusKinds)
        return nullptr;
    // Kind 4, the bomb, uses slot 3 in all three tables.
    const size_t i = static_cast<size_t>(kind - 1);
    return ReadWhenFirstAsked(&m_bonus_active_clips[i], m_bonus_active_files[i], &m_bonus_active_unreadable[i],
                              "bonus animation");
}

// Deletes only templates that have a path, because those can be read again on the next request; a
// clip without a path could not be brought back. Pointers that FaceClip or BonusActiveClip gave
// out for such slots are invalid afterwards. The unreadable flags stay set, so a file that failed
// is not tried again.
void CSrcStorage::ForgetReadTemplates()
{
    for (int i = 0; i < kFaceClips; ++i) {
        if (!m_face_files[i].empty()) {
            delete m_face_clips[i];
            m_face_clips[i] = nullptr;
        }
    }
    for (int i = 0; i < kBonusKinds; ++i) {
        if (!m_bonus_active_files[i].empty()) {
            delete m_bonus_active_clips[i];
            m_bonus_active_clips[i] = nullptr;
        }
    }
}

void CSrcStorage::CopyParameters(const CSrcStorage* s)
{
    // From here on the destructor deletes nothing, which fits a storage that is left without
    // templates of its own.
    m_is_copy = true;
    m_colour_count = s->m_colour_count;
    for (int k = 0; k < kBonusKinds; ++k) {
        m_bonus_weights[k] = s->m_bonus_weights[k];
        m_field_bonus_weights[k] = s->m_field_bonus_weights[k];
    }
    bonus = s->bonus;
    field_bonus = s->field_bonus;
    // The score, the multiplier and the steps left are running state, not settings. Copying them
    // lets the simulation go on from the position of the moment.
    m_score = s->m_score;
    m_kscore = s->m_kscore;
    bonus1_steps = s->bonus1_steps;
    m_bonus1_steps_left = s->m_bonus1_steps_left;
    bonus7_steps = s->bonus7_steps;
    m_bonus7_steps_left = s->m_bonus7_steps_left;
    bonus8_steps = s->bonus8_steps;
    m_bonus8_steps_left = s->m_bonus8_steps_left;
    sight_dist = s->sight_dist;
    width = s->width;
    height = s->height;
    x = s->x;
    y = s->y;
    cell_size = s->cell_size;
    speed = s->speed;
    k_break = s->k_break;
    k_catch = s->k_catch;
    cell_size_v = s->cell_size_v;
    gravity_vector = s->gravity_vector;
    face_prob = s->face_prob;
    explode_time = s->explode_time;
    adding_speed = s->adding_speed;
    skip_before_adding_n = s->skip_before_adding_n;
    explode_min = s->explode_min;
    explode_max = s->explode_max;
    m_fall_speed_min = s->m_fall_speed_min;
    m_fall_speed_max = s->m_fall_speed_max;
    m_fall_dist_min = s->m_fall_dist_min;
    m_fall_dist_max = s->m_fall_dist_max;
    m_timer_before_animation = s->m_timer_before_animation;
    m_probability_animation = s->m_probability_animation;
    m_fusing_time = s->m_fusing_time;
    m_pause_before_move = s->m_pause_before_move;
    m_horisont_vel = s->m_horisont_vel;
    m_vertical_vel = s->m_vertical_vel;
    m_gravity = s->m_gravity;
    m_water_count_step = s->m_water_count_step;

    // The pointers are dropped without a delete, so the target must not own any of these clips
    // when it is filled.
    std::memset(m_face_clips, 0, sizeof m_face_clips);
    std::memset(m_splinter_clips, 0, sizeof m_splinter_clips);
    std::memset(m_bonus_clips, 0, sizeof m_bonus_clips);
    std::memset(m_bonus_active_clips, 0, sizeof m_bonus_active_clips);
    m_fuse_clip = nullptr;
    std::memset(m_tank_clips, 0, sizeof m_tank_clips);
    std::memset(m_bubble_clips, 0, sizeof m_bubble_clips);
    m_sight_dot_clip = nullptr;
    m_next_indicator_clip = nullptr;
    // Without an engine MakeSplinters returns before it draws random numbers, so bursts in a
    // simulation create no clips.
    m_engine = nullptr;
    m_faces_step.clear();
}

// Fills the fields from the text kept by LoadParameterFile and returns the "rand" value, which is
// not stored. Keys with the prefix differ by difficulty, the others are shared. A missing number
// becomes 0 and a missing list empty. The call also ends running bonuses, so it belongs before
// play and not in the middle of it.
int CSrcStorage::ReadParameters(const std::string& difficulty, OEngine* engine)
{
    OConfig cfg;
    // The result needs no test here, since LoadParameterFile keeps only a text that has already
    // been parsed and checked.
    cfg.LoadFromString(m_params_text);
    const std::string d = difficulty + ".";

    x = cfg.GetInt("x", 0);
    y = cfg.GetInt("y", 0);
    width = cfg.GetInt("width", 0);
    height = cfg.GetInt("height", 0);
    speed = cfg.GetFloat("speed", 0.0);
    cell_size = cfg.GetFloat("cell_size", 0.0);
    k_break = cfg.GetFloat("k_break", 0.0);
    k_catch = cfg.GetFloat("k_catch", 0.0);
    cell_size_v = cfg.GetFloat("cell_size_v", 0.0);
    m_engine = engine;
    m_k_speed_min = cfg.GetFloat("m_k_speed_min", 0.0);
    m_k_speed_max = cfg.GetFloat("m_k_speed_max", 0.0);
    bonus = ReadList(cfg, d + "bonus");
    field_bonus = ReadList(cfg, d + "field_bonus");
    // Key numbers are bonus kinds: "easy.bonus4" fills slot 3. A kind without a key keeps an empty
    // list, which ByColours reads as weight 0.
    for (int k = 1; k <= kBonusKinds; ++k)
        m_bonus_weights[k - 1] = ReadList(cfg, d + "bonus" + std::to_string(k));
    for (int k = 1; k <= kBonusKinds; ++k)
        m_field_bonus_weights[k - 1] = ReadList(cfg, d + "field_bonus" + std::to_string(k));
    AddRows = ReadList(cfg, d + "AddRows");
    waves = ReadList(cfg, d + "waves");
    m_faces_step = ReadList(cfg, d + "m_faces_step");
    face_prob = cfg.GetInt((d + "face_prob").c_str(), 0);
    sight_dist = cfg.GetFloat("sight_dist", 0.0);
    m_fall_speed_min = cfg.GetFloat("m_fall_speed_min", 0.0);
    m_fall_speed_max = cfg.GetFloat("m_fall_speed_max", 0.0);
    m_fall_dist_min = cfg.GetFloat("m_fall_dist_min", 0.0);
    m_fall_dist_max = cfg.GetFloat("m_fall_dist_max", 0.0);
    explode_time = cfg.GetInt("explode_time", 0);
    gravity_vector = cfg.GetFloat("gravity_vector", 0.0);
    // The multiplier starts at 1 and the three step counters at 0, which means that no timed bonus
    // is running.
    m_kscore = 1;
    bonus1_steps = cfg.GetInt((d + "bonus1_steps").c_str(), 0);
    m_bonus1_steps_left = 0;
    bonus7_steps = cfg.GetInt((d + "bonus7_steps").c_str(), 0);
    m_bonus7_steps_left = 0;
    bonus8_steps = cfg.GetInt((d + "bonus8_steps").c_str(), 0);
    m_bonus8_steps_left = 0;
    adding_speed = cfg.GetFloat("adding_speed", 0.0);
    skip_before_adding_n = cfg.GetInt("skip_before_adding_n", 0);
    explode_min = cfg.GetFloat("explode_min", 0.0);
    explode_max = cfg.GetFloat("explode_max", 0.0);
    m_timer_before_animation = cfg.GetInt("m_timer_before_animation", 0);
    m_probability_animation = cfg.GetInt("m_probability_animation", 0);
    m_fusing_time = cfg.GetInt("m_fusing_time", 0);
    m_pause_before_move = cfg.GetInt((d + "m_pause_before_move").c_str(), 0);
    m_horisont_vel = cfg.GetFloat("m_horisont_vel", 0.0);
    m_vertical_vel = cfg.GetFloat("m_vertical_vel", 0.0);
    m_gravity = cfg.GetFloat("m_gravity", 0.0);
    const int rand_flag = cfg.GetInt("rand", 0);
    m_water_count_step = cfg.GetInt((d + "m_water_count_step").c_str(), 0);
    m_time_on_step = cfg.GetInt((d + "m_time_on_step").c_str(), 0);
    return rand_flag;
}

// Empties the lists but leaves the single numbers alone. Until ReadParameters fills them again,
// ByColours answers 0 for each of these lists.
void CSrcStorage::FreeParameterLists()
{
    AddRows.clear();
    waves.clear();
    for (int k = 0; k < kBonusKinds; ++k) {
        m_field_bonus_weights[k].clear();
        m_bonus_weights[k].clear();
    }
    bonus.clear();
    field_bonus.clear();
    m_faces_step.clear();
}

// The lists hold one entry per number of colours, starting with one colour: for 4 colours the
// entry at index 3 counts. A number outside the list gives 0, which also covers missing weight
// lists.
int CSrcStorage::ByColours(const std::vector<int>& list, int colours)
{
    if (colours < 1 || colours > static_cast<int>(list.size()))
        return 0;
    return list[static_cast<size_t>(colours - 1)];
}

// Draws again until it hits a colour that is in play, which gives each of those the same chance.
// At least one entry of m_colors below m_colour_count must be set, or the loop does not end. The
// number of random draws varies from call to call.
int CSrcStorage::RandomColourInPlay() const
{
    int colour;
    do
        colour = Rand() % m_colour_count;
    while (!m_colors[colour]);
    return colour;
}

namespace {

// What is wrong with the keys every difficulty shares, or nothing. The readers divide by the
// sizes and speeds, the glide settles only for k_break above 0.5, a burst ends only after at
// least one tick, and the level start places 60 balls.
std::string SharedKeysFault(OConfig& cfg)
{
    const int w = cfg.GetInt("width", 0);
    const int h = cfg.GetInt("height", 0);
    // The product is formed in 64 bits, because two large sizes such as 100000 x 100000 would
    // overflow an int. A field of 10 x 6 just passes, 10 x 5 does not.
    if (w < 1 || h < 1 || static_cast<long long>(w) * h < 60)
        return "\"width\" x \"height\" must be at least 60 cells";
    const struct {
        const char* key;
        double above;
        const char* rule;
    } positives[] = {
        {"speed", 0, "above 0"},        {"cell_size", 0, "above 0"},   {"cell_size_v", 0, "above 0"},
        {"adding_speed", 0, "above 0"}, {"k_break", 0.5, "above 0.5"},
    };
    // The negated comparison also rejects a value that is not a number. A missing key reads as 0
    // and fails as well, since no limit is below 0.
    for (const auto& p : positives)
        if (!(cfg.GetFloat(p.key, 0.0) > p.above))
            return "\"" + std::string(p.key) + "\" must be " + p.rule;
    if (cfg.GetInt("explode_time", 0) < 1)
        return "\"explode_time\" must be at least 1";
    return "";
}

std::string ListSizeFault(const std::string& key, size_t n)
{
    return "\"" + key + "\" must be a list of " + std::to_string(n) + " numbers";
}

// What is wrong with one bonus weight family ("bonus" or "field_bonus") of a difficulty, or
// nothing. Weight lists may be missing (weight 0), but a present one is indexed like the others,
// and a bonus chance needs some weight to draw a kind from.
std::string WeightsFault(OConfig& cfg, const std::string& d, const std::string& prefix)
{
    // total[n] adds up the weights of all kinds for n + 1 colours.
    int total[6] = {};
    for (int k = 1; k <= kBonusKinds; ++k) {
        const std::string key = prefix + std::to_string(k);
        const std::vector<int> weights = ReadList(cfg, d + key);
        // The flag tells about the read just made, so it has to be tested before the next lookup.
        // It separates a missing list, which is allowed, from a present but empty one, which fails
        // the size test.
        if (cfg.m_not_found)
            continue;
        if (weights.size() != 6)
            return ListSizeFault(d + key, 6);
        for (size_t n = 0; n < 6; ++n) {
            if (weights[n] < 0)
                return "\"" + d + key + "\" entries must not be negative";
            total[n] += weights[n];
        }
    }
    // The caller has already made sure that this list has six entries. If the chance at index 2 is
    // 5 and total[2] is 0, the message names 3 colours.
    const std::vector<int> chance = ReadList(cfg, d + prefix);
    for (size_t n = 0; n < 6; ++n)
        if (chance[n] > 0 && total[n] <= 0)
            return "\"" + d + prefix + "\" gives a chance with " + std::to_string(n + 1) +
                   " colours, but every \"" + d + prefix + "N\" weighs 0 there";
    return "";
}

// What is wrong with the keys read under the difficulty's prefix d ("easy." ...), or nothing:
// the lists every reader indexes.
std::string DifficultyKeysFault(OConfig& cfg, const std::string& d)
{
    // The sizes come first, because WeightsFault indexes six entries of the chance lists without a
    // test of its own.
    for (const char* key : {"bonus", "field_bonus", "AddRows", "waves"})
        if (ReadList(cfg, d + key).size() != 6)
            return ListSizeFault(d + key, 6);
    if (ReadList(cfg, d + "m_faces_step").size() != 4)
        return ListSizeFault(d + "m_faces_step", 4);
    for (const char* key : {"m_faces_step", "AddRows"})
        for (int n : ReadList(cfg, d + key))
            if (n < 1)
                return "\"" + d + key + "\" entries must be at least 1";
    for (const char* prefix : {"bonus", "field_bonus"}) {
        const std::string fault = WeightsFault(cfg, d, prefix);
        if (!fault.empty())
            return fault;
    }
    return "";
}

}  // namespace

// Parses the text into a local OConfig, so a check changes no field. The first fault found is the
// one reported: once it is set, the remaining difficulties are skipped. The message may be null
// and is left untouched when the text passes.
bool CSrcStorage::CheckParameterText(const std::string& text, std::string* message)
{
    OConfig cfg;
    std::string fault = cfg.LoadFromString(text) != 0 ? std::string("it is not a readable parameter text")
                                                      : SharedKeysFault(cfg);
    for (const char* diff : kDifficulties)
        if (fault.empty())
            fault = DifficultyKeysFault(cfg, std::string(diff) + ".");
    if (fault.empty())
        return true;
    if (message)
        *message = "Error: file qorvanet.cfg is damaged: " + fault;
    return false;
}

bool CSrcStorage::LoadParameterFile(const std::string& path, std::string* message)
{
    // Reading goes into a local text, and m_params_text is replaced only after both the read and
    // the check succeed. A failed load therefore leaves the earlier parameters usable.
    std::string text;
    FileFault fault = kFileFine;
    int error = 0;
    if (!ReadEncipheredFile(path.c_str(), text, QV_KEY_GAME, 8, &fault, &error)) {
        if (message)
            *message = "Error: file " + path + " " + DescribeFileFault(fault, error) + "!";
        return false;
    }
    if (!CheckParameterText(text, message))
        return false;
    m_params_text = std::move(text);
    return true;
}

// Applies the limits of SplinterFits when the templates are checked. MakeSplinters would silently
// make no splinters from an unfit template, while this check names the file. A colour without a
// template is accepted.
bool CSrcStorage::CheckSplinterClips(std::string* message) const
{
    // The second limit keeps the index inside the splinter table when there are more ball colours
    // than kBallColours.
    for (int c = 0; c < m_colour_count && c < kBallColours; ++c) {
        const OClip* s = m_splinter_clips[c];
        if (!s)
            continue;
        const std::string name = "clp/b0/" + std::to_string(c) + "e.clp";
        // MakeSplinters takes a remainder by the frame count minus 3, so 4 frames are the least
        // that leave a valid divisor.
        if (ClipFrameCount(s) < 4) {
            if (message)
                *message = "Error: file " + name + " is damaged: it needs at least 4 frames";
            return false;
        }
        // Each template is compared with the ball clips of all colours, not just its own. Equal
        // size fails too: a splinter 20 wide next to a ball 20 wide leaves no room for a random
        // offset. Without ball clips only the frame count is checked.
        for (int b = 0; m_ball_clips && b < m_colour_count; ++b) {
            const OClip* ball = m_ball_clips[b];
            if (ball && (s->m_width >= ball->m_width || s->m_height >= ball->m_height)) {
                if (message)
                    *message = "Error: file " + name + " is damaged: it must be smaller than a ball";
                return false;
            }
        }
    }
    return true;
}
