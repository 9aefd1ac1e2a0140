#include "screens/ScorePublishing.h"
#include "screens/TScoresTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const PublishScramble kZero{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0};
const PublishScramble kSome{{3, 250, 17, 0, 99, 128, 1, 64, 200, 77}, 0x5A, 0xC3};

// What the score service does with the digits: undo the chain and the table, then check the two
// check bytes. Empty when the digits are not well formed or the check bytes do not match.
std::string Decode(const std::string& digits, const PublishScramble& s, bool* checks_ok)
{
    *checks_ok = false;
    if (digits.size() % 3 != 0 || digits.size() < 6)
        return std::string();
    std::string bytes;
    unsigned char chain = s.start;
    for (size_t i = 0; i * 3 < digits.size(); ++i) {
        const int v = std::stoi(digits.substr(i * 3, 3));
        if (v > 255)
            return std::string();
        const unsigned char b = static_cast<unsigned char>(v ^ chain ^ s.table[i % 10]);
        bytes.push_back(static_cast<char>(b));
        chain = b;
    }
    const std::string text = bytes.substr(2);
    unsigned char c1 = 0, c2 = 0;
    for (char ch : text) {
        c1 = static_cast<unsigned char>(c1 + static_cast<unsigned char>(ch));
        c2 = static_cast<unsigned char>(c2 + (static_cast<unsigned char>(ch) ^ s.mask));
    }
    *checks_ok = static_cast<unsigned char>(bytes[0]) == c1 && static_cast<unsigned char>(bytes[1]) == c2;
    return text;
}

}  // namespace

TEST(ScorePublishing, EncodesGroupsOfThreeDigitsByHand)
{
    // "AB" with nothing scrambled: c1 = 65 + 66 = 131, c2 the same; each group is the byte XOR the
    // byte before it: 131, 131^131, 65^131, 66^65.
    EXPECT_EQ(EncodePublishedScore("AB", kZero), "131000194003");
    // The start value and the table enter the first group; the mask only the second check byte.
    const PublishScramble s{{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0xFF};
    // c1 = 65, c2 = 65 ^ 255 = 190: 1^65^7 = 71, 65^190 = 255, 190^65 = 255.
    EXPECT_EQ(EncodePublishedScore("A", s), "071255255");
    EXPECT_EQ(EncodePublishedScore("", kZero), "000000");
}

TEST(ScorePublishing, TheServiceCanDecodeAndCheckEveryRecord)
{
    // Longer than ten bytes, so the table wraps; high bytes and a tab on the way.
    const std::string texts[] = {"1250\t5\tAnn\tqvt\texe", "0\t1\t\tqvt\texe", std::string("\xff\x80 x", 4),
                                 std::string(40, 'z')};
    for (const PublishScramble& s : {kZero, kSome, g_publish_scramble}) {
        for (const std::string& text : texts) {
            const std::string digits = EncodePublishedScore(text, s);
            EXPECT_EQ(digits.size(), 3 * (text.size() + 2));
            EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
            bool checks_ok = false;
            EXPECT_EQ(Decode(digits, s, &checks_ok), text);
            EXPECT_TRUE(checks_ok);
        }
    }
    EXPECT_EQ(EncodePublishedScore("abc"), EncodePublishedScore("abc", g_publish_scramble));
}

TEST(ScorePublishing, PublishesOnlyTheBestRecordOfTheShownTable)
{
    TScoresTable scores;
    scores.AddLine("1-1-126\tMaster\t2\t99999");     // strategy Master: another table
    scores.AddLine("1-1-126\tBest\t101\t1250");      // arcade Expert
    scores.AddLine("1-1-126\tSecond\t101\t   900");  // arcade Expert, lower
    scores.AddLine("00-00-00\tNOBODY\t101\t0");
    EXPECT_EQ(PublishedScoreText(scores, 1, 1), std::string("1250\t5\tBest") + "\tqvt\texe");
    EXPECT_EQ(PublishedScoreText(scores, 0, 2), std::string("99999\t3\tMaster\tqvt\texe"));
    EXPECT_EQ(PublishedScoreText(scores, 0, 0), "");  // no record: nothing to publish
    EXPECT_EQ(PublishedScoreText(scores, 1, 2), "");
}

TEST(ScorePublishing, AnAddressOnlyWithAServiceAndARecord)
{
    TScoresTable scores;
    scores.AddLine("1-1-126\tBest\t101\t1250");
    const std::string saved = g_publish_url_prefix;

    g_publish_url_prefix.clear();
    EXPECT_EQ(PublishAddress(scores, 1, 1), "");

    g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
    EXPECT_EQ(PublishAddress(scores, 1, 1),
              g_publish_url_prefix + EncodePublishedScore(PublishedScoreText(scores, 1, 1)));
    EXPECT_EQ(PublishAddress(scores, 0, 0), "");

    g_publish_url_prefix = saved;
}
