/*
 * Saves the picture on show as a PCX file named after the game. One call finds the first free
 * name, copies the picture into a bitmap of its own, encodes that into memory and hands the
 * finished bytes over to be written. Since the number in the name lasts for the whole run, later
 * calls carry on from it.
 */
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/fileio.h"
#include "dos/video/display.h"
#include "host/video_card.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using picture_ptr = std::unique_ptr<BITMAP, released_by<destroy_bitmap>>;
using packfile_ptr = std::unique_ptr<PACKFILE, released_by<pack_fclose>>;

int snapshot_number = 0;

// Names stay within eight characters: for a game "abcdefgh" number 0 gives abcdefgh.pcx and number
// 1 gives abcd0001.pcx.
std::filesystem::path snapshot_path() {
    const char* directory = directories.pcx.c_str();
    const char* game = current_machine.game->name.c_str();
    return host_path(snapshot_number == 0 ? format_text("%s/%.8s.pcx", directory, game)
                                          : format_text("%s/%.4s%04d.pcx", directory, game, snapshot_number));
}

// `row` gives the address of the first byte to copy from line y. The result is null when the
// bitmap could not be created; the loop then does nothing.
picture_ptr picture_of(int depth, int width, int height, auto row) {
    picture_ptr picture(create_bitmap_ex(depth, width, height));
    for (int y = 0; picture && y < height; ++y)
        std::memcpy(picture->line[y], row(y), static_cast<size_t>(width) * (depth > 8 ? 2 : 1));
    return picture;
}

/// A VESA mode is taken from the screen, with its scale and scanlines; a tweaked mode from the whole bitmap.
picture_ptr take_picture() {
    const osd_bitmap& bitmap = *display.bitmap;
    if (!display.mode.vesa)
        return picture_of(8, bitmap.width, bitmap.height, [&](int y) { return bitmap.line[y]; });

    const frame_buffer& shown = card_vesa_frame();
    const int width =
        std::min((bitmap.width - display.skipcolumns) * display.scale.wide, shown.width - display.gfx_xoffset);
    const int height =
        std::min((bitmap.height - display.skiplines) * display.scale.tall, shown.height - display.gfx_yoffset);
    // In bytes: 16 pixels at 16 bits a pixel are 32.
    const int left = display.gfx_xoffset * bitmap.depth / 8;
    return picture_of(shown.depth, width, height, [&](int y) { return shown.line(display.gfx_yoffset + y) + left; });
}

/// The library's own files do not tell when their last block could not be written, so it encodes into memory.
std::optional<std::vector<uint8_t>> encode_pcx(BITMAP& picture) {
    PALETTE palette{};
    std::ranges::transform(card_palette(), palette, [](rgb colour) { return RGB{colour.r, colour.g, colour.b, 0}; });

    PACKFILE_VTABLE into_memory{};
    into_memory.pf_putc = [](int byte, void* bytes) {
        static_cast<std::vector<uint8_t>*>(bytes)->push_back(byte);
        return byte;
    };
    into_memory.pf_fclose = [](void*) { return 0; };

    // Must be declared before `file`, which writes through its address until closed.
    std::vector<uint8_t> bytes;
    const packfile_ptr file(pack_fopen_vtable(&into_memory, &bytes));
    if (!file || save_pcx_pf(file.get(), &picture, palette) != 0)
        return std::nullopt;
    return bytes;
}

}  // namespace

void osd_snapshot_save() {
    std::error_code ignored;  // what goes wrong here makes the saving fail
    // On an error `exists` answers false, which ends the loop.
    while (exists(snapshot_path(), ignored))
        ++snapshot_number;

    const picture_ptr picture = take_picture();
    if (const auto bytes = picture ? encode_pcx(*picture) : std::nullopt)
        replace_file(snapshot_path(), *bytes);
    else
        report_write_failure(snapshot_path(), ENOMEM);
    // Also advances after a failure.
    ++snapshot_number;
}
