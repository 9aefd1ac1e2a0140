#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/PixelRows.h"
#include "platform/sdl/SdlVideo.h"

namespace {

// Drivers whose window surface is the display's own image memory. Elsewhere SDL is left to
// pick, which may put a renderer behind the surface.
bool HasNativeFramebuffer(const char* driver)
{
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "offscreen") == 0);
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The window of the given property of an X window; 0 when it has none.
::Window WindowProperty(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    ::Window value = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        value = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return value;
}

// Whether a window manager runs that can make the window fill the screen: SDL asks it to, and
// without one the window stays as it is while SDL takes it for full screen. True without an X
// display.
bool ManagerCanFillScreen(Display* display)
{
    if (!display)
        return true;
    const ::Window root = DefaultRootWindow(display);
    const Atom check_atom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom full_atom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // A manager that has ended may leave its check window's number behind.
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    const ::Window check = WindowProperty(display, root, check_atom);
    bool can = check != 0 && WindowProperty(display, check, check_atom) == check;
    if (can) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        can = false;
        if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False,
                               XA_ATOM, &type, &format, &count, &left, &data) == Success &&
            type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count && !can; ++i)
                can = atoms[i] == full_atom;
        }
        if (data)
            XFree(data);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return can;
}

// Copies a picture of whole 32-bit rows between the flat image and a surface's rows.
void CopyRows(void* to, int to_pitch, const void* from, int from_pitch, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(to) + int64_t(y) * to_pitch,
                    static_cast<const uint8_t*>(from) + int64_t(y) * from_pitch, size_t(width) * 4);
}

}  // namespace

SdlVideo* SdlVideo::s_lost_window_owner = nullptr;
void (*SdlVideo::s_lost_handler)() = nullptr;
bool SdlVideo::s_display_lost = false;

SdlVideo::~SdlVideo()
{
    CloseWindow();
}

bool SdlVideo::OpenWindow(const char* title, int width, int height, int background)
{
    CloseWindow();
    // Double clicks as the classic desktop counts them: within 4 x 4 pixels.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!m_video_inited) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return false;
        }
        m_video_inited = true;
    }
    // A renderer behind the window surface would upload and show the whole window every
    // frame (and, without a graphics card, start a software 3D pipeline with its threads);
    // the plain surface sends only the changed rectangles.
    m_native_surface = HasNativeFramebuffer(SDL_GetCurrentVideoDriver());
    if (m_native_surface)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_background = background & 0xFFFFFF;
    m_window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(width, 1), std::max(height, 1),
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!m_window) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return false;
    }
    m_window_id = SDL_GetWindowID(m_window);
    if (!ResizeImage(width, height)) {
        CloseWindow();
        return false;
    }
    // Sees window and mouse events as they are queued, before anyone reads them.
    SDL_AddEventWatch(&SdlVideo::WatchEvent, this);
    m_watching = true;
    m_surface_error_shown = false;
    // The picture moves into the surface now, if it can, rather than being held twice while
    // the program loads what it draws.
    TakeSurface();
    m_stats.Open(std::getenv("QV_PRESENT_STATS"));
    InstallLostDisplayHandler();
    return true;
}

Display* SdlVideo::XDisplay(unsigned long* x_window) const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!m_window || !SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (x_window)
        *x_window = info.info.x11.window;
    return info.info.x11.display;
}

void SdlVideo::InstallLostDisplayHandler()
{
    if (!XDisplay())
        return;
    s_lost_window_owner = this;
    XSetIOErrorHandler(&SdlVideo::OnDisplayLost);
}

int SdlVideo::OnDisplayLost(Display* display)
{
    if (s_display_lost)
        _exit(kDisplayLostExitCode);  // broke again inside the hook: it touched the display
    s_display_lost = true;
    std::fprintf(stderr, "qorvanet: the connection to the display %s was lost (server ended); the game ends.\n",
                 display ? DisplayString(display) : "");
    // Forgotten, never destroyed: every video call after this does nothing.
    if (SdlVideo* owner = s_lost_window_owner) {
        owner->m_window = nullptr;
        owner->m_window_id = 0;
        owner->m_watching = false;
    }
    if (s_lost_handler)
        s_lost_handler();
    // Neither exit() nor a return (after which Xlib exits): static destructors would close the
    // window on the broken connection and spin there.
    _exit(kDisplayLostExitCode);
}

void SdlVideo::CloseWindow()
{
    if (s_lost_window_owner == this)
        s_lost_window_owner = nullptr;
    m_stats.Write();
    if (m_watching)
        SDL_DelEventWatch(&SdlVideo::WatchEvent, this);
    m_watching = false;
    if (m_window)
        SDL_DestroyWindow(m_window);  // frees the window surface too
    m_window = nullptr;
    m_window_id = 0;
    m_surface = nullptr;
    m_surface_w = m_surface_h = 0;
    m_on_surface = false;
    m_may_draw_on_surface = true;
    std::vector<uint32_t>().swap(m_image);
    m_dirty.Clear();
    m_sent.clear();
    m_width = m_height = 0;
    m_full_screen = false;
    m_send_all = true;
}

bool SdlVideo::ResizeImage(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == m_width && height == m_height && (m_on_surface || !m_image.empty()))
        return true;
    KeepPicture();
    std::vector<uint32_t> image(size_t(width) * height, uint32_t(m_background));
    // Keep what was drawn where the old and the new picture overlap.
    for (int y = 0; y < std::min(height, m_height); ++y)
        std::copy_n(m_image.begin() + size_t(y) * m_width, std::min(width, m_width),
                    image.begin() + size_t(y) * width);
    m_image.swap(image);
    m_width = width;
    m_height = height;
    m_dirty.SetBounds(width, height);
    m_send_all = true;
    m_surface = nullptr;  // whether the surface can hold the picture is asked again
    return true;
}

bool SdlVideo::CanDrawOn(const SDL_Surface* s) const
{
    return m_native_surface && m_may_draw_on_surface && s->w == m_width && s->h == m_height && s->pixels &&
           s->format->format == SDL_PIXELFORMAT_RGB888 && s->pitch % 4 == 0 && !SDL_MUSTLOCK(s);
}

SDL_Surface* SdlVideo::TakeSurface()
{
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (s && s == m_surface && s->userdata == this && s->w == m_surface_w && s->h == m_surface_h)
        return s;
    if (m_on_surface) {
        // The surface went without the size change that keeps the picture: it is lost, and
        // the screen is asked to draw itself again.
        m_on_surface = false;
        m_image.assign(size_t(m_width) * m_height, uint32_t(m_background));
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = m_window_id;
        SDL_PushEvent(&e);
    }
    m_surface = s;
    if (!s) {
        if (!m_surface_error_shown)
            std::fprintf(stderr, "SDL window surface: %s\n", SDL_GetError());
        m_surface_error_shown = true;
        return nullptr;
    }
    s->userdata = this;  // marks it as ours, so a new surface at the old address is noticed
    m_surface_w = s->w;
    m_surface_h = s->h;
    m_send_all = true;
    if (CanDrawOn(s)) {
        CopyRows(s->pixels, s->pitch, m_image.data(), m_width * 4, m_width, m_height);
        std::vector<uint32_t>().swap(m_image);
        m_on_surface = true;
    }
    return s;
}

void SdlVideo::KeepPicture()
{
    if (!m_on_surface)
        return;
    m_image.resize(size_t(m_width) * m_height);
    CopyRows(m_image.data(), m_width * 4, m_surface->pixels, m_surface->pitch, m_width, m_height);
    m_on_surface = false;
    m_surface = nullptr;
}

void SdlVideo::AllowDrawingOnSurface(bool allow)
{
    m_may_draw_on_surface = allow;
    KeepPicture();
    m_surface = nullptr;  // asked again at the next blit or present
}

uint32_t* SdlVideo::Picture(int* stride)
{
    if (m_on_surface) {
        *stride = m_surface->pitch / 4;
        return static_cast<uint32_t*>(m_surface->pixels);
    }
    *stride = m_width;
    return m_image.data();
}

std::vector<uint32_t> SdlVideo::Image() const
{
    if (!m_on_surface)
        return m_image;
    std::vector<uint32_t> image(size_t(m_width) * m_height);
    CopyRows(image.data(), m_width * 4, m_surface->pixels, m_surface->pitch, m_width, m_height);
    return image;
}

void SdlVideo::ShowWindow()
{
    if (m_window) {
        SDL_ShowWindow(m_window);
        m_send_all = true;
        Present();
    }
}

void SdlVideo::MinimizeWindow()
{
    if (m_window)
        SDL_MinimizeWindow(m_window);
}

void SdlVideo::RestoreWindow()
{
    if (m_window)
        SDL_RestoreWindow(m_window);
}

void SdlVideo::SetWindowRect(int x, int y, int width, int height)
{
    if (!m_window)
        return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // In full screen SDL keeps these for the return to the window.
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
    ResizeImage(width, height);
    SDL_ShowWindow(m_window);
}

bool SdlVideo::SetFullScreen(bool on)
{
    if (!m_window || (on && !ManagerCanFillScreen(XDisplay())))
        return false;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "SDL full screen: %s\n", SDL_GetError());
        return false;
    }
    m_full_screen = on;
    // The picture keeps its size and is scaled to the window; the window's new size may
    // arrive later, and its surface is then sent whole again.
    m_send_all = true;
    Present();
    return true;
}

ScaledView SdlVideo::CurrentView() const
{
    int ww = 0, wh = 0;
    if (m_window)
        SDL_GetWindowSize(m_window, &ww, &wh);
    return ScaledView(m_width, m_height, ww, wh);
}

void SdlVideo::WindowToLogical(int window_x, int window_y, int* x, int* y) const
{
    const ScaledView view = CurrentView();
    *x = view.LogicalX(window_x);
    *y = view.LogicalY(window_y);
}

int SDLCALL SdlVideo::WatchEvent(void* self, SDL_Event* event)
{
    static_cast<SdlVideo*>(self)->OnWatchedEvent(event);
    return 0;
}

void SdlVideo::OnWatchedEvent(SDL_Event* e)
{
    switch (e->type) {
    case SDL_WINDOWEVENT:
        if (e->window.windowID != m_window_id)
            break;
        switch (e->window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL has marked the surface stale and frees it when it is next asked for: the
            // picture in it is copied out now.
            KeepPicture();
            m_send_all = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: m_send_all = true; break;
        default: break;
        }
        break;
    // Events are changed in place, as they enter the queue, so every reader sees picture
    // coordinates.
    case SDL_MOUSEMOTION:
        if (e->motion.windowID == m_window_id)
            WindowToLogical(e->motion.x, e->motion.y, &e->motion.x, &e->motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e->button.windowID == m_window_id)
            WindowToLogical(e->button.x, e->button.y, &e->button.x, &e->button.y);
        break;
    default: break;
    }
}

bool SdlVideo::GetCursorPos(int* x, int* y)
{
    if (!m_window)
        return false;
    // On X the server is asked: SDL's global position is a copy that a warp, or a move with a
    // button held, leaves behind, and its window position may not be where the window is.
    ::Window x_window = None;
    if (Display* display = XDisplay(&x_window)) {
        ::Window root = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(display, x_window, &root, &child, &rx, &ry, &wx, &wy, &buttons)) {
            WindowToLogical(wx, wy, x, y);
            return true;
        }
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m_window, &wx, &wy);
    // The same mapping as mouse events get.
    WindowToLogical(gx - wx, gy - wy, x, y);
    return true;
}

void SdlVideo::GetScreenSize(int* width, int* height)
{
    if (!m_video_inited && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        m_video_inited = true;
    SDL_DisplayMode mode;
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (display < 0)
        display = 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 800;
        *height = 600;
    }
}

bool SdlVideo::HasFocus()
{
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlVideo::Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    if (!m_window || !top_row || width <= 0 || height <= 0)
        return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = static_cast<int>(std::min<int64_t>(int64_t(x) + width, m_width));
    int y1 = static_cast<int>(std::min<int64_t>(int64_t(y) + height, m_height));
    if (x1 <= x0 || y1 <= y0)
        return;
    TakeSurface();
    int stride = 0;
    uint32_t* picture = Picture(&stride);
    // Only the pixels that really change are marked: a part drawn again as it was (a clip
    // redrawn in the same place, a screen redrawn whole) is not sent again.
    PixelRect changed;
    if (CopyChangedRows(top_row + int64_t(y0 - y) * row_step + int64_t(x0 - x) * 3, row_step,
                        picture + int64_t(y0) * stride + x0, stride, x1 - x0, y1 - y0, &changed))
        m_dirty.Add({x0 + changed.x, y0 + changed.y, changed.w, changed.h});
}

bool SdlVideo::ReadBack(uint8_t* top_row, int row_step, int width, int height, int x, int y)
{
    if (!m_window || !top_row || width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t(x) + width > m_width ||
        int64_t(y) + height > m_height)
        return false;
    TakeSurface();
    int stride = 0;
    const uint32_t* picture = Picture(&stride);
    for (int ty = 0; ty < height; ++ty)
        WordsToBgrRow(picture + int64_t(y + ty) * stride + x, top_row + int64_t(ty) * row_step, width);
    return true;
}

PixelRect SdlVideo::CopyToSurface(SDL_Surface* s, const ScaledView& view, const PixelRect& r)
{
    const int bpp = s->format->BytesPerPixel;
    uint8_t* pixels = static_cast<uint8_t*>(s->pixels);
    if (view.IsIdentity()) {
        // Cut to the surface, which may still have the window's old size.
        const int w = std::min(r.x + r.w, s->w) - r.x;
        const int h = std::min(r.y + r.h, s->h) - r.y;
        if (w <= 0 || h <= 0)
            return {};
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, m_image.data() + size_t(r.y) * m_width + r.x,
                          m_width * 4, s->format->format, pixels + int64_t(r.y) * s->pitch + r.x * bpp,
                          s->pitch);
        return {r.x, r.y, w, h};
    }
    const PixelRect d = view.WindowRectOf(r);
    if (d.w <= 0 || d.h <= 0)
        return {};
    m_columns.resize(size_t(d.w));
    m_row.resize(size_t(d.w));
    for (int i = 0; i < d.w; ++i)
        m_columns[size_t(i)] = std::clamp(view.LogicalX(d.x + i), 0, m_width - 1);
    int row_of = -1;
    for (int wy = d.y; wy < d.y + d.h; ++wy) {
        const int ly = std::clamp(view.LogicalY(wy), 0, m_height - 1);
        if (ly != row_of) {
            const uint32_t* src = m_image.data() + size_t(ly) * m_width;
            for (int i = 0; i < d.w; ++i)
                m_row[size_t(i)] = src[m_columns[size_t(i)]];
            row_of = ly;
        }
        SDL_ConvertPixels(d.w, 1, SDL_PIXELFORMAT_RGB888, m_row.data(), d.w * 4, s->format->format,
                          pixels + int64_t(wy) * s->pitch + int64_t(d.x) * bpp, s->pitch);
    }
    return d;
}

void SdlVideo::Present()
{
    if (!m_window)
        return;
    SDL_Surface* s = TakeSurface();
    if (!s || (!m_send_all && m_dirty.Empty()))
        return;
    int stride = 0;
    const uint32_t* picture = Picture(&stride);
    m_sent.clear();
    if (m_on_surface) {
        // The changed pixels are in place already.
        if (m_send_all)
            m_sent.push_back({0, 0, m_width, m_height});
        else
            m_sent = m_dirty.Rects();
        for (const PixelRect& r : m_sent)
            m_stats.CountSent(picture, stride, m_width, m_height, r, int64_t(r.w) * r.h);
    } else {
        const ScaledView view(m_width, m_height, s->w, s->h);
        if (m_send_all && !view.IsIdentity())
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the borders around the picture
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
            return;
        if (m_send_all) {
            const PixelRect d = CopyToSurface(s, view, {0, 0, m_width, m_height});
            m_stats.CountSent(picture, stride, m_width, m_height, {0, 0, m_width, m_height},
                              int64_t(d.w) * d.h);
            m_sent.push_back({0, 0, s->w, s->h});
        } else {
            for (const PixelRect& r : m_dirty.Rects()) {
                const PixelRect d = CopyToSurface(s, view, r);
                m_stats.CountSent(picture, stride, m_width, m_height, r, int64_t(d.w) * d.h);
                if (d.w > 0 && d.h > 0)
                    m_sent.push_back(d);
            }
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
    }
    m_send.clear();
    for (const PixelRect& r : m_sent)
        m_send.push_back({r.x, r.y, r.w, r.h});
    m_dirty.Clear();
    m_send_all = false;
    if (!m_send.empty())
        m_stats.EndPresent(static_cast<int>(m_send.size()), SDL_GetTicks());
    // On X the display has read the sent parts of the surface before this returns (it waits
    // for the server), so the next frame may write into it at once.
    if (!m_send.empty() &&
        SDL_UpdateWindowSurfaceRects(m_window, m_send.data(), static_cast<int>(m_send.size())) != 0)
        m_send_all = true;  // the surface went stale under us (a resize): try again whole
}
