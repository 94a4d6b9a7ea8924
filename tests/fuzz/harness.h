// What several fuzz targets need.
#pragma once

#include <filesystem>
#include <initializer_list>

#include "fuzz/targets.h"
#include "support/test_board.h"

/// Ends the program, which makes the input a finding, unless a promise has been kept.
void require(bool kept, const char* promise);

/// Writes a file and its directories, without waiting for the disk as `replace_file` does.
void put_file(const std::filesystem::path& path, fuzz_input contents);

seed_list text_seeds(std::initializer_list<std::string_view> texts);

/// A running board with the game "blank". Starting one takes far longer than reading a file, so it is kept.
test_board& shared_board();

/// Undoes, at its end, what definitions have done to the list of games.
class game_list_scope {
public:
    game_list_scope();
    ~game_list_scope();
    game_list_scope(const game_list_scope&) = delete;
    game_list_scope& operator=(const game_list_scope&) = delete;

private:
    std::vector<game_driver> games;
};

/// Answers the start-up screens of the game that is run while it lives, and closes the window after some frames.
class brief_player {
public:
    explicit brief_player(int frames);
    ~brief_player();
    brief_player(const brief_player&) = delete;
    brief_player& operator=(const brief_player&) = delete;
};

/// A section of "neogeo.drv" for the game "tiny", which needs no files.
inline constexpr std::string_view tiny_definition =
    "[tiny]\nNOCLONE\nTiny\n1999\nNobody\nMVS\n7\nROM_REGION 100\nROM_REGION_DISPOSE 40000\nROM_REGION 80\n"
    "ROM_REGION 80\nROM_REGION 20000\nROM_REGION 40000\nROM_REGION_OPTIONAL 100\nEND\n";
