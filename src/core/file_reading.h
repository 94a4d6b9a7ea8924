// Reading what a file says it holds, without believing it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "osd.h"
#include "util/bytes.h"

/// Fills `data` with the next `length` bytes. It grows with what the file really holds, whatever a header claims.
[[nodiscard]] inline bool read_exactly(osd_file& file, std::vector<uint8_t>& data, size_t length) {
    constexpr size_t step = 1 << 16;
    data.clear();
    while (data.size() < length) {
        const size_t count = std::min(step, length - data.size());
        if (!try_resize(data, data.size() + count) || osd_file_read(file, std::span(data).last(count)) != count)
            return false;
    }
    return true;
}
