// A vector machine with its display open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine.h"
#include "otherboards/png_writer.h"
#include "otherboards/vector_generator.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "util/files.h"

/// The game's coordinates run from 0 to 512 on both axes.
class vector_machine : public testing::Test, public test_machine {
protected:
    enum monitor_kind : uint8_t { white_monitor, cyan_monitor, tinted_monitor, colour_monitor };

    vector_machine() {
        board.screen_width = 400;
        board.screen_height = 300;
        board.visible_area = {0, 512, 0, 512};
        board.total_colors = 256;
        board.video_attributes = VIDEO_VECTOR;
        board.palette_init_hook = vecgen_palette_init;
        // The span refers to the member itself, so the monitor can still be chosen after the
        // constructor has started the machine.
        game.colour_prom = std::span<const uint8_t>(&prom, 1);
        start();
    }

    ~vector_machine() override {
        vecgen_stop();
        display_close();
    }

    // The kind is stored before the display opens, so that it is in place when the palette is
    // made. A failed assertion leaves only this function, not the test that called it.
    void open(monitor_kind kind) {
        prom = kind;
        ASSERT_TRUE(display_open());
    }

    static void put_artwork(const std::string& name, const std::vector<uint8_t>& file) {
        ASSERT_TRUE(replace_file("ARTWORK/" + name, file));
    }

    // Valid only after open(), since it dereferences the bitmap of the running machine.
    static osd_bitmap& screen() { return *current_machine.screen_bitmap; }

private:
    temp_directory directory;
    uint8_t prom = 0;
};
