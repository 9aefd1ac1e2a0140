#pragma once
// Sound effects: WAV files loaded once under integer ids and played many times.
// Mode 0 plays every sound on the one program voice (a busy voice drops the new sound, or with
// restart cuts the old one); mode 1 gives every sound a voice of its own with its own volume, so
// different sounds mix. Mode 1 needs an open audio device.

#include "engine/OSoundData.h"
#include "engine/OVolumeOut.h"
#include "platform/Audio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class OWindow;

class OSound {
public:
    struct WavInfoStruct {
        std::string m_file_name;
        OSoundData::Image m_image;                 // the whole file; dropped once an own voice holds it
        std::unique_ptr<OSoundData> m_sound_data;  // own voice in mode 1; null in mode 0
        int m_image_voice = -1;                    // voice used on the program voice in mode 0
    };

    explicit OSound(IAudio& audio);
    ~OSound();
    OSound(const OSound&) = delete;
    OSound& operator=(const OSound&) = delete;

    // 0 or 1; mode 1 fails (and mode 0 stays) while no audio device is open. The window is not
    // needed on this platform.
    bool SetMode(OWindow* window, int mode);
    // Loads a WAV file under an id, replacing the sound of that id. False (and the id has no sound,
    // not even an older one) when the file cannot be read or is not a usable WAV file.
    bool Load(int id, const std::string& path);
    // The same from a file image already in memory; name is kept as the file name.
    bool LoadFromImage(int id, const std::string& name, std::vector<unsigned char> image);
    void Play(int id, bool restart);
    // Has no effect.
    void Stop(int id);
    // -1 frees every sound.
    void Unload(int id);
    // 0..65535: the wave line's volume in mode 0, every own voice's attenuation in mode 1.
    void SetVolume(int volume);
    void ReleaseDirectSound();
    std::unique_ptr<OSoundData> CreateSoundData(const OSoundData::Image& image);
    // Frees every sound and, in mode 0, gives the wave line back its volume from construction.
    // The destructor does the same.
    void ShutDown();

    bool m_enabled = true;
    OVolumeOut m_volume_out;
    int m_saved_volume;
    int m_volume = 0x8000;
    int m_mode = 0;
    std::map<int, WavInfoStruct> m_sounds;

private:
    // Mode 1: an own voice from the file image, or the sound's program voice when the image is gone.
    void GiveOwnVoice(WavInfoStruct& info);

    IAudio& m_audio;
};

// The program's sound object (engine/OAudioSystem.cpp).
extern OSound g_sound;
