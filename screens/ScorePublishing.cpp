/*
 * Turns the best record of one score table into a web address. PublishAddress gets the record's
 * text from PublishedScoreText, has it encoded as digits and puts the configured prefix in front.
 * The scramble is built once from the build settings and is constant afterwards.
 */
#include "screens/ScorePublishing.h"

#include "PublishSettings.h"
#include "screens/TScoresTable.h"

#include <cstdio>

namespace {

constexpr int kScramble[] = {QV_PUBLISH_SCRAMBLE};
static_assert(sizeof(kScramble) / sizeof(kScramble[0]) == 12, "ten table bytes, start and mask");

PublishScramble ConfiguredScramble()
{
    PublishScramble s{};
    for (int i = 0; i < 10; ++i)
        s.table[i] = static_cast<unsigned char>(kScramble[i]);
    s.start = static_cast<unsigned char>(kScramble[10]);
    s.mask = static_cast<unsigned char>(kScramble[11]);
    return s;
}

// As long as the game-over screen's name edit.
constexpr size_t kPublishedNameLimit = 50;

}  // namespace

std::string g_publish_url_prefix = QV_PUBLISH_URL_PREFIX;
const char* const g_publish_record_suffix = "\tqvt\texe";
const PublishScramble g_publish_scramble = ConfiguredScramble();

// With start 1, mask 2 and table bytes of 3, the text "A" (65) has the check bytes 65 and 67. The
// bytes 65, 67, 65 then become 1^65^3 = 67, 65^67^3 = 1 and 67^65^3 = 1, giving "067001001".
std::string EncodePublishedScore(const std::string& text, const PublishScramble& scramble)
{
    unsigned char c1 = 0, c2 = 0;
    for (char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        c1 = static_cast<unsigned char>(c1 + b);
        c2 = static_cast<unsigned char>(c2 + (b ^ scramble.mask));
    }
    std::string bytes;
    bytes.reserve(text.size() + 2);
    bytes.push_back(static_cast<char>(c1));
    bytes.push_back(static_cast<char>(c2));
    bytes += text;

    std::string out;
    out.reserve(bytes.size() * 3);
    unsigned char chain = scramble.start;
    // Room for three digits and the terminating null; a byte is at most 255, so the group fits.
    char group[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        const unsigned v = static_cast<unsigned char>(chain ^ b ^ scramble.table[i % 10]);
        std::snprintf(group, sizeof(group), "%03u", v);
        out += group;
        // The chain takes the plain byte, not the scrambled one, so a decoder has to recover the
        // bytes from the front.
        chain = b;
    }
    return out;
}

std::string EncodePublishedScore(const std::string& text)
{
    return EncodePublishedScore(text, g_publish_scramble);
}

std::string PublishedScoreText(const TScoresTable& scores, int game_kind, int difficulty)
{
    const std::string table = std::to_string(difficulty + 100 * game_kind);
    // Walked from the highest score down, so the first match is the table's best. Kind 1 with
    // difficulty 2 looks for table 102 and publishes mode 6.
    for (auto it = scores.m_records.rbegin(); it != scores.m_records.rend(); ++it) {
        if (it->second.m_table != table)
            continue;
        return std::to_string(it->first) + '\t' + std::to_string(3 * game_kind + difficulty + 1) + '\t' +
               CleanPlayerName(it->second.m_name, kPublishedNameLimit) + g_publish_record_suffix;
    }
    return std::string();
}

std::string PublishAddress(const TScoresTable& scores, int game_kind, int difficulty)
{
    if (g_publish_url_prefix.empty())
        return std::string();
    const std::string text = PublishedScoreText(scores, game_kind, difficulty);
    if (text.empty())
        return std::string();
    return g_publish_url_prefix + EncodePublishedScore(text);
}
