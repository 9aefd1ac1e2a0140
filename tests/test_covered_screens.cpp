// Screens under others keep no picture of their own: what the window shows must not tell. A
// screen uncovered shows what it showed before it was covered, a window that lost its picture
// while screens are stacked paints them back as they were, and the screens on top look the same
// over a screen that was covered before as over one that never was.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "screens/AFramedWnd.h"
#include "screens/BattleField.h"
#include "screens/AppPaths.h"
#include "engine/OBitmapData.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace program_test;

namespace {

// Longer than any burst and any warm-up.
constexpr int kSettleTicks = 40;
// A colour no screen of the program draws.
constexpr uint32_t kLost = 0xFF00FE;

struct StackCase {
    const char* name;
    std::vector<void (*)()> shows;  // bottom first, over the game screen
    const char* stack;              // as StackText names it
};

const StackCase kStacks[] = {
    {"exit question over the game", {ShowExitWnd}, "exit game"},
    {"menu over the game", {ShowMenuWnd}, "menu game"},
    {"help over the menu", {ShowMenuWnd, ShowHelpWnd}, "help menu game"},
    {"options over the menu", {ShowMenuWnd, ShowOptionsWnd}, "options menu game"},
    {"top 10 over the menu", {ShowMenuWnd, ShowTop10Wnd}, "top10 menu game"},
    {"clear question over the top 10", {ShowMenuWnd, ShowTop10Wnd, ShowClearTop10Wnd}, "clear top10 menu game"},
};

std::vector<uint32_t> Picture(const ProgramDriver& driver)
{
    return driver.Video().m_image;
}

// How many pixels differ, and the first of them.
std::string Difference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual, int width)
{
    if (expected.size() != actual.size())
        return "sizes differ";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (expected[i] != actual[i] && count++ == 0)
            first = i;
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ, first at " + std::to_string(first % width) + "," +
           std::to_string(first / width);
}

// The game at rest with the mouse on an empty spot of the field, ready to be covered.
void StartAtRest(ProgramDriver& driver)
{
    ASSERT_TRUE(driver.Start());
    driver.MoveTo(150, 420);
    // Past the level's opening label.
    driver.Ticks(300);
}

// The two ways a data file can break after start-up.
struct BrokenFile {
    const char* name;
    const char* content;  // null: the file is missing
    const char* fault;    // what standard error says of it
};
const BrokenFile kBrokenFiles[] = {{"missing", nullptr, "not found"}, {"damaged", "not a clip", "is damaged"}};

// A data folder of its own holding only clp/<file>, broken as the case says; removed with the
// object, also when an assertion ends the test early.
class BrokenDataFolder {
public:
    BrokenDataFolder(const BrokenFile& c, const std::string& file)
    {
        char dir[] = "/tmp/qv_broken_XXXXXX";
        if (!mkdtemp(dir))
            return;
        m_folder = dir;
        std::filesystem::create_directory(m_folder + "/clp");
        if (c.content) {
            std::ofstream out(m_folder + "/clp/" + file, std::ios::binary);
            out << c.content;
        }
    }
    ~BrokenDataFolder()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    // Empty when the folder could not be made.
    const std::string& Path() const { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace

TEST(CoveredScreens, UncoveredAndRepaintedScreensShowWhatTheyShowedBefore)
{
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.name);
        ProgramDriver driver;
        StartAtRest(driver);
        const int width = driver.Video().m_width;
        // Each screen's picture just before the next one covers it, bottom first.
        std::vector<std::vector<uint32_t>> before;
        for (void (*show)() : c.shows) {
            g_current_screen->RedrawAll();
            before.push_back(Picture(driver));
            show();
            driver.Ticks(kSettleTicks);
        }
        ASSERT_EQ(StackText(), c.stack);
        EXPECT_EQ(StackFault(), "");

        // The screen on top at rest draws nothing more: a repaint must bring back this picture.
        driver.Ticks(1);
        const std::vector<uint32_t> stacked = Picture(driver);
        driver.LoseAndPaint(kLost);
        EXPECT_EQ(Difference(stacked, Picture(driver), width), "") << "after a repaint";

        // Each screen closed in turn (some close the one below as well) leaves the one it
        // uncovers as it was when it was covered.
        while (g_current_screen != g_battle_field) {
            const std::string top = ScreenName(g_current_screen);
            g_current_screen->Close(1);
            const size_t level = StackOfScreens().size() - 1;
            ASSERT_LT(level, before.size()) << "closing " << top;
            EXPECT_EQ(Difference(before[level], Picture(driver), width), "")
                << ScreenName(g_current_screen) << " uncovered by " << top;
            EXPECT_NE(g_current_screen->m_back_buffer, nullptr);
            driver.Ticks(kSettleTicks);
        }
        EXPECT_EQ(StackText(), "game");
        EXPECT_EQ(StackFault(), "");
    }
}

// A framed screen keeps the screen below only in strips around what its frame hides; they are
// taken from the picture below as the window showed it, also when the screen is shown again
// while on top, standing on a screen that keeps no picture of its own by then.
TEST(CoveredScreens, FramedScreensKeepTheWindowsPictureBelowInTheirStrips)
{
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.name);
        ProgramDriver driver;
        StartAtRest(driver);
        const int width = driver.Video().m_width, height = driver.Video().m_height;
        std::vector<uint32_t> below;
        for (void (*show)() : c.shows) {
            below = Picture(driver);
            show();
            driver.Ticks(kSettleTicks);
        }
        for (int showing = 0; showing < 2; ++showing) {
            SCOPED_TRACE(showing ? "shown again on top" : "first showing");
            auto* framed = dynamic_cast<AFramedWnd*>(g_current_screen);
            ASSERT_NE(framed, nullptr);
            ASSERT_FALSE(framed->m_backdrop.empty());
            size_t compared = 0, differ = 0;
            for (const OClip* piece : framed->m_backdrop) {
                const OBitmap* b = piece->m_frames.at(0);
                for (int y = 0; y < b->GetHeight(); ++y)
                    for (int x = 0; x < b->GetWidth(); ++x) {
                        const int wx = framed->m_view_x + static_cast<int>(piece->m_pos[0]) + x;
                        const int wy = framed->m_view_y + static_cast<int>(piece->m_pos[1]) + y;
                        const bool inside = wx >= 0 && wy >= 0 && wx < width && wy < height;
                        const int expected = inside ? static_cast<int>(below[size_t(wy) * width + wx]) : 0;
                        ++compared;
                        differ += b->GetPixel(x, y) != expected ? 1 : 0;
                    }
            }
            EXPECT_GT(compared, 0u);
            EXPECT_EQ(differ, 0u) << "of " << compared << " pixels";
            c.shows.back()();
            driver.Ticks(kSettleTicks);
            ASSERT_EQ(StackText(), c.stack);
        }
    }
}

// The dialog frames are checked at start-up and let go of; each is read again when a screen
// first shows it and kept from then on: screens stacked share one copy, showing it again reads
// nothing, and what the screens show is the frame of the data set.
TEST(CoveredScreens, DialogFramesAreReadWhenFirstShownThenShared)
{
    auto pixels = [](int index) { return g_dialog_frames.at(size_t(index))->m_frames.at(0)->m_data; };
    auto held = [](int index) { return g_dialog_frames.at(size_t(index))->m_frames.at(0)->HasPixels(); };
    std::vector<std::unique_ptr<OClip>> files;
    for (int index : {0, 1}) {
        files.push_back(std::make_unique<OClip>());
        ASSERT_TRUE(
            files.back()->LoadFromFile(real_data::DataPath("clp/jp" + std::to_string(index) + ".clp").c_str()));
    }
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.name);
        ProgramDriver driver;
        StartAtRest(driver);
        EXPECT_FALSE(held(0));
        EXPECT_FALSE(held(1));
        const OBitmapData* first_read[2] = {nullptr, nullptr};
        for (int round = 0; round < 2; ++round) {
            for (void (*show)() : c.shows) {
                show();
                driver.Ticks(kSettleTicks);
            }
            ASSERT_EQ(StackText(), c.stack);
            bool used[2] = {false, false};
            for (OEngine* s : StackOfScreens()) {
                const auto* framed = dynamic_cast<const AFramedWnd*>(s);
                if (!framed)
                    continue;
                const OBitmap* frame = framed->m_frame->m_frames.at(0);
                int index = -1;
                for (int i : {0, 1})
                    if (frame->m_data == pixels(i))
                        index = i;
                ASSERT_NE(index, -1) << ScreenName(s) << " holds a frame of its own";
                used[index] = true;
                const OBitmap* file = files[size_t(index)]->m_frames.at(0);
                ASSERT_EQ(frame->GetWidth(), file->GetWidth());
                ASSERT_EQ(frame->GetHeight(), file->GetHeight());
                size_t differ = 0;
                for (int y = 0; y < frame->GetHeight(); ++y)
                    for (int x = 0; x < frame->GetWidth(); ++x)
                        differ += frame->GetPixel(x, y) != file->GetPixel(x, y) ? 1 : 0;
                EXPECT_EQ(differ, 0u) << ScreenName(s);
                const size_t mask_size = size_t(frame->GetWidth()) * frame->GetHeight();
                ASSERT_EQ(frame->GetAlphaMask() == nullptr, file->GetAlphaMask() == nullptr);
                if (frame->GetAlphaMask()) {
                    EXPECT_EQ(std::memcmp(frame->GetAlphaMask(), file->GetAlphaMask(), mask_size), 0);
                }
            }
            for (int i : {0, 1}) {
                EXPECT_EQ(held(i), used[i]) << "frame " << i << ", round " << round;
                if (round == 0)
                    first_read[i] = pixels(i);
                else
                    EXPECT_EQ(pixels(i), first_read[i]) << "frame " << i << " read again";
            }
            while (g_current_screen != g_battle_field)
                g_current_screen->Close(1);
            driver.Ticks(kSettleTicks);
        }
    }
}

// A frame file removed or damaged after start-up leaves the screens that use it without their
// frame: they still open and answer, and standard error names the file and what is wrong with it.
TEST(CoveredScreens, DialogFrameBrokenSinceStartUpIsNamedAndTheScreenStillOpens)
{
    const std::string real_folder = g_data_folder;
    for (const BrokenFile& c : kBrokenFiles) {
        SCOPED_TRACE(c.name);
        const BrokenDataFolder broken(c, "jp0.clp");
        const std::string& folder = broken.Path();
        ASSERT_FALSE(folder.empty());
        ProgramDriver driver;
        StartAtRest(driver);
        g_data_folder = folder;
        testing::internal::CaptureStderr();
        ShowMenuWnd();
        driver.Ticks(kSettleTicks);
        const std::string said = testing::internal::GetCapturedStderr();
        g_data_folder = real_folder;
        EXPECT_EQ(StackText(), "menu game");
        EXPECT_NE(said.find(folder + "/clp/jp0.clp " + c.fault), std::string::npos) << said;
        // The frameless menu still answers: its Play button takes it away.
        driver.Click(400, 479);
        driver.Ticks(kSettleTicks);
        EXPECT_EQ(StackText(), "game");
    }
}

namespace {

const OBitmap* GameBackground()
{
    const auto* game = dynamic_cast<const BattleField*>(g_battle_field);
    return game && game->m_background_clip && game->m_background_clip->m_frames.size() == 1
               ? game->m_background_clip->m_frames[0]
               : nullptr;
}

// Whether a screen above the game covers all of it.
bool GameOutOfSight()
{
    for (const OEngine* s : StackOfScreens())
        if (s != g_battle_field && s->m_view_x <= g_battle_field->m_view_x &&
            s->m_view_y <= g_battle_field->m_view_y &&
            s->m_view_x + s->m_view_width >= g_battle_field->m_view_x + g_battle_field->m_view_width &&
            s->m_view_y + s->m_view_height >= g_battle_field->m_view_y + g_battle_field->m_view_height)
            return true;
    return false;
}

}  // namespace

// The game's background picture, and the animations it read, are let go while screens above
// hide the whole game; the background is back, as it was read at start-up, when the game is
// drawn again (the uncovered pictures are compared above).
TEST(CoveredScreens, TheGameHoldsItsBackgroundOnlyWhileInSight)
{
    OClip file;
    ASSERT_TRUE(file.LoadFromFile(real_data::DataPath("clp/10.clp").c_str()));
    const OBitmap* original = file.m_frames.at(0);
    int hidden = 0, in_sight = 0;
    for (const StackCase& c : kStacks) {
        SCOPED_TRACE(c.name);
        ProgramDriver driver;
        StartAtRest(driver);
        const OBitmap* background = GameBackground();
        ASSERT_NE(background, nullptr);
        const int key = background->m_color_key, alpha = background->m_alpha;
        // A face's animation read in play goes with the background, to be read again.
        auto* game = dynamic_cast<BattleField*>(g_battle_field);
        ASSERT_NE(game->m_params.FaceClip(0), nullptr);
        for (void (*show)() : c.shows) {
            show();
            driver.Ticks(kSettleTicks);
            const bool out_of_sight = GameOutOfSight();
            EXPECT_EQ(background->HasPixels(), !out_of_sight) << ScreenName(g_current_screen) << " on top";
            EXPECT_EQ(game->m_params.m_face_clips[0] != nullptr, !out_of_sight);
            ++(out_of_sight ? hidden : in_sight);
        }
        while (g_current_screen != g_battle_field)
            g_current_screen->Close(1);
        driver.Ticks(kSettleTicks);
        ASSERT_TRUE(background->HasPixels());
        ASSERT_EQ(background->GetWidth(), original->GetWidth());
        ASSERT_EQ(background->GetHeight(), original->GetHeight());
        size_t differ = 0;
        for (int y = 0; y < background->GetHeight(); ++y)
            for (int x = 0; x < background->GetWidth(); ++x)
                differ += background->GetPixel(x, y) != original->GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(background->m_color_key, key);
        EXPECT_EQ(background->m_alpha, alpha);
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(in_sight, 0);
}

// A background gone or damaged while the game was out of sight leaves the game without it: the
// game comes back and answers, and standard error names the file and what is wrong with it.
TEST(CoveredScreens, GameBackgroundBrokenWhileOutOfSightIsNamedAndTheGameGoesOn)
{
    const std::string real_folder = g_data_folder;
    for (const BrokenFile& c : kBrokenFiles) {
        SCOPED_TRACE(c.name);
        const BrokenDataFolder broken(c, "10.clp");
        const std::string& folder = broken.Path();
        ASSERT_FALSE(folder.empty());
        ProgramDriver driver;
        StartAtRest(driver);
        ShowMenuWnd();
        ShowHelpWnd();
        driver.Ticks(kSettleTicks);
        ASSERT_EQ(StackText(), "help menu game");
        ASSERT_FALSE(GameBackground()->HasPixels());
        g_data_folder = folder;
        testing::internal::CaptureStderr();
        while (g_current_screen != g_battle_field)
            g_current_screen->Close(1);
        driver.Ticks(kSettleTicks);
        const std::string said = testing::internal::GetCapturedStderr();
        g_data_folder = real_folder;
        EXPECT_EQ(StackText(), "game");
        EXPECT_NE(said.find(folder + "/clp/10.clp " + c.fault), std::string::npos) << said;
        // The game still answers: the panel's menu button shows the menu.
        driver.Click(698, 86);
        driver.Ticks(kSettleTicks);
        EXPECT_EQ(StackText(), "menu game");
    }
}
