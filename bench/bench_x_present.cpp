// What presenting a frame costs the X server, taken apart: a frame like the menu's (45 pieces
// of 27 x 27, 33 k pixels) sent as SDL sends it, one shared-memory put per piece and then a
// round trip, against the same pixels in twice as many pieces, the same pieces half as tall
// again, a completion event waited for before the image is written again instead of the round
// trip, and a single 4 x 4 piece (the cost of a present itself). The differences give what a
// piece and a pixel cost the server, which is what joining or splitting pieces trades.
//
// Frames are paced as the program paces them (a sleep after each), since a server woken from
// sleep costs far more per present than one kept busy. The server's processor time comes from
// /proc/PID/schedstat, counted per present as server_us; client_us is this thread's.
// Needs DISPLAY and QV_SERVER_PID: bench/x_present_cost.sh starts an Xvfb of its own for it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kPaceUs = 10000;

enum Variant { kAsSdlSends, kTwiceThePieces, kPiecesGrownByHalf, kCompletionEvent, kOneTinyPiece };

// Nanoseconds the process has run, or -1.
long long ServerNs(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return in ? ns : -1;
}

long long ThreadNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The frame's pieces: a grid of 9 x 5 cells, each piece drifting inside its own cell so that
// they never overlap.
void FramePieces(Variant v, int frame, std::vector<XRectangle>* pieces)
{
    pieces->clear();
    if (v == kOneTinyPiece) {
        pieces->push_back({short(frame % 700), 100, 4, 4});
        return;
    }
    for (int i = 0; i < 45; ++i) {
        const int x = (i % 9) * 88 + (frame * 3 + i * 7) % 60, y = (i / 9) * 120 + (frame * 5 + i * 11) % 80;
        if (v == kTwiceThePieces) {
            pieces->push_back({short(x), short(y), 27, 13});
            pieces->push_back({short(x), short(y + 13), 27, 14});
        } else {
            pieces->push_back(
                {short(x), short(y), 27, static_cast<unsigned short>(v == kPiecesGrownByHalf ? 40 : 27)});
        }
    }
}

struct ShmWindow {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    int completion = 0;

    bool Open()
    {
        display = XOpenDisplay(nullptr);
        if (!display || !XShmQueryExtension(display))
            return false;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(display, window);
        gc = XCreateGC(display, window, 0, nullptr);
        image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                nullptr, &shm, kWidth, kHeight);
        if (!image || image->bits_per_pixel != 32)
            return false;
        shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        if (shm.shmid < 0)
            return false;
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shmctl(shm.shmid, IPC_RMID, nullptr);  // goes when both sides have let it go
        if (shm.shmaddr == reinterpret_cast<char*>(-1))
            return false;
        XShmAttach(display, &shm);
        XSync(display, False);
        completion = XShmGetEventBase(display) + ShmCompletion;
        return true;
    }
    ~ShmWindow()
    {
        if (!display)
            return;
        if (image) {
            XShmDetach(display, &shm);
            XSync(display, False);
            if (shm.shmaddr && shm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(shm.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
        }
        XCloseDisplay(display);
    }
    void WaitForCompletion()
    {
        XEvent e;
        do
            XNextEvent(display, &e);
        while (e.type != completion);
    }
};

void BM_XPresent(benchmark::State& state)
{
    const Variant v = static_cast<Variant>(state.range(0));
    const char* pid_text = std::getenv("QV_SERVER_PID");
    const long server_pid = pid_text ? std::atol(pid_text) : 0;
    if (!std::getenv("DISPLAY") || server_pid <= 0 || ServerNs(server_pid) < 0) {
        state.SkipWithError("needs DISPLAY and QV_SERVER_PID (bench/x_present_cost.sh)");
        return;
    }
    // One connection for every variant: connecting anew for each now and then failed while
    // the server was still letting the last one go.
    static ShmWindow w;
    static const bool opened = w.Open();
    if (!opened) {
        state.SkipWithError("no window with an MIT-SHM image on the display");
        return;
    }
    std::vector<XRectangle> pieces;
    bool pending = false;
    long long server_ns = 0, client_ns = 0, pixels = 0;
    int frame = 0;
    for (auto _ : state) {
        const long long s0 = ServerNs(server_pid), c0 = ThreadNs();
        if (pending)
            w.WaitForCompletion();  // the server has read the image: it may be written again
        FramePieces(v, frame, &pieces);
        for (const XRectangle& r : pieces)
            for (int y = r.y; y < r.y + r.height; ++y)
                std::memset(w.image->data + y * w.image->bytes_per_line + r.x * 4, frame, size_t(r.width) * 4);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const XRectangle& r = pieces[i];
            XShmPutImage(w.display, w.window, w.gc, w.image, r.x, r.y, r.x, r.y, r.width, r.height,
                         v == kCompletionEvent && i + 1 == pieces.size());
            pixels += int64_t(r.width) * r.height;
        }
        if (v == kCompletionEvent) {
            XFlush(w.display);
            pending = true;
        } else {
            XSync(w.display, False);
        }
        usleep(kPaceUs);
        server_ns += ServerNs(server_pid) - s0;
        client_ns += ThreadNs() - c0;
        ++frame;
    }
    if (pending)
        w.WaitForCompletion();
    const char* names[] = {"as SDL sends", "twice the pieces", "pieces grown by half", "completion event",
                           "one tiny piece"};
    state.SetLabel(names[v]);
    state.counters["pieces"] = double(pieces.size());
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    state.counters["server_us"] = benchmark::Counter(server_ns / 1e3, benchmark::Counter::kAvgIterations);
    state.counters["client_us"] = benchmark::Counter(client_ns / 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_XPresent)->DenseRange(kAsSdlSends, kOneTinyPiece)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
