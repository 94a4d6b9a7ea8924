/*
 * Builds a small machine around a 68000 for processor tests. The constructor maps ROM, RAM, a
 * switched bank and a device area, then writes a vector table, and boot() places a program and
 * resets the processor into it. Accesses to the device area are logged with the program counter,
 * and reads there return a word that the test chooses.
 */
#include "support/m68000_machine.h"

#include "core/cpu.h"
#include "core/memory.h"
#include "core/upcalls.h"

namespace {

// The map's handlers are plain functions without an object, so they find the machine here. The one
// constructed last receives the accesses.
m68000_machine* current = nullptr;

}  // namespace

m68000_machine::m68000_machine() : cpu(m68000_interface) {
    static constexpr memory_read_entry reads[] = {
        {0, rom_size - 1, map_code::rom},
        {ram_start, ram_start + ram_size - 1, map_code::bank1},
        {switched_start, switched_start + 0xFFFF, map_code::bank2},
        {device_start, device_start + 0xFFFF, +[](uint32_t offset) { return access_device('r', offset); }},
    };
    static constexpr memory_write_entry writes[] = {
        {0, rom_size - 1, map_code::rom},
        {ram_start, ram_start + ram_size - 1, map_code::bank1},
        {device_start, device_start + 0xFFFF, +[](uint32_t offset, uint32_t) { access_device('w', offset); }},
    };
    current = this;
    rom = machine.add_region(rom_size);
    machine.board.cpu[0] = {.cpu_type = CPU_M68000, .clock = clock, .read_map = reads, .write_map = writes};
    machine.start();
    // The map names RAM as a bank, which gets its memory here, before place() and the processor
    // use it.
    cpu_bank_set(1, ram);

    constexpr uint16_t nop = 0x4E71;
    // The first two vectors are the stack pointer, split into two words, and the program's start.
    place(0, {supervisor_stack >> 16, supervisor_stack & 0xFFFF, 0, entry});
    // Vectors 2 to 47 each get a handler of their own, a single nop, so the address reached tells
    // which exception was taken.
    for (unsigned vector = 2; vector < 48; ++vector) {
        place(4 * vector, {0, static_cast<uint16_t>(handler_of(vector))});
        place(handler_of(vector), {nop});
    }
}

void m68000_machine::boot(const std::vector<uint16_t>& code) {
    place(entry, code);
    // The reset reads its vectors, so the code is placed first. The log is emptied afterwards and
    // begins with the program itself.
    cpu.reset(nullptr);
    accesses.clear();
}

void m68000_machine::place(uint32_t address, const std::vector<uint16_t>& words) {
    // Addresses below RAM go to ROM. The words are copied in the host's byte order, and they must
    // fit into the memory chosen.
    uint8_t* bytes = address < ram_start ? &rom[address] : &ram[address - ram_start];
    std::memcpy(bytes, words.data(), 2 * words.size());
}

uint32_t m68000_machine::access_device(char direction, uint32_t offset) {
    current->accesses.push_back({direction, offset, current->cpu.get_pc()});
    // Runs before the word is returned, so the hook can still change what this read yields.
    if (current->on_access)
        current->on_access();
    return current->device_word;
}
