/*
 * Keeps score records sorted by score and converts them to and from tab-separated text. Reading
 * splits the text into lines and fields, parses the score and passes the rest to AddRecord, which
 * cleans the name, so records read from a file and records added by a game obey the same rules.
 * Writing walks the collection from its end, the best score, and counts records per name and table
 * to leave out the surplus.
 */
#include "screens/TScoresTable.h"

#include <climits>
#include <cstdio>

namespace {

// Longer names than any edit allows are cut here; the game-over screen cuts to its own length.
constexpr size_t kStoredNameLimit = 255;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int ParseScore(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Capping at INT_MAX + 1 in each round keeps the long long from overflowing however many
        // digits follow, and still leaves room for INT_MIN: "-99999999999" gives -2147483648, the
        // same digits without the sign give 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // saturated; more digits change nothing
    }
    if (negative)
        return static_cast<int>(-value);  // INT_MIN at most
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Dropped characters do not count towards the limit. Bytes above 126 go one by one, so a UTF-8
// letter such as é disappears whole.
std::string CleanPlayerName(const std::string& name, size_t max_length)
{
    std::string out;
    for (char ch : name) {
        if (out.size() >= max_length)
            break;
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 32 && c <= 126)
            out.push_back(ch);
    }
    return out;
}

int TScoresTable::FromText(const std::string& text)
{
    std::string field;
    std::string saved[3];
    int tabs = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool last = i + 1 == text.size();
        if (c == '\t') {
            // Tabs past the third store nothing but are still counted, so that the line fails the
            // test for exactly three.
            if (tabs < 3)
                saved[tabs] = field;
            field.clear();
            ++tabs;
        } else if (c != '\r' && c != '\n') {
            field.push_back(c);
        }
        // The end of the text closes a line too, so a last line without a line feed is still read.
        // The character itself was added to the field above.
        if (c == '\n' || last) {
            if (tabs == 3)
                AddRecord(saved[0], saved[1], saved[2], ParseScore(field));
            field.clear();
            tabs = 0;
        }
    }
    return 1;
}

int TScoresTable::ToText(std::string& text)
{
    // The counters outlive a call, so they are set back to zero or a second save would find the
    // limits already used up.
    for (auto& count : m_counts)
        count.second = 0;
    char score[16];
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        const TScoresTableRec& rec = it->second;
        // A tab between name and table: "A10" of table 0 and "A" of table 100 count apart.
        int& count = m_counts[rec.m_name + '\t' + rec.m_table];
        if (++count > kPerNameLimit)
            continue;
        std::snprintf(score, sizeof(score), "%d", it->first);
        text += rec.m_date + '\t' + rec.m_name + '\t' + rec.m_table + '\t' + score + '\n';
    }
    return 1;
}

void TScoresTable::AddLine(const std::string& line)
{
    std::string fields[3];
    size_t start = 0;
    for (std::string& f : fields) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            // Without a further tab the rest of the line is this field, and the fields after it
            // stay empty.
            f = line.substr(start);
            start = line.size();
        } else {
            f = line.substr(start, tab - start);
            start = tab + 1;
        }
    }
    // The score is looked for from the end, so extra fields before it are skipped: "d, n, 0, x,
    // 50" with tabs for the commas gives 50. A line without a tab scores 0.
    const size_t last_tab = line.rfind('\t');
    const std::string score = last_tab == std::string::npos ? std::string() : line.substr(last_tab + 1);
    AddRecord(fields[0], fields[1], fields[2], ParseScore(score));
}

void TScoresTable::AddRecord(const std::string& date, const std::string& name, const std::string& table,
                             int score)
{
    m_records.emplace(score, TScoresTableRec{date, CleanPlayerName(name, kStoredNameLimit), table});
}

void TScoresTable::Clear()
{
    m_records.clear();
    m_counts.clear();
}

void TScoresTable::RemoveTable(const std::string& table)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.m_table == table)
            it = m_records.erase(it);
        else
            ++it;
    }
}

bool TScoresTable::EntersTable(const std::string& table, int score) const
{
    if (score <= 0)
        return false;
    int seen = 0;
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->second.m_table != table)
            continue;
        // A tie with the 11th record still enters: if that one has 40 points, 40 passes and 39
        // does not. With ten records or fewer the loop runs out and a positive score enters.
        if (++seen == 11)
            return score >= it->first;
    }
    return true;
}
