// cpu_vectors m68000|z80 FILE

#include <cstdio>
#include <fstream>

#include "cpu/vectors/vectors.h"
#include "util/text.h"

namespace {

// The limit is on printing alone; failures beyond it are still counted. Failed cases and
// unreadable lines share it.
constexpr int failures_shown = 20;

// Registers are hex words in column order, and memory is a list of hex pairs: "1000=4e" puts 0x4E
// at 0x1000. A number that cannot be parsed becomes 0.
machine_state parse_state(std::string_view registers, std::string_view memory) {
    machine_state state;
    for (std::string_view word; !(word = take_word(registers)).empty();)
        state.registers.push_back(parse_hex(word).value_or(0));
    for (std::string_view word; !(word = take_word(memory)).empty();) {
        const auto sides = split(word, '=');
        state.memory[parse_hex(sides.front()).value_or(0)] = parse_hex(sides.back()).value_or(0);
    }
    return state;
}

/// Both lists then name the same addresses: one that the data does not list afterwards is unchanged.
void complete_memory(const vector_case& test, machine_state& expected, machine_state& found) {
    // A byte that the core touched and the data does not mention should still hold its old value.
    // A stray write of 5 to an unlisted address thus meets an expected 0 and shows as a
    // difference.
    for (const auto& [address, value] : found.memory)
        expected.memory.try_emplace(address, byte_at(test.before.memory, address));
    // An address that the core's list lacks was neither loaded nor written, and such memory holds
    // 0.
    for (const auto& [address, value] : expected.memory)
        found.memory.try_emplace(address, 0);
}

// The fields are name, registers and memory before, registers and memory after, then ports and
// cycles if the line has at least seven. Too few fields or a wrong number of registers gives
// nothing.
std::optional<vector_case> parse_case(std::string_view line, size_t register_count) {
    const auto fields = split(line, '|');
    if (fields.size() < 5)
        return std::nullopt;
    vector_case test = {std::string(fields[0]), parse_state(fields[1], fields[2]), parse_state(fields[3], fields[4])};
    if (fields.size() >= 7) {
        test.after.ports = trim(fields[5]);
        test.after.cycles = parse_decimal(trim(fields[6])).value_or(0);
    }
    // The suites index registers by column without a bounds check, so the count has to be right
    // before a case reaches them.
    if (test.before.registers.size() != register_count || test.after.registers.size() != register_count)
        return std::nullopt;
    return test;
}

void print_differences(const std::string& name, const machine_state& expected, const machine_state& found) {
    std::printf("%s:", name.c_str());
    for (size_t i = 0; i < expected.registers.size(); ++i) {
        if (expected.registers[i] != found.registers[i])
            std::printf(" register %zu is %x, not %x;", i, found.registers[i], expected.registers[i]);
    }
    for (const auto& [address, value] : expected.memory) {
        // `at` finds each address because `complete_memory` has made the two lists name the same
        // ones.
        if (found.memory.at(address) != value)
            std::printf(" byte %x is %x, not %x;", address, found.memory.at(address), value);
    }
    if (expected.ports != found.ports)
        std::printf(" ports \"%s\", not \"%s\";", found.ports.c_str(), expected.ports.c_str());
    if (expected.cycles != found.cycles)
        std::printf(" %d cycles, not %d;", found.cycles, expected.cycles);
    std::printf("\n");
}

struct tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;

    // The excuses edit copies, so `test` keeps the original states, and each `applies` judges the
    // case unaffected by the excuses before it.
    void run(const vector_suite& suite, const vector_case& test) {
        machine_state expected = test.after;
        machine_state found = suite.run(test);
        // This has to come before the allowances, some of which change memory in both states.
        complete_memory(test, expected, found);
        for (const allowance& known : suite.allowances) {
            if (!known.applies(test))
                continue;
            // A skipped case leaves at once and counts as neither passed nor failed, although the
            // core has already run it.
            if (!known.excuse) {
                ++skipped;
                return;
            }
            known.excuse(test, expected, found);
        }
        if (expected == found)
            ++passed;
        else if (++failed <= failures_shown)
            print_differences(test.name, expected, found);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view cpu = argc == 3 ? argv[1] : "";
    std::ifstream file(argc == 3 ? argv[2] : "");
    if ((cpu != "m68000" && cpu != "z80") || !file) {
        std::fprintf(stderr, "usage: cpu_vectors m68000|z80 FILE\n");
        return 2;
    }

    // Just the chosen suite is built, so one machine is started and `case_memory` has a single
    // user.
    const vector_suite suite = cpu == "z80" ? z80_suite() : m68000_suite();
    tally cases;
    for (std::string line; std::getline(file, line);) {
        // A line that does not parse counts as a failure unless it is blank, so damaged data
        // cannot pass unnoticed.
        if (const auto test = parse_case(line, suite.register_count))
            cases.run(suite, *test);
        else if (!trim(line).empty() && ++cases.failed <= failures_shown)
            std::printf("unreadable line: %.60s\n", line.c_str());
    }
    std::printf("%d passed, %d failed, %d skipped\n", cases.passed, cases.failed, cases.skipped);
    // At least one case has to pass: an empty file, or one whose cases are all skipped, gives 1.
    // Wrong usage gives 2.
    return cases.failed == 0 && cases.passed > 0 ? 0 : 1;
}
