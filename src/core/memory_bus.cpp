// The accesses that the inline routines of memory.h leave, the opcode window, and the I/O ports.

#include <algorithm>

#include "core/cpu.h"
#include "core/memory_tables.h"
#include "util/log.h"

namespace bus {
namespace {

/// One access that has been looked up.
template <typename Handler>
struct access {
    const slot<Handler>& target;
    const window& memory;

    /// The host byte of plain memory that is stored at `address`, or null when it has no backing.
    uint8_t* byte(uint32_t address) const {
        // An address below the window wraps to a huge offset, so one comparison checks both ends:
        // with a start of 0x8000, address 0x7FFF gives 0xFFFFFFFF.
        if (const uint32_t offset = address - memory.start; offset < memory.size)
            return memory.bytes + offset;
        // Only the CPU's own memory continues in extra blocks. A bank that is shorter than its
        // range simply ends.
        return target.bank == 0 ? extra_memory_at(state.current->config->memory_region, address).data() : nullptr;
    }

    uint8_t read(uint32_t address) const {
        const uint8_t* stored = byte(address);
        return stored ? *stored : 0;
    }

    void write(uint32_t address, uint8_t value) const {
        if (uint8_t* stored = byte(address))
            *stored = value;
    }
};

/// `UnitBits` is 1 where the tables tell words apart rather than bytes.
template <int PageBits, int UnitBits, typename Handler>
access<Handler> find(const slot_table<Handler>& table, const direction& current, uint32_t address) {
    // The remainder is taken before the shift. On the 24-bit bus, 0x1234 and 0x1235 both lie in
    // page 9 and give index 0x1A, so both bytes of a word reach the same slot.
    const uint32_t index_in_page = address % (1U << PageBits) >> UnitBits;
    const uint8_t number = look_up(table, current.level1, address >> PageBits, index_in_page);
    // Slots and windows are parallel tables: one number selects the handler and the memory behind
    // it.
    return {table.slots[number], current.windows[number]};
}

access<read_handler> find_read24(uint32_t address) {
    return find<page_bits24, 1>(state.memory_read_handler_slots, reads, address);
}

access<write_handler> find_write24(uint32_t address) {
    return find<page_bits24, 1>(state.memory_write_handler_slots, writes, address);
}

void store_if_inside(std::span<uint8_t> memory, uint32_t address, uint8_t value) {
    if (address < memory.size())
        memory[address] = value;
}

/// Opens the window on a range of addresses, as far as its slot has memory behind it.
void open_window(const code_range& range) {
    const address_space& space = *state.current;
    const window& memory = reads.windows[range.slot];
    // Opcodes are held apart exactly when their image is not the CPU's own memory.
    const bool decoded = space.opcodes.data() != space.image.data();

    const uint32_t start = std::max(range.start, memory.start);
    // The sum is made in `size_t` to hold the address just past the range. A range 0x0000 to
    // 0x7FFF over 0x6000 bytes from address 0 gives a limit of 0x6000.
    size_t limit = std::min(range.end + size_t{1}, memory.start + size_t{memory.size});
    if (decoded)
        limit = std::min(limit, space.opcodes.size());
    // With nothing behind the range, the window stays empty as `set_opbase` left it, and the core
    // fetches through the bus.
    if (start >= limit)
        return;

    const uint8_t* arguments = memory.bytes + (start - memory.start);
    // The opcode image is indexed by CPU address, while the arguments are relative to the start of
    // the slot's memory. The limit above keeps `start` inside the image.
    opcode_base = {decoded ? &space.opcodes[start] : arguments, arguments, start, limit - start};
}

void set_opbase(uint32_t pc) {
    if (state.hook) {
        const std::optional<uint32_t> moved = state.hook(pc);
        if (!moved)
            return;
        pc = *moved;
    }

    // Emptied first, so that a program counter outside every range cannot go on fetching from the
    // old window.
    opcode_base = {};
    for (const code_range& range : state.current->code_ranges) {
        // The first range that holds the address wins, so the order of `code_ranges` decides
        // between overlapping ones.
        if (pc >= range.start && pc <= range.end) {
            state.opbase_slot = range.slot;
            open_window(range);
            return;
        }
    }
    log_error("CPU #%d PC %04x: warning - op-code execute on mapped i/o\n", cpu_active_index(), cpu_active_pc());
}

uint32_t port_mask() {
    const machine_cpu& cpu = *state.current->config;
    // With the narrow mask, port 0x1234 is seen as 0x34.
    return cpu.cpu_type == CPU_Z80 && !cpu.wide_ports ? 0xFF : 0xFFFF;
}

template <typename Handler>
const port_entry<Handler>* find_port(std::span<const port_entry<Handler>> map, uint32_t port) {
    const auto entry = std::ranges::find_if(map, [port](const auto& e) { return port >= e.start && port <= e.end; });
    return entry == map.end() ? nullptr : &*entry;
}

}  // namespace

// ---- The fixed slots ----

uint32_t read_nop(uint32_t /*offset*/) {
    return 0;
}

void write_nop(uint32_t /*offset*/, uint32_t /*data*/) {}

uint32_t read_unmapped_narrow(uint32_t address) {
    const std::span<const uint8_t> image = state.current->image;
    // Gives the byte that the CPU's region holds at this address, and 0 past its end.
    const uint8_t value = address < image.size() ? image[address] : 0;
    log_error("CPU #%d PC %04x: warning - read %02x from unmapped memory address %04x\n", cpu_active_index(),
              cpu_active_pc(), value, address);
    return value;
}

void write_unmapped_narrow(uint32_t address, uint32_t data) {
    log_error("CPU #%d PC %04x: warning - write %02x to unmapped memory address %04x\n", cpu_active_index(),
              cpu_active_pc(), data, address);
    // The value is kept despite the warning, so `read_unmapped_narrow` returns it later.
    store_if_inside(state.current->image, address, data);
}

uint32_t read_unmapped_wide(uint32_t address) {
    log_error("CPU #%d PC %08x: warning - read unmapped memory address %08x\n", cpu_active_index(), cpu_active_pc(),
              address);
    return 0;
}

void write_unmapped_wide(uint32_t address, uint32_t data) {
    log_error("CPU #%d PC %08x: warning - write %02x to unmapped memory address %08x\n", cpu_active_index(),
              cpu_active_pc(), data, address);
}

// Code that the program writes must show up in both images, as opcodes may be fetched from a
// separate one. When the two are the same memory, the second store merely repeats the first.
void write_ram_and_opcodes(uint32_t address, uint32_t data) {
    store_if_inside(state.current->image, address, data);
    store_if_inside(state.current->opcodes, address, data);
}

void write_rom(uint32_t address, uint32_t data) {
    log_error("CPU #%d PC %04x: warning - write %02x to ROM address %04x\n", cpu_active_index(), cpu_active_pc(), data,
              address);
}

// ---- The 16-bit bus ----

uint8_t read8_bus16_slow(uint32_t address) {
    const auto found = find<page_bits16, 0>(state.memory_read_handler_slots, reads, address);
    // Handlers get an address relative to their slot: with an offset of 0xC000, a read of 0xC012
    // arrives as 0x12.
    return found.target.handler ? found.target.handler(address - found.target.offset) : found.read(address);
}

void write8_bus16_slow(uint32_t address, uint8_t value) {
    const auto found = find<page_bits16, 0>(state.memory_write_handler_slots, writes, address);
    if (found.target.handler)
        found.target.handler(address - found.target.offset, value);
    else
        found.write(address, value);
}

// ---- The 24-bit bus, whose handlers serve whole words ----

uint8_t read8_bus24_slow(uint32_t address) {
    const auto found = find_read24(address);
    if (!found.target.handler)
        return found.read(address ^ 1);
    const uint32_t word = found.target.handler((address & ~1U) - found.target.offset);
    // The even address is the high half of the word: from 0x1234 it reads 0x12, and the odd
    // address reads 0x34.
    return address & 1 ? word : word >> 8;
}

uint16_t read16_bus24_slow(uint32_t address) {
    const auto found = find_read24(address);
    if (found.target.handler)
        return found.target.handler(address - found.target.offset);
    // The low byte is stored first, so bytes 0x34, 0x12 make 0x1234. Each is looked up by itself,
    // and a word that is half past the end of memory still yields its backed byte.
    return found.read(address) | found.read(address + 1) << 8;
}

uint32_t read32_bus24_slow(uint32_t address) {
    // Each half goes through its own lookup, since the two may lie in different pages: a long at
    // 0x1FE takes one word from page 0 and one from page 1.
    const uint32_t high = memory_read16_bus24(address);
    return high << 16 | memory_read16_bus24(address + 2);
}

void write8_bus24_slow(uint32_t address, uint8_t value) {
    const auto found = find_write24(address);
    if (!found.target.handler) {
        found.write(address ^ 1, value);
        return;
    }
    // The upper 16 bits mark what the handler is to keep of the old word. Writing 0x12 passes
    // 0x00FF1200 at an even address and 0xFF000012 at an odd one. A word write leaves these bits 0
    // and so replaces everything.
    const uint32_t keep_mask_and_byte = address & 1 ? 0xFF000000 | value : 0x00FF0000 | value << 8;
    found.target.handler((address & ~1U) - found.target.offset, keep_mask_and_byte);
}

void write16_bus24_slow(uint32_t address, uint16_t value) {
    const auto found = find_write24(address);
    if (found.target.handler) {
        found.target.handler(address - found.target.offset, value);
        return;
    }
    found.write(address, value);
    found.write(address + 1, value >> 8);
}

void write32_bus24_slow(uint32_t address, uint32_t value) {
    // High word first, at the lower address: 0x12345678 stores 0x1234 and then 0x5678 two bytes
    // on.
    memory_write16_bus24(address, value >> 16);
    memory_write16_bus24(address + 2, value);
}

}  // namespace bus

void memory_set_opbase_bus16(uint32_t pc) {
    // Wrapped before the lookup, so an installed hook also sees only addresses within the bus.
    bus::set_opbase(pc & 0xFFFF);
}

void memory_set_opbase_bus24(uint32_t pc) {
    bus::set_opbase(pc & 0xFFFFFF);
}

uint32_t port_read(uint32_t port) {
    port &= bus::port_mask();
    if (const auto* entry = bus::find_port(bus::state.current->config->port_read_map, port))
        return entry->handler ? entry->handler(port - entry->start) : 0;
    log_error("CPU #%d PC %04x: warning - read unmapped I/O port %02x\n", cpu_active_index(), cpu_active_pc(), port);
    return 0;
}

void port_write(uint32_t port, uint32_t value) {
    constexpr uint32_t pseudo_port = 0x10000;  // beyond every mask: for a core to signal a board that may not listen
    // Masking would turn 0x10000 into 0 and reach whatever serves port 0.
    if (port != pseudo_port)
        port &= bus::port_mask();
    if (const auto* entry = bus::find_port(bus::state.current->config->port_write_map, port)) {
        if (entry->handler)
            entry->handler(port - entry->start, value);
    } else if (port != pseudo_port) {
        log_error("CPU #%d PC %04x: warning - write %02x to unmapped I/O port %02x\n", cpu_active_index(),
                  cpu_active_pc(), value, port);
    }
}
