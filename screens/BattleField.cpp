#include "screens/BattleField.h"

#include "engine/CBubleButton.h"
#include "platform/FileFault.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OSound.h"
#include "game/level/CGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CSoundStorage.h"
#include "game/level/CStepGame.h"
#include "game/demo/CStepGameDemo.h"
#include "game/level/CTimeGame.h"
#include "game/store/BallCode.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <cstdio>
#include <memory>

namespace {

// Bonus kinds whose template is one picture per colour; 3 and 6 have one picture only.
constexpr int kColourBonusKinds[] = {1, 2, 4, 5, 7, 8, 10, 13};
constexpr int kScaledBonusKinds[] = {3, 6};
// The playing area: a release right of it does not reach the game.
constexpr int kPlayingAreaRight = 600;
// A saved game shorter than this is nothing to restore.
constexpr size_t kMinSavedGameLength = 10;

// A bitmap's fields other than its pixels, kept while the pixels are let go.
struct BitmapLook {
    explicit BitmapLook(const OBitmap& b)
        : offset_x(b.m_offset_x), offset_y(b.m_offset_y), fill_color(b.m_fill_color), alpha(b.m_alpha),
          action(b.m_action), param1(b.m_action_param1), param2(b.m_action_param2), color_key(b.m_color_key)
    {
    }
    void PutOn(OBitmap* b) const
    {
        b->m_offset_x = offset_x;
        b->m_offset_y = offset_y;
        b->m_fill_color = fill_color;
        b->m_alpha = alpha;
        b->m_action = action;
        b->m_action_param1 = param1;
        b->m_action_param2 = param2;
        b->m_color_key = color_key;
    }
    int offset_x, offset_y, fill_color, alpha, action, param1, param2, color_key;
};

std::string Format(const char* pattern, int value)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

}  // namespace

BattleField::BattleField(OWindow* window, int x, int y, int width, int height)
    : AGameWnd(window, x, y, width, height)
{
}

BattleField::~BattleField()
{
    // The level first: it takes its clips off this screen.
    delete m_game;
    m_game = nullptr;
    for (int kind : kColourBonusKinds)
        delete m_params.m_bonus_clips[kind - 1];
    for (int kind : kScaledBonusKinds)
        delete m_params.m_bonus_clips[kind - 1];
    for (OClip*& clip : m_params.m_bonus_clips)
        clip = nullptr;
    delete m_params.m_sight_dot_clip;
    m_params.m_sight_dot_clip = nullptr;
    for (OClip*& clip : m_params.m_splinter_clips) {
        delete clip;
        clip = nullptr;
    }
    delete m_snapshot;
    m_snapshot = nullptr;
    m_params.m_sound_storage = nullptr;
    delete m_game_sounds;
    m_game_sounds = nullptr;
    // The store deletes the ball sprites it was handed; nobody may use them after it.
    if (m_params.m_ball_clips) {
        for (OClip*& sprite : g_ball_sprites)
            sprite = nullptr;
    }
}

// Resources ---------------------------------------------------------------------------------

void BattleField::NoteFailedPicture(const std::string& relative, const std::string& fault)
{
    if (!m_failed_picture.empty())
        return;
    m_failed_picture = DataFile(relative);
    m_failed_picture_fault = fault;
    if (fault.empty())
        m_failed_picture_fault = DescribeLoadFailure(m_failed_picture);
}

OClip* BattleField::LoadClip(const std::string& relative, bool* ok)
{
    auto clip = std::make_unique<OClip>();
    if (!clip->LoadFromFile(DataFile(relative).c_str())) {
        NoteFailedPicture(relative, "");
        *ok = false;
        return nullptr;
    }
    return clip.release();
}

OClip* BattleField::LoadScaledClip(const std::string& relative, bool* ok)
{
    std::unique_ptr<OClip> file(LoadClip(relative, ok));
    if (!file)
        return nullptr;
    OClip* scaled = file->CreateScaledSequence(14, 46, 8);
    if (!scaled || scaled->m_frame_count < 1) {
        delete scaled;
        NoteFailedPicture(relative, kDamaged);
        *ok = false;
        return nullptr;
    }
    scaled->m_Stop = false;
    scaled->SetFrame(scaled->m_frame_count - 1, -1);
    scaled->SetFrameAction(kClipActionStop, 0, 0, -1, -1);
    return scaled;
}

OClip* BattleField::BuildColourClip(const char* pattern)
{
    auto clip = std::make_unique<OClip>(nullptr);
    for (int c = 0; c < m_params.m_colour_count; ++c) {
        OClip* group = clip->AddGroup();
        const std::string relative = Format(pattern, c);
        OClip file;
        if (!file.LoadFromFile(DataFile(relative).c_str())) {
            NoteFailedPicture(relative, "");
            return nullptr;
        }
        std::unique_ptr<OClip> scaled(file.CreateScaledSequence(14, 46, 8));
        if (!scaled) {
            NoteFailedPicture(relative, kDamaged);
            return nullptr;
        }
        for (OBitmap* frame : scaled->m_frames)
            group->AddFrame(new OBitmap(*frame));
        group->SetFrameAction(kClipActionStop, 0, 0, -1, -1);
    }
    return clip.release();
}

void BattleField::LoadGameResources()
{
    m_params.m_colour_count = kBallColours;
    m_params.m_ball_clips = new OClip*[kBallColours];
    for (int c = 0; c < kBallColours; ++c)
        m_params.m_ball_clips[c] = g_ball_sprites[c];
    m_snapshot = nullptr;
    m_game = nullptr;

    std::string message;
    if (!m_params.LoadParameterFile(DataFile("qorvanet.cfg"), &message)) {
        FatalError("%s", message.c_str());
        return;
    }
    g_sound.Load(1005, DataFile("wav/g5.wav"));
    g_sound.Load(1006, DataFile("wav/g6.wav"));
    m_game_sounds = new CSoundStorage(g_sound, g_data_folder.empty() ? std::string() : g_data_folder + "/");
    if (!m_game_sounds->IsLoaded()) {
        FatalFileError(kFileErrorBefore, DataFile("wav/sounds.cfg"), kFileErrorAfter);
        return;
    }
    m_params.m_sound_storage = m_game_sounds;

    bool ok = true;
    // The faces' animations are read when a ball first shows them; a file that is missing or
    // damaged now still ends the start.
    const char* const faces[kFaceClips] = {"11a", "12a", "21a", "22a", "31a", "32a", "41a", "42a"};
    for (int i = 0; i < kFaceClips; ++i) {
        const std::string relative = std::string("clp/b0/") + faces[i] + ".clp";
        if (OClip::CheckFile(DataFile(relative).c_str())) {
            m_params.m_face_files[i] = DataFile(relative);
        } else {
            NoteFailedPicture(relative, "");
            ok = false;
        }
    }

    m_background_clip = LoadClip("clp/10.clp", &ok);
    if (m_background_clip) {
        m_background_clip->m_pos[0] = 0;
        m_background_clip->m_pos[1] = 0;
        m_background_clip->m_pos[2] = 10;
        AddClip(m_background_clip);
    }

    for (int kind = 1; kind <= 13; ++kind) {
        // Colour kinds come in a picture per colour; the fireball and the stone have one of their own.
        const bool colour = kind == kKindSight || kind == kKindJoker || kind == kKindBomb ||
                            kind == kKindPainter || kind == kKindDoubleScore || kind == kKindQuadScore ||
                            kind == kKindLonelyBlast || kind == kKindColourBlast;
        const bool scaled = kind == kKindFireball || kind == kKindStone;
        if (!colour && !scaled)
            continue;
        if (colour) {
            m_params.m_bonus_clips[kind - 1] = BuildColourClip(
                ("clp/b1/" + std::to_string(kind) + "%i.clp").c_str());
            ok = ok && m_params.m_bonus_clips[kind - 1];
        } else {
            m_params.m_bonus_clips[kind - 1] = LoadScaledClip("clp/b1/" + std::to_string(kind) + ".clp", &ok);
        }
        // Bonus animations, like the faces', are read when first played.
        if (kind != kKindBomb) {
            const std::string active = "clp/b1/" + std::to_string(kind) + "a.clp";
            if (OClip::CheckFile(DataFile(active).c_str())) {
                m_params.m_bonus_active_files[kind - 1] = DataFile(active);
            } else {
                NoteFailedPicture(active, "");
                ok = false;
            }
        }
    }

    m_params.m_sight_dot_clip = LoadClip("clp/b1/1_s.clp", &ok);
    for (int c = 0; c < kBallColours; ++c)
        m_params.m_splinter_clips[c] = LoadClip("clp/b0/" + std::to_string(c) + "e.clp", &ok);
    m_params.m_fuse_clip = LoadClip("clp/b1/1f.clp", &ok);

    m_next_indicator = LoadClip("clp/1t.clp", &ok);
    if (m_next_indicator) {
        m_next_indicator->m_pos[0] = 695;
        m_next_indicator->m_pos[1] = 355;
        m_next_indicator->m_pos[2] = 0;
        m_next_indicator->m_Stop = true;
        AddClip(m_next_indicator);
    }
    m_params.m_next_indicator_clip = m_next_indicator;

    struct Decoration {
        const char* file;
        int x, y;
    };
    for (const Decoration& d : {Decoration{"clp/1g.clp", 702, 409}, Decoration{"clp/1gb.clp", 606, 322}}) {
        OClip* clip = LoadClip(d.file, &ok);
        if (!clip)
            continue;
        clip->m_pos[0] = d.x;
        clip->m_pos[1] = d.y;
        clip->m_pos[2] = -10;
        clip->m_Stop = true;
        AddClip(clip);
    }
    m_params.m_font1 = g_bubble_fonts[0];
    m_params.m_font2 = g_bubble_fonts[1];

    const char* const tanks[4] = {"clp/1w.clp", "clp/1ws.clp", "clp/1wb.clp", "clp/1wsb.clp"};
    for (int i = 0; i < 4; ++i)
        m_params.m_tank_clips[i] = LoadClip(tanks[i], &ok);
    for (int i = 0; i < 3; ++i)
        m_params.m_bubble_clips[i] = LoadClip("clp/b" + std::to_string(i + 1) + ".clp", &ok);

    if (!ok) {
        FatalFileError(kFileErrorBefore, m_failed_picture, m_failed_picture_fault, kReinstallAfter);
        return;
    }
    if (!m_params.CheckSplinterClips(&message))
        FatalError("%s", message.c_str());
}

void BattleField::OnHidden()
{
    // The faces' and bonuses' animations are read again when the game next plays them.
    m_params.ForgetReadTemplates();
    if (!m_background_clip || m_background_clip->m_frames.size() != 1 || m_background_let_go)
        return;
    // The frame keeps everything but its pixels.
    OBitmap* picture = m_background_clip->m_frames[0];
    const BitmapLook look(*picture);
    picture->Reset();
    look.PutOn(picture);
    m_background_let_go = true;
}

void BattleField::BeforeDrawing()
{
    if (!m_background_let_go)
        return;
    m_background_let_go = false;
    // Read at start-up: a file gone or damaged since leaves the game without its background
    // rather than ending it.
    const std::string path = DataFile("clp/10.clp");
    OClip file;
    const bool read = file.LoadFromFile(path.c_str());
    if (!read || file.m_frames.size() != 1 || file.m_width != m_background_clip->m_width ||
        file.m_height != m_background_clip->m_height) {
        const std::string why = read ? DescribeFileFault(kFileDamaged, 0) : DescribeLoadFailure(path);
        std::fprintf(stderr, "Qorvanet: the game's background %s %s; the game is shown without it.\n",
                     path.c_str(), why.c_str());
        return;
    }
    OBitmap* picture = m_background_clip->m_frames[0];
    const BitmapLook look(*picture);
    picture->Share(file.m_frames[0]);
    look.PutOn(picture);
}

// Games -----------------------------------------------------------------------------------

const char* BattleField::DifficultyPrefix() const
{
    switch (m_difficulty) {
    case 1: return "medium";
    case 2: return "hard";
    default: return "easy";
    }
}

void BattleField::UpdateSpeedFactor()
{
    m_params.m_k_speed = m_params.m_k_speed_min +
                         (m_params.m_k_speed_max - m_params.m_k_speed_min) * 0.2 * m_game_speed;
    // The aiming line follows the shot's speed.
    if (m_game && m_game->m_field)
        m_game->m_field->RefreshSight();
}

void BattleField::StartGame()
{
    const bool keep = m_game && m_game->m_is_level_complete;
    delete m_game;
    m_game = nullptr;
    m_game_over_raised = false;
    if (m_running_kind == kDemo) {
        m_game = new CStepGameDemo(this, &m_params, "easy", keep);
    } else if (m_game_kind == 1) {
        m_game = new CTimeGame(this, &m_params, DifficultyPrefix(), keep);
        m_running_kind = kArcade;
    } else {
        // The kind is clamped on load, so this is the strategy game.
        m_game = new CStepGame(this, &m_params, DifficultyPrefix(), keep);
        m_running_kind = kStrategy;
    }
    UpdateSpeedFactor();
}

void BattleField::NewGame()
{
    AGameWnd::NewGame();
    m_running_kind = m_game_kind;
    if (m_game)
        m_game->m_is_level_complete = 0;
    StartGame();
}

bool BattleField::HasGameToSave() const
{
    if (!m_game || m_running_kind == kDemo || m_game_over_pending)
        return false;
    // A lost level waits for the game-over screen: its score is entered there, not twice.
    return !(m_game->m_is_over && !m_game->m_is_level_complete);
}

bool BattleField::SaveOptions()
{
    m_options = OConfig();
    if (m_autosave) {
        std::string text;
        if (m_demo && m_snapshot) {
            // The demo is never kept; the game it interrupted is.
            text = m_snapshot->ToText();
        } else if (HasGameToSave()) {
            OConfig tree;
            m_game->Save(&tree);
            text = tree.ToText();
        }
        if (!text.empty())
            m_options.SetString("my_treashure", text);
    }
    return AGameWnd::SaveOptions();
}

void BattleField::LoadOptions(bool)
{
    AGameWnd::LoadOptions(false);
    UpdateSpeedFactor();
    g_new_game_needed = true;
    const std::string saved = m_options.GetString("my_treashure", "");
    if (saved.size() <= kMinSavedGameLength || !m_autosave)
        return;
    OConfig tree;
    tree.LoadFromString(saved);
    m_running_kind = m_game_kind;
    StartGame();
    std::string reason;
    if (m_game->Load(&tree, &reason)) {
        g_new_game_needed = false;
    } else {
        // The next tick starts a fresh game in its place.
        std::fprintf(stderr, "qorvanet: the saved game was not restored (%s)\n", reason.c_str());
    }
}

void BattleField::StartDemo(bool backup)
{
    if (m_game) {
        delete m_snapshot;
        m_snapshot = nullptr;
        if (HasGameToSave()) {
            m_snapshot = new OConfig();
            m_game->Save(m_snapshot);
        }
        delete m_game;
        m_game = nullptr;
    }
    m_game = new CStepGameDemo(this, &m_params, "easy", false);
    m_running_kind = kDemo;
    UpdateSpeedFactor();
    AGameWnd::StartDemo(backup);
}

void BattleField::StopDemo(bool restore)
{
    // A new game accepted while the demo ran replaces the interrupted one.
    const bool restart = g_new_game_needed;
    delete m_game;
    m_game = nullptr;
    g_new_game_needed = true;
    if (m_snapshot && !restart) {
        // The settings kept for the interrupted game come back first: it is rebuilt with them.
        if (restore)
            RestoreSettings();
        m_running_kind = m_game_kind;
        StartGame();
        std::string reason;
        if (m_game->Load(m_snapshot, &reason))
            g_new_game_needed = false;
        else
            std::fprintf(stderr, "qorvanet: the interrupted game was not restored (%s)\n", reason.c_str());
        m_game->Show(true);
    }
    delete m_snapshot;
    m_snapshot = nullptr;
    AGameWnd::StopDemo(restore);
}

void BattleField::ApplyOptions()
{
    UpdateSpeedFactor();
}

void BattleField::Pause()
{
    AGameWnd::Pause();
    // An arcade field keeps moving in the player's mind: it is hidden while paused.
    if (m_game_kind == 1 && m_game)
        m_game->Show(false);
}

void BattleField::Resume()
{
    AGameWnd::Resume();
    if (m_game_kind == 1 && m_game)
        m_game->Show(true);
}

// Ticks and input -------------------------------------------------------------------------

void BattleField::Tick(int elapsed_ms)
{
    AGameWnd::Tick(elapsed_ms);
    if (m_paused)
        return;
    if (m_params.m_sound_cooldown >= 0)
        m_params.m_sound_cooldown -= elapsed_ms;
    // A lost game waits hidden, ended, for the game-over and top-10 screens: moving it on
    // could only turn its emptied grid into a level won.
    if (!m_game || m_game_over_raised)
        return;
    if (m_game_sounds)
        m_game_sounds->Update(elapsed_ms);
    m_shown_score = m_params.m_score;
    m_game->Update(elapsed_ms);
    if (m_game->m_is_over) {
        const bool keep = m_game->m_is_level_complete;
        if (m_running_kind == kDemo) {
            delete m_game;
            m_game = nullptr;
            m_game = new CStepGameDemo(this, &m_params, "easy", keep);
        } else if (!keep) {
            // Once per lost game: it stays in m_game until a new game replaces it.
            if (!m_game_over_raised) {
                m_game_over_raised = true;
                // The score as the level ended, not as the tick began.
                m_shown_score = m_params.m_score;
                GameOver();
                m_game->Show(false);
            }
        } else {
            StartGame();
        }
    }
    SortByDepth();
}

OClipControl* BattleField::OnMouseMove(int x, int y)
{
    if (m_game)
        m_game->OnMouseMove(x, y);
    return AGameWnd::OnMouseMove(x, y);
}

OClipControl* BattleField::OnLButtonDown(int x, int y)
{
    return AGameWnd::OnLButtonDown(x, y);
}

OClipControl* BattleField::OnLButtonUp(int x, int y)
{
    if (x <= kPlayingAreaRight && m_game && !m_paused)
        m_game->OnClick(x, y);
    return AGameWnd::OnLButtonUp(x, y);
}

int BattleField::OnKeyDown(int key, int modifiers)
{
    return AGameWnd::OnKeyDown(key, modifiers);
}

void BattleField::OnClick(void* source)
{
    if (source && source == m_menu_button && m_game)
        m_game->Show(false);
    SortByDepth();
    AGameWnd::OnClick(source);
}

void BattleField::OnChildClosed(OEngine* child, int result)
{
    AGameWnd::OnChildClosed(child, result);
    if (child && (child == g_menu_wnd || child == g_help_wnd || child == g_exit_wnd) && m_game &&
        !m_game_over_pending)
        m_game->Show(true);
}
