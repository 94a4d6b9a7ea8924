"""Cuts the art into tiles: make_graphics.py OUTPUT_DIRECTORY

Writes sprites.bin (a byte for each pixel, tile after tile), both fix ROMs, and art.h and art.c, by which the M68000
programs know the pictures and their colours.
"""

import sys
from pathlib import Path

import figures
import lettering
import scenery

# Pictures: name, the function that draws a frame, number of frames.
PICTURES = (
    ("sky", scenery.sky, 1),
    ("sun", scenery.sun, 1),
    ("clouds", scenery.clouds, 1),
    ("mountains", scenery.mountains, 1),
    ("shore", scenery.shore, 1),
    ("lake", scenery.lake, 1),
    ("glitter", scenery.glitter, 8),
    ("reeds", scenery.reeds, 1),
    ("title", lambda: lettering.logo("SKYLARK", 240, 48), 1),
    ("plane", figures.plane, 4),
    ("star", figures.star, 8),
    ("sparkle", figures.sparkle, 8),
    ("storm", figures.storm, 4),
    ("spray", figures.spray, 8),
    ("balloon", figures.balloon, 4),
)

PALETTES = {
    **{f"{name}_ink": ink for name, ink in lettering.INKS.items()},
    "system_logo": lettering.SYSTEM_LOGO_COLOURS,
    "title": lettering.TITLE_COLOURS,
    "plane": figures.PLANE_COLOURS,
    "star": figures.STAR_COLOURS,
    "storm": figures.STORM_COLOURS,
    "spray": figures.SPRAY_COLOURS,
    **dict(zip(("teal_balloon", "violet_balloon", "amber_balloon"), figures.BALLOON_COLOURS)),
}


class SpriteSheet:
    """Numbers the tiles. The frames of an animated tile form an aligned run, as the video chip's animation needs."""

    def __init__(self):
        blank = ((0,) * 16,) * 16
        self.tiles = [blank] * 8
        self.numbers = {(blank,) * count: 0 for count in (1, 4, 8)}

    def add(self, frames):
        """Gives the picture's tile numbers, column by column."""
        return [self.number(tuple(frame.tile(column, row, 16) for frame in frames))
                for column in range(frames[0].width // 16) for row in range(frames[0].height // 16)]

    def number(self, run):
        if run not in self.numbers:
            self.tiles += self.tiles[:-len(self.tiles) % len(run)]
            self.numbers[run] = len(self.tiles)
            self.tiles += run
        return self.numbers[run]


def fix_rom(tiles):
    """A fix tile is four strips of two pixels' width, stored in the order third, fourth, first, second."""
    return bytes(row[x] | row[x + 1] << 4 for tile in tiles for x in (4, 6, 0, 2) for row in tile)


def palette_initializer(colours):
    """Sixteen colours of five bits a gun; pen 0 is transparent."""
    words = [0] + [red >> 3 << 10 | green >> 3 << 5 | blue >> 3 for red, green, blue in colours]
    return "{{" + ", ".join(f"0x{word:04x}" for word in words) + "}}"


def main(output):
    header, source, sheet = ['#pragma once\n#include "common/video.h"'], ['#include "art.h"'], SpriteSheet()
    for name, draw, count in PICTURES:
        frames = [draw(frame) for frame in range(count)] if count > 1 else [draw()]
        tiles = ", ".join(map(str, sheet.add(frames)))
        size = f"{frames[0].width // 16}, {frames[0].height // 16}, {count}"
        header.append(f"extern const struct picture {name}_picture;")
        source.append(f"const struct picture {name}_picture = {{{size}, (const uint16_t[]){{{tiles}}}}};")
    for name, colours in PALETTES.items():
        header.append(f"#define {name.upper()}_COLOURS {palette_initializer(colours)}")
    for name, palettes in scenery.HOURS.items():
        header.append(f"#define {name.upper()}_COLOURS {{{', '.join(map(palette_initializer, palettes))}}}")

    font = [lettering.character(code).tile(0, 0, 8) for code in range(128)]
    logo = lettering.logo("VEXO", 18 * 8, 5 * 8)
    header.append(f"enum {{ SYSTEM_LOGO_TILE = {len(font)}, SYSTEM_LOGO_COLUMNS = 18, SYSTEM_LOGO_ROWS = 5 }};")
    logo_tiles = [logo.tile(column, row, 8) for row in range(5) for column in range(18)]

    (output / "art.h").write_text("\n".join(header) + "\n")
    (output / "art.c").write_text("\n".join(source) + "\n")
    (output / "sprites.bin").write_bytes(bytes(pen for tile in sheet.tiles for row in tile for pen in row))
    (output / "game_fix.bin").write_bytes(fix_rom(font))
    (output / "system_fix.bin").write_bytes(fix_rom(font + logo_tiles))


if __name__ == "__main__":
    main(Path(sys.argv[1]))
