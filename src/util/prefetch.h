// Asking for memory before it is needed. A frame of the emulator begins with cold caches, and the processor does not
// fetch ahead by itself through short lines that lie apart.
#pragma once

#include <cstddef>
#include <cstdint>

/// Fetches `bytes` from `start` on, to be written (and maybe read) soon.
inline void fetch_for_writing(const void* start, size_t bytes) {
    constexpr size_t cache_line = 64;
    for (size_t at = 0; at < bytes; at += cache_line)
        __builtin_prefetch(static_cast<const uint8_t*>(start) + at, 1);
}
