// The help text in the help screen's file view with the real fonts: laying it out and
// rendering it once, and scrolling it by one held-arrow step (one frame).
// With --shot=FILE.bmp [--scroll=PIXELS] it instead shows the view on a real window (use Xvfb
// when there is no display) over the dialog frame and saves the screen's back buffer.
#include <benchmark/benchmark.h>

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "text/AFileView.h"
#include "text/AScrollText.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The data folder the build wrote beside this program.
std::string DataDir()
{
    // readlink adds no terminating zero, so the string is built from the returned length. If the
    // link cannot be read, "./x" takes its place and the result is "./data"; a program at
    // /a/b/bench gives "/a/b/data".
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
    return path.substr(0, path.rfind('/')) + "/data";
}

TextStyle HelpStyle()
{
    TextStyle s;
    s.m_text_color = 0x64DCE6;
    s.m_background_color = 0x3D95EE;
    s.m_flags = 0;
    s.m_size = 14;
    s.SetFace("Times new roman");
    return s;
}

// The help screen's view: buttons 4, 5, 6 and track 0, at (30, 70), 748 wide.
struct HelpScene {
    // Moves the whole process into the data folder, since the clip and text names below are
    // relative to it. On any failure it returns early and leaves m_view null, which every caller
    // must test before using the scene.
    explicit HelpScene(OEngine* screen)
    {
        if (chdir(DataDir().c_str()) != 0)
            return;
        const int numbers[4] = {4, 5, 6, 0};
        for (int i = 0; i < 4; ++i) {
            const std::string path = "clp/but" + std::to_string(numbers[i]) + ".clp";
            if (!m_buttons[i].LoadFromFile(path.c_str()))
                return;
        }
        const TextStyle style = HelpStyle();
        m_view = std::make_unique<AFileView>(screen, 30, 70, -10, 748, &m_buttons[0], &m_buttons[1],
                                             &m_buttons[2], &m_buttons[3], nullptr, "qorvanet.hhh", QV_KEY_HELP,
                                             &style, 1, true, 0, 5, 5, 5, 10);
        m_view->m_step = 15;
        m_view->m_pixel_mode = true;
    }
    // Declared before m_view so that the view, which was given pointers to these buttons, is
    // destroyed first.
    OClipButton m_buttons[4];
    std::unique_ptr<AFileView> m_view;
};

void BM_HelpLayoutAndRender(benchmark::State& state)
{
    OEngine screen(nullptr, 0, 0, 800, 600);
    HelpScene scene(&screen);
    if (!scene.m_view) {
        state.SkipWithError("no data set");
        return;
    }
    std::string text;
    // Opens a relative name, so it has to come after the HelpScene constructor has changed the
    // folder.
    if (!ReadEncipheredFile("qorvanet.hhh", text, QV_KEY_HELP, 8)) {
        state.SkipWithError("no help text");
        return;
    }
    // Done once ahead of the loop, so reading and preparing the text stay out of the measured
    // time.
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    AScrollText* view = scene.m_view->m_text_view;
    for (auto _ : state) {
        view->Clear();
        view->SetText(text, 1, false);
        view->Render(0, true);
    }
    state.counters["lines"] = static_cast<double>(view->m_lines.size());
}
BENCHMARK(BM_HelpLayoutAndRender)->Unit(benchmark::kMillisecond);

// One frame of a held arrow: the slider follows and the view is drawn from the new offset.
void BM_HelpScrollOneFrame(benchmark::State& state)
{
    OEngine screen(nullptr, 0, 0, 800, 600);
    HelpScene scene(&screen);
    if (!scene.m_view) {
        state.SkipWithError("no data set");
        return;
    }
    AFileView& view = *scene.m_view;
    // Pressed once and not released, so each Update below sees the arrow still held.
    view.OnButtonDown(view.m_down);
    for (auto _ : state) {
        // Jumps back to the top once the end is reached, so a long run keeps scrolling instead of
        // measuring a view that stands still.
        if (view.m_position >= view.Limit())
            view.ScrollTo(0);
        view.Update();
    }
}
BENCHMARK(BM_HelpScrollOneFrame)->Unit(benchmark::kMicrosecond);

// Writes an uncompressed 24-bit BMP. Rows are padded to a multiple of 4 bytes: a width of 5 needs
// 15 bytes, and (15 + 3) & ~3 makes 16. An 800 x 600 picture has a stride of 2400 and a size of 54
// + 1440000 = 1440054 bytes.
bool WriteBmp(const std::string& path, const OBitmap& b)
{
    const int w = b.GetWidth(), h = b.GetHeight();
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(stride) * h;
    uint8_t head[54] = {'B', 'M'};
    // Stores a number low byte first, as BMP requires, whatever the machine's byte order: 1440054
    // is 0x15F936 and becomes 36 F9 15 00. Header bytes not put here stay zero, which for the
    // compression field means none.
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            head[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(head, 1, sizeof head, f);
    // The padding bytes keep this initial zero, as the loop writes only the first w * 3.
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    // A positive height in the header means the bottom row is stored first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const int c = b.GetPixel(x, y);
            // BMP wants blue, green, red, so 0x64DCE6 is written as E6 DC 64.
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    // Closing flushes what is still buffered, so a disk that fills up at that point is reported as
    // a failure too.
    return std::fclose(f) == 0;
}

class ShotWindow : public OScreenWindow {
public:
    bool OnCreate() override { return true; }
};

int Shot(const std::string& path, int scroll)
{
    // Made absolute now, because HelpScene changes the working folder and a relative name would
    // then land in the data folder.
    const std::string out = path[0] == '/' ? path : std::string(getcwd(nullptr, 0)) + "/" + path;
    ShotWindow window;
    window.SetFrameInterval(30);
    if (!window.Create("Qorvanet", "OMainWindow", 800, 600, 1)) {
        std::fprintf(stderr, "no window\n");
        return 2;
    }
    window.Show();
    OEngine screen(&window, 0, 0, 800, 600);
    screen.m_background_color = 0x000000;
    HelpScene scene(&screen);
    if (!scene.m_view) {
        std::fprintf(stderr, "no data set in %s\n", DataDir().c_str());
        return 2;
    }
    OClip frame;
    // The frame picture is optional: without it the shot is still taken.
    if (frame.LoadFromFile("clp/jp0.clp")) {
        OClip* f = new OClip(&frame, 0);
        f->m_pos[2] = 100;
        screen.AddClip(f);
        screen.SortByDepth();
    }
    screen.Show(&g_current_screen);
    scene.m_view->ScrollTo(scroll);
    screen.Tick(30);
    screen.Tick(30);
    const OBitmap* picture = screen.CurrentPicture();
    // Having no picture counts as a failed write and returns 1, while failures in setting up
    // return 2.
    if (!picture || !WriteBmp(out, *picture)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: offset %d of %d, %zu lines\n", out.c_str(), scene.m_view->m_position,
                scene.m_view->Limit(), scene.m_view->m_text_view->m_lines.size());
    return 0;
}

}  // namespace

// The program's own options are read before the benchmark library sees the arguments. With --shot
// no benchmark runs, and --scroll has no effect without it.
int main(int argc, char** argv)
{
    std::string shot;
    int scroll = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--shot=", 7) == 0)
            shot = argv[i] + 7;
        else if (std::strncmp(argv[i], "--scroll=", 9) == 0)
            scroll = std::atoi(argv[i] + 9);
    }
    if (!shot.empty())
        return Shot(shot, scroll);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
