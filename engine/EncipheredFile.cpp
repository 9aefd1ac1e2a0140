#include "engine/EncipheredFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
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

// A fresh file beside the target, so the final rename stays within one file system.
int CreateTemporary(const std::string& path, std::string& temp_path, int mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = path + ".tmp" + std::to_string(static_cast<long>(::getpid())) + "_" +
                    std::to_string(attempt);
        const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode & 0777));
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Makes the rename itself durable; a failure here does not undo a completed save.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReadEncipheredFile(const char* path, std::string& text, const char* key, int /*key_length*/)
{
    if (!path || !key)
        return false;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::vector<uint8_t> data;
    uint8_t chunk[10240];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            if (data.size() + n > static_cast<size_t>(kMaxEncipheredFileSize)) {
                ok = false;
                break;
            }
            data.insert(data.end(), chunk, chunk + n);
        }
        if (n < sizeof chunk) {
            if (std::ferror(f))
                ok = false;
            break;
        }
    }
    std::fclose(f);
    if (!ok || data.size() < 4)
        return false;

    const int length = static_cast<int>(data.size());
    std::vector<uint8_t> plain(static_cast<size_t>(length) + 8);
    const int t = DesDecipherCbc(data.data(), length - 4, plain.data(), length + 8, key);
    if (t < 0 || t > length + 8)
        return false;
    const uint8_t* tail = data.data() + length - 4;
    const uint32_t stored = static_cast<uint32_t>(tail[0]) | (static_cast<uint32_t>(tail[1]) << 8) |
                            (static_cast<uint32_t>(tail[2]) << 16) | (static_cast<uint32_t>(tail[3]) << 24);
    if (Crc32(plain.data(), t, kCrcPolynomial) != stored)
        return false;
    text.assign(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(t));
    return true;
}

bool WriteEncipheredFile(const char* path, const std::string& text, const char* key, int /*key_length*/,
                         int mode)
{
    if (!path || !*path || !key)
        return false;
    if (text.size() + 12 > static_cast<size_t>(kMaxEncipheredFileSize))
        return false;
    const int n = static_cast<int>(text.size());
    const uint32_t crc = Crc32(text.data(), n, kCrcPolynomial);
    std::vector<uint8_t> out(static_cast<size_t>(n) + 12);
    const int length = DesEncipherCbc(text.data(), n, out.data(), n + 8, key);
    if (length < 0)
        return false;
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(length + i)] = static_cast<uint8_t>(crc >> (8 * i));

    const std::string target = path;
    std::string temp;
    const int fd = CreateTemporary(target, temp, mode);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, out.data(), static_cast<size_t>(length) + 4);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
}
