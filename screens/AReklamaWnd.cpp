/*
 * Shows four tiles, each a picture and a caption button that open a web page, and a close button.
 * Build loads and places the buttons and returns false if a picture cannot be loaded. Show loads
 * the background and centres the view on it, and Close gives it up again, so the background is
 * read anew for the next showing. OnClick turns the clicked button into an address or closes the
 * screen.
 */
#include "screens/AReklamaWnd.h"

#include "platform/FileFault.h"
#include "engine/OClipButton.h"
#include "engine/OSound.h"
#include "engine/OWindow.h"
#include "screens/AppPaths.h"
#include "screens/UiResources.h"
#include "text/OwnedParts.h"

#include <cstdio>
#include <memory>
#include <string>

// Indexed by tile in the order Build lays them out: upper left, lower left, upper right, lower
// right. Both address lists and the position tables in Build must keep that order.
const char* const AReklamaWnd::kPictureUrls[kTiles] = {
    "https://qorvanet.example.org/games/marbles.html?r=qvt",
    "https://qorvanet.example.org/games/words.html?r=qvt",
    "https://qorvanet.example.org/games/tiles.html?r=qvt",
    "https://qorvanet.example.org/games/cards.html?r=qvt",
};
const char* const AReklamaWnd::kCaptionUrls[kTiles] = {
    "https://qorvanet.example.org/games/marbles.html?r=qvt&c=1",
    "https://qorvanet.example.org/games/words.html?r=qvt&c=1",
    "https://qorvanet.example.org/games/tiles.html?r=qvt&c=1",
    "https://qorvanet.example.org/games/cards.html?r=qvt&c=1",
};

namespace {

// Reports the failure itself, so a caller has only to clean up and pass the false on.
bool LoadOrFail(OClip* clip, const char* relative)
{
    if (clip->LoadFromFile(DataFile(relative).c_str()))
        return true;
    FatalFileError(kFileErrorBefore, DataFile(relative), kFileErrorAfter);
    return false;
}

}  // namespace

AReklamaWnd::AReklamaWnd(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height)
{
}

bool AReklamaWnd::Build()
{
    // The background is checked here, with the other start-up files, but held only while the
    // screen shows: most runs never open it.
    OClip background;
    if (!LoadOrFail(&background, "clp/bck.clp"))
        return false;

    // Loaded once on the stack and copied into the four tiles, so the files are not read per tile.
    OClipButton picture_template, caption_template;
    if (!LoadOrFail(&picture_template, "clp/bd.clp") || !LoadOrFail(&caption_template, "clp/ba.clp"))
        return false;
    const int cw = caption_template.m_width;
    const int tile_y[kTiles] = {259, 557, 259, 557};
    // A caption sits directly left of its picture. With a caption 100 wide, the left pair stands
    // at 147 and 247 and the right pair at 420 and 520.
    const int picture_x[kTiles] = {247, 247, cw + 420, cw + 420};
    const int caption_x[kTiles] = {247 - cw, 247 - cw, 420, 420};
    for (int i = 0; i < kTiles; ++i) {
        m_tile_icons[i] = new OClipButton();
        m_tile_icons[i]->CopyFrom(&picture_template, 0);
        m_tile_captions[i] = new OClipButton();
        m_tile_captions[i]->CopyFrom(&caption_template, 0);
        OClipButton* pair[2] = {m_tile_icons[i], m_tile_captions[i]};
        const int x[2] = {picture_x[i], caption_x[i]};
        for (int k = 0; k < 2; ++k) {
            pair[k]->m_pos[0] = x[k];
            pair[k]->m_pos[1] = tile_y[i];
            pair[k]->m_pos[2] = -1000;
            AddControl(pair[k]);
        }
    }

    m_close_button = new OClipButton();
    if (!LoadOrFail(m_close_button, "clp/bc.clp")) {
        // Not yet added to the screen, so it is deleted by hand. The pointer is cleared because
        // Show tests it and OnClick compares with it.
        delete m_close_button;
        m_close_button = nullptr;
        return false;
    }
    m_close_button->m_pos[0] = 725;
    m_close_button->m_pos[1] = 557;
    m_close_button->m_pos[2] = -10;
    AddControl(m_close_button);
    SortByDepth();
    return true;
}

void AReklamaWnd::Show(OEngine** current_slot)
{
    // A second Show without a Close between them keeps the background it has instead of adding
    // another.
    if (!m_background) {
        m_background = new OClip();
        if (m_background->LoadFromFile(DataFile("clp/bck.clp").c_str())) {
            m_background->m_pos[2] = 1000;  // behind everything
            AddClip(m_background);
            SortByDepth();
        } else {
            // Gone since the start-up: the tiles show on the screen's own colour, and the file
            // is named rather than dropped without a word.
            delete m_background;
            // Null makes the centring below be skipped and lets the next Show try the file again.
            m_background = nullptr;
            const std::string path = DataFile("clp/bck.clp");
            std::fprintf(stderr, "Qorvanet: the picture %s %s; the screen is shown without it.\n", path.c_str(),
                         DescribeLoadFailure(path).c_str());
        }
    }
    if (m_close_button)
        SetClipVisible(m_close_button, true);
    if (m_background) {
        // Centred in the window, wherever the show function placed it.
        const int window_width = m_window ? m_window->m_window_width : 800;
        const int window_height = m_window ? m_window->m_window_height : 600;
        const int w = m_background->m_width, h = m_background->m_height;
        // A 640 x 480 picture in an 800 x 600 window goes to (80, 60). A picture larger than the
        // window gets a negative offset and overhangs evenly on both sides.
        SetViewport((window_width - w) / 2, (window_height - h) / 2, w, h);
    }
    OEngine::Show(current_slot);
}

void AReklamaWnd::Close(int result)
{
    OEngine::Close(result);
    DiscardClip(this, m_background);
    // Cleared so that the next Show loads the picture again rather than using a discarded clip.
    m_background = nullptr;
}

void AReklamaWnd::OnClick(void* source)
{
    // Needed because m_close_button is null after a failed Build, and a null source would then
    // match it and close the screen.
    if (!source)
        return;
    if (source == m_close_button) {
        Close(0);
        return;
    }
    for (int i = 0; i < kTiles; ++i) {
        if (source == m_tile_icons[i])
            ShellOpen(kPictureUrls[i]);
        else if (source == m_tile_captions[i])
            ShellOpen(kCaptionUrls[i]);
    }
}

OClipControl* AReklamaWnd::OnLButtonUp(int x, int y)
{
    // The base goes first, since the click sound depends on whether the release hit a control; a
    // release beside the buttons stays silent.
    OClipControl* control = OEngine::OnLButtonUp(x, y);
    if (control)
        g_sound.Play(kClickSound, false);
    return control;
}

// Takes no action for any key and does not pass it to the base, so Enter and Esc do not close the
// screen from here.
int AReklamaWnd::OnKeyDown(int, int)
{
    return 0;
}
