/*
 * Reads whole files and sorts failures into missing, unreadable and damaged, then puts them into
 * words. After a failed load, DescribeLoadFailure reads the file again through CheckFileFault to
 * find the cause. ResolveFileLinks stands apart and follows symbolic links at the end of a path.
 */
#include "platform/FileFault.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t max_size, FileFault* fault,
                   int* error_number)
{
    FileFault local_fault = kFileFine;
    int local_error = 0;
    // Null out-parameters are replaced by locals, so the code below can write both without asking.
    FileFault& why = fault ? *fault : local_fault;
    int& error = error_number ? *error_number : local_error;
    why = kFileFine;
    error = 0;
    bytes.clear();
    if (!path || !*path) {
        why = kFileMissing;
        error = ENOENT;
        return false;
    }
    // Non-blocking, so a pipe put in the file's place cannot hang the open.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        why = error == ENOENT || error == ENOTDIR ? kFileMissing : kFileUnreadable;
        return false;
    }
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    // Opening a directory for reading succeeds, so it must be refused here. EINVAL stands for
    // other special files, and DescribeFileFault relies on it for its "not a plain file" text.
    if (!stated || !S_ISREG(st.st_mode)) {
        error = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        why = kFileUnreadable;
        ::close(fd);
        return false;
    }
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            why = kFileUnreadable;
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so bytes never outgrows max_size; a file of exactly that size
        // is accepted. A larger one counts as damaged, with the error number left at 0.
        if (bytes.size() + static_cast<size_t>(n) > max_size) {
            why = kFileDamaged;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (why != kFileFine) {
        // The caller never sees part of a file.
        bytes.clear();
        return false;
    }
    return true;
}

FileFault CheckFileFault(const char* path, int* error_number)
{
    std::vector<uint8_t> bytes;
    FileFault fault = kFileFine;
    // With no practical size limit, a file that reads well can only have failed to load by its
    // contents, so it is reported as damaged.
    if (ReadWholeFile(path, bytes, static_cast<size_t>(-1), &fault, error_number))
        return kFileDamaged;
    return fault;
}

std::string DescribeLoadFailure(const std::string& path)
{
    int error = 0;
    const FileFault fault = CheckFileFault(path.c_str(), &error);
    return DescribeFileFault(fault, error);
}

std::string DescribeFileFault(FileFault fault, int error_number)
{
    switch (fault) {
    case kFileMissing: return "not found";
    case kFileUnreadable:
        if (error_number == EINVAL)
            return "cannot be read (not a plain file)";
        // Error number 0 would be worded as success, so EIO takes its place.
        return std::string("cannot be read (") + std::strerror(error_number ? error_number : EIO) + ")";
    case kFileDamaged: return "is damaged";
    case kFileFine: break;
    }
    return "is fine";
}

std::string ResolveFileLinks(const std::string& path)
{
    std::string current = path;
    // The bound ends a loop of links; the path reached by then is returned.
    for (int hop = 0; hop < 40; ++hop) {
        char target[4096];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        // readlink fails on anything but a link, which ends the walk. A dangling link thus yields
        // the path of its missing target.
        if (n <= 0)
            return current;
        const std::string link(target, static_cast<size_t>(n));
        if (link[0] == '/') {
            current = link;
        } else {
            // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
            const size_t slash = current.rfind('/');
            current = slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
        }
    }
    return current;
}
