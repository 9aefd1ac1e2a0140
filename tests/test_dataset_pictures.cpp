// Loads every picture of the built data set through the program's own clip loader and checks
// the counts and sizes the screens and the game rely on.

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kData = QV_TEST_DATA_DIR;

std::unique_ptr<OClip> Load(const std::string& rel, const std::string& dir = kData)
{
    auto clip = std::make_unique<OClip>(nullptr);
    if (!clip->LoadFromFile((dir + "/" + rel).c_str()))
        return nullptr;
    return clip;
}

// Frames of group g (or of the clip itself when it has no groups).
const std::vector<OBitmap*>& Frames(const OClip& c, int g)
{
    return c.m_groups.empty() ? c.m_frames : c.m_groups[g]->m_frames;
}

int Groups(const OClip& c)
{
    return c.m_groups.empty() ? 1 : static_cast<int>(c.m_groups.size());
}

// Mask byte of a pixel (rows of the mask are bottom-up); 0 for a bitmap without a mask.
int MaskAt(const OBitmap* b, int x, int y)
{
    const uint8_t* m = b->GetAlphaMask();
    return m ? m[(b->GetHeight() - 1 - y) * b->GetWidth() + x] : 0;
}

int Channel(int rgb, int k)
{
    return (rgb >> (16 - 8 * k)) & 255;
}

std::string Name(const char* pattern, int a, int b = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// Every file of the start-up set, in the order the program loads them.
std::vector<std::string> StartupFiles()
{
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i)
        files.push_back(Name("clp/but%d.clp", i));
    for (int i = 0; i < 3; ++i)
        files.push_back(Name("clp/jp%d.clp", i));
    files.push_back("clp/a1.clp");
    files.push_back("clp/a2.clp");
    files.push_back("clp/0al.clp");
    for (int c = 0; c < 6; ++c)
        for (int v = 0; v < 5; ++v)
            files.push_back(Name("clp/b0/%d%d.clp", v, c));
    return files;
}

// Every clip of the game screen's resource list.
std::vector<std::string> GameFiles()
{
    std::vector<std::string> files;
    for (int f = 1; f <= 4; ++f)
        for (int v = 1; v <= 2; ++v)
            files.push_back(Name("clp/b0/%d%da.clp", f, v));
    files.push_back("clp/10.clp");
    for (int kind : {1, 2, 4, 5, 7, 8, 10, 13})
        for (int c = 0; c < 6; ++c)
            files.push_back(Name("clp/b1/%d%d.clp", kind, c));
    files.push_back("clp/b1/3.clp");
    files.push_back("clp/b1/6.clp");
    for (int kind : {1, 2, 3, 5, 6, 7, 8, 10, 13})
        files.push_back(Name("clp/b1/%da.clp", kind));
    files.push_back("clp/b1/1_s.clp");
    for (int c = 0; c < 6; ++c)
        files.push_back(Name("clp/b0/%de.clp", c));
    for (const char* f :
         {"clp/b1/1f.clp", "clp/1t.clp", "clp/1g.clp", "clp/1gb.clp", "clp/1w.clp", "clp/1ws.clp",
          "clp/1wb.clp", "clp/1wsb.clp", "clp/0al.clp", "clp/b1.clp", "clp/b2.clp", "clp/b3.clp"})
        files.push_back(f);
    return files;
}

// Every picture file of the data set, once each.
std::set<std::string> AllFiles()
{
    std::set<std::string> all;
    for (const std::string& f : StartupFiles())
        all.insert(f);
    for (const std::string& f : GameFiles())
        all.insert(f);
    for (const char* f : {"clp/i1.clp", "clp/bck.clp", "clp/bd.clp", "clp/ba.clp", "clp/bc.clp"})
        all.insert(f);
    return all;
}

// The scaled sprite set built from a ball picture, as the program builds it at start-up.
std::unique_ptr<OClip> ScaledSet(const std::string& rel)
{
    auto src = Load(rel);
    if (!src)
        return nullptr;
    return std::unique_ptr<OClip>(src->CreateScaledSequence(14, 46, 8));
}

// A ball picture: two frames of 46 x 46, over black then over white; over white never darker.
void ExpectBallPair(const std::string& rel)
{
    SCOPED_TRACE(rel);
    auto c = Load(rel);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->m_frames.size(), 2u);
    // The scaler reads each frame with the row step of its own width: no shared section.
    EXPECT_EQ(c->m_atlas, nullptr);
    const OBitmap* black = c->m_frames[0];
    const OBitmap* white = c->m_frames[1];
    ASSERT_EQ(black->GetWidth(), 46);
    ASSERT_EQ(black->GetHeight(), 46);
    ASSERT_EQ(white->GetWidth(), 46);
    ASSERT_EQ(white->GetHeight(), 46);
    int opaque = 0, clear = 0, keyed_inside = 0;
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 46; ++x) {
            const int b = black->GetPixel(x, y), w = white->GetPixel(x, y);
            for (int k = 0; k < 3; ++k)
                ASSERT_GE(Channel(w, k), Channel(b, k)) << "pixel " << x << "," << y;
            opaque += b == w;
            clear += b == 0 && w == 0xFFFFFF;
            keyed_inside += b == 0 && w != 0xFFFFFF;
        }
    // Black keys the over-black frame where it is shown as it is (the help text), so black
    // may only mark the clear pixels.
    EXPECT_EQ(black->m_color_key, 0);
    EXPECT_EQ(keyed_inside, 0);
    // A round ball: solid in the middle, see-through in the corners.
    EXPECT_GT(opaque, 46 * 46 / 2);
    EXPECT_EQ(black->GetPixel(0, 0), 0);
    EXPECT_EQ(white->GetPixel(0, 0), 0xFFFFFF);
    EXPECT_GT(clear, 100);
}

}  // namespace

TEST(DatasetPictures, EveryFileLoads)
{
    for (const std::string& f : AllFiles())
        EXPECT_TRUE(Load(f)) << f;
}

TEST(DatasetPictures, LargeOpaquePicturesHaveNoKey)
{
    // Stored as JPEG, so no exact colour may be a key: a key of the top-left colour would
    // punch holes wherever the picture happens to repeat it.
    for (const char* f :
         {"clp/10.clp", "clp/bck.clp", "clp/i1.clp", "clp/jp0.clp", "clp/jp1.clp", "clp/jp2.clp"}) {
        auto c = Load(f);
        ASSERT_TRUE(c) << f;
        ASSERT_EQ(c->m_frames.size(), 1u) << f;
        EXPECT_LT(c->m_frames[0]->m_color_key, 0) << f;
    }
}

TEST(DatasetPictures, ButtonsHaveTheirLooksAndSizes)
{
    // Buttons: normal, pressed, hover; check boxes and cells: six looks.
    const int groups[8] = {3, 3, 3, 6, 3, 3, 3, 6};
    std::unique_ptr<OClip> b[8];
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        b[i] = Load(Name("clp/but%d.clp", i));
        ASSERT_TRUE(b[i]);
        ASSERT_EQ(b[i]->m_group_count, groups[i]);
        for (int g = 0; g < groups[i]; ++g) {
            ASSERT_EQ(Frames(*b[i], g).size(), 1u);
            EXPECT_EQ(Frames(*b[i], g)[0]->GetWidth(), b[i]->m_width);
        }
    }
    // The help box: the slider travels along the track, the arrows sit on it.
    EXPECT_GT(b[0]->m_height, b[6]->m_height + 100);
    EXPECT_LE(b[6]->m_width, b[0]->m_width);
    // The panel's link button at (595, 566) stays on the screen and has transparent corners
    // for its shape hit test, opaque middle.
    EXPECT_LE(595 + b[1]->m_width, 800);
    EXPECT_LE(566 + b[1]->m_height, 600);
    for (int g = 0; g < 3; ++g) {
        const OBitmap* f = Frames(*b[1], g)[0];
        EXPECT_EQ(f->GetPixel(0, 0), f->m_color_key);
        EXPECT_EQ(f->GetPixel(f->GetWidth() - 1, f->GetHeight() - 1), f->m_color_key);
        EXPECT_NE(f->GetPixel(f->GetWidth() / 2, f->GetHeight() / 2), f->m_color_key);
    }
    // The name box holds a 16-point line inside its text box (top 1, bottom height - 5).
    EXPECT_GE(b[2]->m_height - 6, 22);
    EXPECT_LE(b[2]->m_width, 800);
    // Options: radio cells at y 75, 110, 150 and bars of five cells from x 390 with 12-pixel gaps.
    EXPECT_LE(b[7]->m_height, 35);
    EXPECT_LE(390 + 5 * b[7]->m_width + 4 * 12, 790);
    EXPECT_LE(b[3]->m_height, 40);
}

TEST(DatasetPictures, DialogFramesFitTheirScreens)
{
    auto jp0 = Load("clp/jp0.clp");
    auto jp1 = Load("clp/jp1.clp");
    auto jp2 = Load("clp/jp2.clp");
    auto font1 = Load("clp/a2.clp");
    ASSERT_TRUE(jp0 && jp1 && jp2 && font1);
    EXPECT_EQ(jp0->m_width, 800);
    EXPECT_EQ(jp0->m_height, 600);
    // The confirmation dialog centres over the 600-pixel playing area; its second line sits at
    // y 115 and the buttons at the bottom, one glyph height plus 20 above the edge.
    EXPECT_LE(jp1->m_width + 5, 600);
    const int glyph_h = font1->m_frames[0]->GetHeight();
    EXPECT_GE(jp1->m_height + 5 - glyph_h - 20, 115 + glyph_h);
    // "Ok" at x 30 and "cancel" ending 30 from the right edge do not meet.
    const int pitch = static_cast<int>(0.8 * font1->m_frames[0]->GetWidth());
    EXPECT_LT(30 + 2 * pitch, jp1->m_width + 5 - 30 - 6 * pitch);
}

TEST(DatasetPictures, FontsHaveEveryGlyphAndFitTheirPlaces)
{
    auto f0 = Load("clp/a1.clp");
    auto f1 = Load("clp/a2.clp");
    auto particle = Load("clp/0al.clp");
    ASSERT_TRUE(f0 && f1 && particle);
    ASSERT_EQ(f0->m_frames.size(), 44u);
    ASSERT_EQ(f1->m_frames.size(), 44u);
    const int w0 = f0->m_frames[0]->GetWidth(), h0 = f0->m_frames[0]->GetHeight();
    const int w1 = f1->m_frames[0]->GetWidth(), h1 = f1->m_frames[0]->GetHeight();
    for (int i = 0; i < 44; ++i) {
        // One cell size per font, so labels with spacing 0 are evenly spaced.
        EXPECT_EQ(f0->m_frames[i]->GetWidth(), w0);
        EXPECT_EQ(f0->m_frames[i]->GetHeight(), h0);
        EXPECT_EQ(f1->m_frames[i]->GetWidth(), w1);
        EXPECT_EQ(f1->m_frames[i]->GetHeight(), h1);
    }
    // Every glyph shows a letter: its bright body (inside a dark rim) covers a good part of the
    // cell, and no two glyphs look the same.
    auto body = [](const OBitmap* g, int x, int y) {
        const int p = g->GetPixel(x, y);
        const int luma = (Channel(p, 0) * 3 + Channel(p, 1) * 6 + Channel(p, 2)) / 10;
        return MaskAt(g, x, y) < 128 && luma > 90;
    };
    for (const OClip* font : {f0.get(), f1.get()})
        for (int i = 0; i < 44; ++i) {
            const OBitmap* g = font->m_frames[i];
            int solid = 0;
            for (int y = 0; y < g->GetHeight(); ++y)
                for (int x = 0; x < g->GetWidth(); ++x)
                    solid += body(g, x, y);
            EXPECT_GT(solid, g->GetWidth() * g->GetHeight() / 60) << "glyph " << i;
            for (int j = 0; j < i; ++j) {
                const OBitmap* h = font->m_frames[j];
                int differ = 0;
                for (int y = 0; y < g->GetHeight(); ++y)
                    for (int x = 0; x < g->GetWidth(); ++x)
                        differ += body(g, x, y) != body(h, x, y);
                EXPECT_GT(differ, 8) << "glyphs " << j << " and " << i;
            }
        }
    // Font 0: menu rows 70 pixels apart; "LEVEL 12" centred at a pitch of one glyph fits over
    // the grid (12 cells of 46 and half a cell); "more games" at its own widths fits the menu.
    EXPECT_LT(h0 + 10, 70);
    EXPECT_LE(8 * w0, 12 * 46 + 23);
    EXPECT_LE(10 * w0, 800);
    // Font 1: six score digits from x 618, 3 pixels apart overlapping, end inside the window;
    // "Click to continue" from x 115 at 0.8 of a glyph fits the playing area; the "x" button at 756.
    EXPECT_LE(618 + 6 * w1 - 5 * 3, 800);
    EXPECT_LE(115 + 17 * static_cast<int>(0.8 * w1), 600);
    EXPECT_LE(756 + w1, 800);
    // The burst particle: at least three frames, at least 2 pixels smaller than every glyph.
    ASSERT_GE(particle->m_frames.size(), 3u);
    for (const OBitmap* p : particle->m_frames) {
        EXPECT_LE(p->GetWidth() + 2, std::min(w1, h1));
        EXPECT_LE(p->GetHeight() + 2, std::min(w1, h1));
    }
}

TEST(DatasetPictures, BallSpritesScaleToFiveSizes)
{
    for (int c = 0; c < 6; ++c)
        for (int v = 0; v < 5; ++v) {
            const std::string rel = Name("clp/b0/%d%d.clp", v, c);
            ExpectBallPair(rel);
            auto set = ScaledSet(rel);
            ASSERT_TRUE(set) << rel;
            ASSERT_EQ(set->m_frames.size(), 5u);
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(set->m_frames[k]->GetWidth(), 14 + 8 * k);
            // The full-size frame is opaque in the middle and clear in the corners.
            const OBitmap* big = set->m_frames[4];
            EXPECT_EQ(MaskAt(big, 23, 23), 0) << rel;
            EXPECT_EQ(MaskAt(big, 0, 0), 255) << rel;
        }
    // The looks are different pictures: a face changes the plain ball.
    auto plain = Load("clp/b0/00.clp"), face = Load("clp/b0/10.clp");
    ASSERT_TRUE(plain && face);
    int differ = 0;
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 46; ++x)
            differ += plain->m_frames[0]->GetPixel(x, y) != face->m_frames[0]->GetPixel(x, y);
    EXPECT_GT(differ, 100);
}

TEST(DatasetPictures, BonusBallsAreBallPairs)
{
    for (int kind : {1, 2, 4, 5, 7, 8, 10, 13})
        for (int c = 0; c < 6; ++c)
            ExpectBallPair(Name("clp/b1/%d%d.clp", kind, c));
    ExpectBallPair("clp/b1/3.clp");
    ExpectBallPair("clp/b1/6.clp");
}

TEST(DatasetPictures, AnimationsStopOnTheirLastFrame)
{
    struct Anim {
        std::string file;
        int groups;
    };
    std::vector<Anim> anims;
    for (int f = 1; f <= 4; ++f)
        for (int v = 1; v <= 2; ++v)
            anims.push_back({Name("clp/b0/%d%da.clp", f, v), 6});
    for (int kind : {1, 2, 5, 7, 8, 10, 13})
        anims.push_back({Name("clp/b1/%da.clp", kind), 6});
    anims.push_back({"clp/b1/3a.clp", 1});
    anims.push_back({"clp/b1/6a.clp", 1});
    for (const Anim& a : anims) {
        SCOPED_TRACE(a.file);
        auto c = Load(a.file);
        ASSERT_TRUE(c);
        ASSERT_EQ(Groups(*c), a.groups);
        for (int g = 0; g < a.groups; ++g) {
            const auto& fr = Frames(*c, g);
            ASSERT_GE(fr.size(), 2u);
            for (size_t k = 0; k < fr.size(); ++k) {
                EXPECT_EQ(fr[k]->GetWidth(), 46);
                EXPECT_EQ(fr[k]->GetHeight(), 46);
                EXPECT_NE(fr[k]->GetAlphaMask(), nullptr);  // drawn at fractional positions
                EXPECT_EQ(fr[k]->m_action, k + 1 == fr.size() ? 1 : 0);
            }
        }
    }
}

TEST(DatasetPictures, FaceAnimationsEndOnTheRestingBall)
{
    // The last frame, put over black, is the resting face ball over black.
    for (int face = 1; face <= 4; ++face)
        for (int v = 1; v <= 2; ++v)
            for (int c = 0; c < 6; c += 5) {
                SCOPED_TRACE(Name("face %d variant %d", face, v) + Name(" colour %d", c));
                auto anim = Load(Name("clp/b0/%d%da.clp", face, v));
                auto rest = Load(Name("clp/b0/%d%d.clp", face, c));
                ASSERT_TRUE(anim && rest);
                const OBitmap* last = Frames(*anim, c).back();
                int worst = 0;
                for (int y = 0; y < 46; ++y)
                    for (int x = 0; x < 46; ++x) {
                        const int m = MaskAt(last, x, y), p = last->GetPixel(x, y),
                                  r = rest->m_frames[0]->GetPixel(x, y);
                        for (int k = 0; k < 3; ++k) {
                            const int over_black = Channel(p, k) * (255 - m) / 255;
                            worst = std::max(worst, std::abs(over_black - Channel(r, k)));
                        }
                    }
                EXPECT_LE(worst, 3);
            }
}

TEST(DatasetPictures, GamePiecesKeepTheirSizes)
{
    auto dots = Load("clp/b1/1_s.clp");
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->m_group_count, 8);  // colours 0-5, stone, fireball
    auto fuse = Load("clp/b1/1f.clp");
    ASSERT_TRUE(fuse);
    EXPECT_GE(fuse->m_frames.size(), 2u);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        auto s = Load(Name("clp/b0/%de.clp", c));
        ASSERT_TRUE(s);
        // Group 0 the splinters of a burst, group 1 the sparks of the fireworks.
        ASSERT_EQ(s->m_groups.size(), 2u);
        for (const OClip* group : s->m_groups) {
            ASSERT_GE(group->m_frames.size(), 4u);
            for (const OBitmap* f : group->m_frames) {
                EXPECT_LE(f->GetWidth(), 30);  // placed at random inside a 46-pixel ball
                EXPECT_LE(f->GetHeight(), 30);
                EXPECT_NE(f->GetAlphaMask(), nullptr);
            }
            // Both shrink towards frame 0 before they vanish: frame 0 shows the least.
            auto ink = [](const OBitmap* f) {
                int n = 0;
                for (int y = 0; y < f->GetHeight(); ++y)
                    for (int x = 0; x < f->GetWidth(); ++x)
                        n += MaskAt(f, x, y) < 128;
                return n;
            };
            for (size_t k = 1; k < group->m_frames.size(); ++k)
                EXPECT_LT(ink(group->m_frames[0]), ink(group->m_frames[k]));
        }
    }
    auto bg = Load("clp/10.clp");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->m_width, 800);
    EXPECT_EQ(bg->m_height, 600);
    // Water tanks: segments 6 pixels apart, semi-transparent, inside their glass.
    for (const char* f : {"clp/1w.clp", "clp/1ws.clp", "clp/1wb.clp", "clp/1wsb.clp"}) {
        SCOPED_TRACE(f);
        auto w = Load(f);
        ASSERT_TRUE(w);
        const OBitmap* b = w->m_frames[0];
        const int m = MaskAt(b, b->GetWidth() / 2, b->GetHeight() - 1);
        EXPECT_GT(m, 0);
        EXPECT_LT(m, 255);
    }
    auto w = Load("clp/1w.clp"), wb = Load("clp/1wb.clp"), g = Load("clp/1g.clp"), gb = Load("clp/1gb.clp");
    ASSERT_TRUE(w && wb && g && gb);
    EXPECT_EQ(w->m_height, 6);
    EXPECT_EQ(wb->m_height, 6);
    EXPECT_LE(706 + w->m_width, 702 + g->m_width);
    EXPECT_LE(609 + wb->m_width, 606 + gb->m_width);
    for (const char* f : {"clp/b1.clp", "clp/b2.clp", "clp/b3.clp"}) {
        auto b = Load(f);
        ASSERT_TRUE(b);
        EXPECT_LE(706 + 5 + 49 + b->m_width, 706 + w->m_width) << f;  // rises inside the large tank
    }
}

TEST(DatasetPictures, GameBackgroundCentresTheLauncherPadUnderTheBall)
{
    // The launcher ball's clip stands at grid left + columns x cell / 2, y 530; the pad drawn
    // below it must share the ball's centre, half a cell further right.
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((kData + "/qorvanet.cfg").c_str(), text, QV_KEY_GAME,
                                   int(std::strlen(QV_KEY_GAME))));
    OConfig cfg;
    ASSERT_EQ(cfg.LoadFromString(text), 0);
    const double c = cfg.GetFloat("cell_size", 0);
    const double centre = cfg.GetInt("x", 0) + cfg.GetInt("width", 0) * c / 2 + c / 2;
    auto bg = Load("clp/10.clp");
    ASSERT_TRUE(bg);
    const OBitmap* f = bg->m_frames[0];
    // Brightness-weighted middle of the glow below the ball (y 578 to 599), over the baseline.
    double sum = 0, weight = 0;
    for (int y = 578; y < 600; ++y) {
        const int base = Channel(f->GetPixel(120, y), 2);
        for (int x = static_cast<int>(centre) - 110; x <= static_cast<int>(centre) + 110; ++x) {
            const double lift = std::max(0, Channel(f->GetPixel(x, y), 2) - base - 4);
            sum += lift * x;
            weight += lift;
        }
    }
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(sum / weight, centre, 3.0);
}

TEST(DatasetPictures, GameBackgroundKeepsItsWallClearOfThePanelLink)
{
    // The panel's link button stands at (595, 566); its body must lie on the panel, not on the
    // golden wall at the playing area's right edge.
    auto bg = Load("clp/10.clp"), link = Load("clp/but1.clp");
    ASSERT_TRUE(bg && link);
    const OBitmap* f = bg->m_frames[0];
    int on_gold = 0, body = 0;
    for (const OBitmap* b : Frames(*link, 0))
        for (int y = 0; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x) {
                if (MaskAt(b, x, y) != 0 || 595 + x >= 800 || 566 + y >= 600)
                    continue;
                ++body;
                const int under = f->GetPixel(595 + x, 566 + y);
                on_gold += Channel(under, 0) > Channel(under, 2) + 80;
            }
    EXPECT_GT(body, 1000);
    EXPECT_EQ(on_gold, 0);
}

TEST(DatasetPictures, NextIndicatorShowsEachColourAtItsFrame)
{
    auto t = Load("clp/1t.clp");
    ASSERT_TRUE(t);
    ASSERT_GE(t->m_frames.size(), 16u);
    const int frame_of[6] = {0, 3, 6, 15, 9, 12};
    // The mean colour of each plain ball, and of each key frame's opaque pixels.
    auto mean = [](const OBitmap* b, bool masked, double out[3]) {
        double n = 0;
        out[0] = out[1] = out[2] = 0;
        for (int y = 0; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x) {
                if (masked ? MaskAt(b, x, y) != 0 : b->GetPixel(x, y) == 0)
                    continue;
                for (int k = 0; k < 3; ++k)
                    out[k] += Channel(b->GetPixel(x, y), k);
                n += 1;
            }
        for (int k = 0; k < 3; ++k)
            out[k] /= std::max(1.0, n);
    };
    double ball[6][3];
    for (int c = 0; c < 6; ++c) {
        auto b = Load(Name("clp/b0/0%d.clp", c));
        ASSERT_TRUE(b);
        mean(b->m_frames[0], false, ball[c]);
    }
    // The frames differ only where the colour shows, so compare the change between key frames.
    double key[6][3];
    for (int c = 0; c < 6; ++c)
        mean(t->m_frames[frame_of[c]], true, key[c]);
    for (int c = 0; c < 6; ++c) {
        int best = -1;
        double best_d = 1e30;
        for (int other = 0; other < 6; ++other) {
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d += std::pow((key[c][k] - key[0][k]) - (ball[other][k] - ball[0][k]), 2);
            if (d < best_d)
                best_d = d, best = other;
        }
        EXPECT_EQ(best, c) << "frame " << frame_of[c];
    }
}

TEST(DatasetPictures, IntroAndPromotionFitTheirScreens)
{
    auto intro = Load("clp/i1.clp");
    ASSERT_TRUE(intro);
    EXPECT_GE(intro->m_width, 400);
    EXPECT_GE(intro->m_height, 400);
    // The intro's key colour must not punch holes into the picture.
    const OBitmap* f = intro->m_frames[0];
    int keyed = 0;
    for (int y = 0; y < f->GetHeight(); ++y)
        for (int x = 0; x < f->GetWidth(); ++x)
            keyed += f->GetPixel(x, y) == 0x004129;
    EXPECT_EQ(keyed, 0);

    auto bck = Load("clp/bck.clp"), bd = Load("clp/bd.clp"), ba = Load("clp/ba.clp"), bc = Load("clp/bc.clp");
    ASSERT_TRUE(bck && bd && ba && bc);
    EXPECT_EQ(bck->m_width, 800);
    EXPECT_EQ(bck->m_height, 600);
    for (const OClip* b : {bd.get(), ba.get(), bc.get()})
        EXPECT_EQ(b->m_group_count, 3);
    const int cw = ba->m_width;
    EXPECT_GE(247 - cw, 0);                  // caption left of the first column's picture
    EXPECT_LE(247 + bd->m_width, 420);       // ... and that picture left of the second column
    EXPECT_LE(cw + 420 + bd->m_width, 800);  // second column: caption, then picture
    EXPECT_LE(557 + std::max(bd->m_height, ba->m_height), 600);
    EXPECT_LE(725 + bc->m_width, 800);
    EXPECT_LE(557 + bc->m_height, 600);
    EXPECT_LT(cw + 420 + bd->m_width, 725);  // the close button does not cover tile 3's picture

    // The tile buttons sit on their tiles' art; the close button sits on the bare background,
    // clear of every tile. The background is a vertical gradient, so its rightmost column tells
    // what bare background looks like in each row.
    const OBitmap* pic = bck->m_frames[0];
    auto off_bare = [&](int x0, int y0, int w, int h, int* most) {
        double sum = 0;
        *most = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int d = std::abs(Channel(pic->GetPixel(x, y), k) - Channel(pic->GetPixel(799, y), k));
                    *most = std::max(*most, d);
                    sum += d;
                }
        return sum / (3.0 * w * h);
    };
    struct Place {
        int x, y, w, h;
    };
    const int pw = bd->m_width, bh = std::max(bd->m_height, ba->m_height);
    const Place tile_buttons[] = {{247 - cw, 259, cw + pw, bh},
                                  {247 - cw, 557, cw + pw, bh},
                                  {420, 259, cw + pw, bh},
                                  {420, 557, cw + pw, bh}};
    int most = 0;
    for (const Place& p : tile_buttons)
        EXPECT_GT(off_bare(p.x, p.y, p.w, p.h, &most), 15)
            << "no tile under the buttons at " << p.x << "," << p.y;
    off_bare(725 - 6, 557 - 6, bc->m_width + 12, 600 - 557 + 6, &most);
    EXPECT_LE(most, 12) << "the close button covers tile art";
}

TEST(DatasetPictures, AMissingStartupFileFailsItsLoad)
{
    // With any one start-up file gone, exactly that file fails to load.
    const fs::path tmp = fs::temp_directory_path() / ("qv_pictures_" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    fs::copy(kData + "/clp", tmp / "clp", fs::copy_options::recursive);
    const std::vector<std::string> files = StartupFiles();
    for (const std::string& gone : files) {
        fs::rename(tmp / gone, tmp / (gone + ".away"));
        for (const std::string& f : files)
            EXPECT_EQ(Load(f, tmp.string()) != nullptr, f != gone) << gone << " removed, " << f << " loaded";
        fs::rename(tmp / (gone + ".away"), tmp / gone);
    }
    fs::remove_all(tmp);
}

// How fast they load is measured in bench/bench_dataset.cpp.
TEST(DatasetPictures, StartupAndGameSetsLoad)
{
    // The start-up set with its scaled ball sprites, then the game's clips with their scaled sets.
    std::vector<std::unique_ptr<OClip>> kept;
    for (const std::string& f : StartupFiles()) {
        if (f.find("/b0/") != std::string::npos)
            kept.push_back(ScaledSet(f));
        else
            kept.push_back(Load(f));
        ASSERT_TRUE(kept.back()) << f;
    }
    for (const std::string& f : GameFiles()) {
        const bool pair = f.find("/b1/") != std::string::npos && f.find('a') == std::string::npos &&
                          f.find('_') == std::string::npos && f.find('f') == std::string::npos;
        kept.push_back(pair ? ScaledSet(f) : Load(f));
        ASSERT_TRUE(kept.back()) << f;
    }
}

TEST(DatasetPictures, BuilderRefusesArgumentsItDoesNotKnow)
{
    // A mistyped or incomplete option is an error, not a build without the asked-for sheet.
    const fs::path builder = fs::path(kData).parent_path() / "qv_databuild";
    if (!fs::exists(builder))
        GTEST_SKIP() << "no builder at " << builder;
    const fs::path tmp = fs::temp_directory_path() / ("qv_pictures_args_" + std::to_string(::getpid()));
    const std::string dir = " " + tmp.string();
    for (const std::string& args : {std::string(), dir + " --preview", dir + " --preveiw sheet.png",
                                    dir + " --preview sheet.png extra"}) {
        const std::string cmd = builder.string() + args + " > /dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
    }
    // Nothing was built for a refused command line.
    EXPECT_FALSE(fs::exists(tmp / "clp"));
    fs::remove_all(tmp);
}

// One second build serves the whole data set: pictures, sounds, voices, music and the enciphered
// files must not depend on the time, the order of building or chance. The preview is asked for too,
// so the sheet's read-back of every clip runs here as well. How fast it builds is measured in
// bench/bench_dataset.cpp.
TEST(DatasetPictures, BuilderIsDeterministic)
{
    // The builder sits next to the data folder it writes.
    const fs::path builder = fs::path(kData).parent_path() / "qv_databuild";
    if (!fs::exists(builder))
        GTEST_SKIP() << "no builder at " << builder;
    const fs::path tmp = fs::temp_directory_path() / ("qv_pictures_build_" + std::to_string(::getpid()));
    const fs::path sheet = tmp.string() + "_sheet.bmp";
    fs::remove_all(tmp);
    ASSERT_EQ(
        std::system(
            (builder.string() + " " + tmp.string() + " --preview " + sheet.string() + " > /dev/null").c_str()),
        0);
    EXPECT_GT(fs::exists(sheet) ? fs::file_size(sheet) : 0, 1000000u);
    auto files = [](const fs::path& root) {
        std::set<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                all.insert(fs::relative(e.path(), root).generic_string());
        return all;
    };
    const std::set<std::string> again = files(tmp), built = files(kData);
    for (const std::string& rel : again)
        EXPECT_TRUE(built.count(rel)) << rel << " written only by the second build";
    std::set<std::string> pictures;
    std::map<std::string, int> parts;
    for (const std::string& rel : built) {
        if (rel.rfind("clp/", 0) == 0)
            pictures.insert(rel);
        ++parts[rel.substr(0, rel.find('/'))];
        if (!again.count(rel)) {
            ADD_FAILURE() << rel << " missing from the second build";
            continue;
        }
        std::ifstream a(tmp / rel, std::ios::binary), b(fs::path(kData) / rel, std::ios::binary);
        const std::vector<char> da((std::istreambuf_iterator<char>(a)), {}),
            db((std::istreambuf_iterator<char>(b)), {});
        EXPECT_TRUE(da == db) << rel;
    }
    EXPECT_EQ(pictures, AllFiles());
    EXPECT_GT(parts["wav"], 50);
    EXPECT_GT(parts["music"], 0);
    EXPECT_EQ(parts["qorvanet.cfg"], 1);
    EXPECT_EQ(parts["qorvanet.hhh"], 1);
    fs::remove_all(tmp);
    fs::remove(sheet);
}
