/*
 * Turns text into enciphered files and back, and replaces a file so that a failed save leaves the
 * old one in place. Reading loads the whole file, deciphers all but its last four bytes and hands
 * the text over only when the check sum agrees. Writing builds the complete file in memory, puts
 * it into a temporary file, syncs that and renames it over the target. The clean-up recognises
 * temporaries by the name writing gives them, so the two must change together.
 */
#include "engine/EncipheredFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    // One write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted call wrote nothing, so data and size still hold for another try.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr const char* kTemporaryMark = ".tmp";

// A fresh file beside the target, so the final rename stays within one file system. Its name is
// the target's, ".tmp", the process id, "_" and a number.
int CreateTemporary(const std::string& path, std::string& temp_path, int mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = path + kTemporaryMark + std::to_string(static_cast<long>(::getpid())) + "_" +
                    std::to_string(attempt);
        // O_EXCL makes the open fail on a name that exists, even as a link, so no other writer's
        // file is truncated.
        const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode & 0777));
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another number; any other error would come back, and errno is
        // left for the caller.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Makes the rename itself durable; a failure here does not undo a completed save.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a.dat" gives ".", "/a.dat" gives "/" and "/x/a.dat" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReadEncipheredFile(const char* path, std::string& text, const char* key, int key_length)
{
    return ReadEncipheredFile(path, text, key, key_length, nullptr, nullptr);
}

bool ReadEncipheredFile(const char* path, std::string& text, const char* key, int /*key_length*/,
                        FileFault* fault, int* error_number)
{
    FileFault local_fault = kFileFine;
    FileFault& why = fault ? *fault : local_fault;
    if (error_number)
        *error_number = 0;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data, static_cast<size_t>(kMaxEncipheredFileSize), &why, error_number))
        return false;
    // The file has been read, so each early return from here on reports damage; only the end sets
    // it back to fine.
    why = kFileDamaged;
    if (!key || data.size() < 4)
        return false;

    const int length = static_cast<int>(data.size());
    std::vector<uint8_t> plain(static_cast<size_t>(length) + 8);
    const int t = DesDecipherCbc(data.data(), length - 4, plain.data(), length + 8, key);
    if (t < 0 || t > length + 8)
        return false;
    const uint8_t* tail = data.data() + length - 4;
    // Put together by shifts, so the host's byte order does not matter: bytes 78 56 34 12 give
    // 0x12345678.
    const uint32_t stored = static_cast<uint32_t>(tail[0]) | (static_cast<uint32_t>(tail[1]) << 8) |
                            (static_cast<uint32_t>(tail[2]) << 16) | (static_cast<uint32_t>(tail[3]) << 24);
    if (Crc32(plain.data(), t, kCrcPolynomial) != stored)
        return false;
    text.assign(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(t));
    why = kFileFine;
    return true;
}

bool WriteEncipheredFile(const char* path, const std::string& text, const char* key, int /*key_length*/,
                         int mode, int* error_number)
{
    int local_error = 0;
    int& error = error_number ? *error_number : local_error;
    // Stands for bad arguments and a failed enciphering; later steps overwrite it.
    error = EINVAL;
    if (!path || !*path || !key)
        return false;
    // Padding adds at most 8 bytes and the check sum 4, so the finished file stays within what
    // reading accepts.
    if (text.size() + 12 > static_cast<size_t>(kMaxEncipheredFileSize)) {
        error = EFBIG;
        return false;
    }
    const int n = static_cast<int>(text.size());
    const uint32_t crc = Crc32(text.data(), n, kCrcPolynomial);
    // A text of 10 bytes becomes 16 cipher bytes and a 20-byte file; the 2 bytes left over here
    // are not written.
    std::vector<uint8_t> out(static_cast<size_t>(n) + 12);
    const int length = DesEncipherCbc(text.data(), n, out.data(), n + 8, key);
    if (length < 0)
        return false;
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(length + i)] = static_cast<uint8_t>(crc >> (8 * i));

    // Renaming over a link would replace the link and leave the file it leads to stale.
    const std::string target = ResolveFileLinks(path);
    std::string temp;
    const int fd = CreateTemporary(target, temp, mode);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = WriteAll(fd, out.data(), static_cast<size_t>(length) + 4);
    // Synced before the rename, or a crash could leave the target's name on a file without its
    // contents.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        error = errno;
    // Closing can still report a failed write; an earlier error is kept, as it is the cause.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    error = 0;
    SyncFolderOf(target);
    return true;
}

int RemoveStaleTemporaries(const char* path)
{
    if (!path || !*path)
        return 0;
    // Temporaries lie beside the file a link leads to, so links are resolved here as in writing.
    const std::string target = ResolveFileLinks(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // For "a.dat" the prefix is "a.dat.tmp", which matches "a.dat.tmp123_0".
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) +
                               kTemporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The rest must be <pid>_<number>, nothing else.
        const char* rest = name.c_str() + prefix.size();
        char* end = nullptr;
        const long pid = std::strtol(rest, &end, 10);
        // A process id of 0 or below would make the kill below ask about process groups instead of
        // one process.
        if (end == rest || *end != '_' || pid <= 0)
            continue;
        const char* number = end + 1;
        std::strtol(number, &end, 10);
        if (end == number || *end != '\0')
            continue;
        // A write of a program still running is under way; this program has none yet.
        if (pid != static_cast<long>(::getpid()) && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        const std::string full = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link or folder with a matching name is left alone.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
