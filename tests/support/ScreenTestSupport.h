#pragma once
// Helpers for the screen tests: the fake platform with a window created on it, and clips
// made of plain colours.

#include "engine/OScreenWindow.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class OClip;
class OBitmap;

namespace screen_test {

class TestWindow : public OScreenWindow {
public:
    bool OnCreate() override { return true; }
};

// Installs the fake platform and creates a window of the given size with a 30 ms frame.
class ScreenEnv {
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

// Window images of the same scene redrawn two ways: they must agree after every tick. Reports the
// first tick that differs and its first differing pixel.
void ExpectSameImagesEveryTick(const std::vector<std::vector<uint32_t>>& expected,
                               const std::vector<std::vector<uint32_t>>& actual, int width);

// While it lives, QV_HOME names a fresh temporary folder (the save folder), removed at the end.
class TempSaveFolder {
public:
    TempSaveFolder();
    ~TempSaveFolder();
    TempSaveFolder(const TempSaveFolder&) = delete;
    TempSaveFolder& operator=(const TempSaveFolder&) = delete;

    std::string m_path;

private:
    std::string m_old;
    bool m_had_old = false;
};

// Clears the screen stack's globals around each test, so one test's screens never reach the next.
class ScreenGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace screen_test
