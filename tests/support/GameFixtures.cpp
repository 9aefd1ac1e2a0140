/*
 * Supplies tests with a small game world: parameter text, a store with plain-colour pictures, a
 * grid filled from and read back as text, a field that does only what the controls ask of it, and
 * a folder of generated sounds. The parameter text goes into the store first, then the pictures,
 * and the grid is built on the finished store. LevelRig puts the flight, burst and fall controls
 * on top and steps them together. Without a screen there is no engine, and each ball gets a simple
 * clip of its own.
 */
#include "tests/support/GameFixtures.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/grid/CSimpleBall.h"
#include "game/grid/CSoundStorage.h"
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>

namespace game_test {

namespace {

using screen_test::AddSolidGroups;
using screen_test::SolidClip;

// Built once, on the first call. It is a list and not a map so that the text keeps this order.
const std::vector<std::pair<std::string, std::string>>& SharedKeys()
{
    static const std::vector<std::pair<std::string, std::string>> keys = {
        {"x", "12"},
        {"y", "22"},
        {"width", "8"},
        {"height", "10"},
        {"speed", "22"},
        {"cell_size", "46"},
        {"k_break", "1.2"},
        {"k_catch", "0.8"},
        {"cell_size_v", "40"},
        {"m_k_speed_min", "0.6"},
        {"m_k_speed_max", "1.6"},
        {"sight_dist", "14"},
        {"m_fall_speed_min", "5"},
        {"m_fall_speed_max", "11"},
        {"m_fall_dist_min", "40"},
        {"m_fall_dist_max", "140"},
        {"explode_time", "16"},
        {"gravity_vector", "0.35"},
        {"adding_speed", "5"},
        {"skip_before_adding_n", "2"},
        {"explode_min", "1"},
        {"explode_max", "4"},
        {"m_timer_before_animation", "3000"},
        {"m_probability_animation", "50"},
        {"m_fusing_time", "90"},
        {"m_horisont_vel", "1.6"},
        {"m_vertical_vel", "6.5"},
        {"m_gravity", "0.5"},
        {"rand", "0"},
    };
    return keys;
}

// Per difficulty; "easy" values, the others differ where a test needs to tell them apart.
std::vector<std::pair<std::string, std::string>> DifficultyKeys(const std::string& d)
{
    // Fills all six places of "waves", so medium gets "[4 4 4 4 4 4]".
    const std::string w = d == "easy" ? "5" : d == "medium" ? "4" : "3";
    std::vector<std::pair<std::string, std::string>> keys = {
        {"bonus", "[6 7 8 9 10 12]"},
        {"field_bonus", "[5 5 5 6 6 6]"},
    };
    // The last entry is the kind itself: bonus7 is "[1 2 3 4 5 7]". The empty value makes
    // ParamText leave out the line, so bonus9 is absent from the text, as field_bonus3 is below.
    for (int k = 1; k <= 14; ++k)
        keys.push_back({"bonus" + std::to_string(k), k == 9 ? "" : "[1 2 3 4 5 " + std::to_string(k) + "]"});
    for (int k = 1; k <= 14; ++k)
        keys.push_back({"field_bonus" + std::to_string(k), k == 3 ? "" : "[2 2 2 2 2 2]"});
    keys.push_back({"AddRows", "[1 1 1 1 1 2]"});
    keys.push_back({"waves", "[" + w + " " + w + " " + w + " " + w + " " + w + " " + w + "]"});
    keys.push_back({"m_faces_step", "[10 8 6 4]"});
    keys.push_back({"face_prob", d == "easy" ? "15" : "30"});
    keys.push_back({"bonus1_steps", "8"});
    keys.push_back({"bonus7_steps", "5"});
    keys.push_back({"bonus8_steps", "3"});
    keys.push_back({"m_pause_before_move", "5415"});
    keys.push_back({"m_water_count_step", "2"});
    keys.push_back({"m_time_on_step", "9000"});
    return keys;
}

// 'a' to 'd' give 1 to 4; anything else gives 0, no face.
int FaceOf(char c)
{
    return c >= 'a' && c <= 'd' ? c - 'a' + 1 : 0;
}

// Splits at blanks, so the indent of odd rows disappears. An empty row still yields an empty list,
// which keeps the rows below it at their index.
std::vector<std::vector<std::string>> Cells(const std::vector<std::string>& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::vector<std::string> cells;
        std::string token;
        while (in >> token)
            cells.push_back(token);
        out.push_back(cells);
    }
    return out;
}

}  // namespace

// Changes are looked up by full name: "speed" for a shared key, "easy.waves" for one inside a
// difficulty. An empty replacement removes the line, and a filled one can bring back a key that is
// empty in the tables. A name that is in neither table has no effect.
std::string ParamText(const std::map<std::string, std::string>& changes)
{
    std::string text;
    auto emit = [&](const std::string& indent, const std::string& full, const std::string& key,
                    const std::string& value) {
        auto it = changes.find(full);
        const std::string v = it != changes.end() ? it->second : value;
        // Tested after the replacement, so that a change can both drop and add a line.
        if (!v.empty())
            text += indent + key + " = " + v + "\n";
    };
    for (const auto& [key, value] : SharedKeys())
        emit("", key, key, value);
    for (const std::string d : {"easy", "medium", "hard"}) {
        text += d + " = {\n";
        for (const auto& [key, value] : DifficultyKeys(d))
            emit("\t", d + "." + key, key, value);
        text += "}\n";
    }
    return text;
}

TestBonus::TestBonus(int code, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBall(code, kBonusFace, clip, params, net)
{
}

// Both results are reset first, so a ball that does not burst reports nothing.
void TestBonus::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    cells->clear();
    *count = 0;
    if (Kind() == kKindBomb && m_armed) {
        // The bomb turns into a plain ball of its colour, 403 becoming 3, and reports just its own
        // cell.
        m_color -= 400;
        cells->push_back({i, j});
        *count = 1;
    }
}

// Adds to cells and count without clearing them, so what the caller has gathered stays. Kind 7
// takes the occupied cells of row j, kind 8 those of column i; other kinds only count the call.
void TestBonus::Activate(int i, int j, int* count, std::vector<spoint>* cells)
{
    ++m_activations;
    if (Kind() == 7) {
        for (int k = 0; k < m_net->m_width; ++k)
            if (m_net->GetBall(k, j)) {
                cells->push_back({k, j});
                ++*count;
            }
    } else if (Kind() == 8) {
        for (int k = 0; k < m_net->m_height; ++k)
            if (m_net->GetBall(i, k)) {
                cells->push_back({i, k});
                ++*count;
            }
    }
}

// Counts starts only; switching off leaves the number alone.
void TestBonus::Animate(bool on)
{
    if (on)
        ++m_animations;
}

void TestBonus::Arm()
{
    m_armed = true;
    m_fuse_left = m_params->m_fusing_time;
}

// Burns 30 a call and reports the end only below zero: a fuse of 90 goes 60, 30, 0, -30 and is
// over on the fourth call.
bool TestBonus::TickFuse()
{
    m_fuse_left -= 30;
    return m_fuse_left < 0;
}

// The order matters: ReadParameters takes the engine and the text, and the grid takes the store.
// The level read is "easy" whatever the text holds for the others.
GameEnv::GameEnv(bool with_screen, const std::string& params)
{
    if (with_screen)
        m_engine = std::make_unique<OEngine>(nullptr, 0, 0, 800, 600);
    m_store.m_params_text = params;
    m_store.ReadParameters("easy", m_engine.get());
    m_store.m_colour_count = kBallColours;
    if (with_screen) {
        m_store.m_ball_clips = new OClip*[kBallColours];
        for (int c = 0; c < kBallColours; ++c) {
            // One look per face, as the ball sprites have.
            OClip* ball = new OClip(nullptr);
            // The first group differs by colour, 0x100000 for colour 0 up to 0x600000 for colour
            // 5; the four face groups look the same for every colour.
            AddSolidGroups(ball, kCell, kCell, {0x100000 * (c + 1), 0x10, 0x20, 0x30, 0x40});
            m_store.m_ball_clips[c] = ball;
            m_store.m_splinter_clips[c] = SolidClip(10, 10, {1, 2, 3, 4, 5, 6});
        }
        // Bonus kinds: a still template with one group per colour and an animation.
        for (int k = 0; k < kBonusKinds; ++k) {
            OClip* still = new OClip(nullptr);
            AddSolidGroups(still, kCell, kCell, {0x010101 * (k + 1), 2, 3, 4, 5, 6});
            m_store.m_bonus_clips[k] = still;
            OClip* active = new OClip(nullptr);
            AddSolidGroups(active, kCell, kCell, {0x020202 * (k + 1), 2, 3, 4, 5, 6});
            m_store.m_bonus_active_clips[k] = active;
        }
        m_store.m_fuse_clip = SolidClip(12, 12, {1, 2, 3});
        m_store.m_sight_dot_clip = SolidClip(6, 6, {1});
        for (int f = 0; f < kFaceClips; ++f) {
            // Widths tell the eight face animations apart.
            OClip* face = new OClip(nullptr);
            AddSolidGroups(face, kCell + f, kCell, {1, 2, 3, 4, 5, 6});
            m_store.m_face_clips[f] = face;
        }
    }
    m_net = std::make_unique<CGameNet>(&m_store);
}

// The grid goes first, while the store and the engine its balls were made with still exist.
GameEnv::~GameEnv()
{
    m_net.reset();
    // The game screen deletes these templates, not the store: the splinters, the still bonus
    // templates, the sight dot, and the animations the store does not load.
    for (OClip*& s : m_store.m_splinter_clips) {
        delete s;
        s = nullptr;
    }
    // FieldWorld may have freed these already and left nulls, on which delete does nothing.
    for (OClip*& s : m_store.m_bonus_clips) {
        delete s;
        s = nullptr;
    }
    // Kinds count from 1, hence the - 1 in the index.
    for (int kind : {4, 9, 11, 12, 14}) {
        delete m_store.m_bonus_active_clips[kind - 1];
        m_store.m_bonus_active_clips[kind - 1] = nullptr;
    }
    delete m_store.m_sight_dot_clip;
    m_store.m_sight_dot_clip = nullptr;
    if (m_engine)
        m_engine->RemoveAll(true);
}

// Gives a plain ball for a digit, with a face if a letter follows ("2b" is colour 2, face 2), and
// a TestBonus for a letter. An unknown letter fails the test and returns null. The ball belongs to
// the caller until it is put into a grid.
CBall* GameEnv::MakeBall(const std::string& token)
{
    if (token.empty() || token == ".")
        return nullptr;
    OClip* clip = nullptr;
    const bool screen = m_engine != nullptr;
    // With a screen the clip is made from the store's template; without one there is no template,
    // so a solid picture is made on the spot.
    auto plain_clip = [&](int colour) {
        return screen ? new OClip(m_store.m_ball_clips[colour], 0) : SolidClip(kCell, kCell, {colour});
    };
    CBall* ball = nullptr;
    const char k = token[0];
    if (k >= '0' && k <= '5') {
        const int colour = k - '0';
        ball = new CSimpleBall(colour, token.size() > 1 ? FaceOf(token[1]) : 0, plain_clip(colour), &m_store,
                               m_net.get());
    } else {
        int code = 0;
        const int colour = token.size() > 1 ? token[1] - '0' : 0;
        switch (k) {
        case 'S': code = kStoneCode; break;
        case 'F': code = kFireballCode; break;
        case 'J': code = 200 + colour; break;
        case 'B': code = 400 + colour; break;
        case 'X': code = 700 + colour; break;
        case 'Y': code = 800 + colour; break;
        default: ADD_FAILURE() << "unknown cell \"" << token << "\""; return nullptr;
        }
        clip = SolidClip(kCell, kCell, {0xFFFFFF});
        TestBonus* bonus = new TestBonus(code, clip, &m_store, m_net.get());
        if (token.back() == '!')
            bonus->Arm();
        ball = bonus;
    }
    // A ball gets its clip into the engine here, so callers need not add it again.
    if (screen)
        m_engine->AddClip(ball->m_clp);
    return ball;
}

// Empties the grid first. Cells missing at the end of a row, and rows missing at the end, stay
// empty.
void GameEnv::Load(const std::vector<std::string>& rows)
{
    m_net->DeleteAll();
    const auto cells = Cells(rows);
    for (size_t j = 0; j < cells.size(); ++j)
        for (size_t i = 0; i < cells[j].size(); ++i)
            if (CBall* ball = MakeBall(cells[j][i]))
                m_net->PutBall(ball, static_cast<int>(i), static_cast<int>(j));
}

// The reverse of GameEnv::MakeBall; kinds 7 and 8 are written X and Y here, where FieldToken
// writes D and Q. Any kind without a letter comes out as "?" with its code.
std::string Token(const CBall* ball)
{
    if (!ball)
        return ".";
    if (ball->m_color == kStoneCode)
        return "S";
    if (ball->m_color == kFireballCode)
        return "F";
    const std::string colour(1, static_cast<char>('0' + ball->Colour()));
    switch (ball->Kind()) {
    case 0:
        return ball->m_character >= 1 && ball->m_character <= 4
                   ? colour + static_cast<char>('a' + ball->m_character - 1)
                   : colour;
    case 2: return "J" + colour;
    case 4: return "B" + colour + (ball->IsArmed() ? "!" : "");
    case 7: return "X" + colour;
    case 8: return "Y" + colour;
    default: return "?" + std::to_string(ball->m_color);
    }
}

// Odd rows start with a blank, as they do in pictures written by hand. Empty rows are cut from the
// end only, so a gap between filled rows stays visible and an empty grid gives no rows. The token
// function is a parameter so that both sets of letters can share this.
std::vector<std::string> NetPicture(const CGameNet& net, std::string (*token)(const CBall*))
{
    std::vector<std::string> rows;
    for (int j = 0; j < net.m_height; ++j) {
        std::string row = j % 2 ? " " : "";
        for (int i = 0; i < net.m_width; ++i)
            row += (i ? " " : "") + token(net.GetBall(i, j));
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().find_first_not_of(" .") == std::string::npos)
        rows.pop_back();
    return rows;
}

std::vector<std::string> GameEnv::Picture() const
{
    return NetPicture(*m_net, Token);
}

// Goes by way of the picture text, so the ball is built as Load would build it: 403 becomes "B3".
// In the last case any code but the stone's gives a fireball.
CBall* FakeField::CreateBallByCode(int code)
{
    const int colour = code % 10;
    const std::string c(1, static_cast<char>('0' + colour));
    switch (code / 100) {
    case 0: return m_env->MakeBall(c);
    case 2: return m_env->MakeBall("J" + c);
    case 4: return m_env->MakeBall("B" + c);
    case 7: return m_env->MakeBall("X" + c);
    case 8: return m_env->MakeBall("Y" + c);
    default: return m_env->MakeBall(code == kStoneCode ? "S" : "F");
    }
}

int FakeField::CountColours() const
{
    int n = 0;
    for (unsigned char flag : m_env->m_store.m_colors)
        n += flag ? 1 : 0;
    return n;
}

// Takes ownership: the ball and its clip are deleted at once, so the caller must not touch them
// afterwards.
void FakeField::ReplaceNextBall(CBall* ball)
{
    CBall::DeleteWithClip(ball);
}

// Counts the call, then reports whether any ball on the grid has one of the plain colours. The
// colour flags that CountColours reads are not changed.
bool FakeField::UpdateColours()
{
    ++m_censuses;
    for (int i = 0; i < m_env->m_net->m_width; ++i)
        for (int j = 0; j < m_env->m_net->m_height; ++j)
            if (const CBall* b = m_env->m_net->GetBall(i, j))
                if (b->Colour() < kBallColours)
                    return true;
    return false;
}

// Each control is handed the one that takes over from it, flight to burst and burst to fall. The
// field is linked afterwards, to burst and flight.
LevelRig::LevelRig(bool with_screen, const std::string& params)
    : m_env(with_screen, params), m_field(&m_env), m_fall(&m_env.m_store, m_env.m_net.get()),
      m_explode(&m_env.m_store, m_env.m_net.get(), &m_fall),
      m_fly(&m_env.m_store, m_env.m_net.get(), &m_explode)
{
    m_explode.m_field = &m_field;
    m_fly.m_field = &m_field;
}

void LevelRig::Tick()
{
    // Only rigs that were given a sound storage have one to step.
    if (m_env.m_store.m_sound_storage)
        m_env.m_store.m_sound_storage->Update(30);
    m_fly.Update(30);
    m_explode.Update(30);
    m_fall.Update(30);
    if (m_env.m_engine)
        m_env.m_engine->Tick(30);
}

// Looks before each step, so a quiet rig returns true without moving. Splinters still in the air
// count as unrest even when all three controls are idle.
bool LevelRig::RunUntilQuiet(int max_ticks)
{
    for (int t = 0; t < max_ticks; ++t) {
        if (m_fly.m_status == FlyControl::kIdle && m_explode.m_status == ExplodeControl::kIdle &&
            m_fall.m_status == FallControl::kIdle && m_fall.m_splinters.empty())
            return true;
        Tick();
    }
    return false;
}

// Launches from the middle below the grid at the store's shooting speed. With x 12, width 8 and
// cell_size 46 the clip starts at 196 and its centre is at (219, 553). The token must give a ball,
// and the target must not be that centre, since the distance is divided by.
CBall* LevelRig::Shoot(const std::string& token, double to_x, double to_y)
{
    CBall* ball = m_env.MakeBall(token);
    const CSrcStorage& p = m_env.m_store;
    OClip* clip = ball->m_clp;
    clip->m_pos[0] = p.x + p.width * p.cell_size / 2;
    clip->m_pos[1] = 530;
    const double cx = clip->m_pos[0] + p.cell_size / 2;
    const double cy = clip->m_pos[1] + p.cell_size / 2;
    // Dividing by the distance leaves only the direction, so a far target is not shot at faster
    // than a near one.
    const double len = std::hypot(to_x - cx, to_y - cy);
    clip->m_vel[0] = (to_x - cx) / len * p.speed * p.m_k_speed;
    clip->m_vel[1] = (to_y - cy) / len * p.speed * p.m_k_speed;
    m_fly.Launch(ball);
    return ball;
}

TempSounds::TempSounds(const std::string& list, const std::vector<int>& ids,
                       const std::vector<std::string>& voices)
{
    // Ends in a slash because the names below are simply appended.
    m_root = MakeTempFolder() + "/";
    std::filesystem::create_directories(m_root + "wav");
    WriteEncipheredFile((m_root + "wav/sounds.cfg").c_str(), list, QV_KEY_GAME, 8);
    for (int id : ids)
        WriteFileBytes(m_root + "wav/" + std::to_string(id) + ".wav", MakeToneWav(1, 16, 22050, 50));
    for (const std::string& v : voices) {
        // Voice names are paths below the root and may have folders of their own.
        std::filesystem::create_directories(std::filesystem::path(m_root + v).parent_path());
        WriteFileBytes(m_root + v, MakeToneWav(1, 16, 22050, 50));
    }
    m_sound.SetMode(nullptr, 1);
    // Made last, when the list, the sound files and the sound mode are in place.
    m_chooser = std::make_unique<CSoundStorage>(m_sound, m_root);
}

// The chooser goes before the folder it was given. The error code keeps a failed removal from
// throwing out of a destructor.
TempSounds::~TempSounds()
{
    m_chooser.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

// Finds the ids by comparing the voice of each play with the voices the sounds hold. Sounds
// without data are passed over, and a voice that no sound holds adds nothing. Moving seen to the
// end makes each play count once.
std::vector<int> HeardSince(const FakeAudio& fake, const OSound& sound, size_t* seen)
{
    std::vector<int> ids;
    const auto plays = fake.Plays();
    for (size_t k = *seen; k < plays.size(); ++k)
        for (const auto& [id, info] : sound.m_sounds)
            if (info.m_sound_data && info.m_sound_data->m_voice == plays[k].voice)
                ids.push_back(id);
    *seen = plays.size();
    return ids;
}

std::vector<int> TempSounds::Heard()
{
    return HeardSince(m_fake, m_sound, &m_seen);
}

// Brings a picture typed by hand into the form NetPicture gives, so that the two can be compared
// as text: short rows are filled with "." up to kColumns, odd rows get their blank, and empty rows
// at the end go. Cells beyond kColumns are dropped.
std::vector<std::string> Canon(const std::vector<std::string>& rows)
{
    std::vector<std::string> out;
    const auto cells = Cells(rows);
    for (size_t j = 0; j < cells.size(); ++j) {
        std::string row = j % 2 ? " " : "";
        for (size_t i = 0; i < static_cast<size_t>(kColumns); ++i)
            row += (i ? " " : "") + (i < cells[j].size() ? cells[j][i] : std::string("."));
        out.push_back(row);
    }
    while (!out.empty() && out.back().find_first_not_of(" .") == std::string::npos)
        out.pop_back();
    return out;
}

// Keeps the order of the list: two cells read "(1,2) (3,4)", and no cells give an empty text.
std::string CellsText(const std::vector<spoint>& cells)
{
    std::string s;
    for (const spoint& p : cells)
        s += (s.empty() ? "" : " ") + std::string("(") + std::to_string(p.i) + "," + std::to_string(p.j) + ")";
    return s;
}

}  // namespace game_test
