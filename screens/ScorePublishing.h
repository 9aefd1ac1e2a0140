#pragma once
// Publishing the best record of a top-10 table: the record becomes a short text, the text a
// string of decimal digits, and the digits are appended to the score service's address, which
// the browser opens. Only the service decodes the digits; the scramble must match its own.
#include <array>
#include <string>

class TScoresTable;

struct PublishScramble {
    std::array<unsigned char, 10> table;
    unsigned char start;
    unsigned char mask;
};

// The configured address, ending in the key that takes the digits; empty when there is no score
// service, and then nothing is ever published.
extern std::string g_publish_url_prefix;
// Appended to every published record: a tab, the product code, a tab, "exe".
extern const char* const g_publish_record_suffix;
// The configured scramble.
extern const PublishScramble g_publish_scramble;

// Two check bytes (the byte sum, and the sum of the bytes XORed with the mask), then the text's
// bytes, each XORed with the byte before it (the start value for the first) and a table byte, and
// written as three decimal digits: 3 * (text length + 2) digits.
std::string EncodePublishedScore(const std::string& text, const PublishScramble& scramble);
std::string EncodePublishedScore(const std::string& text);

// The best record of the table of this game kind and difficulty as published: score, tab, mode
// (3 * kind + difficulty + 1), tab, name, then the suffix. Empty when the table has no record.
std::string PublishedScoreText(const TScoresTable& scores, int game_kind, int difficulty);
// The address that publishes that record; empty without a score service or without a record.
std::string PublishAddress(const TScoresTable& scores, int game_kind, int difficulty);
