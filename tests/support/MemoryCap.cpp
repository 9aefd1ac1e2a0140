/*
 * Limits the process's address space to its present size plus an allowance.
 */
#include "tests/support/MemoryCap.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

bool CapAddressSpace(std::size_t extra_bytes)
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    // With 4096-byte pages, 1000 mapped pages and 1048576 extra bytes give a cap of 5144576.
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra_bytes;
    rlimit lim{bytes, bytes};
    return setrlimit(RLIMIT_AS, &lim) == 0;
}
