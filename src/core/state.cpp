/*
 * Saves and restores variables as text, in sections headed by module and instance. Saving writes
 * its lines at once, with a new header whenever the section changes. Loading reads the whole file,
 * parses the wanted section into the state's variables and answers further requests for that
 * section from them. Both directions use the recorded section header to tell whether a section is
 * already current, so a module's variables are best handled together.
 */
#include "core/state.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "util/bytes.h"
#include "util/log.h"
#include "util/text.h"

namespace {

constexpr size_t bytes_per_row = 16;
constexpr size_t max_line_length = 255;

std::optional<state_file> open_state(std::string_view name, file_mode mode) {
    osd_file_ptr file = osd_fopen(name, "", file_type::state, mode);
    return file ? std::optional(state_file{std::move(file)}) : std::nullopt;
}

std::string header_of(std::string_view module, int instance) {
    return format_text("[%s.%d]", std::string(module).c_str(), instance);
}

// A failed write is logged and the save goes on; the caller gets no sign of it.
void emit(state_file& state, const std::string& text) {
    if (osd_file_write(*state.file, bytes_of(text)) != text.size())
        log_error("emit: Error while saving state '%s'\n", text.c_str());
}

std::string whole_text(osd_file& file) {
    // Each section is searched for from the top, so sections can be loaded in any order.
    osd_file_seek(file, 0, seek_origin::start);
    std::string text;
    std::array<uint8_t, 4096> block{};
    while (const size_t count = osd_file_read(file, block))
        text.append(block.begin(), block.begin() + count);
    // A CR LF pair turns into two line feeds; the empty line between them is skipped by the
    // loader.
    std::ranges::replace(text, '\r', '\n');
    return text;
}

// The first match wins when a section defines a name twice.
state_variable* find_variable(state_file& state, std::string_view name) {
    const auto found = std::ranges::find_if(
        state.variables, [name](const state_variable& variable) { return equals_ignoring_case(variable.name, name); });
    return found == state.variables.end() ? nullptr : &*found;
}

/// False when the section cannot be read on.
bool read_variable(state_file& state, std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        log_error("state_load_section: Line contains no '=' character\n");
        return false;
    }
    // A dot in the key starts the row number, so a variable's own name must do without one.
    const std::vector<std::string_view> name_and_row = split(line.substr(0, equals), '.');
    const std::string name(name_and_row[0]);
    const uint32_t row = name_and_row.size() > 1 ? parse_hex(name_and_row[1]).value_or(0) : 0;

    // Row 0, or no row at all, starts a new variable; any other row continues one already read.
    // The number is not a position: values are appended in the order of the lines. "X.0008=0009
    // 000A" thus adds two values to an existing X.
    state_variable* variable = row == 0 ? &state.variables.emplace_back() : find_variable(state, name);
    if (!variable) {
        log_error("state_load_section: Invalid variable continuation found '%s.%04X'\n", escaped(name).c_str(), row);
        return false;
    }
    variable->name = name;
    std::string_view rest = line.substr(equals + 1);
    for (std::string_view word; !(word = take_word(rest)).empty();) {
        // Two hex digits make a byte, so "0001" gives width 2. state_load compares this width with
        // the size of the type asked for.
        if (variable->values.empty())
            variable->width = word.size() / 2;
        variable->values.push_back(parse_hex(word).value_or(0));
    }
    return true;
}

}  // namespace

std::optional<state_file> state_create(std::string_view name) {
    return open_state(name, file_mode::write);
}

std::optional<state_file> state_open(std::string_view name) {
    return open_state(name, file_mode::read);
}

void state_close(state_file& state) {
    state = {};
}

void state_clear_variables(state_file& state) {
    state.variables.clear();
}

// Successive saves to one section share a single header. Returning to a section after another was
// begun writes its header again, and the loader reads just the first section that matches.
void state_begin_section(state_file& state, std::string_view module, int instance) {
    const std::string header = header_of(module, instance);
    if (equals_ignoring_case(header, state.section))
        return;
    emit(state, (state.section.empty() ? "" : "\n") + header + "\n");
    state.section = header;
}

void state_load_section(state_file& state, std::string_view module, int instance) {
    const std::string header = header_of(module, instance);
    if (equals_ignoring_case(header, state.section))
        return;
    // Recorded before the search, so a section that is missing is looked for and logged once;
    // further loads from it simply find no variables.
    state.section = header;
    state_clear_variables(state);

    // The lines are views into this text, which must stay alive until the section is parsed;
    // read_variable copies what it keeps.
    const std::string text = whole_text(*state.file);
    const std::vector<std::string_view> lines = split_lines(text);
    auto line = std::ranges::find_if(lines, [&](std::string_view l) { return equals_ignoring_case(trim(l), header); });
    if (line == lines.end()) {
        log_error("state_load_section: Section '%s' not found\n", header.c_str());
        return;
    }
    // The section ends at the next line that opens with a bracket. When a line is too long or
    // cannot be read, parsing stops, but the variables gathered so far remain usable.
    while (++line != lines.end() && !line->starts_with('[')) {
        if (line->size() > max_line_length) {
            log_error("state_load_section: Line to long in section '%s'\n", header.c_str());
            return;
        }
        if (!line->empty() && !line->starts_with('#') && !line->starts_with(';') && !read_variable(state, *line))
            return;
    }
}

// The body is kept out of the header, so other sources can use just the types instantiated at the
// end of this file; a further type needs a line there.
template <typename T>
void state_save(state_file& state, std::string_view module, int instance, std::string_view name,
                std::span<const T> values) {
    // Sixteen bytes make 16, 8 or 4 values, and an array that fits into one row is written without
    // a row number.
    constexpr size_t per_row = bytes_per_row / sizeof(T);
    const bool in_rows = values.size() > per_row;
    state_begin_section(state, module, instance);

    // The test for zero lets an empty array through once, which writes a bare "name=" line. Row
    // numbers count values, not bytes: ten 16-bit values go into rows 0000 and 0008.
    for (size_t first = 0; first == 0 || first < values.size(); first += per_row) {
        const std::span<const T> row = values.subspan(first, std::min(per_row, values.size() - first));
        std::string line = std::string(name) + (in_rows ? format_text(".%04zX=", first) : "=");
        // The unsigned cast keeps a negative value to its own width: an 8-bit -1 is written as FF,
        // not FFFFFFFF.
        for (const T value : row)
            line += format_text("%0*X ", static_cast<int>(2 * sizeof(T)), std::make_unsigned_t<T>(value));
        // Drops the space after the last value. An empty row has none, and popping there would
        // remove the equals sign; a short last row of a longer array keeps its space.
        if (!row.empty() && (!in_rows || row.size() == per_row))
            line.pop_back();
        emit(state, line + "\n");
    }
}

template <typename T>
void state_load(state_file& state, std::string_view module, int instance, std::string_view name, std::span<T> values) {
    state_load_section(state, module, instance);
    // Signedness is not part of the match, only the width. A variable saved empty has width 0, so
    // it counts as not found.
    if (const state_variable* found = find_variable(state, name); found && found->width == sizeof(T)) {
        // Surplus saved values are ignored. The conversion restores the sign: 0xFF read into an
        // 8-bit signed value becomes -1.
        std::copy_n(found->values.begin(), std::min(values.size(), found->values.size()), values.begin());
        return;
    }
    log_error("state_load_%sINT%zu: variable%s'%s' not found in section %s\n", std::is_signed_v<T> ? "" : "U",
              8 * sizeof(T), sizeof(T) == 4 ? "" : " ", std::string(name).c_str(), state.section.c_str());
    std::ranges::fill(values, 0);
}

// clang-format off
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const uint8_t>);
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const uint16_t>);
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const uint32_t>);
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const int8_t>);
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const int16_t>);
template void state_save(state_file&, std::string_view, int, std::string_view, std::span<const int32_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<uint8_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<uint16_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<uint32_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<int8_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<int16_t>);
template void state_load(state_file&, std::string_view, int, std::string_view, std::span<int32_t>);
// clang-format on
