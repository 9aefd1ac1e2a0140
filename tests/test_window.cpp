// The window on the fake platform: frame pacing, event order and translation to handlers,
// closing, positions and full screen, blits to the window, clipboard and the free functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Puts the same two numbers into the position, key and size fields, so one helper serves mouse and
// size events as well as those without data. Ev(kSize, 1024, 768) is thus a size of 1024 by 768.
PlatformEvent Ev(PlatformEventType type, int a = 0, int b = 0)
{
    PlatformEvent e;
    e.type = type;
    e.x = a;
    e.y = b;
    e.key = a;
    e.width = a;
    e.height = b;
    return e;
}

// For key events where the modifiers matter; the window hands them on to the handler unchanged.
PlatformEvent Key(PlatformEventType type, int key, int modifiers)
{
    PlatformEvent e;
    e.type = type;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

// Carries a single byte. Where char is signed, values from 0x80 on are negative, and the handlers
// see them so.
PlatformEvent Char(char ch, int modifiers = 0)
{
    PlatformEvent e;
    e.type = PlatformEventType::kChar;
    e.ch = ch;
    e.modifiers = modifiers;
    return e;
}

// Logs every handler call; OnTimer may take time on the fake clock and stops the loop after
// a number of ticks.
class LogWindow : public OWindow {
public:
    // The base class is not given the platform; m_p is there for the handlers, which queue events
    // and move the clock. It is borrowed, so the platform must outlive the window.
    explicit LogWindow(FakePlatform* p) : m_p(p) {}

    // With m_create_result false this makes Create fail, which the tests of a refused creation
    // rely on.
    bool OnCreate() override
    {
        m_log.push_back("create");
        return m_create_result;
    }
    void OnDestroy() override { m_log.push_back("destroy"); }
    // The entry is logged before the base handler may close the window. With
    // m_default_close_request false the request is swallowed and the window stays open.
    void OnCloseRequest() override
    {
        m_log.push_back("closerequest");
        if (m_default_close_request)
            OWindow::OnCloseRequest();
    }
    void OnActivate() override { m_log.push_back("activate"); }
    // Logs first, then queues the first tick's events, then spends the tick's time, and last
    // decides about closing. Events queued here are therefore already waiting when the handler
    // returns, however long the tick took.
    void OnTimer(int elapsed) override
    {
        m_ticks.push_back(elapsed);
        m_log.push_back("tick " + std::to_string(elapsed));
        if (m_ticks.size() == 1)
            for (const PlatformEvent& e : m_arrive_in_first_tick)
                m_p->events.Push(e);
        m_p->clock.Advance(m_tick_cost);
        if (int(m_ticks.size()) >= m_max_ticks) {
            // Must come before Close, which otherwise asks through OnCloseRequest first and would
            // put a "closerequest" into the logs.
            m_close_allowed = true;
            Close();
        }
    }
    void OnPaint() override { m_log.push_back("paint"); }
    void OnMouseMove(int x, int y) override
    {
        m_log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        // Moves alone cost time, which lets a test fill the loop with slow input.
        m_p->clock.Advance(m_event_cost);
    }
    void OnLButtonDown(int x, int y) override
    {
        m_log.push_back("ldown " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnLButtonUp(int x, int y) override
    {
        m_log.push_back("lup " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnLButtonDblClk(int x, int y) override
    {
        m_log.push_back("ldbl " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnRButtonDown(int x, int y) override
    {
        m_log.push_back("rdown " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnRButtonUp(int x, int y) override
    {
        m_log.push_back("rup " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnKeyDown(int k, int m) override
    {
        m_log.push_back("keydown " + std::to_string(k) + " " + std::to_string(m));
    }
    void OnKeyUp(int k, int m) override
    {
        m_log.push_back("keyup " + std::to_string(k) + " " + std::to_string(m));
    }
    void OnChar(char c, int m) override
    {
        // Logged as a number to keep the sign visible: 0xE9 appears as -23.
        m_log.push_back("char " + std::to_string(int(c)) + " " + std::to_string(m));
    }
    void OnSize() override { m_log.push_back("size"); }

    FakePlatform* m_p;
    std::vector<std::string> m_log;
    // The elapsed times again, apart from m_log, so that pacing tests can compare them without the
    // other entries.
    std::vector<int> m_ticks;
    bool m_create_result = true;
    bool m_default_close_request = true;
    // Milliseconds by which a tick moves the fake clock; 0 makes handlers take no time.
    uint32_t m_tick_cost = 0;
    uint32_t m_event_cost = 0;
    // High enough not to end the loop in tests that stop it another way.
    int m_max_ticks = 1000000;
    // Queued while the first tick runs, as input that comes in meanwhile.
    std::vector<PlatformEvent> m_arrive_in_first_tick;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Create, so the loop works with 30 ms frames from the start.
        w.SetFrameInterval(30);
        ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
        w.Show();
        // Drops what creating and showing logged, so a test sees just the entries it causes
        // itself.
        w.m_log.clear();
    }
    // Declared before the window, which takes its address and is destroyed first.
    FakePlatform p;
    LogWindow w{&p};
};

}  // namespace

struct PacingCase {
    // Milliseconds the timer handler takes.
    uint32_t tick_cost;
    // Elapsed times the first four ticks must be given.
    std::vector<int> expected;
};

// Traced for a cost of 50: the first tick comes at 30 and its handler ends at 80. The tick due at
// 60 is late, so it runs at 80 and gets 80 - 30 = 50; the missed time is neither lost nor made up
// with extra ticks. With a cost of 29 the handler ends at 59, the loop waits 1 ms and the tick
// gets 30.
TEST_F(WindowTest, FramePacingHandsOverTheWholeElapsedTimeWithoutCatchUp)
{
    const std::vector<PacingCase> cases = {
        {0, {30, 30, 30, 30}},  {29, {30, 30, 30, 30}},     {30, {30, 30, 30, 30}},
        {50, {30, 50, 50, 50}},  // a slow handler: the next tick follows at once, with all of it
        {75, {30, 75, 75, 75}}, {200, {30, 200, 200, 200}},
    };
    for (const PacingCase& c : cases) {
        FakePlatform fake;
        LogWindow win(&fake);
        win.SetFrameInterval(30);
        ASSERT_TRUE(win.Create("t", "c", 800, 600, 1));
        win.m_tick_cost = c.tick_cost;
        win.m_max_ticks = 4;
        // Taken after Create, so creating the window does not count in the sum below.
        const uint32_t start = fake.clock.NowMs();
        EXPECT_EQ(win.Run(), 0);
        EXPECT_EQ(win.m_ticks, c.expected) << "tick cost " << c.tick_cost;
        // Exactly one tick per elapsed interval: the clock shows no extra calls.
        uint32_t spent = 0;
        for (int e : c.expected)
            spent += uint32_t(e);
        // The elapsed times reach up to the start of the last tick; its own handler's time comes
        // on top. For a cost of 50 that is 30 + 3 * 50 + 50 = 230.
        EXPECT_EQ(fake.clock.NowMs() - start, spent + c.tick_cost) << "tick cost " << c.tick_cost;
        EXPECT_FALSE(fake.events.m_spin_detected);
    }
}

TEST_F(WindowTest, IdleLoopWaitsForTheNextTickInsteadOfSpinning)
{
    // The tick cost stays 0, so the full 30 ms remain to be waited after each of the ten ticks.
    // Several short waits or a busy loop would show as other entries in m_waits.
    w.m_max_ticks = 10;
    w.Run();
    // One wait per tick, each for the whole remaining interval.
    EXPECT_EQ(p.events.m_waits, std::vector<int>(10, 30));
}

TEST_F(WindowTest, StillFramesLookAtTheQueueOnlyInTheirWait)
{
    w.m_max_ticks = 10;
    w.Run();
    EXPECT_EQ(p.events.m_waits, std::vector<int>(10, 30));
    // The look before the first wait; every later one is the wait's own.
    EXPECT_LE(p.events.m_empty_polls, 1);
}

TEST(WindowInput, EventsThatComeDuringATickGoBeforeTheNextOne)
{
    // Quick ticks, one that takes nearly the interval, and ones that overrun it so that the
    // next tick is due without a wait.
    for (const uint32_t cost : {0u, 5u, 29u, 30u, 45u, 200u}) {
        FakePlatform fake;
        LogWindow win(&fake);
        win.SetFrameInterval(30);
        ASSERT_TRUE(win.Create("t", "c", 800, 600, 1));
        win.m_tick_cost = cost;
        win.m_max_ticks = 3;
        // A press and release that arrive during the first tick must be handled before the second
        // one, even when a cost of 45 or 200 makes that tick overdue as soon as the handler
        // returns.
        win.m_arrive_in_first_tick = {Ev(PlatformEventType::kLButtonDown, 7, 8),
                                      Ev(PlatformEventType::kLButtonUp, 7, 8)};
        // Removes the entry that Create logged, so the log starts with the first tick.
        win.m_log.clear();
        EXPECT_EQ(win.Run(), 0);
        // The time between two tick starts: a cost of 5 is filled up to 30 by waiting, while a
        // cost of 45 overruns and is handed over as 45.
        const int tick_cost_then_wait = int(std::max(cost, 30u));
        const std::vector<std::string> expected = {"tick 30",
                                                   "ldown 7,8",
                                                   "lup 7,8",
                                                   "tick " + std::to_string(tick_cost_then_wait),
                                                   "tick " + std::to_string(tick_cost_then_wait),
                                                   "destroy"};
        EXPECT_EQ(win.m_log, expected) << "tick cost " << cost;
    }
}

TEST_F(WindowTest, PendingEventsGoBeforeTheTick)
{
    // 50 moves queued at 1025, each taking 1 ms to handle: the tick due at 1030 waits until
    // the queue is empty and then gets the whole 75 ms.
    const uint32_t t0 = p.clock.NowMs();
    for (int i = 0; i < 50; ++i)
        p.events.PushAt(t0 + 25, Ev(PlatformEventType::kMouseMove, i, 0));
    // The first tick runs at 1075, so the next is due at 1105, just after this press.
    p.events.PushAt(t0 + 100, Ev(PlatformEventType::kLButtonDown, 5, 6));
    w.m_event_cost = 1;
    w.m_max_ticks = 2;
    w.Run();
    // 50 moves, one press, two ticks and the destroy entry. An ASSERT, as the lines below index
    // into the log.
    ASSERT_EQ(w.m_log.size(), 54u);
    EXPECT_EQ(w.m_log[0], "move 0,0");
    EXPECT_EQ(w.m_log[49], "move 49,0");
    EXPECT_EQ(w.m_log[50], "tick 75");
    EXPECT_EQ(w.m_log[51], "ldown 5,6");  // due at 100: before the tick due at 105
    EXPECT_EQ(w.m_log[52], "tick 30");
    EXPECT_EQ(w.m_log[53], "destroy");
}

TEST_F(WindowTest, EventsReachTheirHandlers)
{
    using T = PlatformEventType;
    const std::vector<PlatformEvent> events = {
        Ev(T::kMouseMove, 3, 4),
        Ev(T::kLButtonDown, 10, 20),
        Ev(T::kLButtonUp, 10, 20),
        Ev(T::kLButtonDblClk, 10, 20),  // second press of a double click
        Ev(T::kLButtonUp, 10, 20),      // its release is an ordinary release
        Ev(T::kRButtonDown, 1, 2),
        Ev(T::kRButtonUp, 1, 2),
        Key(T::kKeyDown, 'A', 3),
        Char('a', 1),
        Char(char(0xE9)),  // above 127: negative
        Key(T::kKeyUp, 'A', 0),
        Key(T::kSysKeyDown, VK_MENU, 4),
        Key(T::kSysKeyDown, 'X', 4),  // other Alt combinations reach nobody
        Key(T::kSysKeyUp, 'X', 4),
        Key(T::kSysKeyUp, VK_MENU, 0),
        Ev(T::kPaint),
        Ev(T::kShow),
        Ev(T::kActivate),
        Ev(T::kSize, 0, 0),
    };
    // Handed straight to HandleEvent, without the loop, so neither ticks nor waits mix into the
    // log.
    for (const PlatformEvent& e : events)
        w.HandleEvent(e);
    // 17 entries for 19 events: the two Alt+X events leave none. A show request is logged as
    // "paint" like a paint request, and the Alt key itself arrives as an ordinary key 18.
    const std::vector<std::string> expected = {
        "move 3,4",   "ldown 10,20",  "lup 10,20", "ldbl 10,20", "lup 10,20",  "rdown 1,2",
        "rup 1,2",    "keydown 65 3", "char 97 1", "char -23 0", "keyup 65 0", "keydown 18 4",
        "keyup 18 0", "paint",        "paint",     "activate",   "size",
    };
    EXPECT_EQ(w.m_log, expected);
}

TEST_F(WindowTest, AltF4AndTheWindowManagersCloseAskFirstThenClose)
{
    // The handler now refuses. Alt+F4, the window manager's request and a direct Close all end in
    // the same question, hence three equal entries and a window that is still open.
    w.m_default_close_request = false;
    w.HandleEvent(Key(PlatformEventType::kSysKeyDown, VK_F4, 4));
    w.HandleEvent(Ev(PlatformEventType::kCloseRequest));
    w.Close();
    EXPECT_EQ(w.m_log, (std::vector<std::string>{"closerequest", "closerequest", "closerequest"}));
    EXPECT_TRUE(p.video.m_open);

    // The default request handler allows closing and closes; the loop then ends at once.
    w.m_default_close_request = true;
    p.events.Push(Key(PlatformEventType::kSysKeyDown, VK_F4, 4));
    // Queued behind the closing key and never handled: the loop stops before it, so no "move"
    // entry appears.
    p.events.Push(Ev(PlatformEventType::kMouseMove, 1, 1));
    w.m_log.clear();
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(w.m_log, (std::vector<std::string>{"closerequest", "destroy"}));
    EXPECT_FALSE(p.video.m_open);
    EXPECT_TRUE(w.m_close_allowed);
}

TEST(WindowCreate, FailuresReportAndCleanUp)
{
    {
        FakePlatform p;
        LogWindow w(&p);
        w.m_create_result = false;
        EXPECT_FALSE(w.Create("t", "c", 800, 600, 1));
        // OnDestroy runs even though OnCreate failed, so a window's OnDestroy has to cope with a
        // creation that stopped halfway.
        EXPECT_EQ(w.m_log, (std::vector<std::string>{"create", "destroy"}));
    }
    {
        FakePlatform p;
        p.video.m_refuse_open = true;
        LogWindow w(&p);
        EXPECT_FALSE(w.Create("t", "c", 800, 600, 1));
        // The display refused before any handler ran, so there is no "destroy" either; the user
        // gets a message box instead.
        EXPECT_TRUE(w.m_log.empty());
        ASSERT_EQ(p.message_box.m_shown.size(), 1u);
        EXPECT_EQ(p.message_box.m_shown[0].caption, "Error");
        EXPECT_EQ(p.message_box.m_shown[0].text, "Can't create window");
    }
    {
        FakePlatform p;
        LogWindow w(&p);
        // Set before Create, which fills the picture with this colour while the window is still
        // hidden.
        w.m_background_color = 0x123456;
        ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 640, 0, 1));
        // A zero keeps the stored height; with none stored both take the default size.
        EXPECT_EQ(p.video.m_width, 800);
        EXPECT_EQ(p.video.m_height, 600);
        EXPECT_EQ(p.video.Pixel(5, 5), 0x123456);
        EXPECT_STREQ(w.m_title, "Qorvanet");
        EXPECT_FALSE(p.video.m_shown);  // shown by Show
        w.Show();
        EXPECT_TRUE(p.video.m_shown);
        EXPECT_FALSE(p.video.m_minimized);
    }
    {
        FakePlatform p;
        LogWindow w(&p);
        // Create just remembers the show mode; it takes effect in Show.
        ASSERT_TRUE(w.Create("t", "c", 800, 600, 7));  // shown minimised
        w.Show();
        EXPECT_TRUE(p.video.m_shown);
        EXPECT_TRUE(p.video.m_minimized);
    }
}

TEST_F(WindowTest, SetPositionInAndOutOfFullScreen)
{
    // The video log's last entry is what the display was told, while m_window_x and m_window_width
    // are what the window remembers; the test checks both.
    w.SetPosition(100, 50, 400, 400);
    EXPECT_EQ(p.video.m_log.back(), "rect 100,50,400,400");
    w.SetPosition(10, 20, 0, 0);  // keeps the size
    EXPECT_EQ(p.video.m_log.back(), "rect 10,20,400,400");
    EXPECT_EQ(w.m_window_width, 400);

    ASSERT_TRUE(w.EnterFullScreen());
    EXPECT_TRUE(p.video.m_full_screen);
    // The log's length serves as a meter: if it has not grown, the display was not called.
    const size_t calls = p.video.m_log.size();
    EXPECT_TRUE(w.EnterFullScreen());  // already: the display is not touched
    w.SetPosition(1, 2, 3, 4);         // ignored and not stored
    EXPECT_EQ(p.video.m_log.size(), calls);
    EXPECT_EQ(w.m_window_x, 10);
    EXPECT_EQ(w.m_window_width, 400);

    ASSERT_TRUE(w.LeaveFullScreen());
    EXPECT_FALSE(p.video.m_full_screen);
    // The place from before full screen comes back, not the 1,2,3,4 asked for meanwhile, because
    // that call stored nothing.
    EXPECT_EQ(p.video.m_log.back(), "rect 10,20,400,400");
    w.SetPosition(30, 40, 0, 0);
    EXPECT_EQ(p.video.m_log.back(), "rect 30,40,400,400");
}

TEST_F(WindowTest, RefusedFullScreenKeepsTheWindowPlace)
{
    w.SetPosition(7, 8, 800, 600);
    p.video.m_refuse_full_screen = true;
    EXPECT_FALSE(w.EnterFullScreen());
    EXPECT_FALSE(w.m_full_screen);
    // A failed switch still ends with the window being put back in its place, in case the attempt
    // moved it.
    EXPECT_EQ(p.video.m_log.back(), "rect 7,8,800,600");
    w.SetPosition(9, 9, 0, 0);  // not in full screen: moves
    EXPECT_EQ(p.video.m_log.back(), "rect 9,9,800,600");
}

TEST_F(WindowTest, ActivationPutsTheWindowBackOnTheNextNonEmptySize)
{
    w.SetPosition(50, 60, 800, 600);
    const size_t calls = p.video.m_log.size();
    w.HandleEvent(Ev(PlatformEventType::kSize, 800, 600));  // nothing pending
    EXPECT_EQ(p.video.m_log.size(), calls);
    // Activation marks the window to be put back and does nothing to the display yet. An empty
    // size leaves the mark standing, the first real size acts on it and clears it, and the second
    // one finds nothing to do, so the log grows by exactly one entry.
    w.HandleEvent(Ev(PlatformEventType::kActivate));
    w.HandleEvent(Ev(PlatformEventType::kSize, 0, 0));  // minimised: empty
    EXPECT_EQ(p.video.m_log.size(), calls);
    w.HandleEvent(Ev(PlatformEventType::kSize, 1024, 768));
    EXPECT_EQ(p.video.m_log.back(), "rect 50,60,800,600");
    w.HandleEvent(Ev(PlatformEventType::kSize, 1024, 768));
    EXPECT_EQ(p.video.m_log.size(), calls + 1);
}

TEST_F(WindowTest, RestoreMinimisesAndRestores)
{
    w.Restore(false);
    EXPECT_TRUE(p.video.m_minimized);
    w.Restore(true);
    EXPECT_FALSE(p.video.m_minimized);
    EXPECT_TRUE(w.IsForeground());
    // The answer follows the platform's focus at the moment of the call.
    p.video.m_focus = false;
    EXPECT_FALSE(w.IsForeground());
}

TEST_F(WindowTest, BlitToWindowPlacesTheBitmapOrItsPart)
{
    // Column and row are coded into the colour, so a shifted or swapped pixel is noticed: pixel
    // (2, 1) is 0x030002.
    OBitmap b(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, y, 0x10000 * (x + 1) + y + 1);
    // Counted from here because creating and showing the window may have presented already.
    const int presents = p.video.m_present_count;
    EXPECT_EQ(w.BlitToWindow(&b, 10, 5), 1);
    EXPECT_EQ(p.video.m_present_count, presents + 1);  // outside the loop: shown at once
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.video.PresentedPixel(10 + x, 5 + y), b.GetPixel(x, y));
    // The first pixel to the right of the block, which covers columns 10 to 13; the next check
    // takes the first row below rows 5 to 7.
    EXPECT_EQ(p.video.Pixel(14, 5), 0xFFFFFF);  // the window's background around it
    EXPECT_EQ(p.video.Pixel(10, 8), 0xFFFFFF);

    // A part goes to (x + left, y + top); a part reaching beyond the bitmap is cut.
    RECT part = {2, 1, 9, 2};
    EXPECT_EQ(w.BlitToWindow(&b, 100, 100, &part), 1);
    EXPECT_EQ(p.video.Pixel(102, 101), b.GetPixel(2, 1));
    EXPECT_EQ(p.video.Pixel(103, 101), b.GetPixel(3, 1));
    EXPECT_EQ(p.video.Pixel(104, 101), 0xFFFFFF);
    EXPECT_EQ(p.video.Pixel(102, 102), 0xFFFFFF);

    // Starts at column 5, beyond the last column 3, so nothing is left after cutting. Like a null
    // or an empty bitmap this returns 0 and is no error.
    RECT outside = {5, 0, 9, 3};
    EXPECT_EQ(w.BlitToWindow(&b, 0, 0, &outside), 0);
    EXPECT_EQ(w.BlitToWindow(nullptr, 0, 0), 0);
    OBitmap empty;
    EXPECT_EQ(w.BlitToWindow(&empty, 0, 0), 0);
}

// Widths around the block sizes of the row conversion, cut on the left and on the right
// by the window's edges: every pixel arrives, none beside the block changes.
TEST_F(WindowTest, BlitsOfEveryWidthCopyEveryPixel)
{
    OBitmap b(40, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 40; ++x)
            b.SetPixel(x, y, 0x8000FF ^ (x * 0x010307 + y * 0x402010));
    for (int width = 1; width <= 40; ++width) {
        // -3 cuts three columns on the left, so widths up to 3 vanish altogether; 20 lies wholly
        // inside; 800 - width + 2 hangs two columns over the right edge.
        for (int x : {-3, 20, 800 - width + 2}) {
            // Refills the whole picture with a marker colour, which clears the previous blit and
            // makes any stray write visible.
            p.video.m_image.assign(p.video.m_image.size(), 0x123456);
            const RECT part = {0, 0, width, 2};
            w.BlitToWindow(&b, x, 300, &part);
            // Looks at one row above and below the block and one column on either side, as far as
            // they lie in the window, so an overrun by a single pixel fails.
            for (int y = 299; y <= 302; ++y)
                for (int wx = std::max(x - 1, 0); wx < std::min(x + width + 1, 800); ++wx) {
                    const bool inside = y >= 300 && y < 302 && wx >= x && wx < x + width;
                    ASSERT_EQ(p.video.Pixel(wx, y), inside ? b.GetPixel(wx - x, y - 300) : 0x123456)
                        << "width " << width << " at " << x << ": " << wx << "," << y;
                }
        }
    }
}

TEST_F(WindowTest, BlitsInsideOneHandlerAreShownOnceAfterIt)
{
    // Draws twice in one handler. Outside a handler a blit is shown at once, but within
    // HandleEvent the showing is put off until the handler has returned, so the user does not see
    // a half-drawn picture.
    struct Drawer : LogWindow {
        using LogWindow::LogWindow;
        void OnMouseMove(int, int) override
        {
            OBitmap b(2, 2);
            BlitToWindow(&b, 0, 0);
            BlitToWindow(&b, 4, 4);
        }
    };
    FakePlatform fake;
    Drawer d(&fake);
    ASSERT_TRUE(d.Create("t", "c", 100, 100, 1));
    const int presents = fake.video.m_present_count;
    d.HandleEvent(Ev(PlatformEventType::kMouseMove));
    // Both blits reached the display's picture, yet it was presented a single time.
    EXPECT_EQ(fake.video.m_blit_count, 2);
    EXPECT_EQ(fake.video.m_present_count, presents + 1);
    EXPECT_EQ(fake.video.PresentedPixel(5, 5), 0xFFFFFF);
}

// A paint or show request presents even when the handler draws nothing, so a window that
// was uncovered gets its picture back; the fake then sends it whole, as after any showing.
TEST_F(WindowTest, PaintAndShowRequestsPresentThePictureAgain)
{
    for (PlatformEventType type : {PlatformEventType::kPaint, PlatformEventType::kShow}) {
        const int presents = p.video.m_present_count;
        // Marks the whole picture as due for sending, as if the window had been covered;
        // LogWindow's paint handler draws nothing, so what is sent comes from the present itself.
        p.video.ShowWindow();
        w.HandleEvent(Ev(type));
        EXPECT_EQ(p.video.m_present_count, presents + 1);
        EXPECT_EQ(p.video.m_sent, (std::vector<PixelRect>{{0, 0, 800, 600}}));
        EXPECT_EQ(w.m_log.back(), "paint");
    }
}

TEST_F(WindowTest, ClipboardTextAsSingleBytesAndAtMostMax)
{
    // Must hold the limit plus one: the limit counts characters without the closing zero, so a
    // limit of 5 writes 6 bytes.
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    w.GetClipboardText(buffer, 5);  // no text: untouched
    EXPECT_EQ(buffer[0], 'x');

    p.clipboard.SetText("abcdefgh");
    w.GetClipboardText(buffer, 5);
    // Five characters and the zero; the check after it shows that the seventh byte was left alone.
    EXPECT_EQ(std::string(buffer, 6), std::string("abcde\0", 6));
    EXPECT_EQ(buffer[6], 'x');

    // UTF-8 in, Windows-1252 out: e-acute becomes E9, the euro sign 80, and the check mark, which
    // that code page lacks, a question mark. Eight bytes thus shrink to four.
    p.clipboard.SetText("\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93z");  // e-acute, euro, check mark
    w.GetClipboardText(buffer, 10);
    EXPECT_STREQ(buffer, "\xE9\x80?z");

    // A zero inside the text ends it for a reader of C strings, so "cd" is not seen.
    p.clipboard.SetText(std::string("ab\0cd", 5));
    w.GetClipboardText(buffer, 10);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(WindowTest, CursorAndScreenComeFromThePlatform)
{
    p.video.m_cursor_x = 123;
    p.video.m_cursor_y = 45;
    int x = 0, y = 0;
    w.GetCursorPos(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    w.GetScreenSize(&x, &y);
    // The screen size the fake reports, independent of the 800 by 600 window.
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(y, 1080);
    p.events.m_modifiers = 5;
    EXPECT_EQ(w.GetModifierKeys(), 5);
}

TEST(WindowFreeFunctions, ErrorBoxHasAnEmptyCaptionAndAFormattedText)
{
    FakePlatform p;
    EXPECT_EQ(ShowErrorBox("Error: file %s not found!", "clp/x.clp"), 1);
    ASSERT_EQ(p.message_box.m_shown.size(), 1u);
    EXPECT_EQ(p.message_box.m_shown[0].caption, "");
    EXPECT_EQ(p.message_box.m_shown[0].text, "Error: file clp/x.clp not found!");
    std::string longer(3000, 'a');
    ShowErrorBox("%s", longer.c_str());
    // Longer text is cut to 1023 characters instead of running past the formatting buffer.
    EXPECT_EQ(p.message_box.m_shown[1].text.size(), 1023u);
}

TEST(WindowFreeFunctions, ShellOpenTakesOnlyWebAddresses)
{
    FakePlatform p;
    // Other schemes, plain paths, option-like text, addresses with a space or line break and an
    // incomplete "http:/" must all be refused. The empty string and the null pointer belong here
    // too: the call has to return quietly.
    const char* refused[] = {"file:///etc/passwd",
                             "/usr/bin/xterm",
                             "-e sh",
                             "javascript:alert(1)",
                             "http://a b",
                             "https://x\n--y",
                             "ftp://host/",
                             "",
                             "http:/",
                             nullptr};
    for (const char* path : refused)
        ShellOpen(path);
    // Checked once after the loop, since a single accepted entry would already leave a trace.
    EXPECT_TRUE(p.shell.m_opened.empty());
    ShellOpen("http://example.org/a?b=1&c=2");
    // The scheme is matched regardless of case, and the text is passed on unchanged.
    ShellOpen("HTTPS://example.org/;$(reboot)");  // handed over as one argument, no shell
    EXPECT_EQ(p.shell.m_opened,
              (std::vector<std::string>{"http://example.org/a?b=1&c=2", "HTTPS://example.org/;$(reboot)"}));
}
