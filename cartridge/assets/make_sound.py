"""Compiles the music: make_sound.py OUTPUT_DIRECTORY

Writes both sample ROMs, scores.inc for the Z80 (sound/driver.s describes its records) and cues.h for the M68000.
"""

import re
import sys
from pathlib import Path

from music import CUES
from voices import VOICES, AdpcmA, AdpcmB

TICKS_PER_SIXTEENTH = 8  # at 60 ticks a second: 112 beats a minute
CHANNELS = ["fm1", "fm2", "fm3", "fm4", "ssg_a", "ssg_b", "ssg_noise", *(f"adpcm_a{n}" for n in range(1, 7)), "adpcm_b"]


def frequency(note):
    letter, sharp, octave = re.fullmatch(r"([a-g])(#?)(\d)", note).groups()
    return 440 * 2**(int(octave) - 4 + ("c d ef g a b".index(letter) + len(sharp) - 9) / 12)


def track_lines(label, text):
    yield f"{label}:"
    voice = ticks = None
    for word in text.replace("|", " ").split():
        if word == "[":
            yield f"{label}_loop:"
        elif word in VOICES:
            voice = VOICES[word]
            yield f"    voice voice_{word}"
        else:
            note, _, length = word.partition(":")
            ticks = round(float(length) * TICKS_PER_SIXTEENTH) if length else ticks
            if note == "r":
                yield f"    rest {ticks}"
            else:
                yield f"    note {0 if note == 'x' else voice.pitch(frequency(note))}, {ticks}"
    yield f"    repeat {label}_loop" if "[" in text else "    finish"


def score_lines():
    yield f"CUE_COUNT = {len(CUES)}"
    yield "cues:"
    yield from (f"    .word cue_{name}" for name in CUES)
    for name, cue in CUES.items():
        yield f"cue_{name}:"
        yield f"    .byte {cue.is_music:d} << CUE_IS_MUSIC | {cue.keeps_z80_busy:d} << CUE_KEEPS_BUSY"
        yield f"    .byte {len(cue.tracks)}"
        yield from (f"    part {CHANNELS.index(channel)}, {name}_{channel}" for channel in cue.tracks)
        for channel, text in cue.tracks.items():
            yield from track_lines(f"{name}_{channel}", text)
    for name, voice in VOICES.items():
        yield f"voice_{name}: .byte {', '.join(map(str, voice.record))}"


def main(output):
    commands = "".join(f"    CUE_{name.upper()} = {number},\n" for number, name in enumerate(CUES, 1))
    (output / "cues.h").write_text(f"#pragma once\nenum cue {{\n{commands}}};\n")
    (output / "scores.inc").write_text("\n".join(score_lines()) + "\n")
    (output / "adpcm_a.bin").write_bytes(AdpcmA.rom)
    (output / "adpcm_b.bin").write_bytes(AdpcmB.rom)


if __name__ == "__main__":
    main(Path(sys.argv[1]))
