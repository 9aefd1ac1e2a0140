/*
 * Works out where files are read and written, and creates the save folder. Data paths build on
 * g_data_folder, while save paths are worked out from the environment at each call.
 */
#include "screens/AppPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::string g_data_folder;

namespace {

// stat follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string FindDataFolder(const std::string& executable_path)
{
    const size_t slash = executable_path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/game/run" gives "/opt/game/data".
    const std::string beside = executable_path.substr(0, slash + 1) + "data";
    return IsFolder(beside) ? beside : std::string();
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the length has to come from n.
    return std::string(buffer, static_cast<size_t>(n));
}

std::string DataFile(const std::string& relative)
{
    if (g_data_folder.empty())
        return relative;
    return g_data_folder + "/" + relative;
}

// An empty value counts as unset and the next one is tried.
std::string SaveFolderFor(const char* qv_home, const char* xdg_data_home, const char* home)
{
    if (qv_home && *qv_home)
        return qv_home;
    if (xdg_data_home && xdg_data_home[0] == '/')
        return std::string(xdg_data_home) + "/qorvanet";
    if (home && *home)
        return std::string(home) + "/.local/share/qorvanet";
    return std::string();
}

std::string SaveFolder()
{
    return SaveFolderFor(std::getenv("QV_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// Unlike DataFile, no folder means no name, so a save never falls back to the working folder.
std::string SaveFile(const std::string& name)
{
    const std::string folder = SaveFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool EnsureSaveFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    if (IsFolder(folder))
        return true;
    // Parents first, each made private as well when it has to be made.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        if (!IsFolder(parent) && ::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0) {
        if (errno != EEXIST)
            return false;
    } else {
        ::chmod(folder.c_str(), 0700);  // whatever the umask took away or let through
    }
    // EEXIST may also mean a plain file of that name, so the last word is this test.
    return IsFolder(folder);
}
