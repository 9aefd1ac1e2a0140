#pragma once
// The game sound chooser: reads the sound list "wav/sounds.cfg" (which WAV ids belong to each
// ball group and game action), registers those sounds and the voice comments with the sound
// object, answers each ball event with a random id of the right list and paces the ball
// sounds: a queue of at most one waiting sound, played no sooner than 600 ms after the last.
// Voice comments play at once.

#include "engine/OConfig.h"

#include <string>
#include <vector>

class CBall;
class OSound;

constexpr int kSoundGroups = 8;
constexpr int kSoundActions = 8;
constexpr int kSoundGap = 600;     // ms between two queued sounds
constexpr int kVoice1Base = 5000;  // "wav/1/": praise for a group
constexpr int kVoice2Base = 6000;  // "wav/2/": a shot that removed nothing
constexpr int kVoice3Base = 7000;  // "wav/3/": a big score

// State of the one chooser, reset when a chooser is built: time until the queued sound may
// play (ms), and the id last chosen by action 2 and by the hover sound of action 8 (shared by
// all groups), each with a flag telling whether it was set yet.
extern int g_sound_countdown;
extern int g_last_move_sound;
extern bool g_last_move_sound_set;
extern int g_last_hover_sound;
extern bool g_last_hover_sound_set;

class CSoundStorage {
public:
    // Reads "<root>wav/sounds.cfg" (root is "" for the current folder, else ends with '/'),
    // registers every listed sound and the voice folders with the sound object. IsLoaded()
    // tells whether the sound list could be read.
    explicit CSoundStorage(OSound& sound, const std::string& root = "");
    ~CSoundStorage();
    CSoundStorage(const CSoundStorage&) = delete;
    CSoundStorage& operator=(const CSoundStorage&) = delete;

    bool IsLoaded() const { return m_loaded; }

    // 0 "cball", 1-4 "face1"-"face4", 5 "bonus3", 6 "bonus4", 7 "bonuses".
    static int GroupOf(const CBall* ball);
    static const char* GroupName(int group);

    void LoadGroup(const char* name, int group);
    void ScanVoiceFolders();

    // Queue a random sound of the ball's group for an action; nothing without a ball or for
    // an empty list.
    void PlayAction1(const CBall* ball);
    void PlayAction2(const CBall* ball);  // no immediate repeat
    void PlayAction3(const CBall* ball);
    void PlayAction4(const CBall* ball);
    // With a ball: its group; without: a random group. Queued, or played now with at_once.
    void PlayAction5(const CBall* ball, bool at_once);
    void PlayAction7(const CBall* ball);
    void PlayAction8(const CBall* ball);
    void PlayAction8NoRepeat(const CBall* ball);
    // Comments: a random clip of "wav/1/", "wav/2/" or "wav/3/" plays at once.
    void PlayVoice1(const CBall* ball);
    void PlayVoice2(const CBall* ball);
    void PlayVoice3(const CBall* ball);
    // A fixed effect (the wall bounce, the row push) through the same sound object, at once.
    void PlayNow(int id, bool restart);

    // The pump: plays the queued sound when its time has come.
    void Update(int elapsed_ms);

    void Enqueue(int id);

    // Ids per group and action (index action - 1).
    std::vector<int> m_group_sounds[kSoundGroups][kSoundActions];
    OConfig m_sound_list;
    std::vector<int> m_queue;
    std::vector<int> m_voice1;
    std::vector<int> m_voice3;
    std::vector<int> m_voice2;

private:
    void QueueFrom(const CBall* ball, int action);
    // The no-repeat draw; nothing for an empty list.
    void QueueNoRepeat(const std::vector<int>& ids, int* last, bool* last_set);
    void PlayVoice(const std::vector<int>& ids);
    void ScanFolder(const std::string& folder, int first_id, std::vector<int>* ids);

    OSound& m_sound;
    std::string m_root;
    bool m_loaded = false;
};
