/*
 * Turns rows of text into balls on a grid, lets the real flight, burst, fall and row controls work
 * on them, and turns the grid back into text to compare. The constructor builds the controls in
 * the order they need each other and closes the circular links afterwards. A test then loads a
 * picture, starts something such as a landing, and ticks until the controls are idle. The
 * environment member owns the store and the grid; the controls and the field belong to the world
 * itself.
 */
#include "tests/support/FieldFixtures.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "tests/support/ScreenTestSupport.h"

#include <sstream>

namespace game_test {

namespace {

using screen_test::AddSolidGroups;
using screen_test::SolidClip;

// One group per colour (and groups 6, 7 for the stone and the fireball), one frame each.
OClip* GroupClip(int width, int height, int shade)
{
    OClip* clip = new OClip(nullptr);
    AddSolidGroups(clip, width, height,
                   {shade, shade + 1, shade + 2, shade + 3, shade + 4, shade + 5, shade + 6, shade + 7});
    return clip;
}

// An animation that plays out: two frames, the last one stops.
OClip* AnimationClip(int shade)
{
    OClip* clip = GroupClip(kCell, kCell, shade);
    for (int g = 0; g < static_cast<int>(clip->m_groups.size()); ++g) {
        clip->m_groups[static_cast<size_t>(g)]->AddFrame(screen_test::SolidBitmap(kCell, kCell, shade + 0x80));
        clip->SetFrameAction(kClipActionStop, 0, 0, 1, g);
    }
    clip->SetFrame(0, 0);
    return clip;
}

// The digit after the letter, so "V3" gives 3; a missing digit or one above 5 gives 0.
int ColourOf(const std::string& token)
{
    return token.size() > 1 && token[1] >= '0' && token[1] <= '5' ? token[1] - '0' : 0;
}

}  // namespace

void AddFieldTemplates(CSrcStorage& store)
{
    // The game fixtures may have given the store templates of their own already: these
    // replace them, so the old ones go.
    auto replace = [](OClip*& slot, OClip* clip) {
        delete slot;
        slot = clip;
    };
    // Kinds count from 1 and the arrays from 0. The five kinds left out below keep the animation
    // they already have, which GameEnv's destructor deletes.
    for (int k = 1; k <= kBonusKinds; ++k) {
        replace(store.m_bonus_clips[k - 1], GroupClip(kCell, kCell, 0x010000 * k));
        if (k != 4 && k != 9 && k != 11 && k != 12 && k != 14)
            replace(store.m_bonus_active_clips[k - 1], AnimationClip(0x020000 * k));
    }
    replace(store.m_fuse_clip, SolidClip(12, 12, {0xFF0000, 0xFF8000}));
    for (int t = 0; t < 4; ++t)
        replace(store.m_tank_clips[t], SolidClip(70, 6, {0x0000FF + t}));
    for (int b = 0; b < 3; ++b)
        replace(store.m_bubble_clips[b], SolidClip(6 + b, 6 + b, {0xFFFFFF}));
    replace(store.m_sight_dot_clip, GroupClip(8, 8, 0x303030));
    OClip* indicator = new OClip(nullptr);
    for (int f = 0; f < 16; ++f)
        indicator->AddFrame(screen_test::SolidBitmap(20, 20, f));
    replace(store.m_next_indicator_clip, indicator);
}

// The pointers are cleared because GameEnv's destructor runs later and deletes the still bonus
// templates and the sight dot again; a stale pointer would be freed twice.
void FreeFieldTemplates(CSrcStorage& store)
{
    for (OClip*& c : store.m_bonus_clips) {
        delete c;
        c = nullptr;
    }
    delete store.m_sight_dot_clip;
    store.m_sight_dot_clip = nullptr;
    delete store.m_next_indicator_clip;
    store.m_next_indicator_clip = nullptr;
}

// m_store and m_net only refer into m_env, so m_env has to stay declared before them.
FieldWorld::FieldWorld(bool with_screen, const std::string& params)
    : m_env(with_screen, params), m_store(m_env.m_store), m_net(m_env.m_net.get())
{
    if (with_screen)
        AddFieldTemplates(m_store);
    m_fall = new FallControl(&m_store, m_net);
    m_explode = new ExplodeControl(&m_store, m_net, m_fall);
    // Fall and burst need each other: the fall control is built without its partner and gets it
    // here. The field closes the second circle below, since it takes the flight control in its
    // constructor.
    m_fall->m_explode_control = m_explode;
    m_fly = new FlyControl(&m_store, m_net, m_explode);
    m_add_row = new AddRow(&m_store, m_net, m_fall, m_fly);
    m_field = new CGameField(&m_store, m_fly, m_net, m_add_row);
    m_explode->m_field = m_field;
    m_fly->m_field = m_field;
}

FieldWorld::~FieldWorld()
{
    delete m_add_row;
    delete m_fall;
    delete m_explode;
    delete m_fly;
    delete m_field;
    // m_env is destroyed only after this body, so the store is still there while the balls go.
    m_net->DeleteAll();
    FreeFieldTemplates(m_store);
}

// Builds the ball's code from its picture: "V3" becomes 103, "B3!" becomes 403 and is then armed,
// "3b" becomes 3 with face 2. An unknown letter gives null, which Load treats as an empty cell.
CBall* FieldWorld::MakeBall(const std::string& token)
{
    if (token.empty() || token == ".")
        return nullptr;
    const char k = token[0];
    int code = 0;
    int face = 0;
    if (k >= '0' && k <= '5') {
        code = k - '0';
        face = token.size() > 1 && token[1] >= 'a' && token[1] <= 'd' ? token[1] - 'a' + 1 : 0;
    } else {
        const int colour = ColourOf(token);
        switch (k) {
        case 'S': code = kStoneCode; break;
        case 'F': code = kFireballCode; break;
        case 'V': code = 100 + colour; break;
        case 'J': code = 200 + colour; break;
        case 'B': code = 400 + colour; break;
        case 'P': code = 500 + colour; break;
        case 'D': code = 700 + colour; break;
        case 'Q': code = 800 + colour; break;
        case 'L': code = 1000 + colour; break;
        case 'C': code = 1300 + colour; break;
        default: return nullptr;
        }
    }
    CBall* ball = m_field->CreateBallByCode(code, false);
    if (!ball)
        return nullptr;
    // The factory is given only the code, so the face is set here, on the ball and on its clip
    // together.
    if (code < 100 && face) {
        ball->m_character = static_cast<unsigned char>(face);
        ball->m_clp->SetFrame(0, face);
    }
    if (ball->m_color / 100 == 2)  // the factory draws a joker's colour; the picture names it
        ball->m_color = 200 + ColourOf(token);
    if (token.back() == '!')
        ball->Arm();
    return ball;
}

// Replaces whatever the grid held. The column advances for "." as well, so empty cells keep their
// place, and the blank that indents odd rows is skipped by the stream.
void FieldWorld::Load(const std::vector<std::string>& rows)
{
    m_net->DeleteAll();
    for (size_t j = 0; j < rows.size(); ++j) {
        std::istringstream in(rows[j]);
        std::string token;
        for (int i = 0; in >> token; ++i)
            if (CBall* ball = MakeBall(token))
                m_net->PutBall(ball, i, static_cast<int>(j));
    }
}

// The reverse of MakeBall. Stone and fireball are matched by their whole code before the rest is
// split into kind and colour. A kind without a letter shows as "?" and its raw code, so that it
// stands out in a failed comparison.
std::string FieldToken(const CBall* ball)
{
    if (!ball)
        return ".";
    if (ball->m_color == kStoneCode)
        return "S";
    if (ball->m_color == kFireballCode)
        return "F";
    const std::string colour(1, static_cast<char>('0' + ball->Colour()));
    switch (ball->Kind()) {
    case 0:
        return ball->m_character >= 1 && ball->m_character <= 4
                   ? colour + static_cast<char>('a' + ball->m_character - 1)
                   : colour;
    case 1: return "V" + colour;
    case 2: return "J" + colour;
    case 4: return "B" + colour + (ball->IsArmed() ? "!" : "");
    case 5: return "P" + colour;
    case 7: return "D" + colour;
    case 8: return "Q" + colour;
    case 10: return "L" + colour;
    case 13: return "C" + colour;
    default: return "?" + std::to_string(ball->m_color);
    }
}

std::vector<std::string> FieldWorld::Picture() const
{
    return NetPicture(*m_net, FieldToken);
}

// There must be a ball at (i, j). The marks are cleared first, so each search starts from an
// unmarked grid.
std::vector<spoint> FieldWorld::Burst(int i, int j, int* count)
{
    std::vector<spoint> cells;
    int n = 0;
    m_net->ClearMarks();
    m_net->GetBall(i, j)->FindBurst(i, j, &n, &cells);
    if (count)
        *count = n;
    return cells;
}

void FieldWorld::Tick()
{
    m_fly->Update(30);
    m_explode->Update(30);
    m_fall->Update(30);
    m_add_row->Update();
    if (m_env.m_engine)
        m_env.m_engine->Tick(30);
}

// Looks before it steps, so an idle field returns 0. A result equal to max_ticks can mean that the
// field was still busy.
int FieldWorld::Settle(int max_ticks)
{
    int ticks = 0;
    while (ticks < max_ticks && (m_fly->m_status != 0 || m_explode->m_status != 0 || m_fall->m_status != 0 ||
                                 m_add_row->m_status != 0)) {
        Tick();
        ++ticks;
    }
    return ticks;
}

// A loaded ball never flew in, so its burst is started by hand here before the controls run on.
void FieldWorld::Land(int i, int j)
{
    m_explode->ExplodeGroup(m_net->GetBall(i, j), i, j);
    Settle();
}

}  // namespace game_test
