/*
 * Exercises the loaders of the shared interface pictures: the built data set must fill the global
 * clip containers with the expected shapes, and a file that is absent or of the wrong shape must
 * end in a fatal exit whose message names it. A failure case builds a temporary folder of links to
 * the real data, hands it to a FatalExitCatcher, runs one loader and then reads the fake
 * platform's message box. The loaded pictures live in globals, so the fixture frees them after a
 * test and the failure loops free them between cases.
 */
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipButton.h"
#include "platform/fake/FakePlatform.h"
#include "screens/AppPaths.h"
#include "screens/UiResources.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ui_test::FatalExitCatcher;

// A data folder of links to the built data set's files, without one of them.
class DataSetWithout {
public:
    // `missing` is a path relative to the data set with forward slashes, as it is compared with
    // generic_string(). The walk reaches a directory before its contents, so the parent folder is
    // there when a link is made in it.
    explicit DataSetWithout(const std::string& missing)
    {
        std::string pattern = (fs::temp_directory_path() / "qv_ui_data_XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in the string's own buffer, which is why
        // the pattern is a mutable std::string.
        m_path = ::mkdtemp(pattern.data());
        const fs::path real = QV_TEST_DATA_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(real)) {
            const fs::path relative = fs::relative(entry.path(), real);
            // Directories are made anew rather than linked, so a test can add a link inside m_path
            // without touching the real data set.
            if (entry.is_directory())
                fs::create_directories(m_path / relative);
            else if (relative.generic_string() != missing)
                fs::create_symlink(entry.path(), m_path / relative);
        }
    }
    // remove_all deletes the links themselves and does not follow them, so the files of the data
    // set stay.
    ~DataSetWithout() { fs::remove_all(m_path); }
    fs::path m_path;
};

class UiResourcesTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the pictures are freed while m_platform still
    // exists.
    void TearDown() override { ui_test::FreeSharedResources(); }
    FakePlatform m_platform;
};

}  // namespace

TEST_F(UiResourcesTest, LoadsEveryPictureOfTheDataSet)
{
    ASSERT_TRUE(ui_test::LoadSharedResources());
    // The size checks are ASSERTs where later lines index into the container or dereference its
    // elements.
    ASSERT_EQ(g_button_clips.size(), 8u);
    for (const OClipButton* button : g_button_clips)
        EXPECT_GE(button->m_group_count, 3) << "normal, pressed and hover looks";
    ASSERT_EQ(g_dialog_frames.size(), 3u);
    EXPECT_GT(g_dialog_frames[1]->m_width, 80) << "a dialog must be wide enough for its balls";
    for (int f = 0; f < 2; ++f)
        for (int j = 0; j < kBubbleFontGlyphs; ++j) {
            ASSERT_NE(g_bubble_fonts[f][j], nullptr) << f << " " << j;
            EXPECT_EQ(g_bubble_fonts[f][j]->m_frame_count, 1);
        }
    ASSERT_NE(g_letter_bubble_clip, nullptr);
    EXPECT_GE(g_letter_bubble_clip->m_frame_count, 3);

    for (OClip* sprite : g_ball_sprites) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->m_Stop);
        ASSERT_EQ(sprite->m_group_count, 5);
        for (const OClip* look : sprite->m_groups) {
            ASSERT_EQ(look->m_frame_count, 5);
            // The five frames grow by 8 pixels: 14, 22, 30, 38 and 46 wide.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(look->m_frames[static_cast<size_t>(k)]->GetWidth(), 14 + 8 * k);
            EXPECT_EQ(look->m_frames.back()->m_action, kClipActionStop);
            EXPECT_EQ(look->m_frames.front()->m_action, kClipActionNext);
        }
    }
    EXPECT_TRUE(m_platform.message_box.m_shown.empty());
}

TEST_F(UiResourcesTest, ButtonClipsLoadOnceUntilFreed)
{
    FatalExitCatcher catcher;
    ASSERT_TRUE(LoadButtonClips());
    // The size alone would also be 8 after a free and reload; an unchanged address shows that the
    // second call kept the first clip. It is not compared again after FreeButtonClips, when it no
    // longer points to a live clip.
    const OClipButton* first = g_button_clips[0];
    ASSERT_TRUE(LoadButtonClips());
    EXPECT_EQ(g_button_clips.size(), 8u);
    EXPECT_EQ(g_button_clips[0], first);
    FreeButtonClips();
    EXPECT_TRUE(g_button_clips.empty());
    EXPECT_FALSE(g_buttons_loaded);
    ASSERT_TRUE(LoadButtonClips());
    EXPECT_EQ(g_button_clips.size(), 8u);
    EXPECT_TRUE(g_buttons_loaded);
}

TEST_F(UiResourcesTest, EachMissingPictureIsFatal)
{
    struct Case {
        std::string missing;
        bool (*load)();
        // The '@' stands for the data folder, whose name is known just at run time because mkdtemp
        // picks it.
        std::string message;  // the text after the data folder
    };
    const Case cases[] = {
        {"clp/but0.clp", LoadButtonClips, "Error: file @/clp/but0.clp not found!"},
        {"clp/but7.clp", LoadButtonClips, "Error: file @/clp/but7.clp not found!"},
        {"clp/jp2.clp", LoadDialogFrames, "Error: file @/clp/jp2.clp not found!"},
        {"clp/a1.clp", LoadBubbleFonts, "Error: file @/clp/a1.clp not found!"},
        {"clp/a2.clp", LoadBubbleFonts, "Error: file @/clp/a2.clp not found!"},
        {"clp/0al.clp", LoadBubbleFonts, "Error: file @/clp/0al.clp not found! Please reinstall."},
        {"clp/b0/35.clp", LoadBallSprites, "Error: file @/clp/b0/35.clp not found!"},
    };
    for (const Case& c : cases) {
        DataSetWithout data(c.missing);
        FatalExitCatcher catcher(data.m_path.string());
        // The box log belongs to the fixture's platform and outlives a case, so it is emptied to
        // make entry 0 this case's message.
        m_platform.message_box.m_shown.clear();
        EXPECT_FALSE(c.load()) << c.missing;
        EXPECT_EQ(FatalExitCatcher::s_code, 255) << c.missing;
        // One failure must ask for one exit. The count is 1 in each round, so it starts afresh
        // with a new catcher.
        EXPECT_EQ(FatalExitCatcher::s_count, 1) << c.missing;
        std::string expected = c.message;
        const size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, data.m_path.string());
        ASSERT_EQ(m_platform.message_box.m_shown.size(), 1u) << c.missing;
        EXPECT_EQ(m_platform.message_box.m_shown[0].text, expected);
        EXPECT_EQ(m_platform.message_box.m_shown[0].caption, "");
        ui_test::FreeSharedResources();  // what was loaded before the failure
    }
}

// Files that load as clips but not as what they must be: refused as damaged, by name.
TEST_F(UiResourcesTest, PictureOfTheWrongShapeIsFatalAsDamaged)
{
    struct Case {
        const char* file;
        const char* copy_of;
        bool (*load)();
    };
    const Case cases[] = {
        // A look that is a button's clip (groups, no pair of pictures over black and white).
        {"clp/b0/02.clp", "clp/bc.clp", LoadBallSprites},
        // A font of groups has no list of glyph frames.
        {"clp/a1.clp", "clp/but0.clp", LoadBubbleFonts},
        {"clp/a2.clp", "clp/but3.clp", LoadBubbleFonts},
    };
    for (const Case& c : cases) {
        DataSetWithout data(c.file);
        // The folder was built without c.file because create_symlink fails on a name that is
        // already taken; now another clip stands under that name.
        fs::create_symlink(fs::path(QV_TEST_DATA_DIR) / c.copy_of, data.m_path / c.file);
        FatalExitCatcher catcher(data.m_path.string());
        m_platform.message_box.m_shown.clear();
        EXPECT_FALSE(c.load()) << c.file;
        EXPECT_EQ(FatalExitCatcher::s_code, 255) << c.file;
        ASSERT_EQ(m_platform.message_box.m_shown.size(), 1u) << c.file;
        EXPECT_EQ(m_platform.message_box.m_shown[0].text,
                  "Error: file " + (data.m_path / c.file).string() + " is damaged!");
        ui_test::FreeSharedResources();
    }
}

TEST_F(UiResourcesTest, ScreenGlobalsHoldTheProductCodeInTheLinks)
{
    InitScreenGlobals();
    EXPECT_NE(g_panel_link_url.find("r=qvt"), std::string::npos);
    EXPECT_NE(g_at_button_url.find("r=qvt"), std::string::npos);
    // rfind with position 0 can match at the very start alone, so this is a test for the prefix.
    EXPECT_EQ(g_panel_link_url.rfind("https://", 0), 0u);
    FreeScreenGlobals();
    EXPECT_TRUE(g_panel_link_url.empty());
}
