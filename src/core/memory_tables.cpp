/*
 * Turns the memory maps of the machine's CPUs into two-level tables that give a slot number for an
 * address. `memory_init` backs the ranges beyond the CPU regions, fills the fixed slots, then
 * builds the read and write tables of each CPU, and every step needs the one before. Handler slots
 * and second-level blocks are shared by the CPUs, one set per direction, while the first level and
 * the code ranges belong to one CPU. `memory_context_in` makes one CPU's tables current. Later
 * installs and bank changes edit the tables in place, then refresh the windows or clear
 * `opcode_base` where those depend on them.
 */
#include "core/memory_tables.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "util/log.h"

namespace bus {

memory_state state;

std::span<uint8_t> extra_memory_at(int region, uint32_t address) {
    for (memory_ext_block& block : state.extra) {
        // An address below `block.start` wraps to a huge unsigned difference and fails the size
        // test, so one comparison checks both ends.
        if (block.region == region && address - block.start < block.data.size())
            return std::span(block.data).subspan(address - block.start);
    }
    return {};
}

namespace {

/// Reads and writes are built by the same code; this is all that tells them apart.
template <typename Handler>
struct side;

template <>
struct side<read_handler> {
    static constexpr const char* name = "read";
    static constexpr auto map = &machine_cpu::read_map;
    static constexpr auto level1 = &address_space::read_level1;
    // Reading ROM is reading plain memory, so the read side gives these two codes no handler; on
    // the write side each has a slot with its own handler.
    static constexpr uint8_t rom_slot = slot_image;
    static constexpr uint8_t ram_and_opcodes_slot = slot_image;
    static auto& table() { return state.memory_read_handler_slots; }
    static direction& current() { return reads; }
};

template <>
struct side<write_handler> {
    static constexpr const char* name = "write";
    static constexpr auto map = &machine_cpu::write_map;
    static constexpr auto level1 = &address_space::write_level1;
    static constexpr uint8_t rom_slot = slot_rom;
    static constexpr uint8_t ram_and_opcodes_slot = slot_ram_and_opcodes;
    static auto& table() { return state.memory_write_handler_slots; }
    static direction& current() { return writes; }
};

constexpr bool is_bank(int slot) {
    return slot >= 1 && slot <= bank_count;
}

template <typename Handler>
uint8_t slot_of(map_code code) {
    switch (code) {
        case map_code::nop: return slot_nop;
        case map_code::ram: return slot_image;
        case map_code::rom: return side<Handler>::rom_slot;
        case map_code::ram_and_opcodes: return side<Handler>::ram_and_opcodes_slot;
        // Relies on the bank codes being consecutive in `map_code`: bank1 gives 1 and the code two
        // places after it gives 3. Any code not named above is taken for a bank.
        default: return 1 + static_cast<int>(code) - static_cast<int>(map_code::bank1);
    }
}

/// The fixed slot of a code, or a new one for a handler; nothing when they have run out.
template <typename Handler>
std::optional<uint8_t> take_slot(const map_target<Handler>& target, uint32_t start) {
    if (const map_code* code = std::get_if<map_code>(&target))
        return slot_of<Handler>(*code);
    // A null handler must not get a slot of its own, because null in a slot means plain memory.
    // This also keeps `find_slot` from matching when it is asked for null.
    if (!std::get<Handler>(target))
        return slot_nop;

    auto& table = side<Handler>::table();
    if (table.slots_used == slot_count) {
        log_error("%s memory hardware pattern over !\n", side<Handler>::name);
        return std::nullopt;
    }
    // The start address is kept as the slot's offset, so one handler used at two start addresses
    // needs two slots. Numbers 13 to 63 leave room for 51 handlers per direction, for the CPUs
    // together.
    table.slots[table.slots_used] = {.handler = std::get<Handler>(target), .offset = start};
    return table.slots_used++;
}

/// The second-level block of a page, made from the page's one slot when it has none yet.
template <typename Handler>
level2_block* split_page(uint8_t& entry) {
    auto& table = side<Handler>::table();
    if (entry < slot_count) {
        if (table.blocks_used == level2_block_count) {
            log_error("memory element size over \n");
            return nullptr;
        }
        // The block starts as copies of the page's old slot, so units outside the range being set
        // keep their mapping. Block 3 is then stored in the entry as 67, since values below 64
        // mean a slot.
        table.blocks[table.blocks_used].fill(entry);
        entry = slot_count + table.blocks_used++;
    }
    return &table.blocks[entry - slot_count];
}

// Works in units of 1 << `table_bits_min` bytes, so a range that starts or ends inside a unit
// claims all of it. What is set last wins. When the blocks run out, a partly covered page without
// a block keeps its old mapping, and the loop goes on with the next page.
template <typename Handler>
void memory_table_set_range(address_space& space, uint32_t start, uint32_t end, uint8_t slot) {
    const cpu_interface& row = *space.row;
    const uint32_t last = std::min(end, row.address_mask()) >> row.table_bits_min;
    const uint32_t page_mask = (1U << row.table_bits_level2) - 1;

    // With 8 second-level bits, units 0x80 to 0x2FF take three steps: 0x80 to 0xFF fill half a
    // block, then the pages at 0x100 and 0x200 are set whole.
    for (uint32_t first = start >> row.table_bits_min; first <= last; first = (first | page_mask) + 1) {
        const uint32_t count = std::min(last, first | page_mask) - first + 1;
        uint8_t& entry = (space.*side<Handler>::level1)[first >> row.table_bits_level2];
        // A whole page needs no block, only its first-level entry. A block it had before is not
        // given back. With no second-level bits `page_mask` is 0 and `count` is 1, so this branch
        // is always taken.
        if (count > page_mask)
            entry = slot;
        else if (level2_block* block = split_page<Handler>(entry))
            std::fill_n(block->begin() + (first & page_mask), count, slot);
    }
}

/// Lists where instructions can be fetched directly, so that moving the opcode window scans no table.
void find_code_ranges(address_space& space) {
    const auto& table = state.memory_read_handler_slots;
    const int unit_bits = space.row->table_bits_min;
    const int page_bits = space.row->table_bits_level2 + unit_bits;

    auto& ranges = space.code_ranges;
    const auto add = [&ranges](uint32_t start, int size_bits, uint8_t slot) {
        // Slots above the banks lead to handlers. Skipping them leaves a gap in the addresses,
        // which keeps the ranges on either side from being joined below.
        if (slot > bank_count)
            return;
        const uint32_t end = start + (1U << size_bits) - 1;
        if (!ranges.empty() && ranges.back().slot == slot && ranges.back().end + 1 == start)
            ranges.back().end = end;
        else
            ranges.push_back({start, end, slot});
    };

    ranges.clear();
    for (uint32_t page = 0; page < space.read_level1.size(); ++page) {
        const uint8_t entry = space.read_level1[page];
        if (entry < slot_count) {
            add(page << page_bits, page_bits, entry);
            continue;
        }
        for (uint32_t unit = 0; unit < 1U << space.row->table_bits_level2; ++unit)
            add(page << page_bits | unit << unit_bits, unit_bits, table.blocks[entry - slot_count][unit]);
    }
    opcode_base = {};
}

/// Shows the inline bus routines what is now behind the slots of plain memory.
template <typename Handler>
void refresh_windows() {
    const auto& table = side<Handler>::table();
    for (int number = 0; number <= bank_count; ++number) {
        const slot<Handler>& source = table.slots[number];
        std::span<uint8_t> memory;
        // Follows `source.bank` rather than the slot's own number: a bank that `set_bank_slot`
        // pointed at another one shows that one's memory and start. A slot with a handler gets an
        // empty window of size 0.
        if (!source.handler)
            memory = source.bank == 0 ? state.current->image : state.banks[source.bank];
        side<Handler>::current().windows[number] = {memory.data(), table.bank_start[source.bank],
                                                    static_cast<uint32_t>(memory.size())};
    }
}

/// Calls `visit(start, end)` for every entry of both of a CPU's maps.
void for_each_range(const address_space& space, auto visit) {
    const uint32_t top = space.row->address_mask();
    for (const memory_read_entry& entry : space.config->read_map)
        visit(entry.start, std::min(entry.end, top));
    for (const memory_write_entry& entry : space.config->write_map)
        visit(entry.start, std::min(entry.end, top));
}

/// Backs the ranges that reach beyond the CPU's region. Ranges that touch or overlap share one block.
bool memory_ext_alloc(const address_space& space) {
    constexpr uint32_t none = UINT32_MAX;
    // Each round makes one block and raises `limit` past it, so blocks come out in ascending
    // order. A range that begins inside the region but ends beyond it is backed from its own
    // start: with a 0x10000-byte region, 0xF000 to 0x11FFF gets a block of 0x3000 bytes at 0xF000.
    for (uint32_t limit = space.image.size();;) {
        uint32_t first = none;
        for_each_range(space, [&](uint32_t start, uint32_t end) {
            // Clipping to the address mask can put the end of a range below its start; such a
            // range needs no memory.
            if (end >= limit && start <= end)
                first = std::min(first, start);
        });
        if (first == none)
            return true;

        limit = first;
        // Passes repeat until one adds nothing, because the maps need not be sorted. If 0x13000 to
        // 0x13FFF is listed before 0x12000 to 0x12FFF, the first pass reaches 0x13000 and the
        // second 0x14000.
        for (uint32_t before = none; before != limit;) {
            before = limit;
            for_each_range(space, [&](uint32_t start, uint32_t end) {
                if (start <= limit && end >= limit)
                    limit = end + 1;
            });
        }
        state.extra.push_back({.start = first, .region = space.config->memory_region, .data = {}});
        if (!try_resize(state.extra.back().data, limit - first))
            return false;
    }
}

void set_fixed_slots(bool wide) {
    auto& read = state.memory_read_handler_slots.slots;
    auto& write = state.memory_write_handler_slots.slots;
    for (int bank = 1; bank <= bank_count; ++bank)
        read[bank].bank = write[bank].bank = bank;

    // The CPUs share these slots, so a single one with more than 23 address bits gives the wide
    // handlers to the others as well.
    read[slot_unmapped].handler = wide ? read_unmapped_wide : read_unmapped_narrow;
    read[slot_nop].handler = read_nop;
    write[slot_unmapped].handler = wide ? write_unmapped_wide : write_unmapped_narrow;
    write[slot_nop].handler = write_nop;
    write[slot_ram_and_opcodes].handler = write_ram_and_opcodes;
    write[slot_rom].handler = write_rom;
}

template <typename Handler>
void build_table(int cpu) {
    address_space& space = state.spaces[cpu];
    (space.*side<Handler>::level1).assign(size_t{1} << space.row->table_bits_level1, slot_unmapped);

    // Backwards, so that an earlier entry overwrites a later one.
    const auto map = space.config->*side<Handler>::map;
    for (auto entry = map.rbegin(); entry != map.rend(); ++entry) {
        const std::span<uint8_t> memory = memory_find_base(cpu, entry->start);
        // The driver's pointer gets no more than the range itself, 0x1000 bytes for 0x8000 to
        // 0x8FFF, and less where the memory ends sooner.
        if (entry->base)
            *entry->base = memory.first(std::min<size_t>(memory.size(), entry->end - entry->start + size_t{1}));

        // When the slots have run out, the range is still set, as unmapped, and the build goes on.
        const uint8_t slot = take_slot(entry->handler, entry->start).value_or(slot_unmapped);
        if (is_bank(slot)) {
            // The start is kept per direction, but `banks` is shared, so the entry handled last
            // decides the memory: the write map after the read map, and a later CPU after an
            // earlier one.
            side<Handler>::table().bank_start[slot] = entry->start;
            state.banks[slot] = memory;
        }
        memory_table_set_range<Handler>(space, entry->start, entry->end, slot);
    }
}

template <typename Handler>
void log_usage() {
    const auto& table = side<Handler>::table();
    log_error("used %-5s elements %d/%d , functions %d/%d\n", side<Handler>::name, table.blocks_used,
              level2_block_count, table.slots_used, slot_count);
}

// Both the handler and the start must match, since the slot's offset is what the handler's
// addresses are counted from.
template <typename Handler>
std::optional<uint8_t> find_slot(Handler handler, uint32_t start) {
    std::optional<uint8_t> found;
    const auto& table = side<Handler>::table();
    for (int number = first_handler_slot; number < table.slots_used; ++number) {
        if (table.slots[number].handler == handler && table.slots[number].offset == start) {
            log_error("handler match - use old one\n");
            found = number;
        }
    }
    return found;
}

template <typename Handler>
void install(int cpu, uint32_t start, uint32_t end, const map_target<Handler>& target) {
    const Handler handler = std::holds_alternative<Handler>(target) ? std::get<Handler>(target) : nullptr;
    log_error("Install new memory %s handler:\n", side<Handler>::name);
    log_error("             cpu: %d\n", cpu);
    log_error("           start: 0x%08x\n", start);
    log_error("             end: 0x%08x\n", end);
    log_error(" handler address: 0x%08x\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler)));

    // Reusing a slot lets a game install the same handler repeatedly without using up the table.
    // For a code the handler is null, nothing matches, and `take_slot` answers with the fixed
    // slot.
    std::optional<uint8_t> slot = find_slot(handler, start);
    if (!slot)
        slot = take_slot(target, start);
    if (!slot) {
        log_error("Failed to install new memory handler.\n");
        return;
    }
    memory_table_set_range<Handler>(state.spaces[cpu], start, end, *slot);
    log_error("Done installing new memory handler.\n");
    log_usage<Handler>();
}

template <typename Handler>
void set_bank_slot(int number, const map_target<Handler>& target) {
    if (!is_bank(number))
        return;
    auto& table = side<Handler>::table();
    if (const Handler* handler = std::get_if<Handler>(&target)) {
        // The lookup tables hold only the bank's number, so changing the slot redirects its
        // addresses without touching them. The offset is the bank's start, so the handler counts
        // from there.
        table.slots[number] = {.handler = *handler, .offset = table.bank_start[number]};
    } else {
        const uint8_t like = slot_of<Handler>(std::get<map_code>(target));
        // For a bank code the slot refers to the bank's memory instead of copying its slot, which
        // may itself hold a handler at the moment.
        table.slots[number] = is_bank(like) ? slot<Handler>{.bank = like} : table.slots[like];
    }
    refresh_windows<Handler>();
    opcode_base = {};
}

}  // namespace
}  // namespace bus

using bus::state;

bool memory_init() {
    // `memory_shutdown` wipes the whole state, so the image set beforehand has to be carried
    // across it.
    const std::span<uint8_t> decoded_opcodes = state.decoded_opcodes;
    memory_shutdown();
    state.decoded_opcodes = decoded_opcodes;

    const std::span<const machine_cpu> cpus = current_machine.machine->cpus();
    bool any_wide = false;
    for (size_t cpu = 0; cpu < cpus.size(); ++cpu) {
        bus::address_space& space = state.spaces[cpu];
        space.config = &cpus[cpu];
        space.row = cpu_interface_table[cpus[cpu].cpu_type];
        space.image = region_from(cpus[cpu].memory_region, 0);
        // Only CPU 0 can have its opcodes decoded apart; the others fetch from their image.
        space.opcodes = cpu == 0 && !decoded_opcodes.empty() ? decoded_opcodes : space.image;
        any_wide |= space.row->address_bits > 23;
        if (!bus::memory_ext_alloc(space)) {
            memory_shutdown();
            return false;
        }
    }

    bus::set_fixed_slots(any_wide);
    for (int cpu = 0; cpu < std::ssize(cpus); ++cpu) {
        bus::build_table<read_handler>(cpu);
        bus::build_table<write_handler>(cpu);
        bus::find_code_ranges(state.spaces[cpu]);
    }
    bus::log_usage<read_handler>();
    bus::log_usage<write_handler>();
    // Has to follow the building, which allocates the first-level tables whose addresses are taken
    // here.
    memory_context_in(0);
    return true;
}

void memory_shutdown() {
    state = {};
    // The pointer assigned from the temporary state refers to the temporary's own `spaces`, so it
    // must be set again to the array that stays.
    state.current = state.spaces.data();
    bus::reads = {};
    bus::writes = {};
    opcode_base = {};
}

// `current` is set before the windows are refreshed, because slot 0 shows the image of the current
// CPU.
void memory_context_in(int cpu) {
    state.current = &state.spaces[cpu];
    bus::reads.level1 = state.current->read_level1.data();
    bus::writes.level1 = state.current->write_level1.data();
    bus::refresh_windows<read_handler>();
    bus::refresh_windows<write_handler>();
    memory_context_out();
}

void memory_context_out() {
    state.opbase_slot = bus::slot_image;
    opcode_base = {};
}

// Takes effect at the next `memory_init`, which hands the image to CPU 0. The span does not own
// the memory, so the caller has to keep it alive.
void memory_set_opcode_image(std::span<uint8_t> image) {
    state.decoded_opcodes = image;
}

std::span<uint8_t> memory_opcode_image() {
    return state.decoded_opcodes;
}

void memory_install_read_handler(int cpu, uint32_t start, uint32_t end, map_target<read_handler> handler) {
    bus::install(cpu, start, end, handler);
    // Code ranges are derived from the read tables alone, which is why installing a write handler
    // does not list them again.
    bus::find_code_ranges(state.spaces[cpu]);
}

void memory_install_write_handler(int cpu, uint32_t start, uint32_t end, map_target<write_handler> handler) {
    bus::install(cpu, start, end, handler);
}

void cpu_bank_set(int bank, std::span<uint8_t> memory) {
    if (!bus::is_bank(bank))
        return;
    state.banks[bank] = memory;
    bus::refresh_windows<read_handler>();
    bus::refresh_windows<write_handler>();
    if (state.memory_read_handler_slots.slots[state.opbase_slot].bank == bank)
        opcode_base = {};  // the next fetch finds the new memory
}

std::span<uint8_t> region_from(int region, size_t offset) {
    // An unknown region, or an offset at or past its end, gives an empty span, so `subspan` is
    // never asked for more than there is.
    if (region < 0 || region >= max_regions || offset >= current_machine.regions[region].size())
        return {};
    return std::span(current_machine.regions[region]).subspan(offset);
}

void memory_bank_read_slot_set(int slot, map_target<read_handler> handler) {
    bus::set_bank_slot(slot, handler);
}

void memory_bank_write_slot_set(int slot, map_target<write_handler> handler) {
    bus::set_bank_slot(slot, handler);
}

std::span<uint8_t> memory_find_base(int cpu, uint32_t address) {
    const int region = state.spaces[cpu].config->memory_region;
    // Extra blocks come first, so a range that straddles the end of the region gets one unbroken
    // piece of memory.
    const std::span<uint8_t> extra = bus::extra_memory_at(region, address);
    return extra.empty() ? region_from(region, address) : extra;
}

// The hook is part of the state that `memory_init` resets, so one set before that call is lost.
opbase_hook memory_set_opbase_hook(opbase_hook hook) {
    return state.hook = hook;
}
