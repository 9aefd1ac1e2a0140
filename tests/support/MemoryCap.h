#pragma once

#include <cstddef>

// Caps this process's address space at what it maps now plus extra bytes, so that a test child
// dies on an allocation a damaged size field asks for instead of getting it. False when the
// cap could not be set.
bool CapAddressSpace(std::size_t extra_bytes);
