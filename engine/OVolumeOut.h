#pragma once
// One volume line of the program's own audio output: 0 wave output (sound effects),
// 1 synthesizer (music), 2 speakers (everything). Volumes run 0..65535; while no audio device is
// open there is no volume control and reads answer -1.

#include "platform/Audio.h"

class OVolumeOut;

// The object that hears about every volume change: the last one built whose line exists.
extern OVolumeOut* g_volume_notify_target;

class OVolumeOut {
public:
    using ChangeCallback = void (*)(int volume, int user_data);

    OVolumeOut(IAudio& audio, unsigned char kind);
    virtual ~OVolumeOut();

    virtual bool HasVolumeControl();
    virtual bool Unmute();
    virtual bool Mute();
    virtual int GetSteps();
    virtual int GetMinVolume();
    virtual int GetMaxVolume();
    // The line's volume, -1 without a volume control.
    virtual int GetVolume();
    // Ignored without a volume control or when the value, compared unsigned, is outside the range
    // (so -1 never changes anything).
    virtual void SetVolume(unsigned int volume);
    virtual void SetChangeCallback(ChangeCallback callback, int user_data);

    // A control of some line changed: the callback hears the new volume when it is this line's.
    void OnControlChange(unsigned int control_id);

    unsigned char m_kind;
    bool m_line_found;
    unsigned int m_volume_control_id;
    ChangeCallback m_callback = nullptr;
    int m_user_data = 0;

private:
    IAudio& m_audio;
};
