// The row of operations through which the core reaches a CPU core.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver.h"

struct state_file;

/// Queries of `cpu_interface::info`. Numbers 1 to 63 ask for the text of that register.
enum cpu_query : int {
    CPU_QUERY_FLAGS = 64,
    CPU_QUERY_NAME,
    CPU_QUERY_FAMILY,
    CPU_QUERY_VERSION,
    CPU_QUERY_SOURCE_FILE,
    CPU_QUERY_CREDITS,
    CPU_QUERY_REGISTER_LAYOUT,  ///< one register number a byte; `register_layout_break` starts a new line
    CPU_QUERY_WINDOW_LAYOUT,
};

inline constexpr uint8_t register_layout_break = 0xFF;

enum class byte_order { little, big };

struct disassembly {
    std::string text;
    unsigned length = 0;  ///< bytes
};

/// Called by a CPU as it takes an interrupt; answers the vector.
using irq_callback = int (*)(int line);

struct cpu_interface {
    cpu_type_id type_id = CPU_DUMMY;
    void (*reset)(const void* param) = nullptr;
    void (*exit)() = nullptr;
    /// Runs for at least `cycles`, counting them down in `*icount`, and answers the cycles used.
    int (*execute)(int cycles) = nullptr;

    /// Copies the whole register file, unless `buffer` is null, and answers its size.
    size_t (*get_context)(void* buffer) = nullptr;
    void (*set_context)(const void* buffer) = nullptr;
    uint32_t (*get_pc)() = nullptr;
    void (*set_pc)(uint32_t value) = nullptr;
    uint32_t (*get_sp)() = nullptr;
    void (*set_sp)(uint32_t value) = nullptr;
    uint32_t (*get_reg)(int number) = nullptr;
    void (*set_reg)(int number, uint32_t value) = nullptr;

    /// State 0 is clear and 1 asserted; a daisy chain passes more in it.
    void (*set_nmi_line)(int state) = nullptr;
    void (*set_irq_line)(int line, int state) = nullptr;
    void (*set_irq_callback)(irq_callback callback) = nullptr;
    void (*internal_interrupt)(int type) = nullptr;

    void (*state_save)(state_file& file) = nullptr;
    void (*state_load)(state_file& file) = nullptr;
    /// Answers for a saved context, or with null for the live one.
    std::string (*info)(const void* context, int query) = nullptr;
    disassembly (*disassemble)(uint32_t pc) = nullptr;

    int irq_line_count = 0;
    /// The cycles left in the slice. The scheduler reads and lowers it during bus calls.
    int* icount = nullptr;
    /// What an interrupt function returns to mean "nothing", "an IRQ" and "an NMI".
    int no_interrupt_value = 0;
    int irq_value = 0;
    int nmi_value = 0;

    uint8_t (*bus_read8)(uint32_t address) = nullptr;
    void (*bus_write8)(uint32_t address, uint8_t value) = nullptr;
    void (*bus_set_opbase)(uint32_t pc) = nullptr;
    int address_shift = 0;
    int address_bits = 0;
    byte_order endianness = byte_order::little;
    int align_unit = 0;
    int max_instruction_length = 0;
    /// How an address splits over the two levels of the lookup tables; the three add up to `address_bits`.
    int table_bits_level1 = 0;
    int table_bits_level2 = 0;
    int table_bits_min = 0;

    constexpr uint32_t address_mask() const { return (1U << address_bits) - 1; }
};

/// Indexed by CPU type.
extern std::array<const cpu_interface*, CPU_TYPE_COUNT> cpu_interface_table;

/// The answer to `CPU_QUERY_FLAGS`: for each bit, highest first, its letter when it is set and a dot when not.
std::string flag_letters(uint32_t flags, std::string_view letters);
