#pragma once
// Helpers for the screen tests: the fake platform with a window created on it, and clips
// made of plain colours.

#include "engine/OScreenWindow.h"
#include "platform/FakePlatform.h"

#include <vector>

class OClip;
class OBitmap;

namespace screen_test {

class TestWindow : public OScreenWindow
{
public:
    bool OnCreate() override { return true; }
};

// Installs the fake platform and creates a window of the given size with a 30 ms frame.
class ScreenEnv
{
public:
    explicit ScreenEnv(int width = 400, int height = 300);

    FakePlatform m_platform;
    FakeVideo& m_video;
    FakeClipboard& m_clipboard;
    TestWindow m_window;
};

// A bitmap of one colour.
OBitmap* SolidBitmap(int width, int height, int color);
// A clip with one frame per colour.
OClip* SolidClip(int width, int height, const std::vector<int>& colors);
// One group per colour, each of one frame (the looks of a control); group 0 current.
void AddSolidGroups(OClip* clip, int width, int height, const std::vector<int>& colors);

} // namespace screen_test
