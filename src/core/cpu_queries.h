// Registers, numbers and texts of a CPU: of the active one, of one given by number, and of a CPU type.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/cpu_interface.h"

// ---- The active CPU. With none active, CPU 0 gives the numbers and the texts are empty. ----

void cpu_active_set_pc(uint32_t value);
uint32_t cpu_active_sp();
void cpu_active_set_sp(uint32_t value);
size_t cpu_active_get_context(void* buffer);
void cpu_active_set_context(const void* buffer);
uint32_t cpu_active_get_reg(int number);
void cpu_active_set_reg(int number, uint32_t value);
disassembly cpu_active_disassemble(uint32_t pc);

int cpu_active_address_bits();
uint32_t cpu_active_address_mask();
int cpu_active_address_shift();
byte_order cpu_active_endianness();
int cpu_active_align_unit();
int cpu_active_max_instruction_length();

std::string cpu_active_info(int query);
std::string cpu_active_flags();
std::string cpu_active_name();
std::string cpu_active_family();
std::string cpu_active_version();
std::string cpu_active_source_file();
std::string cpu_active_credits();
std::string cpu_active_register_layout();
std::string cpu_active_window_layout();

// ---- A CPU by number, in its own context. One that the machine lacks gives 0 or an empty text. ----

uint32_t cpu_get_reg(int cpu, int number);
void cpu_set_reg(int cpu, int number, uint32_t value);
disassembly cpu_disassemble(int cpu, uint32_t pc);

int cpu_address_bits(int cpu);
uint32_t cpu_address_mask(int cpu);
byte_order cpu_endianness(int cpu);
int cpu_align_unit(int cpu);
int cpu_max_instruction_length(int cpu);

std::string cpu_info(int cpu, int query);
std::string cpu_flags(int cpu);
std::string cpu_name(int cpu);
std::string cpu_family(int cpu);
std::string cpu_version(int cpu);
std::string cpu_source_file(int cpu);
std::string cpu_credits(int cpu);
std::string cpu_register_layout(int cpu);
std::string cpu_window_layout(int cpu);

/// Where a CPU's registers rest while another CPU uses its core, and whether that is so on this machine.
std::span<const uint8_t> cpu_context_buffer(int cpu);
bool cpu_context_saved(int cpu);

// ---- A CPU type. An unknown one gives 0 or an empty text. ----

int cpu_type_address_shift(int type);
int cpu_type_address_bits(int type);
uint32_t cpu_type_address_mask(int type);
byte_order cpu_type_endianness(int type);
int cpu_type_align_unit(int type);
int cpu_type_max_instruction_length(int type);

std::string cpu_type_name(int type);
std::string cpu_type_family(int type);
std::string cpu_type_version(int type);
std::string cpu_type_source_file(int type);
std::string cpu_type_credits(int type);
std::string cpu_type_register_layout(int type);
std::string cpu_type_window_layout(int type);

// ---- Register dumps ----

/// The registers and the next instruction of the active CPU.
std::string cpu_state_dump();
std::string cpu_dump_state(int cpu);
/// Writes the dump of every CPU to standard error.
void cpu_dump_all_states();
