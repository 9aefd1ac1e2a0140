#include "screens/AFramedWnd.h"

#include "engine/CBubleButton.h"
#include "engine/CLabel.h"
#include "engine/OBitmap.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "platform/VirtualKeys.h"
#include "screens/ABall.h"
#include "screens/UiResources.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kShadow = 5;
constexpr int kShadowDarkness = 180;  // each channel keeps 180/256 of its value
constexpr int kShadowDepth = 25;
constexpr int kBackdropDepth = 30;
constexpr int kFrameDepth = 10;
constexpr int kSpawnInterval = 40;

// Whether the bitmap, drawn as it is, hides everything below the rectangle [x0, x1) x [y0, y1).
bool CoversAll(const OBitmap* b, int x0, int y0, int x1, int y1)
{
    const uint8_t* mask = b->GetAlphaMask();
    const int key = b->m_color_key;
    const bool keyed = key >= 0 && key <= 0xFFFFFF;
    const size_t w = static_cast<size_t>(b->GetWidth());
    for (int y = y0; y < y1; ++y) {
        if (mask) {
            const uint8_t* row = mask + static_cast<size_t>(b->GetHeight() - 1 - y) * w;
            for (int x = x0; x < x1; ++x)
                if (row[x] != 0)
                    return false;
        } else if (keyed) {
            for (int x = x0; x < x1; ++x)
                if (b->GetPixel(x, y) == key)
                    return false;
        }
    }
    return true;
}

}  // namespace

AFramedWnd::AFramedWnd(OWindow* window, int x, int y, int width, int height)
    : AMyEngine(window, x, y, width, height), m_frame(new OClip())
{
}

AFramedWnd::~AFramedWnd()
{
    // Once on the screen the frame belongs to the clip list; a frame never added is ours.
    if (std::find(m_clips.begin(), m_clips.end(), m_frame) == m_clips.end())
        delete m_frame;
    m_frame = nullptr;
}

void AFramedWnd::UseDialogFrame(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_dialog_frames.size())
        return;
    m_frame->CopyFrom(g_dialog_frames[static_cast<size_t>(index)], 0);
    m_frame_index = index;
}

void AFramedWnd::TakeFramePixels()
{
    if (m_frame_index < 0 || m_frame->m_frames.empty() || m_frame->m_frames[0]->HasPixels())
        return;
    const OClip* source = DialogFrame(m_frame_index);
    if (!source)
        return;
    for (size_t k = 0; k < m_frame->m_frames.size() && k < source->m_frames.size(); ++k) {
        const OBitmap* from = source->m_frames[k];
        OBitmap* to = m_frame->m_frames[k];
        to->Share(from);
        to->m_action = from->m_action;
        to->m_action_param1 = from->m_action_param1;
        to->m_action_param2 = from->m_action_param2;
    }
}

int AFramedWnd::HalfDown(int v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

int AFramedWnd::Spacing(int font, double factor)
{
    const OClip* glyph = g_bubble_fonts[font][0];
    return glyph ? static_cast<int>(factor * glyph->m_width) : 0;
}

bool AFramedWnd::Build()
{
    m_background_color = 0x3795EC;
    AddWidget(m_ok_button);
    AddWidget(m_cancel_button);
    m_frame->m_pos[0] = 0;
    m_frame->m_pos[1] = 0;
    m_frame->m_pos[2] = kFrameDepth;
    if (std::find(m_clips.begin(), m_clips.end(), m_frame) == m_clips.end())
        AddClip(m_frame);
    return true;
}

void AFramedWnd::SetTitle(const char* text, int font)
{
    if (m_title_label)
        RemoveWidget(m_title_label, true);
    m_title_label = new CLabel(this, g_bubble_fonts[font], 36, g_letter_bubble_clip);
    m_title_label->SetText(text, 0, 15, -10, Spacing(font, 0.8));
    m_title_label->MoveTo(HalfDown(m_view_width - m_title_label->GetWidth() - 5), 15, -10);
    AddWidget(m_title_label);
}

void AFramedWnd::OnClick(void* source)
{
    if (!source)
        return;
    if (source == m_ok_button)
        OnOk();
    else if (source == m_cancel_button)
        OnCancel();
}

OClipControl* AFramedWnd::OnLButtonUp(int x, int y)
{
    OClipControl* control = AMyEngine::OnLButtonUp(x, y);
    if (control)
        g_sound.Play(kClickSound, false);
    return control;
}

int AFramedWnd::OnKeyDown(int key, int modifiers)
{
    if (key == VK_RETURN)
        OnOk();
    else if (key == VK_ESCAPE)
        OnCancel();
    else
        OEngine::OnKeyDown(key, modifiers);
    return 0;
}

void AFramedWnd::OnClipRemoved(OClip* clip)
{
    auto it = std::find(m_balls.begin(), m_balls.end(), clip);
    if (it != m_balls.end())
        m_balls.erase(it);
}

void AFramedWnd::SpawnBall()
{
    // The start is drawn modulo the width less 80: a screen that narrow gets no balls.
    if (m_view_width <= 80)
        return;
    auto* ball = new ABall();
    const OClip* sprite = g_ball_sprites[Rand() % kBallColors];
    if (!sprite) {
        delete ball;
        return;
    }
    // A rising ball keeps the first look of its sprite all its life: it takes that look alone
    // rather than every look's frames.
    ball->CopyFrom(sprite->m_groups.empty() ? sprite : sprite->m_groups[0], 0);
    ball->m_start_x = Rand() % (m_view_width - 80) + 20;
    ball->m_start_y = Rand() % 50 + m_view_height - 80;
    ball->m_target_x = ball->m_start_x;
    ball->m_target_y = 0;
    ball->m_pos[0] = ball->m_start_x;
    ball->m_pos[1] = ball->m_start_y;
    ball->m_pos[2] = 1.0;
    ball->m_Stop = true;
    AddClip(ball);
    if (m_clips.empty() || m_clips.back() != ball) {
        delete ball;  // the screen refused an empty clip
        return;
    }
    m_balls.push_back(ball);
}

void AFramedWnd::Tick(int elapsed_ms)
{
    g_bubble_spawn_timer += elapsed_ms;
    if (g_bubble_spawn_timer > kSpawnInterval) {
        g_bubble_spawn_timer = 0;
        if (static_cast<int>(m_balls.size()) < kMaxBalls)
            SpawnBall();
    }
    SortByDepth();
    AMyEngine::Tick(elapsed_ms);
}

OBitmap* AFramedWnd::ParentPixels(const OBitmap* below, int width, int height, int parent_dx, int parent_dy)
{
    auto* pixels = new OBitmap();
    pixels->Create(width, height, 0);
    if (below)
        pixels->Draw(below, parent_dx, parent_dy);
    return pixels;
}

OClip* AFramedWnd::MakeShadow(const OBitmap* below, int width, int height, int parent_dx, int parent_dy,
                              int dark_x, int dark_y)
{
    // Where the parent has no picture the shadow darkens black, not a stray colour.
    OBitmap* strip = ParentPixels(below, width, height, parent_dx, parent_dy);
    OBitmap dark;
    dark.Create(width, height, 0);
    dark.m_alpha = kShadowDarkness;
    strip->Draw(&dark, dark_x, dark_y);
    auto* clip = new OClip();
    clip->AddFrame(strip);
    return clip;
}

void AFramedWnd::DropShadows()
{
    if (m_shadow_bottom)
        RemoveClip(m_shadow_bottom, true);
    if (m_shadow_right)
        RemoveClip(m_shadow_right, true);
    // RemoveClip leaves a clip alone that never made it onto the screen.
    m_shadow_bottom = nullptr;
    m_shadow_right = nullptr;
}

void AFramedWnd::DropBackdrop()
{
    for (OClip* piece : m_backdrop)
        RemoveClip(piece, true);
    m_backdrop.clear();
}

bool AFramedWnd::CoveredRect(int* x0, int* y0, int* x1, int* y1) const
{
    if (!m_frame || m_frame->m_frames.size() != 1 || !m_frame->m_Visible || m_frame->m_transparency != -1 ||
        m_frame->m_subpixel || m_frame->m_pos[0] != 0 || m_frame->m_pos[1] != 0)
        return false;
    const OBitmap* b = m_frame->m_frames[0];
    if (m_frame->CurrentFrame() != b || !b->HasPixels() || b->m_alpha != 0 || b->m_offset_x != 0 ||
        b->m_offset_y != 0)
        return false;
    const int w = std::min(b->GetWidth(), m_view_width);
    const int h = std::min(b->GetHeight(), m_view_height);
    // Covered at one inset means covered at every larger one: the smallest is searched for.
    int lo = 0, hi = (std::min(w, h) + 1) / 2;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CoversAll(b, mid, mid, w - mid, h - mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (w - 2 * lo <= 0 || h - 2 * lo <= 0)
        return false;
    *x0 = lo;
    *y0 = lo;
    *x1 = w - lo;
    *y1 = h - lo;
    return true;
}

void AFramedWnd::Show(OEngine** current_slot)
{
    // A screen lower in the stack is not shown again (nor ticked for its warm-up).
    if (IsCovered(current_slot))
        return;
    m_background_color = 0x3D95EE;
    TakeFramePixels();
    OEngine* parent = current_slot ? *current_slot : nullptr;
    if (parent == this)
        parent = m_parent;
    DropShadows();
    // A screen shown again while on top stands on a covered parent, which keeps no back buffer.
    const OBitmap* below = parent ? parent->CurrentPicture() : nullptr;
    std::unique_ptr<OBitmap> drawn;
    if (!below && parent && parent == m_parent && *current_slot == this) {
        drawn.reset(parent->DrawPicture());
        below = drawn.get();
    }

    // The parent's pixels under this screen's bottom rows and right columns, darkened from
    // five pixels in: the frame itself is five pixels smaller than the screen.
    const int dx = parent ? parent->m_view_x - m_view_x : 0;
    const int dy = parent ? parent->m_view_y - m_view_y : 0;
    m_shadow_bottom = MakeShadow(below, m_view_width, kShadow, dx, dy - m_view_height + kShadow, kShadow, 0);
    m_shadow_bottom->m_pos[1] = m_view_height - kShadow;
    m_shadow_bottom->m_pos[2] = kShadowDepth;
    AddClip(m_shadow_bottom);
    m_shadow_right = MakeShadow(below, kShadow, m_view_height, dx - m_view_width + kShadow, dy, 0, kShadow);
    m_shadow_right->m_pos[0] = m_view_width - kShadow;
    m_shadow_right->m_pos[2] = kShadowDepth;
    AddClip(m_shadow_right);
    // The screen below is kept only where the frame lets it show: around the rectangle the
    // frame hides completely (all of it when there is none).
    DropBackdrop();
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    if (!CoveredRect(&cx0, &cy0, &cx1, &cy1))
        cx0 = cy0 = cx1 = cy1 = 0;
    const int w = m_view_width, h = m_view_height;
    const int pieces[4][4] = {{0, 0, w, cy0},
                              {0, cy1, w, h - cy1},
                              {0, cy0, cx0, cy1 - cy0},
                              {cx1, cy0, w - cx1, cy1 - cy0}};
    for (const auto& p : pieces) {
        if (p[2] <= 0 || p[3] <= 0)
            continue;
        auto* piece = new OClip();
        piece->AddFrame(ParentPixels(below, p[2], p[3], dx - p[0], dy - p[1]));
        piece->m_pos[0] = p[0];
        piece->m_pos[1] = p[1];
        piece->m_pos[2] = kBackdropDepth;
        AddClip(piece);
        m_backdrop.push_back(piece);
    }

    // The balls are already in flight and the labels moving when the screen is first drawn.
    // The warm-up is no time for clicks: none left from an earlier turn is reported in it.
    OnDeactivate();
    m_present = false;
    for (int i = 0; i < 100; ++i)
        Tick(30);
    m_present = true;

    // A screen as wide as the window casts no shadow.
    if (m_view_width == 800)
        DropShadows();
    OEngine::Show(current_slot);
}

void AFramedWnd::Close(int result)
{
    DropShadows();
    DropBackdrop();
    // Taken before the parent hears of the close: it may show this screen again.
    std::vector<OClip*> balls;
    balls.swap(m_balls);
    OEngine::Close(result);
    for (OClip* ball : balls)
        RemoveClip(ball, true);
}
