/*
 * Chooses a sound from a ball's group and an action, and spaces out the sounds it queues. The
 * constructor reads the lists from the configuration, loads the sounds they name and gives ids to
 * the voice files found in folders. Most requests then put a random id from the matching list into
 * the queue, which Update empties as time passes. Voices, PlayNow and the immediate form of
 * PlayAction5 go straight to the sound engine and ignore the queue and its gap.
 */
#include "game/grid/CSoundStorage.h"

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

// These are shared by all instances, and constructing a storage resets them. The two flags tell a
// remembered id from the initial 0.
int g_sound_countdown = 0;
int g_last_move_sound = 0;
bool g_last_move_sound_set = false;
int g_last_hover_sound = 0;
bool g_last_hover_sound_set = false;

namespace {

// The index is the group number returned by GroupOf; the name is the first part of the
// configuration key.
const char* const kGroupNames[kSoundGroups] = {"cball", "face1",  "face2",  "face3",
                                               "face4", "bonus3", "bonus4", "bonuses"};
// Groups past the plain ball's (0) and its four faces' (1-4).
constexpr int kFireballGroup = 5;
constexpr int kBombGroup = 6;
constexpr int kOtherBonusGroup = 7;

bool IsWavName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    // Lowering the case accepts "A.WAV" too; the length test above keeps the subtraction from
    // wrapping.
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wav";
}

// A random id of a list that is not empty.
int PickOne(const std::vector<int>& ids)
{
    // An empty list would mean a remainder by zero here, so callers test for that first.
    return ids[static_cast<size_t>(Rand() % static_cast<int>(ids.size()))];
}

}  // namespace

CSoundStorage::CSoundStorage(OSound& sound, const std::string& root) : m_sound(sound), m_root(root)
{
    g_sound_countdown = 0;
    g_last_move_sound = 0;
    g_last_move_sound_set = false;
    g_last_hover_sound = 0;
    g_last_hover_sound_set = false;

    std::string text;
    // On failure the lists stay empty and the voice folders are not scanned, so requests by ball
    // or voice find nothing to play; PlayNow still passes its id on.
    if (!ReadEncipheredFile((m_root + "wav/sounds.cfg").c_str(), text, QV_KEY_GAME, 8))
        return;
    m_sound_list.LoadFromString(text);
    m_loaded = true;
    for (int g = 0; g < kSoundGroups; ++g)
        LoadGroup(kGroupNames[g], g);
    ScanVoiceFolders();
}

CSoundStorage::~CSoundStorage() = default;

int CSoundStorage::GroupOf(const CBall* ball)
{
    // The ball must not be null. Codes 0 to 99 are plain balls, grouped by face: face 3 gives
    // group 3, and face 0 or one above 4 gives group 0. From 100 up the face is not looked at.
    const int code = ball->m_color;
    if (code >= 0 && code <= 99)
        return ball->m_character >= 1 && ball->m_character <= 4 ? ball->m_character : 0;
    if (code == kFireballCode)
        return kFireballGroup;
    if (code / 100 == kKindBomb)
        return kBombGroup;
    return kOtherBonusGroup;
}

const char* CSoundStorage::GroupName(int group)
{
    return group >= 0 && group < kSoundGroups ? kGroupNames[group] : "";
}

void CSoundStorage::LoadGroup(const char* name, int group)
{
    for (int k = 1; k <= kSoundActions; ++k) {
        // Actions count from 1 in the keys and from 0 in the table, so "face1.a2" lands in slot 1
        // of group 1.
        const std::string key = std::string(name) + ".a" + std::to_string(k);
        int count = 0;
        int* ids = m_sound_list.GetIntArray(key.c_str(), &count);
        std::vector<int>& list = m_group_sounds[group][k - 1];
        // A null array gives an empty list, whatever the count says. The array is copied because
        // it is freed on the next line.
        list.assign(ids, ids + (ids ? count : 0));
        delete[] ids;
        for (int id : list)
            // Several lists share a sound; it is read once.
            if (!m_sound.m_sounds.count(id))
                m_sound.Load(id, m_root + "wav/" + std::to_string(id) + ".wav");
    }
}

void CSoundStorage::ScanFolder(const std::string& folder, int first_id, std::vector<int>* ids)
{
    // In name order, so the ids do not depend on the file system.
    std::vector<std::string> names;
    std::error_code ec;
    // The error-code forms do not throw on a missing or unreadable folder; the loop just ends,
    // with the names found so far.
    for (std::filesystem::directory_iterator it(m_root + folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && IsWavName(it->path().filename().string()))
            names.push_back(it->path().filename().string());
    }
    // Text order puts "10.wav" before "2.wav". Ids follow this order, so adding a file can shift
    // the ids of those after it.
    std::sort(names.begin(), names.end());
    int id = first_id;
    for (const std::string& name : names) {
        m_sound.Load(id, m_root + folder + name);
        ids->push_back(id);
        ++id;
    }
}

void CSoundStorage::ScanVoiceFolders()
{
    // Ids count up from each base without a check, so the bases must lie further apart than the
    // number of files in a folder.
    ScanFolder("wav/1/", kVoice1Base, &m_voice1);
    ScanFolder("wav/2/", kVoice2Base, &m_voice2);
    ScanFolder("wav/3/", kVoice3Base, &m_voice3);
}

void CSoundStorage::Enqueue(int id)
{
    m_queue.push_back(id);
    // One waiting sound at most: a new one replaces the waiting one half of the time.
    if (m_queue.size() >= 2)
        m_queue.erase(m_queue.begin() + Rand() % static_cast<int>(m_queue.size()));
}

void CSoundStorage::QueueFrom(const CBall* ball, int action)
{
    if (!ball)
        return;
    // action runs from 1 to kSoundActions and is not checked.
    const std::vector<int>& ids = m_group_sounds[GroupOf(ball)][action - 1];
    if (ids.empty())
        return;
    Enqueue(PickOne(ids));
}

void CSoundStorage::QueueNoRepeat(const std::vector<int>& ids, int* last, bool* last_set)
{
    if (ids.empty())
        return;
    if (!*last_set) {
        *last = PickOne(ids);
        *last_set = true;
    }
    // Drawn among the ids that differ from the last one; a list of one id repeats it.
    std::vector<int> others;
    // With ids 5, 7, 9 and 7 as the last one, 5 or 9 is drawn. A last id from another group's list
    // excludes nothing here.
    for (int id : ids)
        if (id != *last)
            others.push_back(id);
    const std::vector<int>& pool = others.empty() ? ids : others;
    const int id = PickOne(pool);
    *last = id;
    // The id counts as the last one even if Enqueue drops it in favour of the sound already
    // waiting.
    Enqueue(id);
}

void CSoundStorage::PlayAction1(const CBall* ball)
{
    QueueFrom(ball, 1);
}

void CSoundStorage::PlayAction2(const CBall* ball)
{
    // Slot 1 is action 2.
    if (ball)
        QueueNoRepeat(m_group_sounds[GroupOf(ball)][1], &g_last_move_sound, &g_last_move_sound_set);
}

void CSoundStorage::PlayAction3(const CBall* ball)
{
    QueueFrom(ball, 3);
}

void CSoundStorage::PlayAction4(const CBall* ball)
{
    QueueFrom(ball, 4);
}

void CSoundStorage::PlayAction5(const CBall* ball, bool at_once)
{
    // Without a ball any group may be drawn; if its list is empty, nothing plays.
    const int group = ball ? GroupOf(ball) : Rand() % kSoundGroups;
    const std::vector<int>& ids = m_group_sounds[group][4];
    if (ids.empty())
        return;
    const int id = PickOne(ids);
    // Only a call without a ball restarts a sound that is already playing.
    if (at_once)
        m_sound.Play(id, ball == nullptr);
    else
        Enqueue(id);
}

void CSoundStorage::PlayAction7(const CBall* ball)
{
    QueueFrom(ball, 7);
}

void CSoundStorage::PlayAction8(const CBall* ball)
{
    QueueFrom(ball, 8);
}

void CSoundStorage::PlayAction8NoRepeat(const CBall* ball)
{
    // Remembers its last id apart from PlayAction2, so the two do not affect each other's choice.
    if (ball)
        QueueNoRepeat(m_group_sounds[GroupOf(ball)][7], &g_last_hover_sound, &g_last_hover_sound_set);
}

void CSoundStorage::PlayVoice(const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    m_sound.Play(PickOne(ids), true);
}

void CSoundStorage::PlayVoice1(const CBall*)
{
    PlayVoice(m_voice1);
}

void CSoundStorage::PlayVoice2(const CBall*)
{
    PlayVoice(m_voice2);
}

void CSoundStorage::PlayVoice3(const CBall*)
{
    PlayVoice(m_voice3);
}

void CSoundStorage::PlayNow(int id, bool restart)
{
    m_sound.Play(id, restart);
}

void CSoundStorage::Update(int elapsed_ms)
{
    // The gap holds only while a sound waits: a sound asked for after a quiet spell plays at
    // the next tick.
    if (m_queue.empty()) {
        g_sound_countdown = 0;
        return;
    }
    // After a quiet spell the countdown is 0, so 16 ms make it -16 and the sound plays; with 0 ms
    // elapsed it waits another tick.
    g_sound_countdown -= elapsed_ms;
    if (g_sound_countdown >= 0)
        return;
    // The gap delays the next sound only if that is queued before the next call; otherwise the
    // empty queue resets the countdown to 0.
    g_sound_countdown = kSoundGap;
    const int id = m_queue.front();
    m_queue.erase(m_queue.begin());
    m_sound.Play(id, true);
}
