// The options loader on arbitrary text: every value lands in its range, the player name is
// clean, and options written back read the same.
#include "game/shot/ExplodeControl.h"
#include "screens/AGameWnd.h"
#include "screens/ScreenRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

std::unique_ptr<AGameWnd> g_wnd;
std::string g_folder;

void RemoveFolder()
{
    g_wnd.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

auto Fields(const AGameWnd& w)
{
    return std::make_tuple(w.m_autosave, w.m_sound, w.m_paused, w.m_difficulty, w.m_game_speed, w.m_shown_score,
                           w.m_game_kind, w.m_window_mode, w.m_chatty_level, w.m_player_name, g_music_enabled,
                           g_new_game_needed, g_chatty_enabled);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The window's options file goes to a folder of its own, never the real home.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_fuzz_options_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_folder = pattern;
    ::setenv("QV_HOME", g_folder.c_str(), 1);
    g_wnd = std::make_unique<AGameWnd>(nullptr, 0, 0, 800, 600);
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AGameWnd& w = *g_wnd;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool good = w.TakeOptionsText(text);
    if (w.m_difficulty < 0 || w.m_difficulty >= AGameWnd::kLevels || w.m_game_kind < 0 ||
        w.m_game_kind >= AGameWnd::kKinds || w.m_game_speed < 0 || w.m_game_speed > AGameWnd::kMaxSpeed ||
        w.m_chatty_level < 0 || w.m_chatty_level > AGameWnd::kMaxChattyLevel || w.m_shown_score < 0 ||
        w.m_player_name.size() > AGameWnd::kPlayerNameLength)
        std::abort();
    for (const char c : w.m_player_name)
        if (c < 32 || c > 126)
            std::abort();
    if (!good)
        return 0;
    // Written back and read again, every option stays as it was.
    const auto before = Fields(w);
    w.StoreOptions();
    const std::string written = w.m_options.ToText();
    if (!w.TakeOptionsText(written) || Fields(w) != before)
        std::abort();
    return 0;
}
