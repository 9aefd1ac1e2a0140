// A full 800x600 blit to the window on the real SDL layer. With --idle-seconds=N it instead
// runs a still window ticking every 30 ms for N seconds, with --animate-seconds=N a screen
// that moves a few small clips every tick (--clips=K: a ball, a jiggling label, more balls;
// --full-screen: scaled to the whole screen),
// and reports the processor use of the program and, given --server-pid=P, of the display
// server over the same time, and the program's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "engine/OWindow.h"
#include "engine/TextStyle.h"
#include "platform/Platform.h"

namespace {

class BenchWindow : public OWindow {
public:
    bool OnCreate() override { return true; }
    void OnTimer(int) override
    {
        ++m_ticks;
        if (m_stop_after_ms > 0 &&
            std::chrono::steady_clock::now() - m_start >= std::chrono::milliseconds(m_stop_after_ms)) {
            m_close_allowed = true;
            Close();
        }
    }
    long m_ticks = 0;
    long m_stop_after_ms = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

void BM_BlitToWindow800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    w.Show();
    OBitmap b(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            b.SetPixel(x, y, x * 300 + y);
    for (auto _ : state)
        w.BlitToWindow(&b, 0, 0);
}
BENCHMARK(BM_BlitToWindow800x600)->Unit(benchmark::kMicrosecond);

// The two halves of the above: copying the picture into the window image (what each blit
// inside a frame costs) and showing the image (once per frame).
void BM_WindowImageUpdate800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    OBitmap b(800, 600);
    IVideo* video = Platform().video;
    for (auto _ : state)
        video->Blit(b.GetRow(0), -b.GetStride(), 800, 600, 0, 0);
}
BENCHMARK(BM_WindowImageUpdate800x600)->Unit(benchmark::kMicrosecond);

void BM_Present800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    w.Show();
    OBitmap b(800, 600);
    IVideo* video = Platform().video;
    for (auto _ : state) {
        state.PauseTiming();
        video->Blit(b.GetRow(0), -b.GetStride(), 800, 600, 0, 0);
        state.ResumeTiming();
        video->Present();
    }
}
BENCHMARK(BM_Present800x600)->Unit(benchmark::kMicrosecond);

double CpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds another process has used so far; -1 when it cannot be read.
double ProcessCpuSeconds(long pid)
{
    if (pid <= 0)
        return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return -1;
    // After the name: state is field 3, utime and stime fields 14 and 15.
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14)
            ticks += std::atof(field.c_str());
    return ticks / sysconf(_SC_CLK_TCK);
}

// A line of /proc/self/status ("VmHWM", "Threads") as a number.
long StatusValue(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

struct Usage {
    double wall = 0, cpu = 0, server_cpu = -1;
};

// Runs the window's loop for the given time and measures it.
Usage Measure(OWindow* w, long* stop_after_ms, double seconds, long server_pid)
{
    *stop_after_ms = static_cast<long>(seconds * 1000);
    const double cpu0 = CpuSeconds();
    const double server0 = ProcessCpuSeconds(server_pid);
    const auto t0 = std::chrono::steady_clock::now();
    w->Run();
    Usage u;
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    u.cpu = CpuSeconds() - cpu0;
    const double server1 = ProcessCpuSeconds(server_pid);
    if (server0 >= 0 && server1 >= 0)
        u.server_cpu = server1 - server0;
    return u;
}

void Report(const char* what, const Usage& u, long ticks)
{
    std::printf("%s: %.2f s, %ld ticks (%.1f ms apart), %.3f s of processor: %.2f%% of one core", what, u.wall,
                ticks, u.wall * 1000 / (ticks ? ticks : 1), u.cpu, 100 * u.cpu / u.wall);
    if (u.server_cpu >= 0)
        std::printf("; display server %.2f%%; together %.2f%%", 100 * u.server_cpu / u.wall,
                    100 * (u.cpu + u.server_cpu) / u.wall);
    std::printf("; peak memory %.1f MB; %ld threads\n", StatusValue("VmHWM") / 1024.0, StatusValue("Threads"));
}

int RunIdle(double seconds, long server_pid)
{
    BenchWindow w;
    w.SetFrameInterval(30);
    if (!w.Create("idle", "idle", 800, 600, 1))
        return 2;
    w.Show();
    w.m_start = std::chrono::steady_clock::now();
    const Usage u = Measure(&w, &w.m_stop_after_ms, seconds, server_pid);
    Report("idle window", u, w.m_ticks);
    return 0;
}

// The main window of a game screen: every tick moves the balls and jiggles the label.
class SceneWindow : public OScreenWindow {
public:
    bool OnCreate() override { return true; }
    void OnTimer(int elapsed_ms) override
    {
        ++m_ticks;
        for (OClip* ball : m_balls) {
            if ((ball->m_pos[0] > 740 && ball->m_vel[0] > 0) || (ball->m_pos[0] < 40 && ball->m_vel[0] < 0))
                ball->m_vel[0] = -ball->m_vel[0];
        }
        if (m_label)
            m_label->m_vel[1] = (m_ticks % 2) ? 1 : -1;
        OScreenWindow::OnTimer(elapsed_ms);
        if (std::chrono::steady_clock::now() - m_start >= std::chrono::milliseconds(m_stop_after_ms)) {
            m_close_allowed = true;
            Close();
        }
    }
    std::vector<OClip*> m_balls;
    OClip* m_label = nullptr;
    long m_ticks = 0;
    long m_stop_after_ms = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

OClip* FrameClip(OBitmap* frame, double x, double y, double depth)
{
    OClip* c = new OClip(nullptr);
    c->AddFrame(frame);
    c->m_pos[0] = x;
    c->m_pos[1] = y;
    c->m_pos[2] = depth;
    return c;
}

int RunAnimated(double seconds, int clips, bool full_screen, long server_pid)
{
    SceneWindow w;
    w.SetFrameInterval(30);
    if (!w.Create("animate", "animate", 800, 600, 1))
        return 2;
    w.Show();
    if (full_screen && !w.EnterFullScreen())
        return 2;
    OEngine screen(&w, 0, 0, 800, 600);
    screen.m_redraw_mode = 3;
    screen.m_background_color = 0x102040;
    // A background picture under everything, as the game screens have.
    OBitmap* background = new OBitmap(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            background->SetPixel(x, y, ((x / 4) << 16) | ((y * 255 / 600) << 8) | 0x60);
    screen.AddClip(FrameClip(background, 0, 0, 1000));
    for (int i = 0; i < clips; ++i) {
        if (i == 1) {
            OBitmap* label = new OBitmap;
            label->Create(150, 30, 0x102040);
            g_text_style.m_text_color = 0xFFFFFF;
            g_text_style.m_background_color = 0x102040;
            g_text_style.m_size = 18;
            label->TextOut("Score 12340", 4, 2);
            w.m_label = FrameClip(label, 325, 40, 10);
            screen.AddClip(w.m_label);
            continue;
        }
        // A ball: a disc with the key colour around it.
        OBitmap* ball = new OBitmap;
        ball->Create(32, 32, 0xFF00FF);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 256)
                    ball->SetPixel(x, y, 0xE04030 + i * 0x2010);
        ball->SetColorKey(0xFF00FF);
        OClip* c = FrameClip(ball, 60 + 90 * i, 450 - 60 * i, 20 + i);
        c->m_vel[0] = 3;
        w.m_balls.push_back(c);
        screen.AddClip(c);
    }
    screen.Show(&g_current_screen);
    w.m_start = std::chrono::steady_clock::now();
    const Usage u = Measure(&w, &w.m_stop_after_ms, seconds, server_pid);
    char what[64];
    std::snprintf(what, sizeof(what), "screen animating %d clip%s%s", clips, clips == 1 ? "" : "s",
                  full_screen ? " in full screen" : "");
    Report(what, u, w.m_ticks);
    g_current_screen = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double idle = 0, animate = 0;
    int clips = 3;
    long server_pid = 0;
    bool full_screen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0)
            idle = std::atof(argv[i] + 15);
        else if (std::strncmp(argv[i], "--animate-seconds=", 18) == 0)
            animate = std::atof(argv[i] + 18);
        else if (std::strncmp(argv[i], "--clips=", 8) == 0)
            clips = std::atoi(argv[i] + 8);
        else if (std::strcmp(argv[i], "--full-screen") == 0)
            full_screen = true;
        else if (std::strncmp(argv[i], "--server-pid=", 13) == 0)
            server_pid = std::atol(argv[i] + 13);
    }
    if (idle > 0)
        return RunIdle(idle, server_pid);
    if (animate > 0)
        return RunAnimated(animate, clips, full_screen, server_pid);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
