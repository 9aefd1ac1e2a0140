/*
 * Installs this object's fakes as the platform services and resets them on destruction; real_text
 * leaves the text service null.
 */
#include "platform/fake/FakePlatform.h"

FakePlatform::FakePlatform(bool real_text)
{
    PlatformServices s;
    s.video = &video;
    s.events = &events;
    s.clock = &clock;
    s.text = real_text ? nullptr : &text;
    s.clipboard = &clipboard;
    s.message_box = &message_box;
    s.shell = &shell;
    SetPlatform(s);
}

FakePlatform::~FakePlatform()
{
    ResetPlatform();
}
