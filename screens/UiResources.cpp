/*
 * Loads, holds and frees the pictures and sounds that the screens share, and ends the program with
 * a message when a file needed at start-up cannot be used. The picture loaders return false after
 * the fatal message, which matters when the exit function returns, and leave what they had already
 * stored to the matching Free functions. Dialog frames are loaded once to check them and learn
 * their sizes, then lose their pixels, and DialogFrame reads them back on demand. Ball sprites and
 * font glyphs are assembled here from the frames of several files.
 */
#include "screens/UiResources.h"

#include "platform/FileFault.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipButton.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "engine/OWindow.h"
#include "platform/AudioFolder.h"
#include "screens/AppPaths.h"
#include "screens/OMainWindow.h"
#include "screens/ScreenRegistry.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

std::vector<OClipButton*> g_button_clips;
bool g_buttons_loaded = false;
std::vector<OClip*> g_dialog_frames;
OClip* g_bubble_fonts[2][kBubbleFontGlyphs] = {};
OClip* g_letter_bubble_clip = nullptr;
OClip* g_score_digits = nullptr;
OClip* g_ball_sprites[kBallColors] = {};
std::string g_panel_link_url;
std::string g_at_button_url;

namespace {

// Looks at the first frame alone, which is enough because the frames of a clip are released and
// read back together.
bool HasPixels(const OClip* clip)
{
    return !clip->m_frames.empty() && clip->m_frames[0]->HasPixels();
}

// The bitmaps stay in the clip as empty shells, so its frame count and size can still be compared
// when the file is read again.
void DropPixels(OClip* clip)
{
    for (OBitmap* frame : clip->m_frames)
        frame->Reset();
}

std::string DialogFramePath(int index)
{
    return "clp/jp" + std::to_string(index) + ".clp";
}

void ExitProgram(int code)
{
    std::exit(code);
}

// The product code every link carries.
constexpr const char* kProductQuery = "?r=qvt";

// Loads a data-set file into the clip; false after the fatal message.
bool LoadOrFail(OClip* clip, const std::string& relative)
{
    // The return value counts when g_fatal_exit comes back to its caller; callers then have to
    // stop loading.
    const std::string path = DataFile(relative);
    if (clip->LoadFromFile(path.c_str()))
        return true;
    FatalFileError(kFileErrorBefore, path, kFileErrorAfter);
    return false;
}

}  // namespace

// A pointer, so that the way out can be replaced. The code after a fatal error therefore cannot
// rely on the program having ended.
void (*g_fatal_exit)(int code) = ExitProgram;
volatile std::sig_atomic_t g_fatal_error_shown = 0;

void FatalError(const char* format, ...)
{
    char text[1024] = "";
    va_list args;
    va_start(args, format);
    // Cuts the message at 1023 characters, so a very long path cannot overrun the buffer.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Set before the box goes up, because the quit signal handler reads it to choose the exit code
    // while the box is waiting. The finished text is passed on through "%s", so a percent sign in
    // a path is not taken for a format.
    g_fatal_error_shown = 1;
    // After a quit signal nobody waits for a box to be read.
    if (OMainWindow::CloseSignalled())
        std::fprintf(stderr, "%s\n", text);
    else
        ShowErrorBox("%s", text);
    g_fatal_exit(kFatalExitCode);
}

void FatalFileError(const char* before, const std::string& path, const char* after)
{
    FatalFileError(before, path, DescribeLoadFailure(path), after);
}

void FatalFileError(const char* before, const std::string& path, const std::string& fault, const char* after)
{
    FatalError("%s%s %s%s", before, path.c_str(), fault.c_str(), after);
}

void InitScreenGlobals()
{
    g_panel_link_url = std::string("https://qorvanet.example.org/") + kProductQuery;
    g_at_button_url = std::string("https://qorvanet.example.org/games/bubbles.html") + kProductQuery;
}

void FreeScreenGlobals()
{
    g_panel_link_url.clear();
    g_at_button_url.clear();
    // Swapping with an empty vector gives the memory back, which clear would not. Just the
    // pointers go here; the clips themselves must have been freed before.
    std::vector<OClipButton*>().swap(g_button_clips);
    std::vector<OClip*>().swap(g_dialog_frames);
}

bool LoadButtonClips()
{
    if (g_buttons_loaded)
        return true;
    for (int i = 0; i < 8; ++i) {
        auto* button = new OClipButton();
        // Listed before it is loaded, so that FreeButtonClips also finds a clip whose load failed.
        g_button_clips.push_back(button);
        if (!LoadOrFail(button, "clp/but" + std::to_string(i) + ".clp"))
            return false;
    }
    g_buttons_loaded = true;
    return true;
}

void FreeButtonClips()
{
    // A load that failed half-way leaves clips to free as well.
    for (OClipButton* button : g_button_clips)
        delete button;
    g_button_clips.clear();
    g_buttons_loaded = false;
}

bool LoadDialogFrames()
{
    // Frames are appended and then addressed by index, so the list has to be empty on entry;
    // FreeDialogFrames empties it.
    for (int i = 0; i < 3; ++i) {
        auto* frame = new OClip();
        g_dialog_frames.push_back(frame);
        if (!LoadOrFail(frame, DialogFramePath(i)))
            return false;
    }
    // The third frame is checked like every data file, but no screen draws it.
    g_dialog_frames[2]->Clear();
    return true;
}

void FreeDialogFrames()
{
    for (OClip* frame : g_dialog_frames)
        delete frame;
    g_dialog_frames.clear();
}

void ReleaseDialogFramePixels()
{
    for (OClip* frame : g_dialog_frames)
        DropPixels(frame);
}

// Hands out the clip kept in the list and first restores its pixels if they were released. An
// index out of range gives null, while a failed read gives the clip without pixels, so a caller
// has to cope with both.
const OClip* DialogFrame(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_dialog_frames.size())
        return nullptr;
    OClip* frame = g_dialog_frames[static_cast<size_t>(index)];
    if (HasPixels(frame) || frame->m_frames.empty())
        return frame;
    // Read again; the file was checked at start-up, so one gone since leaves the screen
    // without its frame rather than ending the game.
    const std::string path = DataFile(DialogFramePath(index));
    OClip file;
    const bool read = file.LoadFromFile(path.c_str());
    // The file must still have the shape seen at start-up, because the dialogs were sized from it
    // and the loop below pairs the frames by index.
    if (!read || file.m_frames.size() != frame->m_frames.size() || file.m_width != frame->m_width ||
        file.m_height != frame->m_height) {
        // A file that reads well but has another shape has no load error to describe, so it is
        // reported as damaged.
        const std::string why = read ? DescribeFileFault(kFileDamaged, 0) : DescribeLoadFailure(path);
        std::fprintf(stderr, "Qorvanet: the dialog frame %s %s; the screen is shown without it.\n",
                     path.c_str(), why.c_str());
        return frame;
    }
    // The existing bitmaps are refilled in place rather than replaced, so pointers to the clip and
    // its frames stay valid. The actions are copied along with the pixels.
    for (size_t k = 0; k < frame->m_frames.size(); ++k) {
        const OBitmap* source = file.m_frames[k];
        OBitmap* target = frame->m_frames[k];
        target->Share(source);
        target->m_action = source->m_action;
        target->m_action_param1 = source->m_action_param1;
        target->m_action_param2 = source->m_action_param2;
    }
    return frame;
}

bool LoadBubbleFonts()
{
    for (int f = 0; f < 2; ++f) {
        OClip file;
        const std::string relative = "clp/a" + std::to_string(f + 1) + ".clp";
        if (!LoadOrFail(&file, relative))
            return false;
        // The glyphs are the frames of one sequence; a file of groups holds none.
        if (static_cast<int>(file.m_frames.size()) != file.m_frame_count || !file.m_groups.empty()) {
            FatalFileError(kFileErrorBefore, DataFile(relative), kDamaged, kFileErrorAfter);
            return false;
        }
        // Each glyph is a clip of its own sharing the file's pixels.
        for (int j = 0; j < file.m_frame_count && j < kBubbleFontGlyphs; ++j) {
            // A glyph from an earlier load is deleted first, so loading twice does not leak.
            delete g_bubble_fonts[f][j];
            g_bubble_fonts[f][j] = new OClip();
            g_bubble_fonts[f][j]->AddFrame(new OBitmap(*file.m_frames[static_cast<size_t>(j)]));
        }
        // The second font file is also the source of g_score_digits.
        if (f == 1) {
            delete g_score_digits;
            g_score_digits = new OClip();
            g_score_digits->CopyFrom(&file, 0);
        }
    }
    delete g_letter_bubble_clip;
    g_letter_bubble_clip = new OClip();
    // Loaded without LoadOrFail because its message ends with a different text.
    if (!g_letter_bubble_clip->LoadFromFile(DataFile("clp/0al.clp").c_str())) {
        FatalFileError(kFileErrorBefore, DataFile("clp/0al.clp"), kReinstallAfter);
        return false;
    }
    return true;
}

void FreeBubbleFonts()
{
    for (auto& font : g_bubble_fonts) {
        for (OClip*& glyph : font) {
            delete glyph;
            glyph = nullptr;
        }
    }
    delete g_letter_bubble_clip;
    g_letter_bubble_clip = nullptr;
    delete g_score_digits;
    g_score_digits = nullptr;
}

bool LoadBallSprites()
{
    for (int c = 0; c < kBallColors; ++c) {
        // Held by a smart pointer until complete, so a return on a bad file frees the half-built
        // sprite. Colours finished earlier stay in their slots for FreeBallSprites.
        auto sprite = std::make_unique<OClip>();
        sprite->m_Stop = true;
        for (int v = 0; v < 5; ++v) {
            // Look digit first, then colour digit.
            const std::string relative = "clp/b0/" + std::to_string(v) + std::to_string(c) + ".clp";
            OClip file;
            if (!LoadOrFail(&file, relative))
                return false;
            std::unique_ptr<OClip> scaled(file.CreateScaledSequence(14, 46, 8));
            if (!scaled) {
                // A picture without its over-white frame cannot be scaled.
                FatalFileError(kFileErrorBefore, DataFile(relative), kDamaged, kFileErrorAfter);
                return false;
            }
            OClip* group = sprite->AddGroup();
            // The group gets bitmaps of its own, since the scaled clip is deleted at the end of
            // this round.
            for (OBitmap* frame : scaled->m_frames)
                group->AddFrame(new OBitmap(*frame));
            group->SetFrameAction(kClipActionStop, 0, 0, -1, -1);
        }
        // The old sprite is replaced after all five looks have loaded, so a failure leaves the
        // slot as it was.
        delete g_ball_sprites[c];
        g_ball_sprites[c] = sprite.release();
    }
    return true;
}

void FreeBallSprites()
{
    for (OClip*& sprite : g_ball_sprites) {
        delete sprite;
        sprite = nullptr;
    }
}

void LoadUiSounds(OWindow* window)
{
    g_sound.SetMode(window, 1);
    g_sound.Load(kClickSound, DataFile("wav/i0.wav"));
}

void BuildMusicPlaylist()
{
    // Playing stops and the old tracks go before the folder is listed, so the playlist can be
    // rebuilt without keeping tracks from the last time.
    g_music.Stop();
    g_music.RemoveTrack(kMusicAllTracks);
    const std::string folder = DataFile("music");
    // Keys are handed out from 0 in the order of the listing, so a track's key can change when the
    // folder's contents do.
    int key = 0;
    for (const std::string& name : ListAudioFiles(folder, ".mid"))
        g_music.AddTrack(key++, folder + "/" + name);
    if (g_music_enabled)
        g_music.Play(kMusicRandomTrack);
}
