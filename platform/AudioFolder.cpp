/*
 * Lists one folder, without its subfolders: entries are filtered by type and suffix, then sorted.
 * A folder that cannot be opened gives an empty list, a failed step the names found so far.
 */
#include "platform/AudioFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

std::string Lower(std::string s)
{
    // tolower needs a value in the range of unsigned char, so a byte above 0x7F is cast first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<std::string> ListAudioFiles(const std::string& folder, const std::string& suffix)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const std::string want = Lower(suffix);
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec);
    if (ec)
        return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() < want.size() || Lower(name.substr(name.size() - want.size())) != want)
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        // Names that differ only in case fall back to byte order, "A.mid" before "a.mid".
        return la != lb ? la < lb : a < b;
    });
    return names;
}
