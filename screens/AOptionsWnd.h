#pragma once
// The options dialog: difficulty, game kind, speed, sound and music with their volumes, the
// chatty voice comments with their level, and Autosave. Sound, music and both volumes change at
// once and cancel undoes them; the rest reaches the game screen only when the dialog is
// accepted. A new difficulty or game kind asks first whether to start a new game.
#include "screens/AFramedWnd.h"

#include "screens/AGameWnd.h"

class AProgressBar;
class ARadioGroup;
class OClipCheckBox;

// A click on volume cell 0..4 sets 0, 16383, 32767, 49151 or 65535.
int VolumeOfCell(int cell);
// The level a volume bar shows for a volume: 0 for 0, 5 (every cell) for 65535, else
// volume * 4 / 65535 + 1, so a clicked cell's volume comes back as that cell and -1 (no audio
// device) shows as 1.
int VolumeBarLevel(int volume);

class AOptionsWnd : public AFramedWnd {
public:
    static constexpr int kBarCells = 5;

    AOptionsWnd(OWindow* window, int x, int y, int width, int height);
    ~AOptionsWnd() override;

    void Tick(int elapsed_ms) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    void OnClick(void* source) override;
    void OnChildClosed(OEngine* child, int result) override;
    void Show(OEngine** current_slot) override;
    bool Build() override;
    void OnOk() override;
    void OnCancel() override;

    // What the controls now say, as the game screen takes it when the dialog is accepted.
    OptionsChoice Choice() const;

    ARadioGroup* m_level_radio = nullptr;
    int m_undo_level = 0;
    int m_undo_kind = 0;
    bool m_undo_music = false;
    bool m_undo_sound = false;
    int m_undo_music_volume = -1;
    int m_undo_sound_volume = -1;
    CBubleButton* m_novice_label = nullptr;
    CBubleButton* m_expert_label = nullptr;
    CBubleButton* m_master_label = nullptr;
    CBubleButton* m_music_label = nullptr;
    CBubleButton* m_sound_label = nullptr;
    CBubleButton* m_autosave_label = nullptr;
    CBubleButton* m_strategy_label = nullptr;
    CBubleButton* m_arcade_label = nullptr;
    CBubleButton* m_chatty_label = nullptr;
    CLabel* m_speed_label = nullptr;
    OClipCheckBox* m_sound_box = nullptr;
    OClipCheckBox* m_chatty_box = nullptr;
    OClipCheckBox* m_music_box = nullptr;
    OClipCheckBox* m_autosave_box = nullptr;
    ARadioGroup* m_kind_radio = nullptr;
    AProgressBar* m_sound_volume_bar = nullptr;
    AProgressBar* m_music_volume_bar = nullptr;
    AProgressBar* m_chatty_bar = nullptr;
    AProgressBar* m_speed_bar = nullptr;
    int m_selected_level = 0;

private:
    AGameWnd* Game() const;
    CBubleButton* BoxLabel(OClipCheckBox* box, const char* text);
    void SelectLevel(int level);
    // The music option as the box now shows it, played or stopped at once.
    void TakeMusicBox();
    // Hands the choice to the game screen, then closes with Ok.
    void Accept();
};
