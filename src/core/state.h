// A text format in which modules save their variables: a section for each instance, a line for each variable.
//
//     [z80.0]
//     R=05
//     X.0000=0001 0002 0003 0004 0005 0006 0007 0008      a long array goes in rows
//     X.0008=0009 000A
//
// Names compare without regard to case. Problems are told only to the error log.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "osd.h"

struct state_variable {
    std::string name;
    size_t width = 0;  ///< bytes, going by the digits of its first value
    std::vector<uint32_t> values;
};

struct state_file {
    osd_file_ptr file;
    std::string section{};                    ///< the header of the one being written, or last loaded
    std::vector<state_variable> variables{};  ///< of that section
};

std::optional<state_file> state_create(std::string_view name);
std::optional<state_file> state_open(std::string_view name);
void state_close(state_file& state);
void state_clear_variables(state_file& state);

void state_begin_section(state_file& state, std::string_view module, int instance);
void state_load_section(state_file& state, std::string_view module, int instance);

template <typename T>
void state_save(state_file& state, std::string_view module, int instance, std::string_view name,
                std::span<const T> values);

/// A variable that is absent, or has another width, gives zeros. One with fewer values leaves the rest alone.
template <typename T>
void state_load(state_file& state, std::string_view module, int instance, std::string_view name, std::span<T> values);

inline constexpr auto state_save_UINT8 = state_save<uint8_t>;
inline constexpr auto state_save_UINT16 = state_save<uint16_t>;
inline constexpr auto state_save_UINT32 = state_save<uint32_t>;
inline constexpr auto state_save_INT8 = state_save<int8_t>;
inline constexpr auto state_save_INT16 = state_save<int16_t>;
inline constexpr auto state_save_INT32 = state_save<int32_t>;

inline constexpr auto state_load_UINT8 = state_load<uint8_t>;
inline constexpr auto state_load_UINT16 = state_load<uint16_t>;
inline constexpr auto state_load_UINT32 = state_load<uint32_t>;
inline constexpr auto state_load_INT8 = state_load<int8_t>;
inline constexpr auto state_load_INT16 = state_load<int16_t>;
inline constexpr auto state_load_INT32 = state_load<int32_t>;
