#pragma once
// Reading whole files with the reason of a failure kept: a file that is not there, one that is
// there but cannot be read, and one that was read but is not what it should be are told apart,
// so that callers neither call an unreadable file damaged nor a damaged one missing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FileFault {
    kFileFine = 0,
    kFileMissing,     // nothing at the path
    kFileUnreadable,  // there, but it cannot be opened or read, or it is not a plain file
    kFileDamaged,     // read, but its content is refused
};

// Reads a whole plain file. A file larger than max_size counts as damaged. On failure *fault and
// *error_number (an errno value for an unreadable or missing file, else 0) say why; either may be
// null. Never blocks on a pipe or a device.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t max_size, FileFault* fault,
                   int* error_number);

// After a load failed for a reason it did not keep: missing, unreadable, or (read well) damaged.
FileFault CheckFileFault(const char* path, int* error_number);
// The same in the words of DescribeFileFault, for a message.
std::string DescribeLoadFailure(const std::string& path);

// How a message says it: "not found", "is damaged", "cannot be read (Permission denied)".
std::string DescribeFileFault(FileFault fault, int error_number);

// The path a write through this path lands on: symbolic links of the last component followed
// (relative ones from the link's folder), at most 40 of them; the path itself when it is no link.
std::string ResolveFileLinks(const std::string& path);
