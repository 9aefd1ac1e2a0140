#pragma once
// Every top-10 table of the game in one collection: the records of the three difficulties
// of both game kinds side by side, each tagged with its table id (difficulty + 100 * kind).
// Stored in the options file as tab-separated lines: date, name, table id, score.
#include <map>
#include <string>

struct TScoresTableRec {
    std::string m_date;
    std::string m_name;
    std::string m_table;
};

class TScoresTable {
public:
    // Records kept per name and table id when the table is written.
    static constexpr int kPerNameLimit = 10;

    // Adds every line with exactly three tabs; other lines are dropped whole. The table is
    // not emptied first. CR is ignored, so CR LF line ends read like LF. Returns 1.
    int FromText(const std::string& text);
    // Appends the records, best first, one line each, at most kPerNameLimit per name and
    // table id. Returns 1.
    int ToText(std::string& text);
    // One line without its line end: the date before the first tab, the name before the
    // second, the table before the third, and the score after the last.
    void AddLine(const std::string& line);
    // Inserts one record; the name is cleaned as a name read from a file is.
    void AddRecord(const std::string& date, const std::string& name, const std::string& table, int score);
    void Clear();
    void RemoveTable(const std::string& table);
    // The record test of a finished game: whether a score enters the table. The 11th best
    // record (not the 10th) sets the bar, since the top-10 screen pads each table with
    // placeholders of score 0; a score of 0 or less never enters.
    bool EntersTable(const std::string& table, int score) const;

    // Ascending by score; among equal scores the one inserted last is walked first when
    // walking best first (from the end).
    std::multimap<int, TScoresTableRec> m_records;
    // Working counters of ToText.
    std::map<std::string, int> m_counts;
};

// A score field as a decimal number: leading blanks and a sign allowed, reading stops at the
// first other character, no digits give 0, and a value out of range saturates.
int ParseScore(const std::string& field);
// A player name as it may enter a record or the options: only characters 32 to 126 (so never
// a tab or line end that would break a record's line), at most max_length of them.
std::string CleanPlayerName(const std::string& name, size_t max_length);
