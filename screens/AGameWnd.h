#pragma once
// The shell of the game screen, the root of the screen stack for the whole run: the options
// (one field per saved option), the score tables, the options tree and its file, the side
// panel, the pause, demo and game-over states and the window drag. It holds no game: the game
// screen derives it and fills the hooks left empty here.
#include "engine/OConfig.h"
#include "screens/AMyEngine.h"
#include "screens/TScoresTable.h"

#include <string>

class AClipNum;
class CBubleButton;
class OClipButton;

// The options file could not be read, or held no valid Skins list, at the last load.
extern bool g_options_file_bad;
// The value the score counter showed last.
extern int g_counter_score;
extern const char* const g_kind_names[2];
extern const char* const g_level_names[3];

// What the options screen hands over when it is accepted.
struct OptionsChoice {
    int difficulty = 0;
    bool sound = true;
    bool chatty = true;
    bool autosave = false;
    int game_kind = 0;
    int game_speed = 2;
    int chatty_level = 2;
};

class AGameWnd : public AMyEngine {
public:
    // Reads the options file and at once writes it back (creating it on the first run).
    AGameWnd(OWindow* window, int x, int y, int width, int height);
    ~AGameWnd() override;

    // Ranges of the options; a value read outside its range takes the key's default.
    static constexpr int kLevels = 3;
    static constexpr int kKinds = 2;
    static constexpr int kMaxSpeed = 5;
    static constexpr int kMaxChattyLevel = 5;
    static constexpr int kMaxVolume = 65535;
    // The game-over screen's name edit takes this many characters.
    static constexpr size_t kPlayerNameLength = 50;
    static constexpr int kSkins = 9;
    // The Skins list is written as the nine values and 27 zeros.
    static constexpr int kSkinsStored = 36;

    // Loads the game's resources, then lays out the panel.
    virtual bool Build();
    virtual bool BuildPanel();
    virtual void NewGame();
    // Writes the options file; false (the options stay in memory) when it fails. The first
    // failure is told to the player, later ones only logged until a save succeeds again; every
    // save tries anew. A file that could not be read at the last load is not written over.
    virtual bool SaveOptions();
    virtual void LoadOptions(bool at_construction);
    virtual void BackupSettings();
    virtual void RestoreSettings();
    virtual void StartDemo(bool backup);
    virtual void StopDemo(bool restore);
    virtual void GameOver();
    virtual void ApplyOptions() {}
    virtual void Pause();
    virtual void Resume();
    virtual void LoadGameResources() {}

    // Takes the options dialog's choice: the fields, ApplyOptions, the panel labels and the
    // file (keeping the saved game it holds). During the demo the choice also replaces the
    // settings kept for the game the demo interrupted, so leaving the demo keeps it.
    void AcceptOptions(const OptionsChoice& choice);
    // Puts every option into the tree, keeping what else it holds (the saved game).
    void StoreOptions();
    // Parses the text of an options file into the tree and the fields, every value clamped.
    // False when the text holds no valid Skins list (the file counts as bad).
    bool TakeOptionsText(const std::string& text);
    // The factory settings; music, volumes, chatty voice, new-game request and skins stay.
    void FactorySettings();
    // Shows the game kind and difficulty on the panel.
    void UpdatePanelLabels();

    void Tick(int elapsed_ms) override;
    OClipControl* OnMouseMove(int x, int y) override;
    int OnRButtonDown(int x, int y) override;
    OClipControl* OnLButtonDown(int x, int y) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void OnClick(void* source) override;
    void OnChildClosed(OEngine* child, int result) override;
    void Show(OEngine** current_slot) override;

    std::string m_player_name;
    TScoresTable m_scores;
    OConfig m_options;
    // Empty when there is no folder to keep it in: nothing is read or written then.
    std::string m_options_file;
    int m_skins[kSkins] = {};
    int m_drag_origin[2] = {};
    bool m_dragging = false;
    OClipButton* m_link_button = nullptr;
    CBubleButton* m_menu_button = nullptr;
    CBubleButton* m_help_button = nullptr;
    CBubleButton* m_minimise_button = nullptr;
    CBubleButton* m_exit_button = nullptr;
    CBubleButton* m_at_button = nullptr;
    CBubleButton* m_full_screen_button = nullptr;
    CLabel* m_paused_label = nullptr;
    CLabel* m_click_label = nullptr;
    CLabel* m_demo_label = nullptr;
    AClipNum* m_score_counter = nullptr;  // owned
    CLabel* m_level_label = nullptr;
    CLabel* m_kind_label = nullptr;
    bool m_game_over_pending = false;
    bool m_sound = false;
    bool m_autosave = false;
    bool m_demo = false;
    bool m_paused = false;
    int m_difficulty = 0;
    int m_game_kind = 0;
    int m_game_speed = 2;
    int m_shown_score = 0;
    bool m_window_mode = false;
    int m_chatty_level = 2;
    OConfig m_settings_backup;
    bool m_backup_valid = false;

protected:
    // Where a jiggling label's left edge goes: at x, centred on the playing area, or ending at
    // the playing area's right edge.
    enum class LabelPlace { kAtX, kCentred, kRightAligned };
    // A bubble-letter label of font 1 on this screen, placed, then jiggling, added as a widget.
    CLabel* MakeJigglingLabel(const char* text, LabelPlace place, int x, int y);
    void RemoveLabel(CLabel*& label);
    // The volumes the file stores: the sound's and the music's line as they are now.
    static int CurrentSoundVolume();
    static int CurrentMusicVolume();

private:
    // A damaged or foreign file is set aside under a name no earlier one has, and said once.
    void KeepBadFile();
    // A message box for the player; its text goes to standard error as well.
    static void TellPlayer(const std::string& text);
    void ReportSaveFailure(const std::string& why);

    bool m_counter_recorded = false;
    bool m_bad_file_reported = false;
    // The file is there but was not read (unreadable, or damaged and not set aside): it holds
    // the player's data, so nothing is written over it in this run.
    bool m_leave_file_alone = false;
    bool m_unreadable_reported = false;
    // A failed save was told; cleared by the next save that succeeds.
    bool m_save_failure_reported = false;
};
