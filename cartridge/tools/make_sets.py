"""Packs the built programs, graphics and samples into ROM sets: make_sets.py PARTS_DIRECTORY OUTPUT_DIRECTORY

Writes roms/NAME/ for each set, and the neogeo.drv that describes them.
"""

import sys
import zlib
from pathlib import Path

KB, MB = 1 << 10, 1 << 20
RASTER, STRESS = 1, 2  # the edition flags of common/system.h
EDITION_OFFSET = 0x108
PROGRAM_BANKS = 3
SCORE_BANK_OFFSET = 0x10000

SETS = (  # short name, description, machine type, edition
    ("demo", "Skylark", "MVS", 0),
    ("demorast", "Skylark (raster)", "RASTER", RASTER),
    ("demomgd2", "Skylark (MGD2)", "MGD2", 0),
    ("stress", "Skylark (stress scene)", "MVS", STRESS),
    ("strsrast", "Skylark (stress scene, raster)", "RASTER", STRESS | RASTER),
)


def padded(data, size):
    if len(data) > size:
        sys.exit(f"{len(data)} bytes do not fit a ROM of {size}")
    return data.ljust(size, b"\0")


def low_byte_first(data):
    swapped = bytearray(data)
    swapped[0::2], swapped[1::2] = data[1::2], data[0::2]
    return bytes(swapped)


def interleaved(even, odd):
    data = bytearray(2 * len(even))
    data[0::2], data[1::2] = even, odd
    return bytes(data)


def bit_planes(pixels):
    """32 bytes a tile in each of four planes: the right half's rows, then the left half's. Bit 0 is leftmost."""
    strips = b"".join(pixels[tile + 16 * row + half:][:8]
                      for tile in range(0, len(pixels), 256) for half in (8, 0) for row in range(16))
    digits = (strips[::-1].translate(bytes(b"01"[pen >> plane & 1] for pen in range(256))) for plane in range(4))
    return [padded(int(plane, 2).to_bytes(len(strips) // 8, "little"), 64 * KB) for plane in digits]


class RomSet:
    """Writes a set's files, and collects the items of its section."""

    def __init__(self, directory):
        self.directory, self.items = directory, []
        directory.mkdir(parents=True, exist_ok=True)

    def region(self, size, keyword="ROM_REGION"):
        self.items.append(f"{keyword} {size:x}")

    def load(self, name, offset, data, keyword="ROM_LOAD"):
        (self.directory / name).write_bytes(data)
        self.items.append(f"  {keyword:18} {name:12} {offset:6x} {len(data):5x} {zlib.crc32(data):08x}")

    def load_words(self, name, offset, data):
        self.load(name, offset, low_byte_first(data), "ROM_LOAD_WIDE_SWAP")


def write_set(roms, parts, planes, is_mgd2, edition):
    fixed = bytearray(padded(parts["game"], 64 * KB))
    fixed[EDITION_OFFSET:EDITION_OFFSET + 2] = edition.to_bytes(2, "big")
    programs = [fixed] + [padded(parts[f"bank{bank}"], 4 * KB) for bank in range(PROGRAM_BANKS)]
    roms.region(len(programs) * MB)
    for index, program in enumerate(programs):
        if is_mgd2:
            roms.load(f"sky_p{index + 1}e.rom", index * MB, program[0::2], "ROM_LOAD_EVEN")
            roms.load(f"sky_p{index + 1}o.rom", index * MB, program[1::2], "ROM_LOAD_ODD")
        else:
            roms.load_words(f"sky_p{index + 1}.rom", index * MB, program)

    roms.region(256 * KB, "ROM_REGION_DISPOSE")
    roms.load("sky_s1.rom", 0, padded(parts["game_fix"], 32 * KB))
    roms.load("vexo_fix.rom", 128 * KB, padded(parts["system_fix"], 32 * KB))

    for number, (lower, upper) in enumerate((planes[:2], planes[2:]), 1):
        roms.region(2 * len(lower))
        roms.load(f"sky_c{number}.rom", 0, lower + upper if is_mgd2 else interleaved(lower, upper))

    roms.region(128 * KB)
    roms.load_words("vexo_sys.rom", 0, padded(parts["system"], 128 * KB))

    roms.region(256 * KB)
    roms.load("vexo_z80.rom", 0, padded(parts["system_sound"], 32 * KB))
    roms.load("sky_m1.rom", 0, padded(padded(parts["driver"], SCORE_BANK_OFFSET) + parts["scores"], 128 * KB))

    for number, name in enumerate(("adpcm_a", "adpcm_b"), 1):
        roms.region(64 * KB, "ROM_REGION_OPTIONAL")
        roms.load(f"sky_v{number}.rom", 0, padded(parts[name], 64 * KB))


def main(parts_directory, output):
    parts = {path.stem: path.read_bytes() for path in parts_directory.glob("*.bin")}
    planes = bit_planes(parts["sprites"])
    lines = []
    for name, description, machine, edition in SETS:
        roms = RomSet(output / "roms" / name)
        write_set(roms, parts, planes, machine == "MGD2", edition)
        lines += [f"[{name}]", "NOCLONE", description, "2026", "The VEXO developers", machine, str(len(roms.items)),
                  *roms.items, "END", ""]
    (output / "neogeo.drv").write_text("\n".join(lines))


if __name__ == "__main__":
    main(Path(sys.argv[1]), Path(sys.argv[2]))
