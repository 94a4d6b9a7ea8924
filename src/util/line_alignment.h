// Which lines of one text stand for the same lines of another: the question that a line-by-line comparison answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// For each line of `given`, the number of the line of `written` that is the same line, or nothing; each line is a
/// number that stands for its text. The lines paired are the same and in the same order in both. Where the two differ
/// by at most `most_edits` lines added or removed they are as many as can be. Past that the answer may be coarser but
/// is still a true one, and still pairs every line given where `written` only adds lines to them: the lines that occur
/// once in each are paired first, then the runs between them, each as far as the budget goes, or else line by line
/// with the next that is the same.
std::vector<std::optional<size_t>> aligned_lines(std::span<const uint32_t> given, std::span<const uint32_t> written,
                                                 int most_edits);
