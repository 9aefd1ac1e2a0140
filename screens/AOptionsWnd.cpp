/*
 * Shows the player's settings as radio groups, check boxes and bars and carries the changes to the
 * sound, the music and the game screen. Build creates and places the controls, and Show fills them
 * from the current state and notes the undo values, so Build has to run first. A released control
 * arrives in OnLButtonUp and a clicked bubble label in OnClick; both lead to the same box or radio
 * cell. OnOk either goes straight to Accept or opens the restart question, whose answer comes back
 * through OnChildClosed. Accept gathers the controls with Choice and hands them to the game
 * screen.
 */
#include "screens/AOptionsWnd.h"

#include "engine/CBubleButton.h"
#include "engine/OClip.h"
#include "engine/OClipButton.h"
#include "engine/OClipCheckBox.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "game/shot/ExplodeControl.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "text/AProgressBar.h"
#include "text/ARadioGroup.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kFont = 1;
constexpr int kTextDepth = -10;
constexpr int kVolumeMax = 65535;
// Button clips of the shared set: the check box and the radio and bar cell.
constexpr size_t kBoxClip = 3;
constexpr size_t kCellClip = 7;

// Gives null when the shared set is too short for the index, rather than reading past its end.
const OClip* ButtonClip(size_t index)
{
    return index < g_button_clips.size() ? g_button_clips[index] : nullptr;
}

// A missing clip counts as 0 wide, so the radio labels would then start at x 160 and 410.
int ClipWidth(const OClip* clip)
{
    return clip ? clip->m_width : 0;
}

// The volume the dialog starts from and cancel goes back to.
int SoundVolume()
{
    // In mode 1 the volume is the one g_sound holds itself; in other modes it is asked of the
    // output, which may answer -1.
    return g_sound.m_mode == 1 ? g_sound.m_volume : g_sound.m_volume_out.GetVolume();
}

// Reads g_music_enabled, so a caller has to set that first; TakeMusicBox and OnCancel both do.
void PlayOrStopMusic()
{
    if (g_music_enabled)
        g_music.Play(kMusicRandomTrack);
    else
        g_music.Stop();
}

void Toggle(OClipCheckBox* box)
{
    if (box->m_checked)
        box->Uncheck();
    else
        box->Check();
}

void SetChecked(OClipCheckBox* box, bool on)
{
    if (on)
        box->Check();
    else
        box->Uncheck();
}

}  // namespace

// Five cells span four steps, so dividing by kBarCells - 1 lets the last cell reach exactly 65535.
// The division rounds down: cell 3 gives 196605 / 4 = 49151. Expects a cell from 0 to 4.
int VolumeOfCell(int cell)
{
    return cell * kVolumeMax / (AOptionsWnd::kBarCells - 1);
}

int VolumeBarLevel(int volume)
{
    if (volume == kVolumeMax)
        return AOptionsWnd::kBarCells;
    // Without this case silence would come out as 0 + 1, the same level as volume 16383.
    if (volume == 0)
        return 0;
    // The + 1 makes up for the rounding down in VolumeOfCell: 49151 * 4 / 65535 is just under 3,
    // so it gives 2 + 1 = 3, the cell that was clicked. The product stays within 262140, far
    // inside an int.
    return volume * (AOptionsWnd::kBarCells - 1) / kVolumeMax + 1;
}

AOptionsWnd::AOptionsWnd(OWindow* window, int x, int y, int width, int height)
    : AFramedWnd(window, x, y, width, height)
{
    // The boxes exist from here on, but join the screen only in Build, which is why the destructor
    // has to look whether the screen holds them.
    m_sound_box = new OClipCheckBox();
    m_music_box = new OClipCheckBox();
    m_autosave_box = new OClipCheckBox();
    m_chatty_box = new OClipCheckBox();
}

AOptionsWnd::~AOptionsWnd()
{
    // Groups and bars were given this screen when made, so they go while its base part still
    // exists. If Build never ran they are null and the deletes do nothing.
    delete m_speed_bar;
    delete m_level_radio;
    delete m_music_volume_bar;
    delete m_sound_volume_bar;
    delete m_kind_radio;
    delete m_chatty_bar;
    // Boxes the screen never took (no Build) are still ours.
    for (OClipCheckBox* box : {m_sound_box, m_music_box, m_autosave_box, m_chatty_box})
        if (std::find(m_clips.begin(), m_clips.end(), box) == m_clips.end())
            delete box;
}

// Null when there is no battle field or it is another kind of screen; Show and Accept both test
// for that.
AGameWnd* AOptionsWnd::Game() const
{
    return dynamic_cast<AGameWnd*>(g_battle_field);
}

// The label's place comes from the box's position and width, so the box must be placed first. It
// is added to the screen here; adding it again would have it ticked twice and deleted twice.
CBubleButton* AOptionsWnd::BoxLabel(OClipCheckBox* box, const char* text)
{
    auto* label = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    label->SetText(text, static_cast<int>(box->m_pos[0] + box->m_width + 10), box->m_pos[1], kTextDepth,
                   Spacing(kFont, 0.8));
    AddWidget(label);
    return label;
}

bool AOptionsWnd::Build()
{
    const int w = m_view_width, h = m_view_height;
    const int s = Spacing(kFont, 0.8);
    const OClip* glyph = g_bubble_fonts[kFont][0];
    const int g1 = glyph ? glyph->m_height : 0;
    // Makes a button without adding it to the screen. The radio labels are added in a loop further
    // down.
    auto button = [&](const char* text, int x, int y) {
        auto* b = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
        b->SetText(text, x, y, kTextDepth, s);
        return b;
    };

    // 1. Frame, Ok and cancel.
    UseDialogFrame(0);
    const int button_y = h - 50 - g1;
    m_ok_button = button("Ok", 120, button_y);
    m_cancel_button = button("cancel", 0, button_y);
    // Its width is known only once the text is set, so it is made at x 0 and then moved to end 120
    // short of the right edge, mirroring Ok. In a view 800 wide, a button 100 wide lands at 580.
    m_cancel_button->MoveTo(w - 120 - m_cancel_button->GetWidth(), button_y, kTextDepth);

    // 2. The base and the title.
    AFramedWnd::Build();
    SetTitle("Options", 0);

    // 3. and 4. Difficulty and game kind: radio cells where their templates stand.
    const OClip* cell = ButtonClip(kCellClip);
    const int cell_w = ClipWidth(cell);
    auto radio = [&](const std::vector<std::pair<int, int>>& places) {
        std::vector<OClip*> copies;
        for (const auto& place : places) {
            auto* copy = new OClip();
            copy->CopyFrom(cell, 0);
            copy->m_pos[0] = place.first;
            copy->m_pos[1] = place.second;
            copy->m_pos[2] = kTextDepth;
            copies.push_back(copy);
        }
        // The copies are deleted right after this call, so the group must take what it needs from
        // them while it is being constructed.
        auto* group = new ARadioGroup(this, std::vector<const OClip*>(copies.begin(), copies.end()));
        for (OClip* copy : copies)
            delete copy;
        return group;
    };
    // The order of the places sets the numbers used elsewhere: 0 Novice, 1 Expert, 2 Master, and
    // below 0 Strategy, 1 Arcade. Show, OnClick and Choice rely on it.
    m_level_radio = radio({{150, 75}, {150, 110}, {150, 150}});
    m_novice_label = button("Novice", cell_w + 160, 75);
    m_expert_label = button("Expert", cell_w + 160, 112);
    m_master_label = button("Master", cell_w + 160, 150);
    m_kind_radio = radio({{400, 95}, {400, 130}});
    m_strategy_label = button("Strategy", cell_w + 410, 95);
    m_arcade_label = button("Arcade", cell_w + 410, 130);
    for (CLabel* label : {m_novice_label, m_expert_label, m_master_label, m_strategy_label, m_arcade_label})
        AddWidget(label);

    // 5. Check boxes with their labels.
    const OClip* box_clip = ButtonClip(kBoxClip);
    auto place_box = [&](OClipCheckBox* box, int x, int y) {
        box->CopyFrom(box_clip, 0);
        box->m_pos[0] = x;
        box->m_pos[1] = y;
        box->m_pos[2] = -1;
        AddControl(box);
    };
    place_box(m_sound_box, 210, 313);
    m_sound_label = BoxLabel(m_sound_box, "Sound");
    place_box(m_autosave_box, 300, 465);
    m_autosave_label = BoxLabel(m_autosave_box, "Autosave");
    place_box(m_chatty_box, 210, 360);
    m_chatty_label = BoxLabel(m_chatty_box, "Chatty");
    // Needs the Sound box's height, which is known only after place_box has copied the clip into
    // it.
    place_box(m_music_box, 210, 380 + m_sound_box->m_height);
    m_music_label = BoxLabel(m_music_box, "Music");

    // 6. The bars, five cells each.
    auto bar = [&](int x, int y) {
        auto* b = new AProgressBar(this, kBarCells, x, y, -1, 12, cell);
        // A starting value that Show replaces. Without a game screen the speed and chatty bars
        // keep it.
        b->SetValue(3);
        return b;
    };
    m_speed_bar = bar(390, 235);
    m_speed_label = new CLabel(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_speed_label->SetText("Speed", 0, 235, kTextDepth, s);
    // Right-aligned to end at x 380, 10 before the bar: a label 90 wide starts at 290.
    m_speed_label->MoveTo(380 - m_speed_label->GetWidth(), 235, kTextDepth);
    AddWidget(m_speed_label);
    m_sound_volume_bar = bar(390, 313);
    m_music_volume_bar = bar(390, static_cast<int>(m_music_box->m_pos[1]));
    // 210 + 180 puts this bar at x 390, in line with the others.
    m_chatty_bar = bar(static_cast<int>(m_chatty_box->m_pos[0]) + 180,
                       static_cast<int>(m_chatty_box->m_pos[1]));
    SortByDepth();
    return true;
}

void AOptionsWnd::Show(OEngine** current_slot)
{
    AGameWnd* game = Game();
    if (game)
        m_speed_bar->SetValue(static_cast<unsigned>(std::clamp(game->m_game_speed, 0, kBarCells)));
    // The undo values are taken afresh at each showing, so cancel goes back to the state at this
    // opening.
    m_undo_music = g_music_enabled;
    m_undo_sound = g_sound.m_enabled;
    m_undo_music_volume = g_music.m_volume_out.GetVolume();
    m_undo_sound_volume = SoundVolume();
    m_sound_volume_bar->SetValue(static_cast<unsigned>(VolumeBarLevel(m_undo_sound_volume)));
    m_music_volume_bar->SetValue(static_cast<unsigned>(VolumeBarLevel(m_undo_music_volume)));
    SetChecked(m_music_box, g_music_enabled);
    SetChecked(m_chatty_box, g_chatty_enabled);
    if (game) {
        // The clamped value becomes the undo value too. A stored difficulty of 5 is shown as 2 and
        // remembered as 2, so Ok without a change asks nothing.
        m_selected_level = std::clamp(game->m_difficulty, 0, 2);
        m_undo_kind = std::clamp(game->m_game_kind, 0, 1);
        m_level_radio->Select(static_cast<unsigned>(m_selected_level));
        m_kind_radio->Select(static_cast<unsigned>(m_undo_kind));
        m_chatty_bar->SetValue(static_cast<unsigned>(std::clamp(game->m_chatty_level, 0, kBarCells)));
        m_undo_level = m_selected_level;
        SetChecked(m_sound_box, game->m_sound);
        SetChecked(m_autosave_box, game->m_autosave);
    }
    // Comes last, so the controls already hold their values when the screen is shown.
    AFramedWnd::Show(current_slot);
}

void AOptionsWnd::Tick(int elapsed_ms)
{
    // F1 can switch the music off while the dialog is open.
    if (m_music_box->m_checked != g_music_enabled)
        SetChecked(m_music_box, g_music_enabled);
    AFramedWnd::Tick(elapsed_ms);
}

void AOptionsWnd::TakeMusicBox()
{
    g_music_enabled = m_music_box->m_checked;
    PlayOrStopMusic();
}

OClipControl* AOptionsWnd::OnLButtonUp(int x, int y)
{
    // The base goes first: it tells which control was hit, and the boxes' m_checked is read only
    // after it has handled the release.
    OClipControl* c = AFramedWnd::OnLButtonUp(x, y);
    if (!c)
        return c;
    // These two results are ignored because speed and chatty level are read from the bars in
    // Choice. The volume bars below must act at once.
    m_speed_bar->OnControlClick(c);
    m_chatty_bar->OnControlClick(c);
    if (m_sound_volume_bar->OnControlClick(c))
        g_sound.SetVolume(VolumeOfCell(m_sound_volume_bar->m_value));
    if (m_music_volume_bar->OnControlClick(c))
        g_music.SetVolume(VolumeOfCell(m_music_volume_bar->m_value));
    if (c == m_sound_box)
        g_sound.m_enabled = m_sound_box->m_checked;
    if (c == m_music_box)
        TakeMusicBox();
    m_kind_radio->OnControlClick(c);
    // The level is mirrored in m_selected_level, which OnOk and Choice read; the kind is read from
    // its radio group directly.
    if (m_level_radio->OnControlClick(c))
        m_selected_level = m_level_radio->m_selected;
    return c;
}

// Keeps the field and the radio group in step; setting just one would show one level and accept
// another. Expects 0 to 2.
void AOptionsWnd::SelectLevel(int level)
{
    m_selected_level = level;
    m_level_radio->Select(static_cast<unsigned>(level));
}

void AOptionsWnd::OnClick(void* source)
{
    AFramedWnd::OnClick(source);
    if (!source)
        return;
    if (source == m_strategy_label) {
        m_kind_radio->Select(0);
    } else if (source == m_arcade_label) {
        m_kind_radio->Select(1);
    } else if (source == m_novice_label) {
        SelectLevel(0);
    } else if (source == m_expert_label) {
        SelectLevel(1);
    } else if (source == m_master_label) {
        SelectLevel(2);
    } else if (source == m_autosave_label) {
        // Autosave and Chatty just flip their boxes, which Choice reads later. Music and Sound
        // below must also apply the change, as OnLButtonUp does for a click on the box itself.
        Toggle(m_autosave_box);
    } else if (source == m_chatty_label) {
        Toggle(m_chatty_box);
    } else if (source == m_music_label) {
        Toggle(m_music_box);
        TakeMusicBox();
    } else if (source == m_sound_label) {
        Toggle(m_sound_box);
        g_sound.m_enabled = m_sound_box->m_checked;
    }
}

void AOptionsWnd::OnOk()
{
    // Compares with the values at opening, so going from Expert to Master and back to Expert asks
    // nothing.
    if (m_selected_level != m_undo_level || m_kind_radio->m_selected != m_undo_kind)
        ShowRestartWnd();
    else
        Accept();
}

void AOptionsWnd::OnChildClosed(OEngine* child, int result)
{
    AFramedWnd::OnChildClosed(child, result);
    // The null test matters: with no restart dialog, a null child would otherwise equal
    // g_restart_wnd.
    if (!child || child != g_restart_wnd)
        return;
    if (result == 0) {
        Accept();
        return;
    }
    // Refusing the new game takes back just the level and the kind. The dialog stays open with the
    // other changes in place.
    SelectLevel(m_undo_level);
    m_kind_radio->Select(static_cast<unsigned>(m_undo_kind));
}

void AOptionsWnd::OnCancel()
{
    g_music_enabled = m_undo_music;
    g_sound.m_enabled = m_undo_sound;
    // -1: there was no volume to read, and none was changed.
    if (m_undo_music_volume >= 0)
        g_music.SetVolume(m_undo_music_volume);
    if (m_undo_sound_volume >= 0)
        g_sound.SetVolume(m_undo_sound_volume);
    // Must follow the restoring of g_music_enabled, which decides whether music plays or stops.
    PlayOrStopMusic();
    Close(1);
}

// Music and the two volumes are left out because they have already taken effect.
OptionsChoice AOptionsWnd::Choice() const
{
    OptionsChoice choice;
    choice.difficulty = m_selected_level;
    choice.sound = m_sound_box->m_checked;
    choice.chatty = m_chatty_box->m_checked;
    choice.autosave = m_autosave_box->m_checked;
    choice.game_kind = m_kind_radio->m_selected;
    choice.game_speed = m_speed_bar->m_value;
    choice.chatty_level = m_chatty_bar->m_value;
    return choice;
}

void AOptionsWnd::Accept()
{
    // Taken before the close is heard of, so whoever hears it sees the new options.
    if (AGameWnd* game = Game())
        game->AcceptOptions(Choice());
    // Without a game screen the choice is dropped and the dialog still closes with 0.
    Close(0);
}
