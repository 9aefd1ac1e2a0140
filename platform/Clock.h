#pragma once
#include <cstdint>

// Milliseconds of a monotonic clock; wraps around after 2^32 ms.
class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t NowMs() = 0;
};
