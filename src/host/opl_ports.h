// The I/O ports of a sound card's OPL FM chip. No host has the chip, so a write is only noted in the error log.
#pragma once

#include <cstdint>

#include "util/log.h"

enum class opl_port : uint16_t { index = 0x388, data = 0x389 };

inline void opl_port_write(opl_port port, uint8_t value) {
    log_error("No OPL chip at port %03x for %02x\n", static_cast<unsigned>(port), value);
}
