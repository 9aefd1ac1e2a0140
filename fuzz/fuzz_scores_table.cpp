// The score table read from arbitrary text: after one write and read the records are stable.
#include "screens/TScoresTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Record = std::tuple<int, std::string, std::string, std::string>;

std::vector<Record> Sorted(const TScoresTable& table)
{
    std::vector<Record> out;
    for (const auto& r : table.m_records)
        out.emplace_back(r.first, r.second.m_date, r.second.m_name, r.second.m_table);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TScoresTable first;
    first.FromText(text);
    std::string text1;
    first.ToText(text1);

    TScoresTable second;
    second.FromText(text1);
    std::string text2;
    second.ToText(text2);
    TScoresTable third;
    third.FromText(text2);

    // Equal scores swap their order at every read, so compare the records, not the text.
    if (Sorted(second) != Sorted(third) || text1.size() != text2.size())
        std::abort();
    return 0;
}
