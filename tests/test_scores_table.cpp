/*
 * Checks a high score table through its text form and its entry rule. Records go in as
 * tab-separated lines or through AddRecord, leave through ToText, and are compared as short
 * strings listed from best to worst. The cases pin down which lines are accepted, how odd scores
 * are read, how many records get written, and what the trip through text does to equal scores. The
 * last tests cover the score needed to enter a table and the cleaning of player names.
 */
#include "screens/TScoresTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The records best first as "name/table/score".
std::vector<std::string> BestFirst(const TScoresTable& table)
{
    std::vector<std::string> out;
    // m_records is ordered by rising score, so the reverse walk starts at the highest. Among equal
    // scores it gives the last inserted first.
    for (auto it = table.m_records.rbegin(); it != table.m_records.rend(); ++it)
        out.push_back(it->second.m_name + "/" + it->second.m_table + "/" + std::to_string(it->first));
    return out;
}

std::string Line(const std::string& name, const std::string& table, int score)
{
    return "1-1-126\t" + name + "\t" + table + "\t" + std::to_string(score) + "\n";
}

}  // namespace

TEST(ScoresTable, ParsesLinesAndDropsMalformedOnes)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    // FromText takes a line only with exactly three tabs, and a dropped line does not stop those
    // after it. The expected order follows the score, not the text: bob with 70 precedes ann with
    // 50 though he is read second.
    const Case cases[] = {
        {"empty text", "", {}},
        {"LF line ends", "d\tann\t0\t50\nd\tbob\t1\t70\n", {"bob/1/70", "ann/0/50"}},
        {"CR LF line ends", "d\tann\t0\t50\r\nd\tbob\t1\t70\r\n", {"bob/1/70", "ann/0/50"}},
        {"no final line feed", "d\tann\t0\t50\nd\tbob\t1\t70", {"bob/1/70", "ann/0/50"}},
        {"two tabs dropped, next line kept", "d\tann\t50\nd\tbob\t1\t70\n", {"bob/1/70"}},
        {"four tabs dropped, next line kept", "d\tann\t0\t50\tx\nd\tbob\t1\t70\n", {"bob/1/70"}},
        {"nothing after the last tab is 0", "d\tann\t0\t\n", {"ann/0/0"}},
        {"blanks and sign before digits", "d\tann\t0\t    123\nd\tbob\t0\t-7\n", {"ann/0/123", "bob/0/-7"}},
        {"reading stops at a letter", "d\tann\t0\t12ab3\n", {"ann/0/12"}},
        {"no digits give 0", "d\tann\t0\tabc\n", {"ann/0/0"}},
        {"huge score saturates", "d\tann\t0\t99999999999999999999\n", {"ann/0/" + std::to_string(INT_MAX)}},
        {"huge negative saturates", "d\tann\t0\t-99999999999\n", {"ann/0/" + std::to_string(INT_MIN)}},
        {"control and high characters leave the name", "d\ta\x01n\x7Fn\xE9\t0\t5\n", {"ann/0/5"}},
        {"blank lines and a lone CR", "\n\r\n\nd\tann\t0\t5\n\n", {"ann/0/5"}},
    };
    for (const Case& c : cases) {
        // FromText adds to what it finds, so each case needs a fresh table. It returns 1 even for
        // empty text or dropped lines, so the result does not tell how many were read.
        TScoresTable table;
        EXPECT_EQ(table.FromText(c.text), 1);
        EXPECT_EQ(BestFirst(table), c.expected) << c.name;
    }
}

TEST(ScoresTable, FromTextAddsToWhatIsThere)
{
    TScoresTable table;
    table.FromText(Line("ann", "0", 10));
    table.FromText(Line("bob", "0", 20));
    EXPECT_EQ(BestFirst(table), (std::vector<std::string>{"bob/0/20", "ann/0/10"}));
}

TEST(ScoresTable, AddLineReadsPaddedScoresAndAnyTabCount)
{
    TScoresTable table;
    table.AddLine("17-3-126\tann\t101\t  12345");  // a "%7d" score
    table.AddLine("17-3-126\tbob\t1\t999999999");  // beyond what "%7d" cut to 8 would keep
    table.AddLine("17-3-126\tcid\t2");             // two tabs: the last field is the score
    EXPECT_EQ(BestFirst(table), (std::vector<std::string>{"bob/1/999999999", "ann/101/12345", "cid/2/2"}));
}

TEST(ScoresTable, WritesTenPerNameAndTable)
{
    TScoresTable table;
    // ToText keeps the ten highest of the twelve in each list: 30 to 120 for table 0 and 3 to 12
    // for table 100. Hence the loops below stop at 3.
    for (int i = 1; i <= 12; ++i) {
        table.AddRecord("d", "ann", "0", i * 10);
        table.AddRecord("d", "ann", "100", i);
    }
    table.AddRecord("d", "bob", "0", 1);
    std::string text;
    EXPECT_EQ(table.ToText(text), 1);

    TScoresTable back;
    back.FromText(text);
    std::vector<std::string> expected;
    for (int i = 12; i >= 3; --i)
        expected.push_back("ann/0/" + std::to_string(i * 10));
    for (int i = 12; i >= 3; --i)
        expected.push_back("ann/100/" + std::to_string(i));
    expected.push_back("bob/0/1");
    auto got = BestFirst(back);
    // Best-first order mixes the two tables by score, while expected lists one after the other;
    // sorting both as text makes them comparable.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // The counters start again at every call: a second text is the same as the first.
    std::string again;
    table.ToText(again);
    EXPECT_EQ(again, text);
}

TEST(ScoresTable, NameAndTableDoNotRunTogetherInTheLimit)
{
    // "A10" of table 0 and "A" of table 100 are different players' lists.
    TScoresTable table;
    for (int i = 1; i <= 10; ++i) {
        // Joined without a separator, both pairs would read "A100" and share one count of ten,
        // leaving 10 records instead of 20.
        table.AddRecord("d", "A10", "0", i);
        table.AddRecord("d", "A", "100", i);
    }
    std::string text;
    table.ToText(text);
    TScoresTable back;
    back.FromText(text);
    EXPECT_EQ(back.m_records.size(), 20u);
}

TEST(ScoresTable, EqualScoresComeBackInTheOppositeOrder)
{
    TScoresTable table;
    table.AddRecord("d", "first", "0", 50);
    table.AddRecord("d", "second", "0", 50);
    table.AddRecord("d", "top", "0", 60);
    EXPECT_EQ(BestFirst(table), (std::vector<std::string>{"top/0/60", "second/0/50", "first/0/50"}));

    std::string text;
    table.ToText(text);
    EXPECT_EQ(text, "d\ttop\t0\t60\nd\tsecond\t0\t50\nd\tfirst\t0\t50\n");
    TScoresTable back;
    // The text holds second before first and is inserted in that order. The later insertion comes
    // out ahead, so one trip through the text swaps equal scores.
    back.FromText(text);
    EXPECT_EQ(BestFirst(back), (std::vector<std::string>{"top/0/60", "first/0/50", "second/0/50"}));
}

TEST(ScoresTable, RemoveTableKeepsTheOthersInOrder)
{
    TScoresTable table;
    table.FromText(Line("a", "0", 5) + Line("b", "100", 5) + Line("c", "0", 7) + Line("d", "100", 3) +
                   Line("e", "00", 4));
    // Table names are compared as whole strings, so "00" and "100" both stay.
    table.RemoveTable("0");
    EXPECT_EQ(BestFirst(table), (std::vector<std::string>{"b/100/5", "e/00/4", "d/100/3"}));
    table.Clear();
    EXPECT_TRUE(table.m_records.empty());
}

TEST(ScoresTable, RecordTestUsesTheEleventhBest)
{
    TScoresTable table;
    EXPECT_FALSE(table.EntersTable("0", 0)) << "a score of 0 never enters, even an empty table";
    EXPECT_FALSE(table.EntersTable("0", -5));
    EXPECT_TRUE(table.EntersTable("0", 1));

    for (int i = 1; i <= 10; ++i)
        table.AddRecord("d", "p", "0", 100 + i);
    EXPECT_TRUE(table.EntersTable("0", 1)) << "ten records: every positive score enters";

    table.AddRecord("d", "p", "0", 100);  // the 11th best
    table.AddRecord("d", "p", "0", 50);   // 12th: does not matter
    for (int i = 0; i < 20; ++i)
        table.AddRecord("d", "p", "100", 1000);  // another table: does not count
    // Ranked, table 0 holds 110 down to 101, then 100, then 50, so the bound is 100.
    EXPECT_TRUE(table.EntersTable("0", 100)) << "equal to the 11th enters";
    EXPECT_FALSE(table.EntersTable("0", 99));
    EXPECT_TRUE(table.EntersTable("1", 1)) << "an empty table of the same kind";

    // The top-10 screen pads with placeholders of score 0: a score of 0 still stays out.
    TScoresTable padded;
    for (int i = 0; i < 11; ++i)
        padded.AddRecord("00-00-00", "", "2", 0);
    // The eleventh best is 0 here, so the rule for equal scores alone would let a 0 in; the demand
    // for a positive score keeps it out.
    EXPECT_FALSE(padded.EntersTable("2", 0));
    EXPECT_TRUE(padded.EntersTable("2", 1));
}

TEST(ScoresTable, CleanPlayerName)
{
    EXPECT_EQ(CleanPlayerName("Ann\tLee\n", 25), "AnnLee");
    EXPECT_EQ(CleanPlayerName(std::string(30, 'x'), 25), std::string(25, 'x'));
    EXPECT_EQ(CleanPlayerName(" ~\x7F\x1F", 10), " ~");
    // The literal is split because a hex escape takes in every hex digit after it: in one piece,
    // \x03 would swallow bcdef.
    EXPECT_EQ(CleanPlayerName("a\x01\x02\x03"
                              "bcdef",
                              3),
              "abc")
        << "the limit counts kept characters";
}
