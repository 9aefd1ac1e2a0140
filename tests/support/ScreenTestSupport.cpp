/*
 * Builds the surroundings a screen test needs: a window on the fake platform, plain-colour clips,
 * a temporary save folder and cleared screen globals. ScreenEnv and TempSaveFolder work by
 * lifetime, so a test keeps them alive for as long as its screens run. The clip helpers put a new
 * bitmap in each frame.
 */
#include "tests/support/ScreenTestSupport.h"

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace screen_test {

ScreenEnv::ScreenEnv(int width, int height) : m_video(m_platform.video), m_clipboard(m_platform.clipboard)
{
    m_window.SetFrameInterval(30);
    m_window.Create("screen test", "OScreenTest", width, height, 0);
}

OBitmap* SolidBitmap(int width, int height, int color)
{
    OBitmap* b = new OBitmap(width, height);
    b->m_fill_color = color;
    b->Fill(nullptr);
    return b;
}

OClip* SolidClip(int width, int height, const std::vector<int>& colors)
{
    OClip* clip = new OClip(nullptr);
    for (int c : colors)
        clip->AddFrame(SolidBitmap(width, height, c));
    return clip;
}

void AddSolidGroups(OClip* clip, int width, int height, const std::vector<int>& colors)
{
    for (int c : colors)
        clip->AddGroup()->AddFrame(SolidBitmap(width, height, c));
    clip->SetFrame(0, 0);
}

void ExpectSameImagesEveryTick(const std::vector<std::vector<uint32_t>>& expected,
                               const std::vector<std::vector<uint32_t>>& actual, int width)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i])
            continue;
        ASSERT_EQ(expected[i].size(), actual[i].size()) << "tick " << i;
        // The sizes match and the contents do not, so a differing pixel must exist and the walk
        // needs no bound. At width 400, p = 805 is reported as x 5, y 2.
        size_t p = 0;
        while (expected[i][p] == actual[i][p])
            ++p;
        ADD_FAILURE() << "tick " << i << ": first difference at x " << p % width << " y " << p / width;
        return;
    }
}

TempSaveFolder::TempSaveFolder()
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern becomes the real path; on failure
    // m_path stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_save_XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
    const char* old = std::getenv("QV_HOME");
    // Kept apart from the text so that a QV_HOME that was unset is unset again, not left as an
    // empty string.
    m_had_old = old != nullptr;
    if (old)
        m_old = old;
    ::setenv("QV_HOME", m_path.c_str(), 1);
}

TempSaveFolder::~TempSaveFolder()
{
    if (m_had_old)
        ::setenv("QV_HOME", m_old.c_str(), 1);
    else
        ::unsetenv("QV_HOME");
    // Given an error_code, remove_all stores a failed delete there instead of throwing from the
    // destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

void ScreenGlobalsTest::SetUp()
{
    g_current_screen = nullptr;
    g_pressed_screen = nullptr;
}

void ScreenGlobalsTest::TearDown()
{
    g_current_screen = nullptr;
    g_pressed_screen = nullptr;
}

}  // namespace screen_test
