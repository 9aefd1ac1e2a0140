#include "screens/AGameWnd.h"

#include "DataKeys.h"
#include "engine/CBubleButton.h"
#include "engine/CLabel.h"
#include "engine/EncipheredFile.h"
#include "platform/FileFault.h"
#include "engine/OClipButton.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "engine/OWindow.h"
#include "game/shot/ExplodeControl.h"
#include "platform/VirtualKeys.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "text/AClipNum.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

bool g_options_file_bad = false;
int g_counter_score = 0;
const char* const g_kind_names[2] = {"Strategy", "Arcade"};
const char* const g_level_names[3] = {"Novice", "Expert", "Master"};

namespace {

constexpr int kLabelDepth = 36;
constexpr int kLabelZ = -10;
// The playing area's width: the panel starts right of it.
constexpr int kPanelLeft = 585;
// The panel's blue face begins right of the gold wall; its labels are centred on that face.
constexpr int kPanelFaceLeft = 596;
constexpr int kPauseKey = VK_PAUSE;
constexpr int kDemoLabelX = 24;
constexpr int kDemoLabelY = 546;
constexpr int kDemoClickY = 440;

int Spacing(int font, double factor)
{
    const OClip* glyph = g_bubble_fonts[font][0];
    return glyph ? static_cast<int>(factor * glyph->m_width) : 0;
}

// Half, rounding down also for negative values.
int HalfDown(int v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The value, or the default when it lies outside [low, high].
int InRange(int value, int low, int high, int default_value)
{
    return value >= low && value <= high ? value : default_value;
}

// Damaged copies are never written over: the first is ".bad", later ones ".bad2", ".bad3", ...
constexpr int kMaxBadCopies = 9999;

// Moves the file to the new name unless something already has that name.
bool MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // A file system without hard links.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

AGameWnd::AGameWnd(OWindow* window, int x, int y, int width, int height)
    : AMyEngine(window, x, y, width, height)
{
    m_options_file = SaveFile(kOptionsFileName);
    // Half-written files of runs that were killed while saving.
    if (!m_options_file.empty())
        RemoveStaleTemporaries(m_options_file.c_str());
    // This class's own versions: the derived part does not exist yet.
    AGameWnd::LoadOptions(true);
    AGameWnd::SaveOptions();
}

AGameWnd::~AGameWnd()
{
    delete m_score_counter;
    m_score_counter = nullptr;
}

// Options file ----------------------------------------------------------------------------

int AGameWnd::CurrentSoundVolume()
{
    return g_sound.m_mode == 0 ? g_sound.m_volume_out.GetVolume() : g_sound.m_volume;
}

int AGameWnd::CurrentMusicVolume()
{
    return g_music.m_volume_out.GetVolume();
}

void AGameWnd::StoreOptions()
{
    m_options.SetInt("Game.Options.Autosave", m_autosave);
    m_options.SetInt("Game.Options.Sound", m_sound);
    m_options.SetInt("Game.Options.SoundVolume", CurrentSoundVolume());
    m_options.SetInt("Game.Options.Music", g_music_enabled);
    m_options.SetInt("Game.Options.MusicVolume", CurrentMusicVolume());
    m_options.SetInt("Game.Options.Paused", m_paused);
    m_options.SetInt("Game.Options.Level", m_difficulty);
    m_options.SetInt("Game.Options.GameSpeed", m_game_speed);
    m_options.SetInt("Game.Options.Score", m_shown_score);
    m_options.SetInt("Game.Options.GameKind", m_game_kind);
    m_options.SetString("Game.Options.PlayerName", m_player_name);
    m_options.SetInt("Game.Options.NewGameNeeded", g_new_game_needed);
    m_options.SetInt("Game.Options.WindowMode", m_window_mode);
    int skins[kSkinsStored] = {};
    for (int i = 0; i < kSkins; ++i)
        skins[i] = m_skins[i];
    m_options.SetIntArray("Game.Options.Skins", skins, kSkinsStored);
    m_options.SetInt("Game.Options.BubblesSound", g_chatty_enabled);
    m_options.SetInt("Game.Options.ChattyLevel", m_chatty_level);
    std::string scores;
    m_scores.ToText(scores);
    m_options.SetString("Game.Scores.Table", scores);
}

bool AGameWnd::SaveOptions()
{
    StoreOptions();
    if (m_options_file.empty()) {
        ReportSaveFailure("any folder: neither HOME nor QV_HOME is set");
        return false;
    }
    if (m_leave_file_alone) {
        std::fprintf(stderr, "qorvanet: not saving over %s, which holds what could not be read\n",
                     m_options_file.c_str());
        return false;
    }
    const std::string text = m_options.ToText();
    const std::string folder = FolderOf(m_options_file);
    // Written into a temporary file and renamed over the old one: a crash keeps one or the other.
    int error = 0;
    bool saved = EnsureSaveFolder(folder);
    if (!saved)
        error = errno == EEXIST ? ENOTDIR : errno;
    saved = saved &&
            WriteEncipheredFile(m_options_file.c_str(), text, QV_KEY_OPTIONS,
                                static_cast<int>(std::strlen(QV_KEY_OPTIONS)), kPrivateFileMode, &error);
    if (!saved) {
        ReportSaveFailure(m_options_file + "\n(" + std::strerror(error) + ")");
        return false;
    }
    m_save_failure_reported = false;
    return true;
}

void AGameWnd::TellPlayer(const std::string& text)
{
    ShowErrorBox("%s", text.c_str());
}

void AGameWnd::ReportSaveFailure(const std::string& why)
{
    if (m_save_failure_reported) {
        std::string line = why;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::fprintf(stderr, "qorvanet: could not save the options to %s\n", line.c_str());
        return;
    }
    m_save_failure_reported = true;
    TellPlayer("Qorvanet could not save the options, scores and game to\n" + why +
               ".\nThe game goes on and tries again at the next save.");
}

bool AGameWnd::TakeOptionsText(const std::string& text)
{
    OConfig& o = m_options;
    o.LoadFromString(text);
    m_autosave = o.GetInt("Game.Options.Autosave", 0) != 0;
    m_sound = o.GetInt("Game.Options.Sound", 0) != 0;
    const int sound_volume = CurrentSoundVolume();
    const int v1 = InRange(o.GetInt("Game.Options.SoundVolume", sound_volume), 0, kMaxVolume, sound_volume);
    if (v1 >= 0)
        g_sound.SetVolume(v1);
    g_music_enabled = o.GetInt("Game.Options.Music", 1) != 0;
    const int music_volume = CurrentMusicVolume();
    const int v2 = InRange(o.GetInt("Game.Options.MusicVolume", music_volume), 0, kMaxVolume, music_volume);
    if (v2 >= 0)
        g_music.SetVolume(v2);
    m_paused = o.GetInt("Game.Options.Paused", 0) != 0;
    m_difficulty = InRange(o.GetInt("Game.Options.Level", 0), 0, kLevels - 1, 0);
    m_game_speed = InRange(o.GetInt("Game.Options.GameSpeed", 2), 0, kMaxSpeed, 2);
    // Integers saturate at the int range on reading, so a huge score stays a huge score.
    m_shown_score = InRange(o.GetInt("Game.Options.Score", 0), 0, 0x7FFFFFFF, 0);
    m_game_kind = InRange(o.GetInt("Game.Options.GameKind", 0), 0, kKinds - 1, 0);
    g_new_game_needed = o.GetInt("Game.Options.NewGameNeeded", 0) != 0;
    m_window_mode = o.GetInt("Game.Options.WindowMode", 0) != 0;
    g_chatty_enabled = o.GetInt("Game.Options.BubblesSound", 1) != 0;
    m_chatty_level = InRange(o.GetInt("Game.Options.ChattyLevel", 2), 0, kMaxChattyLevel, 2);
    // A name from the file passes the same filter as a typed one: a tab or line end in it would
    // break the score table's lines.
    m_player_name = CleanPlayerName(o.GetString("Game.Options.PlayerName", ""), kPlayerNameLength);
    m_scores.Clear();
    m_scores.FromText(o.GetString("Game.Scores.Table", ""));

    int count = 0;
    std::unique_ptr<int[]> skins(o.GetIntArray("Game.Options.Skins", &count));
    const bool good = skins && count / 4 == kSkins;
    if (good) {
        for (int i = 0; i < kSkins; ++i)
            m_skins[i] = skins[i];
    }

    // Only the saved game stays in the tree besides the options, in its written form: other
    // keys are written back as they were read, and a malformed one could swallow the keys after
    // it, so that a file read well would no longer read after the next save.
    const std::string saved_game = o.GetString("my_treashure", "");
    const bool has_saved_game = !o.m_not_found;
    m_options = OConfig();
    if (has_saved_game)
        m_options.SetString("my_treashure", saved_game);
    return good;
}

void AGameWnd::FactorySettings()
{
    m_sound = true;
    m_autosave = false;
    m_difficulty = 0;
    m_game_speed = 2;
    m_shown_score = 0;
    m_game_kind = 0;
    m_paused = false;
    m_demo = false;
    m_settings_backup = OConfig();
    m_backup_valid = false;
    m_player_name.clear();
    m_scores.Clear();
    m_window_mode = true;
    m_chatty_level = 2;
}

void AGameWnd::KeepBadFile()
{
    // Through a link the file it leads to is set aside: the link then leads to the next save.
    const std::string file = ResolveFileLinks(m_options_file);
    std::string bad;
    bool kept = false;
    int error = 0;
    for (int n = 1; n <= kMaxBadCopies && !kept; ++n) {
        bad = file + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        kept = MoveWithoutReplacing(file, bad);
        error = errno;
        if (!kept && error != EEXIST)
            break;
    }
    // A damaged file that could not be set aside still holds what the player had.
    m_leave_file_alone = !kept;
    if (m_bad_file_reported)
        return;
    m_bad_file_reported = true;
    if (kept)
        TellPlayer("The saved options, scores and game in\n" + m_options_file +
                   "\nare damaged or from another build. The file is kept as\n" + bad +
                   "\nand the game starts with factory settings.");
    else
        TellPlayer("The saved options, scores and game in\n" + m_options_file +
                   "\nare damaged or from another build and could not be set aside (" + std::strerror(error) +
                   ").\nThe game starts with factory settings and does not save over that file.");
}

void AGameWnd::LoadOptions(bool at_construction)
{
    std::string text;
    FileFault fault = kFileMissing;
    int error = 0;
    const bool read = !m_options_file.empty() &&
                      ReadEncipheredFile(m_options_file.c_str(), text, QV_KEY_OPTIONS,
                                         static_cast<int>(std::strlen(QV_KEY_OPTIONS)), &fault, &error);
    // A folder in the file's place holds nothing of the player's: the save reports it.
    if (!read && fault == kFileUnreadable && error == EISDIR)
        fault = kFileMissing;
    const bool good = read && TakeOptionsText(text);
    g_options_file_bad = !good;
    m_leave_file_alone = false;
    if (!good) {
        // Nothing of a bad file is kept in the tree, its saved game included.
        m_options = OConfig();
        FactorySettings();
        if (read || fault == kFileDamaged) {
            KeepBadFile();
        } else if (fault == kFileUnreadable) {
            // Not damaged: the player's file stays as it is, and so does everything in it.
            m_leave_file_alone = true;
            if (!m_unreadable_reported) {
                m_unreadable_reported = true;
                TellPlayer("The saved options, scores and game in\n" + m_options_file + "\n" +
                           DescribeFileFault(fault, error) +
                           ".\nThe game starts with factory settings and does not save over that file.");
            }
        }
    }
    if (!at_construction) {
        if (!m_autosave)
            g_new_game_needed = true;
        if (m_score_counter)
            m_score_counter->SetValue(m_shown_score);
    }
    g_sound.m_enabled = m_sound;
}

void AGameWnd::AcceptOptions(const OptionsChoice& choice)
{
    m_difficulty = InRange(choice.difficulty, 0, kLevels - 1, m_difficulty);
    m_sound = choice.sound;
    g_chatty_enabled = choice.chatty;
    g_sound.m_enabled = m_sound;
    m_autosave = choice.autosave;
    m_game_kind = InRange(choice.game_kind, 0, kKinds - 1, m_game_kind);
    m_game_speed = InRange(choice.game_speed, 0, kMaxSpeed, m_game_speed);
    m_chatty_level = InRange(choice.chatty_level, 0, kMaxChattyLevel, m_chatty_level);
    if (m_demo && m_backup_valid) {
        // The demo gives the kept settings back when it ends; they are the chosen ones now.
        m_settings_backup.SetInt("Sound", m_sound);
        m_settings_backup.SetInt("Autosave", m_autosave);
        m_settings_backup.SetInt("Level", m_difficulty);
        m_settings_backup.SetInt("GameSpeed", m_game_speed);
        m_settings_backup.SetInt("GameKind", m_game_kind);
    }
    ApplyOptions();
    UpdatePanelLabels();
    // This class's save: the tree keeps the saved game it already holds.
    AGameWnd::SaveOptions();
}

// Panel -----------------------------------------------------------------------------------

bool AGameWnd::Build()
{
    LoadGameResources();
    return BuildPanel();
}

bool AGameWnd::BuildPanel()
{
    m_dragging = false;
    m_demo = false;

    m_link_button = new OClipButton();
    if (g_button_clips.size() > 1)
        m_link_button->CopyFrom(g_button_clips[1], 0);
    m_link_button->m_pos[0] = 595;
    m_link_button->m_pos[1] = 566;
    m_link_button->m_pos[2] = -1;
    m_link_button->m_shape_hit = true;
    AddControl(m_link_button);

    struct Row {
        CBubleButton** field;
        const char* text;
        int font;
        int x, y;
        double factor;
    };
    const Row rows[] = {
        {&m_menu_button, "Menu", 0, 625, 66, 0.8}, {&m_at_button, "@", 1, 600, 16, 0.65},
        {&m_exit_button, "x", 1, 756, 16, 0.65},   {&m_minimise_button, "_", 1, 678, 16, 0.65},
        {&m_help_button, "?", 1, 640, 16, 0.65},   {&m_full_screen_button, "^", 1, 717, 16, 0.65},
    };
    for (const Row& row : rows) {
        auto* button = new CBubleButton(this, g_bubble_fonts[row.font], kLabelDepth, g_letter_bubble_clip);
        button->SetText(row.text, row.x, row.y, kLabelZ, Spacing(row.font, row.factor));
        AddWidget(button);
        *row.field = button;
    }
    SortByDepth();

    auto* score = new CLabel(this, g_bubble_fonts[1], kLabelDepth, g_letter_bubble_clip);
    score->SetText("Score", 0, 190, kLabelZ, Spacing(1, 0.65));
    score->MoveTo(600 + (m_view_width - 600 - score->GetWidth()) / 2, 190, kLabelZ);
    AddWidget(score);

    m_score_counter = new AClipNum(this, g_score_digits, 0, 6, 618, 230, -3, -100);

    LoadOptions(false);
    UpdatePanelLabels();
    g_sound.m_enabled = m_sound;
    // A game left paused comes back paused, with its labels.
    if (m_paused && !m_paused_label)
        Pause();
    return true;
}

void AGameWnd::UpdatePanelLabels()
{
    struct Item {
        CLabel** label;
        const char* text;
        int y;
    };
    const Item items[] = {
        {&m_kind_label, g_kind_names[InRange(m_game_kind, 0, kKinds - 1, 0)], 110},
        {&m_level_label, g_level_names[InRange(m_difficulty, 0, kLevels - 1, 0)], 145},
    };
    for (const Item& item : items) {
        if (!*item.label) {
            *item.label = new CLabel(this, g_bubble_fonts[1], kLabelDepth, g_letter_bubble_clip);
            AddWidget(*item.label);
        }
        CLabel* label = *item.label;
        label->SetText(item.text, 0, item.y, kLabelZ, Spacing(1, 0.8));
        label->MoveTo(kPanelFaceLeft + (m_view_width - kPanelFaceLeft - label->GetWidth()) / 2, item.y,
                      kLabelZ);
    }
}

CLabel* AGameWnd::MakeJigglingLabel(const char* text, LabelPlace place, int x, int y)
{
    auto* label = new CLabel(this, g_bubble_fonts[1], kLabelDepth, g_letter_bubble_clip);
    label->SetText(text, 0, y, kLabelZ, Spacing(1, 0.8));
    const int w = label->GetWidth();
    if (place == LabelPlace::kCentred)
        x = HalfDown(kPanelLeft - w);
    else if (place == LabelPlace::kRightAligned)
        x = kPanelLeft - w;
    // Placed while still: a jiggling label's move only shifts the homes, and the letters would
    // crawl there one pixel a tick.
    label->MoveTo(x, y, kLabelZ);
    label->SetMode(1);
    AddWidget(label);
    return label;
}

void AGameWnd::RemoveLabel(CLabel*& label)
{
    if (!label)
        return;
    RemoveWidget(label, true);
    label = nullptr;
}

// Play states -----------------------------------------------------------------------------

void AGameWnd::NewGame()
{
    m_shown_score = 0;
    if (m_score_counter)
        m_score_counter->SetValue(0);
    m_settings_backup = OConfig();
    m_backup_valid = false;
    UpdatePanelLabels();
    g_new_game_needed = false;
    m_game_over_pending = false;
}

void AGameWnd::GameOver()
{
    if (m_score_counter)
        m_score_counter->SetValue(m_shown_score);
    RedrawAll();
    ShowGameOverWnd();
    m_game_over_pending = true;
}

void AGameWnd::Pause()
{
    m_paused = true;
    RemoveLabel(m_paused_label);
    RemoveLabel(m_click_label);
    m_paused_label = MakeJigglingLabel("Paused", LabelPlace::kCentred, 0, 200);
    m_click_label = MakeJigglingLabel("Click to play", LabelPlace::kCentred, 0, 300);
}

void AGameWnd::Resume()
{
    m_paused = false;
    RemoveLabel(m_paused_label);
    RemoveLabel(m_click_label);
}

void AGameWnd::StartDemo(bool backup)
{
    if (m_demo)
        return;
    // Two places of their own, so they read as two phrases: "Demo mode" under the line of the
    // lowest row (y 510), left of the launcher (x 288 to 334); "Click to play" centred above
    // that line. The jiggle reaches five pixels further each way.
    m_demo_label = MakeJigglingLabel("Demo mode", LabelPlace::kAtX, kDemoLabelX, kDemoLabelY);
    RemoveLabel(m_click_label);
    m_click_label = MakeJigglingLabel("Click to play", LabelPlace::kCentred, 0, kDemoClickY);
    if (backup)
        BackupSettings();
    m_demo = true;
}

void AGameWnd::StopDemo(bool restore)
{
    m_demo = false;
    if (restore)
        RestoreSettings();
    RemoveLabel(m_demo_label);
    RemoveLabel(m_click_label);
    RedrawAll();
}

void AGameWnd::BackupSettings()
{
    m_settings_backup = OConfig();
    m_settings_backup.SetInt("Sound", m_sound);
    m_settings_backup.SetInt("Autosave", m_autosave);
    m_settings_backup.SetInt("Level", m_difficulty);
    m_settings_backup.SetInt("GameSpeed", m_game_speed);
    m_settings_backup.SetInt("Score", m_shown_score);
    m_settings_backup.SetInt("GameKind", m_game_kind);
    m_backup_valid = true;
}

void AGameWnd::RestoreSettings()
{
    if (!m_backup_valid)
        return;
    OConfig& b = m_settings_backup;
    m_sound = b.GetInt("Sound", m_sound) != 0;
    m_autosave = b.GetInt("Autosave", m_autosave) != 0;
    m_difficulty = InRange(b.GetInt("Level", m_difficulty), 0, kLevels - 1, m_difficulty);
    m_game_speed = InRange(b.GetInt("GameSpeed", m_game_speed), 0, kMaxSpeed, m_game_speed);
    m_shown_score = b.GetInt("Score", m_shown_score);
    m_game_kind = InRange(b.GetInt("GameKind", m_game_kind), 0, kKinds - 1, m_game_kind);
    if (m_score_counter)
        m_score_counter->SetValue(m_shown_score);
    RedrawAll();
}

// Ticks and input -------------------------------------------------------------------------

void AGameWnd::Tick(int elapsed_ms)
{
    if (g_new_game_needed && !m_game_over_pending && !m_demo) {
        NewGame();
        g_new_game_needed = false;
        AMyEngine::Tick(elapsed_ms);
        return;
    }
    if (m_window && !m_window->IsForeground() && !m_paused && !m_demo) {
        Pause();
        OEngine::Tick(elapsed_ms);
        return;
    }
    if (m_dragging) {
        if (m_window) {
            int cx = 0, cy = 0;
            m_window->GetCursorPos(&cx, &cy);
            m_window->SetPosition(m_window->m_window_x + cx - m_drag_origin[0],
                                  m_window->m_window_y + cy - m_drag_origin[1], 0, 0);
        }
        OEngine::Tick(elapsed_ms);
        return;
    }
    if (!m_counter_recorded) {
        m_counter_recorded = true;
        g_counter_score = m_shown_score;
    } else if (m_shown_score != g_counter_score) {
        g_counter_score = m_shown_score;
        if (m_score_counter)
            m_score_counter->SetValue(m_shown_score);
    }
    AMyEngine::Tick(elapsed_ms);
}

OClipControl* AGameWnd::OnMouseMove(int x, int y)
{
    return AMyEngine::OnMouseMove(x, y);
}

int AGameWnd::OnRButtonDown(int, int)
{
    if (!m_paused && !m_demo)
        Pause();
    return 0;
}

OClipControl* AGameWnd::OnLButtonDown(int x, int y)
{
    if (y <= 10 && x <= 800) {
        m_drag_origin[0] = x;
        m_drag_origin[1] = y;
        m_dragging = true;
        return nullptr;
    }
    return OEngine::OnLButtonDown(x, y);
}

OClipControl* AGameWnd::OnLButtonUp(int x, int y)
{
    m_dragging = false;
    OClipControl* result = AMyEngine::OnLButtonUp(x, y);
    if (m_paused) {
        Resume();
        return result;
    }
    if (m_demo && x < 590 && y > 7)
        StopDemo(true);
    if (result)
        g_sound.Play(kClickSound, false);
    return result;
}

int AGameWnd::OnKeyDown(int key, int modifiers)
{
    if (m_demo) {
        StopDemo(true);
        return OEngine::OnKeyDown(key, modifiers);
    }
    if (m_paused)
        Resume();
    if ((key == VK_ESCAPE || key == kPauseKey) && !m_paused)
        Pause();
    return OEngine::OnKeyDown(key, modifiers);
}

void AGameWnd::OnClick(void* source)
{
    if (!source)
        return;
    if (source == m_exit_button) {
        // With Autosave the game and the options are saved at shut-down: nothing to ask.
        if (m_autosave) {
            if (m_window)
                m_window->Close();
        } else {
            ShowExitWnd();
        }
    } else if (source == m_minimise_button) {
        if (m_window)
            m_window->Restore(false);
    } else if (source == m_help_button) {
        ShowHelpWnd();
    } else if (source == m_at_button) {
        ShellOpen(g_at_button_url.c_str());
    } else if (source == m_full_screen_button) {
        if (m_window) {
            if (m_window->m_full_screen)
                m_window->LeaveFullScreen();
            else
                m_window->EnterFullScreen();
            m_window_mode = m_window->m_full_screen;
        }
    } else if (source == static_cast<OClipControl*>(m_link_button)) {
        ShellOpen(g_panel_link_url.c_str());
    } else if (source == m_menu_button) {
        ShowMenuWnd();
    }
}

void AGameWnd::OnChildClosed(OEngine* child, int result)
{
    // The options screen hands its accepted choice over through AcceptOptions.
    if (child && child == g_options_wnd)
        return;
    if (child && child == g_exit_wnd && result == 0) {
        if (m_window)
            m_window->Close();
        return;
    }
    RedrawDirty();
    RedrawAll();
}

void AGameWnd::Show(OEngine** current_slot)
{
    if (m_window) {
        if (m_window_mode)
            m_window->EnterFullScreen();
        else
            m_window->LeaveFullScreen();
    }
    OEngine::Show(current_slot);
}
