// The screens never lock up: a recorded sequence of clicks and keys that once left a closed screen
// current, the late clicks behind it, and a seeded monkey of random input through the real program
// that checks the screen stack and the screens' buttons after every step.
#include "engine/CBubleButton.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipControl.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/level/CEndGame.h"
#include "game/level/CGame.h"
#include "platform/VirtualKeys.h"
#include "screens/AGameWnd.h"
#include "screens/AMenuWnd.h"
#include "screens/AMyEngine.h"
#include "screens/BattleField.h"
#include "screens/ScreenRegistry.h"
#include "tests/support/ProgramDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <cstring>
#include <string>
#include <vector>

using namespace program_test;

namespace {

constexpr int kTickMs = 30;
// Longer than any burst and any warm-up.
constexpr int kSettleTicks = 40;

// Window positions of the buttons the recording clicked.
struct Target {
    const char* name;
    int x, y;
};
const Target kTargets[] = {
    {"menu", 700, 90},        {"newgame", 400, 59}, {"demo", 400, 129},        {"options", 400, 199},
    {"help", 400, 269},       {"top10", 400, 339},  {"play", 400, 479},        {"dlg_ok", 253, 382},
    {"dlg_cancel", 508, 378}, {"full_ok", 63, 516}, {"full_cancel", 618, 516}, {"shoot", 288, 216},
};

// A player's input with its time in ms from the moment the game screen had been up for 2.5 s:
// a click on a target, or the key Escape or Return with the mouse resting mid-window.
struct Step {
    int ms;
    const char* action;
};
const Step kRecording[] = {
    {106, "options"},       {813, "dlg_cancel"},    {998, "top10"},         {1704, "dlg_ok"},
    {3009, "full_ok"},      {3144, "full_ok"},      {3967, "shoot"},        {4372, "dlg_cancel"},
    {4557, "options"},      {5865, "dlg_ok"},       {6569, "shoot"},        {7273, "play"},
    {9256, "shoot"},        {9441, "full_cancel"},  {9626, "shoot"},        {10247, "Return"},
    {10382, "full_cancel"}, {10518, "demo"},        {11893, "menu"},        {12064, "Escape"},
    {12199, "shoot"},       {12453, "full_ok"},     {13757, "play"},        {14978, "Escape"},
    {16048, "play"},        {17267, "Escape"},      {17973, "dlg_ok"},      {18158, "top10"},
    {18293, "menu"},        {18477, "dlg_ok"},      {19336, "help"},        {20641, "play"},
    {21946, "shoot"},       {22202, "dlg_cancel"},  {22606, "full_ok"},     {22862, "dlg_cancel"},
    {24242, "play"},        {24947, "options"},     {25202, "full_cancel"}, {25336, "shoot"},
    {25590, "full_cancel"}, {26895, "demo"},        {28867, "shoot"},       {29122, "full_ok"},
    {29827, "newgame"},     {31133, "full_cancel"}, {31318, "full_cancel"}, {32023, "help"},
    {32945, "newgame"},     {33079, "dlg_ok"},      {34384, "dlg_ok"},      {34518, "top10"},
    {34653, "play"},        {34838, "menu"},        {35756, "play"},        {36160, "shoot"},
    {36295, "full_ok"},     {36916, "Escape"},      {37051, "play"},        {38356, "full_ok"},
    {39279, "dlg_cancel"},  {39533, "dlg_cancel"},  {39718, "menu"},        {39973, "menu"},
    {40108, "newgame"},     {40812, "dlg_cancel"},  {41609, "options"},     {42014, "help"},
    {42718, "help"},        {42817, "Return"},      {42951, "shoot"},       {43205, "top10"},
    {44062, "shoot"},       {44466, "dlg_ok"},      {45170, "play"},        {46476, "shoot"},
    {47182, "dlg_cancel"},  {47317, "full_ok"},     {48692, "help"},        {49097, "full_cancel"},
    {50320, "Return"},      {50505, "help"},        {50911, "help"},        {51616, "help"},
    {52998, "top10"},       {53048, "Escape"},      {53453, "full_ok"},     {53708, "menu"},
    {54113, "full_ok"},     {54817, "full_cancel"}, {55675, "menu"},        {56980, "full_cancel"},
    {57236, "dlg_ok"},      {57491, "full_cancel"}, {57746, "full_ok"},     {59053, "help"},
    {61031, "dlg_ok"},      {61165, "full_ok"},     {61300, "full_cancel"}, {61434, "top10"},
    {61690, "full_cancel"}, {62095, "help"},        {63462, "full_ok"},     {63717, "demo"},
    {63971, "demo"},        {64140, "Escape"},      {64394, "shoot"},       {65099, "help"},
};

void Act(ProgramDriver& driver, const char* action)
{
    if (std::strcmp(action, "Escape") == 0 || std::strcmp(action, "Return") == 0) {
        driver.MoveTo(400, 306);
        driver.Key(std::strcmp(action, "Escape") == 0 ? VK_ESCAPE : VK_RETURN);
        return;
    }
    for (const Target& t : kTargets)
        if (std::strcmp(action, t.name) == 0)
            driver.Click(t.x, t.y);
}

// The middle of a bubble button's letters, in window coordinates.
void ButtonCentre(const OEngine* screen, const CBubleButton* button, int* x, int* y)
{
    const OClip* first = nullptr;
    const OClip* last = nullptr;
    for (const OClip* letter : button->m_letters) {
        if (!letter)
            continue;
        first = first ? first : letter;
        last = letter;
    }
    ASSERT_NE(first, nullptr);
    *x = screen->m_view_x + static_cast<int>((first->m_pos[0] + last->m_pos[0] + first->m_width) / 2);
    *y = screen->m_view_y + static_cast<int>(first->m_pos[1] + first->m_height / 2);
}

void ClickButton(ProgramDriver& driver, const OEngine* screen, const CBubleButton* button)
{
    int x = 0, y = 0;
    ButtonCentre(screen, button, &x, &y);
    driver.Click(x, y);
}

AMenuWnd* Menu()
{
    return static_cast<AMenuWnd*>(g_menu_wnd);
}

AGameWnd* Game()
{
    return static_cast<AGameWnd*>(g_battle_field);
}

// A score that a new game would lose, without Autosave: the menu's New game asks first. Set while
// the game screen is covered, since its ticks keep the shown score.
void AskBeforeANewGame()
{
    Game()->m_autosave = false;
    Game()->m_shown_score = 120;
}

// Share of a letter's opaque pixels that the window shows as the letter has them.
double LetterShown(const FakeVideo& video, const OEngine* screen, const OClip* letter)
{
    const OBitmap* look = letter->m_layers.empty() ? nullptr : letter->m_layers[0];
    if (!look)
        return 0;
    const int x0 = screen->m_view_x + static_cast<int>(std::floor(letter->m_pos[0])) + look->m_offset_x;
    const int y0 = screen->m_view_y + static_cast<int>(std::floor(letter->m_pos[1])) + look->m_offset_y;
    const uint8_t* mask = look->GetAlphaMask();
    int opaque = 0, same = 0;
    for (int y = 0; y < look->GetHeight(); ++y) {
        for (int x = 0; x < look->GetWidth(); ++x) {
            // The mask runs bottom-up, like the pixels.
            if (mask && mask[(look->GetHeight() - 1 - y) * look->GetWidth() + x] != 0)
                continue;
            const int color = look->GetPixel(x, y);
            if (color == look->m_color_key)
                continue;
            ++opaque;
            same += video.Pixel(x0 + x, y0 + y) == color ? 1 : 0;
        }
    }
    return opaque ? static_cast<double>(same) / opaque : 0;
}

}  // namespace

// The recording of a player's timed clicks and keys that left the help screen current after it
// had closed (no parent, no slot, no picture), with Esc, Enter and clicks doing nothing.
TEST(StuckScreens, RecordedSequenceLeavesNoClosedScreenCurrent)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start());
    driver.Ticks(2500 / kTickMs);
    int ticks = 0, index = 0;
    std::string first_fault;
    for (const Step& step : kRecording) {
        const int due = step.ms / kTickMs;
        driver.Ticks(due - ticks);
        ticks = std::max(ticks, due);
        Act(driver, step.action);
        ASSERT_TRUE(driver.Running()) << "step " << index << " " << step.action;
        const std::string fault = StackFault();
        if (!fault.empty() && first_fault.empty())
            first_fault = "step " + std::to_string(index) + " (" + step.action + " at " +
                          std::to_string(step.ms) + " ms): " + fault;
        ++index;
    }
    driver.Ticks(50);
    EXPECT_EQ(first_fault, "");
    EXPECT_EQ(StackFault(), "");
    EXPECT_TRUE(BackToGame(driver)) << "stuck on " << ScreenName(g_current_screen);
}

// Two menu buttons clicked within one burst: the first opens its screen; the second's click is
// dropped with the menu's turn and never acts later, when the menu is shown again.
TEST(StuckScreens, ClickOfAButtonOfACoveredOrClosedScreenIsDropped)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start());
    driver.Click(700, 90);
    driver.Ticks(kSettleTicks);
    ASSERT_EQ(g_current_screen, g_menu_wnd);

    ClickButton(driver, g_menu_wnd, Menu()->m_options_button);
    driver.Ticks(3);
    ClickButton(driver, g_menu_wnd, Menu()->m_help_button);
    for (int t = 0; t < kSettleTicks && g_current_screen == g_menu_wnd; ++t)
        driver.Ticks(1);
    // Either burst may end first; the other click goes with the menu's turn.
    const std::string opened = ScreenName(g_current_screen);
    ASSERT_TRUE(opened == "options" || opened == "help") << opened;
    driver.Ticks(kSettleTicks);
    EXPECT_EQ(StackText(), opened + " menu game");
    EXPECT_EQ(StackFault(), "");

    driver.Key(VK_ESCAPE);
    driver.Ticks(kSettleTicks);
    ASSERT_EQ(StackText(), "game");
    driver.Click(700, 90);
    driver.Ticks(kSettleTicks);
    EXPECT_EQ(StackText(), "menu game") << "nothing opened behind the menu";
    EXPECT_EQ(StackFault(), "");

    // Help asked for while the help is lower in the stack changes nothing.
    ShowHelpWnd();
    ClickButton(driver, g_menu_wnd, Menu()->m_help_button);
    driver.Ticks(kSettleTicks);
    ASSERT_EQ(StackText(), "help menu game");
    ShowHelpWnd();
    EXPECT_EQ(StackText(), "help menu game");
    driver.Key(VK_ESCAPE);
    driver.Ticks(kSettleTicks);
    EXPECT_EQ(StackText(), "game");
    EXPECT_EQ(StackFault(), "");
}

// Ok clicked on the restart question, then Esc before its burst ended: the question is cancelled,
// and when it is asked again its warm-up does not answer it with the old click.
TEST(StuckScreens, DialogWarmUpReportsNoClickLeftFromItsLastShowing)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        driver.Click(700, 90);
        driver.Ticks(kSettleTicks);
        AskBeforeANewGame();
        ClickButton(driver, g_menu_wnd, Menu()->m_new_game_button);
        driver.Ticks(kSettleTicks);
        ASSERT_EQ(StackText(), "restart menu game");
        EXPECT_FALSE(g_new_game_needed) << "answered by a click of its last showing";
        EXPECT_EQ(StackFault(), "");
        auto* dialog = static_cast<AFramedWnd*>(g_restart_wnd);
        ClickButton(driver, dialog, dialog->m_ok_button);
        driver.Ticks(2);
        driver.Key(VK_ESCAPE);
        driver.Ticks(kSettleTicks);
        ASSERT_EQ(StackText(), "game");
        EXPECT_FALSE(g_new_game_needed);
        EXPECT_EQ(StackFault(), "");
    }
}

// The menu under the question it opened is drawn with every button, the one clicked included,
// not as it was in the last step of the burst.
TEST(StuckScreens, ScreenUnderADialogIsDrawnWithTheButtonThatOpenedIt)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start());
    driver.Click(700, 90);
    driver.Ticks(kSettleTicks);
    AskBeforeANewGame();
    ClickButton(driver, g_menu_wnd, Menu()->m_new_game_button);
    driver.MoveTo(5, 5);
    for (int t = 0; t < kSettleTicks && g_current_screen == g_menu_wnd; ++t)
        driver.Ticks(1);
    ASSERT_EQ(g_current_screen, g_restart_wnd);
    for (const CBubleButton* button : {Menu()->m_new_game_button, Menu()->m_demo_button}) {
        for (const OClip* letter : button->m_letters) {
            if (!letter)
                continue;
            EXPECT_TRUE(letter->m_Visible) << button->m_text;
            EXPECT_GT(LetterShown(driver.Video(), g_menu_wnd, letter), 0.9) << button->m_text;
        }
    }
}

// The player clicks a lost level's "Click to continue" and closes the window within the same
// tick: the saved game ends on its first move after the next start, and the program starts on
// the game-over screen over the game, which is sound.
TEST(StuckScreens, ARestoredGameThatEndsOnItsFirstMoveStartsOnItsGameOverScreen)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start());
    driver.Ticks(300);  // past the level start
    auto* field = static_cast<BattleField*>(g_battle_field);
    field->m_autosave = true;
    CGame* game = field->m_game;
    ASSERT_NE(game, nullptr);
    // A ball moved into the bottom row loses the level.
    CGameNet* net = game->m_net;
    const int bottom = net->m_height - 1;
    CBall* ball = nullptr;
    for (int j = 0; j < bottom && !ball; ++j)
        for (int i = 0; i < net->m_width && !ball; ++i)
            if ((ball = net->GetBall(i, j)))
                net->RemoveBall(i, j);
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(net->PutBall(ball, 0, bottom));
    for (int t = 0; t < 3000 && !(game->m_end_game && game->m_end_game->m_phase == CEndGame::kWaiting); ++t)
        driver.Ticks(1);
    ASSERT_NE(game->m_end_game, nullptr);
    ASSERT_EQ(game->m_end_game->m_phase, CEndGame::kWaiting);
    driver.Click(300, 300);
    ASSERT_EQ(StackText(), "game") << "the click only ends the animation at the next tick";
    driver.Stop();

    EXPECT_TRUE(driver.Start());
    EXPECT_EQ(StackText(), "over game");
    EXPECT_EQ(StackFault(), "");
    EXPECT_TRUE(BackToGame(driver)) << "stuck on " << ScreenName(g_current_screen);
}

// The monkey ----------------------------------------------------------------------------------------

namespace {

// The monkey's own generator, so that a seed replays the same input whatever the game draws.
class MonkeyRandom {
public:
    explicit MonkeyRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    int Below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<uint64_t>(n));
    }

private:
    uint64_t m_state;
};

struct MonkeyFigures {
    long actions = 0;
    long checks = 0;
    int seeds = 0;
    int starts = 0;
    std::set<std::string> screens;
    std::set<std::string> stacks;
};

struct Key {
    int key;
    char ch;
};
const Key kKeys[] = {
    {VK_ESCAPE, 0}, {VK_ESCAPE, 0},  {VK_ESCAPE, 0}, {VK_RETURN, 0}, {VK_RETURN, 0},
    {VK_RETURN, 0}, {VK_SPACE, ' '}, {VK_TAB, 0},    {VK_F1, 0},     {VK_F2, 0},
    {VK_F3, 0},     {VK_PAUSE, 0},   {VK_LEFT, 0},   {VK_UP, 0},     {VK_DOWN, 0},
    {VK_BACK, 8},   {'A', 'a'},      {'Q', 'q'},     {'7', '7'},     {VK_DELETE, 0},
};

// A random bubble button of the current screen that shows its letters, or none.
const CBubleButton* SomeButton(MonkeyRandom& random)
{
    const auto* screen = dynamic_cast<const AMyEngine*>(g_current_screen);
    if (!screen)
        return nullptr;
    std::vector<const CBubleButton*> buttons;
    for (const CLabel* widget : screen->m_widgets) {
        const auto* button = dynamic_cast<const CBubleButton*>(widget);
        if (!button)
            continue;
        for (const OClip* letter : button->m_letters) {
            if (letter) {
                if (letter->m_Visible)
                    buttons.push_back(button);
                break;
            }
        }
    }
    return buttons.empty() ? nullptr
                           : buttons[static_cast<size_t>(random.Below(static_cast<int>(buttons.size())))];
}

// The middle of a random visible control of the current screen; false when it has none.
bool SomeControl(MonkeyRandom& random, int* x, int* y)
{
    const OEngine* screen = g_current_screen;
    std::vector<const OClipControl*> controls;
    for (const OClipControl* control : screen->m_controls)
        if (control->m_Visible)
            controls.push_back(control);
    if (controls.empty())
        return false;
    const OClip* c = controls[static_cast<size_t>(random.Below(static_cast<int>(controls.size())))];
    *x = screen->m_view_x + static_cast<int>(c->m_pos[0]) + c->m_width / 2;
    *y = screen->m_view_y + static_cast<int>(c->m_pos[1]) + c->m_height / 2;
    return true;
}

// One random input; its name goes to the log.
std::string MonkeyAction(ProgramDriver& driver, MonkeyRandom& random)
{
    const int pick = random.Below(100);
    int x = random.Below(800), y = random.Below(600);
    if (pick < 30) {
        if (const CBubleButton* button = SomeButton(random)) {
            ClickButton(driver, g_current_screen, button);
            return ScreenName(g_current_screen) + " button " + button->m_text;
        }
        driver.Click(x, y);
        return "click anywhere";
    }
    if (pick < 38) {
        if (SomeControl(random, &x, &y)) {
            driver.Click(x, y);
            return "click control";
        }
        driver.Click(x, y);
        return "click anywhere";
    }
    if (pick < 50) {
        const Target& t = kTargets[random.Below(static_cast<int>(std::size(kTargets)))];
        driver.Click(t.x, t.y);
        return std::string("click ") + t.name;
    }
    if (pick < 58) {
        driver.Click(x, y);
        return "click anywhere";
    }
    if (pick < 62) {
        driver.Press(x, y);
        driver.Ticks(random.Below(20));
        driver.Release(random.Below(800), random.Below(600));
        return "press, hold, release elsewhere";
    }
    if (pick < 65) {
        driver.RightClick(x, y);
        return "right click";
    }
    if (pick < 68) {
        driver.MoveTo(x, y);
        return "move";
    }
    if (pick < 90) {
        const Key& k = kKeys[random.Below(static_cast<int>(std::size(kKeys)))];
        driver.Key(k.key, k.ch);
        return "key " + std::to_string(k.key);
    }
    if (pick < 93) {
        const Key& k = kKeys[random.Below(static_cast<int>(std::size(kKeys)))];
        const int ticks = 1 + random.Below(40);
        driver.HoldKey(k.key, k.ch, ticks);
        return "key " + std::to_string(k.key) + " held " + std::to_string(ticks) + " ticks";
    }
    if (pick < 96) {
        // Many keys between two frames.
        const int count = 2 + random.Below(15);
        for (int i = 0; i < count; ++i) {
            const Key& k = kKeys[random.Below(static_cast<int>(std::size(kKeys)))];
            driver.Key(k.key, k.ch);
        }
        return std::to_string(count) + " keys in one frame";
    }
    if (pick < 98) {
        const int ticks = random.Below(60);
        driver.SetFocus(false);
        driver.Ticks(ticks);
        driver.SetFocus(true);
        return "focus away " + std::to_string(ticks) + " ticks";
    }
    const int ticks = 1 + random.Below(120);
    driver.Ticks(ticks);
    return "wait " + std::to_string(ticks);
}

// Waits between actions: none, a few ticks (inside a burst), longer.
int MonkeyPause(MonkeyRandom& random)
{
    const int pick = random.Below(10);
    if (pick < 3)
        return 0;
    if (pick < 7)
        return 1 + random.Below(5);
    if (pick < 9)
        return 6 + random.Below(25);
    return 31 + random.Below(60);
}

// Runs one seed; empty when nothing stuck, else the fault with the seed, the action and the last
// actions before it.
std::string RunMonkey(unsigned seed, int actions, MonkeyFigures& figures)
{
    SeedRand(seed);
    MonkeyRandom random(seed);
    ProgramDriver driver(seed);
    if (!driver.Start())
        return "seed " + std::to_string(seed) + ": the program did not start";
    std::vector<std::string> log;
    auto fault = [&](int action, const std::string& what) {
        std::string text = "seed " + std::to_string(seed) + ", action " + std::to_string(action) + ": " + what +
                           "\n  stack: " + StackText() + "\n  last actions:";
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i)
            text += "\n    " + log[i];
        return text;
    };
    for (int action = 0; action < actions; ++action) {
        log.push_back(MonkeyAction(driver, random));
        driver.Ticks(MonkeyPause(random));
        ++figures.actions;
        if (!driver.Running()) {
            // A quit: the player starts the program again.
            log.push_back("program quit; started again");
            if (!driver.Start())
                return fault(action, "the program did not start again");
        }
        ++figures.checks;
        if (std::string what = StackFault(); !what.empty())
            return fault(action, what);
        figures.screens.insert(ScreenName(g_current_screen));
        figures.stacks.insert(StackText());
        // Now and then: input still reaches a live screen, all the way back to the game.
        if (action % 250 == 249) {
            if (!BackToGame(driver))
                return fault(action, "Esc, Enter and clicks no longer get back to the game");
            log.push_back("back to the game");
        }
    }
    figures.starts += driver.m_starts;
    ++figures.seeds;
    return BackToGame(driver) ? "" : fault(actions, "Esc, Enter and clicks no longer get back to the game");
}

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

// Random clicks (buttons, controls, anywhere, held and dragged), keys (held, many in one frame),
// the focus taken away and waits through the real program, every seed reproducible. A few seeds here;
// QV_MONKEY_SEEDS, QV_MONKEY_FIRST_SEED and QV_MONKEY_ACTIONS make a long run of it.
TEST(StuckScreens, SeededMonkeyLeavesEveryScreenLiveAndWhole)
{
    const int seeds = EnvInt("QV_MONKEY_SEEDS", 3);
    const int first = EnvInt("QV_MONKEY_FIRST_SEED", 1);
    const int actions = EnvInt("QV_MONKEY_ACTIONS", 400);
    MonkeyFigures figures;
    for (int seed = first; seed < first + seeds; ++seed) {
        EXPECT_EQ(RunMonkey(static_cast<unsigned>(seed), actions, figures), "");
    }
    std::string screens;
    for (const std::string& s : figures.screens)
        screens += " " + s;
    std::printf("monkey: %d seeds from %d, %ld actions, %ld checks, %d program starts, %zu screens reached:%s, "
                "%zu stacks\n",
                figures.seeds, first, figures.actions, figures.checks, figures.starts, figures.screens.size(),
                screens.c_str(), figures.stacks.size());
    // The input reaches the screens the menu opens, not only the game.
    EXPECT_GE(figures.screens.size(), 6u);
}
