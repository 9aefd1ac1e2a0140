// Reads back the texts of the built data set: the game parameters and the help text.

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the built data set's two text files against limits and promises that these tests spell
// out as numbers and phrases. The fixture deciphers and parses the game configuration afresh for
// each of its tests, filling maps of integers, floats and three difficulty levels that the
// parameter tests then compare. The help tests each decipher the help file themselves and search
// the raw mark-up, using small helpers that cut tags into names and paths or strip them to plain
// words. The last test follows the registered paths to the clip files and inspects their first
// frames.
const std::string kData = QV_TEST_DATA_DIR;

// ---- the game parameters ---------------------------------------------------------------

const char* const kIntKeys[] = {"x",
                                "y",
                                "width",
                                "height",
                                "explode_time",
                                "skip_before_adding_n",
                                "m_timer_before_animation",
                                "m_probability_animation",
                                "m_fusing_time",
                                "rand"};
const char* const kFloatKeys[] = {
    "speed",           "cell_size",       "k_break",        "k_catch",          "cell_size_v",
    "m_k_speed_min",   "m_k_speed_max",   "sight_dist",     "m_fall_speed_min", "m_fall_speed_max",
    "m_fall_dist_min", "m_fall_dist_max", "gravity_vector", "adding_speed",     "explode_min",
    "explode_max",     "m_horisont_vel",  "m_vertical_vel", "m_gravity"};
const char* const kDifficultyIntKeys[] = {"face_prob",     "bonus1_steps",        "bonus7_steps",
                                          "bonus8_steps",  "m_pause_before_move", "m_water_count_step",
                                          "m_time_on_step"};
// These names are the key prefixes in the configuration, and their order is the order of levels[].
// HarderFromNoviceToMaster compares neighbours by index, so they must stay sorted from easiest to
// hardest.
const char* const kDifficulties[3] = {"easy", "medium", "hard"};

struct Difficulty {
    // Both maps are read with operator[], which inserts an empty list or a 0 for an unknown key. A
    // key used in a test must therefore also be in the tables that ReadDifficulty loops over, or
    // the test checks a made-up value.
    std::map<std::string, std::vector<int>> lists;
    std::map<std::string, int> ints;
};

// Collects one level's values under "prefix.key", for example "easy.bonus3". A missing key is a
// non-fatal failure, so one run names all the missing keys instead of stopping at the first.
Difficulty ReadDifficulty(OConfig& cfg, const std::string& prefix)
{
    Difficulty d;
    std::vector<std::string> list_keys = {"bonus", "field_bonus", "AddRows", "waves", "m_faces_step"};
    // Adds 28 numbered keys to the 5 fixed ones, so 33 lists are read per level.
    for (int k = 1; k <= 14; ++k) {
        list_keys.push_back("bonus" + std::to_string(k));
        list_keys.push_back("field_bonus" + std::to_string(k));
    }
    for (const std::string& k : list_keys) {
        bool found = false;
        d.lists[k] = real_data::IntList(cfg, prefix + "." + k, &found);
        EXPECT_TRUE(found) << prefix << "." << k;
    }
    for (const char* k : kDifficultyIntKeys) {
        d.ints[k] = cfg.GetInt((prefix + "." + k).c_str(), -99999);
        // The flag is tested straight after GetInt, before the next lookup can change it; the
        // value alone would not tell a missing key from a stored -99999.
        EXPECT_FALSE(cfg.m_not_found) << prefix << "." << k;
    }
    return d;
}

class DatasetGameParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a configuration that could not be read.
        ASSERT_TRUE(real_data::ReadConfig("qorvanet.cfg", QV_KEY_GAME, cfg));
        for (const char* k : kIntKeys) {
            ints[k] = cfg.GetInt(k, -99999);
            EXPECT_FALSE(cfg.m_not_found) << k;
        }
        for (const char* k : kFloatKeys) {
            floats[k] = cfg.GetFloat(k, -99999.0);
            EXPECT_FALSE(cfg.m_not_found) << k;
        }
        for (int i = 0; i < 3; ++i)
            levels[i] = ReadDifficulty(cfg, kDifficulties[i]);
    }

    OConfig cfg;
    std::map<std::string, int> ints;
    std::map<std::string, double> floats;
    Difficulty levels[3];
};

TEST_F(DatasetGameParameters, GridFitsThePlayingAreaAboveTheLauncher)
{
    const double c = floats["cell_size"], v = floats["cell_size_v"];
    EXPECT_EQ(c, 46.0) << "every ball picture is 46 pixels";
    // 46 * 1.732 / 2 is about 39.84, so the tolerance of 1 admits a rounded row height of 40.
    EXPECT_NEAR(v, 40.0, 1.0) << "hexagonal packing: 46 * sqrt(3) / 2";
    const int x = ints["x"], y = ints["y"], w = ints["width"], h = ints["height"];
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    // With 12 columns of 46 the row is 552 wide and the half-cell shift adds 23, so x may be at
    // most 25.
    EXPECT_LE(x + w * c + c / 2, 600.0) << "odd rows are shifted by half a cell";
    // Rows overlap, so they advance by v and only the last one adds a full ball height. With 12
    // rows that is 11 * 40 + 46 = 486, which leaves y at most 44.
    EXPECT_LE(y + (h - 1) * v + c, 530.0) << "the bottom row lies above the launcher";
    EXPECT_LE(w, h) << "saved levels number the cells by rows";
    // Integer division rounded up: 60 balls in rows of 12 give 71 / 12 = 5 rows, in rows of 11
    // they give 70 / 11 = 6.
    EXPECT_LT((60 + w - 1) / w, h) << "the 60 balls of the level start leave free rows";
}

TEST_F(DatasetGameParameters, ShotAndGlideNeverSkipOrOvershoot)
{
    const double c = floats["cell_size"];
    EXPECT_GT(floats["m_k_speed_min"], 0.0);
    EXPECT_LT(floats["m_k_speed_min"], floats["m_k_speed_max"]);
    EXPECT_GT(floats["speed"], 0.0);
    // A flight sub-step is a third of a frame's move: at most half a ball at the top speed.
    EXPECT_LE(floats["speed"] * floats["m_k_speed_max"] / 3, c / 2);
    EXPECT_GE(floats["k_break"], 1.0) << "well above 0.5, so the glide and the sight settle";
    EXPECT_GT(floats["k_catch"], 0.5);
    EXPECT_LE(floats["k_catch"], 1.0);
    EXPECT_GT(floats["adding_speed"], 0.0);
    // New rows move down by less than one row height per step of this speed.
    EXPECT_LT(floats["adding_speed"], floats["cell_size_v"]);
    EXPECT_GE(ints["explode_time"], 1);
    EXPECT_GE(ints["skip_before_adding_n"], 1);
    EXPECT_LE(floats["m_fall_speed_min"], floats["m_fall_speed_max"]);
    EXPECT_LE(floats["m_fall_dist_min"], floats["m_fall_dist_max"]);
    EXPECT_LT(floats["explode_min"], floats["explode_max"]);
    EXPECT_GT(floats["sight_dist"], 0.0);
    EXPECT_GT(floats["m_gravity"], 0.0);
    EXPECT_EQ(ints["rand"], 1);
}

TEST_F(DatasetGameParameters, EveryDifficultyIsConsistent)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kDifficulties[i]);
        Difficulty& d = levels[i];
        for (auto& [key, list] : d.lists) {
            // This list is the one exception to the six-entry layout, so it is checked apart and
            // stays out of the per-colour loop below.
            if (key == "m_faces_step") {
                ASSERT_EQ(list.size(), 4u);
                for (int s : list)
                    EXPECT_GE(s, 1);
            } else {
                EXPECT_EQ(list.size(), 6u) << key << " holds one entry per number of colours";
            }
        }
        // Index n stands for n + 1 colours, so each pass checks one column across all the lists of
        // the level.
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE("colours " + std::to_string(n + 1));
            // The weights are summed over the kinds within one column. They need not reach 100;
            // the sum only has to be positive where the matching chance is.
            int total = 0, field_total = 0;
            for (int k = 1; k <= 14; ++k) {
                int w = d.lists["bonus" + std::to_string(k)][size_t(n)];
                int fw = d.lists["field_bonus" + std::to_string(k)][size_t(n)];
                EXPECT_GE(w, 0);
                EXPECT_GE(fw, 0);
                total += w;
                field_total += fw;
            }
            EXPECT_EQ(d.lists["bonus14"][size_t(n)], 0) << "kind 14 makes no ball";
            EXPECT_EQ(d.lists["field_bonus14"][size_t(n)], 0);
            int chance = d.lists["bonus"][size_t(n)], field_chance = d.lists["field_bonus"][size_t(n)];
            EXPECT_TRUE(chance >= 0 && chance <= 100);
            EXPECT_TRUE(field_chance >= 0 && field_chance <= 100);
            // A chance of 0 may go with all-zero weights, because then no kind has to be drawn.
            if (chance > 0) {
                EXPECT_GT(total, 0) << "a bonus chance needs weights to draw from";
            }
            if (field_chance > 0) {
                EXPECT_GT(field_total, 0);
            }
            EXPECT_GE(d.lists["AddRows"][size_t(n)], 1);
            int waves = d.lists["waves"][size_t(n)];
            EXPECT_GE(waves, 0);
            // With a step of 2, five waves give 10 and pass, while six give 12 and fail.
            EXPECT_LE(waves * d.ints["m_water_count_step"], 11) << "the gauge has 12 segments";
        }
        EXPECT_GE(d.ints["m_water_count_step"], 1);
        EXPECT_GE(d.ints["bonus1_steps"], 2) << "otherwise the sight is never shown";
        EXPECT_GE(d.ints["bonus7_steps"], 1);
        EXPECT_GE(d.ints["bonus8_steps"], 1);
        EXPECT_TRUE(d.ints["face_prob"] >= 0 && d.ints["face_prob"] <= 100);
        EXPECT_GT(d.ints["m_time_on_step"], 0);
        const int pause = d.ints["m_pause_before_move"];
        EXPECT_GT(pause, 0);
        // The tick is 30 ms here: 990 is a multiple and fails, 980 leaves 20 and passes.
        EXPECT_NE(pause % 30, 0) << "a multiple of the tick never sounds the start of a move";
        // Stricter than the line above: 1000 leaves 10 over 30 but 40 over 60, so it passes there
        // and fails here, while 980 leaves 20 in both.
        EXPECT_TRUE(pause % 60 > 0 && pause % 60 < 30) << "face 3's clock runs 60 ms a tick";
    }
}

TEST_F(DatasetGameParameters, HarderFromNoviceToMaster)
{
    // Lists are compared by their totals over all colour counts, so a single entry may go against
    // the trend: {3, 3} against {4, 1} still counts as falling, 6 to 5.
    auto sum = [](const std::vector<int>& v) {
        int s = 0;
        for (int x : v)
            s += x;
        return s;
    };
    // Two passes, easy to medium and medium to hard. Strict comparisons below mark values that
    // must change at each step; the others may stay equal.
    for (int i = 0; i + 1 < 3; ++i) {
        SCOPED_TRACE(std::string(kDifficulties[i]) + " to " + kDifficulties[i + 1]);
        Difficulty &a = levels[i], &b = levels[i + 1];
        EXPECT_GE(sum(a.lists["waves"]), sum(b.lists["waves"])) << "fewer misses allowed";
        EXPECT_LE(sum(a.lists["AddRows"]), sum(b.lists["AddRows"]));
        EXPECT_GT(a.ints["m_time_on_step"], b.ints["m_time_on_step"]) << "arcade rows come sooner";
        EXPECT_GT(a.ints["m_pause_before_move"], b.ints["m_pause_before_move"]);
        EXPECT_LE(a.ints["face_prob"], b.ints["face_prob"]);
        EXPECT_GE(sum(a.lists["bonus"]), sum(b.lists["bonus"])) << "less help";
        EXPECT_LT(sum(a.lists["bonus6"]), sum(b.lists["bonus6"])) << "more stones on the launcher";
        EXPECT_LT(sum(a.lists["field_bonus6"]), sum(b.lists["field_bonus6"])) << "more stones in rows";
        EXPECT_GE(a.ints["bonus1_steps"], b.ints["bonus1_steps"]);
    }
}

// ---- help text -------------------------------------------------------------------------

// The bodies of every "<prefix...>" tag: what stands between the prefix and the closing bracket.
std::vector<std::string> TagBodies(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    // The search is case-sensitive and resumes one character after the last hit, so a prefix
    // standing inside an earlier tag's body is found as well.
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t close = text.find('>', at);
        // Stopping loses nothing: with no closing bracket after this point, no later tag can be
        // closed either.
        if (close == std::string::npos)
            break;
        // For "<pic_up_Ball>" and the prefix "<pic_", at is 0 and close is 12, so 12 - 0 - 5 = 7
        // characters are taken: "up_Ball".
        out.push_back(text.substr(at + prefix.size(), close - at - prefix.size()));
    }
    return out;
}

// "<add_clip_NAME_PATH>": the name runs to the first underscore, the path is the rest.
std::vector<std::pair<std::string, std::string>> AddedClips(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& body : TagBodies(text, "<add_clip_")) {
        const size_t cut = body.find('_');
        // Rejects a body with no underscore, an empty name or an empty path. Such a tag is
        // reported and left out, so callers only see pairs with both parts filled.
        if (cut == std::string::npos || cut == 0 || cut + 1 == body.size())
            ADD_FAILURE() << "malformed <add_clip_" << body << ">";
        else
            out.emplace_back(body.substr(0, cut), body.substr(cut + 1));
    }
    return out;
}

// "<pic_up_NAME>", "<pic_down_NAME>" or "<pic_center_NAME>": the placed picture's name, or "" when malformed.
std::string PlacedName(const std::string& body)
{
    for (const char* where : {"up_", "down_", "center_"}) {
        const std::string w = where;
        // The name must not be empty or hold an underscore, since a registered name ends at its
        // first one: "up_Ball" gives "Ball", "up_a_b" is malformed.
        if (body.compare(0, w.size(), w) == 0 && body.size() > w.size() &&
            body.find('_', w.size()) == std::string::npos)
            return body.substr(w.size());
    }
    // AddedClips never yields an empty name, so this result also fails a lookup among the
    // registered pictures.
    return "";
}

// A lower-case tag with a parameter: "<font_size_N>" (optional sign, no leading zero) or a picture tag.
bool IsKnownParameterTag(const std::string& tag)
{
    // The tag arrives with both brackets and already in lower case; the comparisons below rely on
    // both.
    const std::string body = tag.substr(1, tag.size() - 2);
    const std::string size = "font_size_";
    if (body.compare(0, size.size(), size) == 0) {
        std::string n = body.substr(size.size());
        // At most one sign is removed: "+2" and "12" pass, while "+", "0", "+02" and "+-2" are
        // refused.
        if (!n.empty() && (n[0] == '+' || n[0] == '-'))
            n.erase(0, 1);
        return !n.empty() && n[0] != '0' && n.find_first_not_of("0123456789") == std::string::npos;
    }
    // 9 is the length of "add_clip_". For "add_clip_a_b" the cut is at 10 and the size is 12, so
    // name and path each have one character.
    if (body.compare(0, 9, "add_clip_") == 0) {
        const size_t cut = body.find('_', 9);
        return cut != std::string::npos && cut > 9 && cut + 1 < body.size();
    }
    return body.compare(0, 4, "pic_") == 0 && !PlacedName(body.substr(4)).empty();
}

TEST(DatasetTexts, HelpTextIsAsciiMarkUpWithExistingPictures)
{
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((kData + "/qorvanet.hhh").c_str(), text, QV_KEY_HELP,
                                   int(std::strlen(QV_KEY_HELP))));
    // Carriage returns fail here too. The unsigned type makes a byte above 127 print as a positive
    // number in the message.
    for (unsigned char ch : text)
        ASSERT_TRUE(ch == '\n' || ch == '\t' || (ch >= 32 && ch < 127)) << "ASCII with LF only: " << int(ch);
    // The last two entries have no closing bracket because a size or a name follows them.
    for (const char* tag : {"<br>", "<center>", "<justify>", "<b>", "<i>", "<font_size_", "<pic_center_"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag;
    // The raw mark-up is searched, so a phrase such as "Double score" must stand in one piece,
    // without a tag or line end between its words.
    for (const char* topic :
         {"F1", "F2", "F3", "Strategy", "Arcade", "Options", "Fireball", "Bomb", "Joker", "Painter", "Stone",
          "Sight", "Double score", "Quadruple score", "Colour blast", "Lonely-ball blast", "score"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    // Every registered picture is a clip of the data set, and every placed one is registered.
    std::set<std::string> names;
    for (const auto& [name, path] : AddedClips(text)) {
        // A set, so the minimum of 10 below counts distinct names and not repeated registrations.
        names.insert(name);
        EXPECT_TRUE(fs::is_regular_file(kData + "/" + path)) << path;
    }
    EXPECT_GE(names.size(), 10u);
    int placed = 0;
    for (const std::string& body : TagBodies(text, "<pic_")) {
        EXPECT_TRUE(names.count(PlacedName(body))) << body;
        ++placed;
    }
    EXPECT_GE(placed, 10);
}

TEST(DatasetTexts, HelpTextUsesOnlyTagsTheTextViewKnows)
{
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((kData + "/qorvanet.hhh").c_str(), text, QV_KEY_HELP,
                                   int(std::strlen(QV_KEY_HELP))));
    // The view makes every <...> a word of its own; an unknown one would be drawn as text.
    const std::set<std::string> whole = {"<br>",     "<tab>",       "<b>",       "</b>",        "<i>",
                                         "</i>",     "<u>",         "</u>",      "<normal>",    "</font_size>",
                                         "<sh>",     "</sh>",       "<inverse>", "<left>",      "<justify>",
                                         "<center>", "<left_clip>", "<right>",   "<right_clip>"};
    int tags = 0;
    // The count moves on together with the search, once for each opening bracket whose tag was
    // checked.
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1), ++tags) {
        const size_t close = text.find('>', open);
        ASSERT_NE(close, std::string::npos) << "unclosed tag at " << open;
        std::string tag = text.substr(open, close - open + 1);
        // A stray "<" in running text is caught here: in "a < b <br>" the first tag would run to
        // the far bracket and contain blanks.
        EXPECT_EQ(tag.find_first_of(" \t\n", 0), std::string::npos) << tag;
        // Lower-casing accepts "<BR>" as "<br>". The searches in TagBodies do not fold case, so
        // picture tags in capitals pass here but are not collected there.
        std::transform(tag.begin(), tag.end(), tag.begin(), ::tolower);
        EXPECT_TRUE(whole.count(tag) || IsKnownParameterTag(tag)) << tag;
    }
    EXPECT_GT(tags, 50);
}

// What the player reads, without the mark-up: tags dropped, blanks and line ends one blank.
std::string ReadableWords(const std::string& markup)
{
    std::string words;
    bool in_tag = false;
    for (char ch : markup) {
        // Each bracket becomes a blank, so words on either side of a tag stay apart: "Hit<br>the
        // <b>ball</b>" reads "Hit the ball " with one trailing blank. A full stop right after a
        // closing tag gets a blank before it, which matters when writing phrases to search for.
        if (ch == '<' || ch == '>') {
            in_tag = ch == '<';
            ch = ' ';
        } else if (in_tag) {
            continue;
        }
        if (ch == '\n' || ch == '\t')
            ch = ' ';
        // Drops leading blanks and any blank that follows another, so a phrase can be searched for
        // whatever the line breaks in the source text.
        if (ch == ' ' && (words.empty() || words.back() == ' '))
            continue;
        words += ch;
    }
    return words;
}

// Statements the game would prove wrong: each with what the game does instead.
TEST(DatasetTexts, HelpTextPromisesNothingTheGameDoesOtherwise)
{
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((kData + "/qorvanet.hhh").c_str(), text, QV_KEY_HELP,
                                   int(std::strlen(QV_KEY_HELP))));
    const std::string words = ReadableWords(text);
    // Shows that the words were really extracted. Without a phrase that must be present, the
    // absence checks below would also pass on an empty string.
    ASSERT_NE(words.find("fireball flies straight on"), std::string::npos) << words;
    struct Wrong {
        const char* claim;
        const char* game;
    };
    // Claims are matched letter for letter against the output of ReadableWords, so they need
    // single blanks and the help's own capitals and punctuation.
    const Wrong wrong[] = {
        {"any key plays on", "Esc and Pause keep a paused game paused"},
        {"leaves the field or hits a stone", "a bomb in its way stops the fireball as well, its fuse lit"},
        {"For the next few shots every burst ball", "in the arcade game the multipliers last a time"},
        {"It lasts a few shots;", "in the arcade game the sight lasts a time"},
    };
    for (const Wrong& w : wrong)
        EXPECT_EQ(words.find(w.claim), std::string::npos) << "the help says \"" << w.claim << "\": " << w.game;
}

TEST(DatasetTexts, HelpPicturesShowTheirShapeOnTheTextBackground)
{
    // The view draws a picture's first frame with its own key or mask: the corners must be
    // see-through, the middle solid.
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((kData + "/qorvanet.hhh").c_str(), text, QV_KEY_HELP,
                                   int(std::strlen(QV_KEY_HELP))));
    for (const auto& added : AddedClips(text)) {
        const std::string& path = added.second;
        SCOPED_TRACE(path);
        OClip clip(nullptr);
        ASSERT_TRUE(clip.LoadFromFile((kData + "/" + path).c_str()));
        // A clip with groups is judged by the first frame of its first group, one without by its
        // own first frame.
        const OBitmap* f = clip.m_groups.empty() ? clip.m_frames.at(0) : clip.m_groups[0]->m_frames.at(0);
        const uint8_t* mask = f->GetAlphaMask();
        const int w = f->GetWidth(), h = f->GetHeight();
        // Mask rows are stored bottom up, and 255 marks a see-through pixel: in a 46 by 46 picture
        // the top left corner is entry 45 * 46 = 2070. Without a mask, a pixel is see-through when
        // it equals the frame's colour key.
        auto clear = [&](int x, int y) {
            return mask ? mask[(h - 1 - y) * w + x] == 255 : f->GetPixel(x, y) == f->m_color_key;
        };
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_TRUE(clear(x, y)) << "corner " << x << "," << y;
        // Guards against a picture that is see-through throughout, which would pass the four
        // corner checks.
        EXPECT_FALSE(clear(w / 2, h / 2));
    }
}

}  // namespace
