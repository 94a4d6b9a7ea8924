// Which lines of one text stand for the same lines of another: the question that a line-by-line comparison answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// For each line of `given`, the number of the line of `written` that is the same line, or nothing; each line is a
/// number that stands for its text. The lines paired are the same and in the same order in both. Where the two differ
/// by at most `most_edits` lines added or removed they are as many as can be; past that the answer is coarser but
/// still a true one: lines that occur once in each are paired first, and the runs between them as far as the budget
/// goes in each, and otherwise by their equal first and last lines.
std::vector<std::optional<size_t>> aligned_lines(std::span<const uint32_t> given, std::span<const uint32_t> written,
                                                 int most_edits);
